// Gamepad mappings: the parser's rules, its agreement with SDL's own parser over the built-in rows and a synthetic
// corpus, the text form, and the database.
#include "Input/GamepadMapping.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <random>
#include <sstream>

namespace
{

// One row of the parser test. A row that must be rejected leaves serialised as "", which is never
// compared because no mapping comes back.
struct ParseCase
{
    const char* text;
    bool parses;
    const char* serialised; // when it parses
};

TEST(GamepadMapping, ParsesTheFieldsAndWritesThemBackInEntryOrder)
{
    // Each row pins one rule. A field without a colon ends the parse, so "broken" also loses the
    // b:b1 after it, while a bad value such as x3 drops only its own field. Keys match in either
    // case (B becomes b), an unknown platform keeps Windows, and a missing number reads as 0, so
    // a:a becomes a0 and h0 becomes h0.0.
    const ParseCase cases[] = {
        {"g1,Pad,a:b0,lefty:a1~,dpup:h0.1", true, "g1,Pad,platform:Windows,a:b0,dpup:h0.1,lefty:a1,"},
        {"nocomma", false, ""},
        {"one,comma", false, ""},
        {"g,n,a:b0,broken,b:b1", true, "g,n,platform:Windows,a:b0,"},
        {"g,n,a:x3", true, "g,n,platform:Windows,"},
        {"g,n,platform:ios,a:b1", true, "g,n,platform:Windows,a:b1,"},
        {"g,n,platform:LINUX,B:b2,unknown:b4,x:", true, "g,n,platform:linux,b:b2,"},
        {"g,n,a:a,dpup:h0,dpdown:h", true, "g,n,platform:Windows,a:a0,dpup:h0.0,dpdown:h0.0,"},
        {"g,n,leftx:+a12,righty:-a3~", true, "g,n,platform:Windows,leftx:a12,righty:a3,"},
        {",,", true, ",,platform:Windows,"},
    };
    for (const ParseCase& c : cases)
    {
        SCOPED_TRACE(c.text);
        std::unique_ptr<GamepadMapping> m = Gamepad_ParseMapping(c.text);
        ASSERT_EQ(m != nullptr, c.parses);
        if (m)
        {
            EXPECT_EQ(m->ToString(), c.serialised);
        }
    }
    // The text form drops the + and - signs and the ~ mark (righty:-a3~ is written as righty:a3),
    // so flags can only be checked on the entries themselves.
    std::unique_ptr<GamepadMapping> m = Gamepad_ParseMapping("g1,Pad,lefty:a1~,dpup:h0.4,righty:-a3~,leftx:a12~");
    EXPECT_EQ(m->entries[MAP_LEFTY].flags, MAPPING_FLAG_INVERTED);
    EXPECT_EQ(m->entries[MAP_DPUP].hatMask, 4);
    EXPECT_EQ(m->entries[MAP_RIGHTY].flags, MAPPING_FLAG_NEGATIVE | MAPPING_FLAG_INVERTED);
    EXPECT_EQ(m->entries[MAP_LEFTX].flags, 0) << "the mark is looked for right after a one-digit axis";
    // A control the text never mentions keeps kind None and index -1, so index 0 always means a
    // real first button, axis or hat.
    EXPECT_EQ(m->entries[MAP_A].kind, MappingKind::None);
    EXPECT_EQ(m->entries[MAP_A].index, -1);
}

// SDL's reading of a mapping: for every control, (kind, index, hat mask) as SDL binds it.
class SdlParser
{
  public:
    // Attaches one virtual device to serve as the target of every mapping. Its GUID is kept
    // because SDL finds a controller's mapping by GUID.
    SdlParser()
    {
        m_ok = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER | SDL_INIT_JOYSTICK) == 0;
        if (!m_ok) return;
        SDL_VirtualJoystickDesc d;
        SDL_zero(d);
        // SDL refuses a descriptor whose version field does not match, so it is set right after
        // the struct is cleared.
        d.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        d.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
        // The counts cover each index the random corpus can produce: axes 0 to 9, buttons 0 to 31
        // and hats 0 to 3.
        d.naxes = 16;
        d.nbuttons = 32;
        d.nhats = 4;
        d.vendor_id = 0x1234;
        d.product_id = 0x5678;
        d.name = "Parser Pad";
        m_index = SDL_JoystickAttachVirtualEx(&d);
        char guid[64];
        SDL_JoystickGetGUIDString(SDL_JoystickGetDeviceGUID(m_index), guid, sizeof guid);
        m_guid = guid;
    }
    // Undoes only what the constructor managed to start. The device goes before the subsystems,
    // whose quit call pairs with the counted init.
    ~SdlParser()
    {
        if (!m_ok) return;
        SDL_JoystickDetachVirtual(m_index);
        SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER | SDL_INIT_JOYSTICK);
    }
    bool Ok() const { return m_ok && m_index >= 0; }

    // The bindings SDL makes of the mapping's fields (its GUID and platform replaced by the test device's).
    std::vector<GamepadBinding> Bind(const std::string& mapping)
    {
        // Skips the GUID and the name by cutting after the second comma: in "g,n,a:b0" the commas
        // are at 1 and 3, so the fields start at 4 with "a:b0".
        std::string fields = mapping.substr(mapping.find(',', mapping.find(',') + 1) + 1);
        std::string cleaned;
        std::stringstream in(fields);
        for (std::string f; std::getline(in, f, ',');)
            if (f.rfind("platform:", 0) != 0 && !f.empty()) cleaned += f + ",";
        // Adding a mapping for a GUID that SDL already knows replaces the old one, so each call
        // overwrites the mapping of the call before and one device serves the whole corpus.
        SDL_GameControllerAddMapping((m_guid + ",Parser Pad," + cleaned).c_str());
        SDL_GameController* c = SDL_GameControllerOpen(m_index);
        std::vector<GamepadBinding> out(GAMEPAD_MAPPING_ENTRIES);
        for (int32_t e = 0; e < GAMEPAD_MAPPING_ENTRIES; ++e)
        {
            SDL_GameControllerButtonBind b;
            // The key is tried as an axis name first. One that SDL does not know as an axis, such
            // as "a" or "dpup", is then looked up as a button.
            const SDL_GameControllerAxis axis = SDL_GameControllerGetAxisFromString(Mapping_Key(e));
            if (axis != SDL_CONTROLLER_AXIS_INVALID)
                b = SDL_GameControllerGetBindForAxis(c, axis);
            else
                b = SDL_GameControllerGetBindForButton(c, SDL_GameControllerGetButtonFromString(Mapping_Key(e)));
            // An unbound control matches none of the branches and keeps the default binding, which
            // the comparison expects to be None. The flags are written as 0 because SDL's bind
            // result carries neither half-axis sign nor inversion.
            GamepadBinding& g = out[size_t(e)];
            if (b.bindType == SDL_CONTROLLER_BINDTYPE_AXIS)
                g = {MappingKind::Axis, b.value.axis, -1, 0};
            else if (b.bindType == SDL_CONTROLLER_BINDTYPE_BUTTON)
                g = {MappingKind::Button, b.value.button, -1, 0};
            else if (b.bindType == SDL_CONTROLLER_BINDTYPE_HAT)
                g = {MappingKind::Hat, b.value.hat.hat, b.value.hat.hat_mask, 0};
        }
        SDL_GameControllerClose(c);
        return out;
    }

  private:
    bool m_ok = false;
    int m_index = -1;
    std::string m_guid;
};

