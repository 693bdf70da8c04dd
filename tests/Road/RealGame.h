// The real game for the road's play-backs: the game's own data file started in the offscreen window on OpenGL, and
// the file helpers the play-backs share (their recordings and pictures live in tests/Road/data/).
#pragma once

#include "Compat/CompatWorld.h"

#include "Base/GamePaths.h"
#include "Font/Text.h"
#include "RoomRender/RoomRender_State.h"
#include "Instance/Instance_Main.h"
#include "Graphics/Graphics_Install.h"
#include "Input/InputRecorder.h"
#include "Instance/Instance_Main.h"
#include "Object/Object_Main.h"
#include "Room/Room_Main.h"
#include "Run/Run_RoomChange.h"
#include "Run/Run_TestClock.h"
#include "Run/Run_Window.h"
#include "Texture/Texture_Blob.h"
#include "support/PicturedFramesGpu.h"
#include "support/WindowInput.h"
#include "support/Files.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#if !defined(PW_DATA_WIN) || !defined(PW_ROAD_DATA_DIR) || !defined(PW_MANIFEST_DIR)
#error                                                                                                                 \
    "PW_DATA_WIN names the game's data file, PW_ROAD_DATA_DIR the folder of the stored pictures, PW_MANIFEST_DIR the game's content"
#endif

