// The 100 entries of the runner interface: engine services for extension libraries, with their locking.
#include "Extension/Extension_Interface.h"

#include "Buffer/Buffer_Handles.h"
#include "Buffer/IBuffer.h"
#include "Collector/MemberMap.h"
#include "Collector/QoObjectBase.h"
#include "Extension/Extension_Package.h"
#include "Host/Dialogs/Dialogs.h"
#include "Host/Files/FileSystem.h"
#include "Host/Window/Window.h"
#include "Support/Async.h"
#include "IO/Http.h"
#include "Base/LoadSave.h"
#include "Platform/Console.h"
#include "Platform/MemoryManager.h"
#include "Platform/Mutex.h"
#include "Platform/Timing.h"
#include "Base/FrameState.h"
#include "DataFile/LoadedGame.h"
#include "Base/GamePaths.h"
#include "Base/WindowAccess.h"
#include "Script/Script_Main.h"
#include "Sprite/Sprite_Edit.h"
#include "Support/DS_Common.h"
#include "Support/DS_List.h"
#include "Support/DS_Map.h"
#include "Support/Support_Base64.h"
#include "Support/Support_ValueHash.h"
#include "Value/Value_Array.h"
#include "Value/Value_Conversions.h"
#include "Value/Value_Error.h"
#include "Value/RefString.h"
#include "Collector/MemberNames.h"
#include "VM/VM_FunctionTable.h"
#include "VM/VM_Runtime.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

namespace
{

constexpr size_t kLineCapacity = 1024;
int32_t g_engineCell = 0;

// ---- 0-7: consoles, errors, memory ----

void DebugConsoleOutput(const char* format, ...)
{
    if (!format) return;
    char line[kLineCapacity];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof line, format, args); // longer texts are cut at the buffer
    va_end(args);
    g_DebugConsole->Output("%s", line);
}

void ReleaseConsoleOutput(const char* format, ...)
{
    if (!format) return;
    va_list args, copy;
    va_start(args, format);
    va_copy(copy, args);
    const int n = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    if (n >= 0)
    {
        std::vector<char> text(size_t(n) + 1);
        std::vsnprintf(text.data(), text.size(), format, args);
        g_MainConsole->Output("%s", text.data());
    }
    va_end(args);
}

int ShowMessage(const char* text)
{
    Host::Window* window = Window_Get();
    std::string title = window ? window->Title() : std::string();
    Host::ShowMessage(title.empty() ? "Made with Plinthwork" : title, text ? text : "");
    return 1; // the box has one button
}

void ReportError(const char* format, ...)
{
    if (!format) return;
    char line[kLineCapacity];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    Error_Report("%s", line);
}

void* Alloc(int size)
{
    return MemoryManager_Alloc(size_t(size > 0 ? size : 0), "Extension", 1, false);
}

void* Realloc(void* memory, int size)
{
    return MemoryManager_ReAlloc(memory, size_t(size > 0 ? size : 0), "Extension", 2);
}

void Free(void* memory)
{
    MemoryManager_Free(memory);
}

char* StrDup(const char* text)
{
    return VM_StrDup(text);
}

// ---- 8-29: values ----

int32_t ValueToBool(RValue* v)
{
    return v && v->ToBool() ? 1 : 0;
}

double ValueToReal(RValue* v)
{
    if (!v) return 0;
    return v->Is(ValueKind::Real) ? v->val : v->ToReal();
}

int64_t ValueToPtr(RValue* v)
{
    if (!v) return 0;
    switch (v->Kind())
    {
    case ValueKind::Real:
        return int64_t(v->val);
    case ValueKind::String:
        return int64_t(std::strtoull(v->GetString() ? v->GetString() : "", nullptr, 16));
    case ValueKind::Array:
    case ValueKind::Ptr:
    case ValueKind::Object:
    case ValueKind::Int64:
        return v->v64;
    case ValueKind::Int32:
    case ValueKind::Ref:
        return int64_t(v->v32);
    case ValueKind::Undefined:
        Error_Report("PTR argument is undefined");
        return 0;
    case ValueKind::Unset:
        Error_Report("PTR argument is unset");
        return 0;
    default:
        Error_Report("PTR argument incorrect type %d", int(v->Kind()));
        return 0;
    }
}

