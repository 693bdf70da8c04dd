// A quest played back: the game's own data file in the offscreen window on OpenGL, a slot saved at level 1 with the
// new-quest button unlocked and no quest taken yet. The button slides in from the right; a click on it takes a catch
// quest from the species table (the slot's count of table quests decides which row); the player casts and reels until
// the quest's fish are landed, selling every catch; the quest completes, pays its reward and its row leaves the list
// four seconds later. Checked: pictures of the offered button, the quest's row and the completed row against the stored
// ones, the quest's species and goal, the money it pays, the completed-quest count.
//
// With PW_WRITE_GOLDENS=1 (scripts/record-road sets it) a scripted player plays while the input is recorded, and the
// recording and the pictures are written into tests/Road/data/ (look at them before committing). Without a recording
// the test is skipped.
#include "Road/RealGame.h"

#include "Input/InputRecorder.h"
#include "Instance/Instance_Main.h"
#include "Object/Object_Main.h"
#include "Room/Room_Main.h"
#include "Base/GamePaths.h"
#include "Run/Run_RoomChange.h"
#include "Run/Run_Window.h"

#include <SDL.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

using namespace compat_test;

namespace quest_playback
{

const std::string kRecording = std::string(PW_ROAD_DATA_DIR) + "/quest.rec";
constexpr int32_t kMaxFrames = 20000;
// The point of the sea the player casts at (window pixels).
constexpr int32_t kSeaX = 700, kSeaY = 560;
// Table quests already started in the slot: the next one is the table's row 6, two Roundfins for $1,500 (the first
// fish the road's cast brings in is a Roundfin).
constexpr int32_t kTableQuestsStarted = 5;
constexpr double kReward = 1500, kGoal = 2;
// The catches the player makes at most before giving up.
constexpr int32_t kMostCatches = 10;

class QuestPlayThrough : public road_game::RealGame
{
  protected:
    bool StartGame()
    {
        const bool ok = RealGame::StartGame();
        // A slot of level 1: the level-up has unlocked the new-quest button, the basic rod is the only one owned.
        const std::string area = Run_GetSavePrePend();
        std::filesystem::create_directories(area);
        std::ofstream(area + "sdata7n_beta.ini", std::ios::binary)
            << "[Main]\nsaveflag=\"7.000000\"\nloadflag=\"7.000000\"\nlevel=\"1.000000\"\nexperience=\"0.000000\"\n"
            << "counter8=\"" << kTableQuestsStarted << ".000000\"\n"
            << "[Unlocks]\nicon_NewQuest=\"1.000000\"\nrod0=\"1.000000\"\n";
        return ok;
    }

