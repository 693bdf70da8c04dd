// The rows of the open-sea species of the fifth and sixth runs, and the Creates that are their row alone.
#include "species/SeaTables.h"

#include <array>
#include <cmath>

namespace game::species::sea
{
namespace
{
// Holds each species' numbers as two sets of fields, one written before the parent's Create and
// one after it, and turns a set into assignment steps on an instance. A Create looks its species
// up by name with Row; ToSteps then walks the column table, which ties each field to the game
// variable it fills. A field is a plain double, so a single table can carry numbers, flags, a mark
// for "leave alone" (NaN) and a mark for "draw at random" (infinity). The Creates at the end
// either apply their row as it stands or add a line or two after it, and the light carriers and
// roamers take their rows from here too.
constexpr double T = 1, F = 0;
// These go into the dataObject field, for species whose data object is set by the row: Skiggle
// takes the first of its kind after the parent's Create, Dire_Trillow and Chaw take theirs before
// it.
constexpr double kCuddlefishData = 279, kKingfishData = 283;

// Fields of a path swimmer, before its parent's Create.
constexpr Fields Pather(double start, double stop, double lungeSpeed, double path, double minSpeed, double thrustSpeed,
                        double phase, double thrusts, double value, double xp)
{
    // The arguments are positional and all doubles, so a swapped pair compiles without complaint.
    // Angle's 500, 800, 2.5, 34, 2.5, 7.5, 0, 3 reads as lunge range 500 to 800, lunge speed 2.5,
    // path 34, minimum speed 2.5, thrust speed 7.5, phase 0 and 3 thrusts. Path 0 is a real path,
    // as the Spinefish shows; it is hasPath, not the path number, that says whether there is one.
    return {.lungeStart = start,
            .lungeStop = stop,
            .lungeSpeed = lungeSpeed,
            .hasPath = T,
            .path = path,
            .pathMinSpeed = minSpeed,
            .pathThrustSpeed = thrustSpeed,
            .pathThrustPhase = phase,
            .pathThrusts = thrusts,
            .value = value,
            .xp = xp};
}
// Fields of a fish that swims no path, before its parent's Create.
constexpr Fields Drifter(double start, double stop, double lungeSpeed, double value, double xp)
{
    // hasPath is given as F rather than left out, so the step list really assigns false. The path
    // fields are not named here and keep the defaults that Fields gives them.
    return {.lungeStart = start, .lungeStop = stop, .lungeSpeed = lungeSpeed, .hasPath = F, .value = value, .xp = xp};
}
// The fight fields of a hooked fish, after its parent's Create (kNo leaves one alone).
constexpr Fields Fight(double respawn, double limp, double thrall, double force, double maxStamina,
                       double clumsiness = kNo)
{
    // Only kNo leaves a variable untouched. A -1 is an ordinary value and is written: Hamahed's
    // Fight(86400000, -1, -1, 2.5, 300) sets both frame counts to -1, while the kNo that opens
    // Angle's Fight leaves its respawn delay as the parent's Create set it.
    return {.respawnDelay = respawn,
            .limpFrames = limp,
            .thrallFrames = thrall,
            .thrallForce = force,
            .maxStamina = maxStamina,
            .clumsiness = clumsiness};
}
// Lays the scale and the two habits over a set made by Fight. The set is taken by value, so the
// changes land in a copy and that copy is returned.
constexpr Fields With(Fields f, double xscale, double stayOut, double deep = kNo)
{
    // All three are overwritten without a test, kNo included, so a scale or flag set on the
    // argument beforehand is lost. Apply With first and make further edits to its result, as the
    // Rana and Ghost rows do.
    f.xscale = xscale;
    f.stayOutAtNight = stayOut;
    // With deep left at its default kNo, deepfish gets no step; passing F instead would assign
    // false.
    f.deepfish = deep;
    return f;
}

// Each row gives the name, a flag, the fields written before the parent's Create and the fields
// written after it. A field in both sets ends with the later value, and a value the parent's
// Create would overwrite belongs in the second set. Names are matched letter for letter, and the
// first row doubles as the fallback of Row, so a row put ahead of it changes that fallback.
// Designated fields must be named in the order in which Fields declares them, or the row does not
// compile.
const std::array kRows = {
    // ---- The fifth run ----
    SpeciesRow{"Swordfish",
               false,
               Drifter(0, 0, 20, 180000, 11000),
               {.respawnDelay = 14400000,
                .limpFrames = 30,
                .thrallFrames = -1,
                .thrallForce = 13,
                .thrallAngForce = 0.025,
                .thrallFriction = 0.6,
                .maxStamina = 800,
                .stayOutAtNight = T,
                .deepfish = T,
                .displaySize = 4}},
    SpeciesRow{"Cave_Shark",
               false,
               Drifter(950, 1500, 30, 800000, 30000),
               {.respawnDelay = 259200000,
                .limpFrames = -1,
                .thrallFrames = -1,
                .thrallForce = 25,
                .maxStamina = 400,
                .stayOutAtNight = T,
                .deepfish = T,
                .displaySize = 4,
                .depth = -18.4}},
    SpeciesRow{"Angle", false, Pather(500, 800, 2.5, 34, 2.5, 7.5, 0, 3, 27000, 8000),
               Fight(kNo, 20, 300, 5, 250, 0.992)},
    SpeciesRow{"Sassy", false, Pather(60, 65, 7.8, 35, 2.5, 7.5, 0, 8, 850, 1500),
               With(Fight(kNo, 120, 45, 8, 50), kNo, kNo, T)},
    SpeciesRow{"Skiggle",
               true,
               Drifter(200, 500, 7.2, kNo, kNo),
               {.value = 24000,
                .xp = 8000,
                .dataObject = kKingfishData,
                .respawnDelay = 900000,
                .thrallForce = 8,
                .clumsiness = 0.992}},
    SpeciesRow{"Dire_Trillow",
               true,
               {.lungeStart = 45,
                .lungeStop = 55,
                .lungeSpeed = 7.8,
                .hasPath = F,
                .value = 18000,
                .xp = 4000,
                .dataObject = kCuddlefishData},
               Fight(86400000, 60, -1, 20, 200)},
    SpeciesRow{"Purdy", false, Pather(60, 65, 8.2, 33, 2.5, 7.5, 0, 8, 125000, 16000),
               []
               {
                   // Neither Fight nor With takes sleepUnderChasm, so the row is built by a lambda
                   // called on the spot, which edits a local copy. F here writes false, which
                   // differs from leaving the field at kNo.
                   Fields f = Fight(kNo, 120, 45, 8, 50);
                   f.sleepUnderChasm = F;
                   return f;
               }()},
    SpeciesRow{"Hue", false, Pather(60, 65, 7.8, 32, 2.5, 7.5, 0, 8, 22000, 8000), Fight(kNo, 120, 45, 8, 50)},
    SpeciesRow{"Sea_Jeepy", false, Pather(60, 65, 6.5, 31, 2.5, 7.5, 0, 8, 16500, 12000),
               []
               {
                   Fields f = Fight(kNo, 120, 45, 8, 50);
                   f.sleepUnderChasm = F;
                   return f;
               }()},
    SpeciesRow{"Casper", false, Pather(500, 1000, 8, 30, 2.5, 7.5, 0, 8, 80000, 12000),
               []
               {
                   Fields f = Fight(kNo, 120, 45, 8, 50, 0.992);
                   f.sleepUnderChasm = F;
                   return f;
               }()},
    SpeciesRow{"Blissy",
               false,
               Pather(60, 65, 9, 29, 1, 10, 0.98, 24, 12000, 2500),
               {.respawnDelay = 210000, .clumsiness = 0.1, .stayOutAtNight = F}},
    SpeciesRow{"Wombler",
               false,
               Pather(150, 800, 4, 26, 0.01, 5, 0.98, 2, 18000, 2500),
               {.respawnDelay = 210000, .clumsiness = 0.992, .stayOutAtNight = F}},
    SpeciesRow{"Bo",
               false,
               Pather(280, 350, 7.5, 28, 0.01, 5, 0.98, 2, 160000, 10000),
               {.clumsiness = 0.92, .stayOutAtNight = F, .sleepUnderChasm = F}},
    SpeciesRow{"Cavin",
               false,
               Drifter(100, 105, 13.5, 60000, 10000),
               {.clumsiness = 0.5, .stayOutAtNight = T, .deepfish = T, .fearless = F}},
    SpeciesRow{"Yellowjack",
               false,
               Pather(200, 250, 16, 8, 0.01, 5, 0.98, 2, 2200, 1500),
               {.respawnDelay = 210000, .clumsiness = 0, .stayOutAtNight = T, .fearless = T}},
    SpeciesRow{"Spinefish",
               false,
               Pather(300, 350, 25, 0, 0.01, 5, 0.98, 2, 4500, 1500),
               {.respawnDelay = 210000, .clumsiness = 0.9, .stayOutAtNight = T, .fearless = F}},
    SpeciesRow{"Dragon_Fish", false, Pather(250, 300, 16, 9, 1, 18, 0.8, 2, 120000, 5000),
               Fight(14400000, 5, 120, 16, 350, 0.2)},
    SpeciesRow{"Hamahed", false, Drifter(150, 165, 12, 150000, 15000),
               []
               {
                   // Built by hand rather than through With, since this row also needs a display
                   // size and a depth and leaves the scale alone.
                   Fields f = Fight(86400000, -1, -1, 2.5, 300);
                   f.stayOutAtNight = T;
                   f.displaySize = 4;
                   f.depth = -18.4;
                   return f;
               }()},

    // ---- The sixth run ----
    SpeciesRow{"Sodafish", false, Pather(95, 200, 8.5, 25, 4, 8, 0.75, 2, 1500000, 15000),
               Fight(210000, 15, 120, 20, kNo, 0.8)},
    SpeciesRow{"Crystalfish", false, Pather(60, 65, 10.2, 5, 0.5, 10, 0.9, 3, 500000, 50000),
               With(Fight(604800, 15, 120, 7, 500), 0.4, T, T)},
    SpeciesRow{"Jackfish", false, Pather(300, 310, 5, 65, 0.5, 10, 0.9, 3, 12000, 8000),
               With(Fight(604800, 60, 60, 6, 50), 0.35, T, T)},
    SpeciesRow{"Babyjaw", false, Drifter(150, 160, 7, 24000, 4000), With(Fight(43200000, 45, 40, kNo, kNo), 0.4, T)},
    SpeciesRow{"Chaw",
               true,
               {.hasPath = F, .value = 500, .xp = 500, .dataObject = kCuddlefishData},
               {.lungeStart = 7000,
                .lungeStop = 15000,
                .lungeSpeed = 6,
                .limpFrames = 30,
                .thrallFrames = -1,
                .thrallForce = 5,
                .maxStamina = 30,
                .clumsiness = 0.9,
                .xscale = 0.35,
                .yscale = 0.35,
                .stayOutAtNight = T,
                .fearless = F}},
    SpeciesRow{"Swisher", true, Drifter(60, 65, 15, 9000, 1000), With(Fight(kNo, 30, -1, 5, 30), 0.4, T)},
    SpeciesRow{"Gnawer", true, Drifter(120, 140, 7.25, 6000, 500), With(Fight(kNo, 30, -1, 5, 30), 0.4, T)},
    SpeciesRow{"Rana", true, Drifter(150, 160, 5, 9000, 1000),
               []
               {
                   // The lunge speed is set twice on purpose of order: 5 stands while the parent's
                   // Create runs, then 4.5 replaces it and is what the Rana swims with.
                   Fields f = With(Fight(kNo, 30, -1, 5, 30), 0.4, T);
                   f.lungeSpeed = 4.5;
                   return f;
               }()},
    SpeciesRow{"Snuggler", true, Drifter(60, 65, 8.25, 1400, 500), With(Fight(kNo, 30, -1, 5, 30), 0.3, T)},
    SpeciesRow{"Glacier",
               false,
               Pather(320, 340, 7, 68, 0.01, 5, 0.98, 2, 145500, 15000),
               {.respawnDelay = 210000, .clumsiness = 0.1, .stayOutAtNight = T, .deepfish = T}},
    SpeciesRow{"Bitterfish", false, Pather(320, 340, 12, 63, 3, 5, 0.5, 2, 3000, 1500),
               With(Fight(43200000, 45, 40, kNo, kNo, 0.97), 0.4, T)},
    SpeciesRow{"Furrow", false, Pather(400, 440, 6, 70, 5, 45, 0.5, 4, 12000, 2000),
               With(Fight(43200000, 45, 40, kNo, kNo), 0.4, T)},
    SpeciesRow{"Yellowjaw", false, Drifter(150, 160, 9, 5000, 150), With(Fight(43200000, 45, 40, kNo, kNo), 0.4, T)},
    SpeciesRow{"Slimey", false, Drifter(140, 160, 16, 14000, 3000),
               With(Fight(43200000, 45, 40, kNo, kNo, 0.98), 0.4, T)},
    SpeciesRow{"Ghast", false, Pather(600, 640, 9.5, 63, 3, 5, 0.5, 2, 30000, 4000),
               With(Fight(43200000, 45, 40, kNo, kNo, 0.98), 0.4, T, T)},
    SpeciesRow{"Lamby", false, Drifter(1000, 1100, 10, 18000, 5000),
               With(Fight(43200000, 45, 40, kNo, kNo, 0.999), 0.4, T, T)},
    SpeciesRow{"Goldbeard", false, Drifter(100, 110, 12, 250000, 15000),
               With(Fight(43200000, 45, 40, kNo, kNo), 0.4, T)},
    SpeciesRow{"Thistle", false, Pather(100, 110, 10, 62, 0.1, 10, 0.9, 15, 90000, 5000),
               With(Fight(14400000, -1, 1, 2.5, 200), 0.4, T)},
    SpeciesRow{"Piercer", false, Pather(5000, 10000, 10, 71, 5, 90, 0.9, 8, 80000, 4000),
               With(Fight(14400000, -1, 1, 2.5, 200, 0.999), 0.4, T)},
    SpeciesRow{"Geiger", false, Pather(100, 110, 10, 72, 8, 12, 0.5, 2, 60000, 8500),
               With(Fight(14400000, -1, 1, 2.5, 200), 0.4, T)},
    SpeciesRow{"Germ", false, Pather(100, 110, 10, 72, 8, 12, 0.5, 2, 220000, 15000),
               With(Fight(14400000, -1, 1, 2.5, 200), 0.4, T, T)},
    SpeciesRow{"Ghost", false, Drifter(60, 80000, 5.5, 100000, 500),
               []
               {
                   // The two thrall fields have no parameter in Fight, so they are added after
                   // With has returned its copy.
                   Fields f = With(Fight(86400000, -1, -1, 2.8, 200), 0.5, T);
                   f.thrallAngForce = 0.017;
                   f.thrallFriction = 0.9;
                   return f;
               }()},
    SpeciesRow{"Lampis", false, Pather(800, 1100, 20, 74, 1, 10, kDraw, 3, 250000, 20000),
               With(Fight(14400000, -1, 1, 2.5, 200, 0.999), 0.4, T, T)},
    SpeciesRow{"Mamo", false, Drifter(150, 165, 5.5, 15000, 1000), With(Fight(1200000, -1, 1, 0, 10), kNo, T, T)},
};

// Ties one field of a row to the variable it fills. A field added to Fields reaches no instance
// until it has a column here.
struct Column
{
    // A pointer to member, so the same column reads its field from either the before set or the
    // after set.
    double Fields::*field;
    // Only the address is kept; the variable itself is not read until ToSteps builds a step from
    // it.
    pwl::Var* var;
    // True where the variable takes a boolean, so that 1 and 0 in the row are stored as true and
    // false and not as numbers.
    bool flag;
};
// ToSteps adds steps in this order, whatever order a row names its fields in. Flags are marked
// true in the last member: hasPath, stayOutAtNight, sleepUnderChasm, deepfish and fearless.
const std::array kColumns = {
    Column{&Fields::lungeStart, &LUNGE_RANGE_START, false},
    Column{&Fields::lungeStop, &LUNGE_RANGE_STOP, false},
    Column{&Fields::lungeSpeed, &LUNGE_SPEED, false},
    Column{&Fields::hasPath, &hasPath, true},
    Column{&Fields::path, &PATH, false},
    Column{&Fields::pathMinSpeed, &PATH_MIN_SPEED, false},
    Column{&Fields::pathThrustSpeed, &PATH_THRUST_SPEED, false},
    Column{&Fields::pathThrustPhase, &PATH_THRUST_PHASE, false},
    Column{&Fields::pathThrusts, &PATH_THRUSTS, false},
    Column{&Fields::value, &BASE_VALUE, false},
    Column{&Fields::xp, &XP_VALUE, false},
    Column{&Fields::dataObject, &dataobject, false},
    Column{&Fields::respawnDelay, &RESPAWN_DELAY, false},
    Column{&Fields::limpFrames, &limp_frames, false},
    Column{&Fields::thrallFrames, &thrall_frames, false},
    Column{&Fields::thrallForce, &thrall_force, false},
    Column{&Fields::thrallAngForce, &thrall_ang_force, false},
    Column{&Fields::thrallFriction, &thrall_friction, false},
    Column{&Fields::maxStamina, &MAX_STAMINA, false},
    Column{&Fields::clumsiness, &clumsiness_coefficient, false},
    Column{&Fields::xscale, &image_xscale, false},
    Column{&Fields::yscale, &image_yscale, false},
    Column{&Fields::stayOutAtNight, &stayOutAtNight, true},
    Column{&Fields::sleepUnderChasm, &sleepUnderChasm, true},
    Column{&Fields::deepfish, &deepfish, true},
    Column{&Fields::fearless, &fearless, true},
    Column{&Fields::displaySize, &display_size, false},
    Column{&Fields::depth, &depth, false},
};
} // namespace

// Returns a reference into the table, which lives as long as the program, so callers may hold it
// without copying.
const SpeciesRow& Row(std::string_view species)
{
    // A linear search in which the first match wins, so a second row under the same name would
    // never be found.
    for (const SpeciesRow& row : kRows)
        if (row.name == species) return row;
    // Every species that asks has a row; an unknown name reads as the first row rather than past the table.
    return kRows.front();
}

// Translates one set of fields. Swordfish's before set, for example, yields lunge start 0, stop 0
// and speed 20, hasPath false, then value 180000 and xp 11000; its zeros are written like any
// other number.
rows::Steps ToSteps(const Fields& fields)
{
    rows::Steps steps;
    for (const Column& c : kColumns)
    {
        const double v = fields.*c.field;
        // This test has to come first: NaN compares unequal to 0, so an unset flag would otherwise
        // be assigned true.
        if (std::isnan(v)) continue;
        // Infinity asks for a random draw with an upper argument of 1 in place of a fixed value.
        // Lampis uses it for its thrust phase. It is tested ahead of the flag case, where infinity
        // would simply turn into true.
        if (std::isinf(v))
            steps = steps + rows::Steps{rows::Draw(*c.var, 1)};
        else if (c.flag)
            steps = steps + rows::Steps{{*c.var, v != 0}};
        else
            steps = steps + rows::Steps{{*c.var, v}};
    }
    return steps;
}

} // namespace game::species::sea

