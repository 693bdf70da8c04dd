// The file family's built-ins over whole files, folders and names.
#pragma once

// file_exists ... environment_get_variable, in their order (a step of the file family's registrar).
void FileSystem_RegisterBuiltins();
// load_csv, the family's last member.
void FileSystem_RegisterCsv();
// Forgets the file search.
void FileSystem_Reset();