int64_t ValueToInt64(RValue* v)
{
    return v ? v->ToInt64() : 0;
}

int32_t ValueToInt32(RValue* v)
{
    return v ? v->ToInt32() : 0;
}

uint32_t ValueToHash(RValue* v)
{
    return v ? RValue_Hash(*v) : 0;
}

int64_t WriteSlot(RValue* target, RValue* source, CInstance* self, int index)
{
    return Variable_WriteSlot(target, source, reinterpret_cast<QoObjectBase*>(self), index);
}

int64_t ReadSlot(RValue* result, RValue* source, CInstance* self, int index, bool ref, bool grow)
{
    return Variable_ReadSlot(result, source, reinterpret_cast<QoObjectBase*>(self), index, ref, grow) ? 1 : 0;
}

void Assign(RValue* target, RValue* source)
{
    if (target && source) *target = *source;
}

int32_t GetKind(RValue* v)
{
    return v ? int32_t(v->kind & KIND_MASK) : int32_t(ValueKind::Undefined);
}

void FreeValue(RValue* v)
{
    if (v) v->SetUndefined();
}

void SetString(RValue* v, const char* text)
{
    if (v) v->SetString(text);
}

void MakeRealArray(RValue* result, int n, double* values)
{
    if (!result) return;
    result->Free();
    result->v64 = 0;
    result->pArray = Array_Create();
    result->flags = 0;
    result->kind = KindWord(ValueKind::Array);
    result->pArray->Resize(n > 0 ? n : 0);
    for (int i = 0; i < n; ++i)
        result->pArray->m_Array[i].SetReal(values[i]);
}

// ---- 30-40: names, requests, sprites, time ----

bool ResolveFunction(const char* name, int32_t* id)
{
    int32_t ignored;
    return Builtin_Resolve(name, id ? id : &ignored);
}

void HttpGet(const char* url, int32_t, QoHttpProcessFn process, QoHttpCleanupFn cleanup, void* user)
{
    Http_Request(url, "GET", nullptr, nullptr, -1, reinterpret_cast<AsyncProcessFn>(process),
                 reinterpret_cast<AsyncCleanupFn>(cleanup), user);
}

void HttpPost(const char* url, const char* body, QoHttpProcessFn process, QoHttpCleanupFn cleanup, void* user)
{
    Http_Request(url, "POST", nullptr, body ? body : "", -1, reinterpret_cast<AsyncProcessFn>(process),
                 reinterpret_cast<AsyncCleanupFn>(cleanup), user);
}

void HttpRequest(const char* url, const char* method, const char* headers, const void* body, QoHttpProcessFn process,
                 QoHttpCleanupFn cleanup, void* user, int32_t bodySize)
{
    Http_Request(url, method, headers, body, bodySize, reinterpret_cast<AsyncProcessFn>(process),
                 reinterpret_cast<AsyncCleanupFn>(cleanup), user);
}

void* SpriteCreateForAsyncLoad(int32_t* sprite, int32_t xOrigin, int32_t yOrigin, int32_t frames, int32_t options)
{
    return Sprite_ReserveAsyncSlot(sprite, xOrigin, yOrigin, frames, options);
}

void Sleep(int64_t microseconds, bool precise)
{
    Timing_Sleep(microseconds < 0 ? 0 : microseconds > 3000000 ? 3000000 : microseconds, precise);
}

void* MutexCreate(const char*)
{
    return new Mutex("Extension");
}

void MutexDestroy(void* m)
{
    delete static_cast<Mutex*>(m);
}

