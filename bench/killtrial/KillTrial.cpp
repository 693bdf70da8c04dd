// Kill trials of the atomic save: a child process saves an INI document (2,000 keys) or a 1 MiB buffer over and over,
// each save holding one generation number throughout; the parent kills it with SIGKILL at a random moment within a
// few saves' time, then reads the file. Every file must be whole: one generation, every key or every byte there.
// Usage: killtrial_io [trials per kind, default 1000]. Prints one line per kind; exits 1 when any file was torn.
#include "Buffer/IBuffer.h"
#include "IO/Ini.h"
#include "Base/LoadSave.h"

#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <thread>

#include <sys/wait.h>
#include <unistd.h>

namespace
{

namespace fs = std::filesystem;

constexpr int kKeys = 2000;
constexpr int32_t kBufferBytes = 1 << 20;

std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// ---- The two savers; each save is generation `g` throughout ----

void SaveIni(IniFile& ini, uint32_t g)
{
    const std::string value = std::to_string(g);
    for (int k = 0; k < kKeys; ++k)
        ini.SetValue(k % 2 ? "odd" : "even", ("key" + std::to_string(k)).c_str(), value.c_str());
    ini.Serialise();
}

void SaveBuffer(IBuffer& b, const std::string& path, uint32_t g)
{
    uint32_t* words = reinterpret_cast<uint32_t*>(b.m_data);
    for (int32_t i = 0; i < kBufferBytes / 4; ++i)
        words[i] = g;
    b.m_usedSize = kBufferBytes;
    b.SaveToFile(path.c_str(), 0, kBufferBytes);
}

// ---- Checks: the generation a whole file holds, or -1 when it is torn ----

int64_t IniGeneration(const std::string& path)
{
    const std::string text = ReadAll(path);
    std::unique_ptr<IniFile> ini(IniFile::FromString(text.c_str()));
    int keys = 0;
    std::set<std::string> values;
    for (const IniSection* s = ini->Sections(); s; s = s->next)
        for (const IniKey* k = s->keys; k; k = k->next)
        {
            ++keys;
            values.insert(k->value);
        }
    if (keys != kKeys || values.size() != 1) return -1;
    return std::strtoll(values.begin()->c_str(), nullptr, 10);
}

int64_t BufferGeneration(const std::string& path)
{
    const std::string bytes = ReadAll(path);
    if (bytes.size() != size_t(kBufferBytes)) return -1;
    uint32_t first = 0;
    std::memcpy(&first, bytes.data(), 4);
    for (size_t i = 0; i < bytes.size(); i += 4)
        if (std::memcmp(bytes.data() + i, &first, 4) != 0) return -1;
    return first;
}

struct Kind
{
    const char* name;
    std::string path;
    // Saves generations from `first` on, forever (in the child), or `count` of them (in the parent).
    void (*run)(const std::string& path, uint32_t first, uint32_t count);
    int64_t (*generation)(const std::string& path);
};

void RunIni(const std::string& path, uint32_t first, uint32_t count)
{
    IniFile ini(path.c_str(), false);
    for (uint32_t g = first; count == 0 || g < first + count; ++g)
        SaveIni(ini, g);
}

void RunBuffer(const std::string& path, uint32_t first, uint32_t count)
{
    IBuffer b(kBufferBytes, BufferKind::Fixed, 1);
    for (uint32_t g = first; count == 0 || g < first + count; ++g)
        SaveBuffer(b, path, g);
}

int Leftovers(const std::string& folder)
{
    int n = 0;
    for (const fs::directory_entry& e : fs::directory_iterator(folder))
        if (e.path().filename().string().find(".tmp.") != std::string::npos) ++n;
    return n;
}

bool Trials(const Kind& kind, int trials, std::mt19937& random)
{
    const std::string folder = fs::path(kind.path).parent_path().string();
    // One clean save first, timed: the kills fall within two saves' time of the child's start.
    const auto t0 = std::chrono::steady_clock::now();
    kind.run(kind.path, 1, 4);
    const auto perSave = (std::chrono::steady_clock::now() - t0) / 4;
    const int64_t spanMicros =
        std::max<int64_t>(1, 3 * std::chrono::duration_cast<std::chrono::microseconds>(perSave).count());
    std::uniform_int_distribution<int64_t> delay(0, spanMicros);

    int torn = 0, changed = 0;
    int64_t last = kind.generation(kind.path);
    std::set<int64_t> seen;
    uint32_t next = 100;
    for (int t = 0; t < trials; ++t)
    {
        const pid_t child = ::fork();
        if (child < 0)
        {
            std::perror("fork");
            return false;
        }
        if (child == 0)
        {
            kind.run(kind.path, next, 0);
            ::_exit(0);
        }
        std::this_thread::sleep_for(std::chrono::microseconds(delay(random)));
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        const int64_t g = kind.generation(kind.path);
        if (g < 0)
        {
            ++torn;
            std::fprintf(stderr, "%s: trial %d left a torn file\n", kind.name, t);
            kind.run(kind.path, next, 1);
        }
        else
        {
            if (g != last) ++changed;
            seen.insert(g);
            last = g;
        }
        next += 1000000;
    }
    const int before = Leftovers(folder);
    kind.run(kind.path, 1, 1); // a later save sweeps what killed savers left
    std::printf("%s: %d kills within %lld us of the saver's start (one save %lld us): %d torn, %d left a newer "
                "file, %zu generations seen; temporaries left by the kills %d, after the next save %d\n",
                kind.name, trials, static_cast<long long>(spanMicros),
                static_cast<long long>(std::chrono::duration_cast<std::chrono::microseconds>(perSave).count()), torn,
                changed, seen.size(), before, Leftovers(folder));
    return torn == 0;
}

} // namespace

int main(int argc, char** argv)
{
    const int trials = argc > 1 ? std::atoi(argv[1]) : 1000;
    std::string pattern = (fs::temp_directory_path() / "pwkilltrialXXXXXX").string();
    const std::string root = mkdtemp(pattern.data());
    LoadSave_GrantPath(GrantList::Write, root.c_str(), 1);
    LoadSave_GrantPath(GrantList::Read, root.c_str(), 1);
    std::mt19937 random(12345);
    const Kind kinds[] = {
        {"ini", root + "/options.ini", &RunIni, &IniGeneration},
        {"buffer_save", root + "/slot.dat", &RunBuffer, &BufferGeneration},
    };
    bool whole = true;
    for (const Kind& k : kinds)
        whole = Trials(k, trials, random) && whole;
    std::error_code ec;
    fs::remove_all(root, ec);
    return whole ? 0 : 1;
}
