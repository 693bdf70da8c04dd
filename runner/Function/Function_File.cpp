// The file family's registrar and its end-of-run step.
#include "Function/Function_File.h"

#include "Function/Function_Json.h"
#include "IO/File_Handles.h"
#include "IO/File_System.h"
#include "IO/Http.h"
#include "IO/Ini.h"
#include "IO/Zip.h"

// The CSV part is registered last, apart from the other file-system built-ins, which keeps the
// family's order.
void File_RegisterBuiltins()
{
    FileHandles_RegisterBuiltins();
    FileSystem_RegisterBuiltins();
    Ini_RegisterBuiltins();
    Http_RegisterBuiltins();
    Json_RegisterBuiltins();
    Zip_RegisterBuiltins();
    FileSystem_RegisterCsv();
}

void File_Shutdown()
{
    // The INI document is closed first, before the handles and file-system state are reset.
    Ini_Shutdown();
    FileHandles_Reset();
    FileSystem_Reset();
}
