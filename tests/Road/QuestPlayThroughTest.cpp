// A quest played back across a restart: the game's own data file in the offscreen window on OpenGL, a slot saved at
// level 1 with the new-quest button unlocked, one table quest done before and none taken now. The button slides in
// from the right; a click on it takes a catch quest from the species table (the slot's count of table quests decides
// which row: three Cuddlefish for $500); the player casts from the jetty and reels until one of the quest's fish is
// landed and sold (the jetty's schools are Cuddlefish), and the game ends (its room's end saves). At the next start
// the quest is back in the list with its progress; the player lands its other two fish, the quest completes, pays its
// reward and its row leaves the list four seconds later. Checked: pictures of the offered button, the quest's row, the
// row restored after the restart and the completed row against the stored ones, the quest's species, goal and
// progress before and after the restart, the money it pays, the completed-quest count, the row's time on the list.
//
// With PW_WRITE_GOLDENS=1 (scripts/record-road sets it) a scripted player plays while the input is recorded (one
// recording for each run of the game), and the recordings and the pictures are written into tests/Road/data/ (look at
// them before committing). Without the recordings the test is skipped.
#include "Road/RealGame.h"

#include "Input/InputRecorder.h"
#include "Instance/Instance_Main.h"
#include "Object/Object_Main.h"
#include "Room/Room_Main.h"
#include "Base/GamePaths.h"
#include "Run/Run_RoomChange.h"
#include "Run/Run_Window.h"
#include "Platform/Timing.h"

#include <SDL.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

using namespace compat_test;

namespace quest_playback
{

const std::string kRecording = std::string(PW_ROAD_DATA_DIR) + "/quest.rec";
const std::string kRestartRecording = std::string(PW_ROAD_DATA_DIR) + "/quest-restart.rec";
constexpr int32_t kMaxFrames = 20000;
// The point of the sea the player casts at (window pixels).
constexpr int32_t kSeaX = 700, kSeaY = 560;
// Table quests already started in the slot: the next one is the table's row 2, three Cuddlefish for $500.
constexpr int32_t kTableQuestsStarted = 1;
constexpr double kReward = 500, kGoal = 3;
const char* const kSpecies = "Cuddlefish";
// The catches the player makes at most in one run before giving up: now and then a fish of another kind takes the
// lure before the schools' Cuddlefish.
constexpr int32_t kMostCatches = 30;
// A completed row stays 4 s on the real clock.
constexpr int64_t kRowStaysMs = 4000;
// The most pixels that may differ where the quest is shown and over the whole picture: none.
constexpr int32_t kBoxTolerance = road_game::kPictureTolerance, kWholeTolerance = road_game::kPictureTolerance;

// A region of the window's picture, in its pixels.
struct Box
{
    int32_t left, top, right, bottom;
    bool Holds(int32_t x, int32_t y) const { return x >= left && x < right && y >= top && y < bottom; }
};
// Pixels that differ in a channel from the stored picture: inside the boxes and in all (-1 when the two can't
// be compared).
struct Difference
{
    int32_t inBoxes = -1, inAll = -1;
};
// The picture `name` the game saved against tests/Road/data/<name> (written there first when recording goldens); a
// shot that fails is kept beside the stored one as <name>-actual.png.
Difference CompareWithStored(const std::string& name, const std::vector<Box>& boxes)
{
    const std::string stored = std::string(PW_ROAD_DATA_DIR) + "/" + name;
    const std::vector<uint8_t> shot = road_game::ReadBytes(Run_GetSavePrePend() + name);
    if (road_game::WritingGoldens() && !shot.empty()) road_game::WriteBytes(stored, shot);
    const std::vector<uint8_t> golden = road_game::ReadBytes(stored);
    int32_t w = 0, h = 0, gw = 0, gh = 0;
    uint32_t* got = shot.empty() ? nullptr : Image_DecodePNG(shot.data(), shot.size(), w, h, false);
    uint32_t* want = golden.empty() ? nullptr : Image_DecodePNG(golden.data(), golden.size(), gw, gh, false);
    Difference d;
    if (got && want && gw == w && gh == h)
    {
        d.inBoxes = d.inAll = 0;
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x)
                for (int32_t c = 0; c < 32; c += 8)
                {
                    const int32_t k = y * w + x;
                    if (((got[k] >> c) & 0xFF) == ((want[k] >> c) & 0xFF)) continue;
                    ++d.inAll;
                    bool inside = false;
                    for (const Box& b : boxes)
                        inside = inside || b.Holds(x, y);
                    d.inBoxes += inside;
                    break;
                }
    }
    if (got) Image_FreePixels(got);
    if (want) Image_FreePixels(want);
    if (d.inAll < 0 || d.inBoxes > kBoxTolerance || d.inAll > kWholeTolerance)
        road_game::WriteBytes(stored.substr(0, stored.size() - 4) + "-actual.png", shot);
    return d;
}

