// The late large species that steer after target fish: Conga (fast, darting, speed-limited in its night hide),
// Gupper (pulled down), Swaller (random kicks), Lemonback (kept west of x 18500), Santu (under a sloping ceiling) and
// Gorbon (the class as it is). Each bites with its trail, fights along it and returns by the one test.
#include "species/Late.h"

namespace game::species::late
{
namespace
{
pwl::Var y_cap{"y_cap"};

constexpr LateCreate kConga{130, 180, 25, 8800, 3500, 60, -1, 12, 14400000, 140, false},
    kGupper{240, 280, 8, 16000, 4000, 60, -1, 12, 14400000, 200, true},
    kSwaller{240, 280, 8, 16000, 5000, 60, -1, 12, 14400000, 200, false},
    kLemonback{240, 280, 8, 64000, 15000, 120, 10, 12, 14400000, 400, true},
    kSantu{240, 280, 8, 16000, 5000, 60, -1, 12, 14400000, 300, true},
    kGorbon{240, 280, 8, 11000, 500, 60, -1, 12, 14400000, 200, true};

constexpr double kSlowKick = 5, kCongaDart = 1.1, kCongaSearch = 1.0 / 90, kSwallerKick = 1.0 / 30,
                 kLemonbackEdge = 18500, kLemonbackPush = 0.2, kGupperSink = 0.1;

// A late species' row: the class's before and after its parent's Create, then what is its own.
constexpr rows::Row LateRow(std::string_view name, const LateCreate& c, const rows::Steps& own)
{
    return {name, rows::Start::Still, LateBeforeSteps(c), LateAfterSteps(c) + own};
}
// The Conga chases slowly and keeps its speed; the Gupper keeps above its start and to its stretch of the sea, the
// Swaller to its band; the Gorbon's home box is a thousand about where it is made.
const rows::Row kCongaRow = LateRow("Conga", kConga,
                                    {{avoid_large_range, 50},
                                     {avoid_large_force, 0.1},
                                     {max_speed, 25},
                                     {min_speed, 15},
                                     {drag_coefficient, 0.9997},
                                     {chase_rate, 0.0002},
                                     {chase_drag, 0.998}});
const rows::Row kGupperRow = LateRow(
    "Gupper", kGupper,
    {{stayOutAtNight, true}, {v_correct, 3}, {h_correct, 5}, rows::Copy(min_y, y), {min_x, 9200}, {max_x, 12200}});
const rows::Row kSwallerRow =
    LateRow("Swaller", kSwaller, {{stayOutAtNight, true}, {v_correct, 3}, {min_y, 2750}, {max_y, 2900}});
const rows::Row kLemonbackRow = LateRow("Lemonback", kLemonback, {{stayOutAtNight, true}});
const rows::Row kSantuRow = LateRow("Santu", kSantu, {{stayOutAtNight, true}});
const rows::Row kGorbonRow = LateRow("Gorbon", kGorbon, {{stayOutAtNight, true}, {v_correct, 5}, {h_correct, 5}});
} // namespace
} // namespace game::species::late

// ---- Conga ----

SPECIES_ROW_CREATE(Conga, game::species::late::kCongaRow)

// The class's steering; slow sideways it darts on, and without a target it now and then makes for the furthest Conga.
PWL_EVENT(Conga, User, 0)
{
    using namespace game::species::late;
    pwl::inherited();
    if (abs(self[hspeed]) < kSlowKick) self[hspeed] *= kCongaDart;
    if (self[target] < 0 && random(1) < kCongaSearch) self[target] = fish_target_furthest_fish_optimized(Conga.index());
    // Darting after the furthest Conga across the sea it meets the rocks that are no walls to the class's wall
    // avoidance (it swam into the breakable rock at 22000 7400): from them it turns back.
    TurnBackFromTheRocks(self);
}

// The night hide with a speed limit that grows with the depth below 5000 (a Conga the cat holds sinks a little
// faster instead).
PWL_EVENT(Conga, User, 15)
{
    using namespace game::species::late;
    pwl::inherited();
    if (HeldByCat(self))
    {
        if (self[y] > 5000 && self[vspeed] > 0.5) self[vspeed] += 0.01;
    }
    else if (self[y] < 5000)
    {
        if (self[speed] > 2) self[speed] = 2;
    }
    else
    {
        const pwl::Value depthRange = pwl::builtin(game::fish::behaviour::room_height) - 5000;
        const pwl::Value limit = 2 + 20 * clamp((self[y] - 5000) / depthRange, 0, 1);
        if (self[speed] > limit) self[speed] = limit;
    }
    if (self[y] < 3000 && self[speed] > 10) self[speed] = 10;
    if (self[speed] > 40) self[speed] = 40;
}

