// The level bar as the real game draws it: the game's own data file in the offscreen window on OpenGL, started on a
// player's slot by day or by night. The fill grows in proportion to the experience the level needs, and the frame
// drawn over it covers none of it: every column the fill reaches shows as fill over the fill's whole height, its last
// one too (a frame over the fill's end makes the bar look full while experience is still missing), the column after
// it shows what lies under the bar, and a full fill ends inside the frame.
#include "Road/RealGame.h"

#include "Drawing/Draw_Surface.h"
#include "Run/Run_TestClock.h"
#include "Variable/Variable_RunState.h"

#include <cstdlib>
#include <memory>
#include <string>

using namespace compat_test;

namespace experience_bar
{

// The pixels a full fill covers: its rectangle, 428 by 20, with the far edges' columns and rows.
constexpr int32_t kFillWidth = 429, kFillHeight = 21;

struct Shown
{
    const char* name;
    const char* utc;
    bool night;
    int32_t level;
    // The slot's experience and what its level needs for the next.
    double experience, needed;
    // The fill's columns: its rectangle reaches 428 x the fill's proportion and takes in its far edge's column, so a
    // column shows once the fill has passed the middle of the one before it.
    int32_t columns;
};
void PrintTo(const Shown& s, std::ostream* out)
{
    *out << s.name;
}

// A spring noon, and minute 55 of the night (which comes past level 16). Level 100, the top, fills its bar with the
// 363400 its table ends on and keeps it full.
constexpr const char *kNoon = "2026-03-10T12:20:00Z", *kNight = "2026-03-10T22:55:00Z";
const Shown kShown[] = {
    {"NinetyNineByDay", kNoon, false, 7, 2970, 3000, 425},
    {"LowByDay", kNoon, false, 7, 300, 3000, 44},
    {"NinetyNineAtNight", kNight, true, 20, 9306, 9400, 425},
    {"AlmostFullAtNight", kNight, true, 20, 9380, 9400, 428},
    {"FullAtTheTopAtNight", kNight, true, 100, 363400, 363400, kFillWidth},
};

struct Rgb
{
    int32_t r = -1, g = -1, b = -1;
    int32_t Distance(const Rgb& o) const { return std::abs(r - o.r) + std::abs(g - o.g) + std::abs(b - o.b); }
};

class ExperienceBar : public road_game::RealGame, public ::testing::WithParamInterface<Shown>
{
  protected:
    void Frame() override
    {
        Window_ProcessMessages();
        Frames(1);
    }

    // The drawn pixels around the fill's box (4 more on every side), the box's top-left at (kPad, kPad).
    static constexpr int32_t kPad = 4, kW = kFillWidth + 2 * kPad, kH = kFillHeight + 2 * kPad;
    struct Around
    {
        std::unique_ptr<uint8_t[]> p;
        Rgb At(int32_t col, int32_t row) const
        {
            const uint8_t* q = p.get() + (size_t(row + kPad) * kW + size_t(col + kPad)) * 4;
            return {q[0], q[1], q[2]};
        }
    };
};

TEST_P(ExperienceBar, TheFrameCoversNoneOfTheFill)
{
    const Shown& s = GetParam();
    const std::string slot = "[Main]\nsaveflag=\"7.000000\"\nloadflag=\"7.000000\"\nlevel=\"" +
                             std::to_string(s.level) + ".000000\"\nexperience=\"" + std::to_string(s.experience) +
                             "\"\ndollars=\"900.000000\"\ngear=\"0.000000\"\n";
    ASSERT_TRUE(EnterTheWorldAt(s.utc, slot, 700, 400));
    ASSERT_EQ(Get(First("Keeper"), "night").real() > 0.5, s.night) << "the world plays at the clock's hour";
    CInstance* bar = First("ExperienceBar");
    ASSERT_NE(bar, nullptr);
    // The bar rolls up to the slot's experience.
    RunUntil([&] { return Get(bar, "experience").real() >= s.experience; }, 600);
    RunUntil([] { return false; }, 3);
    ASSERT_EQ(Get(First("Keeper"), "level").real(), s.level) << "no level came";
    ASSERT_NEAR(Get(bar, "fill_percent").real(), s.experience / s.needed, 1e-9);

    // View 0 draws onto the application surface, which the window shows at its own size: at the view's size, as a
    // player's 1280 x 720 window has it, the view is drawn one to one and the bar's offsets are its place on it.
    const int32_t app = int32_t(g_RunState.applicationSurface);
    ASSERT_TRUE(Surface_Exists(app));
    Builtin("surface_resize", nullptr, {app, 1280, 720});
    RunUntil([] { return false; }, 2);
    ASSERT_EQ(Surface_GetWidth(app), 1280);
    ASSERT_EQ(Surface_GetHeight(app), 720);
    const int32_t left = int32_t(Get(bar, "offset_x").real()), top = int32_t(Get(bar, "offset_y").real());
    Around px{std::make_unique<uint8_t[]>(size_t(kW) * kH * 4)};
    ASSERT_TRUE(Surface_ReadRect(app, left - kPad, top - kPad, kW, kH, px.p.get()));

    // Every pixel of the fill's columns, its top and bottom rows and its last column too, is the fill's colour.
    const Rgb fill = px.At(s.columns / 2, kFillHeight / 2);
    int32_t covered = 0, firstCol = -1, firstRow = -1;
    for (int32_t col = 0; col < s.columns; ++col)
        for (int32_t row = 0; row < kFillHeight; ++row)
            if (px.At(col, row).Distance(fill) > 3 && covered++ == 0) firstCol = col, firstRow = row;
    EXPECT_EQ(covered, 0) << "pixels of the fill drawn over, the first at column " << firstCol << " row " << firstRow
                          << " of " << s.columns << " columns";
    // Past its last column the fill ends: there the bar's trough, or, when it is full, the frame.
    for (int32_t row : {0, kFillHeight / 2, kFillHeight - 1})
        EXPECT_GT(px.At(s.columns, row).Distance(fill), 40) << "row " << row << ": the fill reaches on";
    // Nothing of the fill lies outside its box: the rows above and below it are no fill, its corners' too.
    for (int32_t col : {0, s.columns - 1})
        for (int32_t row : {-1, kFillHeight})
            EXPECT_GT(px.At(col, row).Distance(fill), 40) << "column " << col << " row " << row;
}

INSTANTIATE_TEST_SUITE_P(DayAndNight, ExperienceBar, ::testing::ValuesIn(kShown),
                         [](const ::testing::TestParamInfo<Shown>& i) { return i.param.name; });

} // namespace experience_bar
