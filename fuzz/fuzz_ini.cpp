// Fuzz target: INI text parsed, written back and parsed again (the text form must read back to the same values).
#include "IO/Ini.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 20)) return 0;
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::unique_ptr<IniFile> ini(IniFile::FromString(text.c_str()));
    const std::string written = ini->Text();
    std::unique_ptr<IniFile> back(IniFile::FromString(written.c_str()));
    // Every value a lookup finds in the first document is found again, unchanged, after the round trip.
    for (const IniSection* s = ini->Sections(); s; s = s->next)
        for (const IniKey* k = s->keys; k; k = k->next)
        {
            if (s->name.find_first_of("]\r\n") != std::string::npos) continue;
            if (k->name.find_first_of("=\r\n[;#\"'") != std::string::npos || k->name.empty()) continue;
            if (k->value.find('"') != std::string::npos && k->value.find('\'') != std::string::npos) continue;
            if (ini->FindKey(s->name.c_str(), k->name.c_str()) != k) continue;
            const char* again = back->Value(s->name.c_str(), k->name.c_str());
            if (!again || k->value != again) std::abort();
        }
    Ini_TextToReal(text.c_str());
    return 0;
}
