// The front end in the game's own data file: the save-slot menu over a meta.ini table, its buttons' round trips in the
// save area (read back with Python's configparser), the game-mode menu by mouse and by a held shoulder on a virtual
// pad, the title screen's skipper, the two credits rolls read off the recording device, and the analytics groups.
#include "Road/RealGame.h"

#include "Base/GamePaths.h"
#include "Base/WindowState.h"
#include "Compat/CompatWorld.h"
#include "Drawing/Draw_State.h"
#include "Graphics/VertexBuilder.h"
#include "Host/Gpu/null/NullGpu.h"
#include "Input/IO_Input.h"
#include "Object/Object_Main.h"
#include "Texture/Texture_Blob.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <cstdio>
#include <functional>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace game::frontend
{
extern double (*group_draw)();
double DrawGroupNumber();
} // namespace game::frontend

RValue* pwl_Script_instance_create(QoObjectBase* self, QoObjectBase* other, RValue* result, int argc, RValue** args);

namespace frontend_test
{

namespace fs = std::filesystem;
using compat_test::Builtin;
using compat_test::Get;
using compat_test::Set;
using road_game::ReadBytes;

// A value of an INI file as Python's configparser reads it ("<missing>" when the section or key is not there).
std::string IniValue(const std::string& file, const std::string& section, const std::string& key)
{
    const std::string command = "python3 -c 'import configparser,sys\n"
                                "c=configparser.ConfigParser(interpolation=None,strict=False)\n"
                                "c.optionxform=str\n"
                                "c.read(sys.argv[1])\n"
                                "print(c.get(sys.argv[2],sys.argv[3],fallback=\"<missing>\"))' '" +
                                file + "' '" + section + "' '" + key + "'";
    std::string out;
    if (FILE* p = popen(command.c_str(), "r"))
    {
        char buffer[256];
        while (fgets(buffer, sizeof buffer, p))
            out += buffer;
        pclose(p);
    }
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r'))
        out.pop_back();
    // The engine quotes the values it writes.
    if (out.size() >= 2 && out.front() == '"' && out.back() == '"') out = out.substr(1, out.size() - 2);
    return out;
}

class FrontEnd : public road_game::RealGame
{
  protected:
    void Frame() override
    {
        Window_ProcessMessages();
        Frames(1);
    }

    std::string Area() const { return Run_GetSavePrePend(); }
    void WriteFile(const std::string& name, const std::string& text) const
    {
        fs::create_directories(Area());
        std::ofstream(Area() + name, std::ios::binary) << text;
    }
    // A slot file that holds a game.
    void WriteGame(int32_t slot, const std::string& extra = {}) const
    {
        WriteFile("sdata" + std::to_string(slot) + "n_beta.ini",
                  "[Main]\nsaveflag=" + std::to_string(slot) + "\nloadflag=" + std::to_string(slot) + "\n" + extra);
    }

    // The game started, the save area given its files by `seed`, then the world room a few frames in.
    bool StartWorld(const std::function<void()>& seed)
    {
        if (!StartGame()) return false;
        seed();
        Builtin("room_goto", nullptr, {Room_Find("NewWorld")});
        Frames(3);
        Calibrate();
        return Run_CurrentRoomIndex() == Room_Find("NewWorld");
    }

    static int32_t Count(const char* object)
    {
        return Builtin("instance_number", nullptr, {Object_Find(object)}).int32();
    }
    static CInstance* Nth(const char* object, int32_t n)
    {
        const pwl::Value id = Builtin("instance_find", nullptr, {Object_Find(object), n});
        return id.real() > 0 ? Instance_Find(id.int32()) : nullptr;
    }
    static CInstance* ById(const pwl::Value& id) { return Instance_Find(id.int32()); }
    static std::string Text(CInstance* i, const char* name)
    {
        const pwl::Value v = Get(i, name);
        return v.text() ? v.text() : "";
    }
    static double Real(CInstance* i, const char* name) { return Get(i, name).real(); }
    // A flag of the first instance of the object; false without one, or while it is unset.
    static bool Flag(const char* object, const char* name)
    {
        CInstance* i = Nth(object, 0);
        const pwl::Value v = i ? Get(i, name) : pwl::Value();
        return !v.undefined() && v.real() > 0.5;
    }
    static std::string ObjectOf(CInstance* i)
    {
        return i ? Builtin("object_get_name", nullptr, {Get(i, "object_index")}).text() : "<none>";
    }

    // A room point in window coordinates: the window shows view 0 scaled to its size, measured by pointing at a
    // known place.
    static double ViewX()
    {
        return Builtin("camera_get_view_x", nullptr, {Builtin("view_get_camera", nullptr, {0})}).real();
    }
    static double ViewY()
    {
        return Builtin("camera_get_view_y", nullptr, {Builtin("view_get_camera", nullptr, {0})}).real();
    }
    void Calibrate()
    {
        road_game::PushPointer(100, 100);
        Frames(2);
        s_scaleX = (Builtin("device_mouse_x", nullptr, {0}).real() - ViewX()) / 100;
        s_scaleY = (Builtin("device_mouse_y", nullptr, {0}).real() - ViewY()) / 100;
    }
    static inline double s_scaleX = 1, s_scaleY = 1;
    static int32_t WindowX(double x) { return int32_t(std::lround((x - ViewX()) / s_scaleX)); }
    static int32_t WindowY(double y) { return int32_t(std::lround((y - ViewY()) / s_scaleY)); }
    // A left press at one room point and its release at another, a few frames apart.
    void Click(double x, double y, double rx, double ry)
    {
        road_game::PushPointer(WindowX(x), WindowY(y));
        Frames(1);
        road_game::PushButton(true, WindowX(x), WindowY(y));
        Frames(1);
        road_game::PushPointer(WindowX(rx), WindowY(ry));
        Frames(1);
        road_game::PushButton(false, WindowX(rx), WindowY(ry));
        Frames(1);
    }
    // The middle of an instance's sprite on screen.
    static double MidX(CInstance* i) { return Real(i, "bbox_left") / 2 + Real(i, "bbox_right") / 2; }
    static double MidY(CInstance* i) { return Real(i, "bbox_top") / 2 + Real(i, "bbox_bottom") / 2; }
    void ClickOn(CInstance* i) { Click(MidX(i), MidY(i), MidX(i), MidY(i)); }

