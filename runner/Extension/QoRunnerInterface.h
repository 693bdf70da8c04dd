// The runner interface that extension libraries are built against: the 16-byte value record and the 100-entry
// function table handed to QoExtensionInitialise. Both are ABI: the sizes and offsets below never change.
//
// A library exports any of:
//   extern "C" double name(double, const char*, ...)       plain functions, up to 4 mixed or 16 number arguments
//   void name(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args)   engine values (C++ name)
//   void QoExtensionInitialise(const QoRunnerInterface* runner, size_t size)   C++ name, or extern "C" on Linux
// The table passed to QoExtensionInitialise lives only during that call: copy it to keep it.
#pragma once

#include <cstddef>
#include <cstdint>

#ifndef PW_ENGINE_VALUE_RECORD
// The engine's value record as a library sees it. kind: 0 number, 1 string, 2 array, 3 pointer, 5 undefined, 6 struct,
// 7 32-bit integer, 10 64-bit integer, 13 bool (low 24 bits). Build and free values through the table.
struct RValue
{
    union
    {
        double val;
        int32_t v32;
        int64_t v64;
        void* ptr;
    };
    uint32_t flags;
    uint32_t kind;
};
#endif
class CInstance;
struct HTTP_REQ_CONTEXT;

static_assert(sizeof(RValue) == 16, "the value record is 16 bytes");
static_assert(offsetof(RValue, flags) == 8 && offsetof(RValue, kind) == 12, "payload, flags, kind");

// An asynchronous request's completion: fills a new ds_map (its index through asyncMap), returns the event number.
using QoHttpProcessFn = int (*)(HTTP_REQ_CONTEXT* request, void* userData, int* asyncMap);
using QoHttpCleanupFn = void (*)(HTTP_REQ_CONTEXT* request);