bool MutexLock(void* m)
{
    if (m) static_cast<Mutex*>(m)->Lock();
    return true;
}

void MutexUnlock(void* m)
{
    if (m) static_cast<Mutex*>(m)->Unlock();
}

// ---- 45-60: async events, data structures, buffers ----

int32_t MapCreate(int count, ...)
{
    std::vector<DsMapTriple> triples(size_t(count > 0 ? count : 0));
    va_list args;
    va_start(args, count);
    for (DsMapTriple& t : triples)
    {
        t.key = va_arg(args, const char*);
        t.number = va_arg(args, double);
        t.text = va_arg(args, const char*);
    }
    va_end(args);
    DsMutexGuard lock;
    return DsMap_Create(int32_t(triples.size()), triples.data());
}

bool MapAddDouble(int32_t map, const char* key, double value)
{
    DsMutexGuard lock;
    return DsMap_AddDouble(map, key, value);
}

bool MapAddString(int32_t map, const char* key, const char* value)
{
    DsMutexGuard lock;
    return DsMap_AddString(map, key, value);
}

bool MapAddInt64(int32_t map, const char* key, int64_t value)
{
    DsMutexGuard lock;
    return DsMap_AddInt64(map, key, value);
}

bool BufferCopyOut(int32_t buffer, void** memory, int32_t* size)
{
    MutexGuard lock(g_RunLock);
    IBuffer* b = Buffer_Get(buffer);
    if (!b) return false;
    const int32_t used = b->UsedSize();
    void* copy = used > 0 ? MemoryManager_Alloc(size_t(used), "Extension", 3, false) : nullptr;
    if (copy) std::memcpy(copy, b->Data(), size_t(used));
    if (memory) *memory = copy;
    if (size) *size = copy ? used : 0;
    if (!memory) MemoryManager_Free(copy);
    return true;
}

int32_t BufferCopyIn(int32_t buffer, int32_t offset, const void* source, int32_t size, bool grow, bool wrap)
{
    MutexGuard lock(g_RunLock);
    IBuffer* b = Buffer_Get(buffer);
    if (!b) return -1;
    return Buffer_CopyMemoryIn(b, static_cast<const uint8_t*>(source), size, 0, size, offset, grow, wrap, false);
}

int32_t ListCreate()
{
    DsMutexGuard lock;
    return DsList_Create();
}

void MapAddList(int32_t map, const char* key, int32_t list)
{
    DsMutexGuard lock;
    DsMap_AddList(map, key, list);
}

void ListAddMap(int32_t list, int32_t map)
{
    DsMutexGuard lock;
    DsList_AddMap(list, map);
}

void MapClear(int32_t map)
{
    DsMutexGuard lock;
    DsMap_Clear(map);
}

void ListClear(int32_t list)
{
    DsMutexGuard lock;
    DsList_Clear(list);
}

// ---- 61-70: files and grants ----

bool BundleFileExists(const char* name)
{
    return name && LoadSave_BundleFileExists(name);
}

bool SaveFileExists(const char* name)
{
    return name && LoadSave_SaveFileExists(name);
}

// The resolution writes into the caller's buffer; a path that does not fit is refused (""), never cut.
bool BundlePath(char* out, int size, const char* name)
{
    if (!name) return false;
    if (out && size > 0) LoadSave_ResolveBundlePath(out, size_t(size), name);
    return true;
}

bool SavePath(char* out, int size, const char* name)
{
    if (!name || !*name) return false;
    if (out && size > 0) LoadSave_ResolveSavePath(out, size_t(size), name);
    return true;
}

bool Base64Encode(const void* source, size_t length, char* out, size_t size)
{
    if (size < 4 || !out || length > size_t(INT32_MAX)) return false;
    if (size / 4 - 1 < (length + 2) / 3) return false;
    return Base64_Encode(source, int(length), out, int(size > size_t(INT32_MAX) ? INT32_MAX : size)) >= 0;
}