    // Escape opens the save-slot menu; the cards are dealt and have read their slots.
    void OpenSaveMenu()
    {
        IO_OnKeyDown(27, false);
        Frames(1);
        IO_OnKeyUp(27);
        Frames(20);
    }
    // The card of slot 7 + k and its two buttons.
    struct CardView
    {
        CInstance* card = nullptr;
        CInstance* upper = nullptr;
        CInstance* lower = nullptr;
    };
    static CardView CardOf(int32_t k)
    {
        for (int32_t n = 0; n < Count("SaveCard"); ++n)
        {
            CInstance* c = Nth("SaveCard", n);
            if (Real(c, "item_id") == k) return {c, ById(Get(c, "btn1")), ById(Get(c, "btn2"))};
        }
        return {};
    }
};

// The stored picture `name` against the shot the game saved: no pixel may differ, inside `box` (window pixels) or over
// the whole picture. Written as the stored one while recording.
constexpr int32_t kStrict = road_game::kPictureTolerance;
struct Box
{
    int32_t left, top, right, bottom;
};
void ExpectPicture(const std::string& name, const Box& box)
{
    const std::string stored = std::string(PW_ROAD_DATA_DIR) + "/" + name;
    const std::vector<uint8_t> shot = ReadBytes(Run_GetSavePrePend() + name);
    ASSERT_FALSE(shot.empty()) << name;
    if (road_game::WritingGoldens()) road_game::WriteBytes(stored, shot);
    const std::vector<uint8_t> golden = ReadBytes(stored);
    int32_t w = 0, h = 0, gw = 0, gh = 0;
    uint32_t* got = Image_DecodePNG(shot.data(), shot.size(), w, h, false);
    uint32_t* want = golden.empty() ? nullptr : Image_DecodePNG(golden.data(), golden.size(), gw, gh, false);
    ASSERT_TRUE(got && want) << name;
    ASSERT_EQ(w, gw);
    ASSERT_EQ(h, gh);
    int32_t inBox = 0, inAll = 0;
    for (int32_t yy = 0; yy < h; ++yy)
        for (int32_t xx = 0; xx < w; ++xx)
        {
            const uint32_t a = got[yy * w + xx], b = want[yy * w + xx];
            for (int32_t c = 0; c < 32; c += 8)
                if (((a >> c) & 0xFF) != ((b >> c) & 0xFF))
                {
                    ++inAll;
                    if (xx >= box.left && xx < box.right && yy >= box.top && yy < box.bottom) ++inBox;
                    break;
                }
        }
    Image_FreePixels(got);
    Image_FreePixels(want);
    EXPECT_LE(inBox, kStrict) << name << ": pixels that differ in the region (written beside it as -actual)";
    EXPECT_LE(inAll, 0) << name << ": pixels that differ in all";
    if (inBox > kStrict || inAll > 0) road_game::WriteBytes(stored.substr(0, stored.size() - 4) + "-actual.png", shot);
}

// The slot table of the menu: 7 is played (and saved as the menu opens), 8 used, 9 "Used" 0.5, 10 used without hat
// and mode, 11 without a section, 12 "Used" no number.
const char* const kMetaTable = "[header]\ndefaultsave=7\n"
                               "[save8]\nnss=1\nUsed=1\nLevel=12\nDollars=5000000\nHat=Red Fez\nMode=Realism\n"
                               "[save9]\nUsed=0.5\nLevel=3\nDollars=10\nHat=Cap\nMode=Classic\n"
                               "[save10]\nUsed=1\nLevel=4\nDollars=250\n"
                               "[save12]\nUsed=yes\nLevel=9\n";

TEST_F(FrontEnd, TheSaveMenuShowsEverySlotOfMetaIni)
{
    ASSERT_TRUE(StartWorld(
        [&]
        {
            WriteGame(7);
            WriteFile("meta.ini", kMetaTable);
        }));
    OpenSaveMenu();
    ASSERT_EQ(Count("SaveMenu"), 1);
    ASSERT_EQ(Count("SaveCard"), 6);
    EXPECT_EQ(Count("SCB"), 12) << "two buttons a card, all of the SCB family";
    EXPECT_EQ(Count("icon_Controls") + Count("icon_Exit") + Count("icon_Fps"), 3);
    struct Want
    {
        bool used;
        double level, dollars;
        const char *hat, *mode, *upper, *lower, *upperLabel, *lowerLabel;
    } const want[] = {
        {true, 0, 0, "No hat.", "Classic", "SCB_Load", "SCB_Delete", "Load Game", "Delete Save"},
        {true, 12, 5000000, "Red Fez", "Realism", "SCB_Load", "SCB_Delete", "Load Game", "Delete Save"},
        {false, -1, -1, nullptr, nullptr, "SCB_New", "SCB_Copy", "New Game", "Copy Save"},
        {true, 4, 250, "Error.", "Error.", "SCB_Load", "SCB_Delete", "Load Game", "Delete Save"},
        {false, -1, -1, nullptr, nullptr, "SCB_New", "SCB_Copy", "New Game", "Copy Save"},
        {false, -1, -1, nullptr, nullptr, "SCB_New", "SCB_Copy", "New Game", "Copy Save"},
    };
    const double ox = Real(Nth("icon_Rods", 0), "ORIGIN_X"), keeperX = Real(Nth("Keeper", 0), "x");
    for (int32_t k = 0; k < 6; ++k)
    {
        SCOPED_TRACE("card " + std::to_string(k));
        const CardView v = CardOf(k);
        ASSERT_TRUE(v.card && v.upper && v.lower);
        const Want& w = want[k];
        EXPECT_EQ(Real(v.card, "saveExists") > 0.5, w.used);
        if (w.used)
        {
            EXPECT_EQ(Real(v.card, "level"), w.level);
            EXPECT_EQ(Real(v.card, "dollars"), w.dollars);
            EXPECT_EQ(Text(v.card, "hat"), w.hat);
            EXPECT_EQ(Text(v.card, "mode"), w.mode);
        }
        EXPECT_EQ(ObjectOf(v.upper), w.upper);
        EXPECT_EQ(ObjectOf(v.lower), w.lower);
        EXPECT_EQ(Text(v.upper, "label"), w.upperLabel);
        EXPECT_EQ(Text(v.lower, "label"), w.lowerLabel);
        EXPECT_EQ(Real(v.upper, "save_id"), 7 + k);
        EXPECT_EQ(Real(v.lower, "save_id"), 7 + k);
        // Three a row, 160 apart, rows 230 apart; the buttons under the text, 112/3 apart.
        EXPECT_NEAR(Real(v.card, "x") - keeperX, ox - keeperX + 160 * (k % 3), 0.5);
        EXPECT_NEAR(Real(v.upper, "x") - Real(v.card, "x"), 32.0 / 3.0, 0.02);
        EXPECT_NEAR(Real(v.lower, "y") - Real(v.upper, "y"), 112.0 / 3.0, 0.02);
        EXPECT_EQ(Real(v.upper, "visible") > 0.5, k != 0) << "only the played slot hides its buttons";
        EXPECT_EQ(Real(v.lower, "visible") > 0.5, k != 0);
    }
    EXPECT_NEAR(Real(CardOf(3).card, "y") - Real(CardOf(0).card, "y"), 230, 1e-9);
    // The played slot's card is deaf: a click on its Delete Save leaves its files.
    ClickOn(CardOf(0).lower);
    EXPECT_EQ(Count("SaveMenu"), 1);
    EXPECT_EQ(IniValue(Area() + "meta.ini", "save7", "Used"), "1.000000");
    Builtin("screen_save", nullptr, {"frontend-slots.png"});
    ExpectPicture("frontend-slots.png", {0, 0, 560, 520});
}

// A meta.ini the parser gives up on reads as empty slots: no crash, New Game and Copy Save on every card but the
// played one, which the menu's save has just written.
TEST_F(FrontEnd, AMetaIniThatDoesNotParseGivesEmptyCards)
{
    ASSERT_TRUE(StartWorld(
        [&]
        {
            WriteGame(7);
            WriteFile("meta.ini", std::string("[save8\n\x01\x02=\n[[[]]]\nUsed\n=1\n\0\xff", 28));
        }));
    OpenSaveMenu();
    ASSERT_EQ(Count("SaveCard"), 6);
    for (int32_t k = 1; k < 6; ++k)
    {
        SCOPED_TRACE(k);
        EXPECT_LT(Real(CardOf(k).card, "saveExists"), 0.5);
        EXPECT_EQ(ObjectOf(CardOf(k).upper), "SCB_New");
        EXPECT_EQ(ObjectOf(CardOf(k).lower), "SCB_Copy");
    }
    EXPECT_EQ(ObjectOf(CardOf(0).upper), "SCB_Load") << "the played slot, saved as the menu opened";
}

// Each action as a round trip in the save area, read back by configparser.
TEST_F(FrontEnd, TheButtonsLoadStartCopyAndDeleteSlots)
{
    ASSERT_TRUE(StartWorld(
        [&]
        {
            WriteGame(7);
            WriteGame(8, "realism=1\n");
            WriteFile("sdata8n_backup.ini", "[Main]\nsaveflag=8\nloadflag=8\n");
            WriteFile("meta.ini", "[header]\ndefaultsave=7\n[save8]\nUsed=1\nLevel=2\nMode=Realism\n");
        }));
    const std::string meta = Area() + "meta.ini";

    // A press released off the button does nothing.
    OpenSaveMenu();
    CInstance* copy = CardOf(2).lower;
    ASSERT_EQ(ObjectOf(copy), "SCB_Copy");
    Click(MidX(copy), MidY(copy), MidX(copy) + 300, MidY(copy) + 200);
    EXPECT_EQ(Count("SaveMenu"), 1);
    EXPECT_EQ(IniValue(meta, "save9", "Used"), "<missing>");

    // Copy: the running game goes into slot 9; the next save goes to slot 7 again.
    ClickOn(copy);
    EXPECT_EQ(Count("SaveMenu"), 0) << "the menu closes";
    EXPECT_EQ(IniValue(meta, "save9", "Used"), "1.000000");
    EXPECT_EQ(IniValue(Area() + "sdata9n_beta.ini", "Main", "saveflag"), "9.000000");
    EXPECT_EQ(Real(Nth("SaveManager", 0), "saveflag"), 7);
    EXPECT_EQ(Real(Nth("SaveManager", 0), "loadflag"), 7);

    // Delete slot 8: its summary goes, both files say -56 (the older one made), the backup stays.
    OpenSaveMenu();
    CInstance* del = CardOf(1).lower;
    ASSERT_EQ(ObjectOf(del), "SCB_Delete");
    ClickOn(del);
    EXPECT_EQ(Count("SaveMenu"), 0);
    EXPECT_EQ(IniValue(meta, "save8", "Used"), "<missing>");
    for (const char* file : {"sdata8n_beta.ini", "sdata8n.ini"})
    {
        SCOPED_TRACE(file);
        EXPECT_EQ(IniValue(Area() + file, "Main", "saveflag"), "-56.000000");
        EXPECT_EQ(IniValue(Area() + file, "Main", "loadflag"), "-56.000000");
    }
    EXPECT_EQ(IniValue(Area() + "sdata8n_beta.ini", "Main", "realism"), "1") << "the rest of the file stays";
    EXPECT_EQ(IniValue(Area() + "sdata8n_backup.ini", "Main", "saveflag"), "8");

    // Load slot 9 (the copy): the default slot, the restart, the slot loaded.
    OpenSaveMenu();
    CInstance* load = CardOf(2).upper;
    ASSERT_EQ(ObjectOf(load), "SCB_Load");
    ClickOn(load);
    Frames(3);
    EXPECT_EQ(IniValue(meta, "header", "defaultsave"), "9.000000");
    EXPECT_EQ(Real(Nth("SaveManager", 0), "loadflag"), 9);
    EXPECT_EQ(Count("SaveMenu"), 0);
    EXPECT_EQ(Count("GameModeMenu"), 0) << "slot 9 holds a game";

    // New Game on the deleted slot 8: a new game, with the mode menu.
    m_chooseClassic = false;
    OpenSaveMenu();
    CInstance* fresh = CardOf(1).upper;
    ASSERT_EQ(ObjectOf(fresh), "SCB_New");
    ClickOn(fresh);
    Frames(3);
    EXPECT_EQ(IniValue(meta, "header", "defaultsave"), "8.000000");
    EXPECT_EQ(Real(Nth("SaveManager", 0), "loadflag"), 8);
    EXPECT_EQ(Count("GameModeMenu"), 1);
}

// The mode menu by mouse: a click on one button chooses it; a press on one released on the other, or off both, does
// nothing. The menu removes the messages on screen, and the rod and the boat are free after the choice.
TEST_F(FrontEnd, TheModeMenuChoosesByMouse)
{
    struct Case
    {
        const char* pressOn;
        const char* releaseOn; // nullptr: off both buttons
        int32_t realism;       // -1: no choice
    } const cases[] = {
        {"GM_Classic", "GM_Classic", 0},
        {"GM_Realism", "GM_Realism", 1},
        {"GM_Classic", "GM_Realism", -1},
        {"GM_Realism", nullptr, -1},
    };
    m_chooseClassic = false;
    ASSERT_TRUE(StartWorld([] {}));
    ASSERT_EQ(Count("GameModeMenu"), 1) << "a new game";
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.pressOn) + " to " + (c.releaseOn ? c.releaseOn : "off"));
        // A menu over a message on screen.
        Builtin("instance_destroy", nullptr, {Object_Find("GameModeMenu")});
        Builtin("instance_create_depth", nullptr, {0, 0, 0, Object_Find("Message_BetaSave")});
        Builtin("instance_create_depth", nullptr, {0, 0, 0, Object_Find("GameModeMenu")});
        ASSERT_EQ(Count("GameModeMenu"), 1);
        EXPECT_EQ(Count("Message"), 0) << "the messages on screen are gone";
        EXPECT_TRUE(Flag("Rod", "swing_locked"));
        Set(Nth("Keeper", 0), "RealismMode", -1);
        CInstance* press = Nth(c.pressOn, 0);
        CInstance* release = c.releaseOn ? Nth(c.releaseOn, 0) : nullptr;
        ASSERT_TRUE(press);
        Click(MidX(press), MidY(press), release ? MidX(release) : MidX(press), release ? MidY(release) : ViewY() + 60);
        if (c.realism < 0)
        {
            EXPECT_EQ(Count("GameModeMenu"), 1);
            EXPECT_EQ(Real(Nth("Keeper", 0), "RealismMode"), -1);
            continue;
        }
        EXPECT_EQ(Count("GameModeMenu") + Count("GM_Classic") + Count("GM_Realism"), 0);
        EXPECT_EQ(Real(Nth("Keeper", 0), "RealismMode"), c.realism);
        EXPECT_FALSE(Flag("Rod", "swing_locked"));
        EXPECT_FALSE(Flag("Boat", "moveLocked"));
    }
}

