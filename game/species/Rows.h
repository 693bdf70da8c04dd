// A species written as its numbers: the row of what its Create sets before its parent's Create and of what it sets
// after it, each in the order the Create sets it. Every species' Create is its row; a species with more to do (a
// follower, a light, a start point, a school) adds that in its own handler around the row.
#pragma once

#include "species/Species.h"

#include <array>
#include <concepts>
#include <cstddef>
#include <initializer_list>
#include <span>
#include <string_view>
#include <type_traits>

namespace game::species::rows
{

// How a step sets its member: to the number, to the flag (true unless 0), to random(number), by adding the number to
// what the member holds, to what another member holds, to what another member holds plus the number, to the index of
// an asset or object (bound when the game loads, so read when the step runs), or to irandom(number).
enum class Op : unsigned char
{
    Number,
    Flag,
    Draw,
    Add,
    Copy,
    Offset,
    Index,
    Whole
};

// One member set: `{LUNGE_SPEED, 7.8}`, `{hasPath, false}`, `{PATH, pth_deep_lap}`, `{dataobject, CuddlefishData}`,
// `Draw(target_timer, 1000)`, `Whole(target, 1)`, `Add(depth, -0.001)`, `Copy(target_x, x)`,
// `Offset(max_x, x, 2000)`.
struct Set
{
    pwl::Var* var = nullptr;
    double value = 0;
    Op op = Op::Number;
    pwl::Var* from = nullptr;
    const void* asset = nullptr;
    int32_t (*indexOf)(const void*) = nullptr;

    constexpr Set() = default;
    template <class T>
    requires(std::is_arithmetic_v<T> || std::is_enum_v<T>) constexpr Set(pwl::Var& v, T number) : var(&v)
    {
        if constexpr (std::is_same_v<T, bool>)
        {
            value = number ? 1 : 0;
            op = Op::Flag;
        }
        else
            value = static_cast<double>(number);
    }
    template <class A>
    requires requires(const A& a)
    {
        {
            a.index()
            } -> std::convertible_to<int32_t>;
    }
    constexpr Set(pwl::Var& v, const A& a)
        : var(&v), op(Op::Index), asset(&a),
          indexOf([](const void* p) -> int32_t { return static_cast<const A*>(p)->index(); })
    {
    }
    constexpr Set(pwl::Var& v, double number, Op how) : var(&v), value(number), op(how) {}
};
constexpr Set Draw(pwl::Var& v, double scale)
{
    return {v, scale, Op::Draw};
}
constexpr Set Whole(pwl::Var& v, double most)
{
    return {v, most, Op::Whole};
}
constexpr Set Add(pwl::Var& v, double amount)
{
    return {v, amount, Op::Add};
}
constexpr Set Copy(pwl::Var& v, pwl::Var& from)
{
    Set s{v, 0, Op::Copy};
    s.from = &from;
    return s;
}
constexpr Set Offset(pwl::Var& v, pwl::Var& from, double amount)
{
    Set s{v, amount, Op::Offset};
    s.from = &from;
    return s;
}

// The members one part of a Create sets, in order.
struct Steps
{
    static constexpr size_t kMost = 40;
    std::array<Set, kMost> sets{};
    size_t count = 0;