void ListAddInt64(int32_t list, int64_t value)
{
    DsList_AddInt64(list, value);
}

// Libraries may grant from their own threads: the look-up and the addition are one step.
std::mutex g_grantLock;

bool Grant(GrantList list, const char* path, bool folder)
{
    if (!path) return false;
    std::lock_guard<std::mutex> lock(g_grantLock);
    const bool covered = folder ? LoadSave_IsDirectoryGranted(list, path) : LoadSave_IsPathGranted(list, path);
    if (!covered) LoadSave_GrantPath(list, path, folder ? 1 : 0);
    return true;
}

bool GrantReadFolder(const char* path)
{
    return Grant(GrantList::Read, path, true);
}
bool GrantReadFile(const char* path)
{
    return Grant(GrantList::Read, path, false);
}
bool GrantWriteFolder(const char* path)
{
    return Grant(GrantList::Write, path, true);
}
bool GrantWriteFile(const char* path)
{
    return Grant(GrantList::Write, path, false);
}

// ---- 71-99: maps, structs, buffers, folders, options ----

const char* KindName(RValue* v)
{
    return v ? v->KindName() : "undefined";
}

void MapAddBool(int32_t map, const char* key, uint8_t flag)
{
    DsMutexGuard lock;
    DsMap_AddBool(map, key, flag);
}

void MapAddValue(int32_t map, const char* key, RValue* value)
{
    if (!key || !value) return;
    DsMutexGuard lock;
    CDS_Map* m = DsMap_Get(map);
    if (!m) return;
    RValue k;
    k.SetString(key);
    m->Add(k, *value);
    k.Free();
}

void MapDestroy(int32_t map)
{
    DsMutexGuard lock;
    DsMap_DestroyByIndex(map);
}

void MakeStruct(RValue* result)
{
    if (!result) return;
    result->Free();
    VM_InitStruct(result);
}

QoObjectBase* StructOf(RValue* s)
{
    return s && s->Is(ValueKind::Object) ? s->pObj : nullptr;
}

void StructSetBool(RValue* s, const char* name, int32_t value)
{
    if (QoObjectBase* o = StructOf(s)) o->SetMemberBool(name, value, VALUE_FLAGS_NEW_VARIABLE);
}
void StructSetReal(RValue* s, const char* name, double value)
{
    if (QoObjectBase* o = StructOf(s)) o->SetMemberReal(name, value, VALUE_FLAGS_NEW_VARIABLE);
}
void StructSetInt(RValue* s, const char* name, int32_t value)
{
    if (QoObjectBase* o = StructOf(s)) o->SetMemberReal(name, double(value), VALUE_FLAGS_NEW_VARIABLE);
}
void StructSetValue(RValue* s, const char* name, RValue* value)
{
    if (QoObjectBase* o = StructOf(s)) o->SetMemberValue(name, value, VALUE_FLAGS_NEW_VARIABLE);
}
void StructSetString(RValue* s, const char* name, const char* value)
{
    if (QoObjectBase* o = StructOf(s)) o->SetMemberString(name, value, VALUE_FLAGS_NEW_VARIABLE);
}
void StructSetInt64(RValue* s, const char* name, int64_t value)
{
    if (QoObjectBase* o = StructOf(s)) o->SetMemberInt64(name, value, VALUE_FLAGS_NEW_VARIABLE);
}

bool ReadFolderGranted(const char* path)
{
    return path && LoadSave_IsDirectoryGranted(GrantList::Read, path);
}

bool WritePathGranted(const char* path)
{
    return path && LoadSave_IsPathGranted(GrantList::Write, path);
}

const char* GrantPath(const char* path, bool folder)
{
    if (!path) return nullptr;
    std::lock_guard<std::mutex> lock(g_grantLock);
    LoadSave_GrantPath(GrantList::Read, path, folder ? 1 : 0);
    const GrantedPath* newest = LoadSave_Grants(GrantList::Read);
    return newest ? newest->path.c_str() : nullptr;
}

