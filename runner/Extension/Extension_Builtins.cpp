// The extension_* and external_* built-ins.
#include "Extension/Extension_Builtins.h"

#include "Extension/Extension_Dll.h"
#include "Extension/Extension_Package.h"
#include "Base/CommandLine.h"
#include "DataFile/LoadedGame.h"
#include "Value/Value_Error.h"

namespace
{

// Turns script arguments into calls on the extension packages and on the table of library
// functions. The package queries share one path: check the argument count, look the package up by
// name, and pass the number found on with the result value; a wrong count reports an error and
// leaves the result as it was. The external functions work with a table index, which defining
// answers and calling takes as its first argument. The row tables at the end bind the script names
// to these functions and are handed out as spans.
bool Count(int argc, int wanted, const char* message)
{
    if (argc == wanted) return true;
    Error_Report("%s", message);
    return false;
}

// Negative when the lookup finds no package, which is how extension_exists tells; the other
// queries hand the number on as it is.
int32_t Package(RValue* args)
{
    return Extension_FindPackage(QoGetString(args, 0));
}

void F_ExtensionExists(PW_BUILTIN_ARGS)
{
    if (!Count(argc, 1, "extension_exists() - requires one argument to be passed in")) return;
    result.SetReal(Package(args) >= 0 ? 1 : 0);
}

void F_ExtensionGetVersion(PW_BUILTIN_ARGS)
{
    if (!Count(argc, 1, "extension_get_version() - requires one argument to be passed in")) return;
    Extension_GetVersion(Package(args), result);
}

void F_ExtensionGetOptions(PW_BUILTIN_ARGS)
{
    if (!Count(argc, 1, "extension_get_options() - requires one argument to be passed in")) return;
    Extension_GetOptions(Package(args), result);
}

void F_ExtensionGetOptionCount(PW_BUILTIN_ARGS)
{
    if (!Count(argc, 1, "extension_get_option_count() - requires one argument to be passed in")) return;
    Extension_GetOptionCount(Package(args), result);
}

void F_ExtensionGetOptionNames(PW_BUILTIN_ARGS)
{
    if (!Count(argc, 1, "extension_get_option_names() - requires one argument to be passed in")) return;
    Extension_GetOptionNames(Package(args), result);
}

void F_ExtensionGetOptionValue(PW_BUILTIN_ARGS)
{
    if (!Count(argc, 2, "extension_get_option_value() - requires two arguments to be passed in")) return;
    Extension_GetOptionValue(Package(args), QoGetString(args, 1), result);
}

void F_ExternalDefine(PW_BUILTIN_ARGS)
{
    // Set before the checks, so each error return below leaves -1 as the answer.
    result.SetReal(-1);
    // Argument 4 tells how many type arguments follow it: with 2 there, argc must be 7 and the
    // types are arguments 5 and 6. The first test keeps argument 4 from being read when it was not
    // passed.
    if (argc <= 4 || argc != QoGetInt32(args, 4) + 5)
    {
        Error_Report("Wrong number of arguments to external_define()");
        return;
    }
    const int32_t n = argc - 5;
    // Must come before the loop, which writes one element of the fixed-size array for each
    // argument.
    if (n > EXTENSION_MAX_ARGUMENTS)
    {
        Error_Report("DLL functions can have at most 16 arguments");
        return;
    }
    int32_t types[EXTENSION_MAX_ARGUMENTS] = {};
    for (int32_t i = 0; i < n; ++i)
    {
        const int32_t type = QoGetInt32(args, 5 + i);
        if (n > 4 && type != 0)
        {
            Error_Report("DLL functions with more than 4 arguments cannot have string arguments");
            return;
        }
        // The table wants 0 for a number and 1 for a text, so the script's type constant is
        // translated here.
        types[i] = type == EXTENSION_TYPE_STRING ? 1 : 0;
    }
    const int32_t index =
        DLL_Define(QoGetString(args, 0), QoGetString(args, 1), n, types, QoGetInt32(args, 3) == EXTENSION_TYPE_STRING);
    if (index < 0)
    {
        Error_Report("Error defining an external function.");
        return;
    }
    result.SetReal(index);
}

void F_ExternalCall(PW_BUILTIN_ARGS)
{
    const int32_t index = argc > 0 ? QoGetInt32(args, 0) : -1;
    if (index < 0)
    {
        result.SetReal(-1);
        return;
    }
    // The index is taken off the front, so the library function sees just its own arguments.
    DLL_Call(self, other, index, argc - 1, args + 1, result);
}

void F_ExternalFree(PW_BUILTIN_ARGS)
{
    // Without an argument DLL_Free gets null and returns at once.
    DLL_Free(argc > 0 ? QoGetString(args, 0) : nullptr);
}

constexpr FamilyRow kPackages[] = {
    {"extension_exists", F_ExtensionExists, 1},
    {"extension_get_version", F_ExtensionGetVersion, 1},
    {"extension_get_options", F_ExtensionGetOptions, 1},
    {"extension_get_option_count", F_ExtensionGetOptionCount, 1},
    {"extension_get_option_names", F_ExtensionGetOptionNames, 1},
    {"extension_get_option_value", F_ExtensionGetOptionValue, 2},
};
constexpr FamilyRow kExternal[] = {
    {"external_define", F_ExternalDefine, -1},
    {"external_call", F_ExternalCall, -1},
    {"external_free", F_ExternalFree, 1},
};

} // namespace

std::span<const FamilyRow> Extension_PackageBuiltins()
{
    return kPackages;
}

std::span<const FamilyRow> Extension_ExternalBuiltins()
{
    return kExternal;
}

bool Extension_ExternalBuiltinsWanted()
{
    return !g_CommandLine.platformStore &&
           !(g_LoadedGame.firstPass.header.windowFlags & HeaderWindowFlags::PlatformStore);
}