// A shoulder held on a pad in slot 0 chooses in the buttons' first step; with both held, Classic (made first)
// chooses and the Realism button, gone with the menu, does not step. The glyphs show only with the pad.
TEST_F(FrontEnd, AHeldShoulderChoosesAndTheGlyphsShowWithThePad)
{
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_JOYSTICK | SDL_INIT_GAMECONTROLLER), 0);
    SDL_VirtualJoystickDesc d;
    SDL_zero(d);
    d.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    d.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    d.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
    d.naxes = 6;
    d.vendor_id = 0x045E;
    d.product_id = 0x028E;
    d.name = "Virtual";
    const int index = SDL_JoystickAttachVirtualEx(&d);
    SDL_Joystick* pad = SDL_JoystickOpen(index);
    m_chooseClassic = false;
    ASSERT_TRUE(StartWorld([] {}));
    g_WindowState.focus = true;
    Frames(5);
    ASSERT_EQ(Count("GameModeMenu"), 1);
    ASSERT_GT(Builtin("gamepad_is_connected", nullptr, {0}).real(), 0.5);
    Builtin("screen_save", nullptr, {"frontend-mode-pad.png"});
    CInstance* classic = Nth("GM_Classic", 0);
    ExpectPicture("frontend-mode-pad.png", {WindowX(Real(classic, "x")) - 180, WindowY(Real(classic, "y")) - 170,
                                            WindowX(Real(classic, "x")) + 580, WindowY(Real(classic, "y")) + 200});
    struct Case
    {
        std::vector<SDL_GameControllerButton> held;
        double realism;
    } const cases[] = {
        {{SDL_CONTROLLER_BUTTON_RIGHTSHOULDER}, 1},
        {{SDL_CONTROLLER_BUTTON_LEFTSHOULDER}, 0},
        {{SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, SDL_CONTROLLER_BUTTON_LEFTSHOULDER}, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.held.size());
        for (SDL_GameControllerButton b : c.held)
            SDL_JoystickSetVirtualButton(pad, b, 1);
        Frames(2);
        Set(Nth("Keeper", 0), "RealismMode", -1);
        g_WindowState.focus = true;
        Builtin("instance_create_depth", nullptr, {0, 0, 0, Object_Find("GameModeMenu")});
        Frames(1);
        EXPECT_EQ(Count("GameModeMenu"), 0) << "chosen in the first step";
        EXPECT_EQ(Real(Nth("Keeper", 0), "RealismMode"), c.realism);
        for (SDL_GameControllerButton b : c.held)
            SDL_JoystickSetVirtualButton(pad, b, 0);
        Frames(2);
    }
    Driver().Finish();
    SDL_JoystickClose(pad);
    SDL_JoystickDetachVirtual(index);
}

