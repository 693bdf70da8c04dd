// The catalogue screens in the game's own data file: the species screen built from small catalogue tables (entries by
// count, the "???" names of the Huge class, description precedence, completion, hidden entries, display order), the
// scroll model and its controls (spring, wheel, drag, thumb, release), the hat screen built from the hat table (worn
// hat first, found hats in display order, completion) and the hat rows' click actions (buy, sell, refusals); the
// engine's `with` and parent-object writes the screens rely on, and a picture of a tab on OpenGL.
#include "Base/GamePaths.h"
#include "Compat/CompatWorld.h"

#include "Drawing/Draw_State.h"
#include "Graphics/VertexBuilder.h"
#include "Host/Gpu/null/NullGpu.h"
#include "Input/IO_Input.h"
#include "Object/Object_Main.h"
#include "Run/Run_Window.h"
#include "Texture/Texture_Blob.h"
#include "VM/VM_With.h"
#include "Variable/Variable_Access.h"
#include "Variable/Variable_Names.h"
#include "pwl/pwl.h"
#include "support/Files.h"

// The hat script that puts a hat on (declared as a function only: other files of these tests declare it too).
RValue* pwl_Script_gear_equip(QoObjectBase* self, QoObjectBase* other, RValue* result, int argc, RValue** args);
// The game's instance_create (at the object's own depth), the way the catalogue icon opens its screen.
RValue* pwl_Script_instance_create(QoObjectBase* self, QoObjectBase* other, RValue* result, int argc, RValue** args);

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

using namespace compat_test;

namespace catalog_test
{

std::vector<uint8_t> GameBytes()
{
    return test_files::ReadBytes(PW_DATA_WIN);
}

// The row height of a species entry (its background sprite).
constexpr double kRow = 120;

class CatalogScreenTest : public Run
{
  public:
    // A species of the tables: one column of each table.
    struct Entry
    {
        const char* name;
        int32_t object, count, life;
        bool hide = false, exotic = false;
        double pop = 100, max_pop = 100;
    };

  protected:
    // The game on the null device (the picture test starts it in the offscreen window).
    virtual bool StartGame() { return Start(GameBytes()); }
    void SetUp() override
    {
        Run::SetUp();
        ASSERT_TRUE(StartGame());
        Builtin("room_goto", nullptr, {Builtin("asset_get_index", nullptr, {"NewWorld"})});
        Frames(2);
        Builtin("instance_destroy", nullptr, {Obj("Fish")});
        Builtin("instance_destroy", nullptr, {Obj("Message")});
        Frames(1);
        m_data = First("CatalogData");
        m_hats = First("GearData");
        m_keeper = First("Keeper");
        ASSERT_TRUE(m_data && m_hats && m_keeper);
    }

    static int32_t Obj(const char* name) { return Object_Find(name); }
    static CInstance* First(const char* object, int32_t n = 0)
    {
        const pwl::Value id = Builtin("instance_find", nullptr, {Obj(object), n});
        return id.real() > 0 ? Instance_Find(id.int32()) : nullptr;
    }
    static int32_t Count(const char* object) { return Builtin("instance_number", nullptr, {Obj(object)}).int32(); }
    static double Real(CInstance* i, const char* name) { return Get(i, name).real(); }
    static pwl::Value At(const pwl::Value& array, int32_t k) { return Builtin("array_get", nullptr, {array, k}); }
    static pwl::Value List(const std::vector<pwl::Value>& items)
    {
        pwl::Value a = Builtin("array_create", nullptr, {int32_t(items.size()), 0});
        for (size_t k = 0; k < items.size(); ++k)
            Builtin("array_set", nullptr, {a, int32_t(k), items[k]});
        return a;
    }
    static void User(CInstance* i, int32_t n) { Builtin("event_perform", i, {7, 10 + n}); }
    static void Event(CInstance* i, int32_t type, int32_t number) { Builtin("event_perform", i, {type, number}); }

    // The species tables: one column per entry of each class.
    void Tables(const std::vector<std::vector<Entry>>& classes)
    {
        const auto table = [&](auto cell)
        {
            std::vector<pwl::Value> rows;
            for (const std::vector<Entry>& c : classes)
            {
                std::vector<pwl::Value> row;
                for (size_t j = 0; j < c.size(); ++j)
                    row.push_back(cell(c[j], int32_t(j)));
                rows.push_back(List(row));
            }
            return List(rows);
        };
        for (const char* name : {"object", "map", "hide", "exotic", "count", "life", "name", "base_value", "pop",
                                 "max_pop", "desc", "desc_hidden", "desc_seen", "desc_caught", "desc_n", "desc_e"})
        {
            m_saved.emplace_back(name, Get(m_data, name));
            // Kept in the instance too, so that the collector sees them while frames run on the fixture's.
            Set(m_data, (std::string("kept_") + name).c_str(), m_saved.back().second);
        }
        Set(m_data, "object", table([](const Entry& e, int32_t) { return pwl::Value(e.object); }));
        Set(m_data, "map", table([](const Entry&, int32_t j) { return pwl::Value(j); }));
        Set(m_data, "hide", table([](const Entry& e, int32_t) { return pwl::Value(e.hide); }));
        Set(m_data, "exotic", table([](const Entry& e, int32_t) { return pwl::Value(e.exotic); }));
        Set(m_data, "count", table([](const Entry& e, int32_t) { return pwl::Value(e.count); }));
        Set(m_data, "life", table([](const Entry& e, int32_t) { return pwl::Value(e.life); }));
        Set(m_data, "name", table([](const Entry& e, int32_t) { return pwl::Value(e.name); }));
        Set(m_data, "base_value", table([](const Entry&, int32_t j) { return pwl::Value(100 * j); }));
        Set(m_data, "pop", table([](const Entry& e, int32_t) { return pwl::Value(e.pop); }));
        Set(m_data, "max_pop", table([](const Entry& e, int32_t) { return pwl::Value(e.max_pop); }));
        for (const char* text : {"desc", "desc_hidden", "desc_seen", "desc_caught", "desc_n", "desc_e"})
            Set(m_data, text, table([text](const Entry&, int32_t) { return pwl::Value(text); }));
    }
    // The species screen's row of a class and column, or none.
    static CInstance* Row(int32_t size, int32_t column)
    {
        for (int32_t n = 0; CInstance* row = First("CatalogItem", n); ++n)
            if (Real(row, "size") == size && Real(row, "index") == column) return row;
        return nullptr;
    }

