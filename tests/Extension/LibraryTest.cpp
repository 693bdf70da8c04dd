// External library functions through the test library: every native prototype, engine values, loading and its
// refusals, diagnoses, the external_* built-ins, library preparation with the runner interface, init functions.
#include "ExtensionFixture.h"

#include "Extension/Extension_Builtins.h"
#include "Function/Function_Family.h"
#include "Run/Run_CommandLine.h"
#include "Support/DS_Map.h"
#include "TestExtensionMix.h"
#include "Value/RefString.h"
#include "VM/VM_FunctionTable.h"
#include "VM/VM_Runtime.h"

#include "Resource/Sprite_Record.h"
#include "Resource/Sprite_Table.h"
#include "support/ScratchDir.h"

#include <cstring>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace
{

// Runs native functions of one test library through the engine's DLL layer and checks what comes
// back. Define turns a symbol name and a text/number mask into a table index, CallIndex calls by
// that index, and Expected works out the same mix on this side; CallBuiltin takes the route
// scripts use. Package tests keep a fixed order: ReadPackages fills the table,
// Extension_PrepareLibraries loads and defines, then ids can be called. The library stays loaded
// for the whole process, so its counters carry over between tests and only their increase is
// compared.
const char* kLibrary = "pw_test_extension.dll";

// The expected result of num_<n>_<mask> for the arguments the test passes: argument i is the number i + 0.25, or
// the text "t<i>".
double Expected(int n, uint32_t mask)
{
    std::string texts[16];
    // Multiplying by 1.5 before each addition makes an argument's position count, not just its
    // value. For n = 2 and mask = 1 this gives (1 * 1.5 + mix of "t0") * 1.5 + mix of 1.25; for n
    // = 0 it stays 1.
    double acc = 1;
    for (int i = 0; i < n; ++i)
    {
        texts[i] = "t" + std::to_string(i);
        acc = acc * 1.5 + ((mask >> i) & 1 ? pwtest::MixOne(texts[i].c_str()) : pwtest::MixOne(i + 0.25));
    }
    return acc;
}

// Bit i of the mask picks the kind of argument i, in step with Expected: n = 3 and mask = 2 give
// 0.25, "t1", 2.25.
std::vector<ScopedValue> Arguments(int n, uint32_t mask)
{
    std::vector<ScopedValue> args;
    for (int i = 0; i < n; ++i)
        args.push_back((mask >> i) & 1 ? ScopedValue(("t" + std::to_string(i)).c_str()) : ScopedValue(i + 0.25));
    return args;
}

// Gives the DLL table index, which is negative when the library does not load. The codes here are
// 0 for a number and 1 for a text, while the package records in these tests use 2 for a number.
// The array holds 16 codes, so n must not exceed that.
int32_t Define(const std::string& name, int n, uint32_t mask, bool text)
{
    int32_t types[16] = {};
    for (int i = 0; i < n; ++i)
        types[i] = (mask >> i) & 1;
    return DLL_Define(kLibrary, name.c_str(), n, types, text);
}

// The count passed on is the number of values given, not the number declared, which lets a test
// provoke a mismatch.
ScopedValue CallIndex(int32_t index, std::vector<ScopedValue> args)
{
    ScopedValue result;
    DLL_Call(nullptr, nullptr, index, int(args.size()), args.data(), result);
    return result;
}

// Searches the family by exact name. An unknown name records a failure and gives back a default
// value, because the ASSERT macros cannot be used in a function that returns something.
ScopedValue CallBuiltin(std::span<const FamilyRow> rows, const char* name, std::vector<ScopedValue> args)
{
    for (const FamilyRow& row : rows)
        if (std::strcmp(row.name, name) == 0)
        {
            ScopedValue result;
            row.function(result, nullptr, nullptr, int(args.size()), args.data());
            return result;
        }
    ADD_FAILURE() << "no built-in " << name;
    return ScopedValue();
}

// Every prototype: 0 to 4 arguments in every double/text mix and 5 to 16 doubles, each returning a double and a
// text, gives what a direct call of the same function gives.
TEST_F(ExtensionTest, EveryPrototypeMatchesADirectCall)
{
    int checked = 0;
    // Up to n = 4 the masks give 1 + 2 + 4 + 8 + 16 = 31 signatures; from 5 to 16 there is one
    // each, 12 more. Each of the 43 is tried with both return types, hence the 86 below, which
    // must change with these bounds.
    for (int n = 0; n <= 16; ++n)
        for (uint32_t mask = 0; mask < (n <= 4 ? 1u << n : 1u); ++mask)
        {
            const std::string suffix = std::to_string(n) + "_" + std::to_string(mask);
            const int32_t number = Define("num_" + suffix, n, mask, false);
            const int32_t text = Define("txt_" + suffix, n, mask, true);
            ASSERT_GE(number, 0) << suffix;
            ASSERT_GE(text, 0) << suffix;
            ScopedValue r = CallIndex(number, Arguments(n, mask));
            ASSERT_TRUE(r.Is(ValueKind::Real)) << suffix;
            EXPECT_EQ(Expected(n, mask), r.val) << suffix;
            ScopedValue t = CallIndex(text, Arguments(n, mask));
            EXPECT_EQ(pwtest::MixText(Expected(n, mask)), t.Text()) << suffix;
            checked += 2;
        }
    EXPECT_EQ(86, checked);
    EXPECT_EQ(0u, Errors().size());
}

TEST_F(ExtensionTest, CallsThatMustNotHappenCallNothing)
{
    int* calls = Cell<int>("g_pwtest_calls");
    ASSERT_NE(nullptr, calls);
    const int32_t two = Define("num_2_0", 2, 0, false);
    const int32_t null = DLL_Define(kLibrary, "txt_null", 0, nullptr, true);
    ASSERT_GE(two, 0);
    // Read after the definitions, so whatever loading did to the counter is left out of the
    // comparison.
    const int before = *calls;
    EXPECT_EQ(0, CallIndex(two, Arguments(3, 0)).val) << "a wrong argument count gives 0";
    EXPECT_EQ(0, CallIndex(99, {}).val) << "an index that names no function";
    // The flag is global and the fixture does not restore it, so it is cleared straight after the
    // call.
    g_CommandLine.externalCallsOff = true;
    ScopedValue off = CallIndex(two, Arguments(2, 0));
    g_CommandLine.externalCallsOff = false;
    EXPECT_TRUE(off.Is(ValueKind::Real) && off.val == 0) << "-ext stops plain calls";
    EXPECT_EQ(before, *calls);

    ScopedValue none = CallIndex(null, {});
    EXPECT_TRUE(none.Is(ValueKind::String));
    EXPECT_EQ("", none.Text()) << "a null text result is the empty string";
}

// A package function with the engine-value signature, called by id as compiled code calls it: it gets copies of the
// arguments (references taken for the call and given back) whatever their number, and "-ext" does not apply.
TEST_F(ExtensionTest, EngineValueFunctionsGetTheEngineValues)
{
    // One argument is declared but two are passed below, so a count check for this kind of
    // function would show. Id 2 is the package's own number; Extension_ExternalIndex turns it into
    // the DLL table index.
    ASSERT_TRUE(ReadPackages({TestPackage({Function("echo", 2, "ev_echo", {2})})}));
    Extension_PrepareLibraries();
    ASSERT_EQ(DLL_CALL_ENGINE_VALUES, DLL_GetFunction(Extension_ExternalIndex(2))->callKind);
    ScopedValue text("steam");
    ScopedValue number(4.0);
    RValue* args[2] = {&text, &number};
    g_CommandLine.externalCallsOff = true;
    ScopedValue result(5.0);
    VM_CallExtension(nullptr, nullptr, &result, 2, FUNCTION_ID_EXTENSION_BASE + 2, args);
    g_CommandLine.externalCallsOff = false;
    EXPECT_EQ(2001, result.val) << "two arguments, the first a string";
    // Addresses are compared because a deep copy would hold equal characters elsewhere. A count of
    // 1 afterwards means text alone owns the string again; a reference not given back would leave
    // 2.
    EXPECT_EQ(text.pRefString, *Cell<void*>("g_pwtest_lastArg0")) << "the copy shares the string";
    EXPECT_EQ(1, text.pRefString->m_refCount) << "the copy's reference is given back";

    // Id 3 is the first one past the package's highest, so this tests the boundary itself.
    ScopedValue untouched(5.0);
    VM_CallExtension(nullptr, nullptr, &untouched, 1, FUNCTION_ID_EXTENSION_BASE + 3, args);
    EXPECT_EQ(5, untouched.val) << "an id outside the tables calls nothing";
    int32_t id = -1;
    EXPECT_TRUE(Builtin_Resolve("echo", &id));
    EXPECT_EQ(FUNCTION_ID_EXTENSION_BASE + 2, id);
}

TEST_F(ExtensionTest, LibrariesLoadFromTheProgramDirectoryOnly)
{
    test_files::ScratchDir scratch;
    const fs::path other = scratch.Path() / "pw_ext_other";
    fs::create_directories(other);
    // The planted file is a full copy of the working library, so its contents give no reason for a
    // refusal, only its place.
    fs::copy_file(fs::path(PW_TEST_EXTENSION_DIR) / "libpw_test_extension.so", other / "libplanted.so",
                  fs::copy_options::overwrite_existing);
    // Links inside the program directory: to a folder elsewhere, to a file elsewhere, under the name a ".dll" maps
    // to, and one that stays inside.
    const fs::path here(PW_TEST_EXTENSION_DIR);
    const fs::path links[] = {here / "pw_link_folder", here / "pw_link_file.so", here / "libpw_link_mapped.so",
                              here / "libpw_link_inside.so"};
    // A link left by a run that stopped early would make the create calls throw. Removing one that
    // is absent does nothing.
    for (const fs::path& link : links)
        fs::remove(link);
    fs::create_directory_symlink(other, links[0]);
    fs::create_symlink(other / "libplanted.so", links[1]);
    fs::create_symlink(other / "libplanted.so", links[2]);
    fs::create_symlink("libpw_test_extension.so", links[3]);
    // Besides the name itself, lib<stem>.so in the same folder is tried, the stem ending at the
    // first ".": "pw_test_extension.x.y" becomes libpw_test_extension.so and
    // "pw_link_folder/planted.dll" becomes pw_link_folder/libplanted.so. What decides is where a
    // link finally leads, so one link loads and the others do not.
    struct Case
    {
        std::string library;
        bool loads;
    } cases[] = {
        {"pw_test_extension.dll", true},             // lib<stem>.so beside the game
        {"libpw_test_extension.so", true},           // the file itself
        {"pw_test_extension.x.y", true},             // the stem is cut at the first "."
        {"pw_test_extension", false},                // no "." gives no other forms
        {(other / "libplanted.so").string(), false}, // a path outside the program directory
        {"../pw_ext_other/libplanted.so", false},    // climbing out of it
        {"planted.dll", false},                      // the file is only elsewhere
        {"pw_link_folder/libplanted.so", false},     // through a linked folder
        {"pw_link_folder/planted.dll", false},       // the same, under the mapped name
        {"pw_link_file.so", false},                  // a linked file
        {"pw_link_mapped.dll", false},               // the mapped name is a link
        {"pw_link_inside.dll", true},                // a link that stays in the program directory
    };
    for (const Case& c : cases)
    {
        std::string path;
        void* module = DLL_Load(c.library.c_str(), "f", false, path);
        EXPECT_EQ(c.loads, module != nullptr) << c.library;
        if (module) Host::DllClose(module);
    }
    const std::string tooLong(1100, 'a');
    EXPECT_EQ("", DLL_ResolvePath((tooLong + ".dll").c_str())) << "a path too long for its buffer is refused";
    // These links lie in the directory that the other extension tests use too, so they must not
    // outlive this one.
    for (const fs::path& link : links)
        fs::remove(link);
    fs::remove_all(other);
}

TEST_F(ExtensionTest, UnloadableFilesAreExplained)
{
    test_files::ScratchDir scratch;
    const fs::path dir = scratch.Path() / "pw_ext_diag";
    fs::create_directories(dir);
    auto write = [&](const char* name, std::string bytes)
    {
        std::ofstream(dir / name, std::ios::binary) << bytes;
        return (dir / name).string();
    };
    // At 80 bytes the image gets past the length check that "short.so" fails, so its header is
    // what gets judged.
    std::string elf32(80, '\0');
    // The literal is in two parts because a hex escape takes in all hex digits that follow, and
    // the E would become part of it.
    elf32.replace(0, 4,
                  "\x7f"
                  "ELF");
    elf32[4] = 1; // 32-bit
    elf32[5] = 1; // little-endian
    // ELF keeps the file type at offset 16 and the machine at 18, two bytes each. In little-endian
    // order the low byte comes first, so setting one byte is enough; type 3 is a shared object.
    elf32[16] = 3;
    elf32[18] = 3; // x86
    std::string pe(80, '\0');
    pe.replace(0, 2, "MZ");
    // The signature is printed from the first four bytes in file order, so "MZ" and two zeros give
    // 0x4d5a0000. Machine 62 in the expected text ties the test to an x86-64 build. The last row
    // is a loadable library and has nothing to explain.
    struct Case
    {
        std::string path;
        std::string explanation;
    } cases[] = {
        {(dir / "missing.so").string(), "File doesn't exist."},
        {dir.string(), "Path points to a directory, not a file."},
        {write("empty.so", ""), "The file is empty."},
        {write("short.so", "tiny"), "The file is too small to be a valid shared library."},
        {write("text.so", std::string(100, 'h')),
         "The file is not a valid shared library (expected the ELF signature 0x7f454c46, got 0x68686868)."},
        {write("pe.so", pe), "The file is not a valid shared library (expected the ELF signature 0x7f454c46, got "
                             "0x4d5a0000). Looks like a Windows binary (PE)."},
        {write("x86.so", elf32),
         "Machine type mismatch - library is type 3 (x86/I386, 32-bit), game is type 62 (x64/AMD64, 64-bit)."},
        {std::string(PW_TEST_EXTENSION_DIR) + "/libpw_test_extension.so", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.explanation, Host::DllDescribeFile(c.path)) << c.path;
    LoadSave_SetProgramDirectory(dir.string());
    EXPECT_EQ(-1, DLL_Define("text.dll", "f", 0, nullptr, false)) << "a text file does not load";
    fs::remove_all(dir);
}

TEST_F(ExtensionTest, ExternalBuiltinsDefineCallAndFree)
{
    const auto rows = Extension_ExternalBuiltins();
    // The fifth value is the argument count and one type per argument follows. The first row lacks
    // the count; the second declares 2 but lists one type. With five arguments a type of 2 is
    // enough for the text refusal, although with two arguments, further down, it is taken as a
    // number.
    struct Refusal
    {
        std::vector<ScopedValue> args;
        const char* error;
    } refusals[] = {
        {{kLibrary, "num_1_0", 0, 0}, "Wrong number of arguments to external_define()"},
        {{kLibrary, "num_1_0", 0, 0, 2, 0}, "Wrong number of arguments to external_define()"},
        {{kLibrary, "num_1_0", 0, 0, 17, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
         "DLL functions can have at most 16 arguments"},
        {{kLibrary, "num_5_0", 0, 0, 5, 0, 0, 2, 0, 0},
         "DLL functions with more than 4 arguments cannot have string arguments"},
        {{kLibrary, "no_such_symbol", 0, 0, 0}, "Error defining an external function."},
    };
    for (Refusal& r : refusals)
    {
        EXPECT_EQ(-1, CallBuiltin(rows, "external_define", r.args).val);
        EXPECT_EQ(r.error, TakeError());
    }
    // Type 2 is a number: only type 1 makes a text.
    ScopedValue index = CallBuiltin(rows, "external_define", {kLibrary, "num_2_0", 0, 0, 2, 0, 2});
    ASSERT_GE(index.val, 0);
    EXPECT_EQ(Expected(2, 0), CallBuiltin(rows, "external_call", {index.val, 0.25, 1.25}).val);
    ScopedValue sixteen = CallBuiltin(rows, "external_define",
                                      {kLibrary, "num_16_0", 0, 0, 16, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    EXPECT_GE(sixteen.val, 0) << "16 number arguments";
    // A negative index gives -1 here and no error, whereas DLL_Call with the unused index 99 gives
    // 0 in an earlier test.
    EXPECT_EQ(-1, CallBuiltin(rows, "external_call", {-3}).val);
    EXPECT_EQ(0u, Errors().size());

    // Freeing goes by the resolved path kept in the table entry, not by the name given to
    // external_define. The entry outlives the unload: its index gives 0 until the same function is
    // defined again, which revives that index for whoever still holds it.
    CallBuiltin(rows, "external_free", {DLL_GetFunction(int32_t(index.val))->path.c_str()});
    EXPECT_EQ(0, CallBuiltin(rows, "external_call", {index.val, 0.25, 1.25}).val) << "unloaded";
    ScopedValue again = CallBuiltin(rows, "external_define", {kLibrary, "num_2_0", 0, 0, 2, 0, 0});
    EXPECT_EQ(index.val, again.val) << "defined again in place";
    EXPECT_EQ(Expected(2, 0), CallBuiltin(rows, "external_call", {index.val, 0.25, 1.25}).val) << "and loaded again";
}

TEST_F(ExtensionTest, ExternalBuiltinsAreLeftOutForThePlatformStore)
{
    EXPECT_TRUE(Extension_ExternalBuiltinsWanted());
    g_CommandLine.platformStore = true; // "-steam"
    EXPECT_FALSE(Extension_ExternalBuiltinsWanted());
    g_CommandLine.platformStore = false;
}

TEST_F(ExtensionTest, RegisterCallbacksGetsTheFourEntries)
{
    // Nothing here calls the function: defining one of this name is enough for it to receive the
    // entries, in this fixed order.
    ASSERT_GE(DLL_Define(kLibrary, "RegisterCallbacks", 4, nullptr, false), 0);
    void** got = Cell<void*>("g_pwtest_callbacks");
    const QoRunnerInterface& r = Extension_RunnerInterface();
    EXPECT_EQ(reinterpret_cast<void*>(r.PostEvent), got[0]);
    EXPECT_EQ(reinterpret_cast<void*>(r.MapCreate), got[1]);
    EXPECT_EQ(reinterpret_cast<void*>(r.MapAddDouble), got[2]);
    EXPECT_EQ(reinterpret_cast<void*>(r.MapAddString), got[3]);
}

// Preparing a package loads its library, defines its functions and hands it the interface once; the library's
// initialisation calls the entries and records what they gave.
TEST_F(ExtensionTest, PreparationHandsTheRunnerInterface)
{
    int* inits = Cell<int>("g_pwtest_inits");
    const int before = *inits;
    gamedata::ExtensionPackageDesc p = TestPackage({Function("mix_two", 4, "num_2_1", {1, 2})});
    p.options = {gamedata::ExtensionOptionDesc{"speed", gamedata::ExtensionBase64("7.5"), 1},
                 gamedata::ExtensionOptionDesc{"title", gamedata::ExtensionBase64("Brine"), 2}};
    // Id 9 counts towards the highest id although no library is loaded for it, while the maker's
    // 30 does not; of 4, 9 and 30 the answer is therefore 9.
    gamedata::ExtensionPackageDesc script = TestPackage({Function("scripted", 9, "num_0_0", {})}, "code.pwl");
    script.name = "Scripted";
    gamedata::ExtensionPackageDesc maker = TestPackage({Function("makers", 30, "num_0_0", {})});
    maker.identifier = EXTENSION_MAKER_IDENTIFIER;
    ASSERT_TRUE(ReadPackages({p, script, maker}));
    Extension_PrepareLibraries();

    EXPECT_EQ(before + 1, *inits) << "the interface is handed over once";
    EXPECT_EQ(800u, *Cell<size_t>("g_pwtest_size"));
    EXPECT_EQ(9, Extension_HighestId()) << "the maker's ids do not size the tables";
    EXPECT_EQ(0, Extension_CallKind(4));
    EXPECT_EQ(-1, Extension_CallKind(9)) << "a script file loads no library";
    const QoRunnerInterface& copy = *Cell<QoRunnerInterface>("g_pwtest_runner");
    EXPECT_EQ(0, std::memcmp(&copy, &Extension_RunnerInterface(), sizeof copy));

    // The cells were filled during preparation, so a failing check is traced through its slot
    // number in the library's initialisation. Each text is a row of 64 bytes, and Cell gives a
    // pointer to whole rows.
    const double* s = Cell<double>("g_pwtest_slots");
    auto text = [](int i) { return std::string(Cell<char[64]>("g_pwtest_texts")[i]); };
    EXPECT_EQ(1, s[5]);
    EXPECT_EQ(1, s[7]);
    EXPECT_EQ(3.75, s[10]);
    EXPECT_EQ(3, s[11]);
    EXPECT_EQ("hello", text(0));
    EXPECT_EQ(1, s[17]);
    EXPECT_EQ(3.75, s[18]);
    EXPECT_EQ(3, s[20]);
    EXPECT_EQ(3, s[22]);
    EXPECT_EQ(1, s[26]) << "assigned a string";
    EXPECT_EQ("string", text(1));
    EXPECT_EQ(5, s[27]) << "freed values are undefined";
    EXPECT_EQ(3, s[98]);
    EXPECT_EQ(-1, s[30]);
    EXPECT_EQ(1, s[31]);
    EXPECT_EQ(FUNCTION_ID_EXTENSION_BASE + 4, s[32]);
    EXPECT_EQ(1, s[39]);
    EXPECT_EQ(1, s[43]);
    {
        // The map and its entry are raw pointers into shared data, so the lock is held while they
        // are used and ends with the braces.
        DsMutexGuard lock;
        CDS_Map* map = DsMap_Get(int32_t(s[47]));
        ASSERT_NE(nullptr, map);
        ScopedValue key("d");
        DsMapEntry* d = map->Find(key);
        ASSERT_NE(nullptr, d);
        EXPECT_STREQ("dee", d->value.GetString());
    }
    EXPECT_EQ(5, s[51]);
    EXPECT_EQ("bytes", text(2));
    EXPECT_EQ(0, s[54]) << "no buffer behind the handle";
    EXPECT_EQ(1, s[65]);
    EXPECT_EQ("YWJj", text(3));
    EXPECT_EQ(0, s[66]) << "7 bytes are too few for 3 source bytes";
    EXPECT_EQ("unused", text(4));
    EXPECT_EQ(1, s[8]);
    EXPECT_EQ(3.75, s[9]);
    EXPECT_EQ(3, s[12]);
    EXPECT_EQ(3, s[13]);
    EXPECT_EQ(3, s[19]);
    EXPECT_EQ(3, s[21]);
    EXPECT_EQ(3, s[23]) << "writing element 2 made an array of 3";
    EXPECT_EQ(3.75, s[24]);
    EXPECT_EQ(1, s[40]);
    EXPECT_EQ(1, s[33]);
    // The slot serves as an index in the next two checks, so a negative one has to end the test
    // here. Slot 7 would be named "__newsprite7".
    ASSERT_GE(s[38], 0) << "a new sprite slot for the download";
    EXPECT_STREQ(Sprite_GetName(int32_t(s[38])), ("__newsprite" + std::to_string(int(s[38]))).c_str());
    EXPECT_EQ(Sprite_Get(int32_t(s[38]))->m_frameCount, 0) << "empty until the image arrives";
    EXPECT_EQ(1, s[85]);
    EXPECT_EQ(1, s[87]);
    EXPECT_EQ(1, s[61]);
    EXPECT_EQ(0, s[63]) << "the save area is not the program directory";
    EXPECT_EQ(1, s[62]) << "a path that does not fit is refused, not cut";
    EXPECT_EQ(0, s[64]);
    EXPECT_EQ(1, s[67]);
    EXPECT_EQ(1, s[81]);
    EXPECT_EQ(1, s[70]);
    EXPECT_EQ(1, s[82]);
    EXPECT_EQ(1, s[83]);
    EXPECT_EQ(0, s[84]);
    EXPECT_EQ(9, s[89]) << "slot 89 is slot 78";
    EXPECT_EQ(double(ValueKind::Int64), s[90]);
    EXPECT_EQ(1, s[94]);
    EXPECT_EQ(4.5, s[91]);
    EXPECT_EQ(5, s[92]) << "the total member count";
    EXPECT_EQ(2, s[93]) << "names written up to the capacity";
    EXPECT_EQ("1.2.3", text(5));
    EXPECT_EQ(7.5, s[96]);
    EXPECT_EQ("Brine", text(6));
    EXPECT_EQ(1, s[55]);
}

TEST_F(ExtensionTest, InitFunctionsRunAndAMissingOneStopsTheStart)
{
    gamedata::ExtensionPackageDesc p = TestPackage({Function("init_count", 0, "init_count", {})});
    p.files[0]->initFunction = "init_count";
    p.files[0]->finalFunction = "init_count";
    ASSERT_TRUE(ReadPackages({p}));
    Extension_PrepareLibraries();
    int* inits = Cell<int>("g_pwtest_inits");
    // Handing over the interface raises this same counter, so the starting value is read only
    // after preparation. One init and one final call then add 2.
    const int before = *inits;
    EXPECT_TRUE(Extension_RunInitFunctions());
    EXPECT_TRUE(Extension_RunFinalFunctions());
    EXPECT_EQ(before + 2, *inits);

    // The changed package takes effect only once the chunk is read and the libraries are prepared
    // again. The failure shows both as a false result and as a message.
    p.files[0]->initFunction = "nope";
    ASSERT_TRUE(ReadPackages({p}));
    Extension_PrepareLibraries();
    EXPECT_FALSE(Extension_RunInitFunctions());
    EXPECT_EQ("Could not locate initialization function nope", TakeError());
}

TEST_F(ExtensionTest, PreGraphicsCallTakesTheFirstLibraryThatExists)
{
    // The names between "|" are tried from the left: the first does not exist, and the second maps
    // to the test library, which records the argument.
    DLL_CallPreGraphicsInit("missing.dll|pw_test_extension.dll|other.dll", "PreGraphicsInitialisation", "argument");
    EXPECT_STREQ("argument", Cell<char[64]>("g_pwtest_texts")[7]);
}

} // namespace