// The title screen holds while a message is on screen and moves on in the step after the last one has gone.
TEST_F(FrontEnd, TheTitleScreenWaitsForTheLastMessage)
{
    ASSERT_TRUE(StartGame());
    const int32_t title = Room_Find("StartRoom");
    ASSERT_EQ(Run_CurrentRoomIndex(), title);
    EXPECT_EQ(Count("Camera_Static"), 1);
    EXPECT_EQ(Count("Colors"), 1);
    EXPECT_EQ(Count("Message_BetaSave"), 1);
    EXPECT_NEAR(Real(Nth("Camera_Static", 0), "x"), 640, 1e-9);
    // A second message made while the notice shows holds the room after the notice.
    Frames(20);
    Builtin("instance_create_depth", nullptr, {0, 0, -30, Object_Find("Message_Swim")});
    for (int32_t n = 0; n < 600 && Count("Message_BetaSave") > 0; ++n)
        Frames(1);
    EXPECT_EQ(Count("Message_BetaSave"), 0);
    EXPECT_EQ(Run_CurrentRoomIndex(), title) << "the second message still shows";
    // The room changes at the end of the frame whose step finds no message left.
    int32_t lastWithMessage = -1, frames = 0;
    for (; frames < 600 && Run_CurrentRoomIndex() == title; ++frames)
    {
        if (Count("Message") > 0) lastWithMessage = frames;
        Frames(1);
    }
    EXPECT_EQ(Run_CurrentRoomIndex(), Room_Find("NewWorld"));
    EXPECT_EQ(frames, lastWithMessage + 1) << "right after the last message";
    EXPECT_EQ(Count("Colors"), 1) << "the palette lives on";
}

