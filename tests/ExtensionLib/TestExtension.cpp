// The test extension library: a plain function for every native prototype (num_<n>_<mask> returning a double,
// txt_<n>_<mask> returning a text; bit i of mask makes argument i a text), an engine-value function, the callback
// registration and an initialisation that exercises the runner interface and records what it got.
#include "Extension/QoRunnerInterface.h"
#include "TestExtensionMix.h"

#include <cstring>
#include <string>

#define PW_EXPORT __attribute__((visibility("default")))

extern "C"
{
    PW_EXPORT int g_pwtest_calls = 0;
    PW_EXPORT int g_pwtest_inits = 0;
    PW_EXPORT size_t g_pwtest_size = 0;
    PW_EXPORT void* g_pwtest_callbacks[4] = {};
    PW_EXPORT QoRunnerInterface g_pwtest_runner = {};
    PW_EXPORT double g_pwtest_slots[100] = {};
    PW_EXPORT char g_pwtest_texts[8][64] = {};
    PW_EXPORT RValue* g_pwtest_lastArgs = nullptr;
    PW_EXPORT void* g_pwtest_lastArg0 = nullptr;
}

namespace
{

const char* Keep(const std::string& text)
{
    static std::string kept;
    kept = text;
    return kept.c_str();
}

void Text(int i, const char* text)
{
    std::snprintf(g_pwtest_texts[i], sizeof g_pwtest_texts[i], "%s", text ? text : "(null)");
}

} // namespace

#define PW_BOTH(suffix, params, args)                                                                                  \
    extern "C" PW_EXPORT double num_##suffix params                                                                    \
    {                                                                                                                  \
        ++g_pwtest_calls;                                                                                              \
        return pwtest::Mix args;                                                                                       \
    }                                                                                                                  \
    extern "C" PW_EXPORT const char* txt_##suffix params                                                               \
    {                                                                                                                  \
        ++g_pwtest_calls;                                                                                              \
        return Keep(pwtest::MixText(pwtest::Mix args));                                                                \
    }

PW_BOTH(0_0, (), ())
PW_BOTH(1_0, (double a0), (a0))
PW_BOTH(1_1, (const char* a0), (a0))
PW_BOTH(2_0, (double a0, double a1), (a0, a1))
PW_BOTH(2_1, (const char* a0, double a1), (a0, a1))
PW_BOTH(2_2, (double a0, const char* a1), (a0, a1))
PW_BOTH(2_3, (const char* a0, const char* a1), (a0, a1))
PW_BOTH(3_0, (double a0, double a1, double a2), (a0, a1, a2))
PW_BOTH(3_1, (const char* a0, double a1, double a2), (a0, a1, a2))
PW_BOTH(3_2, (double a0, const char* a1, double a2), (a0, a1, a2))
PW_BOTH(3_3, (const char* a0, const char* a1, double a2), (a0, a1, a2))
PW_BOTH(3_4, (double a0, double a1, const char* a2), (a0, a1, a2))
PW_BOTH(3_5, (const char* a0, double a1, const char* a2), (a0, a1, a2))
PW_BOTH(3_6, (double a0, const char* a1, const char* a2), (a0, a1, a2))
PW_BOTH(3_7, (const char* a0, const char* a1, const char* a2), (a0, a1, a2))
PW_BOTH(4_0, (double a0, double a1, double a2, double a3), (a0, a1, a2, a3))
PW_BOTH(4_1, (const char* a0, double a1, double a2, double a3), (a0, a1, a2, a3))
PW_BOTH(4_2, (double a0, const char* a1, double a2, double a3), (a0, a1, a2, a3))
PW_BOTH(4_3, (const char* a0, const char* a1, double a2, double a3), (a0, a1, a2, a3))
PW_BOTH(4_4, (double a0, double a1, const char* a2, double a3), (a0, a1, a2, a3))
PW_BOTH(4_5, (const char* a0, double a1, const char* a2, double a3), (a0, a1, a2, a3))
PW_BOTH(4_6, (double a0, const char* a1, const char* a2, double a3), (a0, a1, a2, a3))
PW_BOTH(4_7, (const char* a0, const char* a1, const char* a2, double a3), (a0, a1, a2, a3))
PW_BOTH(4_8, (double a0, double a1, double a2, const char* a3), (a0, a1, a2, a3))
PW_BOTH(4_9, (const char* a0, double a1, double a2, const char* a3), (a0, a1, a2, a3))
PW_BOTH(4_10, (double a0, const char* a1, double a2, const char* a3), (a0, a1, a2, a3))
PW_BOTH(4_11, (const char* a0, const char* a1, double a2, const char* a3), (a0, a1, a2, a3))
PW_BOTH(4_12, (double a0, double a1, const char* a2, const char* a3), (a0, a1, a2, a3))
PW_BOTH(4_13, (const char* a0, double a1, const char* a2, const char* a3), (a0, a1, a2, a3))
PW_BOTH(4_14, (double a0, const char* a1, const char* a2, const char* a3), (a0, a1, a2, a3))
PW_BOTH(4_15, (const char* a0, const char* a1, const char* a2, const char* a3), (a0, a1, a2, a3))
PW_BOTH(5_0, (double a0, double a1, double a2, double a3, double a4), (a0, a1, a2, a3, a4))
PW_BOTH(6_0, (double a0, double a1, double a2, double a3, double a4, double a5), (a0, a1, a2, a3, a4, a5))
PW_BOTH(7_0, (double a0, double a1, double a2, double a3, double a4, double a5, double a6),
        (a0, a1, a2, a3, a4, a5, a6))
