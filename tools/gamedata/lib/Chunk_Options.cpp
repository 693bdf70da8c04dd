// Options and languages writers: "OPTN" in its new or old layout with the named constants, and "LANG".
#include "lib/ChunkWriters.h"

#include <stdexcept>

namespace gamedata::detail
{

namespace
{

// The old layout gives each option its own word; these are the words of the flag bits it carries.
struct OldWord
{
    GameOption option;
    int word;
};
constexpr OldWord kOldLayoutWords[] = {
    {GameOption::FullScreen, 0}, {GameOption::Option1, 1},           {GameOption::Audio, 2},
    {GameOption::Option3, 3},    {GameOption::ShowCursor, 4},        {GameOption::Option5, 6},
    {GameOption::Option6, 7},    {GameOption::Option8, 13},          {GameOption::FullScreenSwitching, 15},
    {GameOption::Option10, 16},  {GameOption::Option11, 17},         {GameOption::Option12, 18},
    {GameOption::Option13, 19},  {GameOption::Option14, 20},         {GameOption::FreezeWhenInactive, 22},
    {GameOption::Option16, 23},  {GameOption::Option17, 27},         {GameOption::Option18, 29},
    {GameOption::Option20, 31},  {GameOption::AbortOnAllErrors, 32}, {GameOption::Option22, 33},
    {GameOption::Option23, 34},
};
constexpr int kOldValueA = 5, kOldColour = 8, kOldValueB = 14, kOldValueC = 21, kOldData = 26, kOldValueD = 28,
              kOldConstantCount = 35, kOldWords = 36;

void WriteConstants(ChunkBuilder& c, const OptionsDesc& o)
{
    for (const auto& [name, value] : o.constants)
    {
        c.Text(name);
        c.Text(value);
    }
}

} // namespace

void WriteOptions(DataFileBuilder& out, const OptionsDesc& o, uint8_t version)
{
    ChunkBuilder& c = out.Chunk(MakeTag("OPTN"));
    if (o.newLayout)
    {
        c.I32(-1); // a negative first word marks the new layout
        c.I32(o.layoutVersion);
        c.U64(o.flags);
        c.I32(o.valueA);       // byte 16
        c.U32(o.windowColour); // byte 20
        c.Zeros(12);
        c.I32(o.valueB); // byte 36
        c.I32(o.valueC); // byte 40
        c.Zeros(8);
        c.Offset(o.data);                    // byte 52
        c.I32(o.valueD);                     // byte 56
        c.U32(uint32_t(o.constants.size())); // byte 60
        WriteConstants(c, o);
        return;
    }
    uint32_t words[kOldWords] = {};
    for (const OldWord& w : kOldLayoutWords)
        if (w.option != GameOption::Option23 || version > 4) words[w.word] = o.Has(w.option) ? 1 : 0;
    words[kOldValueA] = uint32_t(o.valueA);
    words[kOldColour] = o.windowColour;
    words[kOldValueB] = uint32_t(o.valueB);
    words[kOldValueC] = uint32_t(o.valueC);
    words[kOldValueD] = uint32_t(o.valueD);
    words[kOldConstantCount] = uint32_t(o.constants.size());
    for (int i = 0; i < kOldWords; ++i)
    {
        if (i == kOldData)
            c.Offset(o.data);
        else
            c.U32(words[i]);
    }
    WriteConstants(c, o);
}

void WriteLanguages(DataFileBuilder& out, const LanguagesDesc& l)
{
    ChunkBuilder& c = out.Chunk(MakeTag("LANG"));
    c.U32(l.word0);
    c.U32(uint32_t(l.languages.size()));
    c.U32(uint32_t(l.entryNames.size()));
    for (const std::string& name : l.entryNames)
        c.Text(name);
    for (const LanguageDesc& lang : l.languages)
    {
        if (lang.texts.size() != l.entryNames.size())
            throw std::invalid_argument("gamedata: language " + lang.name + " needs one text per entry");
        c.Text(lang.name);
        c.Text(lang.region);
        for (const std::string& t : lang.texts)
            c.Text(t);
    }
}

} // namespace gamedata::detail