    // The game's own tables back, before the catalogue's step runs on them again.
    void Restore()
    {
        for (auto& [name, value] : m_saved)
            Set(m_data, name.c_str(), value);
        m_saved.clear();
    }
    void TearDown() override
    {
        Restore();
        Run::TearDown();
    }

    std::vector<std::pair<std::string, pwl::Value>> m_saved;
    CInstance* m_data = nullptr;
    CInstance* m_hats = nullptr;
    CInstance* m_keeper = nullptr;
};

// Small: ten shown entries, two caught at best life 3 and 5, one at 1, the rest never caught, one not listed; the
// first rows show each description rule. Medium: a hidden caught entry and two caught at life 0. Large: every entry
// hidden. Huge: twelve columns, the Magnalav and Shaku columns 10 and 11.
std::vector<std::vector<CatalogScreenTest::Entry>> Fixture(int32_t small, int32_t medium, int32_t huge)
{
    using E = CatalogScreenTest::Entry;
    std::vector<E> s = {
        {"Caught", small, 3, 3},
        {"Dwindling", small, 3, 5, false, true, 49, 100},
        {"Extinct", small, 3, 1, false, false, 0, 100},
        {"Half", small, -2, -1, false, false, 50, 100},
        {"Seen", small, 0, -1},
    };
    for (int32_t k = 5; k < 9; ++k)
        s.push_back({"Listed", small, -2, -1});
    s.push_back({"Unlisted", small, -1, -1});
    std::vector<E> m = {{"Hidden", medium, 1, 3, true}, {"A", medium, 1, 0}, {"B", medium, 2, 0}};
    std::vector<E> l = {{"Gone", medium, 1, 3, true}, {"Gone too", medium, -2, -1, true}};
    std::vector<E> h;
    for (int32_t k = 0; k < 12; ++k)
        h.push_back({"Huge", huge, k == 0 ? -2 : k == 1 ? 0 : k == 10 ? -2 : k == 11 ? 0 : -1, -1});
    h[10].name = "Magnalav";
    h[11].name = "Shaku";
    return {s, m, l, h};
}

TEST_F(CatalogScreenTest, TheSpeciesScreenListsEntriesByCountWithTheirTextsAndCompletion)
{
    Tables(Fixture(Obj("Swooper"), Obj("Bombat"), Obj("Noctis")));
    CInstance* screen = Make(Obj("Fishalog"));
    ASSERT_TRUE(screen);

    struct Case
    {
        int32_t size, column;
        bool listed;
        const char* name;
        const char* desc;
        double life;
    };
    const Case cases[] = {
        {0, 0, true, "Caught", "desc_caught", 3},
        {0, 1, true, "Dwindling", "desc_n", 3},   // life 5 counts as 3; below half the population
        {0, 2, true, "Extinct", "desc_e", 1},     // population 0
        {0, 3, true, "Half", "desc_hidden", -1},  // exactly half keeps the count's text
        {0, 4, true, "Seen", "desc_seen", -1},    // seen, never caught
        {0, 9, false, nullptr, nullptr, 0},       // count -1: no row
        {1, 0, true, "Hidden", "desc_caught", 3}, // hidden entries get a row all the same
        {3, 0, true, "???", "desc_hidden", -1},   // the Huge class names an entry not yet met "???"
        {3, 1, true, "Huge", "desc_seen", -1},    // a seen Huge entry keeps its name
        {3, 10, true, "???", "desc_hidden", -1},  // Magnalav
        {3, 11, true, "???", "desc_seen", -1},    // Shaku, seen
        {3, 2, false, nullptr, nullptr, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.size) + "/" + std::to_string(c.column));
        CInstance* row = Row(c.size, c.column);
        ASSERT_EQ(row != nullptr, c.listed);
        if (!row) continue;
        EXPECT_EQ(std::string(Get(row, "name").text()), c.name);
        EXPECT_EQ(std::string(Get(row, "desc").text()), c.desc);
        EXPECT_EQ(Real(row, "life"), c.life);
        EXPECT_EQ(Real(row, "image_xscale"), 566) << "a row spans the list";
    }
    EXPECT_EQ(Count("CatalogItem"), 9 + 3 + 2 + 4);

    // (4 + 4 + 2) of 10 x 4; (1 + 1) of 2 x 4; a class with every entry hidden shows 0; Magnalav counted before the
    // build hid it.
    const pwl::Value completion = Get(screen, "fish_completion");
    EXPECT_DOUBLE_EQ(At(completion, 0).real(), 0.25);
    EXPECT_DOUBLE_EQ(At(completion, 1).real(), 0.25);
    EXPECT_DOUBLE_EQ(At(completion, 2).real(), 0);
    EXPECT_EQ(At(Get(screen, "fish_count"), 3).real(), 12);
    EXPECT_TRUE(At(At(Get(m_data, "hide"), 3), 10).real() > 0.5) << "Magnalav hidden from then on";

    // The screen sits from the rods button's resting place, wherever it was made; the base added the reset button
    // and locked the rod.
    CInstance* rods = First("icon_Rods");
    EXPECT_EQ(Real(screen, "x"), Real(rods, "ORIGIN_X") + 40);
    EXPECT_EQ(Real(screen, "y"), Real(rods, "ORIGIN_Y") + 40);
    EXPECT_EQ(Count("icon_Reset"), 1);
    EXPECT_EQ(Real(First("Rod"), "swing_locked"), 1);
    EXPECT_EQ(Count("CatalogTab"), 4);