// Compares kind, index and hat mask for every entry, but not the flags, which SDL does not report.
// A failed ASSERT leaves only this helper, so the caller goes on with its next mapping.
void ExpectSameBindings(const std::string& text, SdlParser& sdl)
{
    SCOPED_TRACE(text);
    std::unique_ptr<GamepadMapping> ours = Gamepad_ParseMapping(text);
    ASSERT_NE(ours, nullptr);
    const std::vector<GamepadBinding> theirs = sdl.Bind(text);
    for (int32_t e = 0; e < GAMEPAD_MAPPING_ENTRIES; ++e)
    {
        const GamepadBinding &a = ours->entries[e], &b = theirs[size_t(e)];
        EXPECT_EQ(a.kind, b.kind) << Mapping_Key(e);
        // With both sides unbound there is nothing more to compare, and with different kinds the
        // index would only repeat the failure already reported.
        if (a.kind == MappingKind::None || a.kind != b.kind) continue;
        EXPECT_EQ(a.index, b.index) << Mapping_Key(e);
        if (a.kind == MappingKind::Hat)
        {
            EXPECT_EQ(a.hatMask, b.hatMask) << Mapping_Key(e);
        }
    }
}

TEST(GamepadMapping, AgreesWithSdlOverTheBuiltInRowsAndASyntheticCorpus)
{
    SdlParser sdl;
    if (!sdl.Ok()) GTEST_SKIP() << "no SDL game-controller support here";
    std::stringstream rows{std::string(Gamepad_BuiltinDatabase())};
    int count = 0;
    for (std::string line; std::getline(rows, line);)
        if (!line.empty() && line[0] != '#')
        {
            ExpectSameBindings(line, sdl);
            ++count;
        }
    // Guards the loop above: an empty or shortened database would otherwise pass without comparing
    // anything.
    EXPECT_EQ(count, 47);

    // Random mappings: every key with a button, an axis (half or inverted) or a one-digit hat and mask.
    std::mt19937 random(7);
    // One bit per direction, as SDL numbers them: up 1, right 2, down 4, left 8.
    const char* const masks[] = {"1", "2", "4", "8"};
    for (int n = 0; n < 200; ++n)
    {
        std::string text =
            "0300000000000000000000000000000" + std::to_string(n % 10) + ",Synthetic " + std::to_string(n) + ",";
        for (int32_t e = 0; e < GAMEPAD_MAPPING_ENTRIES; ++e)
        {
            // Leaves out about a quarter of the controls, so that unbound entries are compared
            // too.
            if (random() % 4 == 0) continue;
            text += std::string(Mapping_Key(e)) + ":";
            switch (random() % 5)
            {
            case 0:
                text += "b" + std::to_string(random() % 32);
                break;
            case 1:
                text += "a" + std::to_string(random() % 10);
                break;
            case 2:
            {
                // The sign is drawn in its own statement: two draws inside one expression could
                // run in either order, and the corpus would then differ between compilers.
                const std::string sign = random() % 2 ? "+" : "-";
                text += sign + "a" + std::to_string(random() % 10);
                break;
            }
            case 3:
                text += "a" + std::to_string(random() % 10) + "~";
                break;
            default:
            {
                const std::string hat = "h" + std::to_string(random() % 4);
                text += hat + "." + masks[random() % 4];
                break;
            }
            }
            text += ",";
        }
        ExpectSameBindings(text, sdl);
    }
}