namespace road_game
{

using test_files::ReadBytes;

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

// The most pixels of a whole-screen picture that may differ from the stored one: none. A replay on one device draws
// the same frames to the same pixels, so any pixel that differs is a fault the player would see (one wrong digit of a
// price or a level is a few dozen pixels).
inline constexpr int32_t kPictureTolerance = 0;

// Pixels of the shot that differ from the golden picture in any channel; -1 when the two can't be compared (a picture
// missing or unreadable, or sizes that differ).
inline int32_t DifferingPixels(const std::vector<uint8_t>& shot, const std::vector<uint8_t>& golden)
{
    int32_t w = 0, h = 0, gw = 0, gh = 0;
    uint32_t* got = shot.empty() ? nullptr : Image_DecodePNG(shot.data(), shot.size(), w, h, false);
    uint32_t* want = golden.empty() ? nullptr : Image_DecodePNG(golden.data(), golden.size(), gw, gh, false);
    int32_t differ = -1;
    if (got && want && gw == w && gh == h)
    {
        differ = 0;
        for (int32_t k = 0; k < w * h; ++k)
            differ += got[k] != want[k];
    }
    if (got) Image_FreePixels(got);
    if (want) Image_FreePixels(want);
    return differ;
}

// The picture `name` the game saved in its save area against tests/Road/data/<name> (written there first when
// recording goldens): the pixels that differ, -1 when they can't be compared. A shot that fails is kept beside the
// stored picture as <name>-actual.png.
inline int32_t CompareWithStored(const std::string& name)
{
    const std::string stored = std::string(PW_ROAD_DATA_DIR) + "/" + name;
    const std::vector<uint8_t> shot = ReadBytes(Run_GetSavePrePend() + name);
    if (WritingGoldens() && !shot.empty()) WriteBytes(stored, shot);
    const int32_t differ = DifferingPixels(shot, ReadBytes(stored));
    if (differ < 0 || differ > kPictureTolerance) WriteBytes(stored.substr(0, stored.size() - 4) + "-actual.png", shot);
    return differ;
}

// The player's input, as the window would get it: a key, the pointer moved to a point of the window, the left
// button pressed or let go at one.
inline void PushKey(bool down, SDL_Keycode key)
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
using window_input::PushButton;
using window_input::PushMouseButton;
using window_input::PushPointer;
// The right button pressed or let go at a point of the window.
inline void PushRightButton(bool down, int32_t x, int32_t y)
{
    PushMouseButton(down, x, y, SDL_BUTTON_RIGHT);
}

// Moves the pointer over the centre of an instance's bounding box through `move` (a point of the screen): a first
// guess from view 0 scaled by (sx, sy), then corrected by where the game says the pointer is in the room. `frames`
// runs n frames of the play-back. False when the guess leaves the screen (`onScreenOnly`) or the game never puts the
// pointer within a few pixels of it.
inline bool PointAtInstanceBy(CInstance* i, int32_t& x, int32_t& y, const std::function<void(int32_t)>& frames,
                              const std::function<void(int32_t, int32_t)>& move, double sx, double sy,
                              bool onScreenOnly)
{
    using compat_test::Builtin;
    using compat_test::Get;
    constexpr int32_t kScreenW = 1280, kScreenH = 720;
    const pwl::Value camera = Builtin("view_get_camera", nullptr, {0});
    const auto vx = [&] { return Builtin("camera_get_view_x", nullptr, {camera}).real(); };
    const auto vy = [&] { return Builtin("camera_get_view_y", nullptr, {camera}).real(); };
    const auto tx = [&] { return (Get(i, "bbox_left").real() + Get(i, "bbox_right").real()) / 2 - vx(); };
    const auto ty = [&] { return (Get(i, "bbox_top").real() + Get(i, "bbox_bottom").real()) / 2 - vy(); };
    x = int32_t(std::lround(tx() * sx));
    y = int32_t(std::lround(ty() * sy));
    for (int32_t k = 0; k < 6; ++k)
    {
        if (onScreenOnly && (x < 0 || y < 0 || x >= kScreenW || y >= kScreenH)) return false;
        move(x, y);
        frames(1);
        const double mx = Builtin("device_mouse_x", nullptr, {0}).real() - vx();
        const double my = Builtin("device_mouse_y", nullptr, {0}).real() - vy();
        if (std::abs(mx - tx()) < 4 && std::abs(my - ty()) < 4) return true;
        if (mx > 1) sx = x / mx;
        if (my > 1) sy = y / my;
        x = int32_t(std::lround(tx() * sx));
        y = int32_t(std::lround(ty() * sy));
    }
    return false;
}

// The pointer over an instance in the window: the first guess scaled from the view to the window's size (the window
// may letterbox the view).
inline bool PointAtInstance(CInstance* i, int32_t& x, int32_t& y, const std::function<void(int32_t)>& frames)
{
    constexpr int32_t kScreenW = 1280, kScreenH = 720;
    int ww = kScreenW, wh = kScreenH;
    if (SDL_Window* w = SDL_GetWindowFromID(Window_Get() ? Window_Get()->Id() : 0)) SDL_GetWindowSize(w, &ww, &wh);
    return PointAtInstanceBy(i, x, y, frames, PushPointer, double(ww) / kScreenW, double(wh) / kScreenH, false);
}

// As PointAtInstance, for a run without a window: `move` hands the pointer's point of the screen to the game (the
// engine's own mouse input), and the game's answer is read the same way.
inline bool PointAtInstance(CInstance* i, int32_t& x, int32_t& y, const std::function<void(int32_t)>& frames,
                            const std::function<void(int32_t, int32_t)>& move)
{
    return PointAtInstanceBy(i, x, y, frames, move, 1, 1, true);
}

// Writes the slot that the world loads when it starts (slot 7, in the save area), as a player's earlier game left it.
inline void SaveTheSlot(const std::string& ini)
{
    const std::string area = Run_GetSavePrePend();
    std::filesystem::create_directories(area);
    std::ofstream(area + "sdata7n_beta.ini", std::ios::binary) << ini;
}

// Where the world room places the `nth` instance of `object` (game/data/rooms/NewWorld.room): false when it places
// none. A slot saved at sea near a fish takes its place from here, before the game has started.
inline bool WorldPlacement(const std::string& object, double& x, double& y, int32_t nth = 0)
{
    std::ifstream in(std::string(PW_MANIFEST_DIR) + "/rooms/NewWorld.room");
    for (std::string line; std::getline(in, line);)
    {
        std::istringstream fields(line);
        std::string kind, name;
        if (!(fields >> kind >> name) || kind != "instance" || name != object) continue;
        if (nth-- > 0) continue;
        return static_cast<bool>(fields >> x >> y);
    }
    return false;
}

// True when every frame is to be drawn on OpenGL (PW_DRAW_EVERY_FRAME=1), not only those whose picture is read.
inline bool DrawingEveryFrame()
{
    const char* v = std::getenv("PW_DRAW_EVERY_FRAME");
    return v && std::strcmp(v, "1") == 0;
}

// Starts the game's own data file in a window of its own (offscreen unless the environment names a driver) on
// OpenGL. Only the frames whose picture is read are drawn (support/PicturedFramesGpu.h): the software rasteriser
// would spend most of a long play-back on frames nobody looks at. Without `copies` no picture is copied between the
// window and a texture: each reaches the window through a draw.
inline bool StartOnOpenGl(RunTestDriver& driver, const std::string& folder, bool copies = true)
{
    RunTestDriver::Options options;
    options.folder = folder;
    options.windowed = true;
    options.ownDevice = true;
    std::string error;
    using Device = std::unique_ptr<Host::GpuDevice>;
    if (!DrawingEveryFrame())
        Graphics_SetDeviceWrap(copies ? +[](Device opened) -> Device
                               { return std::make_unique<road_gpu::PicturedFramesGpu>(std::move(opened)); }
                                      : +[](Device opened) -> Device
                               { return std::make_unique<road_gpu::PicturedFramesGpu>(std::move(opened), false); });
    const bool ok = driver.Start(ReadBytes(PW_DATA_WIN), options, error);
    Graphics_SetDeviceWrap(nullptr);
    EXPECT_TRUE(ok) << error;
    return ok;
}

// What the game books for each fish landed, watched frame by frame: whenever the whole game's catch counter moves,
// the fish landed since the last look (a fish that has given its experience, once each) must account for the move
// one for one, and for as much again in the fish held for sale, in the catalogue's counts (each species by its
// landings) and, while the level and the quests stand still, in the experience (the experience of each undamaged
// fish). A catch booked twice, or not at all, is a fault the player sees in the catalogue and the level bar.
class CatchBook
{
  public:
    // A new run of the game: nothing seen yet.
    void Restart() { *this = CatchBook(); }