// The analytics draw at its boundaries, the apply table against the owners' values, the control group and a loaded
// game.
TEST_F(FrontEnd, AnalyticsDrawsAndAppliesItsGroups)
{
    ASSERT_TRUE(StartWorld([] {}));
    CInstance* a = Nth("Analytics", 0);
    ASSERT_TRUE(a);
    EXPECT_EQ(Text(a, "ABGroupName"), std::string("CONTROL")) << "every new game";
    EXPECT_EQ(game::frontend::DrawGroupNumber(), 0);
    auto entry = [](CInstance* i, const char* name, int32_t k) {
        return Builtin("array_get", nullptr, {Get(i, name), k}).real();
    };
    struct Case
    {
        double r;
        const char* group;
        bool curve, lunge, powerups, sonar, reel;
    } const cases[] = {
        {0, "CONTROL", false, false, false, false, false},
        {0.2499, "CONTROL", false, false, false, false, false},
        {0.25, "EXP_CURVE_1", true, false, false, false, false},
        {0.35, "LUNGE_DEC_1", false, true, false, false, false},
        {0.45, "POWERUP_COST_1", false, false, true, false, false},
        {0.65, "RADAR_COST_1", false, false, false, true, false},
        {0.85, "FORCED_REEL_DISABLED", false, false, false, false, true},
        {0.9499, "FORCED_REEL_DISABLED", false, false, false, false, true},
        {0.95, "ALL_CHANGES", true, true, true, true, true},
    };
    static double drawn = 0;
    Driver().Finish();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.r);
        ASSERT_TRUE(StartWorld([] {})) << "a fresh game's owners";
        a = Nth("Analytics", 0);
        drawn = c.r;
        game::frontend::group_draw = [] { return drawn; };
        Builtin("event_perform", a, {7, 10});
        game::frontend::group_draw = game::frontend::DrawGroupNumber;
        EXPECT_EQ(Text(a, "ABGroupName"), std::string(c.group));
        EXPECT_EQ(entry(a, "ABGroup", 4), 0) << "flag 4 stays off";
        Builtin("event_perform", a, {7, 11});
        CInstance* bar = Nth("ExperienceBar", 0);
        EXPECT_EQ(entry(bar, "experienceToLevel", 1), c.curve ? 120 : 90);
        EXPECT_EQ(entry(bar, "experienceToLevel", 7), c.curve ? 7000 : 3000);
        EXPECT_EQ(entry(bar, "experienceToLevel", 8), 3000) << "past the test curve";
        EXPECT_EQ(Real(Nth("Lure", 0), "lunge_scale"), c.lunge ? 0.8 : 1);
        EXPECT_EQ(entry(Nth("LureData", 0), "cost", 0), c.powerups ? 200 : 400);
        EXPECT_EQ(entry(Nth("LureData", 0), "cost", 1), c.powerups ? 350 : 200);
        EXPECT_EQ(entry(Nth("ToolData", 0), "cost", 1), c.sonar ? 20000 : 125000);
        EXPECT_EQ(Real(Nth("Lure", 0), "forced_reel_enabled") > 0.5, !c.reel);
        Driver().Finish();
    }
    // A loaded game: no group stored, "DEFAULT_ERROR" and every flag off.
    ASSERT_TRUE(StartWorld([&] { WriteGame(7); }));
    a = Nth("Analytics", 0);
    EXPECT_EQ(Text(a, "ABGroupName"), std::string("DEFAULT_ERROR"));
    for (int32_t k = 0; k < 6; ++k)
        EXPECT_EQ(entry(a, "ABGroup", k), 0) << k;
    EXPECT_EQ(Text(a, "BUILD_NAME"), std::string("EXTBETA_DISTRIBUTION_001"));
    EXPECT_EQ(Real(a, "nGroups"), 6);
    // The report hooks send nothing from this runner: a sale leaves `action` unset.
    Builtin("event_perform", a, {7, 16});
    EXPECT_TRUE(Get(a, "action").undefined());
}