    constexpr Steps() = default;
    constexpr Steps(std::initializer_list<Set> list)
    {
        for (const Set& s : list)
            sets[count++] = s;
    }
    constexpr const Set* begin() const { return sets.data(); }
    constexpr const Set* end() const { return sets.data() + count; }
    constexpr bool empty() const { return count == 0; }
};
// The steps of a, then those of b.
constexpr Steps operator+(Steps a, const Steps& b)
{
    for (const Set& s : b)
        a.sets[a.count++] = s;
    return a;
}

// The usual first steps: the lunge (start, stop, speed), and the value and experience.
constexpr Steps Lunge(double start, double stop, double lungeSpeed)
{
    return {{LUNGE_RANGE_START, start}, {LUNGE_RANGE_STOP, stop}, {LUNGE_SPEED, lungeSpeed}};
}
// The lunge of a fish that swims no path.
constexpr Steps PathlessLunge(double start, double stop, double lungeSpeed)
{
    return Lunge(start, stop, lungeSpeed) + Steps{{hasPath, false}};
}
constexpr Steps Worth(double value, double xp)
{
    return {{BASE_VALUE, value}, {XP_VALUE, xp}};
}
// The class's constants of a species that sits straight under `Fish`, set before the Fish Create reads them.
constexpr Steps Class(const ClassConstants& c)
{
    return {{game::fish::size, c.size},         {RESPAWN_DELAY, c.respawnDelay}, {limp_frames, c.limpFrames},
            {thrall_frames, c.thrallFrames},    {thrall_force, c.thrallForce},   {thrall_ang_force, c.thrallAngForce},
            {thrall_friction, c.thrallFriction}};
}

// What a Create does before its first step: nothing, set the fish drifting (a random speed on each axis), or tint it
// green-blue at random and then set it drifting.
enum class Start : unsigned char
{
    Still,
    Drift,
    Tinted
};

// The steady fight of many deep fish after their parent's Create: back after 604800 ms, slow to limp and to tire of
// pulling, a pull of 6, 50 stamina, out at night, a deep fish.
constexpr Steps SteadyFight()
{
    return {{RESPAWN_DELAY, 604800}, {limp_frames, 60},      {thrall_frames, 60}, {thrall_force, 6},
            {MAX_STAMINA, 50},       {stayOutAtNight, true}, {deepfish, true}};
}

// A path swimmer's path and pulse (the path on, its slowest speed, the path (an index or the path itself), the
// thrust's speed, phase and count), and the same with the thrust's phase drawn at random(phaseScale).
constexpr Steps PathWith(double minSpeed, const Set& path, double thrustSpeed, const Set& phase, double thrusts)
{
    return {{hasPath, true}, {PATH_MIN_SPEED, minSpeed}, path, {PATH_THRUST_SPEED, thrustSpeed},
            phase,           {PATH_THRUSTS, thrusts}};
}
template <class P>
constexpr Steps Path(double minSpeed, const P& path, double thrustSpeed, double phase, double thrusts)
{
    return PathWith(minSpeed, Set{PATH, path}, thrustSpeed, {PATH_THRUST_PHASE, phase}, thrusts);
}
template <class P>
constexpr Steps DrawnPath(double minSpeed, const P& path, double thrustSpeed, double phaseScale, double thrusts)
{
    return PathWith(minSpeed, Set{PATH, path}, thrustSpeed, Draw(PATH_THRUST_PHASE, phaseScale), thrusts);
}

// The turning fight of the deep medium fish that pull on an elastic line (Snoutfish, Crayfin, Yin and Yang): back in
// twelve hours, quick to limp, never tired of pulling, turned and slowed by the line, a pull of 13, drawn at depth
// -15.
constexpr Steps TurningFight()
{
    return {{RESPAWN_DELAY, 43200000}, {limp_frames, 45},  {thrall_frames, -1}, {thrall_ang_force, 0.017},
            {thrall_friction, 0.9},    {thrall_force, 13}, {depth, -15}};
}

// The fight of the large fish after their parent's Create: never limp, one step of pulling at 2.5, back after the
// delay, 200 stamina.
constexpr Steps HeavyFight(double respawnDelay)
{
    return {
        {limp_frames, -1}, {thrall_frames, 1}, {thrall_force, 2.5}, {RESPAWN_DELAY, respawnDelay}, {MAX_STAMINA, 200}};
}

// The fight of the lit path swimmers (Lumina, Tim): drawn at depth -18.2, never limp, one step of pulling at 5, 50
// stamina, out at night.
constexpr Steps LampFight()
{
    return {{depth, -18.2},    {limp_frames, -1}, {thrall_frames, 1},
            {thrall_force, 5}, {MAX_STAMINA, 50}, {stayOutAtNight, true}};
}

// The fight of the fast path swimmers of the night (Nightfish, Queenfish): back after fifteen minutes, never limp nor
// tired of pulling, a pull of 5, 70 stamina.
constexpr Steps NightFight()
{
    return {{RESPAWN_DELAY, 900000}, {limp_frames, -1}, {thrall_frames, -1}, {thrall_force, 5}, {MAX_STAMINA, 70}};
}

// The nether catches that do not fight (Bird, Worm): back after 604800 ms, limp for good, no pull and no stamina,
// drawn at 0.4, out at night, no deep fish; and, after what is their own, hollow, of the nether, with no true start.
constexpr Steps NetherFight()
{
    return {{RESPAWN_DELAY, 604800}, {limp_frames, 10000}, {thrall_frames, 1},     {thrall_force, 0},
            {MAX_STAMINA, 0},        {image_xscale, 0.4},  {stayOutAtNight, true}, {deepfish, false}};
}
constexpr Steps NetherHome()
{
    return {{hollow, true}, {netherFish, true}, {TRUE_START_X, -1}, {TRUE_START_Y, -1}};
}

// The cave hunters (Bulbeater, Smarty): before their parent's Create a long, fast lunge with no path and their worth;
// after it, and after their own respawn delay, 50 stamina, quick to limp, slow to tire of pulling, nimble, out at
// night, deep fish.
constexpr Steps HunterBefore()
{
    return PathlessLunge(700, 800, 25) + Worth(120000, 8000);
}
constexpr Steps HunterFight()
{
    return {{MAX_STAMINA, 50},      {limp_frames, 5}, {thrall_frames, 120}, {clumsiness_coefficient, 0.1},
            {stayOutAtNight, true}, {deepfish, true}};
}

namespace flyer
{
inline pwl::Var returningToRoot{"returningToRoot"}, WANDER_SPEED{"WANDER_SPEED"}, WANDER_RANGE{"WANDER_RANGE"},
    RETURN_RATE{"RETURN_RATE"}, RETURN_DEADZONE{"RETURN_DEADZONE"};
} // namespace flyer
// The flyers' (the Airy's, the Conpas's) first steps after their drift: a small fish's lunge, no path, their worth and
// the cuddlefish's data object (279); and their fight and wander after their parent's Create.
constexpr Steps FlyerBefore()
{
    return PathlessLunge(60, 65, 7.8) + Worth(500, 250) + Steps{{dataobject, 279}};
}
constexpr Steps FlyerAfter()
{
    using namespace flyer;
    return {{limp_frames, 5},       {thrall_frames, 300},     {thrall_force, 7},   {MAX_STAMINA, 1000},
            {stayOutAtNight, true}, {returningToRoot, false}, {WANDER_SPEED, 0.5}, {WANDER_RANGE, 100},
            {RETURN_RATE, 0.1},     {RETURN_DEADZONE, 10}};
}

struct Row
{
    std::string_view name;
    Start start = Start::Still;
    Steps before, after;
};

// The row of the species in a table (a species with no row is a fault of the game: an unknown name reads as the
// table's first row rather than past it).
const Row& Find(std::span<const Row> table, std::string_view species);

// The drift, and the tint and the drift, of the drifting small fish.
void Drift(pwl::Instance& self);
void TintAndDrift(pwl::Instance& self);
// Sets the steps' members, in order.
void Assign(pwl::Instance& self, const Steps& steps);

// The row's start and its steps before the parent's Create.
void Begin(pwl::Instance& self, const Row& row);
// The whole Create of a species that does nothing beyond its row.
inline void CreateFromRow(pwl::Instance& self, const Row& row)
{
    Begin(self, row);
    pwl::inherited();
    Assign(self, row.after);
}

} // namespace game::species::rows

// The Create of an object whose Create is its row alone.
#define SPECIES_ROW_CREATE(object, row)                                                                                \
    PWL_EVENT(object, Create, 0)                                                                                       \
    {                                                                                                                  \
        game::species::rows::CreateFromRow(self, row);                                                                 \
    }
