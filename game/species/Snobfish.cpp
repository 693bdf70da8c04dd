// The Snobfish: a small free swimmer that keeps company above its station. It follows a Nightfish met within
// 100 pixels (by day it trails one that has drawn away), and weighs any other companion against its standard: one
// worth no more pushes it off, one worth more draws it in and raises the standard. Loneliness lowers the standard
// step by step. Besides, it shies from the nearest medium and large fish and is pulled towards a start point that
// wanders with it, within its range of its true start.
#include "species/Rows.h"
#include "environment/Environment.h"
#include "fish/schools/Schools.h"
#include "species/Species.h"

namespace game::species
{
namespace
{
using game::fish::schools::FishLarge;
using game::fish::schools::FishMedium;
using game::fish::schools::forceScalar;
using game::fish::schools::HomePull;
using game::fish::schools::instance_nearest;
using game::fish::schools::nearest;
using game::fish::schools::PushFromSlots;

pwl::Object FishSmall{"FishSmall", 8}, Nightfish{"Nightfish", 76}, CuddlefishData{"CuddlefishData", 279};
pwl::Var bro{"bro"}, nightbro{"nightbro"}, loneliness{"loneliness"}, ai_value_target{"ai_value_target"},
    ai_wander_range{"ai_wander_range"}, range{"range"}, target_angle{"target_angle"}, isVisible{"isVisible"};

constexpr double kSurface = 1294, kLeftEdge = 1000, kNearBank = 1100, kCompany = 100, kLonelyRange = 500;

// Where the Snobfish stands aside while it looks for the nearest other small fish, far outside any room.
constexpr double kAsideX = -31000000017.0, kAsideY = -47000000029.0;

// What the Snobfish knows of its companion: nothing when `bro` names no instance in play.
struct Companion
{
    bool present = false;
    pwl::Value object, x, y, state, value;
};
Companion ReadCompanion(const pwl::Value& who)
{
    if (who <= 0) return {};
    for (pwl::Instance& it : pwl::with(who))
        return {true, it[object_index], it[x], it[y], it[state], it[BASE_VALUE]};
    return {};
}

// The nearest small fish other than the Snobfish itself (noone when it is the only one).
pwl::Value NearestOtherSmallFish(pwl::Instance& self)
{
    const pwl::Value px = self[x], py = self[y];
    self[x] = kAsideX;
    self[y] = kAsideY;
    pwl::Value found = instance_nearest(px, py, FishSmall.index());
    self[x] = px;
    self[y] = py;
    if (found == self[id]) found = pwl::noone;
    return found;
}

void Add(pwl::Instance& self, const pwl::Value& m, const pwl::Value& d)
{
    self[hspeed] += lengthdir_x(m, d);
    self[vspeed] += lengthdir_y(m, d);
}

// The company step: a lost companion is replaced by the nearest other small fish, a Nightfish within reach becomes
// the companion, and the companion pushes or pulls by its worth.
void Company(pwl::Instance& self)
{
    Companion mate = ReadCompanion(self[bro]);
    if (self[bro] > 0 && !mate.present) self[bro] = -1; // gone from play: no companion
    if (mate.present && (mate.object != Nightfish.index() || mate.state == fs_hooked || mate.state == fs_caught ||
                         mate.state == fs_dead || mate.state == fs_bombed))
    {
        self[bro] = NearestOtherSmallFish(self);
        mate = ReadCompanion(self[bro]);
    }
    if (!mate.present || mate.object != Nightfish.index())
    {
        self[nightbro] = instance_nearest(self[x], self[y], Nightfish.index());
        if (self[nightbro] > 0)
        {
            const Companion night = ReadCompanion(self[nightbro]);
            if (night.present && point_distance(self[x], self[y], night.x, night.y) < kCompany)
            {
                self[bro] = self[nightbro];
                mate = night;
            }
        }
    }
    self[range] = mate.present ? point_distance(self[x], self[y], mate.x, mate.y) : pwl::Value(kLonelyRange);
    if (self[range] < 0.1) self[range] = 0.1;
    if (!mate.present) return;
    if (mate.value <= self[ai_value_target] && mate.object != Nightfish.index())
    {
        self[dir] = point_direction(mate.x, mate.y, self[x], self[y]);
        Add(self, 2 * kLonelyRange / self[range], self[dir]);
    }
    else
    {
        self[dir] = point_direction(self[x], self[y], mate.x, mate.y);
        Add(self, 20 * self[range] / kLonelyRange, self[dir]);
        self[loneliness] = 0;
        if (pwl::Library::random(1) > 1.0 / 15) self[ai_value_target] = mate.value + 10000;
    }
}

const rows::Row kSnobfishRow{"Snobfish", rows::Start::Tinted,
                             rows::PathlessLunge(60, 65, 7.8) + rows::Worth(50, 250) +
                                 rows::Steps{{dataobject, CuddlefishData}},
                             rows::Steps{{limp_frames, 30},
                                         {thrall_frames, -1},
                                         {thrall_force, 5},
                                         {MAX_STAMINA, 30},
                                         {ai_wander_range, 10000},
                                         {ai_value_target, 10000},
                                         {loneliness, 0},
                                         {stayOutAtNight, true},
                                         {bro, -1},
                                         {deepfish, true}}};
} // namespace
} // namespace game::species