// The rolls on the null device, whose calls are recorded.
class Rolls : public compat_test::Run
{
  protected:
    void SetUp() override
    {
        Run::SetUp();
        ASSERT_TRUE(Start(ReadBytes(PW_DATA_WIN)));
        Builtin("room_goto", nullptr, {Builtin("asset_get_index", nullptr, {"NewWorld"})});
        Frames(3);
        Builtin("instance_destroy", nullptr, {Object_Find("Message")});
    }
    static CInstance* First(const char* object) { return Instance_FindNth(nullptr, nullptr, Object_Find(object), 0); }
    static CInstance* Make(const char* object)
    {
        const pwl::Value id = compat_test::Call(pwl_Script_instance_create, nullptr, {0, 0, Object_Find(object)});
        return Instance_Find(id.int32());
    }

    // One drawn line: the top of its glyphs below the roll's y and the colour they are drawn in.
    struct Line
    {
        double top;
        uint32_t colour;
    };
    // The lines one Draw event of the roll draws: its textured quads, grouped by the rows they share.
    std::vector<Line> Draw(CInstance* roll)
    {
        Host::NullGpu& gpu = Driver().Gpu();
        gpu.SetRecording(true);
        VertexBuilder_Flush();
        gpu.ClearCalls();
        // The roll keeps the vertical alignment it finds: top, as the game starts.
        Builtin("draw_set_valign", nullptr, {0});
        Builtin("event_perform", roll, {8, 0});
        VertexBuilder_Flush();
        std::vector<TexturedVertex> v;
        for (const Host::NullGpu::Call& call : gpu.Calls())
        {
            if (call.op != Host::NullGpu::Op::Draw) continue;
            const Host::NullGpu::Buffer* b = gpu.FindBuffer(call.id);
            const size_t at = size_t(call.c), n = size_t(call.d);
            if (!b || call.b == 0 || at + n * sizeof(TexturedVertex) > b->bytes.size()) continue;
            const size_t first = v.size();
            v.resize(first + n);
            std::memcpy(&v[first], b->bytes.data() + at, n * sizeof(TexturedVertex));
        }
        struct Quad
        {
            float top, bottom;
            uint32_t colour;
        };
        std::vector<Quad> quads;
        for (size_t q = 0; q + 6 <= v.size(); q += 6)
        {
            Quad quad{v[q].y, v[q].y, v[q].colour & 0xFFFFFF};
            for (size_t k = q; k < q + 6; ++k)
                quad.top = std::min(quad.top, v[k].y), quad.bottom = std::max(quad.bottom, v[k].y);
            quads.push_back(quad);
        }
        std::sort(quads.begin(), quads.end(), [](const Quad& a, const Quad& b) { return a.top < b.top; });
        std::vector<Line> lines;
        float bottom = -1e30f;
        const double y = Get(roll, "y").real();
        for (const Quad& q : quads)
        {
            if (q.top > bottom)
                lines.push_back({q.top - y, q.colour});
            else if (q.colour != lines.back().colour)
                lines.back().colour = 0xFFFFFFFF; // two colours in one line
            bottom = std::max(bottom, q.bottom);
        }
        return lines;
    }
};

