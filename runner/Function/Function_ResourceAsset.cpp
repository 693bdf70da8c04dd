// Asset lookup across kinds and the script members of the "Resource.." family: asset_get_index and _type, scripts
// by id, calls by function index.
#include "Function/Function_Resource.h"

#include "Audio/Audio_Main.h"
#include "Function/Function_ResourceArgs.h"
#include "Graphics/ShaderProgram.h"
#include "Object/Object_Main.h"
#include "Path/Path_Main.h"
#include "Room/Room_Main.h"
#include "Resource/Texture_Backgrounds.h"
#include "Font/Font_Table.h"
#include "Sequence/Sequence_Curves.h"
#include "Sequence/Sequence_Sequence.h"
#include "Resource/Sprite_Table.h"
#include "Script/Script_Main.h"
#include "TimeLine/TimeLine.h"
#include "VM/VM_FunctionTable.h"
#include "Collector/Object_Method.h"
#include "Value/Value_Array.h"
#include "Value/Value_Error.h"

#include <algorithm>
#include <cstring>
#include <vector>

using namespace resource_args;

namespace
{

// Finds assets by name or by number across all kinds, and calls functions by id for scripts. Name
// lookups run through Asset_FindByName, which asks one finder per kind until one knows the name;
// Asset_GetNameByType goes the other way. Function ids share one number range: built-ins lie below
// FUNCTION_ID_SCRIPT_BASE, scripts from it upward. Both script_execute forms prepare their
// arguments and then meet in CallFunction, which picks the side by that range.
int32_t FindShader(const char* name)
{
    for (int32_t i = 0; i < Shader_Count(); ++i)
        if (ShaderRecord* s = Shader_Get(i); s && s->name == name) return i;
    return -1;
}

const char* SoundName(int32_t index)
{
    // Sound assets only (voice ids lie above them).
    if (index < 0 || index >= FUNCTION_ID_SCRIPT_BASE || !Audio_FindSound(index)) return nullptr;
    const char* name = Audio_GetName(index);
    // The placeholder for a nameless sound becomes null, the same answer as for a missing one.
    return std::strcmp(name, "<undefined>") == 0 ? nullptr : name;
}

// Calls built-in or script `id` with n borrowed arguments; the error for an id that names neither.
void CallFunction(RValue& result, QoObjectBase* self, QoObjectBase* other, int32_t id, int32_t n, RValue* args)
{
    // With the base at 100000, id 12 is a built-in and 100003 is the script at index 3. An id
    // below the base but past the last built-in matches neither branch and ends in the error.
    if (id >= 0 && id < FUNCTION_ID_SCRIPT_BASE && id < Builtin_Count())
    {
        BuiltinFunction* entry = Builtin_Entry(id);
        // A built-in gets only an argument count it accepts.
        if (entry->argumentCount >= 0 && entry->argumentCount != n)
        {
            Error_Report("%s() - wrong number of arguments", entry->name);
            return;
        }
        // Calls can nest, so the current entry is saved and put back once the called function
        // returns.
        BuiltinFunction* previous = g_pCurrentBuiltin;
        g_pCurrentBuiltin = entry;
        // With no arguments, args may point past the caller's list or be null, so the shared
        // placeholder goes in its place.
        entry->function(result, self, other, n, n ? args : g_BuiltinMissingArgs);
        g_pCurrentBuiltin = previous;
        return;
    }
    if (id >= FUNCTION_ID_SCRIPT_BASE && Script_Exists(id))
    {
        RValue scriptResult;
        Script_Execute(id, self, other, n, &scriptResult, args);
        result = scriptResult;
        scriptResult.Free();
        return;
    }
    Error_Report("Trying to execute non-existing script.");
}

} // namespace

int32_t Asset_FindByName(const char* name, int32_t* type)
{
    if (!name) return -1;
    struct Kind
    {
        AssetType type;
        int32_t (*find)(const char*);
    };
    const bool newer = Resource_NewerGame();
    // The order decides when kinds share a name: an object and a sprite both called "door" give
    // the object's index and type 0. Backgrounds and tilesets use the same finder; only the
    // reported type differs, 9 in newer games and 4 in others.
    const Kind kinds[] = {
        {AssetType::Object, &Object_Find},
        {AssetType::Sprite, &Sprite_Find},
        {AssetType::Sound, &Audio_FindSoundByName},
        {newer ? AssetType::Tileset : AssetType::Background, &Background_Find},
        {AssetType::Path, &Path_FindByName},
        {AssetType::Font, &Font_Find},
        {AssetType::TimeLine, &TimeLine_Find},
        {AssetType::Script, &Script_FindIdByName},
        {AssetType::Room, &Room_Find},
        {AssetType::Shader, &FindShader},
        {AssetType::Sequence, &Sequence_FindIndex},
        {AssetType::AnimCurve, &AnimCurve_FindByName},
    };
    for (const Kind& k : kinds)
    {
        int32_t index = k.find(name);
        if (index < 0) continue;
        // The type may be null when a caller wants only the index.
        if (type) *type = int32_t(k.type);
        return index;
    }
    return -1;
}