    // Closing (Backspace's way: every menu destroyed) takes every part and frees the rod.
    Builtin("instance_destroy", nullptr, {Obj("Handler")});
    Restore();
    Frames(1);
    for (const char* part : {"Catalog", "CatalogItem", "CatalogTab", "CatalogUp", "CatalogDown", "CatalogSurface",
                             "CatalogHandle", "icon_Reset"})
        EXPECT_EQ(Count(part), 0) << part;
    EXPECT_EQ(Real(First("Rod"), "swing_locked"), 0);
}

TEST_F(CatalogScreenTest, RowsDrawInDisplayOrderAndOnlyTheOpenTabsShownRowsTakePlaces)
{
    std::vector<std::vector<Entry>> tables = Fixture(Obj("Swooper"), Obj("Bombat"), Obj("Noctis"));
    Tables(tables);
    // Show the Small class's first five columns in reverse display order.
    pwl::Value map = At(Get(m_data, "map"), 0);
    for (int32_t k = 0; k < 5; ++k)
        Builtin("array_set", nullptr, {map, k, 4 - k});
    CInstance* screen = Make(Obj("Fishalog"));
    Event(screen, 8, 0);
    const double top = Real(screen, "y") + Real(screen, "surfy");
    for (int32_t k = 0; k < 5; ++k)
    {
        SCOPED_TRACE(k);
        EXPECT_EQ(Real(Row(0, 4 - k), "y"), top + kRow * k) << "display position k is row k";
    }
    EXPECT_EQ(Real(Row(1, 1), "y"), -1000000) << "another tab's row waits off screen";
    EXPECT_EQ(Real(Row(0, 0), "bone_index"), 3) << "the bones are a species' frame 3";
    EXPECT_EQ(Real(screen, "scroll_height"), kRow * 8) << "nine rows drawn";

    // A tab switch through the base object: the open tab's rows take the places, the hidden one none.
    Set(First("CatalogTab", 2), "image_index", 0);
    for (int32_t n = 0; CInstance* tab = First("CatalogTab", n); ++n)
        if (Real(tab, "index") == 1) User(tab, 0);
    EXPECT_EQ(Real(screen, "selected"), 1);
    Event(screen, 8, 0);
    EXPECT_EQ(Real(Row(1, 0), "y"), -1000000) << "hidden";
    EXPECT_EQ(Real(Row(1, 1), "y"), top);
    EXPECT_EQ(Real(Row(1, 2), "y"), top + kRow);
    EXPECT_EQ(Real(Row(0, 0), "y"), -1000000);
    EXPECT_EQ(Real(Row(1, 1), "bone_index"), 4) << "the Bombat's bones are its frame 4";
}

TEST_F(CatalogScreenTest, PicturesShrinkToTheirBoxAndNeverGrow)
{
    Tables(Fixture(Obj("Swooper"), Obj("Bombat"), Obj("Noctis")));
    CInstance* screen = Make(Obj("Fishalog"));
    CInstance* row = Row(0, 0);
    struct Case
    {
        const char* sprite;
        double scale;
    } const cases[] = {
        {"spr_card", 0.5},        // 400 x 100: the width rules
        {"spr_gear_card", 0.625}, // 90 x 160: the height rules (100 / 160)
        {"spr_EOHBox", 1},        // 64 x 64 fits as it is
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.sprite);
        Set(row, "fish_sprite", Builtin("asset_get_index", nullptr, {c.sprite}));
        Event(screen, 8, 0);
        EXPECT_DOUBLE_EQ(Real(row, "scale"), c.scale);
    }
}

// The engine under the screen: the species screen makes its rows from the last display position to the first, and
// a `with (CatalogItem)` meets them in display order (newest first) except for exactly two instances, which the engine
// visits oldest first; the screen's Draw lays them out in display order however many there are. The shared controls
// write through the parent object `Catalog`, which must reach the open screen.
TEST_F(CatalogScreenTest, RowsDrawInDisplayOrderForAnyCountAndCatalogWritesReachTheScreen)
{
    for (const int32_t rows : {1, 2, 3, 9})
    {
        SCOPED_TRACE(std::to_string(rows) + " rows");
        std::vector<Entry> shown;
        for (int32_t k = 0; k < rows; ++k)
            shown.push_back({"Row", Obj("Swooper"), 1, 3});
        const Entry none{"None", Obj("Swooper"), -1, -1};
        Tables({shown, {none}, {none}, {none}});
        CInstance* screen = Make(Obj("Fishalog"));
        ASSERT_TRUE(screen);
        for (const bool afterFrame : {false, true})
        {
            SCOPED_TRACE(afterFrame ? "after a frame" : "in the frame it opened");
            if (afterFrame)
            {
                Restore(); // the tables' own step reads the game's full tables
                Frames(1);
            }
            ASSERT_EQ(Count("CatalogItem"), rows);
            QoObjectBase* self = screen;
            QoObjectBase* other = screen;
            const RValue target(double(Obj("CatalogItem")));
            WithIterator it;
            std::vector<double> columns;
            if (VM_WithBegin(&it, &self, &other, &target) > 0) do
                    columns.push_back(Real(static_cast<CInstance*>(self), "index"));
                while (VM_WithNext(&it, &self));
            VM_WithEnd(&it, &self, &other);
            std::vector<double> display(static_cast<size_t>(rows), 0.0);
            for (int32_t k = 0; k < rows; ++k)
                display[size_t(k)] = rows == 2 ? 1 - k : k;
            EXPECT_EQ(columns, display) << "newest first, two oldest first";

            Event(screen, 8, 0);
            const double top = Real(screen, "y") + Real(screen, "surfy");
            for (int32_t k = 0; k < rows; ++k)
                EXPECT_EQ(Real(Row(0, k), "y"), top + kRow * k) << "display position " << k << " is row " << k;
        }

        // A write through the parent object reaches the open screen (the one instance under it).
        const RValue scroll(-123.0);
        EXPECT_TRUE(Variable_SetOnTarget(Obj("Catalog"), Variable_Find("scroll_y"), ARRAY_INDEX_NONE, &scroll));
        EXPECT_EQ(Real(screen, "scroll_y"), -123);

        Builtin("instance_destroy", nullptr, {Obj("Handler")});
        Restore();
        Frames(1);
    }
}