    void Watch()
    {
        using compat_test::Builtin;
        using compat_test::Get;
        CInstance* keeper = Instance_FindNth(nullptr, nullptr, Object_Find("Keeper"), 0);
        CInstance* catalogue = Instance_FindNth(nullptr, nullptr, Object_Find("CatalogData"), 0);
        if (!keeper || !catalogue || Get(keeper, "counter").undefined()) return;
        // The world has loaded the slot in its first step.
        if (Run_CurrentRoomIndex() != Room_Find("NewWorld") || ++m_worldFrames < 3) return;
        const double counter = Builtin("array_get", keeper, {Get(keeper, "counter"), 2}).real();
        if (!m_started)
        {
            m_started = true;
            Take(keeper, catalogue, counter);
            Landed(); // fish the run starts with on the boat were landed before it
            return;
        }
        // A sale empties the fish held: later landings count from what is left.
        m_caught = std::min(m_caught, Get(keeper, "fishCaught").real());
        if (counter == m_counter) return;
        int32_t landed = 0;
        double experience = 0;
        for (CInstance* fish : Landed())
        {
            ++landed;
            if (Get(fish, "life").real() >= Get(fish, "MAX_LIFE").real()) experience += Get(fish, "XP_VALUE").real();
        }
        const double caught = Get(keeper, "fishCaught").real();
        const double level = Get(keeper, "level").real(), gained = Get(keeper, "experience").real() - m_experience;
        const double counted = CatalogueCount(catalogue);
        char line[256];
        const auto fault = [&](const char* what, double got, double want)
        {
            std::snprintf(line, sizeof line, "frame %d: %d fish landed, %s %g (%g wanted)", m_frames, landed, what, got,
                          want);
            m_faults.emplace_back(line);
        };
        if (counter - m_counter != landed) fault("the catch counter rose by", counter - m_counter, landed);
        if (caught >= m_caught && caught - m_caught != landed)
            fault("the fish held for sale rose by", caught - m_caught, landed);
        if (counted - m_counted != landed) fault("the catalogue's counts rose by", counted - m_counted, landed);
        const bool quests = compat_test::Builtin("instance_number", nullptr, {Object_Find("Quest")}).real() > 0;
        if (level == m_level && !quests && gained != experience) fault("the experience rose by", gained, experience);
        m_landed += landed;
        Take(keeper, catalogue, counter);
    }
    void Frame() { ++m_frames; }