struct QoRunnerInterface
{
    void (*DebugConsoleOutput)(const char* format, ...);                              // 0: at most 1024 bytes
    void (*ReleaseConsoleOutput)(const char* format, ...);                            // 1
    int (*ShowMessage)(const char* text);                                             // 2
    void (*Error)(const char* format, ...);                                           // 3: a runtime error
    void* (*Alloc)(int size);                                                         // 4
    void* (*Realloc)(void* memory, int size);                                         // 5
    void (*Free)(void* memory);                                                       // 6
    char* (*StrDup)(const char* text);                                                // 7
    bool (*GetBool)(RValue* args, int i);                                             // 8
    float (*GetFloat)(RValue* args, int i);                                           // 9
    double (*GetReal)(RValue* args, int i);                                           // 10
    int32_t (*GetInt32)(RValue* args, int i);                                         // 11
    uint32_t (*GetUint32)(RValue* args, int i);                                       // 12
    int64_t (*GetInt64)(RValue* args, int i);                                         // 13
    void* (*GetPtr)(RValue* args, int i);                                             // 14
    int64_t (*GetPtrOrInt)(RValue* args, int i);                                      // 15
    const char* (*GetString)(RValue* args, int i);                                    // 16
    int32_t (*ValueToBool)(RValue* value);                                            // 17
    double (*ValueToReal)(RValue* value);                                             // 18
    int64_t (*ValueToPtr)(RValue* value);                                             // 19
    int64_t (*ValueToInt64)(RValue* value);                                           // 20
    int32_t (*ValueToInt32)(RValue* value);                                           // 21
    uint32_t (*ValueToHash)(RValue* value);                                           // 22
    int64_t (*WriteSlot)(RValue* target, RValue* source, CInstance* self, int index); // 23
    int64_t (*ReadSlot)(RValue* result, RValue* source, CInstance* self, int index, bool ref, bool grow); // 24
    void (*Assign)(RValue* target, RValue* source);                                                       // 25
    int32_t (*GetKind)(RValue* value);                                                                    // 26
    void (*FreeValue)(RValue* value);                                                                     // 27
    void (*SetString)(RValue* value, const char* text);                                                   // 28
    void (*MakeRealArray)(RValue* result, int n, double* values);                                         // 29
    int32_t (*FindScript)(const char* name);                                                              // 30
    void* reserved31;                                       // 31: always null
    bool (*ResolveFunction)(const char* name, int32_t* id); // 32
    void (*HttpGet)(const char* url, int32_t unused, QoHttpProcessFn process, QoHttpCleanupFn cleanup,
                    void* user); // 33
    void (*HttpPost)(const char* url, const char* body, QoHttpProcessFn process, QoHttpCleanupFn cleanup,
                     void* user); // 34
    void (*HttpRequest)(const char* url, const char* method, const char* headers, const void* body,
                        QoHttpProcessFn process, QoHttpCleanupFn cleanup, void* user, int32_t bodySize); // 35
    QoHttpProcessFn SpriteAsyncLoadProcess;                                                              // 36
    QoHttpCleanupFn SpriteAsyncLoadCleanup;                                                              // 37
    void* (*SpriteCreateForAsyncLoad)(int32_t* sprite, int32_t a, int32_t b, int32_t c, int32_t d);      // 38
    int64_t (*GetMicroseconds)();                                                                        // 39
    void (*Sleep)(int64_t microseconds, bool precise);                                                   // 40
    void* (*MutexCreate)(const char* name);                                                              // 41
    void (*MutexDestroy)(void* mutex);                                                                   // 42
    bool (*MutexLock)(void* mutex);                                                                      // 43
    void (*MutexUnlock)(void* mutex);                                                                    // 44
    void (*PostEvent)(int32_t map, int32_t event);                                                       // 45
    void (*PostEventWithBuffer)(int32_t map, int32_t buffer, int32_t event);                             // 46
    int32_t (*MapCreate)(int count, ...);                             // 47: count triples (key, double, text or null)
    bool (*MapAddDouble)(int32_t map, const char* key, double value); // 48
    bool (*MapAddString)(int32_t map, const char* key, const char* value); // 49
    bool (*MapAddInt64)(int32_t map, const char* key, int64_t value);      // 50
    bool (*BufferCopyOut)(int32_t buffer, void** memory, int32_t* size);   // 51
    int32_t (*BufferCopyIn)(int32_t buffer, int32_t offset, const void* source, int32_t size, bool grow,
                            bool wrap);                                              // 52
    int32_t (*BufferCreate)(int32_t size, int32_t type, int32_t alignment);          // 53
    int32_t* engineCell;                                                             // 54: never read by the engine
    int32_t* asyncIdCounter;                                                         // 55
    int32_t (*ListCreate)();                                                         // 56
    void (*MapAddList)(int32_t map, const char* key, int32_t list);                  // 57
    void (*ListAddMap)(int32_t list, int32_t map);                                   // 58
    void (*MapClear)(int32_t map);                                                   // 59
    void (*ListClear)(int32_t list);                                                 // 60
    bool (*BundleFileExists)(const char* name);                                      // 61
    bool (*BundlePath)(char* out, int size, const char* name);                       // 62
    bool (*SaveFileExists)(const char* name);                                        // 63
    bool (*SavePath)(char* out, int size, const char* name);                         // 64
    bool (*Base64Encode)(const void* source, size_t length, char* out, size_t size); // 65
    void (*ListAddInt64)(int32_t list, int64_t value);                               // 66
    bool (*GrantReadFolder)(const char* path);                                       // 67
    bool (*GrantReadFile)(const char* path);                                         // 68
    bool (*GrantWriteFolder)(const char* path);                                      // 69
    bool (*GrantWriteFile)(const char* path);                                        // 70
    const char* (*KindName)(RValue* value);                                          // 71
    void (*MapAddBool)(int32_t map, const char* key, uint8_t flag);                  // 72
    void (*MapAddValue)(int32_t map, const char* key, RValue* value);                // 73
    void (*MapDestroy)(int32_t map);                                                 // 74
    void (*MakeStruct)(RValue* result);                                              // 75
    void (*StructSetBool)(RValue* s, const char* name, int32_t value);               // 76
    void (*StructSetReal)(RValue* s, const char* name, double value);                // 77
    void (*StructSetInt)(RValue* s, const char* name, int32_t value);                // 78
    void (*StructSetValue)(RValue* s, const char* name, RValue* value);              // 79
    void (*StructSetString)(RValue* s, const char* name, const char* value);         // 80
    bool (*ReadFolderGranted)(const char* path);                                     // 81
    bool (*WritePathGranted)(const char* path);                                      // 82
    const char* (*GrantPath)(const char* path, bool folder);                         // 83
    bool (*DirectoryExists)(const char* path);                                       // 84
    void* (*BufferGet)(int32_t buffer);                                              // 85
    int32_t (*BufferPosition)(void* buffer);                                         // 86
    void* (*BufferData)(void* buffer);                                               // 87
    const char* (*SaveArea)();                                                       // 88
    void (*StructSetInt2)(RValue* s, const char* name, int32_t value);               // 89: as 78
    void (*StructSetInt64)(RValue* s, const char* name, int64_t value);              // 90
    RValue* (*StructGetMember)(RValue* s, const char* name);                         // 91
    int32_t (*StructMemberNames)(RValue* s, const char** names, int32_t* capacity);  // 92
    RValue* (*GetStruct)(RValue* args, int i);                                       // 93
    void (*ExtensionOptionValue)(RValue* result, const char* package, const char* option); // 94
    const char* (*ExtensionOptionString)(const char* package, const char* option);         // 95
    double (*ExtensionOptionReal)(const char* package, const char* option);                // 96
    int32_t (*HeaderExtensionFlag)();                                                      // 97
    int32_t (*ArrayLength)(RValue* value);                                                 // 98
    const char* (*ExtensionVersion)(const char* package);                                  // 99
};

static_assert(sizeof(QoRunnerInterface) == 800, "100 entries of 8 bytes");
static_assert(offsetof(QoRunnerInterface, reserved31) == 31 * 8);
static_assert(offsetof(QoRunnerInterface, engineCell) == 54 * 8);
static_assert(offsetof(QoRunnerInterface, asyncIdCounter) == 55 * 8);
static_assert(offsetof(QoRunnerInterface, SaveArea) == 88 * 8);
static_assert(offsetof(QoRunnerInterface, ExtensionVersion) == 99 * 8);

// The value-record kinds a library reads most.
inline constexpr uint32_t QO_KIND_REAL = 0;
inline constexpr uint32_t QO_KIND_STRING = 1;
inline constexpr uint32_t QO_KIND_UNDEFINED = 5;