// The species screen as a player sees it, in the offscreen window on OpenGL: the Small tab of the fixture tables open
// (its first rows: the caught entry, the exotic dwindling one and the extinct one, each with its picture, name, value
// and description text), the tab bar and "Completion: 25%". Compared with tests/Road/data/catalog-tab.png
// (PW_WRITE_GOLDENS=1 writes it) inside the screen's box: no pixel may differ (one changed letter of a row's text
// changes about 40).
// The catalogue's own texts in the game's tables as the game starts them: every entry carries each kind of text it
// has, its own (no placeholder, none empty, none borrowed from another species), and every text fits the row's
// description box at the description font (330 pixels wide, from 40 pixels below the row's top to its bottom).
// The exceptions are the game's fixed ones: Forebearer's empty texts, Elder Orwellian's endangered copy, the "???"
// placeholders and the default hidden text of the entries without one of their own.
TEST_F(CatalogScreenTest, EveryEntryHasItsOwnTextsAndEachFitsTheRow)
{
    constexpr int32_t kSlots[4] = {63, 66, 58, 17};
    const std::string kUnknown = "???";
    // The entries that write seen, caught or hidden texts of their own (the others show copies and the default).
    struct Own
    {
        int32_t s, k;
        bool seen, caught, hidden;
    };
    constexpr Own kOwn[] = {{0, 41, true, true, true},   {0, 43, true, true, false},  {0, 44, true, true, true},
                            {0, 45, true, true, true},   {0, 46, true, true, true},   {0, 47, false, false, true},
                            {0, 48, true, false, false}, {0, 58, false, true, false}, {0, 60, true, false, false},
                            {1, 39, true, false, true},  {1, 41, true, true, false},  {1, 42, true, true, true},
                            {1, 43, true, true, true},   {1, 46, true, false, true},  {1, 47, true, false, false},
                            {1, 49, true, false, false}, {1, 53, false, true, false}, {1, 56, false, true, false},
                            {1, 59, false, true, false}, {1, 62, false, true, false}, {1, 63, false, false, true},
                            {2, 40, true, true, true},   {2, 41, true, false, false}, {2, 45, true, false, false},
                            {2, 46, true, false, false}, {2, 47, false, true, false}, {3, 10, true, true, true},
                            {3, 11, true, true, true},   {3, 12, true, true, true},   {3, 13, true, true, false},
                            {3, 14, true, true, true},   {3, 15, false, true, false}};
    // Texts the game fixes as "???": normal, endangered, extinct, hidden.
    const std::set<std::tuple<int32_t, int32_t, std::string>> kPlaceholders = {
        {1, 43, "desc"},        {3, 10, "desc"},   {3, 10, "desc_n"}, {3, 10, "desc_e"},
        {3, 11, "desc"},        {3, 11, "desc_n"}, {3, 11, "desc_e"}, {3, 12, "desc"},
        {3, 12, "desc_hidden"}, {3, 13, "desc"},   {2, 52, "desc_n"}};
    const auto own = [&](int32_t s, int32_t k) -> const Own*
    {
        for (const Own& o : kOwn)
            if (o.s == s && o.k == k) return &o;
        return nullptr;
    };
    const auto text = [&](const char* table, int32_t s, int32_t k)
    {
        const pwl::Value v = At(At(Get(m_data, table), s), k);
        return v.is(ValueKind::String) ? std::string(v.text()) : std::string("<not a text>");
    };
    const std::string fallback = text("desc_hidden", 0, 0);
    EXPECT_EQ(fallback.find("???"), std::string::npos);

    Builtin("draw_set_font", nullptr, {Builtin("asset_get_index", nullptr, {"fnt_desc"})});
    const double box =
        Builtin("sprite_get_height", nullptr, {Builtin("asset_get_index", nullptr, {"spr_catalog_row"})}).real() - 40;
    std::map<std::string, std::set<std::string>> owners; // each text and the species that show it
    for (int32_t s = 0; s < 4; ++s)
        for (int32_t k = 0; k < kSlots[s]; ++k)
        {
            const std::string name = text("name", s, k);
            SCOPED_TRACE(name);
            const Own* mine = own(s, k);
            for (const char* table : {"desc", "desc_n", "desc_e", "desc_seen", "desc_caught", "desc_hidden"})
            {
                const std::string t = text(table, s, k);
                const std::string kind = table;
                const bool ownKind = mine && (kind == "desc_seen"     ? mine->seen
                                              : kind == "desc_caught" ? mine->caught
                                              : kind == "desc_hidden" ? mine->hidden
                                                                      : true);
                if (name == "Forebearer" && kind != "desc_hidden")
                {
                    EXPECT_EQ(t, "") << table;
                }
                else if (kPlaceholders.count({s, k, kind}))
                {
                    EXPECT_EQ(t, kUnknown) << table;
                }
                else if (kind == "desc_n" && name == "Elder Orwellian")
                {
                    EXPECT_EQ(t, text("desc", s, k));
                }
                else if (kind == "desc_hidden" && (!ownKind || name == "Rodi" || name == "Lav" || name == "Maize"))
                {
                    EXPECT_EQ(t, fallback);
                }
                else if ((kind == "desc_seen" || kind == "desc_caught") && name == "Ghost")
                {
                    EXPECT_EQ(t, text("desc_e", s, k)) << table << ": the Ghost's while the Torby live";
                }
                else if ((kind == "desc_seen" || kind == "desc_caught") && !ownKind)
                {
                    EXPECT_EQ(t, text("desc", s, k)) << table << " is the copy of the normal text";
                }
                else
                {
                    EXPECT_FALSE(t.empty() || t == kUnknown || t == fallback) << table << ": " << t;
                    EXPECT_EQ(t.find("lives in these waters"), std::string::npos) << table << ": " << t;
                    if (kind != "desc")
                    {
                        EXPECT_NE(t, text("desc", s, k)) << table << " is its own";
                    }
                    owners[t].insert(name);
                }
                if (t.empty() || t == kUnknown) continue;
                const double width = Builtin("string_width_ext", nullptr, {t.c_str(), 14, 330}).real();
                const double height = Builtin("string_height_ext", nullptr, {t.c_str(), 14, 330}).real();
                EXPECT_LE(width, 330) << table << ": " << t;
                EXPECT_LE(height, box) << table << ": " << t;
            }
        }
    for (const auto& [t, species] : owners)
        EXPECT_EQ(species.size(), 1u) << "\"" << t << "\" is shared by " << *species.begin() << " and "
                                      << *species.rbegin();
}

