// INI documents: the parser's rules, the text form, values that survive a save and a reload, the built-ins and the
// saves through the save area.
#include "IOTestFixture.h"

#include "IO/Ini.h"

#include <clocale>
#include <filesystem>
#include <memory>
#include <random>

namespace
{

std::unique_ptr<IniFile> Parse(const std::string& text)
{
    return std::unique_ptr<IniFile>(IniFile::FromString(text.c_str()));
}

std::string Read(const IniFile& ini, const char* section, const char* key)
{
    const char* v = ini.Value(section, key);
    return v ? v : "<missing>";
}

} // namespace

TEST(Ini, ParserRules)
{
    const struct
    {
        const char* text;
        const char* section;
        const char* key;
        const char* value;
    } rows[] = {
        {"[s]\nk = some value   ; note\n", "s", "k", "some value"},
        {"[s]\nk = \"a;b\" trailing\n", "s", "k", "a;b"},
        {"[s]\nk='say \"hi\"'\n", "s", "k", "say \"hi\""},
        {"[s]\nk=\n", "s", "k", "<missing>"},
        {"[s]\r\nk=\r\n", "s", "k", "<missing>"},
        {"[s]\nk=\"\"\n", "s", "k", ""},
        {"[s]\nk=", "s", "k", ""},
        {"[s]\nk=#x\n", "s", "k", "<missing>"},
        {"[s]\nbroken\nk=v\n", "s", "broken\nk", "v"},
        {"k=1\n[s]\nk=2\n", "s", "k", "2"},
        {"[s]\n; c\nab=1\n", "s", "ab", "1"},
        {"\xEF\xBB\xBF[s]\nk=v\n", "s", "k", "v"},
        {"[a]\nk=1\n[a]\nk=2\n", "a", "k", "2"},
        {"[a]\nk=1\nk=2\n", "a", "k", "2"},
        {"[a b]\n=e\n", "a b", "", "e"},
    };
    for (const auto& r : rows)
        EXPECT_EQ(Read(*Parse(r.text), r.section, r.key), r.value) << r.text;
}

TEST(Ini, DuplicateSectionsAndKeysAreAllKeptAndWrittenBack)
{
    // Lookups take the later section of a name and, in it, the later key; a key only an earlier duplicate holds is
    // not found, yet it is written back. A save writes the lists as they stand, so after a reload the earlier ones
    // come first.
    auto ini = Parse("[a]\nold=1\nk=1\nk=2\n[b]\nx=1\n[a]\nk=3\n");
    EXPECT_EQ(Read(*ini, "a", "k"), "3");
    EXPECT_EQ(Read(*ini, "a", "old"), "<missing>");
    ini->SetValue("b", "x", "2");
    const std::string text = ini->Serialise();
    EXPECT_EQ(text, "[a]\r\nk=\"3\"\r\n[b]\r\nx=\"2\"\r\n[a]\r\nk=\"2\"\r\nk=\"1\"\r\nold=\"1\"\r\n");
    auto back = Parse(text);
    EXPECT_EQ(Read(*back, "a", "old"), "1");
    EXPECT_EQ(Read(*back, "a", "k"), "1");
    EXPECT_EQ(Read(*back, "b", "x"), "2");

    // Deleting the key reads find brings the earlier key of its name back, and then that one goes too; a key set
    // after a deletion is a key of its own. In a section of a few keys and in one of many (found through an index).
    for (const int others : {0, 40})
    {
        SCOPED_TRACE(others);
        std::string middle, written;
        for (int n = 0; n < others; ++n)
        {
            middle += "p" + std::to_string(n) + "=" + std::to_string(n) + "\n";
            written = "p" + std::to_string(n) + "=\"" + std::to_string(n) + "\"\r\n" + written;
        }
        auto twice = Parse("[a]\nk=1\nj=0\n" + middle + "k=2\n");
        EXPECT_TRUE(twice->DeleteKey("a", "k"));
        EXPECT_EQ(Read(*twice, "a", "k"), "1");
        twice->SetValue("a", "k", "3");
        EXPECT_EQ(Read(*twice, "a", "k"), "3");
        EXPECT_EQ(twice->Text(), "[a]\r\n" + written + "j=\"0\"\r\nk=\"3\"\r\n");
        twice->SetValue("a", "m", "4");
        EXPECT_EQ(Read(*twice, "a", "m"), "4");
        EXPECT_EQ(Read(*twice, "a", "k"), "3");
        EXPECT_TRUE(twice->DeleteKey("a", "k"));
        EXPECT_EQ(Read(*twice, "a", "k"), "<missing>");
        EXPECT_FALSE(twice->DeleteKey("a", "k"));
        EXPECT_EQ(Read(*twice, "a", "j"), "0");
        EXPECT_EQ(Read(*twice, "a", "m"), "4");
        if (others)
        {
            EXPECT_EQ(Read(*twice, "a", "p7"), "7");
        }
        EXPECT_EQ(twice->Text(), "[a]\r\nm=\"4\"\r\n" + written + "j=\"0\"\r\n");
    }
}