// The Part's offsets below the roll's y, line by line: the header, the entries, the thanks and the list.
std::vector<double> Offsets(bool full)
{
    std::vector<double> o = {0, 100, 120};
    double cursor = 170;
    for (int32_t e = 1; e <= 14; ++e)
    {
        if (!full && e == 8) continue;
        const int32_t lines = e == 1 ? 1 : e == 13 ? 3 : 2;
        o.push_back(cursor);
        for (int32_t l = 0; l < lines; ++l)
            o.push_back(cursor + 30 + 20 * l);
        cursor += e >= 13 ? 120 : 100;
    }
    o.push_back(cursor);
    o.push_back(cursor + 30);
    cursor += 100;
    o.push_back(cursor);
    for (int32_t n = 0; n < 13; ++n)
        o.push_back(cursor + 30 + 20 * n);
    return o;
}

TEST_F(Rolls, EveryLineSitsAtItsOffsetAndOnlyTheTenthThanksTurnsGreen)
{
    const uint32_t light = uint32_t(Get(First("Colors"), "ui_light").real());
    for (const char* object : {"Credits", "CreditsShort"})
        for (bool powerfin : {false, true})
        {
            SCOPED_TRACE(std::string(object) + (powerfin ? " with the green Powerfin" : ""));
            const bool full = std::strcmp(object, "Credits") == 0;
            compat_test::Set(First("Keeper"), "fedpowr", powerfin);
            CInstance* roll = Make(object);
            ASSERT_TRUE(roll);
            const pwl::Value camera = Builtin("view_get_camera", nullptr, {0});
            EXPECT_EQ(Get(roll, "y").real(), Builtin("camera_get_view_y", nullptr, {camera}).real() +
                                                 Builtin("camera_get_view_height", nullptr, {camera}).real())
                << "the title at the bottom of the view";
            const std::vector<double> want = Offsets(full);
            ASSERT_EQ(want.size(), full ? 61u : 58u);
            const std::vector<Line> lines = Draw(roll);
            ASSERT_EQ(lines.size(), want.size());
            for (size_t k = 0; k < want.size(); ++k)
            {
                SCOPED_TRACE("line " + std::to_string(k));
                // The glyphs' tops sit within a few pixels of the line's place (the font's padding and the space
                // above its capitals); the lines are 20 or more apart.
                EXPECT_GE(lines[k].top, want[k] - 3);
                EXPECT_LT(lines[k].top, want[k] + 8);
                const bool green = powerfin && k == want.size() - 4;
                EXPECT_EQ(lines[k].colour, green ? 0x00FF00u : light);
            }
            // One pixel a step, and every frame the same layout.
            const double y0 = Get(roll, "y").real();
            Frames(1);
            EXPECT_EQ(Get(roll, "y").real(), y0 - 1);
            const std::vector<Line> next = Draw(roll);
            ASSERT_EQ(next.size(), lines.size());
            for (size_t k = 0; k < lines.size(); ++k)
                EXPECT_NEAR(next[k].top, lines[k].top, 0.01);
            Builtin("instance_destroy", nullptr, {Get(roll, "id")});
        }
}

// The full roll keeps the breath full; the short one, under no parent, leaves it.
TEST_F(Rolls, OnlyTheFullRollRefillsTheBreath)
{
    CInstance* bar = First("BreathBar");
    ASSERT_TRUE(bar);
    const double full = Get(bar, "MAX_BREATH").real();
    for (const char* object : {"CreditsShort", "Credits"})
    {
        SCOPED_TRACE(object);
        compat_test::Set(bar, "breath", -5);
        CInstance* roll = Make(object);
        Frames(1);
        EXPECT_EQ(Get(bar, "breath").real() == full, std::strcmp(object, "Credits") == 0);
        Builtin("instance_destroy", nullptr, {Get(roll, "id")});
    }
}

// The front end's play-back from an empty save area: the title, Classic by mouse, Escape, Controls and back, Escape,
// New Game on Save File 2, Realism, Escape, Exit; then a second start that loads slot 8 without the menu.
const std::string kRecording = std::string(PW_ROAD_DATA_DIR) + "/frontend.rec";
constexpr int32_t kMaxFrames = 6000;

class FrontEndPlayThrough : public FrontEnd
{
  protected:
    void SetUp() override
    {
        FrontEnd::SetUp();
        m_chooseClassic = false;
    }
    void Frame() override
    {
        Window_ProcessMessages();
        Frames(1);
        Watch();
    }
    void Wait(int32_t frames)
    {
        RunUntil([] { return false; }, frames);
    }
    void Shot(const char* name) { Builtin("screen_save", nullptr, {name}); }