class CatalogPictureTest : public CatalogScreenTest
{
  protected:
    bool StartGame() override
    {
        if (!std::getenv("SDL_VIDEODRIVER")) setenv("SDL_VIDEODRIVER", "offscreen", 1);
        RunTestDriver::Options options;
        options.folder = m_folder;
        options.windowed = true;
        options.ownDevice = true;
        std::string error;
        const bool ok = Driver().Start(GameBytes(), options, error);
        EXPECT_TRUE(ok) << error;
        return ok;
    }
    // The fixture's entries, each class padded to the game's own length with hidden unlisted entries, so that the
    // tables' own step (which reads every species) runs on them while the frames are drawn.
    void PaddedTables()
    {
        std::vector<std::vector<Entry>> tables = Fixture(Obj("Swooper"), Obj("Bombat"), Obj("Noctis"));
        const pwl::Value objects = Get(m_data, "object");
        for (size_t s = 0; s < tables.size(); ++s)
        {
            const pwl::Value original = At(objects, int32_t(s));
            const int32_t length = Builtin("array_length", nullptr, {original}).int32();
            while (int32_t(tables[s].size()) < length)
                tables[s].push_back({"Unlisted", At(original, int32_t(tables[s].size())).int32(), -1, -1, true});
        }
        Tables(tables);
    }
};

TEST_F(CatalogPictureTest, TheSmallTabWithItsRowsAndCompletion)
{
    PaddedTables();
    // Opened as its icon opens it, at the object's own depth (above the water and the rod's line).
    CInstance* screen = Instance_Find(Call(pwl_Script_instance_create, m_keeper, {0, 0, Obj("Fishalog")}).int32());
    ASSERT_TRUE(screen);
    for (int32_t n = 0; n < 40; ++n)
    {
        Window_ProcessMessages();
        Frames(1);
    }
    ASSERT_EQ(Real(screen, "selected"), 0);

    const std::string file = "catalog-tab.png";
    Builtin("screen_save", nullptr, {file.c_str()});
    const std::vector<uint8_t> shot = test_files::ReadBytes(Run_GetSavePrePend() + file);
    ASSERT_FALSE(shot.empty());
    const std::string stored = std::string(PW_ROAD_DATA_DIR) + "/" + file;
    if (const char* w = std::getenv("PW_WRITE_GOLDENS"); w && std::strcmp(w, "1") == 0)
    {
        std::ofstream(stored, std::ios::binary)
            .write(reinterpret_cast<const char*>(shot.data()), std::streamsize(shot.size()));
        return;
    }
    const std::vector<uint8_t> golden = test_files::ReadBytes(stored);
    ASSERT_FALSE(golden.empty()) << stored << " is missing (PW_WRITE_GOLDENS=1 writes it)";
    int32_t w = 0, h = 0, sw = 0, sh = 0;
    uint32_t* got = Image_DecodePNG(shot.data(), shot.size(), w, h, false);
    uint32_t* want = Image_DecodePNG(golden.data(), golden.size(), sw, sh, false);
    ASSERT_TRUE(got && want && w == sw && h == sh);
    // The screen's box in the window (tabs, list, bar and completion), without the animated water beside it.
    constexpr int32_t left = 64, top = 88, right = 548, bottom = 432;
    int32_t differ = 0, lit = 0;
    for (int32_t y = top; y < bottom && y < h; ++y)
        for (int32_t x = left; x < right && x < w; ++x)
        {
            const uint32_t a = got[y * w + x], b = want[y * w + x];
            lit += (a & 0xFFFFFF) != 0;
            for (int shift = 0; shift < 24; shift += 8)
                if ((a >> shift & 255) != (b >> shift & 255))
                {
                    ++differ;
                    break;
                }
        }
    Image_FreePixels(got);
    Image_FreePixels(want);
    EXPECT_GT(lit, 0);
    EXPECT_LE(differ, 0) << "pixels that differ from " << stored;
    if (differ > 0)
        std::ofstream(stored.substr(0, stored.size() - 4) + "-actual.png", std::ios::binary)
            .write(reinterpret_cast<const char*>(shot.data()), std::streamsize(shot.size()));
}

// A tab with no row to show (the fixture's Large class holds hidden entries only) shows the list's own opaque well over
// the whole list area, not the game through the panel's translucent backdrop.
TEST_F(CatalogPictureTest, ATabWithNoRowsShowsTheListsWellNotTheGame)
{
    PaddedTables();
    CInstance* screen = Instance_Find(Call(pwl_Script_instance_create, m_keeper, {0, 0, Obj("Fishalog")}).int32());
    ASSERT_TRUE(screen);
    Set(screen, "selected", 2);
    // The start's pop-up message rests over the list's right end: it goes.
    Builtin("instance_destroy", nullptr, {Obj("Message")});
    for (int32_t n = 0; n < 40; ++n)
    {
        Window_ProcessMessages();
        Frames(1);
    }
    const std::string file = "catalog-empty-tab.png";
    Builtin("screen_save", nullptr, {file.c_str()});
    const std::vector<uint8_t> shot = test_files::ReadBytes(Run_GetSavePrePend() + file);
    int32_t w = 0, h = 0;
    uint32_t* got = Image_DecodePNG(shot.data(), shot.size(), w, h, false);
    ASSERT_TRUE(got);
    // The list area in the window (the screen's box is 64 to 548 across, 88 to 432 down), a few pixels in from its
    // edges and below the rod's line, which crosses its top; the well is the game's slate, #203447.
    constexpr int32_t left = 72, top = 140, right = 516, bottom = 354;
    int32_t off = 0, seen = 0;
    for (int32_t y = top; y < bottom && y < h; ++y)
        for (int32_t x = left; x < right && x < w; ++x, ++seen)
        {
            const uint32_t p = got[y * w + x];
            off += std::abs(int(p & 255) - 0x20) > 3 || std::abs(int(p >> 8 & 255) - 0x34) > 3 ||
                   std::abs(int(p >> 16 & 255) - 0x47) > 3;
        }
    Image_FreePixels(got);
    EXPECT_GT(seen, 0);
    EXPECT_EQ(off, 0) << "pixels of the list area that are not its well";
}