    // The faults seen, and the fish landed.
    const std::vector<std::string>& Faults() const { return m_faults; }
    int32_t LandedCount() const { return m_landed; }

  private:
    void Take(CInstance* keeper, CInstance* catalogue, double counter)
    {
        m_counter = counter;
        m_caught = compat_test::Get(keeper, "fishCaught").real();
        m_level = compat_test::Get(keeper, "level").real();
        m_experience = compat_test::Get(keeper, "experience").real();
        m_counted = CatalogueCount(catalogue);
    }
    // The fish that have given their experience and were not seen so before.
    std::vector<CInstance*> Landed()
    {
        std::vector<CInstance*> fresh;
        const int32_t fish = Object_Find("Fish");
        for (int32_t n = 0; CInstance* i = Instance_FindNth(nullptr, nullptr, fish, n); ++n)
        {
            const pwl::Value given = compat_test::Get(i, "hasGivenExperience");
            if (given.undefined() || !given.real()) continue;
            const int32_t id = compat_test::Get(i, "id").int32();
            if (std::find(m_seen.begin(), m_seen.end(), id) != m_seen.end()) continue;
            m_seen.push_back(id);
            fresh.push_back(i);
        }
        return fresh;
    }
    // Every species' count in the catalogue, a species not yet caught as none.
    static double CatalogueCount(CInstance* catalogue)
    {
        using compat_test::Builtin;
        const pwl::Value table = compat_test::Get(catalogue, "count");
        double sum = 0;
        const int32_t classes = Builtin("array_length", nullptr, {table}).int32();
        for (int32_t c = 0; c < classes; ++c)
        {
            const pwl::Value row = Builtin("array_get", nullptr, {table, c});
            const int32_t n = Builtin("array_length", nullptr, {row}).int32();
            for (int32_t k = 0; k < n; ++k)
                sum += std::max(0.0, Builtin("array_get", nullptr, {row, k}).real());
        }
        return sum;
    }

