// MD5, SHA-1 and Base64 built-ins against md5sum, sha1sum, base64 and iconv (the texts below are what those tools
// printed for the same bytes).
#include "ServicesTestSupport.h"

#include "Function/Function_Hash.h"
#include "Base/LoadSave.h"
#include "Base/GamePaths.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

namespace
{

// Calls the digest and Base64 built-ins by name and compares the text they answer with fixed
// strings. The text cases need only the inherited fixture, which registers the built-ins. The file
// cases use a derived fixture that builds a temporary tree holding a program directory and a save
// area, so that one file name can resolve in either place. The tree is named by the process id and
// removed after each test, so files do not carry over.
class HashTest : public ServicesTest
{
};

TEST_F(HashTest, DigestsOfTextMatchTheRfcVectors)
{
    // Empty input is a case of its own: zero bytes still give a full digest of 32 or 40 hex
    // digits, not an empty answer.
    const struct
    {
        const char* text;
        const char* md5;
        const char* sha1;
    } cases[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e", "da39a3ee5e6b4b0d3255bfef95601890afd80709"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72", "a9993e364706816aba3e25717850c26c9cd0d89d"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0", "c12252ceda8be8994d5fa0290a47231c1d16aae3"},
        {"The quick brown fox jumps over the lazy dog", "9e107d9d372bb6826bd81d3542a419d6",
         "2fd4e1c67a2d28fced849ee1bb76e7391b93eb12"},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(Text("md5_string_utf8", {c.text}), c.md5) << c.text;
        EXPECT_EQ(Text("sha1_string_utf8", {c.text}), c.sha1) << c.text;
    }
}

TEST_F(HashTest, UnicodeFormsHashSixteenBitUnits)
{
    // printf 'abc' | iconv -t UTF-16LE | md5sum
    EXPECT_EQ(Text("md5_string_unicode", {"abc"}), "ce1473cf80c6b3fda8e3dfc006adc315");
    // No characters give no sixteen-bit units, so this is the same digest as for the empty UTF-8
    // text.
    EXPECT_EQ(Text("md5_string_unicode", {""}), "d41d8cd98f00b204e9800998ecf8427e");
    // printf 'héllo wörld €' | iconv -t UTF-16LE | md5sum (and sha1sum)
    EXPECT_EQ(Text("md5_string_unicode", {"h\xC3\xA9llo w\xC3\xB6rld \xE2\x82\xAC"}),
              "6697c2f384f375a3303865404166c507");
    EXPECT_EQ(Text("sha1_string_unicode", {"h\xC3\xA9llo w\xC3\xB6rld \xE2\x82\xAC"}),
              "19e6426b7390f35f6d5fcedd402158077a28882a");
    // Above U+FFFF: the low 16 bits, then the bits above them, not a surrogate pair: a, U+1F41F, b hash the bytes
    // 61 00 1F F4 01 00 62 00.
    EXPECT_EQ(Hash_UnicodeBytes("a\xF0\x9F\x90\x9F"
                                "b"),
              std::string("a\0\x1F\xF4\x01\0b\0", 8));
    // The literal is split before the b because a hex escape takes every hex digit after it: \x9Fb
    // would be read as one escape.
    EXPECT_EQ(Text("md5_string_unicode", {"a\xF0\x9F\x90\x9F"
                                          "b"}),
              "28449d4cc82e8309140f5bb6a3930928");
    EXPECT_EQ(Text("sha1_string_unicode", {"a\xF0\x9F\x90\x9F"
                                           "b"}),
              "e2d3216776769f567c9220d12f817d72767d6f11");
}

TEST_F(HashTest, Base64RoundTripsAndStopsAtZeroBytes)
{
    // Nine bytes fill three groups of three and need no padding; two bytes leave one "=", one byte
    // leaves two.
    EXPECT_EQ(Text("base64_encode", {"Brinemoor"}), "QnJpbmVtb29y");
    EXPECT_EQ(Text("base64_encode", {"Ma"}), "TWE=");
    EXPECT_EQ(Text("base64_encode", {"M"}), "TQ==");
    EXPECT_EQ(Text("base64_encode", {""}), "");
    EXPECT_EQ(Text("base64_decode", {"QnJpbmVtb29y"}), "Brinemoor");
    EXPECT_EQ(Text("base64_decode", {"TWE="}), "Ma");
    EXPECT_EQ(Text("base64_decode", {"YQBi"}), "a") << "the decoded bytes a, 0, b end at the zero";
}

class HashFileTest : public HashTest
{
  protected:
    void SetUp() override
    {
        HashTest::SetUp();
        m_root = std::filesystem::temp_directory_path() / ("pw_hash_" + std::to_string(::getpid()));
        std::filesystem::create_directories(m_root / "program");
        // Must come before the save area is set up, so that the area "save" lies under m_root,
        // where the test writes its copy.
        setenv("XDG_DATA_HOME", m_root.c_str(), 1);
        std::string error;
        ASSERT_TRUE(Run_SetupSaveArea("save", error)) << error;
        LoadSave_SetProgramDirectory((m_root / "program").string());
    }
    void TearDown() override
    {
        Run_ResetSaveArea();
        LoadSave_SetProgramDirectory("");
        unsetenv("XDG_DATA_HOME");
        std::filesystem::remove_all(m_root);
        HashTest::TearDown();
    }
    void Write(const std::filesystem::path& path, const std::string& bytes)
    {
        // The temporary stream is closed at the end of this statement, so the bytes are on file
        // before a built-in reads them.
        std::ofstream(path, std::ios::binary) << bytes;
    }
    std::filesystem::path m_root;
};

TEST_F(HashFileTest, FilesHashTheSaveAreaCopyFirstAndMissingFilesGiveNothing)
{
    std::string big(5000, '\0');
    // The values wrap at 256 and include zero, first at index 219 (219 * 7 + 3 = 1536), so hashing
    // must carry on past zero bytes.
    for (size_t i = 0; i < big.size(); ++i)
        big[i] = char(i * 7 + 3);
    Write(m_root / "program" / "data.bin", big);
    EXPECT_EQ(Text("md5_file", {"data.bin"}), Hash_Md5Text(big)) << "read in pieces of 2048, 2048 and 904 bytes";
    EXPECT_EQ(Text("sha1_file", {"data.bin"}), Hash_Sha1Text(big));
    // The program directory still holds the 5000 bytes; the answer changes to the digest of "abc"
    // because the save area is looked in first.
    Write(m_root / "save" / "data.bin", "abc");
    EXPECT_EQ(Text("md5_file", {"data.bin"}), "900150983cd24fb0d6963f7d28e17f72");
    // A missing file answers empty text, which keeps it apart from an empty file's digest.
    EXPECT_EQ(Text("sha1_file", {"missing.bin"}), "");
    EXPECT_EQ(Text("md5_file", {"missing.bin"}), "");
}

} // namespace
