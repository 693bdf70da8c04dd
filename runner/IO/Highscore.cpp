// The high-score table and its file.
#include "IO/Highscore.h"

#include "Base/LoadSave.h"
#include "Platform/MemoryManager.h"

#include <cstring>

namespace
{

// Place n sits at index n - 1. Highscore_Add keeps the order from high to low, while
// Highscore_Decode takes the order of the bytes as it stands.
struct Entry
{
    std::string name;
    // False just for an entry decoded with name length 0.
    bool hasName = true;
    int32_t score = 0;
};

Entry g_table[HIGHSCORE_ENTRIES];
// Raised by Highscore_Add alone; a load or a save lowers it.
bool g_changed = false;
constexpr uint32_t kMaxStoredName = 256;

// Shifting puts the lowest byte first on any host: 0x0102 becomes 02 01 00 00.
void Put32(std::vector<uint8_t>& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(uint8_t(v >> (8 * i)));
}

} // namespace

void Highscore_Clear()
{
    for (Entry& e : g_table)
        e = Entry{HIGHSCORE_DEFAULT_NAME, true, 0};
}

void Highscore_Add(const char* name, int32_t score)
{
    for (int32_t i = 0; i < HIGHSCORE_ENTRIES; ++i)
    {
        if (g_table[i].score >= score) continue;
        // Runs from the bottom up so that each entry is copied down before it is overwritten.
        for (int32_t j = HIGHSCORE_ENTRIES - 1; j > i; --j)
            g_table[j] = g_table[j - 1];
        g_table[i] = Entry{name ? name : "", true, score};
        g_changed = true;
        return;
    }
}

std::string Highscore_GetName(int32_t place)
{
    return place >= 1 && place <= HIGHSCORE_ENTRIES ? g_table[place - 1].name : std::string();
}

int32_t Highscore_GetValue(int32_t place)
{
    return place >= 1 && place <= HIGHSCORE_ENTRIES ? g_table[place - 1].score : 0;
}

bool Highscore_Changed()
{
    return g_changed;
}

std::vector<uint8_t> Highscore_Encode()
{
    // The four zero bytes hold the place of the total size, which is known only after the last
    // entry.
    std::vector<uint8_t> out = {'H', 'I', 'S', 'C', 0, 0, 0, 0};
    for (const Entry& e : g_table)
    {
        if (!e.hasName || e.name.empty())
        {
            Put32(out, 0);
            Put32(out, 0);
            continue;
        }
        Put32(out, uint32_t(e.name.size()));
        out.insert(out.end(), e.name.begin(), e.name.end());
        // Fills the name up to a multiple of four: 5 bytes get 3 more, 8 bytes get none.
        out.insert(out.end(), (4 - e.name.size() % 4) % 4, uint8_t(0xF0));
        Put32(out, uint32_t(e.score));
    }
    const uint32_t size = uint32_t(out.size());
    std::memcpy(out.data() + 4, &size, 4);
    return out;
}

bool Highscore_Decode(const std::vector<uint8_t>& bytes)
{
    if (bytes.size() < 8 || std::memcmp(bytes.data(), "HISC", 4) != 0) return false;
    uint32_t stored = 0;
    std::memcpy(&stored, bytes.data() + 4, 4);
    if (bytes.size() < stored) return false;
    size_t at = 8;
    auto get = [&](uint32_t& v)
    {
        // The position stays within the bytes, so this subtraction cannot wrap.
        if (bytes.size() - at < 4) return false;
        std::memcpy(&v, bytes.data() + at, 4);
        at += 4;
        return true;
    };
    for (Entry& e : g_table)
    {
        uint32_t n = 0, score = 0;
        // A short or overlong entry ends the loop; it and the later places keep their old values,
        // and the result is still true.
        if (!get(n) || n > kMaxStoredName) break;
        const size_t padded = n + (4 - n % 4) % 4;
        if (bytes.size() - at < padded) break;
        const std::string name(reinterpret_cast<const char*>(bytes.data() + at), n);
        at += padded;
        if (!get(score)) break;
        e = Entry{name, n > 0, int32_t(score)};
    }
    return true;
}

void Highscore_Load()
{
    int32_t size = 0;
    char* data = LoadSave_ReadSaveFile(HIGHSCORE_FILE, &size);
    if (data)
    {
        Highscore_Decode(std::vector<uint8_t>(data, data + std::max(size, 0)));
        MemoryManager_Free(data);
    }
    g_changed = false;
}

void Highscore_Save()
{
    if (!g_changed) return;
    const std::vector<uint8_t> bytes = Highscore_Encode();
    LoadSave_WriteSaveFile(HIGHSCORE_FILE, bytes.data(), bytes.size());
    g_changed = false;
}