    bool m_started = false;
    int32_t m_frames = 0, m_landed = 0, m_worldFrames = 0;
    double m_counter = 0, m_caught = 0, m_level = 0, m_experience = 0, m_counted = 0;
    std::vector<int32_t> m_seen;
    std::vector<std::string> m_faults;
};

// The texts drawn in the frame being run (by RealGame::RunUntil), each with the object that drew it.
struct DrawnText
{
    std::string text, object;
};
inline std::vector<DrawnText>& FrameTexts()
{
    static std::vector<DrawnText> texts;
    return texts;
}
inline void RecordText(const char* text, float, float, bool drawn)
{
    if (drawn) return;
    CInstance* self = CurrentDrawInstance;
    FrameTexts().push_back(
        {text ? text : "", self ? Object_GetName(compat_test::Get(self, "object_index").int32()) : std::string()});
}
// The texts `object` drew in the frame of a picture.
inline std::vector<std::string> TextsBy(const std::vector<DrawnText>& texts, const std::string& object)
{
    std::vector<std::string> by;
    for (const DrawnText& t : texts)
        if (t.object == object && std::find(by.begin(), by.end(), t.text) == by.end()) by.push_back(t.text);
    return by;
}

// A run of the game's own data file on OpenGL. Every frame run through RunUntil is watched by the catch book: a run
// that landed a fish fails when the game booked it otherwise; and the texts each frame draws are kept (FrameTexts).
class RealGame : public compat_test::Run
{
  protected:
    void SetUp() override
    {
        if (!std::getenv("SDL_VIDEODRIVER")) setenv("SDL_VIDEODRIVER", "offscreen", 1);
        Run::SetUp();
        Text_SetDrawWatcher(RecordText);
    }
    void TearDown() override
    {
        CheckTheCatchBook();
        Text_SetDrawWatcher(nullptr);
        FrameTexts().clear();
        Run::TearDown();
    }
    // Whether the device copies pictures between the window and textures, as the game's own device does
    // (StartOnOpenGl).
    bool m_deviceCopies = true;
    bool StartGame()
    {
        CheckTheCatchBook();
        m_book.Restart();
        return StartOnOpenGl(Driver(), m_folder, m_deviceCopies);
    }
    // Ends the game running and starts it again on `slot` at the calendar's `utc` (as "2026-03-10T12:20:00Z"), runs
    // until the world has loaded the slot and rests the pointer at (x, y) of the window. False when no world came.
    bool EnterTheWorldAt(const char* utc, const std::string& slot, int32_t x, int32_t y)
    {
        if (Driver().Running()) Driver().Finish();
        SetCalendar(Run_ParseUtcInstant(utc).value_or(0));
        if (!StartGame()) return false;
        SaveTheSlot(slot);
        const int32_t world = Room_Find("NewWorld");
        RunUntil([&] { return Run_CurrentRoomIndex() == world; }, 600);
        PushPointer(x, y);
        return Run_CurrentRoomIndex() == world;
    }
    // The faults of the run's bookings so far, each a failure.
    void CheckTheCatchBook()
    {
        for (const std::string& f : m_book.Faults())
            ADD_FAILURE() << "the catch book: " << f;
        if (m_book.LandedCount() > 0) std::printf("the catch book: %d fish landed\n", m_book.LandedCount());
        m_book.Restart();
    }
    CatchBook m_book;

    static CInstance* First(const char* object) { return Instance_FindNth(nullptr, nullptr, Object_Find(object), 0); }

    // One frame of the game with the play-back's own bookkeeping.
    virtual void Frame() = 0;
    void RunUntil(const std::function<bool()>& done, int32_t most)
    {
        for (int32_t n = 0; n < most && Driver().Running() && !done(); ++n)
        {
            FrameTexts().clear();
            Frame();
            m_book.Frame();
            if (Driver().Running()) m_book.Watch();
        }
    }

    // While recording goldens: records the keyboard and mouse until `recorded` holds (at most `most` frames) and keeps
    // the recording in `recording` (saved first as `name` in the save area). Otherwise replays that recording to its
    // end. False when the stored recording can't be read.
    bool RecordOrReplay(const std::string& recording, const char* name, const std::function<bool()>& recorded,
                        int32_t most)
    {
        return PlayOrReplay(
            recording, name, [&] { RunUntil(recorded, most); }, most);
    }

    // As RecordOrReplay, with a scripted player that runs the frames itself (through Frame()) while recording.
    bool PlayOrReplay(const std::string& recording, const char* name, const std::function<void()>& player, int32_t most)
    {
        if (WritingGoldens())
        {
            Input_Recorder().StartRecording(RECORD_DEVICE0 | RECORD_KEYBOARD);
            player();
            Input_Recorder().Save(name);
            WriteBytes(recording, ReadBytes(Run_GetSavePrePend() + name));
            return true;
        }
        const std::vector<uint8_t> packed = ReadBytes(recording);
        std::vector<uint8_t> bytes;
        if (!Recorder_Inflate(packed.data(), packed.size(), RECORDER_MAX_INFLATED, bytes)) return false;
        if (!Input_Recorder().LoadBytes(std::move(bytes))) return false;
        // Exactly the recorded frames: the recorder notices its end only in the frame after the last one, and that
        // extra frame would move the clock on (a game started after this one would seed its random numbers apart).
        Input_Recorder().StartPlayback();
        RunUntil(
            []
            { return !Input_Recorder().Playing() || Input_Recorder().FrameIndex() >= Input_Recorder().FrameCount(); },
            most);
        if (Input_Recorder().Playing()) Input_Recorder().Reset();
        return true;
    }

