// The real game for the road's play-backs: the game's own data file started in the offscreen window on OpenGL, and
// the file helpers the play-backs share (their recordings and pictures live in tests/Road/data/).
#pragma once

#include "Compat/CompatWorld.h"

#include "Instance/Instance_Main.h"
#include "Object/Object_Main.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#ifndef PW_DATA_WIN
#error "PW_DATA_WIN names the game's data file"
#endif

namespace road_game
{

inline std::vector<uint8_t> ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// True when scripts/record-road asks for new recordings and pictures (PW_WRITE_GOLDENS=1).
inline bool WritingGoldens()
{
    const char* v = std::getenv("PW_WRITE_GOLDENS");
    return v && std::strcmp(v, "1") == 0;
}

// A run of the game's own data file in a window of its own (offscreen unless the environment names a driver).
class RealGame : public compat_test::Run
{
  protected:
    void SetUp() override
    {
        if (!std::getenv("SDL_VIDEODRIVER")) setenv("SDL_VIDEODRIVER", "offscreen", 1);
        Run::SetUp();
    }

    bool StartGame()
    {
        RunTestDriver::Options options;
        options.folder = m_folder;
        options.windowed = true;
        options.ownDevice = true;
        std::string error;
        const bool ok = Driver().Start(ReadBytes(PW_DATA_WIN), options, error);
        EXPECT_TRUE(ok) << error;
        return ok;
    }

    static CInstance* First(const char* object) { return Instance_FindNth(nullptr, nullptr, Object_Find(object), 0); }
};

} // namespace road_game