// A lost list surface comes back at the screen's own size (the list keeps its whole area); closing the screen frees it.
TEST_F(CatalogScreenTest, ALostListSurfaceComesBackAtTheScreensSizeAndClosingFreesIt)
{
    Tables(Fixture(Obj("Swooper"), Obj("Bombat"), Obj("Noctis")));
    CInstance* screen = Make(Obj("Fishalog"));
    Builtin("surface_free", nullptr, {Get(screen, "csurf")});
    Event(screen, 8, 0);
    const pwl::Value surface = Get(screen, "csurf");
    ASSERT_TRUE(Builtin("surface_exists", nullptr, {surface}).real() > 0.5);
    EXPECT_EQ(Builtin("surface_get_width", nullptr, {surface}).real(), 566);
    EXPECT_EQ(Builtin("surface_get_height", nullptr, {surface}).real(), 295);
    EXPECT_EQ(Real(screen, "scroll_height"), kRow * 8) << "the list drawn into it";
    Builtin("instance_destroy", nullptr, {Get(screen, "id")});
    EXPECT_FALSE(Builtin("surface_exists", nullptr, {surface}).real() > 0.5);
}

// The frames of its species' picture a row draws, in order, read off the recording device: the textured quads inside
// the picture's box, each matched to the frame whose place on its texture page holds it.
TEST_F(CatalogScreenTest, RowsDrawTheirPictureFramesByBestLifeAndSize)
{
    struct Case
    {
        const char* species;
        int32_t size, count, life;
        std::vector<int32_t> frames;
    } const cases[] = {
        {"Swooper", 0, 0, -1, {0}},   // never caught: the whole fish only (a silhouette)
        {"Swooper", 0, 2, 3, {0}},    // whole
        {"Swooper", 0, 2, 5, {0}},    // a best life above 3 counts as 3
        {"Swooper", 0, 2, 2, {3, 1}}, // small: partly eaten over its bones
        {"Swooper", 0, 2, 0, {3, 3}}, // bare bones, drawn twice
        {"Swooper", 2, 2, 2, {1}},    // large: no bones under it
        {"Bombat", 1, 2, 2, {4, 2}},  // the Bombat's bones are its frame 4
        {"Bombat", 1, 2, 0, {4, 4}},
    };
    Host::NullGpu& gpu = Driver().Gpu();
    gpu.SetRecording(true);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.species) + " size " + std::to_string(c.size) + " life " + std::to_string(c.life));
        std::vector<std::vector<Entry>> tables(4, std::vector<Entry>{{"Other", Obj(c.species), 1, 3, true}});
        tables[size_t(c.size)] = {{"Shown", Obj(c.species), c.count, c.life}};
        Tables(tables);
        CInstance* screen = Make(Obj("Fishalog"));
        Set(screen, "selected", c.size);
        VertexBuilder_Flush();
        gpu.ClearCalls();
        Event(screen, 8, 0);
        VertexBuilder_Flush();

        CInstance* row = Row(c.size, 0);
        ASSERT_TRUE(row);
        const pwl::Value sprite = Get(row, "fish_sprite");
        const double sw = Real(row, "sw") * Real(row, "scale"), sh = Real(row, "sh") * Real(row, "scale");
        const double boxL = 110 - sw / 2 - 1, boxR = 110 + sw / 2 + 1, boxT = kRow / 2 - sh / 2 - 1,
                     boxB = kRow / 2 + sh / 2 + 1;
        const int32_t frameCount = Builtin("sprite_get_number", nullptr, {sprite}).int32();
        std::vector<std::vector<double>> uvs;
        for (int32_t f = 0; f < frameCount; ++f)
        {
            const pwl::Value a = Builtin("sprite_get_uvs", nullptr, {sprite, f});
            uvs.push_back({At(a, 0).real(), At(a, 1).real(), At(a, 2).real(), At(a, 3).real()});
        }
        std::set<Host::GpuId> textured;
        std::vector<TexturedVertex> v;
        for (const Host::NullGpu::Call& call : gpu.Calls())
        {
            if (call.op == Host::NullGpu::Op::CreateVertexLayout && call.b == int64_t(sizeof(TexturedVertex)))
                textured.insert(call.id);
            if (call.op != Host::NullGpu::Op::Draw) continue;
            const Host::NullGpu::Buffer* b = gpu.FindBuffer(call.id);
            const size_t at = size_t(call.c), n = size_t(call.d);
            if (!b || call.b == 0 || at + n * sizeof(TexturedVertex) > b->bytes.size()) continue;
            if (!textured.empty() && !textured.count(Host::GpuId(call.b))) continue;
            const size_t first = v.size();
            v.resize(first + n);
            std::memcpy(&v[first], b->bytes.data() + at, n * sizeof(TexturedVertex));
        }
        std::vector<int32_t> drawn;
        for (size_t q = 0; q + 6 <= v.size(); q += 6)
        {
            float l = v[q].x, r = l, t = v[q].y, btm = t, ul = v[q].u, ur = ul, vt = v[q].v, vb = vt;
            for (size_t k = q; k < q + 6; ++k)
            {
                l = std::min(l, v[k].x), r = std::max(r, v[k].x), t = std::min(t, v[k].y), btm = std::max(btm, v[k].y);
                ul = std::min(ul, v[k].u), ur = std::max(ur, v[k].u), vt = std::min(vt, v[k].v),
                vb = std::max(vb, v[k].v);
            }
            if (l < boxL || r > boxR || t < boxT || btm > boxB) continue;
            constexpr double eps = 1e-5;
            for (int32_t f = 0; f < frameCount; ++f)
                if (ul >= uvs[f][0] - eps && ur <= uvs[f][2] + eps && vt >= uvs[f][1] - eps && vb <= uvs[f][3] + eps)
                {
                    drawn.push_back(f);
                    break;
                }
        }
        EXPECT_EQ(drawn, c.frames);
        Builtin("instance_destroy", nullptr, {Obj("Fishalog")});
        Restore();
        Frames(1);
    }
}