    // Skips a test whose recording is missing (scripts/record-road records one).
    static bool HasRecording(const std::string& recording)
    {
        return WritingGoldens() || std::filesystem::exists(recording);
    }
};

// A play-back on the road (the world room) that casts from the shore: its frames counted from the road on, each
// watched by the test (the same frames on replay), and the scripted player's casts and reels.
class RoadPlayBack : public RealGame
{
  protected:
    // The named number of the instance, -1 when it has none (or there is no instance).
    static double Number(CInstance* i, const char* name)
    {
        const pwl::Value v = i ? compat_test::Get(i, name) : pwl::Value();
        return v.undefined() ? -1 : v.real();
    }
    static double Number(const char* object, const char* name) { return Number(First(object), name); }
    static int32_t Count(const char* object)
    {
        return compat_test::Builtin("instance_number", nullptr, {Object_Find(object)}).int32();
    }

    void Frame() override
    {
        Window_ProcessMessages();
        Frames(1);
        if (Run_CurrentRoomIndex() != Room_Find("NewWorld")) return;
        ++m_roadFrames;
        const double lureState = Number("Lure", "state");
        m_lureLanded = lureState == kLureInWater && m_lastLureState != kLureInWater;
        m_lastLureState = lureState;
        if (m_lureLanded)
        {
            ++m_landings;
            m_lastLandingAt = m_roadFrames;
        }
        Watch();
    }
    // What the test watches on each frame on the road.
    virtual void Watch() = 0;

    // The lure's landings in the water, kept on each road frame before Watch (the same on replay): whether it landed in
    // this frame, and whether this is the frame `frames` after its last landing (where it has settled on its line).
    static constexpr double kLureInWater = 2;
    bool LureLanded() const { return m_lureLanded; }
    bool LandedFramesAgo(int32_t frames) const
    {
        return m_lastLandingAt > 0 && m_roadFrames == m_lastLandingAt + frames;
    }

    // Waits for the road, points at (x, y) and lets 30 frames pass on the road.
    void ReachTheRoad(int32_t x, int32_t y)
    {
        const int32_t road = Room_Find("NewWorld");
        RunUntil([&] { return Run_CurrentRoomIndex() == road; }, 600);
        PushPointer(x, y);
        RunUntil([&] { return m_roadFrames >= 30; }, 60);
    }
    // Casts with the button held at (x, y) for 70 frames.
    void CastAt(int32_t x, int32_t y)
    {
        PushButton(true, x, y);
        RunUntil([] { return false; }, 70);
        PushButton(false, x, y);
    }
    // Casts with the button held at (x, y) until the swing forward throws the lure out to sea: a quick rod wants the
    // button let go during its forward swing, which the player sees, and the sooner the shorter the cast (the lure's
    // speed out to sea above `speed` when it is let go).
    void CastOutAt(int32_t x, int32_t y, double speed = 3)
    {
        PushButton(true, x, y);
        RunUntil([&] { return Number("Rod", "state") == 2 && Number("Lure", "hspeed") > speed; }, 200);
        PushButton(false, x, y);
    }
    // A short cast: the button let go as soon as the forward swing carries the lure out to sea (its speed past 1),
    // which drops it just below the rod's tip, above the schools under the jetty's end (a lure cast out among them is
    // taken by one of their fish within a second). Read from the swing, not timed, so any rod casts it alike.
    void CastShortAt(int32_t x, int32_t y) { CastOutAt(x, y, 1); }
    // Holds the lure at the depth `depth` gives, reeling with the button held at (x, y) while the lure hangs below it
    // and letting it sink while above, until `done` holds (at most `most` frames). The button is let go at the end.
    void HoldTheLureAt(const std::function<double()>& depth, const std::function<bool()>& done, int32_t most, int32_t x,
                       int32_t y)
    {
        bool reeling = false;
        for (int32_t n = 0; n < most && Driver().Running() && !done(); ++n)
        {
            const bool reel = Number("Lure", "state") == 2 && Number("Lure", "y") > depth() + 10;
            if (reel != reeling) PushButton(reel, x, y);
            reeling = reel;
            RunUntil([] { return false; }, 1);
        }
        if (reeling) PushButton(false, x, y);
    }
    // Presses a key for two frames and lets it go for one.
    void PressKey(SDL_Keycode key)
    {
        PushKey(true, key);
        RunUntil([] { return false; }, 2);
        PushKey(false, key);
        RunUntil([] { return false; }, 1);
    }
    // Clicks the right button at (x, y).
    void RightClickAt(int32_t x, int32_t y)
    {
        PushRightButton(true, x, y);
        RunUntil([] { return false; }, 2);
        PushRightButton(false, x, y);
        RunUntil([] { return false; }, 1);
    }
    // Reels the line in with the button held at (x, y) until the rod and the lure are at rest (at most `most`
    // frames), and lets go for 10 frames.
    void ReelIn(int32_t x, int32_t y, int32_t most)
    {
        PushButton(true, x, y);
        RunUntil([] { return Number("Rod", "state") == 0 && Number("Lure", "state") == 0; }, most);
        PushButton(false, x, y);
        RunUntil([] { return false; }, 10);
    }

