// The species catalogue screen (Fishalog) and its rows (CatalogItem). The screen builds every row once when it opens,
// from the last size class and display position to the first, and keeps their ids in the order it made them; the
// rows of the open tab draw themselves one below the other into the list surface, newest first, which is display
// order. The Draw walks that list rather than a `with` over the object: a `with` over exactly two instances visits
// them oldest first, which would swap a catalogue of two rows.
// A class's completion is the mean over its shown entries of (best life, capped at 3, + 1) / 4.
#include "catalog/CatalogScreen.h"

namespace game::catalog::screen
{
namespace
{
using fish::x;
using fish::y;
pwl::Var map{"map"}, object{"object"}, hide{"hide"}, exotic{"exotic"}, count{"count"}, name{"name"},
    base_value{"base_value"}, life{"life"}, desc{"desc"}, desc_hidden{"desc_hidden"}, desc_seen{"desc_seen"},
    desc_caught{"desc_caught"}, desc_n{"desc_n"}, desc_e{"desc_e"}, pop{"pop"}, max_pop{"max_pop"},
    showMagnalav{"showMagnalav"}, size{"size"}, fish_sprite{"fish_sprite"}, color{"color"}, alpha{"alpha"},
    max_width{"max_width"}, max_height{"max_height"}, sw{"sw"}, sh{"sh"}, scale{"scale"}, cx{"cx"}, cy{"cy"},
    bone_index{"bone_index"}, sprite_index{"sprite_index"}, desc_height{"desc_height"}, items{"items"},
    item_count{"item_count"};
pwl::Function string_height_ext{"string_height_ext"};

constexpr const char* kUnknown = "???";
// The Huge class, its Magnalav and Shaku columns, and the one species whose bones are frame 4.
constexpr int32_t kHuge = 3, kMagnalav = 10, kShaku = 11, kBombat = 88;
// Where a row that is not shown waits.
constexpr double kAway = -1000000;
// The best life that shows the whole fish.
constexpr double kFullLife = 3;
} // namespace
} // namespace game::catalog::screen

PWL_EVENT(Fishalog, Create, 0)
{
    using namespace game::catalog::screen;
    action_inherited();
    PlaceScreen(self, 40);
    MakeControls(self, {"Small", "Medium", "Large", "Huge"});
    self[selected] = 0;
    self[item_count] = 0;

    const pwl::Value data = Read(game::fish::CatalogData.index(), game::fish::id);
    const pwl::Value objects = pwl::at(data, object), maps = pwl::at(data, map), hides = pwl::at(data, hide),
                     counts = pwl::at(data, count);
    for (int32_t s = array_height_2d(objects).int32() - 1; s >= 0; --s)
    {
        self[i] = s;
        self[fish_count][s] = 0;
        self[fish_total_health][s] = 0;
        for (int32_t n = array_length_2d(objects, s).int32() - 1; n >= 0; --n)
        {
            self[k] = n;
            const pwl::Value col = maps[s][n];
            self[j] = col;
            if (!hides[s][col]) self[fish_count][s] += 1;
            const pwl::Value c = counts[s][col];
            if (c < 0 && c != -2) continue;
            self[item] = Make(CatalogItem, 0, 0);
            self[items][self[item_count]] = self[item];
            self[item_count] += 1;
            for (pwl::Instance& row : pwl::with(self[item]))
            {
                row[image_xscale] = other[surfw];
                row[size] = s;
                row[entry_index] = col;
                row[fish_sprite] = object_get_sprite(objects[s][col]);
                row[base_value] = pwl::at(data, base_value)[s][col];
                row[name] = pwl::at(data, name)[s][col];
                row[desc] = pwl::at(data, desc)[s][col];
                row[desc_height] = -1; // measured when first needed
                row[count] = c;
                row[life] = min(kFullLife, pwl::at(data, life)[s][col]);
                if (s == kHuge)
                {
                    if (row[count] < 0 && col == kMagnalav)
                        for (pwl::Instance& cd : pwl::with(data))
                            cd[hide][kHuge][kMagnalav] = !cd[showMagnalav];
                    if (row[count] < 0) row[name] = kUnknown;
                    if ((col == kMagnalav || col == kShaku) && row[count] == 0) row[name] = kUnknown;
                }
                if (c == -2) row[desc] = pwl::at(data, desc_hidden)[s][col];
                if (c == 0) row[desc] = pwl::at(data, desc_seen)[s][col];
                if (c > 0) row[desc] = pwl::at(data, desc_caught)[s][col];
                const pwl::Value p = pwl::at(data, pop)[s][col];
                if (p < pwl::at(data, max_pop)[s][col] / 2) row[desc] = pwl::at(data, desc_n)[s][col];
                if (p <= 0) row[desc] = pwl::at(data, desc_e)[s][col];
                if (!pwl::at(data, hide)[s][col]) other[fish_total_health][s] += row[life] + 1;
            }
        }
        // A class whose every entry is hidden shows 0 %.
        self[fish_completion][s] = self[fish_count][s] > 0
                                       ? pwl::Value(self[fish_total_health][s] * 0.25 * (1 / self[fish_count][s]))
                                       : pwl::Value(0);
    }
}