// ---- The species whose Create is their row alone ----
// (The huge fish of the fifth run, the Swordfish, Cave_Shark and Hamahed, have their rows here; their Creates come
// with their own handlers and their class.)
#define SEA_ROW_CREATE(object)                                                                                         \
    PWL_EVENT(object, Create, 0)                                                                                       \
    {                                                                                                                  \
        game::species::sea::CreateFromRow(self, #object);                                                              \
    }
// The macro turns the object's name into the row's name, so the two must be spelled alike. A
// species whose Create is written elsewhere, such as Glacier or Slimey, must not be listed here as
// well, or its event would be defined twice.
SEA_ROW_CREATE(Angle)
SEA_ROW_CREATE(Sassy)
SEA_ROW_CREATE(Skiggle)
SEA_ROW_CREATE(Purdy)
SEA_ROW_CREATE(Hue)
SEA_ROW_CREATE(Sea_Jeepy)
SEA_ROW_CREATE(Casper)
SEA_ROW_CREATE(Bo)
SEA_ROW_CREATE(Dragon_Fish)
SEA_ROW_CREATE(Crystalfish)
SEA_ROW_CREATE(Jackfish)
SEA_ROW_CREATE(Rana)
SEA_ROW_CREATE(Snuggler)
SEA_ROW_CREATE(Bitterfish)
SEA_ROW_CREATE(Furrow)
SEA_ROW_CREATE(Thistle)
SEA_ROW_CREATE(Germ)
#undef SEA_ROW_CREATE

// ---- The species that add to their row ----

// The Blissy sets its early fields through the event's other instance, which a Create's other is: the fish itself.
PWL_EVENT(Blissy, Create, 0)
{
    using namespace game::species::sea;
    // The row is fetched directly because its two sets go to different instances here, which the
    // shared CreateFromRow call leaves no room for.
    const SpeciesRow& row = Row("Blissy");
    // These must be in place before the inherited Create runs: the lunge range 60 to 65, path 29
    // and its thrust numbers.
    Assign(other, row.before);
    pwl::inherited();
    // Written last, so the respawn delay of 210000, the clumsiness of 0.1 and the false
    // stayOutAtNight stand over anything the parent set.
    Assign(self, row.after);
}

// The Wombler starts at the beginning of its path, not where the Fish Create put it.
PWL_EVENT(Wombler, Create, 0)
{
    using namespace game::species;
    sea::CreateFromRow(self, "Wombler");
    // Has to follow the row's Create, which runs the parent's and would otherwise replace this
    // position.
    self[path_position] = 0;
}

namespace game::species::sea
{
namespace
{
pwl::Sprite kYellowjackHalloween{"spr_Yellowjack_Halloween", 343, 4};
} // namespace
} // namespace game::species::sea
PWL_DECLARE_SCRIPT(is_it_halloween)

// Made at Halloween, the Yellowjack wears its Halloween look for good; made before, it keeps its own.
PWL_EVENT(Yellowjack, Create, 0)
{
    using namespace game::species;
    sea::CreateFromRow(self, "Yellowjack");
    // Asked once, at creation, and after the row's Create, so the parent's Create cannot put
    // another sprite over it.
    if (is_it_halloween()) self[sprite_index] = sea::kYellowjackHalloween.index();
}

// The Spinefish takes its start point again after the path has started.
PWL_EVENT(Spinefish, Create, 0)
{
    using namespace game::species;
    sea::CreateFromRow(self, "Spinefish");
    // Read after the row's Create, so x and y include any move made while it ran; read earlier,
    // they would give the spot where the fish was spawned.
    self[start_x] = self[x];
    self[start_y] = self[y];
}