PWL_EVENT(Conga, User, 2)
{
    game::species::late::OneTestReturn(self);
}

PWL_EVENT(Conga, User, 3)
{
    game::species::late::LateFight(self);
    pwl::inherited();
}

PWL_EVENT(Conga, User, 7)
{
    game::species::late::TrailBite(self, game::species::late::kCongaBite);
}

// ---- Gupper ----

SPECIES_ROW_CREATE(Gupper, game::species::late::kGupperRow)

PWL_EVENT(Gupper, User, 0)
{
    using namespace game::species::late;
    pwl::inherited();
    self[vspeed] += kGupperSink;
}

PWL_EVENT(Gupper, User, 2)
{
    game::species::late::OneTestReturn(self);
}

PWL_EVENT(Gupper, User, 3)
{
    game::species::late::LateFight(self, true);
    pwl::inherited();
}

PWL_EVENT(Gupper, User, 7)
{
    game::species::late::TrailBite(self, game::species::late::kGupperBite);
}

// ---- Swaller ----

SPECIES_ROW_CREATE(Swaller, game::species::late::kSwallerRow)

// Slow sideways, a kick of 5 either way now and then.
PWL_EVENT(Swaller, User, 0)
{
    using namespace game::species::late;
    pwl::inherited();
    if (abs(self[hspeed]) < kSlowKick && random(1) < kSwallerKick) self[hspeed] += (2 * irandom(1) - 1) * kSlowKick;
}

// ---- Lemonback ----

SPECIES_ROW_CREATE(Lemonback, game::species::late::kLemonbackRow)

// Held west of x 18500, then the class's steering. Its trail plays no part in its fight (the inherited one).
PWL_EVENT(Lemonback, User, 0)
{
    using namespace game::species::late;
    if (self[x] > kLemonbackEdge) self[hspeed] -= kLemonbackPush;
    pwl::inherited();
    // Chasing its targets it goes down to the seabed under the reef; from its rocks, no walls to the class's wall
    // avoidance, it turns back.
    game::fish::behaviour::BackOutOfRock(self, game::fish::behaviour::SeabedRock);
}

PWL_EVENT(Lemonback, User, 2)
{
    game::species::late::OneTestReturn(self);
}

PWL_EVENT(Lemonback, User, 7)
{
    game::species::late::TrailBite(self, game::species::late::kLemonbackBite);
}

// ---- Santu ----

SPECIES_ROW_CREATE(Santu, game::species::late::kSantuRow)

// Under a ceiling that sinks 150 for every 1000 to the right of x 18500 (at 3200 there); a Santu that did not move
// is shaken loose.
PWL_EVENT(Santu, User, 0)
{
    using namespace game::species::late;
    pwl::inherited();
    self[y_cap] = 3200 + 600 * (self[x] - 18500) * 0.00025;
    if (self[y] < self[y_cap])
        self[y] = self[y_cap];
    else if (self[y] < self[y_cap] + 100)
        self[vspeed] += 1;
    else
        self[vspeed] = clamp(self[vspeed], -2, 2);
    if (self[x] == self[xprevious] && self[y] == self[yprevious])
    {
        self[speed] = 5;
        self[vspeed] += 2;
        self[y] -= 10;
    }
    // Chasing the nearest late fish it crosses the breakable rocks' water below its ceiling (it swam into the rock at
    // 20000 7000): from the rocks that are no walls it turns back.
    TurnBackFromTheRocks(self);
}

// ---- Gorbon ----

PWL_EVENT(Gorbon, Create, 0)
{
    using namespace game::species::late;
    rows::CreateFromRow(self, kGorbonRow);
    self[min_y] = max(1394, self[y] - 1000);
    rows::Assign(self, {rows::Offset(max_y, y, 1000), rows::Offset(min_x, x, -1000), rows::Offset(max_x, x, 1000)});
}

PWL_EVENT(Gorbon, User, 0)
{
    pwl::inherited();
}

// ---- The late species that fight through late_fish_hooked_event ----

LATE_TRAILER(Swaller, kSwallerBite)
LATE_TRAILER(Santu, kSantuBite)
LATE_TRAILER(Gorbon, kGorbonBite)

PWL_EVENT(Swaller, User, 2)
{
    game::species::late::OneTestReturn(self);
}

PWL_EVENT(Santu, User, 2)
{
    game::species::late::OneTestReturn(self);
}

PWL_EVENT(Gorbon, User, 2)
{
    game::species::late::OneTestReturn(self);
}