PWL_EVENT(Fishalog, Step, 0)
{
    using namespace game::catalog::screen;
    self[x] = self[game::hud::ORIGIN_X] + Read(Keeper.index(), x);
    for (int32_t n = 0; n < 4; ++n)
        Write(self[tab][n], image_index, 0);
    Write(self[tab][self[selected]], image_index, 1);
    ScrollStep(self);
}

// Nothing at all while no species is listed; else the frame, the open tab's rows through the list surface, and its
// completion.
PWL_EVENT(Fishalog, Draw, 0)
{
    using namespace game::catalog::screen;
    if (!game::hud::InMainView() || !game::fish::instance_exists(CatalogItem.index())) return;
    DrawFrame(self);
    BeginList(self);
    for (int32_t n = pwl::Value(self[item_count]).int32() - 1; n >= 0; --n)
        pwl::with(self[items][n], [&] { game::fish::event_user(7); });
    self[scroll_height] = self[py] - self[scroll_y] - Read(CatalogItem.index(), game::hud::sprite_height);
    EndList(self, Catalog[fish_completion][Catalog[selected]]);
}

// One row into the list surface at the cursor, or away off screen when its tab is not open or it is hidden. A species
// not yet caught is a faint silhouette; a caught one is drawn by its best life (partly eaten over its bones for the
// small and medium classes).
PWL_EVENT(CatalogItem, User, 7)
{
    using namespace game::catalog::screen;
    namespace h = game::hud;
    const pwl::Value data = Read(game::fish::CatalogData.index(), game::fish::id);
    if (self[size] != Catalog[selected] || pwl::at(data, hide)[self[size]][self[entry_index]])
    {
        self[x] = kAway;
        self[y] = kAway;
        return;
    }
    const pwl::Value top = Catalog[py];
    self[x] = Read(Catalog.index(), x) + Catalog[surfx];
    self[y] = Read(Catalog.index(), y) + Catalog[surfy] + top;
    const bool caught = self[count] > 0;
    self[color] = caught ? kWhite : kBlack;
    self[alpha] = caught ? 1 : 0.2;
    self[max_width] = 200;
    self[max_height] = self[h::sprite_height] - 20;
    // A species whose object has no sprite shows its texts only.
    const bool pictured = static_cast<bool>(sprite_exists(self[fish_sprite]));
    self[sw] = pictured ? pwl::Value(sprite_get_width(self[fish_sprite])) : pwl::Value(0);
    self[sh] = pictured ? pwl::Value(sprite_get_height(self[fish_sprite])) : pwl::Value(0);
    self[scale] = 1;
    if (self[sw] > self[max_width]) self[scale] = self[max_width] / self[sw];
    if (self[sh] > self[max_height] && self[scale] > self[max_height] / self[sh])
        self[scale] = self[max_height] / self[sh];
    self[cx] = 110;
    self[cy] = self[h::sprite_height] / 2;
    // A row wholly outside the list's window draws nothing there (its layout is kept all the same): a row below it
    // starts past the window's bottom (its name reaches at most a row's height above its top), a row above it ends,
    // description included, before the window's top. The description's wrapped height is measured once.
    const double rowTop = top.real(), rowHeight = pwl::Value(self[h::sprite_height]).real();
    bool outside = rowTop - rowHeight >= pwl::Value(Catalog[surfh]).real();
    if (!outside && rowTop + rowHeight < 0)
    {
        if (self[desc_height] < 0)
        {
            h::draw_set_font(fnt_desc.index());
            self[desc_height] = string_height_ext(h::string_hash_to_newline(self[desc]), 14, 330);
        }
        outside = rowTop + 40 + pwl::Value(self[desc_height]).real() < 0;
    }
    if (outside)
    {
        if (pictured && !(self[life] < 0))
            self[bone_index] = pwl::at(data, object)[self[size]][self[entry_index]] == kBombat ? 4 : 3;
        Catalog[py] = top + self[h::sprite_height];
        return;
    }
    h::draw_sprite_ext(self[sprite_index], 0, 0, top, Catalog[surfw], self[image_yscale], 0, kWhite, 1);
    const auto picture = [&](const pwl::Value& frame)
    {
        const pwl::Value c = self[color];
        draw_sprite_general(self[fish_sprite], frame, 0, 0, self[sw], self[sh], self[cx] - self[sw] * self[scale] * 0.5,
                            top + self[cy] - self[sh] * self[scale] * 0.5, self[scale], self[scale], 0, c, c, c, c,
                            self[alpha]);
    };
    if (pictured && self[life] < 0)
        picture(0);
    else if (pictured)
    {
        self[bone_index] = pwl::at(data, object)[self[size]][self[entry_index]] == kBombat ? 4 : 3;
        if (self[size] < 2 && self[life] < kFullLife) picture(self[bone_index]);
        picture(self[life] >= kFullLife ? pwl::Value(0) : pwl::Value(self[bone_index] - self[life]));
    }
    h::draw_set_font(fnt_small.index());
    h::draw_set_colour(h::Colors[h::ui_dark]);
    h::draw_set_halign(kAlignLeft);
    h::draw_set_valign(kAlignBottom);
    h::draw_text(220, top + 30, h::string_hash_to_newline(self[name]));
    if (pwl::at(data, exotic)[self[size]][self[entry_index]])
    {
        h::draw_set_font(fnt_desc.index());
        h::draw_set_halign(kAlignRight);
        h::draw_text(425, top + 28, h::string_hash_to_newline("[Exotic]"));
        h::draw_set_font(fnt_small.index());
        h::draw_set_halign(kAlignLeft);
    }
    h::draw_text(430, top + 30, h::string_hash_to_newline(number_to_dollar_string(self[base_value])));
    h::draw_set_font(fnt_desc.index());
    h::draw_set_colour(h::Colors[h::ui_dark]);
    h::draw_set_halign(kAlignLeft);
    h::draw_set_valign(kAlignTop);
    h::draw_text_ext(220, top + 40, h::string_hash_to_newline(self[desc]), 14, 330);
    Catalog[py] = top + self[h::sprite_height];
}

// A click counts only inside the list's window, so a row scrolled out of it does not react.
PWL_EVENT(CatalogItem, User, 0)
{
    using namespace game::catalog::screen;
    namespace h = game::hud;
    const game::fish::Place area = game::fish::ReadPlace(CatalogSurface.index());
    const pwl::Value u = (pwl::builtin(mouse_x) - area.x) / Read(CatalogSurface.index(), h::sprite_width);
    const pwl::Value v = (pwl::builtin(mouse_y) - area.y) / Read(CatalogSurface.index(), h::sprite_height);
    if (u >= 0 && u <= 1 && v >= 0 && v <= 1) action_inherited();
}

PWL_EVENT(CatalogItem, Draw, 0) {}
