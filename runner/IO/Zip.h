// Zip extraction into the save area.
#pragma once

#include <cstdint>
#include <string>

// Extracts every file entry of the archive into the target folder through the save-area writer. Entries whose names
// would leave the folder ("..", absolute or drive names), links and entries over the size caps are skipped with a
// console line. Returns the number of entries in the archive, 0 when it cannot be opened.
int32_t Zip_Extract(const std::string& archive, const std::string& target);
// Registers zip_unzip (a step of the file family's registrar).
void Zip_RegisterBuiltins();