class QuestPlayThrough : public road_game::RealGame
{
  protected:
    // Starts the game; the first start also saves the level-1 slot it loads.
    bool StartGame(bool newSlot)
    {
        const bool ok = RealGame::StartGame();
        if (!newSlot) return ok;
        // A slot of level 1: the level-up has unlocked the new-quest button, the basic rod is the only one owned.
        road_game::SaveTheSlot(
            std::string(
                "[Main]\nsaveflag=\"7.000000\"\nloadflag=\"7.000000\"\nlevel=\"1.000000\"\nexperience=\"0.000000\"\n") +
            "counter8=\"" + std::to_string(kTableQuestsStarted) + ".000000\"\n" +
            "[Unlocks]\nicon_NewQuest=\"1.000000\"\nrod0=\"1.000000\"\n");
        return ok;
    }

    static double Number(const char* object, const char* name)
    {
        CInstance* i = First(object);
        const pwl::Value v = i ? Get(i, name) : pwl::Value();
        return v.undefined() ? 0 : v.real();
    }
    static double CompletedQuests()
    {
        CInstance* keeper = First("Keeper");
        return keeper ? Builtin("array_get", keeper, {Get(keeper, "counter"), 5}).real() : 0;
    }
    // The button has slid in and settled on its place.
    static bool ButtonShown()
    {
        CInstance* icon = First("icon_NewQuest");
        return icon && Get(icon, "visible").real() > 0.5 && !(Get(icon, "hidden").real() > 0.5) &&
               std::abs(Get(icon, "x").real() - Get(icon, "ORIGIN_X").real()) < 0.5;
    }
    static std::string Text(CInstance* i, const char* name)
    {
        const pwl::Value v = Get(i, name);
        return v.text() ? v.text() : "";
    }

    // What one run of the game saw of the quest.
    struct Run
    {
        int32_t frames = 0, shownFrame = -1, questFrames = 0, completeFrames = 0;
        int64_t completeMs = -1, goneMs = -1;
        double firstProgress = -1, progress = 0, goal = 0, paid = 0;
        std::string firstLabel, label, fishName;
    };

    void Frame() override
    {
        Window_ProcessMessages();
        Frames(1);
        if (Run_CurrentRoomIndex() != Room_Find("NewWorld")) return;
        Run& run = m_runs[m_run];
        ++run.frames;
        CInstance* quest = First("Quest");
        if (quest)
        {
            if (run.questFrames++ == 0)
            {
                run.firstLabel = Text(quest, "label");
                run.firstProgress = Number("Quest", "progress");
            }
            run.label = Text(quest, "label");
            run.fishName = Text(quest, "fish");
            run.goal = Get(quest, "goal").real();
            run.progress = Get(quest, "progress").real();
            // Paid in the step that completes it: the money it brings in that frame.
            if (Get(quest, "complete").real() > 0.5 && run.completeFrames++ == 0)
            {
                run.completeMs = Timing_GetMicroseconds() / 1000;
                run.paid = Number("Keeper", "dollars") - m_dollarsLastFrame;
            }
        }
        else if (run.completeFrames > 0 && run.goneMs < 0)
            run.goneMs = Timing_GetMicroseconds() / 1000;
        if (run.shownFrame < 0 && ButtonShown()) run.shownFrame = run.frames;
        // The pictures: the offered button, the quest's row a second after the click, the row back after the
        // restart, the completed row.
        if (m_run == 0 && run.frames == run.shownFrame + 10) Picture("quest-offer.png");
        if (run.questFrames == 30) Picture(m_run == 0 ? "quest-taken.png" : "quest-restored.png");
        if (run.completeFrames == 5) Picture("quest-complete.png");
        m_dollarsLastFrame = Number("Keeper", "dollars");
    }