TEST_F(CatalogScreenTest, TheListSpringsBackAndTheControlsPushIt)
{
    Tables(Fixture(Obj("Swooper"), Obj("Bombat"), Obj("Noctis")));
    CInstance* screen = Make(Obj("Fishalog"));
    Event(screen, 8, 0);
    const double height = Real(screen, "scroll_height");
    ASSERT_EQ(height, kRow * 8);
    const auto step = [&] { Event(screen, 3, 0); };

    // Above the top: a tenth pulled back, then halved.
    Set(screen, "scroll_y", 20);
    Set(screen, "scroll_vel", 0);
    step();
    EXPECT_DOUBLE_EQ(Real(screen, "scroll_y"), 18);
    EXPECT_DOUBLE_EQ(Real(screen, "scroll_vel"), -1);
    // Past the end: pulled up.
    Set(screen, "scroll_y", -(height + 10));
    Set(screen, "scroll_vel", 0);
    step();
    EXPECT_DOUBLE_EQ(Real(screen, "scroll_y"), -(height + 9));
    EXPECT_DOUBLE_EQ(Real(screen, "scroll_vel"), 0.5);

    // The wheel moves the list 50 a notch, through the base object.
    Set(screen, "scroll_y", -100);
    Event(First("CatalogUp"), 6, 60);
    EXPECT_EQ(Real(screen, "scroll_y"), -50);
    Event(First("CatalogDown"), 6, 61);
    Event(First("CatalogDown"), 6, 61);
    EXPECT_EQ(Real(screen, "scroll_y"), -150);

    // The thumb's travel follows the list; its length the rest of the bar.
    CInstance* thumb = First("CatalogHandle");
    Event(thumb, 3, 2);
    EXPECT_NEAR(Real(thumb, "ymax"), height * 0.03, 1e-9);
    EXPECT_NEAR(Real(thumb, "image_yscale"), 246 - height * 0.03, 1e-4) << "kept in single precision";
    // A list far longer than the bar keeps a thumb of 8 pixels.
    Set(screen, "scroll_height", 20000);
    Event(thumb, 3, 2);
    EXPECT_NEAR(Real(thumb, "ymax"), 246 - 8, 1e-9);
    EXPECT_NEAR(Real(thumb, "image_yscale"), 8, 1e-4);
    Set(screen, "scroll_height", height);
    Event(thumb, 3, 2);

    // A tab with no shown row: both springs act and the list settles half a row down.
    Set(screen, "selected", 2);
    Event(screen, 8, 0);
    EXPECT_EQ(Real(screen, "scroll_height"), -kRow);
    Set(screen, "scroll_y", 0);
    Set(screen, "scroll_vel", 0);
    for (int32_t n = 0; n < 400; ++n)
        step();
    EXPECT_NEAR(Real(screen, "scroll_y"), kRow / 2, 1e-6);
}

// The drag controls on the game's own tables, the pointer moved between frames with the button up (so only the
// handlers called here act on it).
TEST_F(CatalogScreenTest, DraggingPushesTheListAndTheThumbSetsIt)
{
    CInstance* screen = Make(Obj("Fishalog"));
    CInstance* area = First("CatalogSurface");
    CInstance* thumb = First("CatalogHandle");
    const auto moveTo = [&](int32_t y)
    {
        IO_OnMouseMove(300, y);
        Frames(1);
        return Builtin("device_mouse_y", nullptr, {0}).real();
    };
    // The first held step takes the pointer's place, the next adds its motion to the velocity; a release anywhere
    // ends the drag.
    const double y0 = moveTo(300);
    Set(screen, "scroll_vel", 0);
    Event(area, 6, 4);
    Event(area, 6, 50);
    EXPECT_EQ(Real(screen, "scroll_vel"), 0) << "holding still adds nothing";
    const double moved = moveTo(310) - y0;
    ASSERT_GT(moved, 0);
    Set(screen, "scroll_vel", 0);
    Event(area, 6, 50);
    EXPECT_DOUBLE_EQ(Real(screen, "scroll_vel"), moved);
    Event(area, 6, 56);
    EXPECT_EQ(Real(area, "clicked"), 0);
    EXPECT_EQ(Real(area, "old_y"), -100);
    Event(area, 6, 50);
    EXPECT_DOUBLE_EQ(Real(screen, "scroll_vel"), moved) << "no drag after the release";

    // The thumb dragged 3 pixels down moves the list 100 the other way.
    const double t0 = moveTo(300);
    Event(thumb, 6, 4);
    Event(thumb, 6, 50);
    const double pulled = moveTo(303) - t0;
    Event(thumb, 6, 50);
    EXPECT_NEAR(Real(screen, "scroll_y"), -pulled / 0.03, 1e-9);
    EXPECT_NEAR(pulled, 3, 1) << "one window pixel is about one room pixel";
    Event(thumb, 6, 56);
    EXPECT_EQ(Real(thumb, "clicked"), 0);
}

