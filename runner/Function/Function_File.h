// The "File.." built-in family: file handles, file-system built-ins, INI documents, JSON and CSV, in their
// registration order.
#pragma once

// Registers the family.
void File_RegisterBuiltins();
// Closes what the family keeps open at the end of a run: the script's INI document and written files are saved.
void File_Shutdown();
