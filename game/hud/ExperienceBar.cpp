// The experience and breath bars: one place on the screen, a fixed offset from view 0's corner taken at creation. The
// experience bar shows "Lvl. " and the level, and a bar filling towards the next level (its shown experience rolls
// towards the Keeper's, and a full bar starts the level-up); the breath bar shows "O2" and the swimming cat's breath
// while the cat is in the water.
#include "compat/Compat.h"
#include "hud/Hud.h"
#include "progression/Progression.h"

namespace game::hud
{
namespace
{
using fish::Keeper;
using fish::visible;
using fish::x;
using fish::y;
pwl::Object ExperienceBar{"ExperienceBar", 351}, BreathBar{"BreathBar", 352}, CatSwim{"CatSwim", 649},
    PotEffect_Yellow{"PotEffect_Yellow", 476};
pwl::Font fnt_small{"fnt_small", 2};
pwl::Var max_level{"max_level"}, experienceToLevel{"experienceToLevel"}, experience{"experience"}, level{"level"},
    fill_percent{"fill_percent"}, offset_x{"offset_x"}, offset_y{"offset_y"}, draw_x{"draw_x"}, draw_y{"draw_y"},
    MAX_BREATH{"MAX_BREATH"}, breath{"breath"}, sprite_index{"sprite_index"}, image_index{"image_index"},
    label_level{"label_level"}, label_text{"label_text"};
pwl::Function draw_rectangle{"draw_rectangle"};

constexpr int32_t kBarWidth = 428, kBarHeight = 20, kTopLevel = 100;
// How far the label's tag reaches past its text on either side.
constexpr int32_t kTagPad = 5;
// Experience from level n - 1 to level n for n = 1 to 10; then 400 more a level up to level 31, then 5000 more.
constexpr int32_t kFirstTen[] = {90, 250, 400, 450, 1500, 1500, 3000, 3000, 5000, 5000};

void TakeOffsets(pwl::Instance& self)
{
    self[offset_x] = self[x] - __view_get(view_selector::x, pwl::builtin(view_current));
    self[offset_y] = self[y] - __view_get(view_selector::y, pwl::builtin(view_current));
}

// Both bars: the label right-aligned 10 pixels left of the bar on a dark tag of its own (the bar sits over the
// cliff's strata and the sea, which no light text reads on), the fill, the frame sprite over it.
void DrawBar(pwl::Instance& self, const pwl::Value& text)
{
    const pwl::Value view = pwl::builtin(view_current);
    self[draw_x] = pwl::Library::round(__view_get(view_selector::x, view) + self[offset_x]);
    self[draw_y] = pwl::Library::round(__view_get(view_selector::y, view) + self[offset_y]);
    draw_set_font(fnt_small.index());
    const pwl::Value line = string_hash_to_newline(text);
    draw_set_colour(Colors[ui_dark]);
    draw_rectangle(self[draw_x] - 10 - string_width(line) - kTagPad, self[draw_y] - 1, self[draw_x] - 10 + kTagPad,
                   self[draw_y] + kBarHeight + 1, false);
    draw_set_colour(Colors[ui_light]);
    draw_set_halign(2);
    draw_set_valign(1);
    draw_text(self[draw_x] - 10, self[draw_y] + 10, line);
    draw_rectangle(self[draw_x], self[draw_y], self[draw_x] + kBarWidth * self[fill_percent], self[draw_y] + kBarHeight,
                   false);
    draw_sprite_ext(self[sprite_index], self[image_index], self[draw_x], self[draw_y], 1, 1, 0, kWhite, 1);
}
} // namespace
} // namespace game::hud

PWL_EVENT(ExperienceBar, Create, 0)
{
    using namespace game::hud;
    instance_create(self[x], self[y], BreathBar.index());
    self[max_level] = kTopLevel;
    self[experienceToLevel][0] = 0;
    for (int32_t n = 1; n <= 10; ++n)
        self[experienceToLevel][n] = kFirstTen[n - 1];
    for (int32_t n = 11; n <= 31; ++n)
        self[experienceToLevel][n] = (n - 10) * 400 + 5000;
    for (int32_t n = 32; n <= 101; ++n)
        self[experienceToLevel][n] = (n - 31) * 5000 + 13400;
    TakeOffsets(self);
    self[experience] = 0;
}

PWL_EVENT(ExperienceBar, Step, Normal)
{
    using namespace game::hud;
    self[level] = Keeper[level];
    const pwl::Value stored = Keeper[experience];
    if (self[experience] < stored)
        self[experience] = self[experience] + 1 + (stored - self[experience]) * 0.1;
    else
        self[experience] = stored;
    // A level past the table's end (only a damaged save holds one) reads its last entry: the bar stays full.
    self[fill_percent] = self[experience] / self[experienceToLevel][min(self[level] + 1, kTopLevel + 1)];
    if (self[fill_percent] > 1)
    {
        self[fill_percent] = 1;
        if (Keeper[level] < self[max_level]) levelup();
    }
}

PWL_EVENT(ExperienceBar, Draw, 0)
{
    using namespace game::hud;
    if (!InMainView() || Keeper[hide_ui]) return;
    // The label is made again only when the level differs from the one it was made for (kept on the bar: a value of
    // one run never outlives it).
    const pwl::Value now = self[level], shown = self[label_level];
    const bool same =
        now.raw().Is(ValueKind::Real) && shown.raw().Is(ValueKind::Real) && now.raw().v64 == shown.raw().v64;
    if (!same)
    {
        self[label_text] = pwl::Value("Lvl. ") + string(now);
        self[label_level] = now;
    }
    DrawBar(self, self[label_text]);
}

PWL_EVENT(BreathBar, Create, 0)
{
    using namespace game::hud;
    self[MAX_BREATH] = 50;
    TakeOffsets(self);
    self[breath] = self[MAX_BREATH];
}

PWL_EVENT(BreathBar, Step, Normal)
{
    using namespace game::hud;
    self[MAX_BREATH] = 30 + 10 * floor((max(25, Keeper[level]) - 25) / 3);
    if (game::fish::instance_exists(PotEffect_Yellow.index())) self[breath] = self[MAX_BREATH];
    if (self[breath] > self[MAX_BREATH]) self[breath] = self[MAX_BREATH];
    self[fill_percent] = self[breath] / self[MAX_BREATH];
    if (self[fill_percent] > 1)
        self[fill_percent] = 1;
    else if (self[fill_percent] < 0)
        self[fill_percent] = 0;
    self[visible] = game::fish::instance_exists(CatSwim.index());
}

PWL_EVENT(BreathBar, Draw, 0)
{
    using namespace game::hud;
    if (!InMainView() || (Keeper[hide_ui] && !game::fish::instance_exists(CatSwim.index()))) return;
    DrawBar(self, pwl::Value("O2"));
}