// Hats found: 0 (worn), 2, 4, 11 (mythic), 25 (never spawns), 1, 6: seven of thirty.
class HatScreenTest : public CatalogScreenTest
{
  protected:
    void Found(std::initializer_list<int32_t> hats)
    {
        pwl::Value unlocked = Get(m_hats, "unlocked");
        for (int32_t k = 0; k < 30; ++k)
            Builtin("array_set", nullptr, {unlocked, k, 0});
        for (int32_t k : hats)
            Builtin("array_set", nullptr, {unlocked, k, 1});
    }
    // Wears hat k as the game does (a new hat instance put on).
    void Wear(int32_t k)
    {
        CInstance* hat = Make(At(Get(m_hats, "gear"), k).int32(), 0, 0);
        Set(hat, "gear_id", k);
        Call(pwl_Script_gear_equip, hat);
    }
    static CInstance* HatRow(int32_t k)
    {
        for (int32_t n = 0; CInstance* row = First("HatalogItem", n); ++n)
            if (Real(row, "index") == k) return row;
        return nullptr;
    }
};

TEST_F(HatScreenTest, TheWornHatComesFirstThenTheFoundHatsInDisplayOrder)
{
    Found({0, 2, 4, 11, 25, 1, 6});
    Wear(4);
    Frames(1);
    const int32_t hats = Count("Gear"), backs = Count("GearBackground");
    CInstance* screen = Make(Obj("Hatalog"));
    ASSERT_TRUE(screen);
    EXPECT_EQ(Real(screen, "hats_found"), 7);
    EXPECT_NEAR(Real(screen, "completion"), 7.0 / 30, 1e-12);
    // The worn hat, then the table's display order without it.
    const pwl::Value rows = Get(screen, "hats"), order = Get(m_hats, "map");
    std::vector<double> want = {4};
    for (int32_t j = 0; j < 30; ++j)
    {
        const int32_t k = At(order, j).int32();
        if (k != 4 && (k == 0 || k == 2 || k == 11 || k == 25 || k == 1 || k == 6)) want.push_back(k);
    }
    for (int32_t n = 0; n < 7; ++n)
    {
        SCOPED_TRACE(n);
        CInstance* row = Instance_Find(At(rows, n).int32());
        ASSERT_TRUE(row);
        EXPECT_EQ(Real(row, "index"), want[size_t(n)]);
        EXPECT_EQ(Real(row, "equipped") > 0.5, n == 0);
        EXPECT_FALSE(Get(row, "name").undefined()) << "the hat's own name";
    }
    Frames(1);
    EXPECT_EQ(Count("Gear"), hats) << "the hats made to read their looks leave nothing behind";
    EXPECT_EQ(Count("GearBackground"), backs);

    // The rows' prices: the worn hat sells at its value, others cost three times theirs, a hat that never spawns
    // once; the mythic one is not available below level 45.
    Event(screen, 8, 0);
    EXPECT_EQ(Real(HatRow(4), "value_scalar"), 3);
    EXPECT_EQ(Real(HatRow(25), "value_scalar"), 1);

    // The shared controls reach the hat screen through the base object as they reach the species screen.
    Set(screen, "scroll_y", 0);
    Event(First("CatalogUp"), 6, 60);
    EXPECT_EQ(Real(screen, "scroll_y"), 50);
    EXPECT_EQ(Real(screen, "scroll_height"), 6 * Real(HatRow(4), "sprite_height")) << "seven rows drawn";
}

// A click on a row: what it costs or pays, which hat is worn after it, what it says, and that it closes the screen.
TEST_F(HatScreenTest, ClicksBuySellOrRefuse)
{
    struct Case
    {
        const char* what;
        int32_t worn, clicked, level;
        double dollars;      // before; -1: the clicked hat's price, -2: one dollar more
        double dollarsAfter; // -1: unchanged
        int32_t wornAfter;
        const char* message; // the pop-up made, or none
        bool closes;
    } const cases[] = {
        {"money equal to the price", -1, 2, 10, -1, -1, -1, "Message_MoreMoney", true},
        {"one dollar more", -1, 2, 10, -2, 1, 2, nullptr, true},
        {"selling the worn hat", 2, 2, 10, 100, 100 + 1500, -1, nullptr, true},
        {"another hat worn", 4, 2, 10, 100000, -1, 4, "Message_AlreadyHat", true},
        {"mythic below its level", -1, 11, 44, 1e6, -1, -1, nullptr, false},
        {"mythic at its level", -1, 11, 45, 1e6, 1e6 - 3 * 18000, 11, nullptr, true},
        {"a hat that never spawns costs its value once", -1, 25, 10, 50001, 1, 25, nullptr, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Builtin("instance_destroy", nullptr, {Obj("Gear")});
        Builtin("instance_destroy", nullptr, {Obj("Message")});
        Frames(1);
        Set(m_keeper, "gear", -1);
        Set(m_keeper, "gear_id", -1);
        Found({0, 2, 4, 11, 25});
        if (c.worn >= 0) Wear(c.worn);
        Set(m_keeper, "level", c.level);
        const double price = At(Get(m_hats, "value"), c.clicked).real() * (c.clicked == 25 ? 1 : 3);
        const double before = c.dollars == -1 ? price : c.dollars == -2 ? price + 1 : c.dollars;
        Set(m_keeper, "dollars", before);
        CInstance* screen = Make(Obj("Hatalog"));
        CInstance* row = HatRow(c.clicked);
        ASSERT_TRUE(row);
        // The row drawn once after a frame under the pointer: it lights up when it may act.
        Set(row, "show_description", true);
        Event(screen, 8, 0);
        User(row, 0);
        Frames(1);
        EXPECT_NEAR(Real(m_keeper, "dollars"), c.dollarsAfter == -1 ? before : c.dollarsAfter, 1e-6);
        EXPECT_EQ(Real(m_keeper, "gear_id"), c.wornAfter);
        for (const char* message : {"Message_MoreMoney", "Message_AlreadyHat"})
            EXPECT_EQ(Count(message), c.message && std::string(c.message) == message ? 1 : 0) << message;
        EXPECT_EQ(Count("Catalog") == 0, c.closes);
        if (c.closes)
        {
            EXPECT_EQ(Count("HatalogItem"), 0);
            EXPECT_EQ(Real(First("Rod"), "swing_locked"), 0) << "the rod is free";
        }
        Builtin("instance_destroy", nullptr, {Obj("Handler")});
        Frames(1);
    }
}

} // namespace catalog_test
