// The road played back: the game's own data file in the offscreen window on OpenGL, the input of a recorded
// play-through replayed step by step (the recorder also restores the random generator), then checked: a catch booked,
// money above the start, the slot files written with their sections and keys, a second start that loads them, and
// the picture at the moment of the catch against a stored one.
//
// With PW_WRITE_GOLDENS=1 in the environment the test plays the road itself instead (a scripted player's keys through
// the window: cast and reel with the left button, sell with S) while recording, and writes the recording and the
// picture into tests/Road/data/ (check the picture by eye before committing). Without a recording it is skipped.
#include "Compat/CompatWorld.h"

#include "Input/InputRecorder.h"
#include "Instance/Instance_Main.h"
#include "Object/Object_Main.h"
#include "Room/Room_Main.h"
#include "Base/GamePaths.h"
#include "Run/Run_RoomChange.h"
#include "Run/Run_Window.h"
#include "Texture/Texture_Blob.h"

#include <SDL.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>

#ifndef PW_ROAD_DATA_DIR
#error "PW_ROAD_DATA_DIR names the folder of the recording and the stored picture"
#endif

using namespace compat_test;

namespace
{

const std::string kRecording = std::string(PW_ROAD_DATA_DIR) + "/road.rec";
const std::string kPicture = std::string(PW_ROAD_DATA_DIR) + "/catch.png";
// The longest play-through the test replays or records.
constexpr int32_t kMaxFrames = 20000;

std::vector<uint8_t> ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

bool WritingGoldens()
{
    const char* v = std::getenv("PW_WRITE_GOLDENS");
    return v && std::strcmp(v, "1") == 0;
}

class PlayThrough : public Run
{
  protected:
    void SetUp() override
    {
        if (!std::getenv("SDL_VIDEODRIVER")) setenv("SDL_VIDEODRIVER", "offscreen", 1);
        Run::SetUp();
    }

    bool StartRoad()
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

    // A field of the first instance of an object (undefined when there is none).
    static pwl::Value Field(const char* object, const char* name)
    {
        CInstance* i = Instance_FindNth(nullptr, nullptr, Object_Find(object), 0);
        return i ? Get(i, name) : pwl::Value();
    }
    static double Number(const char* object, const char* name)
    {
        const pwl::Value v = Field(object, name);
        return v.undefined() ? 0 : v.real();
    }

    // Runs frames until `done` or the end of the game; the frames run.
    int32_t Until(const std::function<bool()>& done, int32_t most)
    {
        int32_t n = 0;
        while (n < most && Driver().Running() && !done())
        {
            Window_ProcessMessages();
            n += Frames(1);
            ++m_frames;
            AfterFrame();
        }
        return n;
    }

    // The moment of the catch: the first frame after which the Keeper has booked one.
    void AfterFrame()
    {
        if (m_caught || Number("Keeper", "fishCaught") <= 0) return;
        m_caught = true;
        m_catchFrame = m_frames;
        Builtin("screen_save", nullptr, {"catch.png"});
    }

    static void Key(bool down, SDL_Keycode key)
    {
        SDL_Event e;
        std::memset(&e, 0, sizeof e);
        e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        e.key.windowID = Window_Get() ? Window_Get()->Id() : 0;
        e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
        e.key.keysym.sym = key;
        e.key.keysym.scancode = SDL_GetScancodeFromKey(key);
        SDL_PushEvent(&e);
    }
    // The left button at a point of the sea, below the boat and away from the HUD.
    static void Button(bool down)
    {
        SDL_Event e;
        std::memset(&e, 0, sizeof e);
        e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        e.button.windowID = Window_Get() ? Window_Get()->Id() : 0;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
        e.button.clicks = 1;
        e.button.x = kSeaX;
        e.button.y = kSeaY;
        SDL_PushEvent(&e);
    }
    static void Point()
    {
        SDL_Event e;
        std::memset(&e, 0, sizeof e);
        e.type = SDL_MOUSEMOTION;
        e.motion.windowID = Window_Get() ? Window_Get()->Id() : 0;
        e.motion.x = kSeaX;
        e.motion.y = kSeaY;
        SDL_PushEvent(&e);
    }
    void Hold(SDL_Keycode key, int32_t frames)
    {
        Key(true, key);
        Until([] { return false; }, frames);
        Key(false, key);
        Until([] { return false; }, 1);
    }
    void HoldButton(int32_t frames)
    {
        Button(true);
        Until([] { return false; }, frames);
        Button(false);
        Until([] { return false; }, 1);
    }
    static constexpr int kSeaX = 700, kSeaY = 560;

    // The scripted player: waits for the road, casts with the left button (held through the backswing and let go at
    // the end of the forward swing, so the lure flies out to sea), waits for a bite, reels the fish in with the button
    // held, sells it with S.
    void PlayTheRoad()
    {
        const int32_t road = Room_Find("NewWorld");
        Until([&] { return Run_CurrentRoomIndex() == road; }, 600);
        Point();
        Until([] { return false; }, 10);
        for (int32_t hold : {70, 65, 60, 70})
        {
            if (m_caught || !Driver().Running()) break;
            HoldButton(hold);
            Until([] { return Number("Lure", "fish") > 0; }, 400);
            std::printf("cast held %d: frame %d, fish %g, lure at %g %g\n", hold, m_frames, Number("Lure", "fish"),
                        Number("Lure", "x"), Number("Lure", "y"));
            Button(true);
            Until([] { return Number("Rod", "state") == 0; }, 600);
            Button(false);
            Until([] { return false; }, 2);
        }
        Hold(SDLK_s, 2);
        Until([] { return false; }, 60);
    }