TEST(Ini, GoldenTextForms)
{
    auto ini = Parse("[b]\nk2=2\n[a]\nk1=1\n");
    ini->SetValue("a", "k1", "1");
    EXPECT_EQ(ini->Serialise(), "[a]\r\nk1=\"1\"\r\n[b]\r\nk2=\"2\"\r\n");

    auto empty = Parse("");
    empty->SetValue("s", "k", "v");
    EXPECT_EQ(empty->Text(), "[s]\r\nk=\"v\"\r\n");

    // A value with a double quote is written between double quotes too and reads back up to it; line ends become
    // spaces; unreadable names are refused.
    auto q = Parse("");
    q->SetValue("s", "k", "say \"hi\"");
    q->SetValue("s", "two", "a\r\nb");
    EXPECT_FALSE(q->SetValue("s", "x=y", "v"));
    EXPECT_FALSE(q->SetValue("s]", "k", "v"));
    EXPECT_EQ(q->Text(), "[s]\r\ntwo=\"a  b\"\r\nk=\"say \"hi\"\"\r\n");
    auto back = Parse(q->Text());
    EXPECT_EQ(Read(*back, "s", "k"), "say ");
}

TEST(Ini, ParseOfTheTextFormGivesTheSameDocument)
{
    std::mt19937 random(7);
    const std::string alphabet = "ab01 _.-'\"=;#[]\t";
    auto word = [&](size_t max, bool forName)
    {
        std::string w;
        const size_t n = random() % max + (forName ? 1 : 0);
        for (size_t i = 0; i < n; ++i)
            w += alphabet[random() % alphabet.size()];
        return w;
    };
    for (int round = 0; round < 200; ++round)
    {
        auto ini = Parse("");
        for (int i = 0; i < 12; ++i)
        {
            // Clean documents: names without the characters the format cannot carry in them.
            std::string section = word(4, true), key = word(5, true), value = word(8, false);
            for (std::string* s : {&section, &key})
                for (char& c : *s)
                    if (std::string("'\"=;#[]\t ").find(c) != std::string::npos) c = 'x';
            for (char& c : value)
                if (c == '"') c = 'y'; // a value reads back up to its first double quote
            while (!value.empty() && (value.back() == ' ' || value.back() == '\t'))
                value.pop_back();
            ini->SetValue(section.c_str(), key.c_str(), value.c_str());
        }
        const std::string text = ini->Text();
        auto back = Parse(text);
        for (const IniSection* s = ini->Sections(); s; s = s->next)
            for (const IniKey* k = s->keys; k; k = k->next)
                EXPECT_EQ(Read(*back, s->name.c_str(), k->name.c_str()), k->value) << text;
        // Each save writes the lists as they stand, newest first, so the order flips and two saves give it back.
        EXPECT_EQ(Parse(Parse(back->Text())->Text())->Text(), back->Text());
    }
}

TEST(Ini, RealsNeverTakeTheLocaleComma)
{
    const char* previous = std::setlocale(LC_NUMERIC, nullptr);
    const std::string saved = previous ? previous : "C";
    if (!std::setlocale(LC_NUMERIC, "de_DE.UTF-8")) GTEST_SKIP() << "no comma-decimal locale installed";
    EXPECT_EQ(Ini_FormatReal(1.5), "1.500000");
    EXPECT_EQ(Ini_FormatReal(1e300).size(), 308u);
    EXPECT_EQ(Ini_TextToReal("  12.5abc"), 12.5);
    std::setlocale(LC_NUMERIC, saved.c_str());
    EXPECT_EQ(Ini_TextToReal("abc"), 0);
    EXPECT_EQ(Ini_TextToReal("-0x10"), -16);
    EXPECT_EQ(Ini_TextToReal("1e-999"), 0);
}

