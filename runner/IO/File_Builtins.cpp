// The file family's registrar and its end-of-run step.
#include "IO/File_Builtins.h"

#include "Function/Function_Json.h"
#include "IO/Ini.h"

void File_RegisterBuiltins()
{
    Ini_RegisterBuiltins();
    Json_RegisterBuiltins();
}

void File_Shutdown()
{
    Ini_Shutdown();
}