PW_BOTH(8_0, (double a0, double a1, double a2, double a3, double a4, double a5, double a6, double a7),
        (a0, a1, a2, a3, a4, a5, a6, a7))
PW_BOTH(9_0, (double a0, double a1, double a2, double a3, double a4, double a5, double a6, double a7, double a8),
        (a0, a1, a2, a3, a4, a5, a6, a7, a8))
PW_BOTH(10_0,
        (double a0, double a1, double a2, double a3, double a4, double a5, double a6, double a7, double a8, double a9),
        (a0, a1, a2, a3, a4, a5, a6, a7, a8, a9))
PW_BOTH(11_0,
        (double a0, double a1, double a2, double a3, double a4, double a5, double a6, double a7, double a8, double a9,
         double a10),
        (a0, a1, a2, a3, a4, a5, a6, a7, a8, a9, a10))
PW_BOTH(12_0,
        (double a0, double a1, double a2, double a3, double a4, double a5, double a6, double a7, double a8, double a9,
         double a10, double a11),
        (a0, a1, a2, a3, a4, a5, a6, a7, a8, a9, a10, a11))
PW_BOTH(13_0,
        (double a0, double a1, double a2, double a3, double a4, double a5, double a6, double a7, double a8, double a9,
         double a10, double a11, double a12),
        (a0, a1, a2, a3, a4, a5, a6, a7, a8, a9, a10, a11, a12))
PW_BOTH(14_0,
        (double a0, double a1, double a2, double a3, double a4, double a5, double a6, double a7, double a8, double a9,
         double a10, double a11, double a12, double a13),
        (a0, a1, a2, a3, a4, a5, a6, a7, a8, a9, a10, a11, a12, a13))
PW_BOTH(15_0,
        (double a0, double a1, double a2, double a3, double a4, double a5, double a6, double a7, double a8, double a9,
         double a10, double a11, double a12, double a13, double a14),
        (a0, a1, a2, a3, a4, a5, a6, a7, a8, a9, a10, a11, a12, a13, a14))
PW_BOTH(16_0,
        (double a0, double a1, double a2, double a3, double a4, double a5, double a6, double a7, double a8, double a9,
         double a10, double a11, double a12, double a13, double a14, double a15),
        (a0, a1, a2, a3, a4, a5, a6, a7, a8, a9, a10, a11, a12, a13, a14, a15))

// A text result the engine must copy: null.
extern "C" PW_EXPORT const char* txt_null()
{
    ++g_pwtest_calls;
    return nullptr;
}

// Engine values: the result is 1000 x the argument count + the first argument's kind.
PW_EXPORT void ev_echo(RValue& result, CInstance*, CInstance*, int argc, RValue* args)
{
    ++g_pwtest_calls;
    g_pwtest_lastArgs = args;
    g_pwtest_lastArg0 = argc > 0 ? args[0].ptr : nullptr;
    result.kind = QO_KIND_REAL;
    result.flags = 0;
    result.val = argc * 1000.0 + (argc > 0 ? double(args[0].kind & 0xFFFFFF) : 99.0);
}