TEST_F(IOTest, IniBuiltinsSaveIntoTheSaveAreaAndKeepTheProgramSide)
{
    WriteFile(program + "slot.ini", "[game]\nscore=12abc\nname = Ann ; who\n");
    EXPECT_EQ(Call("ini_close").Text(), "");
    Call("ini_read_string", {"a", "b", 1});
    EXPECT_EQ(TakeError(), "Trying to read from undefined INI file");
    Call("ini_open", {"slot.ini"});
    EXPECT_EQ(Num("ini_read_real", {"game", "score", 0}), 12);
    EXPECT_EQ(Call("ini_read_string", {"game", "name", ""}).Text(), "Ann");
    EXPECT_EQ(Call("ini_read_string", {"game", "none", 2.5}).Text(), "2.50");
    Call("ini_write_real", {"game", "level", 3});
    Call("ini_open", {""});
    EXPECT_EQ(Num("ini_key_exists", {"game", "level"}), 1) << "an empty name keeps the open document";
    Call("ini_close");
    EXPECT_EQ(ReadFile(save + "slot.ini"), "[game]\r\nlevel=\"3.000000\"\r\nname=\"Ann\"\r\nscore=\"12abc\"\r\n");
    EXPECT_EQ(ReadFile(program + "slot.ini"), "[game]\nscore=12abc\nname = Ann ; who\n");

    // The flush command saves at once and stores nothing.
    Ini_Open("flush.ini");
    Ini_WriteReal("a", "b", 1);
    Call("ini_write_string", {"SYSTEM_COMMAND", "INI_FILE_FLUSH", "NOW"});
    EXPECT_EQ(ReadFile(save + "flush.ini"), "[a]\r\nb=\"1.000000\"\r\n");
    // A changed document still open at exit is saved.
    Ini_WriteReal("a", "c", 2);
    Ini_Shutdown();
    EXPECT_EQ(ReadFile(save + "flush.ini"), "[a]\r\nc=\"2.000000\"\r\nb=\"1.000000\"\r\n");
}

TEST_F(IOTest, AFileTheParserGaveUpOnIsKeptBeforeItIsOverwritten)
{
    WriteFile(save + "bad.ini", "[a]\nk=1\n[broken");
    Ini_Open("bad.ini");
    EXPECT_EQ(Ini_ReadReal("a", "k", -1), 1);
    Ini_WriteReal("a", "k", 2);
    Ini_Shutdown();
    EXPECT_EQ(ReadFile(save + "bad.ini.corrupt"), "[a]\nk=1\n[broken");
    EXPECT_EQ(ReadFile(save + "bad.ini"), "[a]\r\nk=\"2.000000\"\r\n");

    // Stopping at a rest without '=' loses a section header in it, but nothing when it holds none.
    const struct
    {
        const char* text;
        bool kept;
    } rests[] = {
        {"[a]\nk=1\njunk\n", false}, {"[a]\nk=1\njunk ; [not a header]\n", false}, {"[a]\nk=1\njunk\n  [b]\n", true}};
    for (const auto& r : rests)
    {
        std::filesystem::remove(save + "rest.ini.corrupt");
        WriteFile(save + "rest.ini", r.text);
        Ini_Open("rest.ini");
        Ini_WriteReal("a", "n", 1);
        Ini_Shutdown();
        EXPECT_EQ(std::filesystem::exists(save + "rest.ini.corrupt"), r.kept) << r.text;
        EXPECT_EQ(ReadFile(save + "rest.ini"), "[a]\r\nn=\"1.000000\"\r\nk=\"1\"\r\n");
    }

    // A save the sandbox refuses keeps the changes and says why.
    IniFile outside((other + "x.ini").c_str(), false);
    outside.SetValue("a", "b", "c");
    outside.Serialise();
    EXPECT_TRUE(outside.Changed());
}
