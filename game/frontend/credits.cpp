// The credits rolls that end the game: the swimming cat starts the full roll when it escapes after grabbing a Pellow,
// the short one when it escapes without one or drowns. A roll is placed once at the bottom of view 0 and rises one
// pixel a step for as long as the room lasts; every frame draws all of its lines, centred, from the same layout. The
// short roll leaves out the full roll's eighth entry; only the full roll keeps the cat's breath full.
#include "frontend/FrontEnd.h"

#include <array>

namespace game::frontend
{
namespace
{
pwl::Var cursor{"cursor"}, vspeed{"vspeed"}, breath{"breath"}, MAX_BREATH{"MAX_BREATH"}, fedpowr{"fedpowr"};

// The fonts by line kind: the title, the names and the thanks heading, and every other line.
constexpr int32_t kTitleFont = 0, kNameFont = 1, kLineFont = 2;
// Green, for the thanks name that a green Powerfin lights up.
constexpr int32_t kGreen = 65280;

struct Entry
{
    const char* name;
    std::array<const char*, 3> lines; // nullptr past the entry's last line
};

// The entries of the full roll; the last two are the music credits.
constexpr std::array<Entry, 14> kEntries{{
    {"Ilse Marrowby", {"Lead Developer", nullptr, nullptr}},
    {"Tobin Quarrel", {"Sprite Artist", "Fish and Creature Design", nullptr}},
    {"Wenna Castellow", {"Background Design", "Lighting and Water", nullptr}},
    {"Aldo Fenwright", {"Gameplay Programming", "Fishing and Line Physics", nullptr}},
    {"Marit Oxley", {"Community Manager", "Player Support", nullptr}},
    {"Corwin Abelard", {"Level Design", "Caves and Deep Sea", nullptr}},
    {"Perpetua Lane", {"User Interface", "Menus and Icons", nullptr}},
    {"Hollis Brandeth", {"Swimming Cat Animation", "Endings", nullptr}},
    {"Juno Varga", {"Quality Assurance", "Save Files and Testing", nullptr}},
    {"Rasmus Tilde", {"Quality Assurance", "Save Files and Testing", nullptr}},
    {"Odile Penhallow", {"Sound Design", "Reels, Splashes and Bubbles", nullptr}},
    {"Emrys Calloway", {"Writing", "Catalogue Entries", nullptr}},
    {"The Saltmarsh Quartet", {"Music: Low Tide, Harbour Lights,", "Undertow, The Long Cast", "music.example.org"}},
    {"Fenna Roux", {"Music: Brine Waltz, Lanterns Below,", "Morning on the Pier", nullptr}},
}};
constexpr int32_t kLeftOutOfShortRoll = 7;

constexpr std::array<const char*, 13> kThanks{
    "Ada Winterbourne", "Bram Kettleby",  "Cleo Ashdown",     "Dorian Pell", "Esme Hartigan",
    "Felix Oddmund",    "Greta Morrow",   "Hugo Lanyard",     "Iris Tamsin", "Jasper Wren",
    "Kit Holloway",     "Lena Marchetti", "Milo Fairweather",
};
constexpr int32_t kGreenName = 9;

void Line(pwl::Instance& self, double offset, const char* text)
{
    hud::draw_text(self[x], self[y] + offset, hud::string_hash_to_newline(text));
}

// Centred on view 0, its title at the bottom edge of the view.
void Place(pwl::Instance& self)
{
    self[x] = __view_get(view_selector::x, 0) + __view_get(view_selector::width, 0) * 0.5;
    self[y] = __view_get(view_selector::y, 0) + __view_get(view_selector::height, 0);
    self[vspeed] = -1;
}

void Draw(pwl::Instance& self, bool full)
{
    hud::draw_set_colour(Colors[ui_light]);
    hud::draw_set_font(kTitleFont);
    hud::draw_set_halign(1);
    Line(self, 0, "Brinemoor");
    hud::draw_set_font(kLineFont);
    Line(self, 100, "Designed and built by the Brinemoor crew");
    Line(self, 120, "brinemoor.example.org");
    self[cursor] = 170;
    for (int32_t e = 0; e < int32_t(kEntries.size()); ++e)
    {
        if (!full && e == kLeftOutOfShortRoll) continue;
        const Entry& entry = kEntries[size_t(e)];
        const double at = self[cursor].get().real();
        hud::draw_set_font(kNameFont);
        Line(self, at, entry.name);
        hud::draw_set_font(kLineFont);
        for (size_t l = 0; l < entry.lines.size() && entry.lines[l]; ++l)
            Line(self, at + 30 + 20 * double(l), entry.lines[l]);
        if (e >= int32_t(kEntries.size()) - 2) self[cursor] += 20;
        self[cursor] += 100;
    }
    Line(self, self[cursor].get().real(), "Thanks to all the players that provide");
    Line(self, self[cursor].get().real() + 30, "valuable feedback and bug reports.");
    self[cursor] += 100;
    hud::draw_set_font(kNameFont);
    Line(self, self[cursor].get().real(), full ? "Special Thanks to" : "Special Thanks to:");
    hud::draw_set_font(kLineFont);
    const bool green = static_cast<bool>(Keeper[fedpowr]);
    for (int32_t n = 0; n < int32_t(kThanks.size()); ++n)
    {
        if (n == kGreenName && green) hud::draw_set_colour(kGreen);
        Line(self, self[cursor].get().real() + 30 + 20 * n, kThanks[size_t(n)]);
        if (n == kGreenName && green) hud::draw_set_colour(Colors[ui_light]);
    }
}
} // namespace
} // namespace game::frontend

PWL_EVENT(Credits, Create, 0)
{
    game::frontend::Place(self);
}

// While the full roll runs the cat cannot run out of breath.
PWL_EVENT(Credits, Step, 0)
{
    using namespace game::frontend;
    if (!Exists(BreathBar)) return;
    Write(BreathBar.index(), breath, Read(BreathBar.index(), MAX_BREATH));
}

PWL_EVENT(Credits, Draw, 0)
{
    game::frontend::Draw(self, true);
}

PWL_EVENT(CreditsShort, Create, 0)
{
    game::frontend::Place(self);
}

PWL_EVENT(CreditsShort, Draw, 0)
{
    game::frontend::Draw(self, false);
}