    // A picture of the screen, with the level it shows and the texts its frame drew.
    void Picture(const char* name)
    {
        Builtin("screen_save", nullptr, {name});
        m_shown[name] = {Number("Keeper", "level"), road_game::FrameTexts()};
    }
    void Wait(int32_t frames)
    {
        RunUntil([] { return false; }, frames);
    }
    static void Point(int32_t x, int32_t y) { road_game::PushPointer(x, y); }
    static void Button(bool down, int32_t x = kSeaX, int32_t y = kSeaY) { road_game::PushButton(down, x, y); }
    static void Key(bool down, SDL_Keycode key) { road_game::PushKey(down, key); }
    // Points at the middle of an instance's box and clicks it. Where a window pixel lands in the room is read back
    // from the game: the pointer is first put at the sea's point and the scale of the window to view 0 taken from it.
    void ClickOn(CInstance* i)
    {
        const pwl::Value camera = Builtin("view_get_camera", nullptr, {0});
        const double vx = Builtin("camera_get_view_x", nullptr, {camera}).real();
        const double vy = Builtin("camera_get_view_y", nullptr, {camera}).real();
        Point(kSeaX, kSeaY);
        Wait(1);
        const double sx = (Builtin("device_mouse_x", nullptr, {0}).real() - vx) / kSeaX;
        const double sy = (Builtin("device_mouse_y", nullptr, {0}).real() - vy) / kSeaY;
        const double cx = (Get(i, "bbox_left").real() + Get(i, "bbox_right").real()) / 2;
        const double cy = (Get(i, "bbox_top").real() + Get(i, "bbox_bottom").real()) / 2;
        const int32_t x = int32_t(std::lround((cx - vx) / sx)), y = int32_t(std::lround((cy - vy) / sy));
        Point(x, y);
        Wait(2);
        Button(true, x, y);
        Wait(2);
        Button(false, x, y);
        Wait(2);
        Point(kSeaX, kSeaY);
        Wait(1);
    }
    // Casts, waits for a bite and reels in, as the road's player does, until a fish is landed.
    void CatchAFish()
    {
        const double before = Number("Keeper", "fishCaught");
        for (int32_t hold : {70, 65, 60, 70, 66, 62})
        {
            if (Number("Keeper", "fishCaught") > before || !Driver().Running()) break;
            Button(true);
            Wait(hold);
            Button(false);
            Wait(1);
            RunUntil([] { return Number("Lure", "fish") > 0; }, 900);
            Button(true);
            RunUntil([] { return Number("Rod", "state") == 0; }, 600);
            Button(false);
            Wait(2);
        }
    }
    // Catches and sells until the quest's progress reaches `progress` (or it is complete).
    void CatchUntil(double progress)
    {
        for (int32_t n = 0; n < kMostCatches && Driver().Running(); ++n)
        {
            const Run& run = m_runs[m_run];
            if (run.progress >= progress || run.completeFrames > 0) break;
            CatchAFish();
            CInstance* hooked = Instance_Find(int32_t(Number("Lure", "fish")));
            std::printf("catch %d: frame %d, %s, %s on the hook\n", n + 1, run.frames, run.label.c_str(),
                        hooked ? Object_GetName(Get(hooked, "object_index").int32()) : "nothing");
            Key(true, SDLK_s);
            Wait(2);
            Key(false, SDLK_s);
            Wait(30);
        }
    }

    // The first run's player: waits for the button, takes the quest and lands one of its fish.
    void TakeTheQuest()
    {
        Point(kSeaX, kSeaY);
        RunUntil([this] { return m_runs[0].shownFrame >= 0 && m_runs[0].frames > m_runs[0].shownFrame + 20; }, 600);
        if (CInstance* icon = First("icon_NewQuest")) ClickOn(icon);
        CatchUntil(1);
        Wait(10);
    }
    // The second run's player: finds the quest back, lands its other fish and waits for the row to leave.
    void FinishTheQuest()
    {
        Point(kSeaX, kSeaY);
        RunUntil([this] { return m_runs[1].questFrames > 40; }, 600);
        CatchUntil(kGoal);
        RunUntil([this] { return m_runs[1].goneMs >= 0; }, 600);
        Wait(10);
    }