const char* Asset_GetNameByType(int32_t index, int32_t type)
{
    // Any number may be cast, as the enum has a fixed underlying type; one without a case falls
    // through to null.
    switch (AssetType(type))
    {
    case AssetType::Object:
        return Object_Exists(index) ? Object_GetName(index) : nullptr;
    case AssetType::Sprite:
        return Sprite_Exists(index) ? Sprite_GetName(index) : nullptr;
    case AssetType::Sound:
        return SoundName(index);
    case AssetType::Room:
        return Room_Exists(index) ? Room_GetName(index) : nullptr;
    case AssetType::Background:
    case AssetType::Tileset:
        return Background_Exists(index) ? Background_GetName(index) : nullptr;
    case AssetType::Path:
        return Path_Exists(index) ? Path_GetName(index) : nullptr;
    case AssetType::Script:
        return Script_Exists(index) ? Script_GetName(index) : nullptr;
    case AssetType::Font:
        return Font_Exists(index) ? Font_GetName(index) : nullptr;
    case AssetType::TimeLine:
        return TimeLine_Exists(index) ? TimeLine_GetName(index) : nullptr;
    case AssetType::Shader:
        // The pointer belongs to the shader record's string and holds only while that record and
        // its name stay unchanged.
        if (ShaderRecord* s = index >= 0 && index < Shader_Count() ? Shader_Get(index) : nullptr)
            return s->name.c_str();
        return nullptr;
    case AssetType::Sequence:
        return Sequence_GetName(index);
    case AssetType::AnimCurve:
        return AnimCurve_GetName(index);
    case AssetType::None:
        break;
    }
    return nullptr;
}

bool Asset_GetIndexByName(const char* name, RValue& result)
{
    int32_t type = -1;
    int32_t index = Asset_FindByName(name, &type);
    // Written even when nothing is found, so the result is then -1.
    result.SetReal(index);
    return index >= 0;
}

void F_AssetGetIndex(PW_BUILTIN_ARGS)
{
    (void)self, (void)other;
    Asset_GetIndexByName(Text(args, argc, 0), result);
}

void F_AssetGetType(PW_BUILTIN_ARGS)
{
    (void)self, (void)other;
    // Asset_FindByName leaves the type alone on a miss, so this start value becomes the answer for
    // an unknown name.
    int32_t type = -1;
    Asset_FindByName(Text(args, argc, 0), &type);
    result.SetReal(type);
}

void F_ScriptExists(PW_BUILTIN_ARGS)
{
    (void)self, (void)other;
    result.SetReal(Script_Exists(Int(args, argc, 0)) ? 1.0 : 0.0);
}

void F_ScriptGetName(PW_BUILTIN_ARGS)
{
    (void)self, (void)other;
    RValue& value = Builtin_ArgArray(args, argc, 0)[0];
    if (value.Is(ValueKind::Object) && JS_IsCallable(value))
    {
        auto* method = static_cast<CScriptRef*>(value.pObj);
        if (!method) return;
        // A method without a name gets one here and keeps it for later calls. The loop is needed
        // to turn the script record back into an index, from which the id is built.
        if (!method->m_name && method->m_compiled)
            if (CScript* script = Script_FindByFunction(method->m_compiled))
                for (int32_t i = 0; i < Script_Count(); ++i)
                    if (Script_Get(i) == script) method->m_name = Script_GetName(FUNCTION_ID_SCRIPT_BASE + i);
        if (method->m_name) result.SetString(method->m_name);
        return;
    }
    int32_t id = Int(args, argc, 0);
    // Below 0 gives "<undefined>"; a number between the last built-in and the script base gives
    // "<unknown>".
    if (id < 0)
        result.SetString("<undefined>");
    else if (id >= FUNCTION_ID_SCRIPT_BASE)
        result.SetString(Script_GetName(id));
    else if (id < Builtin_Count())
        result.SetString(Builtin_Entry(id)->name);
    else
        result.SetString("<unknown>");
}

void F_ScriptExecute(PW_BUILTIN_ARGS)
{
    // Without this check the call below would pass a count of -1.
    if (argc < 1)
    {
        Error_Report("Trying to execute non-existing script.");
        return;
    }
    int32_t id = Int(args, argc, 0);
    CallFunction(result, self, other, id, argc - 1, args + 1);
}

void F_ScriptExecuteExt(PW_BUILTIN_ARGS)
{
    if (argc < 2 || !args[1].Is(ValueKind::Array))
    {
        if (argc < 1)
            Error_Report("Trying to execute non-existing script.");
        else
            Error_Report("script_execute_ext : argument 2 is not an array");
        return;
    }
    RefDynamicArrayOfRValue* array = args[1].pArray;
    int32_t n = array ? Array_GetLength(array) : 0;
    int32_t offset = 0;
    if (argc > 2)
    {
        offset = Int(args, argc, 2);
        // An offset equal to the length is allowed and leaves no arguments.
        if (offset < 0 || offset > n)
        {
            Error_Report("array base offset %d is out of range 0..%d", offset, n);
            return;
        }
        n -= offset;
    }
    // For 5 elements and offset 2, n is 3 here: a count of 2 passes elements 2 and 3, a count of
    // 10 is cut to 3, and a negative one becomes 0.
    if (argc > 3) n = std::max(0, std::min(n, Int(args, argc, 3)));
    int32_t id = Int(args, argc, 0);
    // Copies: the call may change or free the array.
    std::vector<RValue> copies(static_cast<size_t>(n));
    for (int32_t i = 0; i < n; ++i)
        copies[size_t(i)] = *Array_GetElement(array, offset + i);
    CallFunction(result, self, other, id, n, copies.data());
    // CallFunction only borrows its arguments, so the copies are released here, after the call.
    for (RValue& c : copies)
        c.Free();
}

void F_TilesetGetName(PW_BUILTIN_ARGS)
{
    (void)self, (void)other;
    result.SetString(Background_GetName(Int(args, argc, 0)));
}
