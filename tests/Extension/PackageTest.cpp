// Extension packages: the EXTN chunk read back from the writer, refused when malformed, and the extension_* built-ins.
#include "ExtensionFixture.h"

#include "Extension/Extension_Builtins.h"
#include "Function/Function_Family.h"

#include <cstring>

namespace
{

using gamedata::ExtensionBase64;
using gamedata::ExtensionOptionDesc;
using gamedata::ExtensionPackageDesc;

// Builds extension packages with the data writer, reads the chunk back and checks the package
// table, both directly and through the extension_* built-ins. The tests begin with ReadPackages,
// since the built-ins answer from the table it fills; Call then finds a built-in by name and runs
// it. OptionPackage supplies one option for each way of decoding, and other tests rely on its
// texts, its order and its count of six. The last test patches single words of a finished image
// and reads it again.
ExtensionPackageDesc OptionPackage(std::string name)
{
    ExtensionPackageDesc p;
    p.identifier = "opt";
    p.name = std::move(name);
    p.version = "9";
    // Values are stored in base64 beside a type: 0 is a boolean, 1 a number, 2 a text, and 3 is
    // unknown to the reader. "True" reads as true but "true" as false; "12.5knots" gives its
    // leading 12.5, and "abc" gives 0.
    p.options = {ExtensionOptionDesc{"on", ExtensionBase64("True"), 0},
                 ExtensionOptionDesc{"off", ExtensionBase64("true"), 0},
                 ExtensionOptionDesc{"speed", ExtensionBase64("12.5knots"), 1},
                 ExtensionOptionDesc{"letters", ExtensionBase64("abc"), 1},
                 ExtensionOptionDesc{"title", ExtensionBase64("Brine"), 2},
                 ExtensionOptionDesc{"odd", ExtensionBase64("x"), 3}};
    return p;
}

// Calls built-in `name` of the family with the arguments.
ScopedValue Call(const char* name, std::vector<ScopedValue> args)
{
    for (const FamilyRow& row : Extension_PackageBuiltins())
        if (std::strcmp(row.name, name) == 0)
        {
            ScopedValue result;
            row.function(result, nullptr, nullptr, int(args.size()), args.data());
            return result;
        }
    ADD_FAILURE() << "no built-in " << name;
    return ScopedValue();
}

TEST_F(ExtensionTest, ChunkRoundTripKeepsSlotsRecordsAndDefaults)
{
    // Empty slots occur at all three levels, package, file and function, and must not shift the
    // index of what follows them. f_wide declares 20 types, four more than a record keeps.
    ExtensionPackageDesc p = TestPackage({Function("f_one", 3, "sym_one", {1, 2}, 1), std::nullopt,
                                          Function("f_wide", 7, "sym_wide", std::vector<int32_t>(20, 1))});
    p.files[0]->initFunction = "start";
    p.files[0]->finalFunction = "stop";
    p.files.push_back(std::nullopt);
    ASSERT_TRUE(ReadPackages({std::nullopt, p, OptionPackage("TestPackage")}));

    ASSERT_EQ(3, Extension_PackageCount());
    EXPECT_EQ(nullptr, Extension_GetPackage(0)) << "an empty slot keeps its index";
    const CExtensionPackage* read = Extension_GetPackage(1);
    ASSERT_NE(nullptr, read);
    EXPECT_EQ("test.package", read->identifier);
    EXPECT_EQ("1.2.3", read->version);
    ASSERT_EQ(2u, read->files.size());
    const CExtensionFile& file = *read->files[0];
    EXPECT_EQ("pw_test_extension.dll", file.name);
    EXPECT_EQ("start", file.initFunction);
    EXPECT_EQ("stop", file.finalFunction);
    ASSERT_EQ(3u, file.functions.size());
    const CExtensionFunction& one = *file.functions[0];
    EXPECT_EQ("sym_one", one.externalName);
    EXPECT_EQ(3, one.id);
    EXPECT_EQ(1, one.returnType);
    EXPECT_EQ(2, one.argumentCount);
    EXPECT_EQ(1, one.ArgumentType(0));
    EXPECT_EQ(2, one.ArgumentType(1));
    EXPECT_EQ(-1, file.functions[1]->argumentCount) << "a function offset of 0 leaves the defaults";
    const CExtensionFunction& wide = *file.functions[2];
    // Index 15 is the last type kept and 16 the first one dropped, which reads as 2, while the
    // count still says 20.
    EXPECT_EQ(20, wide.argumentCount);
    EXPECT_EQ(1, wide.ArgumentType(15));
    EXPECT_EQ(2, wide.ArgumentType(16)) << "only 16 types are kept";
    EXPECT_TRUE(read->files[1]->name.empty()) << "a file offset of 0 leaves the defaults";

    // The answer is a slot index that counts the empty slot 0, and letter case matters.
    EXPECT_EQ(1, Extension_FindPackage("TestPackage")) << "the first of two packages with one name";
    EXPECT_EQ(-1, Extension_FindPackage("testpackage"));
    EXPECT_EQ(3, Extension_FindFunctionId("f_one"));
    EXPECT_EQ(-1, Extension_FindFunctionId("sym_one")) << "scripts see the package's names, not the symbols";
}

TEST_F(ExtensionTest, OptionsDecodeByTheirType)
{
    ASSERT_TRUE(ReadPackages({OptionPackage("Options")}));
    struct Case
    {
        const char* option;
        ValueKind kind;
        double number;
        const char* text;
    } cases[] = {
        {"on", ValueKind::Bool, 1, nullptr},           {"off", ValueKind::Bool, 0, nullptr},
        {"speed", ValueKind::Real, 12.5, nullptr},     {"letters", ValueKind::Real, 0, nullptr},
        {"title", ValueKind::String, 0, "Brine"},      {"odd", ValueKind::Undefined, 0, nullptr},
        {"missing", ValueKind::Undefined, 0, nullptr},
    };
    for (const Case& c : cases)
    {
        ScopedValue v = Call("extension_get_option_value", {"Options", c.option});
        EXPECT_EQ(c.kind, v.Kind()) << c.option;
        if (c.text)
        {
            EXPECT_EQ(c.text, v.Text()) << c.option;
        }
        else if (c.kind != ValueKind::Undefined)
        {
            EXPECT_EQ(c.number, v.val) << c.option;
        }
    }
    EXPECT_EQ(12.5, Extension_GetOptionReal("Options", "speed"));
    EXPECT_STREQ("Brine", Extension_GetOptionString("Options", "title"));

    ScopedValue all = Call("extension_get_options", {"Options"});
    ASSERT_TRUE(all.Is(ValueKind::Object));
    // Asked for singly, an unknown type and a missing option both give undefined; in the object
    // they differ, because the member exists. The pointer leads into the object held by all, which
    // must outlive it.
    RValue* odd = all.pObj->GetMemberByName("odd");
    ASSERT_NE(nullptr, odd) << "an option of an unknown type is a member holding undefined";
    EXPECT_TRUE(odd->Is(ValueKind::Undefined));
    ScopedValue names = Call("extension_get_option_names", {"Options"});
    ASSERT_TRUE(names.Is(ValueKind::Array));
    ASSERT_EQ(6, names.pArray->m_length);
    EXPECT_STREQ("speed", names.pArray->m_Array[2].GetString());
}

TEST_F(ExtensionTest, BuiltinsAnswerByPackageName)
{
    // The empty slot in front makes each search by name pass a null package first.
    ASSERT_TRUE(ReadPackages({std::nullopt, OptionPackage("Options")}));
    EXPECT_EQ(1, Call("extension_exists", {"Options"}).val);
    EXPECT_EQ(0, Call("extension_exists", {"Nothing"}).val);
    EXPECT_EQ("9", Call("extension_get_version", {"Options"}).Text());
    EXPECT_EQ(6, Call("extension_get_option_count", {"Options"}).val);
    for (const char* name :
         {"extension_get_version", "extension_get_options", "extension_get_option_count", "extension_get_option_names"})
        EXPECT_TRUE(Call(name, {"Nothing"}).Is(ValueKind::Undefined)) << name;
    // An unknown package is an ordinary answer and reports nothing. This is checked before the
    // calls below, which do report.
    EXPECT_EQ(0u, Errors().size());

    struct Case
    {
        const char* name;
        std::vector<ScopedValue> args;
        const char* error;
    } cases[] = {
        {"extension_exists", {}, "extension_exists() - requires one argument to be passed in"},
        {"extension_get_options", {"a", "b"}, "extension_get_options() - requires one argument to be passed in"},
        {"extension_get_option_value",
         {"Options"},
         "extension_get_option_value() - requires two arguments to be passed in"},
    };
    for (Case& c : cases)
    {
        ScopedValue result = Call(c.name, c.args);
        EXPECT_EQ(c.error, TakeError()) << c.name;
        EXPECT_TRUE(result.Is(ValueKind::Undefined)) << "the result is left alone";
    }
}

// Each case damages one word of a good chunk; the reader refuses it naming the chunk and keeps no package.
TEST_F(ExtensionTest, MalformedChunksAreRefused)
{
    ASSERT_TRUE(ReadPackages({TestPackage({Function("f", 0, "sym", {1})})}));
    DataImage image(m_image.data(), m_image.size());
    DataContainer container;
    DataError e;
    ASSERT_TRUE(DataFile_ReadContainer(image, container, e));
    const uint64_t payload = container.Find(DataTags::EXTN)->Payload();
    auto word = [&](uint64_t at) -> uint32_t& { return *reinterpret_cast<uint32_t*>(m_image.data() + at); };
    // Offsets are followed while the image is still good. The chunk and the file list each start
    // with a count and then offsets; a file record has its function count at 16 and the first
    // function's offset at 20.
    const uint32_t package = word(payload + 4);
    const uint32_t fileList = word(package + 16);
    const uint32_t file = word(fileList + 4);
    const uint32_t function = word(file + 20);
    const uint32_t size = uint32_t(m_image.size());
    // The huge counts would wrap in a 32-bit size check: 0x40000000 offsets of 4 bytes come to
    // 2^32, which is 0. An offset of size - 8 lies inside the file but leaves 8 bytes for a record
    // with fields up to offset 20 and beyond.
    struct Case
    {
        uint64_t at;
        uint32_t value;
        const char* why;
    } cases[] = {
        {payload, 0x40000000, "a package count larger than the chunk"},
        {payload + 4, size - 8, "a package record past the end"},
        {package + 4, size, "a name that does not lie in the file"},
        {fileList, 0x3FFFFFFF, "a file count larger than the file"},
        {file + 16, 0x7FFFFFFF, "a function count larger than the file"},
        {function + 20, 0x7FFFFFF0, "an argument count larger than the file"},
        {package + 20, size + 100, "an option list past the end"},
    };
    const std::vector<uint8_t> good = m_image;
    for (const Case& c : cases)
    {
        // Restoring first keeps the damage to one word, so an earlier case cannot cause this
        // refusal.
        m_image = good;
        word(c.at) = c.value;
        DataError error;
        EXPECT_FALSE(ReadImage(&error)) << c.why;
        // ReadImage fills error only after the chunk reader has run, so this also shows that the
        // container itself was still readable.
        EXPECT_EQ("EXTN", error.chunk) << c.why;
        // The good package read at the start must be gone as well: a refusal empties the table.
        EXPECT_EQ(0, Extension_PackageCount()) << c.why;
    }
}

} // namespace
