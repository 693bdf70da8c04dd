// Fuzz target: INI text parsed, written back and parsed again. Every section and key comes back, with the same names
// and values (a value up to its first double quote), the lists in the reverse order (a parse puts each entry at the
// front of its list).
#include "IO/Ini.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace
{

std::vector<const IniSection*> SectionsOf(const IniFile& ini)
{
    std::vector<const IniSection*> out;
    for (const IniSection* s = ini.Sections(); s; s = s->next)
        out.push_back(s);
    return out;
}

std::vector<const IniKey*> KeysOf(const IniSection& section)
{
    std::vector<const IniKey*> out;
    for (const IniKey* k = section.keys; k; k = k->next)
        out.push_back(k);
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 20)) return 0;
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::unique_ptr<IniFile> ini(IniFile::FromString(text.c_str()));
    const std::string written = ini->Text();
    std::unique_ptr<IniFile> back(IniFile::FromString(written.c_str()));
    const std::vector<const IniSection*> first = SectionsOf(*ini), again = SectionsOf(*back);
    if (first.size() != again.size()) std::abort();
    for (size_t i = 0; i < first.size(); ++i)
    {
        const IniSection& s = *first[i];
        const IniSection& t = *again[again.size() - 1 - i];
        if (s.name != t.name) std::abort();
        const std::vector<const IniKey*> keys = KeysOf(s), keysAgain = KeysOf(t);
        if (keys.size() != keysAgain.size()) std::abort();
        for (size_t k = 0; k < keys.size(); ++k)
        {
            const IniKey& a = *keys[k];
            const IniKey& b = *keysAgain[keys.size() - 1 - k];
            if (a.name != b.name) std::abort();
            if (b.value != a.value.substr(0, a.value.find('"'))) std::abort();
        }
    }
    Ini_TextToReal(text.c_str());
    return 0;
}