SPECIES_ROW_CREATE(Snobfish, game::species::kSnobfishRow)

// The swim step: lunge check, shying and home pull, bounds, trailing a Nightfish by day, the company step on one frame
// in fifteen, loneliness, and the start point moved to where the fish is (kept within its range and below the surface).
PWL_EVENT(Snobfish, User, 0)
{
    using namespace game::species;
    fish_lunge(0, 0, 0, 0, 0);
    // The row is found first: inside a visit of it, self would be the row.
    pwl::Instance row;
    for (pwl::Instance& it : pwl::with(self[dataobject]))
    {
        row = it;
        break;
    }
    if (row)
    {
        if (self[isVisible])
        {
            row[nearest][0] = instance_nearest(self[x], self[y], FishMedium.index());
            row[nearest][1] = instance_nearest(self[x], self[y], FishLarge.index());
            PushFromSlots(self, row);
        }
        HomePull(self, row, self[start_x], self[start_y], 1);
    }
    self[hspeed] = self[hspeed] * 0.99;
    self[vspeed] = self[vspeed] * 0.99;
    if (self[speed] > 10) self[speed] = 10;
    if (self[speed] < 1) self[speed] += 0.1;
    if (self[y] < kSurface) self[vspeed] += 1;
    if (self[x] < kLeftEdge) self[hspeed] += 1;

    const Companion mate = ReadCompanion(self[bro]);
    if (mate.present && mate.object == Nightfish.index() &&
        point_distance(self[x], self[y], mate.x, mate.y) > kCompany && !game::environment::Flag(is_it_night()))
    {
        self[hspeed] += (mate.x - self[x]) * 0.05;
        self[vspeed] += (mate.y - self[y]) * 0.05;
        if (pwl::Library::random(1) < 0.1) self[speed] = self[speed] / 2;
        if (pwl::Library::random(1) < 0.04)
        {
            self[direction] -= 40;
            if (pwl::Library::random(1) > 0.5) self[direction] += 20;
            self[speed] = self[speed] * 2;
        }
        self[speed] = self[speed] * 0.95;
    }

    if (pwl::Library::random(1) < 1.0 / 15) Company(self);

    self[loneliness] += 1;
    if (self[loneliness] > 30 + 30 * (100000 / self[ai_value_target]))
    {
        self[loneliness] = 0;
        self[ai_value_target] -= 1000;
        if (self[ai_value_target] < 1) self[ai_value_target] = 1;
    }

    self[hspeed] = self[hspeed] * 0.95;
    self[vspeed] = self[vspeed] * 0.95;
    if (self[speed] < 3) self[speed] = 3;
    // It follows its Nightfish and its company down to the seabed, where the reef's rock lies beside the seabed's,
    // out across the sea to the night chasm's walls, and in to the bank, whose rocks no step of its own steers off (its
    // push from the shore starts at x 1000, left of the face of the rock under the bank).
    using game::fish::behaviour::BackOutOfRocks;
    BackOutOfRocks(self, {&game::fish::behaviour::SeabedRock, &game::fish::behaviour::ReefRock,
                          &game::fish::behaviour::ChasmWall});
    if (self[x] < kNearBank) BackOutOfRocks(self, {&game::fish::behaviour::BankRock, &game::fish::behaviour::Bank});

    self[start_x] = self[x];
    self[start_y] = self[y];
    if (point_distance(self[TRUE_START_X], self[TRUE_START_Y], self[start_x], self[start_y]) > self[ai_wander_range])
    {
        self[dir] = point_direction(self[TRUE_START_X], self[TRUE_START_Y], self[start_x], self[start_y]);
        self[start_x] = self[TRUE_START_X] + lengthdir_x(self[ai_wander_range], self[dir]);
        self[start_y] = self[TRUE_START_Y] + lengthdir_y(self[ai_wander_range], self[dir]);
    }
    if (self[start_y] < kSurface) self[start_y] = kSurface;
}

PWL_EVENT(Snobfish, User, 1)
{
    pwl::inherited();
}

// Returning: the swim step's home pull does it, unless a full reset is asked.
PWL_EVENT(Snobfish, User, 2)
{
    using namespace game::species;
    if (self[full_reset])
        pwl::inherited();
    else
        self[state] = fs_onpath;
}

PWL_EVENT(Snobfish, User, 3)
{
    using namespace game::species;
    if (self[isDragging]) self[target_angle] = -45;
    pwl::inherited();
}

// The bite: it drags at once.
PWL_EVENT(Snobfish, User, 7)
{
    using namespace game::species;
    self[isDragging] = true;
    self[target_angle] = 0;
    pwl::inherited();
}

// Seen whenever it keeps company with a Nightfish.
PWL_EVENT(Snobfish, User, 12)
{
    using namespace game::species;
    if (self[bro] > 0)
    {
        const Companion mate = ReadCompanion(self[bro]);
        if (mate.present && mate.object == Nightfish.index())
        {
            self[isVisible] = true;
            return;
        }
    }
    pwl::inherited();
}
