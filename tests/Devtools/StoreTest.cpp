// The scrambled store in a temporary save area: a missing file written and read back, the older scheme, a file that
// does not load kept aside, sections and keys, and the refusals.
#include "DevtoolsTest.h"
#include "support/Files.h"

using namespace compat_test;
using namespace devtools_test;

namespace
{

// Runs the store's script functions against a real save folder, mostly as a cycle: open a name,
// write or read through a section and key, close, then open again to see what reached the disk. Do
// makes the calls, Read fetches a decoded value, and Stored looks into the live map behind the
// store, where an entry sits under "Section:Key" in its scrambled form. DebugOutput collects the
// trace, which the tests compare as text, so they clear it before a step they want to see alone.
// The scheme number in the second global tells which of the two encodings the open file uses.
pwl::Global vkt_sini_map{"vkt_sini_map"}, vkt_sini_encoding{"vkt_sini_encoding"};

class StoreTest : public DevtoolsRun
{
  protected:
    pwl::Value Do(CompiledScriptFunction f, std::initializer_list<pwl::Value> args = {})
    {
        return Call(f, nullptr, args);
    }
    // The fallback "-" differs from the texts stored here, so a missing entry can be told from one
    // that holds an empty text.
    std::string Read(const char* section, const char* key, pwl::Value fallback = "-")
    {
        return Text(Do(pwl_Script_vkt_sini_read_string, {section, key, fallback}));
    }
    std::string Stored(const char* mapKey)
    {
        // Goes to the map directly, past the decoding that Read gets, and so returns the scrambled
        // text.
        return Text(Builtin("string", nullptr, {Builtin("ds_map_find_value", nullptr, {vkt_sini_map, mapKey})}));
    }
    // The file of that name in the save area, found under the run's folder.
    std::filesystem::path SaveFile(const std::string& name)
    {
        // The search covers subfolders, so a test need not know where under the run's folder the
        // save area lies. No match gives an empty path, which callers must check before using it.
        for (const auto& e : std::filesystem::recursive_directory_iterator(m_folder))
            if (e.path().filename() == name) return e.path();
        return {};
    }
};

TEST_F(StoreTest, AMissingFileIsWrittenClosedAndReadBack)
{
    DebugOutput out;
    Do(pwl_Script_vkt_sini_open, {"dev.sini"});
    // A missing file is reported but still leaves an open, empty store, or the writes below would
    // not take.
    EXPECT_EQ(out.text, "OPEN INI NOT FOUND: dev.sini\n");
    Do(pwl_Script_vkt_sini_write_string, {"Fish", "Name", "Swooper"});
    // The same text as under "Name", so that the comparison below shows the effect of the key
    // alone.
    Do(pwl_Script_vkt_sini_write_string, {"Fish", "Other", "Swooper"});
    // Reals are kept as text with two decimals: 1/3 is stored as 0.33 and reads back as exactly
    // that, while 12 comes back whole.
    Do(pwl_Script_vkt_sini_write_real, {"Fish", "Count", 1.0 / 3});
    Do(pwl_Script_vkt_sini_write_real, {"Fish", "Whole", 12});
    Do(pwl_Script_vkt_sini_write_string, {"Fish", "Empty", ""});
    // Numbers given as section and key become text, so this entry is found again below as "1" and
    // "2".
    Do(pwl_Script_vkt_sini_write_string, {1, 2, "numbers"});
    // Scrambled per entry: Base64 text, different under another key.
    const std::string stored = Stored("Fish:Name");
    EXPECT_NE(stored, "Swooper");
    EXPECT_NE(stored, Stored("Fish:Other"));
    EXPECT_EQ(stored.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/="),
              std::string::npos);
    EXPECT_NE(out.text.find("WRITE VAL: Fish:Name=Swooper\nWRITE ENCODED VAL: Fish:Name=" + stored + "\n"),
              std::string::npos);
    out.text.clear();
    Do(pwl_Script_vkt_sini_close);
    // The scheme entry is written at close, which is why the first open had none to read. The name
    // after "CLOSE INI: " is empty.
    EXPECT_EQ(out.text, "WRITE VKT_SINI: VKT_SINI:ENCODING=1\nCLOSE INI: \n");
    EXPECT_FALSE(SaveFile("dev.sini").empty());

    out.text.clear();
    Do(pwl_Script_vkt_sini_open, {"dev.sini"});
    EXPECT_EQ(out.text, "READ VKT_SINI: VKT_SINI:ENCODING=1\nOPEN INI FOUND: dev.sini\n");
    EXPECT_EQ(vkt_sini_encoding.get().real(), 1);
    EXPECT_EQ(Read("Fish", "Name"), "Swooper");
    EXPECT_EQ(Do(pwl_Script_vkt_sini_read_real, {"Fish", "Count", 0}).real(), 0.33);
    EXPECT_EQ(Do(pwl_Script_vkt_sini_read_real, {"Fish", "Whole", 0}).real(), 12);
    // An empty text is a stored value and must not turn into the default.
    EXPECT_EQ(Read("Fish", "Empty"), "");
    EXPECT_EQ(Read("1", "2"), "numbers");
    EXPECT_EQ(Read("Fish", "Never", 2.5), "2.50");
    // Sections are case-sensitive: "fish" does not find "Fish".
    EXPECT_EQ(Read("fish", "Name"), "-");
    Do(pwl_Script_vkt_sini_close);

    // Closed: defaults, and nothing written or traced.
    out.text.clear();
    EXPECT_EQ(Read("Fish", "Name"), "-");
    Do(pwl_Script_vkt_sini_write_string, {"Fish", "Name", "x"});
    // A second close must be silent too, since the trace is compared with nothing at all.
    Do(pwl_Script_vkt_sini_close);
    EXPECT_EQ(out.text, "");
}

TEST_F(StoreTest, AFileWithoutTheSchemeEntryStaysInTheOlderScheme)
{
    // Builds the older file by hand: the value is plain Base64 and there is no VKT_SINI:ENCODING
    // entry, which is what makes the open choose scheme 0.
    const pwl::Value map = Builtin("ds_map_create", nullptr);
    Builtin("ds_map_add", nullptr, {map, "Fish:Name", Do(pwl_Script_vkt_sini_bytes_to_b64, {"Kingfish"})});
    Builtin("ds_map_secure_save", nullptr, {map, "old.sini"});
    Builtin("ds_map_destroy", nullptr, {map});

    DebugOutput out;
    Do(pwl_Script_vkt_sini_open, {"old.sini"});
    EXPECT_EQ(vkt_sini_encoding.get().real(), 0);
    EXPECT_EQ(Read("Fish", "Name"), "Kingfish");
    EXPECT_NE(out.text.find("OLD READ ENCODED: Fish:Name=S2luZ2Zpc2g=\nOLD READ DECODED: Fish:Name=Kingfish\n"),
              std::string::npos);
    Do(pwl_Script_vkt_sini_write_string, {"Fish", "Size", "big"});
    // Plain Base64 of "big", with no scrambling by key: a write keeps the scheme the file was
    // opened with, so one file never mixes the two.
    EXPECT_EQ(Stored("Fish:Size"), "Ymln");
    Do(pwl_Script_vkt_sini_close);
    Do(pwl_Script_vkt_sini_open, {"old.sini"});
    // The close has now recorded the scheme as 0, so this second open finds an entry and must
    // still read the old values.
    EXPECT_EQ(Read("VKT_SINI", "ENCODING"), "0");
    EXPECT_EQ(Read("Fish", "Size"), "big");
    Do(pwl_Script_vkt_sini_close);
}

TEST_F(StoreTest, AFileThatDoesNotLoadIsKeptAsideNotOverwritten)
{
    // The file exists but is plain text, not a saved map, so it passes the existence check and
    // fails at loading.
    const pwl::Value f = Builtin("file_text_open_write", nullptr, {"bad.sini"});
    Builtin("file_text_write_string", nullptr, {f, "not a store"});
    Builtin("file_text_close", nullptr, {f});

    DebugOutput out;
    Do(pwl_Script_vkt_sini_open, {"bad.sini"});
    // Both lines appear for one open: the file is found first, then treated as missing once it
    // does not load.
    EXPECT_NE(out.text.find("OPEN INI FOUND: bad.sini\nOPEN INI NOT FOUND: bad.sini\n"), std::string::npos);
    Do(pwl_Script_vkt_sini_write_string, {"A", "B", "c"});
    Do(pwl_Script_vkt_sini_close);
    const std::filesystem::path kept = SaveFile("bad.sini.corrupt");
    // Stops here when there is no such file, because the next line reads from the path.
    ASSERT_FALSE(kept.empty());
    EXPECT_EQ(test_files::ReadText(kept), "not a store");
    Do(pwl_Script_vkt_sini_open, {"bad.sini"});
    // The new store took over the original name, so keeping the bad file aside did not cost the
    // later write.
    EXPECT_EQ(Read("A", "B"), "c");
    Do(pwl_Script_vkt_sini_close);
}

TEST_F(StoreTest, SectionsKeysAndRefusals)
{
    // Before the first open the store is closed: the "not open" results, of their own kinds.
    EXPECT_TRUE(Do(pwl_Script_vkt_sini_key_exists, {"A", "B"}).is(ValueKind::Bool));
    EXPECT_TRUE(Do(pwl_Script_vkt_sini_section_exists, {"A"}).is(ValueKind::Bool));
    EXPECT_TRUE(Do(pwl_Script_vkt_sini_section_delete, {"A"}).undefined());

    Do(pwl_Script_vkt_sini_open, {"keys.sini"});
    for (const char* k : {"a", "b", "c"})
        Do(pwl_Script_vkt_sini_write_string, {"Fish", k, "1"});
    // "BigFish" ends in "Fish", and the next entry has "Fish" as its key. Deleting section "Fish"
    // must touch neither, so a search for the word anywhere in the map key would fail here.
    Do(pwl_Script_vkt_sini_write_string, {"BigFish", "a", "1"});
    Do(pwl_Script_vkt_sini_write_string, {"Other", "Fish", ""});
    // The value is empty, yet the key exists.
    EXPECT_EQ(Do(pwl_Script_vkt_sini_key_exists, {"Other", "Fish"}).real(), 1);
    EXPECT_EQ(Do(pwl_Script_vkt_sini_section_delete, {"Fish"}).real(), 0);
    // Five entries less the three of "Fish" leave BigFish:a and Other:Fish. The scheme entry is
    // not counted, as it is not in the map before the close.
    EXPECT_EQ(Builtin("ds_map_size", nullptr, {vkt_sini_map}).real(), 2);
    EXPECT_EQ(Do(pwl_Script_vkt_sini_section_exists, {"Fish"}).real(), 0);
    EXPECT_EQ(Do(pwl_Script_vkt_sini_section_exists, {"BigFish"}).real(), 1);
    Do(pwl_Script_vkt_sini_key_delete, {"BigFish", "a"});
    EXPECT_EQ(Do(pwl_Script_vkt_sini_key_exists, {"BigFish", "a"}).real(), 0);
    EXPECT_TRUE(Do(pwl_Script_vkt_sini_key_exists, {"BigFish", "a"}).is(ValueKind::Real));

    // Refused: ":" in a section or key, a character above U+00FF; a text that is no number reads as the default.
    DebugOutput out;
    // "A:B" with "C" and "A" with "B:C" would both become the map key "A:B:C", so neither is
    // accepted.
    Do(pwl_Script_vkt_sini_write_string, {"A:B", "C", "1"});
    Do(pwl_Script_vkt_sini_write_string, {"A", "B:C", "1"});
    Do(pwl_Script_vkt_sini_write_string, {"A", "Wide", (std::string("x") + Utf8(0x100)).c_str()});
    // Only Other:Fish is left after the key_delete above, so none of the three writes got in.
    EXPECT_EQ(Builtin("ds_map_size", nullptr, {vkt_sini_map}).real(), 1);
    EXPECT_EQ(Read("A:B", "C"), "-");
    // Three refused writes and one refused read make four trace lines.
    EXPECT_EQ(Lines(out.text).size(), 4u) << out.text;
    // U+00FF is the last character that fits in one byte, just below the refused U+0100.
    Do(pwl_Script_vkt_sini_write_string, {"A", "Latin", Utf8(0xFF).c_str()});
    EXPECT_EQ(Read("A", "Latin"), Utf8(0xFF));
    Do(pwl_Script_vkt_sini_write_string, {"A", "Word", "abc"});
    EXPECT_EQ(Do(pwl_Script_vkt_sini_read_real, {"A", "Word", 5}).real(), 5);
    // With no default given, a missing number reads as 0.
    EXPECT_EQ(Do(pwl_Script_vkt_sini_read_real, {"A", "Missing"}).real(), 0);
    Do(pwl_Script_vkt_sini_close);
}

} // namespace