    struct Shown
    {
        double level = -1;
        std::vector<road_game::DrawnText> texts;
    };
    std::map<std::string, Shown> m_shown;
    Run m_runs[2];
    int32_t m_run = 0;
    double m_dollarsLastFrame = 0;
};

TEST_F(QuestPlayThrough, AQuestTakenSurvivesARestartAndPaysOnceItsFishAreLanded)
{
    if (!HasRecording(kRecording) || !HasRecording(kRestartRecording))
        GTEST_SKIP() << "no recordings " << kRecording << " and " << kRestartRecording
                     << " (scripts/record-road records them)";
    ASSERT_TRUE(StartGame(true));
    ASSERT_TRUE(PlayOrReplay(
        kRecording, "quest.rec", [this] { TakeTheQuest(); }, kMaxFrames));
    ASSERT_TRUE(Driver().Running());
    const Run& first = m_runs[0];
    // The button slid in; the click took the row the table gives after three table quests; one fish landed.
    ASSERT_GE(first.shownFrame, 0) << "the button slid in";
    ASSERT_GT(first.questFrames, 0) << "the click took a quest";
    EXPECT_EQ(first.fishName, kSpecies);
    EXPECT_EQ(first.goal, kGoal);
    EXPECT_EQ(first.firstProgress, 0);
    EXPECT_EQ(first.progress, 1) << first.label;
    EXPECT_EQ(first.completeFrames, 0);

    // The game ends (its room's end saves) and starts again on the same slot.
    Driver().Finish();
    m_run = 1;
    ASSERT_TRUE(StartGame(false));
    ASSERT_TRUE(PlayOrReplay(
        kRestartRecording, "quest-restart.rec", [this] { FinishTheQuest(); }, kMaxFrames));
    ASSERT_TRUE(Driver().Running());
    const Run& second = m_runs[1];
    // The quest is back from the save as it was: its species, goal, progress and row.
    ASSERT_GT(second.questFrames, 0) << "the quest came back";
    EXPECT_EQ(second.fishName, kSpecies);
    EXPECT_EQ(second.goal, kGoal);
    EXPECT_EQ(second.firstProgress, 1);
    EXPECT_EQ(second.firstLabel, first.label);
    // Completed and paid once (no hat: the reward as it is); the row gone 4 s of the real clock later.
    ASSERT_GT(second.completeFrames, 0) << "the quest was completed: " << second.label;
    EXPECT_EQ(second.paid, kReward);
    EXPECT_EQ(CompletedQuests(), 1);
    ASSERT_GE(second.goneMs, 0) << "the completed row left the list";
    EXPECT_GE(second.goneMs - second.completeMs, kRowStaysMs) << "the completed row stays its four seconds";
    EXPECT_EQ(Builtin("instance_number", nullptr, {Object_Find("Quest")}).int32(), 0);

    // Where the button or the list and the wallet are, and over the whole picture.
    const Box button{920, 520, 1010, 610}, list{700, 410, 1024, 455}, wallet{880, 15, 1010, 55};
    const struct
    {
        const char* name;
        std::vector<Box> boxes;
    } pictures[] = {{"quest-offer.png", {button}},
                    {"quest-taken.png", {list}},
                    {"quest-restored.png", {list, wallet}},
                    {"quest-complete.png", {list, wallet}}};
    for (const auto& picture : pictures)
    {
        SCOPED_TRACE(picture.name);
        const Difference d = CompareWithStored(picture.name, picture.boxes);
        EXPECT_GE(d.inAll, 0) << "the stored picture has the shot's size";
        EXPECT_LE(d.inBoxes, kBoxTolerance) << "pixels of the button, the list or the wallet that differ";
        EXPECT_LE(d.inAll, kWholeTolerance) << "pixels of the whole picture that differ";
        // The level the picture shows is the player's at that moment: the slot's until the catches of the first
        // run raise it.
        const Shown& shown = m_shown[picture.name];
        if (std::string(picture.name) == "quest-offer.png")
        {
            EXPECT_EQ(shown.level, 1);
        }
        EXPECT_GE(shown.level, 1);
        EXPECT_EQ(road_game::TextsBy(shown.texts, "ExperienceBar"),
                  std::vector<std::string>{"Lvl. " + std::to_string(int32_t(shown.level))});
    }
}

} // namespace quest_playback