bool DirectoryExists(const char* path)
{
    if (!path) return false;
    const std::string save = LoadSave_SavePath(path), bundle = LoadSave_BundlePath(path);
    return (!save.empty() && Host::IsDirectory(save)) || (!bundle.empty() && Host::IsDirectory(bundle));
}

void* BufferGet(int32_t buffer)
{
    return Buffer_Get(buffer);
}

int32_t BufferPosition(void* buffer)
{
    return buffer ? static_cast<IBuffer*>(buffer)->Tell() : 0;
}

void* BufferData(void* buffer)
{
    return buffer ? const_cast<uint8_t*>(static_cast<IBuffer*>(buffer)->Data()) : nullptr;
}

const char* SaveArea()
{
    // Where the game saves now, its folder followed (the text stays valid while the process runs).
    Run_FollowSaveArea();
    return Run_GetSavePrePend().c_str();
}

RValue* StructGetMember(RValue* s, const char* name)
{
    QoObjectBase* o = StructOf(s);
    if (!o || !name) return nullptr;
    RValue* member = o->GetMemberByName(name);
    return member && !member->Is(ValueKind::Unset) ? member : nullptr;
}

int32_t StructMemberNames(RValue* s, const char** names, int32_t* capacity)
{
    QoObjectBase* o = StructOf(s);
    MemberMap* map = o ? o->Members() : nullptr;
    const int32_t room = capacity ? *capacity : 0;
    int32_t written = 0;
    if (map && names)
        for (int32_t i = 0; i < map->m_curSize && written < room; ++i)
            if (map->m_elements[i].hash != 0) names[written++] = Variable_GetName(0, map->m_elements[i].key);
    if (capacity) *capacity = written;
    return map ? map->m_numUsed : 0;
}

RValue* GetStruct(RValue* args, int i)
{
    RValue* v = args + i;
    if (v->Is(ValueKind::Object) && v->pObj) return v;
    Error_Report("%s argument %d incorrect type (%s) expecting a struct (object)", Builtin_CurrentName(), i + 1,
                 v->KindName());
    return nullptr;
}

void ExtensionOptionValue(RValue* result, const char* package, const char* option)
{
    if (result) Extension_GetOptionValueByName(*result, package, option);
}

int32_t HeaderExtensionFlag()
{
    return g_LoadedGame.firstPass.header.windowFlags & HeaderWindowFlags::ExtensionFlag ? 1 : 0;
}

int32_t ArrayLength(RValue* v)
{
    return v && v->Is(ValueKind::Array) && v->pArray ? Array_GetLength(v->pArray) : -1;
}