    // After a reel the catch hangs at the rod tip: short presses swing it back onto the bank or the boat's deck,
    // which lands it (a press let go on the swing out casts it again, and it is reeled in once more).
    void SwingTheCatchIn(int32_t x, int32_t y)
    {
        for (int32_t hold : {6, 8, 10, 12, 14})
        {
            if (!(Number("Lure", "fish") > 0)) break;
            PushButton(true, x, y);
            RunUntil([] { return false; }, hold);
            PushButton(false, x, y);
            RunUntil([] { return !(Number("Lure", "fish") > 0) || Number("Lure", "state") == kLureInWater; }, 300);
            if (Number("Lure", "state") == kLureInWater) ReelIn(x, y, 2400);
        }
    }

    // Points at the centre of an instance's bounding box, as the window shows it (PointAtInstance), and leaves the
    // pointer there.
    void PointAt(CInstance* i, int32_t& x, int32_t& y)
    {
        PointAtInstance(i, x, y, [this](int32_t n) { RunUntil([] { return false; }, n); });
    }
    // Points at an instance and clicks it with the left button, then points at (backX, backY) again.
    void ClickOn(CInstance* i, int32_t backX, int32_t backY)
    {
        if (!i) return;
        int32_t x = 0, y = 0;
        PointAt(i, x, y);
        RunUntil([] { return false; }, 1);
        PushButton(true, x, y);
        RunUntil([] { return false; }, 2);
        PushButton(false, x, y);
        RunUntil([] { return false; }, 2);
        PushPointer(backX, backY);
        RunUntil([] { return false; }, 1);
    }
    // The dealt card whose `field` (its item by default) is `item`.
    static CInstance* CardOf(const char* card, int32_t item, const char* field = "item_id")
    {
        for (int32_t n = 0; CInstance* c = Instance_FindNth(nullptr, nullptr, Object_Find(card), n); ++n)
            if (Number(c, field) == item) return c;
        return nullptr;
    }
    // Opens a shop from its HUD icon and waits until its menu has dealt every card and they have slid in.
    void OpenShop(const char* icon, const char* menu, int32_t backX, int32_t backY)
    {
        ClickOn(First(icon), backX, backY);
        RunUntil([&] { return Count(menu) > 0 && Number(menu, "done_spawning") > 0.5; }, 200);
        RunUntil([] { return false; }, 30);
    }

    int32_t m_roadFrames = 0;
    // The casts landed in the water so far, and the road frame of the last.
    int32_t m_landings = 0, m_lastLandingAt = 0;

  private:
    bool m_lureLanded = false;
    double m_lastLureState = 0;
};

} // namespace road_game