extern "C" PW_EXPORT double RegisterCallbacks(char* postEvent, char* mapCreate, char* addDouble, char* addString)
{
    g_pwtest_callbacks[0] = postEvent;
    g_pwtest_callbacks[1] = mapCreate;
    g_pwtest_callbacks[2] = addDouble;
    g_pwtest_callbacks[3] = addString;
    return 0;
}

extern "C" PW_EXPORT double init_count()
{
    return ++g_pwtest_inits;
}

PW_EXPORT void QoExtensionInitialise(const QoRunnerInterface* r, size_t size)
{
    ++g_pwtest_inits;
    g_pwtest_size = size;
    g_pwtest_runner = *r;
    double* s = g_pwtest_slots;
    r->DebugConsoleOutput("%s", std::string(4000, 'x').c_str()); // longer than its line: cut, never overrun
    r->ReleaseConsoleOutput("test extension: %d slots\n", int(size / 8));

    void* block = r->Alloc(16);
    block = r->Realloc(block, 64);
    s[5] = block != nullptr;
    r->Free(block);
    char* copy = r->StrDup("copied");
    s[7] = copy && std::strcmp(copy, "copied") == 0;
    r->Free(copy);

    RValue v[3] = {};
    v[0].kind = QO_KIND_REAL;
    v[0].val = 3.75;
    r->SetString(&v[1], "hello");
    v[2].kind = QO_KIND_UNDEFINED;
    s[10] = r->GetReal(v, 0);
    s[11] = r->GetInt32(v, 0);
    Text(0, r->GetString(v, 1));
    s[17] = r->ValueToBool(&v[0]);
    s[18] = r->ValueToReal(&v[0]);
    s[20] = double(r->ValueToInt64(&v[0]));
    s[21] = r->ValueToInt32(&v[0]);
    s[22] = r->ValueToHash(&v[0]);
    s[8] = r->GetBool(v, 0);
    s[9] = r->GetFloat(v, 0);
    s[12] = r->GetUint32(v, 0);
    s[13] = double(r->GetInt64(v, 0));
    s[19] = double(r->ValueToPtr(&v[0]));
    s[21] = r->ValueToInt32(&v[0]);
    RValue slots = {};
    slots.kind = QO_KIND_UNDEFINED;
    r->WriteSlot(&slots, &v[0], nullptr, 2);
    RValue element = {};
    element.kind = QO_KIND_UNDEFINED;
    r->ReadSlot(&element, &slots, nullptr, 2, false, false);
    s[23] = r->ArrayLength(&slots);
    s[24] = element.kind == QO_KIND_REAL ? element.val : -1;
    r->FreeValue(&element);
    r->FreeValue(&slots);
    r->Assign(&v[2], &v[1]);
    s[26] = r->GetKind(&v[2]);
    Text(1, r->KindName(&v[2]));
    r->FreeValue(&v[2]);
    s[27] = r->GetKind(&v[2]);
    r->FreeValue(&v[1]);

    double reals[3] = {1.5, 2.5, 3.5};
    RValue array = {};
    array.kind = QO_KIND_UNDEFINED;
    r->MakeRealArray(&array, 3, reals);
    s[98] = r->ArrayLength(&array);
    r->FreeValue(&array);

    s[30] = r->FindScript("no_such_script");
    s[31] = r->reserved31 == nullptr;
    int32_t id = -7;
    s[32] = r->ResolveFunction("mix_two", &id) ? id : -2;
    s[39] = r->GetMicroseconds() >= 0;

    void* mutex = r->MutexCreate("test");
    s[43] = r->MutexLock(mutex);
    r->MutexUnlock(mutex);
    r->MutexDestroy(mutex);

    const int32_t map = r->MapCreate(2, "a", 1.5, nullptr, "b", 0.0, "bee");
    r->MapAddDouble(map, "c", 2.5);
    r->MapAddString(map, "d", "dee");
    r->MapAddInt64(map, "e", int64_t(1) << 40);
    r->MapAddBool(map, "f", 1);
    s[47] = map;
    const int32_t list = r->ListCreate();
    r->ListAddInt64(list, 42);
    r->ListAddMap(list, map);
    s[56] = list;
    r->MapAddList(map, "list", list);
    const int32_t scratch = r->MapCreate(0);
    r->MapAddValue(scratch, "v", &v[0]);
    r->MapClear(scratch);
    r->MapDestroy(scratch);
    const int32_t otherList = r->ListCreate();
    r->ListAddInt64(otherList, 1);
    r->ListClear(otherList);
    r->Sleep(0, false);
    s[40] = 1;
    r->HttpGet("file:///nothing", -1, nullptr, nullptr, nullptr); // not http: nothing starts
    r->HttpPost("ftp://nothing", "body", nullptr, nullptr, nullptr);
    r->HttpRequest("nothing", "PUT", "A: b\r\n", "x", nullptr, nullptr, nullptr, 1);
    s[33] = 1;
    // An empty sprite slot for an image download; the download (to a closed local port) owns the record.
    int32_t sprite = -7;
    void* load = r->SpriteCreateForAsyncLoad(&sprite, 0, 0, 1, 0);
    s[38] = load ? sprite : -1;
    if (load) r->HttpGet("http://127.0.0.1:9/none.png", -1, r->SpriteAsyncLoadProcess, r->SpriteAsyncLoadCleanup, load);

    const int32_t buffer = r->BufferCreate(16, 1, 1);
    s[53] = buffer;
    s[52] = r->BufferCopyIn(buffer, 0, "bytes", 5, false, false);
    void* out = nullptr;
    int32_t outSize = -1;
    s[51] = r->BufferCopyOut(buffer, &out, &outSize) ? outSize : -1;
    if (out) Text(2, std::string(static_cast<char*>(out), size_t(outSize)).c_str());
    r->Free(out);
    s[54] = r->BufferCopyOut(-5, &out, &outSize) ? 1 : 0;

    void* object = r->BufferGet(buffer);
    s[85] = object != nullptr;
    s[86] = r->BufferPosition(object);
    s[87] = object && std::memcmp(r->BufferData(object), "bytes", 5) == 0;

    s[61] = r->BundleFileExists("libpw_test_extension.so");
    s[63] = r->SaveFileExists("libpw_test_extension.so");
    char path[8] = "unused";
    s[62] = r->BundlePath(path, sizeof path, "a_name_longer_than_the_buffer") && path[0] == 0;
    s[64] = r->SavePath(path, sizeof path, "");
    s[67] = r->GrantReadFolder("/tmp/pw_test_granted_folder");
    s[81] = r->ReadFolderGranted("/tmp/pw_test_granted_folder/inside");
    s[70] = r->GrantWriteFile("/tmp/pw_test_granted_file");
    s[82] = r->WritePathGranted("/tmp/pw_test_granted_file");
    const char* stored = r->GrantPath("/tmp/pw_test_granted_other", false);
    s[83] = stored && std::strcmp(stored, "/tmp/pw_test_granted_other") == 0;
    s[84] = r->DirectoryExists("no_such_folder");

    char encoded[8];
    s[65] = r->Base64Encode("abc", 3, encoded, 8) ? 1 : 0;
    Text(3, encoded);
    char small[7] = "unused";
    s[66] = r->Base64Encode("abc", 3, small, 7) ? 1 : 0;
    Text(4, small);

    RValue st = {};
    st.kind = QO_KIND_UNDEFINED;
    r->MakeStruct(&st);
    r->StructSetReal(&st, "speed", 4.5);
    r->StructSetString(&st, "name", "fish");
    r->StructSetInt(&st, "count", 3);
    r->StructSetInt2(&st, "count2", 9);
    r->StructSetInt64(&st, "big", int64_t(1) << 40);
    RValue* count2 = r->StructGetMember(&st, "count2");
    RValue* big = r->StructGetMember(&st, "big");
    s[89] = count2 ? count2->val : -1;
    s[90] = big ? double(big->kind) : -1;
    RValue* member = r->StructGetMember(&st, "speed");
    s[91] = member ? member->val : -1;
    const char* names[2] = {};
    int32_t capacity = 2;
    s[92] = r->StructMemberNames(&st, names, &capacity);
    RValue* gotStruct = r->GetStruct(&st, 0);
    s[94] = gotStruct == &st;
    s[93] = capacity;
    r->FreeValue(&st);

    s[88] = double(std::strlen(r->SaveArea()));
    Text(5, r->ExtensionVersion("TestPackage"));
    s[96] = r->ExtensionOptionReal("TestPackage", "speed");
    Text(6, r->ExtensionOptionString("TestPackage", "title"));
    s[97] = r->HeaderExtensionFlag();
    s[55] = r->asyncIdCounter != nullptr && r->engineCell != nullptr;
}

extern "C" PW_EXPORT double PreGraphicsInitialisation(const char* argument)
{
    Text(7, argument);
    return 1;
}
