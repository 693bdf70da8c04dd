// Extensions at run time: library preparation, call tables, calls by id, initialisation and finalisation functions.
#include "Extension/Extension_Main.h"

#include "Extension/Extension_Dll.h"
#include "Extension/Extension_Interface.h"
#include "Extension/Extension_Package.h"
#include "Instance/Instance.h"
#include "Object/Object_Main.h"
#include "Script/Script_Main.h"
#include "VM/VM_ExtensionCalls.h"
#include "Value/Value_Error.h"
#include "Value/RValue.h"

#include <string>
#include <vector>

namespace
{

std::vector<int32_t> g_externalIndex;
std::vector<int32_t> g_callKind;

// Tried in this order; on this platform the C++ name does not carry the result type, so there is one decorated name.
constexpr const char* kInitialiseNames[] = {"_Z21QoExtensionInitialisePK17QoRunnerInterfacem", "QoExtensionInitialise"};
using InitialiseFn = void (*)(const QoRunnerInterface* runner, size_t size);

void Initialise(const CExtensionFile& file)
{
    for (const char* name : kInitialiseNames)
    {
        const int32_t index = DLL_Define(file.name.c_str(), name, 0, nullptr, false);
        const DLL_RFunction* f = DLL_GetFunction(index);
        if (!f || !f->function) continue;
        // The engine's own table lives for the process; the library gets a copy it may keep or copy again.
        QoRunnerInterface copy = Extension_RunnerInterface();
        reinterpret_cast<InitialiseFn>(f->function)(&copy, sizeof copy);
        return;
    }
}

bool RunFunctions(bool initialise)
{
    for (const auto& package : Extension_Packages())
    {
        if (!package) continue;
        for (const auto& file : package->files)
        {
            const std::string& name = initialise ? file->initFunction : file->finalFunction;
            if (name.empty()) continue;
            // A bare instance stands in for self and other; the collector takes it afterwards.
            auto* self = new CInstance(0.0f, 0.0f, 0, Object_InternalIndex(), false);
            RValue result;
            const int32_t script = Script_Find(("pwl_Script_" + name).c_str());
            if (script >= 0)
            {
                const bool ran = Script_Execute(script, self, self, 0, &result, nullptr);
                const bool failed = !ran || (result.Is(ValueKind::String) && result.GetString() &&
                                             std::string(result.GetString()) == "ERROR" && !Script_LastError().empty());
                result.Free();
                if (failed)
                {
                    Error_ReportText(Script_LastError().c_str());
                    return false;
                }
                continue;
            }
            const CExtensionFunction* f = package->FindFunction(name.c_str());
            if (!f)
            {
                Error_Report(initialise ? "Could not locate initialization function %s"
                                        : "Could not locate finalization function %s",
                             name.c_str());
                return false;
            }
            Extension_CallById(self, self, f->id, 0, nullptr, result);
            result.Free();
        }
    }
    return true;
}

} // namespace

void Extension_PrepareLibraries()
{
    int32_t highest = 0;
    for (const auto& package : Extension_Packages())
    {
        if (!package || package->IsMakers()) continue;
        for (const auto& file : package->files)
            for (const auto& f : file->functions)
                if (f && f->id > highest) highest = f->id;
    }
    g_externalIndex.assign(size_t(highest) + 1, -1);
    g_callKind.assign(size_t(highest) + 1, -1);
    for (const auto& package : Extension_Packages())
    {
        if (!package || package->IsMakers()) continue;
        for (const auto& file : package->files)
        {
            if (file->IsScriptFile()) continue;
            for (const auto& f : file->functions)
            {
                if (!f) continue;
                f->package = package.get();
                int32_t types[EXTENSION_MAX_ARGUMENTS + 1] = {};
                for (int32_t i = 0; i <= EXTENSION_MAX_ARGUMENTS; ++i)
                    types[i] = f->ArgumentType(i) == EXTENSION_TYPE_STRING ? 1 : 0;
                const int32_t index = DLL_Define(file->name.c_str(), f->externalName.c_str(), f->argumentCount, types,
                                                 f->returnType == EXTENSION_TYPE_STRING);
                if (f->id < 0) continue;
                g_externalIndex[size_t(f->id)] = index;
                g_callKind[size_t(f->id)] = 0;
            }
            Initialise(*file);
        }
    }
}

bool Extension_RunInitFunctions()
{
    return RunFunctions(true);
}

bool Extension_RunFinalFunctions()
{
    return RunFunctions(false);
}

bool Extension_CallById(QoObjectBase* self, QoObjectBase* other, int32_t id, int argc, RValue* args, RValue& result)
{
    if (Extension_CallKind(id) != 0) return false;
    DLL_Call(self, other, g_externalIndex[size_t(id)], argc, args, result);
    return true;
}

int32_t Extension_HighestId()
{
    return int32_t(g_callKind.size()) - 1;
}

int32_t Extension_CallKind(int32_t id)
{
    return id >= 0 && size_t(id) < g_callKind.size() ? g_callKind[size_t(id)] : -1;
}

int32_t Extension_ExternalIndex(int32_t id)
{
    return id >= 0 && size_t(id) < g_externalIndex.size() ? g_externalIndex[size_t(id)] : -1;
}

void Extension_ResetTables()
{
    g_externalIndex.clear();
    g_callKind.clear();
    Extension_ClearPackages();
}

void Extension_Reset()
{
    Extension_ResetTables();
    DLL_Reset();
}

void Extension_RegisterInterpreterCalls()
{
    g_VMExtensions.findFunctionId = &Extension_FindFunctionId;
    g_VMExtensions.highestId = &Extension_HighestId;
    g_VMExtensions.callById = &Extension_CallById;
}