// The mapping database is shared by the whole process, so it is emptied on both sides of each
// test.
class MappingDatabase : public ::testing::Test
{
  protected:
    void SetUp() override { Gamepad_ClearDatabase(); }
    void TearDown() override { Gamepad_ClearDatabase(); }
};

TEST_F(MappingDatabase, TheNewestEntryOfAGuidWinsAndCommentsAddNothing)
{
    EXPECT_EQ(Gamepad_ParseDatabase("# one\r\n#two\n\n"), 0);
    EXPECT_EQ(Gamepad_ParseDatabase(Gamepad_BuiltinDatabase()), 47);
    // These are the bytes behind a row's 32 hex digits, two digits to a byte in the order written:
    // 79 00 06 00, six zero bytes, then the letters.
    const uint8_t guid[16] = {0x79, 0x00, 0x06, 0x00, 0, 0, 0, 0, 0, 0, 'P', 'I', 'D', 'V', 'I', 'D'};
    const GamepadMapping* found = Gamepad_FindMapping(guid);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->name, "Standard Pad 46") << "two rows share this GUID: the later one hides the earlier";
    // The count is of rows stored, whatever their platform: the Linux row counts and "nocomma"
    // does not. That is why the list below holds 47 + 1 = 48 rows although the lookup passes over
    // the Linux one.
    EXPECT_EQ(Gamepad_ParseDatabase("790006000000000000005049444b5644,Linux Only,platform:Linux,a:b0\n"
                                    "nocomma\n"),
              1);
    const uint8_t other[16] = {0x79, 0x00, 0x06, 0x00, 0, 0, 0, 0, 0, 0, 'P', 'I', 'D', 'K', 'V', 'D'};
    EXPECT_EQ(Gamepad_FindMapping(other), nullptr) << "another platform's row is never attached";
    const std::vector<const GamepadMapping*> all = Gamepad_Database();
    ASSERT_EQ(all.size(), 48u);
    EXPECT_EQ(all.front()->name, "Linux Only");
    EXPECT_TRUE(all.back()->inDatabase);
}

} // namespace