    // What the run went through: the rooms (a restart counts as the room again), the mode after each choice, and the
    // moments' pictures.
    void Watch()
    {
        // A room start makes every instance anew (with the room's ids): a restart shows as a Keeper whose count of
        // its own frames starts again.
        const int32_t room = Run_CurrentRoomIndex();
        CInstance* keeper = Nth("Keeper", 0);
        const double keeperFrames = keeper ? Real(keeper, "frame_counter") : -1;
        const bool fresh = keeper && keeperFrames < m_keeperFrames;
        if (room != m_room || fresh)
        {
            m_rooms.push_back(Builtin("room_get_name", nullptr, {room}).text());
            m_room = room;
        }
        if (keeper) m_keeperFrames = keeperFrames;
        if (room == Room_Find("StartRoom") && ++m_titleFrames == 60) Shot("frontend-title.png");
        const bool menu = Count("GameModeMenu") > 0;
        if (menu && ++m_menuFrames == 30) Shot("frontend-mode.png");
        if (m_hadMenu && !menu && keeper) m_choices.push_back(Real(keeper, "RealismMode"));
        m_hadMenu = menu;
        if (Count("SaveMenu") > 0 && ++m_saveMenuFrames == 40) Shot("frontend-save.png");
        if (Count("Controls") > 0) ++m_controlsFrames;
    }

    // The scripted player.
    void ClickAt(CInstance* i)
    {
        ASSERT_TRUE(i);
        const int32_t wx = WindowX(MidX(i)), wy = WindowY(MidY(i));
        road_game::PushPointer(wx, wy);
        Wait(2);
        road_game::PushButton(true, wx, wy);
        Wait(3);
        road_game::PushButton(false, wx, wy);
        Wait(3);
    }
    void Tap(SDL_Keycode key)
    {
        road_game::PushKey(true, key);
        Wait(2);
        road_game::PushKey(false, key);
        Wait(2);
    }
    void WaitForMenu()
    {
        RunUntil([] { return Count("GM_Classic") > 0; }, 900);
        Wait(40);
    }
    void Play()
    {
        WaitForMenu();
        Calibrate();
        ClickAt(Nth("GM_Classic", 0));
        Wait(30);
        Tap(SDLK_ESCAPE);
        Wait(50);
        ClickAt(Nth("icon_Controls", 0));
        Wait(40);
        Tap(SDLK_BACKSPACE);
        Wait(30);
        Tap(SDLK_ESCAPE);
        Wait(50);
        ClickAt(CardOf(1).upper);
        WaitForMenu();
        ClickAt(Nth("GM_Realism", 0));
        Wait(30);
        Tap(SDLK_ESCAPE);
        Wait(50);
        ClickAt(Nth("icon_Exit", 0));
        RunUntil([] { return false; }, 30);
    }

    int32_t m_room = -1;
    double m_keeperFrames = 0;
    std::vector<std::string> m_rooms;
    std::vector<double> m_choices;
    int32_t m_titleFrames = 0, m_menuFrames = 0, m_saveMenuFrames = 0, m_controlsFrames = 0;
    bool m_hadMenu = false;
};

TEST_F(FrontEndPlayThrough, ANewGameChoosesItsModeAndTheSaveMenuStartsAnotherInSlotEight)
{
    if (!HasRecording(kRecording)) GTEST_SKIP() << "no recording " << kRecording << " (scripts/record-road records it)";
    ASSERT_TRUE(StartGame());
    ASSERT_TRUE(PlayOrReplay(
        kRecording, "frontend.rec", [this] { Play(); }, kMaxFrames));
    EXPECT_FALSE(Driver().Running()) << "Exit ends the game";
    EXPECT_EQ(m_rooms, (std::vector<std::string>{"StartRoom", "NewWorld", "NewWorld"}))
        << "the title, the world, the world again for New Game";
    EXPECT_EQ(m_choices, (std::vector<double>{0, 1})) << "Classic, then Realism";
    EXPECT_GT(m_controlsFrames, 20) << "the controls panel opened from the menu";
    EXPECT_EQ(Count("Controls"), 0) << "and closed again";
    const std::string area = Area();
    EXPECT_EQ(IniValue(area + "meta.ini", "header", "defaultsave"), "8.000000");
    EXPECT_EQ(IniValue(area + "meta.ini", "save7", "Mode"), "Classic");
    EXPECT_EQ(IniValue(area + "meta.ini", "save8", "Mode"), "Realism");
    const std::string realism = IniValue(area + "sdata8n_beta.ini", "Main", "realism");
    EXPECT_EQ(std::atof(realism.c_str()), 1) << realism;
    ExpectPicture("frontend-title.png", {0, 0, 4096, 4096});
    ExpectPicture("frontend-mode.png", {120, 160, 900, 560});
    ExpectPicture("frontend-save.png", {0, 0, 560, 520});

    // A second start opens slot 8 in Realism, without the menu.
    Driver().Finish();
    ASSERT_TRUE(StartGame());
    RunUntil([] { return Run_CurrentRoomIndex() == Room_Find("NewWorld"); }, 900);
    Wait(30);
    EXPECT_EQ(Count("GameModeMenu"), 0);
    EXPECT_EQ(Real(Nth("SaveManager", 0), "loadflag"), 8);
    EXPECT_EQ(Real(Nth("Keeper", 0), "RealismMode"), 1);
}

} // namespace frontend_test
