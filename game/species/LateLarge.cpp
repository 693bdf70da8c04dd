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
} // namespace
} // namespace game::species::late

// ---- Conga ----

PWL_EVENT(Conga, Create, 0)
{
    using namespace game::species::late;
    LateBefore(self, kConga);
    pwl::inherited();
    LateAfter(self, kConga);
    self[avoid_large_range] = 50;
    self[avoid_large_force] = 0.1;
    self[max_speed] = 25;
    self[min_speed] = 15;
    self[drag_coefficient] = 0.9997;
    self[chase_rate] = 0.0002;
    self[chase_drag] = 0.998;
}

// The class's steering; slow sideways it darts on, and without a target it now and then makes for the furthest Conga.
PWL_EVENT(Conga, User, 0)
{
    using namespace game::species::late;
    pwl::inherited();
    if (abs(self[hspeed]) < kSlowKick) self[hspeed] *= kCongaDart;
    if (self[target] < 0 && random(1) < kCongaSearch) self[target] = fish_target_furthest_fish_optimized(Conga.index());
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

PWL_EVENT(Gupper, Create, 0)
{
    using namespace game::species::late;
    LateBefore(self, kGupper);
    pwl::inherited();
    LateAfter(self, kGupper);
    self[stayOutAtNight] = true;
    self[v_correct] = 3;
    self[h_correct] = 5;
    self[min_y] = self[y];
    self[min_x] = 9200;
    self[max_x] = 12200;
}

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

PWL_EVENT(Swaller, Create, 0)
{
    using namespace game::species::late;
    LateBefore(self, kSwaller);
    pwl::inherited();
    LateAfter(self, kSwaller);
    self[stayOutAtNight] = true;
    self[v_correct] = 3;
    self[min_y] = 2750;
    self[max_y] = 2900;
}

// Slow sideways, a kick of 5 either way now and then.
PWL_EVENT(Swaller, User, 0)
{
    using namespace game::species::late;
    pwl::inherited();
    if (abs(self[hspeed]) < kSlowKick && random(1) < kSwallerKick) self[hspeed] += (2 * irandom(1) - 1) * kSlowKick;
}

// ---- Lemonback ----

PWL_EVENT(Lemonback, Create, 0)
{
    using namespace game::species::late;
    LateBefore(self, kLemonback);
    pwl::inherited();
    LateAfter(self, kLemonback);
    self[stayOutAtNight] = true;
}

// Held west of x 18500, then the class's steering. Its trail plays no part in its fight (the inherited one).
PWL_EVENT(Lemonback, User, 0)
{
    using namespace game::species::late;
    if (self[x] > kLemonbackEdge) self[hspeed] -= kLemonbackPush;
    pwl::inherited();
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

PWL_EVENT(Santu, Create, 0)
{
    using namespace game::species::late;
    LateBefore(self, kSantu);
    pwl::inherited();
    LateAfter(self, kSantu);
    self[stayOutAtNight] = true;
}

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
}

// ---- Gorbon ----

PWL_EVENT(Gorbon, Create, 0)
{
    using namespace game::species::late;
    LateBefore(self, kGorbon);
    pwl::inherited();
    LateAfter(self, kGorbon);
    self[stayOutAtNight] = true;
    self[v_correct] = 5;
    self[h_correct] = 5;
    self[min_y] = max(1394, self[y] - 1000);
    self[max_y] = self[y] + 1000;
    self[min_x] = self[x] - 1000;
    self[max_x] = self[x] + 1000;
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