    bool m_caught = false;
    int32_t m_frames = 0, m_catchFrame = -1;
};

TEST_F(PlayThrough, TheRoadPlaysBack)
{
    const bool writing = WritingGoldens();
    if (!writing && !std::filesystem::exists(kRecording))
        GTEST_SKIP() << "no recorded play-through in " << kRecording << " (PW_WRITE_GOLDENS=1 records one)";
    ASSERT_TRUE(StartRoad());
    const std::string area = Run_GetSavePrePend();
    const double startDollars = Number("Keeper", "dollars");
    if (writing)
    {
        Input_Recorder().StartRecording(RECORD_DEVICE0 | RECORD_KEYBOARD);
        PlayTheRoad();
        Input_Recorder().Save("road.rec");
        std::filesystem::create_directories(PW_ROAD_DATA_DIR);
        WriteBytes(kRecording, ReadBytes(area + "road.rec"));
        std::printf("recorded %d frames, the catch at frame %d\n", m_frames, m_catchFrame);
    }
    else
    {
        const std::vector<uint8_t> packed = ReadBytes(kRecording);
        std::vector<uint8_t> recording;
        ASSERT_TRUE(Recorder_Inflate(packed.data(), packed.size(), RECORDER_MAX_INFLATED, recording));
        ASSERT_TRUE(Input_Recorder().LoadBytes(std::move(recording)));
        Input_Recorder().StartPlayback();
        Until([] { return !Input_Recorder().Playing(); }, kMaxFrames);
    }

    EXPECT_TRUE(m_caught) << "a catch is booked";
    const double dollars = Number("Keeper", "dollars");
    EXPECT_GT(dollars, startDollars) << "the catch was sold";
    ASSERT_TRUE(Driver().Running());

    // The picture of the catch, against the stored one.
    const std::vector<uint8_t> shot = ReadBytes(area + "catch.png");
    ASSERT_FALSE(shot.empty());
    if (writing) WriteBytes(kPicture, shot);
    const std::vector<uint8_t> stored = ReadBytes(kPicture);
    int32_t w = 0, h = 0, sw = 0, sh = 0;
    uint32_t* got = Image_DecodePNG(shot.data(), shot.size(), w, h, false);
    uint32_t* want = Image_DecodePNG(stored.data(), stored.size(), sw, sh, false);
    ASSERT_TRUE(got && want);
    ASSERT_EQ(w, sw);
    ASSERT_EQ(h, sh);
    int32_t differ = 0;
    for (int32_t k = 0; k < w * h; ++k)
        for (int32_t c = 0; c < 32; c += 8)
            if (std::abs(int32_t((got[k] >> c) & 0xFF) - int32_t((want[k] >> c) & 0xFF)) > 2)
            {
                ++differ;
                break;
            }
    EXPECT_LE(differ, w * h / 1000) << "pixels that differ from the stored picture (written beside it as -actual)";
    if (differ > w * h / 1000) WriteBytes(kPicture.substr(0, kPicture.size() - 4) + "-actual.png", shot);
    Image_FreePixels(got);
    Image_FreePixels(want);

    // Leaving the room saves; the slot's files hold the sections and keys of the save.
    Driver().Finish();
    const struct
    {
        const char* file;
        const char* section;
        const char* key;
    } keys[] = {{"sdata7n_beta.ini", "Main", "dollars"},
                {"sdata7n_beta.ini", "Main", "level"},
                {"sdata7n_beta.ini", "Main", "datetime"},
                {"sdata7n_beta.ini", "Main", "counter8"},
                {"sdata7n_beta.ini", "Gone", "count"},
                {"meta.ini", "save7", "Dollars"},
                {"meta.ini", "save7", "Used"}};
    const std::string main = [&]
    {
        const std::vector<uint8_t> b = ReadBytes(area + "sdata7n_beta.ini");
        return std::string(b.begin(), b.end());
    }();
    const std::string meta = [&]
    {
        const std::vector<uint8_t> b = ReadBytes(area + "meta.ini");
        return std::string(b.begin(), b.end());
    }();
    for (const auto& k : keys)
    {
        const std::string& text = std::strcmp(k.file, "meta.ini") == 0 ? meta : main;
        const size_t section = text.find(std::string("[") + k.section + "]");
        ASSERT_NE(section, std::string::npos) << k.file << " [" << k.section << "]";
        EXPECT_NE(text.find(std::string("\n") + k.key + "=\"", section), std::string::npos)
            << k.file << " [" << k.section << "] " << k.key;
    }

    // A second start loads them.
    ASSERT_TRUE(StartRoad());
    const int32_t road = Room_Find("NewWorld");
    Until([&] { return Run_CurrentRoomIndex() == road && Number("Keeper", "dollars") > 0; }, 600);
    EXPECT_EQ(Number("Keeper", "dollars"), dollars);
}

} // namespace
