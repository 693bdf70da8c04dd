// The "File.." built-in family: INI documents and JSON, in their registration order.
#pragma once

// Registers the family.
void File_RegisterBuiltins();
// Closes what the family keeps open at the end of a run: the script's INI document is saved when it changed.
void File_Shutdown();