QoRunnerInterface MakeTable()
{
    QoRunnerInterface t{};
    t.DebugConsoleOutput = DebugConsoleOutput;
    t.ReleaseConsoleOutput = ReleaseConsoleOutput;
    t.ShowMessage = ShowMessage;
    t.Error = ReportError;
    t.Alloc = Alloc;
    t.Realloc = Realloc;
    t.Free = Free;
    t.StrDup = StrDup;
    t.GetBool = QoGetBool;
    t.GetFloat = QoGetFloat;
    t.GetReal = QoGetReal;
    t.GetInt32 = QoGetInt32;
    t.GetUint32 = QoGetUint32;
    t.GetInt64 = QoGetInt64;
    t.GetPtr = QoGetPtr;
    t.GetPtrOrInt = QoGetPtrOrInt;
    t.GetString = QoGetString;
    t.ValueToBool = ValueToBool;
    t.ValueToReal = ValueToReal;
    t.ValueToPtr = ValueToPtr;
    t.ValueToInt64 = ValueToInt64;
    t.ValueToInt32 = ValueToInt32;
    t.ValueToHash = ValueToHash;
    t.WriteSlot = WriteSlot;
    t.ReadSlot = ReadSlot;
    t.Assign = Assign;
    t.GetKind = GetKind;
    t.FreeValue = FreeValue;
    t.SetString = SetString;
    t.MakeRealArray = MakeRealArray;
    t.FindScript = Script_FindIdByName;
    t.reserved31 = nullptr;
    t.ResolveFunction = ResolveFunction;
    t.HttpGet = HttpGet;
    t.HttpPost = HttpPost;
    t.HttpRequest = HttpRequest;
    t.SpriteAsyncLoadProcess = &Sprite_AsyncLoadProcess;
    t.SpriteAsyncLoadCleanup = &Sprite_AsyncLoadCleanup;
    t.SpriteCreateForAsyncLoad = SpriteCreateForAsyncLoad;
    t.GetMicroseconds = Timing_GetMicroseconds;
    t.Sleep = Sleep;
    t.MutexCreate = MutexCreate;
    t.MutexDestroy = MutexDestroy;
    t.MutexLock = MutexLock;
    t.MutexUnlock = MutexUnlock;
    t.PostEvent = Async_PostEvent;
    t.PostEventWithBuffer = Async_PostEventWithBuffer;
    t.MapCreate = MapCreate;
    t.MapAddDouble = MapAddDouble;
    t.MapAddString = MapAddString;
    t.MapAddInt64 = MapAddInt64;
    t.BufferCopyOut = BufferCopyOut;
    t.BufferCopyIn = BufferCopyIn;
    t.BufferCreate = Buffer_Create;
    t.engineCell = &g_engineCell;
    t.asyncIdCounter = Async_IdCounter();
    t.ListCreate = ListCreate;
    t.MapAddList = MapAddList;
    t.ListAddMap = ListAddMap;
    t.MapClear = MapClear;
    t.ListClear = ListClear;
    t.BundleFileExists = BundleFileExists;
    t.BundlePath = BundlePath;
    t.SaveFileExists = SaveFileExists;
    t.SavePath = SavePath;
    t.Base64Encode = Base64Encode;
    t.ListAddInt64 = ListAddInt64;
    t.GrantReadFolder = GrantReadFolder;
    t.GrantReadFile = GrantReadFile;
    t.GrantWriteFolder = GrantWriteFolder;
    t.GrantWriteFile = GrantWriteFile;
    t.KindName = KindName;
    t.MapAddBool = MapAddBool;
    t.MapAddValue = MapAddValue;
    t.MapDestroy = MapDestroy;
    t.MakeStruct = MakeStruct;
    t.StructSetBool = StructSetBool;
    t.StructSetReal = StructSetReal;
    t.StructSetInt = StructSetInt;
    t.StructSetValue = StructSetValue;
    t.StructSetString = StructSetString;
    t.ReadFolderGranted = ReadFolderGranted;
    t.WritePathGranted = WritePathGranted;
    t.GrantPath = GrantPath;
    t.DirectoryExists = DirectoryExists;
    t.BufferGet = BufferGet;
    t.BufferPosition = BufferPosition;
    t.BufferData = BufferData;
    t.SaveArea = SaveArea;
    t.StructSetInt2 = StructSetInt;
    t.StructSetInt64 = StructSetInt64;
    t.StructGetMember = StructGetMember;
    t.StructMemberNames = StructMemberNames;
    t.GetStruct = GetStruct;
    t.ExtensionOptionValue = ExtensionOptionValue;
    t.ExtensionOptionString = Extension_GetOptionString;
    t.ExtensionOptionReal = Extension_GetOptionReal;
    t.HeaderExtensionFlag = HeaderExtensionFlag;
    t.ArrayLength = ArrayLength;
    t.ExtensionVersion = Extension_GetVersionByName;
    return t;
}

} // namespace

const QoRunnerInterface& Extension_RunnerInterface()
{
    static const QoRunnerInterface table = MakeTable();
    return table;
}