    static double Number(const char* object, const char* name)
    {
        CInstance* i = First(object);
        const pwl::Value v = i ? Get(i, name) : pwl::Value();
        return v.undefined() ? 0 : v.real();
    }
    static int32_t Count(const char* object)
    {
        return Builtin("instance_number", nullptr, {Object_Find(object)}).int32();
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

    void Frame() override
    {
        Window_ProcessMessages();
        Frames(1);
        if (Run_CurrentRoomIndex() != Room_Find("NewWorld")) return;
        ++m_frames;
        CInstance* quest = First("Quest");
        if (quest)
        {
            m_label = Get(quest, "label").text() ? Get(quest, "label").text() : "";
            ++m_questFrames;
            // The quest's fish: while it runs, one more of them comes by a little below each of the first two lures
            // that land in the water (in the recording and in the replay alike).
            const bool inWater = Number("Lure", "state") == 2;
            if (inWater && !m_lureWasInWater && m_placed < 2 && !(Get(quest, "complete").real() > 0.5))
            {
                Make(Object_Find("Roundfin"), Number("Lure", "x") + 60, Number("Lure", "y") + 60);
                ++m_placed;
            }
            m_lureWasInWater = inWater;
            m_fishName = Get(quest, "fish_name").text() ? Get(quest, "fish_name").text() : "";
            m_goal = Get(quest, "goal").real();
            // Paid in the step that completes it: the money it brings in that frame.
            if (Get(quest, "complete").real() > 0.5 && m_completeFrames++ == 0)
            {
                m_completeFrame = m_frames;
                m_paid = Number("Keeper", "dollars") - m_dollarsLastFrame;
            }
        }
        else if (m_completeFrames > 0 && m_goneFrame < 0)
            m_goneFrame = m_frames;
        if (m_shownFrame < 0 && ButtonShown()) m_shownFrame = m_frames;
        // The pictures: the offered button, the quest's row half a second after the click, the completed row.
        if (m_frames == m_shownFrame + 10) Builtin("screen_save", nullptr, {"quest-offer.png"});
        if (m_questFrames == 30) Builtin("screen_save", nullptr, {"quest-taken.png"});
        if (m_completeFrames == 30) Builtin("screen_save", nullptr, {"quest-complete.png"});
        m_dollarsLastFrame = Number("Keeper", "dollars");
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
        std::printf("click %s at %d %d: pointer at %g %g, its box %g %g to %g %g\n",
                    Object_GetName(Get(i, "object_index").int32()), x, y,
                    Builtin("device_mouse_x", nullptr, {0}).real(), Builtin("device_mouse_y", nullptr, {0}).real(),
                    Get(i, "bbox_left").real(), Get(i, "bbox_top").real(), Get(i, "bbox_right").real(),
                    Get(i, "bbox_bottom").real());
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

    // The scripted player: waits for the button, takes the quest, then catches and sells until the quest is done and
    // its row has left.
    void PlayTheQuest()
    {
        Point(kSeaX, kSeaY);
        RunUntil([this] { return m_shownFrame >= 0 && m_frames > m_shownFrame + 20; }, 600);
        if (CInstance* icon = First("icon_NewQuest")) ClickOn(icon);
        for (int32_t n = 0; n < kMostCatches && m_completeFrames == 0 && Driver().Running(); ++n)
        {
            CatchAFish();
            CInstance* fish = Instance_Find(int32_t(Number("Keeper", "last_fish")));
            std::printf("catch %d: frame %d, %s; level %g, hooked %g, messages %d\n", n + 1, m_frames, m_label.c_str(),
                        Number("Keeper", "level"), fish ? Get(fish, "life").real() : -1, Count("Message"));
            Key(true, SDLK_s);
            Wait(2);
            Key(false, SDLK_s);
            Wait(30);
        }
        RunUntil([this] { return m_goneFrame >= 0; }, 600);
        Wait(10);
    }

    int32_t m_frames = 0, m_shownFrame = -1, m_questFrames = 0, m_completeFrames = 0, m_completeFrame = -1;
    int32_t m_goneFrame = -1, m_placed = 0;
    bool m_lureWasInWater = false;
    std::string m_label, m_fishName;
    double m_goal = 0, m_dollarsLastFrame = 0, m_paid = 0;
};

// Not yet recorded to the end: the scripted player takes the quest; its first catch is a Swooper that beats the placed
// Roundfin to the lure, its second the Roundfin ([1/2]); after that sale the next cast's wait for a bite has not ended
// within minutes of play on a loaded machine (placing a Roundfin under every lure did not change this).
TEST_F(QuestPlayThrough, DISABLED_TheButtonGivesACatchQuestThatPaysOnceItsFishAreLanded)
{
    if (!HasRecording(kRecording))
        GTEST_SKIP() << "no recording in " << kRecording << " (scripts/record-road records one)";
    ASSERT_TRUE(StartGame());
    // While recording, the scripted player plays the whole quest in the first check of the recording's end.
    ASSERT_TRUE(RecordOrReplay(
        kRecording, "quest.rec",
        [this]
        {
            PlayTheQuest();
            return true;
        },
        kMaxFrames));
    ASSERT_TRUE(Driver().Running());

    // The slot's level and the unlocked button; the row the table gives after five table quests.
    EXPECT_EQ(Number("Keeper", "level") >= 1, true);
    ASSERT_GE(m_shownFrame, 0) << "the button slid in";
    ASSERT_GT(m_questFrames, 0) << "the click took a quest";
    EXPECT_EQ(m_fishName, "Roundfin");
    EXPECT_EQ(m_goal, kGoal);
    // Completed and paid once (no hat: the reward as it is); the row gone 4 s later (the real clock of a play-back
    // runs at its own pace, so only roughly).
    ASSERT_GT(m_completeFrames, 0) << "the quest was completed: " << m_label;
    EXPECT_EQ(m_paid, kReward);
    EXPECT_EQ(CompletedQuests(), 1);
    ASSERT_GE(m_goneFrame, 0) << "the completed row left the list";
    EXPECT_GT(m_goneFrame, m_completeFrame + 60) << "the completed row stays a while";
    EXPECT_EQ(Count("Quest"), 0);

    for (const char* name : {"quest-offer.png", "quest-taken.png", "quest-complete.png"})
    {
        SCOPED_TRACE(name);
        const int32_t differ = road_game::CompareWithStored(name);
        EXPECT_GE(differ, 0) << "the stored picture has the shot's size";
        EXPECT_LE(differ, road_game::kPictureTolerance) << "pixels that differ from the stored picture";
    }
}

} // namespace quest_playback
