// The INI and binary-file built-ins not called elsewhere, called by name as the start-up registers them: a document
// opened from a string (never saved) with a key deleted, and a binary file's position and rewrite.
#include "IOTestFixture.h"

#include <filesystem>
#include <string>

namespace
{

using IniFileByName = IOTest;

TEST_F(IniFileByName, ADocumentFromAStringLosesDeletedKeysAndIsNeverSaved)
{
    Call("ini_key_delete", {"s", "k"});
    EXPECT_EQ(TakeError(), "Trying to change undefined INI file");

    Call("ini_open_from_string", {"[s]\nk=1\nj=2\n[t]\nk=3\n"});
    const struct
    {
        const char* section;
        const char* key;
        double before, after; // ini_key_exists around the deletion of s/k
    } keys[] = {{"s", "k", 1, 0}, {"s", "j", 1, 1}, {"t", "k", 1, 1}, {"u", "k", 0, 0}};
    for (const auto& k : keys)
        EXPECT_EQ(Num("ini_key_exists", {k.section, k.key}), k.before) << k.section << "/" << k.key;
    EXPECT_TRUE(Call("ini_key_delete", {"s", "k"}).Is(ValueKind::Undefined));
    Call("ini_key_delete", {"s", "absent"});
    Call("ini_key_delete", {"nowhere", "k"});
    for (const auto& k : keys)
        EXPECT_EQ(Num("ini_key_exists", {k.section, k.key}), k.after) << k.section << "/" << k.key;
    EXPECT_EQ(Num("ini_read_real", {"s", "j", 0}), 2);
    const std::string text = Call("ini_close").Text();
    EXPECT_EQ(text.find("k=\"1"), std::string::npos) << text;
    EXPECT_NE(text.find("j="), std::string::npos) << text;
    EXPECT_TRUE(std::filesystem::is_empty(save)) << "a document from a string writes no file";

    // No text: an empty document.
    Call("ini_open_from_string", {""});
    EXPECT_EQ(Num("ini_section_exists", {"s"}), 0);
    Call("ini_close");
    EXPECT_EQ(TakeError(), "");
}

TEST_F(IniFileByName, ABinaryFilesPositionAndRewrite)
{
    const double h = Num("file_bin_open", {"pos.bin", 1});
    ASSERT_GE(h, 0);
    EXPECT_EQ(Num("file_bin_position", {h}), 0);
    for (int b : {1, 2, 3})
        Call("file_bin_write_byte", {h, b});
    EXPECT_EQ(Num("file_bin_position", {h}), 3);
    Call("file_bin_seek", {h, 1});
    EXPECT_EQ(Num("file_bin_position", {h}), 1);
    // Rewritten: empty, at 0, open for writing.
    EXPECT_TRUE(Call("file_bin_rewrite", {h}).Is(ValueKind::Undefined));
    EXPECT_EQ(Num("file_bin_position", {h}), 0);
    EXPECT_EQ(Num("file_bin_size", {h}), 0);
    Call("file_bin_write_byte", {h, 'Z'});
    Call("file_bin_close", {h});
    EXPECT_EQ(ReadFile(save + "pos.bin"), "Z");
    EXPECT_EQ(TakeError(), "");

    EXPECT_TRUE(Call("file_bin_position", {h}).Is(ValueKind::Undefined));
    EXPECT_EQ(TakeError(), "File is not opened.");
    Call("file_bin_rewrite", {h});
    EXPECT_EQ(TakeError(), "Trying to rewrite unopened file.");
}

} // namespace
