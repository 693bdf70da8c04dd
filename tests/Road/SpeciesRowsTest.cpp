// What each species' Create leaves on a fish, read back from the game's own Creates on a small fixture room (the fish
// classes with their Creates, the data objects) against a table of each species' own numbers, and the draws a Create
// makes within their ranges.
#include "Road/FishRoom.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

using namespace compat_test;

namespace species_rows
{

// A field's expected value: a number, or the index of the named object.
struct Expect
{
    // Name of the variable that ExpectRow reads off the new fish with Get. It is matched as
    // spelled, so near twins are different fields: some rows check dataobject and others
    // data_object, and Tik_Tik checks min_speed where Lumina checks PATH_MIN_SPEED.
    const char* field;
    // The number the field must hold, within the tolerance ExpectRow allows. It is ignored as soon
    // as object is set, so the 0 in {"dataobject", 0, "CuddlefishData"} only fills the position in
    // the braces and is not compared.
    double value = 0;
    // When set, the expected number is this object's index, looked up by name at the moment of the
    // check. The tables can therefore be built without a running game and do not depend on where
    // an object stands in the object table. The default nullptr makes a two-part entry such as
    // {"hasPath", 0} a plain number.
    const char* object = nullptr;
};
// One species and what its Create must leave behind. The entries are independent checks on a
// single instance, so their order does not change the result. An entry given twice is checked
// twice, and two entries that disagree on a field cannot both pass.
struct Row
{
    // The object name, used three ways: SetUp asks for the handlers of that name, ExpectRow makes
    // a fish of it, and failure messages are traced with it. The Cuddlefish row is the one whose
    // handler name differs, see SetUp.
    const char* species;
    // Just the listed fields are checked. A field whose value the Create draws at random cannot
    // stand here, since a row holds one number for it. Such fields are read in the two tests of
    // the draws at the end.
    std::vector<Expect> fields;
};

// The tuning of the small schooling fish: their lunge, value, data object, fight and the fields of their own.
const std::vector<Row>& SchoolRows()
{
    // Built once, on the first call, which comes from SetUp, and shared by the tests after that.
    // It holds only numbers and names, so it needs no started world. The long delays are larger
    // than a 32-bit int can hold (31536000000 against 2147483647), which is one reason
    // Expect::value is a double.
    static const std::vector<Row> rows = {
        {"Cuddlefish",
         {{"LUNGE_RANGE_START", 60},
          {"LUNGE_RANGE_STOP", 65},
          {"LUNGE_SPEED", 7.8},
          {"hasPath", 0},
          {"BASE_VALUE", 50},
          {"XP_VALUE", 50},
          {"dataobject", 0, "CuddlefishData"},
          {"limp_frames", 30},
          {"thrall_frames", -1},
          {"thrall_force", 5},
          {"MAX_STAMINA", 30}}},
        {"Skitter",
         {{"LUNGE_RANGE_START", 30},
          {"LUNGE_RANGE_STOP", 35},
          {"LUNGE_SPEED", 7.8},
          {"hasPath", 0},
          {"BASE_VALUE", 1400},
          {"XP_VALUE", 100},
          {"dataobject", 0, "CardinoData"},
          {"parent", -4},
          {"RESPAWN_DELAY", 900000},
          {"limp_frames", 30},
          {"thrall_frames", -1},
          {"thrall_force", 5},
          {"MAX_STAMINA", 9}}},
        {"Red_Skitter",
         {{"LUNGE_RANGE_START", 30},
          {"LUNGE_RANGE_STOP", 35},
          {"LUNGE_SPEED", 7.75},
          {"hasPath", 0},
          {"BASE_VALUE", 12000},
          {"XP_VALUE", 4000},
          {"dataobject", 0, "CardinaData"},
          {"RESPAWN_DELAY", 900000},
          {"limp_frames", 30},
          {"thrall_frames", -1},
          {"thrall_force", 5},
          {"MAX_STAMINA", 90}}},
        {"Clownfish",
         {{"LUNGE_RANGE_START", 50},
          {"LUNGE_RANGE_STOP", 55},
          {"LUNGE_SPEED", 7.8},
          {"hasPath", 0},
          {"BASE_VALUE", 40000},
          {"XP_VALUE", 300},
          {"dataobject", 0, "CardinaData"},
          {"limp_frames", 20},
          {"thrall_frames", 45},
          {"thrall_force", 20},
          {"MAX_STAMINA", 60},
          {"home_move_speed", 5},
          {"home_half_width", 2000},
          {"RESPAWN_DELAY", 31536000000.0},
          {"stayOutAtNight", 1}}},
        {"Trillow",
         {{"LUNGE_RANGE_START", 45},
          {"LUNGE_RANGE_STOP", 55},
          {"LUNGE_SPEED", 7.8},
          {"hasPath", 0},
          {"BASE_VALUE", 3200},
          {"XP_VALUE", 50},
          {"dataobject", 0, "CuddlefishData"},
          {"loop_time", 12000},
          {"loop_radius", 1200},
          {"limp_frames", 60},
          {"thrall_frames", -1},
          {"thrall_force", 20},
          {"MAX_STAMINA", 200},
          {"RESPAWN_DELAY", 86400000}}},
        {"Tetra",
         {{"LUNGE_RANGE_START", 30},
          {"LUNGE_RANGE_STOP", 35},
          {"LUNGE_SPEED", 5},
          {"hasPath", 0},
          {"BASE_VALUE", 4800},
          {"XP_VALUE", 120},
          {"dataobject", 0, "CuddlefishData"},
          {"loop_time", 80000},
          {"loop_radius", 4000},
          {"limp_frames", 60},
          {"thrall_frames", 60},
          {"thrall_force", 6},
          {"MAX_STAMINA", 100},
          {"RESPAWN_DELAY", 86400000},
          {"sleepUnderChasm", 0}}},
        {"Bullfish",
         {{"LUNGE_RANGE_START", 60},
          {"LUNGE_RANGE_STOP", 65},
          {"LUNGE_SPEED", 7.8},
          {"hasPath", 0},
          {"BASE_VALUE", 1600},
          {"XP_VALUE", 250},
          {"dataobject", 0, "CuddlefishData"},
          {"limp_frames", 30},
          {"thrall_frames", -1},
          {"thrall_force", 7},
          {"MAX_STAMINA", 90},
          {"stayOutAtNight", 0},
          {"size", 2},
          {"display_size", 2},
          {"following", 0},
          {"hspeed_sign", 1},
          {"questFail", 0},
          {"sleepUnderChasm", 0}}},
        {"Tappy",
         {{"LUNGE_RANGE_START", 60},
          {"LUNGE_RANGE_STOP", 65},
          {"LUNGE_SPEED", 7.8},
          {"hasPath", 0},
          {"BASE_VALUE", 2800},
          {"XP_VALUE", 150},
          {"dataobject", 0, "CuddlefishData"},
          {"limp_frames", 30},
          {"thrall_frames", -1},
          {"thrall_force", 9},
          {"MAX_STAMINA", 40},
          {"stayOutAtNight", 0},
          {"following", 0},
          {"hspeed_sign", 1}}},
    };
    // The vector is static, so the reference stays valid after the call and callers can loop over
    // it without copying the rows.
    return rows;
}

// The Cusper family's members: the large ones over their base's Create, the medium ones over the medium base's.
const std::vector<Row>& CusperRows()
{
    // The fifteen checks that the two large members share; only their worth differs. large(38000,
    // 4000) gives Old_Cusper BASE_VALUE 38000 and XP_VALUE 4000 next to the fixed numbers.
    // Changing a fixed number here changes the expectation for both Old_Cusper and Blue_Cusper.
    auto large = [](double value, double xp)
    {
        // thrall_force and deepfish are checked for the large members and not for the medium ones,
        // while clumsiness_coefficient and stamina are checked for the medium ones and not here.
        return std::vector<Expect>{{"LUNGE_RANGE_START", 100},
                                   {"LUNGE_RANGE_STOP", 110},
                                   {"LUNGE_SPEED", 10},
                                   {"hasPath", 0},
                                   {"BASE_VALUE", value},
                                   {"XP_VALUE", xp},
                                   {"limp_frames", -1},
                                   {"thrall_frames", 1},
                                   {"thrall_force", 2.5},
                                   {"RESPAWN_DELAY", 14400000},
                                   {"image_xscale", 0.4},
                                   {"MAX_STAMINA", 200},
                                   {"stayOutAtNight", 1},
                                   {"always_zoned", 1},
                                   {"deepfish", 1}};
    };
    // The checks shared by Blooper, Blossip and Akuma. The six arguments are all doubles, so two
    // of them swapped would still compile and would show up only as failing rows. medium(5000,
    // 150, 30, 5, 0.4, 50) reads as value 5000, xp 150, limp_frames 30, thrall_frames 5,
    // image_xscale 0.4 and a stamina of 50.
    auto medium = [](double value, double xp, double limp, double thrall, double xscale, double most)
    {
        // The last argument goes into both MAX_STAMINA and stamina, so a row also states that the
        // fish starts with full stamina: for Akuma both must be 100.
        return std::vector<Expect>{{"LUNGE_RANGE_START", 100},
                                   {"LUNGE_RANGE_STOP", 110},
                                   {"LUNGE_SPEED", 20},
                                   {"hasPath", 0},
                                   {"BASE_VALUE", value},
                                   {"XP_VALUE", xp},
                                   {"RESPAWN_DELAY", 43200000},
                                   {"limp_frames", limp},
                                   {"thrall_frames", thrall},
                                   {"stayOutAtNight", 1},
                                   {"clumsiness_coefficient", 0.992},
                                   {"image_xscale", xscale},
                                   {"MAX_STAMINA", most},
                                   {"stamina", most},
                                   {"always_zoned", 1}};
    };
    // Joins a shared block and a species' own entries. Both lists are taken by value, so the
    // caller's vectors stay as they were and the same block can serve several rows.
    auto with = [](std::vector<Expect> fields, std::vector<Expect> more)
    {
        // Appends and never replaces. An entry in more that repeats a field of the first list
        // leaves both in the row, and ExpectRow checks both. A number that differs between members
        // therefore has to be an argument of the block, as limp and thrall are for medium.
        fields.insert(fields.end(), more.begin(), more.end());
        // A parameter returned by name is moved out, so the joined list is not copied once more.
        return fields;
    };
    // Akuma shows how a row adds up: fifteen entries from medium and five of its own, twenty
    // checks on one fish. Its start_y of 2480 is the height at which ExpectRow makes the fish, so
    // it has to change together with that position.
    static const std::vector<Row> rows = {
        {"Old_Cusper", large(38000, 4000)},
        {"Blue_Cusper", large(12000, 3000)},
        {"Blooper", with(medium(5000, 150, 30, 5, 0.4, 50), {{"thin_protected_forever", 1}})},
        {"Blossip", with(medium(5000, 150, 30, 5, 0.35, 50), {{"target", -1}})},
        {"Akuma", with(medium(130000, 5000, 5, 300, 0.4, 100), {{"target", -1},
                                                                {"start_y", 2480},
                                                                {"avoid_self_force", 0.01},
                                                                {"avoid_self_range", 50},
                                                                {"thin_protected_timer", 300}})},
    };
    return rows;
}

// The medium and large fish whose Creates are rows around what is their own: their lunge, path, worth and fight,
// with the fields of their own.
const std::vector<Row>& FishRows()
{
    // The same joining as in CusperRows, which keeps its own lambda local. Nested calls read from
    // the inside out: for Cowfish the lunge comes first (3 entries), then the path (6), the worth
    // (2) and the lap block (5), sixteen checks in all.
    auto with = [](std::vector<Expect> fields, std::vector<Expect> more)
    {
        // Since entries are added and not overridden, the shared blocks below hold just what their
        // users have in common. Bulbeater and Smarty, for example, share the hunter block, but
        // their RESPAWN_DELAY differs (15552000000 against 86400000), so it is left out of the
        // block and given in each row.
        fields.insert(fields.end(), more.begin(), more.end());
        // Returning the parameter moves it, which keeps the deep nesting of with calls in the rows
        // from copying the growing list at each return.
        return fields;
    };
    // The three lunge fields that nearly every row below begins with, in the order start, stop,
    // speed. Equal ends are valid: Maw uses lunge(0, 0, 13) and expects both range fields to be 0.
    auto lunge = [](double start, double stop, double speed) {
        return std::vector<Expect>{{"LUNGE_RANGE_START", start}, {"LUNGE_RANGE_STOP", stop}, {"LUNGE_SPEED", speed}};
    };
    // For a fish that follows a path. The second argument, which has the same name as the lambda,
    // is the number expected in PATH. path(3, 14, 6, 0.5, 4) for Lumina means PATH_MIN_SPEED 3,
    // PATH 14, PATH_THRUST_SPEED 6, PATH_THRUST_PHASE 0.5 and PATH_THRUSTS 4.
    auto path = [](double minSpeed, double path, double thrustSpeed, double phase, double thrusts)
    {
        // hasPath is set to 1 here, so a row that uses this block must not also carry {"hasPath",
        // 0}. The block always checks the phase too. Stankfin and Magmer therefore spell out their
        // path fields without PATH_THRUST_PHASE, because theirs is drawn and is read in the test
        // of the fish draws.
        return std::vector<Expect>{{"hasPath", 1},
                                   {"PATH_MIN_SPEED", minSpeed},
                                   {"PATH", path},
                                   {"PATH_THRUST_SPEED", thrustSpeed},
                                   {"PATH_THRUST_PHASE", phase},
                                   {"PATH_THRUSTS", thrusts}};
    };
    // What the fish is worth, value first and experience second. The two are easy to swap by eye,
    // since some species have the larger number second: Skrimp's own row has BASE_VALUE 100 and
    // XP_VALUE 5000, and Chompy uses worth(10000, 50000).
    auto worth = [](double value, double xp) { return std::vector<Expect>{{"BASE_VALUE", value}, {"XP_VALUE", xp}}; };
    // A node fish's route (its first node, 0 or 1, drawn; read in the draws below).
    auto route = [](double acceleration, double friction, double flip, double nodes, double minSpeed)
    {
        // The fixed part of a node fish's movement. route(0.0005, 0.8, 400, 3, 3) for NodeGeorgian
        // means acceleration 0.0005, friction_coefficient 0.8, node_distance_before_flip 400,
        // nodecount 3 and min_speed 3. Smarty is checked for the same five fields, written out in
        // its own row. None of these rows may list target, which varies from fish to fish.
        return std::vector<Expect>{{"acceleration", acceleration},
                                   {"friction_coefficient", friction},
                                   {"node_distance_before_flip", flip},
                                   {"nodecount", nodes},
                                   {"min_speed", minSpeed}};
    };
    // The deep schoolers' first steps after their parent's Create.
    const std::vector<Expect> deep = {{"stunned", 0}, {"scrape", 0}, {"deepfish", 1}, {"pal", -1}};
    // The parts of a row, one after another.
    auto cat = [](std::initializer_list<std::vector<Expect>> parts)
    {
        // Starts from an empty list and takes any number of parts in one flat call, where with
        // joins two lists at a time. Like with, it keeps repeated fields, so parts that overlap
        // have to agree.
        std::vector<Expect> fields;
        // The elements of an initializer_list are const, so the parts can be read by reference but
        // not moved from. Their entries are copied, and the shared blocks (deep, steady, court)
        // remain usable for the next row.
        for (const std::vector<Expect>& part : parts)
            fields.insert(fields.end(), part.begin(), part.end());
        // The result owns its entries, so nothing in it refers back to the temporary parts, which
        // end with the expression that called cat.
        return fields;
    };
    // A late fish's row before and after its parent's Create.
    auto late = [&](double start, double stop, double speed, double value, double xp, double limp, double thrall,
                    double force, double respawn, double most, double deep)
    {
        // The last argument, deep, hides the vector of the same name above: in this lambda it is
        // the number expected in deepfish. For Conga, late(130, 180, 25, 8800, 3500, 60, -1, 12,
        // 14400000, 140, 0) means limp_frames 60, thrall_frames -1, thrall_force 12, RESPAWN_DELAY
        // 14400000, 140 for both stamina fields and deepfish 0. That makes sixteen checks before
        // the fish's own entries. With eleven doubles in a row, count the positions when editing a
        // call.
        return cat({lunge(start, stop, speed),
                    {{"hasPath", 0}},
                    worth(value, xp),
                    {{"limp_frames", limp},
                     {"thrall_frames", thrall},
                     {"thrall_force", force},
                     {"RESPAWN_DELAY", respawn},
                     {"MAX_STAMINA", most},
                     {"stamina", most},
                     {"target", -1},
                     {"trail", -1},
                     {"stunned", 0},
                     {"deepfish", deep}}});
    };
    // The elastic turning fight of the deep medium fish.
    const std::vector<Expect> turning = {
        {"RESPAWN_DELAY", 43200000}, {"limp_frames", 45},  {"thrall_frames", -1}, {"thrall_ang_force", 0.017},
        {"thrall_friction", 0.9},    {"thrall_force", 13}, {"depth", -15}};
    // Shared by Bleaper and Stormy. target_x and target_y are the point (3000, 2480) at which
    // ExpectRow makes the fish, so they are tied to that position and are not tuning numbers.
    // Entries the two do not have in common stay in their rows: hspeed for Bleaper, size,
    // display_size, deepfish and thin_protected_forever for Stormy.
    const std::vector<Expect> surface = {{"RESPAWN_DELAY", 604800000}, {"limp_frames", 45}, {"thrall_frames", 20},
                                         {"MAX_STAMINA", 100},         {"stamina", 100},    {"stayOutAtNight", 1},
                                         {"target_x", 3000},           {"target_y", 2480}};
    // Shared by Bird and Worm. Several entries are 0, and for these ExpectRow's tolerance is 0 as
    // well, so MAX_STAMINA, thrall_force and deepfish have to match exactly. TRUE_START_X and
    // TRUE_START_Y are -1 right after the Create, although the fish is made at (3000, 2480).
    const std::vector<Expect> nether = {{"RESPAWN_DELAY", 604800},
                                        {"limp_frames", 10000},
                                        {"thrall_frames", 1},
                                        {"thrall_force", 0},
                                        {"MAX_STAMINA", 0},
                                        {"image_xscale", 0.4},
                                        {"stayOutAtNight", 1},
                                        {"deepfish", 0},
                                        {"hollow", 1},
                                        {"netherFish", 1},
                                        {"TRUE_START_X", -1},
                                        {"TRUE_START_Y", -1},
                                        {"thin_protected_forever", 1}};
    // Shared by Lumina and Tim, whose lunge and worth are also equal; they differ in their path,
    // and Lumina has hasFelish besides. The depth of -18.2 has no exact binary form, so it passes
    // only because ExpectRow compares with a tolerance.
    const std::vector<Expect> lamp = {{"depth", -18.2},    {"limp_frames", -1}, {"thrall_frames", 1},
                                      {"thrall_force", 5}, {"MAX_STAMINA", 50}, {"stayOutAtNight", 1}};
    // Shared by Cowfish and Buffalofish. Anglerfish uses the same lunge and path numbers but
    // another RESPAWN_DELAY (86400000 against 1200000), so it cannot take this block and lists its
    // fight itself.
    const std::vector<Expect> lap = {{"limp_frames", -1},
                                     {"thrall_frames", 1},
                                     {"thrall_force", 2.5},
                                     {"RESPAWN_DELAY", 1200000},
                                     {"MAX_STAMINA", 200}};
    // Shared by Bulbeater and Smarty. Both also expect thrall_force 25, written in each row, so a
    // change to that number has to be made in both places.
    const std::vector<Expect> hunter = {{"MAX_STAMINA", 50},    {"limp_frames", 5},
                                        {"thrall_frames", 120}, {"clumsiness_coefficient", 0.1},
                                        {"stayOutAtNight", 1},  {"deepfish", 1}};
    // Shared by Nightfish, which adds four entries, and Queenfish, which adds none. stayOutAtNight
    // is therefore checked for Nightfish alone: putting it in this block would add a check to
    // Queenfish too.
    const std::vector<Expect> night = {{"RESPAWN_DELAY", 900000},
                                       {"limp_frames", -1},
                                       {"thrall_frames", -1},
                                       {"thrall_force", 5},
                                       {"MAX_STAMINA", 70}};
    // The steady fight of the deep fish that hold their ground (the Orwellians, the Halloween pair).
    const std::vector<Expect> steady = {
        {"RESPAWN_DELAY", 604800}, {"limp_frames", 60},   {"thrall_frames", 60}, {"thrall_force", 6},
        {"MAX_STAMINA", 50},       {"stayOutAtNight", 1}, {"deepfish", 1}};
    // The king's court after its parent's Create.
    const std::vector<Expect> court = {
        {"RESPAWN_DELAY", 210000}, {"clumsiness_coefficient", 0.1}, {"deepfish", 1}, {"stayOutAtNight", 1}};
    // The giants' fight on the mega rod.
    auto mega = [](double respawn)
    {
        // A function and not a fixed list because its two users differ in one number: Magnalav
        // passes 604800000 and Shaku 259200000 as RESPAWN_DELAY. The other nine entries are the
        // same for both, with trail -1 and requireMega 1 among them.
        return std::vector<Expect>{
            {"limp_frames", -1},   {"thrall_frames", 1}, {"thrall_force", 2.5}, {"RESPAWN_DELAY", respawn},
            {"image_xscale", 0.4}, {"MAX_STAMINA", 600}, {"stayOutAtNight", 1}, {"deepfish", 1},
            {"requireMega", 1},    {"trail", -1}};
    };
    // The whole row for Underfin, Garm, Dijon and Fin, which share lunge, phase and the four
    // closing entries. plain(14000, 1000, 10, 90, 15, 20) for Fin means worth 14000 and 1000,
    // PATH_MIN_SPEED 10, PATH 90, PATH_THRUST_SPEED 15 and PATH_THRUSTS 20. Mustardfish has the
    // same lunge but its row makes no claim about deepfish, so it is written out.
    auto plain = [&](double value, double xp, double minSpeed, double pathIndex, double thrustSpeed, double thrusts)
    {
        // Adds up to fifteen checks: three for the lunge, six for the path with the phase fixed at
        // 0.98, two for the worth and four closing ones.
        return with(
            with(with(lunge(100, 105, 13.5), path(minSpeed, pathIndex, thrustSpeed, 0.98, thrusts)), worth(value, xp)),
            {{"RESPAWN_DELAY", 210000}, {"clumsiness_coefficient", 0.1}, {"stayOutAtNight", 1}, {"deepfish", 1}});
    };
    // Filled on the first call with copies of the blocks above, so the rows outlive those locals.
    // Many expected positions follow from where ExpectRow makes the fish, (3000, 2480): target_x
    // and target_y of Magnalav, gaze_x and gaze_y of Shaku, or Gorbon's bounds, which lie 1000 to
    // each side (2000 to 4000 and 1480 to 3480). The order of the rows can matter as well, because
    // the fish of one row are not removed by the loop before the next row is made.
    static const std::vector<Row> rows = {
        {"Snoutfish",
         with(with(with(lunge(60, 65, 9), {{"hasPath", 0}}), worth(24500, 150)),
              with({{"target", -1}, {"TARGET_TIMER", 18000}, {"stunned", 0}, {"deepfish", 1}, {"pal", -1}},
                   with(turning, {{"stayOutAtNight", 1}, {"start_y", 6000}, {"thin_protected_forever", 1}})))},
        {"Crayfin", with(with(with(lunge(500, 505, 18.5), {{"hasPath", 0}}), worth(34500, 15000)),
                         with({{"target", -1}, {"translucent", 1}, {"deepfish", 1}, {"pal", -1}},
                              with(turning, {{"stayOutAtNight", 0},
                                             {"start_y", 6000},
                                             {"afraid", 1},
                                             {"fleeing", 0},
                                             {"lead_x", 0},
                                             {"lead_y", 0},
                                             {"sleepUnderChasm", 0}})))},
        {"Yang", with(with(with(lunge(60, 65, 5), {{"hasPath", 0}}), worth(64000, 5000)),
                      with({{"deepfish", 1}, {"stunned", 0}}, with(turning, {{"size", 1},
                                                                             {"display_size", 1},
                                                                             {"followingLure", 0},
                                                                             {"questFail", 1},
                                                                             {"origin_x", 3000},
                                                                             {"origin_y", 2480},
                                                                             {"partner", -1},
                                                                             {"stayOutAtNight", 1},
                                                                             {"time_offset", 0},
                                                                             {"clumsiness_coefficient", 0.94}})))},
        {"Yin", {{"time_offset", 1000}, {"partner", -1}, {"thrall_force", 13}}},
        {"Bleaper", with(with(with(lunge(15, 20, 15), {{"hasPath", 0}}), worth(6500, 1400)),
                         with({{"followingLure", 0}, {"jumpingForLure", 0}}, with(surface, {{"hspeed", 10}})))},
        {"Stormy",
         with(with(with(lunge(15, 20, 15), {{"hasPath", 0}}), worth(38000, 7000)),
              with(surface, {{"size", 2}, {"display_size", 2}, {"deepfish", 1}, {"thin_protected_forever", 1}}))},
        {"Bird", with(with(with(lunge(1, 2, 1), {{"hasPath", 0}}), worth(450000, 0)),
                      with({{"value", 450000}, {"image_delta", 1}, {"bone_index", 3}, {"wing_angle", 0}}, nether))},
        {"Worm", with(with(lunge(1, 2, 1), {{"hasPath", 0},
                                            {"PATH_MIN_SPEED", 0.5},
                                            {"PATH_THRUST_SPEED", 10},
                                            {"PATH_THRUST_PHASE", 0.9},
                                            {"PATH_THRUSTS", 3},
                                            {"value", 0},
                                            {"thrall_override", 0}}),
                      with(worth(0, 0), nether))},
        {"Lumina", with(with(with(lunge(130, 150, 9), path(3, 14, 6, 0.5, 4)), worth(12000, 1200)),
                        with(lamp, {{"hasFelish", 0}}))},
        {"Tim", with(with(with(lunge(130, 150, 9), path(0.5, 75, 0.5, 0.5, 2)), worth(12000, 1200)), lamp)},
        {"Cowfish", with(with(with(lunge(150, 165, 5.5), path(0.05, 6, 4, 0.9, 2)), worth(2500, 500)), lap)},
        {"Buffalofish", with(with(with(lunge(200, 280, 5.5), path(0.05, 6, 4, 0.9, 2)), worth(125000, 500)),
                             with(lap, {{"deepfish", 1}, {"stayOutAtNight", 1}}))},
        {"Bulbeater", with(with(with(lunge(700, 800, 25), {{"hasPath", 0}}), worth(120000, 8000)),
                           with(hunter, {{"RESPAWN_DELAY", 15552000000.0},
                                         {"thrall_force", 25},
                                         {"drag_coefficient", 0.9},
                                         {"min_speed", 1},
                                         {"max_speed", 500}}))},
        {"Smarty", with(with(with(lunge(700, 800, 25), {{"hasPath", 0}}), worth(120000, 8000)),
                        with(hunter, {{"RESPAWN_DELAY", 86400000},
                                      {"hovering", 0},
                                      {"acceleration", 0.002},
                                      {"friction_coefficient", 0.9},
                                      {"node_distance_before_flip", 8},
                                      {"nodecount", 2},
                                      {"min_speed", 0},
                                      {"thrall_force", 25},
                                      {"scared_timer", 100}}))},
        {"Nightfish", with(with(with(lunge(100, 105, 13.5), path(3, 12, 10, 0.5, 8)), worth(17500, 4500)),
                           with(night, {{"stayOutAtNight", 1}, {"deepfish", 1}, {"step", 0}, {"pal", -1}}))},
        {"Queenfish", with(with(with(lunge(150, 300, 7.5), path(3, 25, 10, 0.5, 3)), worth(2500, 500)), night)},
        // The huge class itself, over the base's Create: its start and life again, full, and no recharge yet.
        {"FishHuge",
         {{"size", 3},
          {"RESPAWN_DELAY", 600000},
          {"display_size", 4},
          {"NOTHUNGRY_TIMER", 150},
          {"depth", -14},
          {"image_speed", 0},
          {"start_x", 3000},
          {"start_y", 2480},
          {"nothungry_x", 3000},
          {"nothungry_y", 2480},
          {"MAX_LIFE", 3},
          {"life", 3},
          {"respawn_time", 0},
          {"questFail", 1},
          {"stamina_recharge", 0}}},
        {"Magnalav", with(with(with(lunge(800, 1500, 8), {{"hasPath", 0}, {"curious", 1}}), worth(820000, 30000)),
                          with(mega(604800000), {{"target", -1},
                                                 {"target_x", 3000},
                                                 {"target_y", 2480},
                                                 {"drag_coefficient", 0.9},
                                                 {"min_speed", 8},
                                                 {"max_speed", 100},
                                                 {"rehunger_charges", 10},
                                                 {"hungry_timer", 0},
                                                 {"thrall_override", 0},
                                                 {"has_good_start_time", 1},
                                                 {"has_time_traveled", 0}}))},
        {"Shaku", with(with(with(lunge(800, 1500, 8), {{"hasPath", 0}}), worth(780000, 80000)),
                       with(mega(259200000), {{"target_x", 3000},
                                              {"target_y", 2480},
                                              {"thrall_override", 0},
                                              {"gaze_x", 3000},
                                              {"gaze_y", 2480},
                                              {"pupil_x_offset", 0},
                                              {"pupil_y_offset", 0},
                                              {"blink_offset", 0},
                                              {"eye_opening", 0},
                                              {"awake", 0},
                                              {"ctx", 0},
                                              {"cty", 0},
                                              {"ptx", 0},
                                              {"pty", 0},
                                              {"depth", -18.5},
                                              {"half_awake", 0},
                                              {"wake_time", -1}}))},
        {"Bombig",
         with(with(with(lunge(250, 260, 5), {{"hasPath", 0}}), worth(320000, 3000)), {{"RESPAWN_DELAY", 604800},
                                                                                      {"limp_frames", 60},
                                                                                      {"thrall_frames", 60},
                                                                                      {"thrall_force", 6},
                                                                                      {"MAX_STAMINA", 50},
                                                                                      {"stayOutAtNight", 1},
                                                                                      {"deepfish", 1},
                                                                                      {"inhaling", 0},
                                                                                      {"full", 0},
                                                                                      {"inhale_timer", 0},
                                                                                      {"inhale_cooldown", 0},
                                                                                      {"inhale_target", -1},
                                                                                      {"inhale_sound", -1},
                                                                                      {"fish_eaten", 0}})},
        {"Flash", with(with(with(lunge(200, 250, 13.5), {{"hasPath", 0}}), worth(450000, 5000)),
                       {{"RESPAWN_DELAY", 210000},
                        {"clumsiness_coefficient", 0.1},
                        {"stayOutAtNight", 1},
                        {"deepfish", 1},
                        {"hit_fish", -1},
                        {"previous_node", -1},
                        {"spear_cooldown", 0}})},
        {"Turgeon",
         with(with(with(lunge(110, 120, 7.5), {{"hasPath", 0}}), worth(12500, 1200)), {{"tx", 3000},
                                                                                       {"ty", 2480},
                                                                                       {"limp_frames", 30},
                                                                                       {"thrall_frames", -1},
                                                                                       {"thrall_force", 13},
                                                                                       {"thrall_ang_force", 0.025},
                                                                                       {"thrall_friction", 0.6},
                                                                                       {"MAX_STAMINA", 400},
                                                                                       {"stamina", 400},
                                                                                       {"stayOutAtNight", 1}})},
        {"Noctis",
         with(with(with(lunge(100, 200, 12.5), {{"hasPath", 0}}), worth(250000, 25000)), {{"depth", -18.5},
                                                                                          {"limp_frames", 60},
                                                                                          {"thrall_frames", -1},
                                                                                          {"thrall_force", 25},
                                                                                          {"display_size", 4},
                                                                                          {"RESPAWN_DELAY", 86400000},
                                                                                          {"MAX_STAMINA", 200},
                                                                                          {"recharges", 12},
                                                                                          {"recharge_delay", 180},
                                                                                          {"recharge_timer", 180},
                                                                                          {"stayOutAtNight", 1},
                                                                                          {"base_y", 2480},
                                                                                          {"locked", 0},
                                                                                          {"target_y", 2480},
                                                                                          {"deepfish", 1}})},
        {"Anglerfish", with(with(with(lunge(150, 165, 5.5), path(0.05, 6, 4, 0.9, 2)), worth(25000, 6000)),
                            {{"depth", -18.05},
                             {"limp_frames", -1},
                             {"thrall_frames", 1},
                             {"thrall_force", 2.5},
                             {"RESPAWN_DELAY", 86400000},
                             {"MAX_STAMINA", 200},
                             {"stayOutAtNight", 1}})},
        {"Swooper",
         with(with(with(lunge(60, 65, 10.2), path(0.5, 2, 10, 0.9, 3)), worth(200, 50)), {{"RESPAWN_DELAY", 900000},
                                                                                          {"limp_frames", 60},
                                                                                          {"thrall_frames", 60},
                                                                                          {"thrall_force", 6},
                                                                                          {"MAX_STAMINA", 50}})},
        {"Moga", with(with(with(lunge(400, 450, 5.5), {{"hasPath", 0}, {"ys_previous", 1}}), worth(180000, 9000)),
                      {{"limp_frames", -1},
                       {"thrall_frames", -1},
                       {"thrall_force", 25},
                       {"thrall_ang_force", 0.014},
                       {"thrall_friction", 0.915},
                       {"display_size", 4},
                       {"RESPAWN_DELAY", 86400000},
                       {"MAX_STAMINA", 200},
                       {"stayOutAtNight", 1},
                       {"scared", 0},
                       {"image_xscale", 0.5},
                       {"target_x", 3000},
                       {"target_y", 2480}})},
        {"Bonefish",
         with(with(with(lunge(150, 165, 5.5), {{"hasPath", 0}}), worth(84000, 4500)), {{"deepfish", 1},
                                                                                       {"limp_frames", -1},
                                                                                       {"thrall_frames", -1},
                                                                                       {"thrall_force", 2.5},
                                                                                       {"RESPAWN_DELAY", 86400000},
                                                                                       {"MAX_STAMINA", 50},
                                                                                       {"state", 7},
                                                                                       {"sleeping", 1},
                                                                                       {"stayOutAtNight", 1},
                                                                                       {"isDragging", 1},
                                                                                       {"thrall_state", 0},
                                                                                       {"escape", -1}})},
        {"Spallow", with(with(with(lunge(70, 80, 9), {{"hasPath", 0}}), worth(8600, 220)), {{"RESPAWN_DELAY", 14400000},
                                                                                            {"limp_frames", -1},
                                                                                            {"thrall_frames", -1},
                                                                                            {"MAX_STAMINA", 100},
                                                                                            {"stamina", 100}})},
        {"Bagu",
         with(with(with(lunge(240, 280, 8), {{"hasPath", 0}}), worth(16000, 500)), {{"RESPAWN_DELAY", 14400000},
                                                                                    {"limp_frames", 60},
                                                                                    {"thrall_frames", -1},
                                                                                    {"thrall_force", 12},
                                                                                    {"MAX_STAMINA", 500},
                                                                                    {"stamina", 500},
                                                                                    {"thrall_target_fish", -1},
                                                                                    {"sleepUnderChasm", 0},
                                                                                    {"thin_protected_forever", 1}})},
        {"Sourfish",
         with(with(with(lunge(650, 660, 10), path(3, 25, 10, 0.5, 3)), worth(6800, 400)), {{"RESPAWN_DELAY", 43200000},
                                                                                           {"limp_frames", 15},
                                                                                           {"thrall_frames", 120},
                                                                                           {"thrall_ang_force", 0.017},
                                                                                           {"thrall_friction", 0.9},
                                                                                           {"thrall_force", 10},
                                                                                           {"MAX_STAMINA", 100},
                                                                                           {"stamina", 100}})},
        {"Torby", with(with(with(lunge(60, 80, 5.5), path(0.05, 6, 4, 0.9, 2)), worth(100000, 500)),
                       {{"limp_frames", -1},
                        {"thrall_frames", -1},
                        {"thrall_force", 2.8},
                        {"thrall_ang_force", 0.017},
                        {"thrall_friction", 0.9},
                        {"RESPAWN_DELAY", 86400000},
                        {"MAX_STAMINA", 200},
                        {"sleepUnderChasm", 0},
                        {"thin_protected_forever", 1}})},
        {"Roundfin",
         with(with(with(lunge(50, 55, 8), path(2, 4, 3, 0, 2)), worth(400, 80)), {{"limp_frames", 60},
                                                                                  {"thrall_frames", -1},
                                                                                  {"thrall_force", 10},
                                                                                  {"thrall_ang_force", 0.017},
                                                                                  {"thrall_friction", 0.8895},
                                                                                  {"MAX_STAMINA", 60}})},
        {"Tangfin",
         with(with(with(lunge(30, 35, 8), {{"hasPath", 0}}), worth(3200, 400)), {{"data_object", 0, "RoundfinData"},
                                                                                 {"limp_frames", -1},
                                                                                 {"thrall_frames", 1},
                                                                                 {"thrall_force", 0},
                                                                                 {"MAX_STAMINA", 50}})},
        {"Gallina",
         with(with(with(lunge(60, 65, 6), {{"hasPath", 0}}), worth(900, 100)), {{"data_object", 0, "SwisherData"},
                                                                                {"flee_target", -1},
                                                                                {"limp_frames", 45},
                                                                                {"thrall_frames", 60},
                                                                                {"MAX_STAMINA", 100},
                                                                                {"sleepUnderChasm", 0}})},
        {"Sizzer", with(with(with(lunge(95, 100, 13.5), {{"hasPath", 1},
                                                         {"PATH_MIN_SPEED", 1},
                                                         {"PATH", 0},
                                                         {"PATH_THRUST_SPEED", 5},
                                                         {"PATH_THRUST_PHASE", 0.98},
                                                         {"PATH_THRUSTS", 5}}),
                             worth(3800, 1500)),
                        {{"RESPAWN_DELAY", 210000}, {"clumsiness_coefficient", 0.1}, {"locked", 0}})},
        // Over the cuddlefish's Create: its worth and lunge after the parent's.
        {"Skrimp",
         {{"hasPath", 0},
          {"limp_frames", 30},
          {"thrall_frames", -1},
          {"thrall_force", 5},
          {"MAX_STAMINA", 30},
          {"RESPAWN_DELAY", 60000},
          {"dataobject", 0, "KingfishData"},
          {"BASE_VALUE", 100},
          {"XP_VALUE", 5000},
          {"LUNGE_RANGE_START", 75},
          {"LUNGE_RANGE_STOP", 85},
          {"LUNGE_SPEED", 2},
          {"pal", -1},
          {"stayOutAtNight", 1}}},
        {"Stalker",
         with(with(with(lunge(70, 80, 9), {{"hasPath", 0}}), worth(26000, 2000)), {{"RESPAWN_DELAY", 259200000},
                                                                                   {"limp_frames", 45},
                                                                                   {"thrall_frames", 20},
                                                                                   {"MAX_STAMINA", 100},
                                                                                   {"stamina", 100},
                                                                                   {"target_x", 3000},
                                                                                   {"target_y", 2480},
                                                                                   {"target_range", 100},
                                                                                   {"thin_protected_timer", 300},
                                                                                   {"sleepUnderChasm", 0}})},
        {"Underfin", plain(450000, 5000, 0.01, 8, 5, 2)},
        {"Garm", plain(35000, 2000, 0.01, 8, 5, 2)},
        {"Dijon", plain(12000, 500, 0.01, 8, 5, 2)},
        {"Fin", plain(14000, 1000, 10, 90, 15, 20)},
        {"Cuda", with(with(with(lunge(350, 600, 23.5), path(1, 107, 12, 0.5, 10)), worth(5000, 150)),
                      {{"RESPAWN_DELAY", 43200000},
                       {"limp_frames", 45},
                       {"thrall_frames", 40},
                       {"clumsiness_coefficient", 0.9},
                       {"stayOutAtNight", 1},
                       {"deepfish", 1}})},
        {"Elder_Orwellian", cat({lunge(150, 165, 40),
                                 {{"hasPath", 0}},
                                 worth(1000000, 50000),
                                 {{"display_size", 4},
                                  {"limp_frames", -1},
                                  {"thrall_frames", -1},
                                  {"thrall_force", 40},
                                  {"RESPAWN_DELAY", 86400000},
                                  {"MAX_STAMINA", 300},
                                  {"stayOutAtNight", 1},
                                  {"descend_time", -1},
                                  {"state", 11},
                                  {"x", -100000000},
                                  {"y", -100000000},
                                  {"home_x", -100000000},
                                  {"home_y", -100000000},
                                  {"home_angle", 0},
                                  {"has_exited_map", 0},
                                  {"cached_orwell", -1},
                                  {"deepfish", 1},
                                  {"stick_target", -1}}})},
        {"Snobfish", cat({lunge(60, 65, 7.8),
                          {{"hasPath", 0}},
                          worth(50, 250),
                          {{"dataobject", 0, "CuddlefishData"},
                           {"limp_frames", 30},
                           {"thrall_frames", -1},
                           {"thrall_force", 5},
                           {"MAX_STAMINA", 30},
                           {"ai_wander_range", 10000},
                           {"ai_value_target", 10000},
                           {"loneliness", 0},
                           {"stayOutAtNight", 1},
                           {"bro", -1},
                           {"deepfish", 1}}})},
        {"Snobfish_Old", cat({lunge(60, 65, 5.5),
                              {{"hasPath", 0}},
                              worth(5000, 500),
                              {{"data_object", 0, "GoldfinData"},
                               {"RESPAWN_DELAY", 1800000},
                               {"limp_frames", -1},
                               {"thrall_frames", -1},
                               {"thrall_force", 10},
                               {"MAX_STAMINA", 150},
                               {"stamina", 150}}})},
        {"Curby", cat({lunge(50, 55, 7),
                       {{"hasPath", 0}},
                       worth(5600, 150),
                       {{"RESPAWN_DELAY", 43200000},
                        {"limp_frames", -1},
                        {"thrall_frames", -1},
                        {"thrall_ang_force", 0.017},
                        {"thrall_friction", 0.9},
                        {"thrall_force", 8},
                        {"TARGET_TIMER_LIMIT", 300},
                        {"target", -1},
                        {"sleepUnderChasm", 0}}})},
        {"Ancient_Kingfish", cat({lunge(250, 350, 8.5),
                                  path(0.01, 8, 5, 0.98, 2),
                                  worth(1000000, 500000),
                                  {{"RESPAWN_DELAY", 210000},
                                   {"clumsiness_coefficient", 0.1},
                                   {"stayOutAtNight", 1},
                                   {"deepfish", 1},
                                   {"hidden_by_rock", 0},
                                   {"hasBeenSold", 0},
                                   {"hasGuard", 0}}})},
        {"Dezavavo", cat({lunge(120, 130, 9),
                          path(0.5, 55, 18, 0, 8),
                          worth(8700, 1400),
                          {{"RESPAWN_DELAY", 900000},
                           {"stayOutAtNight", 1},
                           {"limp_frames", 30},
                           {"thrall_frames", 30},
                           {"thrall_force", 6},
                           {"MAX_STAMINA", 70},
                           {"deepfish", 1},
                           {"fearless", 1}}})},
        {"Stankfin", cat({lunge(170, 180, 8.8),
                          {{"hasPath", 1}, {"PATH_MIN_SPEED", 2}, {"PATH", 47}, {"PATH_THRUST_SPEED", 15}},
                          {{"PATH_THRUSTS", 12}},
                          worth(26000, 3000),
                          {{"deepfish", 1},
                           {"stayOutAtNight", 1},
                           {"limp_frames", -1},
                           {"thrall_frames", -1},
                           {"thrall_force", 10},
                           {"RESPAWN_DELAY", 1200000},
                           {"MAX_STAMINA", 300}}})},
        {"Morvadek", cat({lunge(1000, 1500, 13.5),
                          path(3, 108, 5, 0.98, 8),
                          worth(450000, 5000),
                          {{"size", 2},
                           {"RESPAWN_DELAY", 900000},
                           {"clumsiness_coefficient", 0.1},
                           {"stayOutAtNight", 1},
                           {"deepfish", 1},
                           {"scared", 0},
                           {"target", -1}}})},
        {"Flechette", cat({lunge(30, 40, 15),
                           {{"hasPath", 0}},
                           worth(1000, 500),
                           {{"size", 1},
                            {"RESPAWN_DELAY", 1200000},
                            {"limp_frames", 60},
                            {"thrall_frames", 60},
                            {"thrall_force", 6},
                            {"MAX_STAMINA", 50},
                            {"clumsiness_coefficient", 0},
                            {"image_yscale", 0.25},
                            {"image_xscale", 0.25},
                            {"stayOutAtNight", 1},
                            {"deepfish", 1},
                            {"ready", 1}}})},
        // With no home marker in the fixture room the Goldfish stays where it is made.
        {"Goldfish", cat({lunge(100, 105, 13.5),
                          path(0.01, 8, 5, 0.98, 2),
                          worth(450000, 150),
                          {{"size", 2},
                           {"x", 3000},
                           {"RESPAWN_DELAY", 86400000},
                           {"clumsiness_coefficient", 0.1},
                           {"stayOutAtNight", 1},
                           {"deepfish", 1}}})},
        {"Phase", cat({lunge(500, 1000, 8),
                       path(2.5, 30, 7.5, 0, 8),
                       worth(50000, 12000),
                       {{"size", 1},
                        {"limp_frames", 120},
                        {"thrall_frames", 45},
                        {"thrall_force", 8},
                        {"MAX_STAMINA", 50},
                        {"clumsiness_coefficient", 0.992},
                        {"color_red", 255},
                        {"color_cyan", 16776960},
                        {"inFocus", 0},
                        {"image_yscale", 0.4},
                        {"image_xscale", 0.4},
                        {"stayOutAtNight", 1}}})},
        {"Maw", cat({lunge(0, 0, 13),
                     {{"hasPath", 0}},
                     worth(350000, 20000),
                     {{"target", -4},
                      {"target_attempts", 0},
                      {"RESPAWN_DELAY", 432000000},
                      {"display_size", 4},
                      {"MAX_STAMINA", 600},
                      {"stamina", 600},
                      {"stayOutAtNight", 1},
                      {"deepfish", 1},
                      {"thrall_override", 0},
                      {"goTowardsBoat", 0},
                      {"diveOutOfWater", 0}}})},
        {"Magmer", cat({lunge(250, 600, 10),
                        {{"hasPath", 1}, {"PATH_MIN_SPEED", 1}, {"PATH", 6}, {"PATH_THRUST_SPEED", 10}},
                        {{"PATH_THRUSTS", 3}},
                        worth(600000, 20000),
                        {{"size", 3},
                         {"limp_frames", -1},
                         {"thrall_frames", 1},
                         {"thrall_force", 2.5},
                         {"RESPAWN_DELAY", 14400000},
                         {"image_xscale", 0.5},
                         {"MAX_STAMINA", 100},
                         {"clumsiness_coefficient", 0.98},
                         {"stayOutAtNight", 1},
                         {"deepfish", 1},
                         {"extinguished", 0},
                         {"heat_level", 1}}})},
        {"Shark", cat({lunge(300, 330, 12),
                       {{"hasPath", 0}},
                       worth(64000, 5000),
                       {{"depth", -18.4},
                        {"display_size", 4},
                        {"RESPAWN_DELAY", 3600000},
                        {"limp_frames", -1},
                        {"thrall_frames", -1},
                        {"thrall_force", 0},
                        {"thrall_ang_force", 0.02},
                        {"thrall_friction", 0.5},
                        {"MAX_STAMINA", 100},
                        {"stayOutAtNight", 1},
                        {"setDrop", 0},
                        {"NOTHUNGRY_TIMER", 1000},
                        {"NOT_HUNGRY_TIMER_DEFAULT", 60},
                        {"thrall_override", 0},
                        {"stamina_recharge", 0},
                        {"stamina_recharge_uses", 6},
                        {"isDragging", 1}}})},
        {"Catfin", cat({{{"target_angle_vel", 0}},
                        lunge(110, 120, 10),
                        path(1, 21, 30, 0.2, 2),
                        worth(6500, 500),
                        {{"RESPAWN_DELAY", 86400000},
                         {"limp_frames", 1},
                         {"thrall_frames", -1},
                         {"thrall_force", 15},
                         {"MAX_STAMINA", 100},
                         {"stamina", 100},
                         {"flee_force", 8}}})},
        // The Catfin's Create keeps the path the Catfin1 set, and the Catfin1 counts as a Catfin.
        {"Catfin1", {{"PATH", 22}, {"MAX_STAMINA", 100}, {"flee_force", 8}, {"object_id", 0, "Catfin"}}},
        {"BulbfishAbstract", cat({lunge(60, 65, 8),
                                  {{"hasPath", 0}},
                                  worth(4200, 500),
                                  {{"dataobject", 0, "BulbfishData"},
                                   {"depth", -17},
                                   {"old_depth", -17},
                                   {"RESPAWN_DELAY", 30000},
                                   {"limp_frames", -1},
                                   {"thrall_frames", 1},
                                   {"thrall_force", 0},
                                   {"clumsiness_coefficient", 0.95},
                                   {"stayOutAtNight", 1},
                                   {"light2", -1},
                                   {"slide_x", 0},
                                   {"slide_y", 0},
                                   {"lamp_x", 3000},
                                   {"lamp_y", 2480}}})},
        {"FishLargePather",
         {{"FLEE_PATH", -1},
          {"limp_frames", -1},
          {"thrall_frames", -1},
          {"thrall_force", 25},
          {"RESPAWN_DELAY", 7200000},
          {"MAX_STAMINA", 200},
          {"stayOutAtNight", 1},
          {"trail", -1},
          {"deepfish", 1}}},
        {"Carver", cat({lunge(90, 91, 12),
                        {{"hasPath", 0}},
                        worth(2100, 500),
                        deep,
                        {{"RESPAWN_DELAY", 259200000},
                         {"limp_frames", -1},
                         {"thrall_frames", -1},
                         {"thrall_force", 20},
                         {"MAX_STAMINA", 200},
                         {"stamina", 200},
                         {"speed", 10},
                         {"stayOutAtNight", 1},
                         {"trail", -1}}})},
        {"Cavefish", cat({lunge(120, 130, 9),
                          {{"hasPath", 0}},
                          worth(5800, 2000),
                          deep,
                          {{"RESPAWN_DELAY", 21600000},
                           {"limp_frames", 45},
                           {"thrall_frames", 20},
                           {"MAX_STAMINA", 100},
                           {"stamina", 100},
                           {"speed", 10},
                           {"stayOutAtNight", 1}}})},
        {"Nightfish_Sire", cat({lunge(120, 130, 9),
                                {{"hasPath", 0}},
                                worth(180000, 6000),
                                deep,
                                {{"snob", -1},
                                 {"snob_delay", 0},
                                 {"RESPAWN_DELAY", 21600000},
                                 {"limp_frames", 45},
                                 {"thrall_frames", 20},
                                 {"MAX_STAMINA", 100},
                                 {"stamina", 100},
                                 {"speed", 10},
                                 {"stayOutAtNight", 1}}})},
        {"Beakfish", cat({{{"LUNGE_SPEED_", 16}},
                          lunge(70, 80, 16),
                          path(1, 17, 10, 0, 5),
                          worth(1200, 500),
                          {{"RESPAWN_DELAY", 1800000},
                           {"limp_frames", -1},
                           {"thrall_frames", -1},
                           {"thrall_force", 15},
                           {"MAX_STAMINA", 150},
                           {"stamina", 150},
                           {"clumsiness_coefficient", 0},
                           {"sleepUnderChasm", 1}}})},
        {"Chompy", cat({lunge(500, 505, 10),
                        {{"MAX_LUNGE_SPEED", 30}, {"hasPath", 0}},
                        worth(10000, 50000),
                        {{"has_been_hooked", 0},
                         {"jaw_offset", 0},
                         {"limp_frames", 60},
                         {"thrall_frames", -1},
                         {"thrall_force", 20},
                         {"RESPAWN_DELAY", 14400000},
                         {"MAX_STAMINA", 400},
                         {"stamina", 400},
                         {"target", -1},
                         {"trail", -1},
                         {"stunned", 0},
                         {"deepfish", 0},
                         {"target_index", 0, "Crayfin"},
                         {"image_index", 1},
                         {"jaw_offset_max", 100},
                         {"jaw_fish", -1},
                         {"worry_timer", 0},
                         {"sleepUnderChasm", 0}}})},
        {"Tik_Tik", cat({lunge(100, 120, 12.5),
                         {{"hasPath", 0}},
                         worth(19000, 1500),
                         {{"depth", -18.4},
                          {"limp_frames", -1},
                          {"thrall_frames", -1},
                          {"thrall_force", 25},
                          {"RESPAWN_DELAY", 86400000},
                          {"MAX_STAMINA", 250},
                          {"target_x", 3000},
                          {"target_y", 2480},
                          {"stayOutAtNight", 1},
                          {"trail", -1},
                          {"target", -1},
                          {"deepfish", 0},
                          {"avoid_large_range", 40},
                          {"avoid_large_force", 0.1},
                          {"relax_speed", 10},
                          {"max_speed", 22},
                          {"min_speed", 10},
                          {"drag_coefficient", 0.9995},
                          {"target_index", 0, "Tik_Tik"},
                          {"min_y", 1394},
                          {"max_y", 2500},
                          {"min_x", 14000},
                          {"v_correct", 1},
                          {"h_correct", 1},
                          {"boost", 0},
                          {"chase_rate", 0.0001},
                          {"chase_drag", 0.99},
                          {"max_x", 22000}}})},
        {"Ray", cat({lunge(150, 165, 5.5),
                     {{"hasPath", 0}},
                     worth(15000, 1000),
                     {{"deepfish", 1},
                      {"limp_frames", -1},
                      {"thrall_frames", 1},
                      {"thrall_force", 2.5},
                      {"RESPAWN_DELAY", 1200000},
                      {"MAX_STAMINA", 200},
                      {"stayOutAtNight", 1}}})},
        {"Bombat", cat({{{"hasPath", 0}, {"size", 1}},
                        {{"RESPAWN_DELAY", 60000},
                         {"dataobject", 0, "KingfishData"},
                         {"BASE_VALUE", 100},
                         {"XP_VALUE", 5000},
                         {"parent", -1}},
                        lunge(3000, 3100, 25),
                        {{"clumsiness_coefficient", 0.82},
                         {"pal", -1},
                         {"stayOutAtNight", 1},
                         {"deepfish", 1},
                         {"wall_hooked", 0},
                         {"wall_hooked_first", 0},
                         {"direction", 270},
                         {"speed", 30},
                         {"thin_protected_timer", 120}}})},
        // The flyer over its parent's Create, and its flight's start.
        {"Airy", cat({lunge(60, 65, 7.8),
                      {{"hasPath", 0}},
                      worth(500, 250),
                      {{"dataobject", 0, "CuddlefishData"},
                       {"limp_frames", 5},
                       {"thrall_frames", 300},
                       {"thrall_force", 7},
                       {"MAX_STAMINA", 1000},
                       {"stayOutAtNight", 1},
                       {"returningToRoot", 0},
                       {"WANDER_SPEED", 0.5},
                       {"WANDER_RANGE", 100},
                       {"RETURN_RATE", 0.1},
                       {"RETURN_DEADZONE", 10},
                       {"flight_timer", 10},
                       {"thin_protected_timer", 120},
                       {"previous_state", 11}}})},
        {"NodeGeorgian", cat({lunge(80, 300, 5.4),
                              {{"hasPath", 0}},
                              worth(11000, 1500),
                              route(0.0005, 0.8, 400, 3, 3),
                              {{"limp_frames", -1},
                               {"thrall_frames", -1},
                               {"thrall_force", 0},
                               {"thrall_ang_force", 0.017},
                               {"thrall_friction", 0.8895},
                               {"MAX_STAMINA", 300},
                               {"stayOutAtNight", 1}}})},
        {"NodeSeraph", cat({lunge(100, 200, 9),
                            {{"hasPath", 0}},
                            worth(5800, 800),
                            route(0.002, 0.96, 250, 3, 0),
                            {{"limp_frames", -1},
                             {"thrall_frames", -1},
                             {"thrall_force", 5},
                             {"thrall_ang_force", 0.017},
                             {"thrall_friction", 0.9},
                             {"MAX_STAMINA", 350},
                             {"isDoneClimbing", 0}}})},
        {"NodeGawker", cat({lunge(45, 60, 9.5),
                            {{"hasPath", 0}},
                            worth(8400, 1200),
                            route(0.002, 0.9, 200, 4, 1),
                            {{"RESPAWN_DELAY", 1800000},
                             {"limp_frames", -1},
                             {"thrall_frames", 1},
                             {"thrall_force", 5},
                             {"MAX_STAMINA", 50},
                             {"stayOutAtNight", 1}}})},
        {"Garump", cat({lunge(80, 85, 9),
                        path(3, 0, 5, 0.5, 2),
                        worth(5000, 150),
                        {{"RESPAWN_DELAY", 43200000}, {"limp_frames", 45}, {"thrall_frames", 40}}})},
        {"Trumble", cat({lunge(100, 110, 10),
                         path(1, 9, 6, 0.9, 2),
                         worth(9400, 500),
                         {{"limp_frames", -1},
                          {"thrall_frames", 1},
                          {"thrall_force", 2.5},
                          {"RESPAWN_DELAY", 14400000},
                          {"MAX_STAMINA", 200}}})},
        {"Sibilfin", cat({lunge(130, 150, 8.5),
                          path(12, 24, 12, 0.5, 6),
                          worth(18000, 500),
                          {{"MAX_STAMINA", 75},
                           {"limp_frames", 10},
                           {"thrall_frames", 60},
                           {"thrall_force", 8.1},
                           {"stayOutAtNight", 1}}})},
        // With no Forebearer in the fixture room the Powerfin has none.
        {"Powerfin", cat({lunge(100, 300, 5),
                          {{"hasPath", 0}},
                          worth(120000, 8000),
                          {{"forebearer", -1},
                           {"RESPAWN_DELAY", 604800},
                           {"limp_frames", 60},
                           {"thrall_frames", 60},
                           {"thrall_force", 6},
                           {"MAX_STAMINA", 50},
                           {"stayOutAtNight", 1},
                           {"deepfish", 1},
                           {"awake", 0},
                           {"thin_protected_forever", 1}}})},
        {"Conga", cat({late(130, 180, 25, 8800, 3500, 60, -1, 12, 14400000, 140, 0),
                       {{"avoid_large_range", 50},
                        {"avoid_large_force", 0.1},
                        {"max_speed", 25},
                        {"min_speed", 15},
                        {"drag_coefficient", 0.9997},
                        {"chase_rate", 0.0002},
                        {"chase_drag", 0.998}}})},
        {"Gupper", cat({late(240, 280, 8, 16000, 4000, 60, -1, 12, 14400000, 200, 1),
                        {{"stayOutAtNight", 1},
                         {"v_correct", 3},
                         {"h_correct", 5},
                         {"min_y", 2480},
                         {"min_x", 9200},
                         {"max_x", 12200}}})},
        {"Swaller", cat({late(240, 280, 8, 16000, 5000, 60, -1, 12, 14400000, 200, 0),
                         {{"stayOutAtNight", 1}, {"v_correct", 3}, {"min_y", 2750}, {"max_y", 2900}}})},
        {"Lemonback", cat({late(240, 280, 8, 64000, 15000, 120, 10, 12, 14400000, 400, 1), {{"stayOutAtNight", 1}}})},
        {"Santu", cat({late(240, 280, 8, 16000, 5000, 60, -1, 12, 14400000, 300, 1), {{"stayOutAtNight", 1}}})},
        {"Gorbon", cat({late(240, 280, 8, 11000, 500, 60, -1, 12, 14400000, 200, 1),
                        {{"stayOutAtNight", 1},
                         {"v_correct", 5},
                         {"h_correct", 5},
                         {"min_y", 1480},
                         {"max_y", 3480},
                         {"min_x", 2000},
                         {"max_x", 4000}}})},
        {"Grumper", cat({{{"LUNGE_RANGE_START_CONST", 400},
                          {"LUNGE_RANGE_STOP_CONST", 1000},
                          {"LUNGE_RANGE_START_MAX", 1500},
                          {"LUNGE_RANGE_STOP_MAX", 2000},
                          {"LUNGE_RANGE_START", 400},
                          {"LUNGE_RANGE_STOP", 1000},
                          {"LUNGE_SPEED", 15}},
                         path(1, 0, 10, 0.5, 2),
                         worth(800, 250),
                         {{"limp_frames", 45}, {"thrall_frames", 20}, {"clumsiness_coefficient", 0.8}}})},
        {"NodeGrumper", cat({lunge(200, 1000, 15),
                             {{"hasPath", 0}},
                             worth(800, 250),
                             route(0.002, 0.9, 8, 2, 0),
                             {{"object_id", 0, "Grumper"},
                              {"limp_frames", 45},
                              {"thrall_frames", 20},
                              {"clumsiness_coefficient", 0.8}}})},
        {"Luifin", cat({late(240, 280, 8, 12000, 8000, 60, -1, 12, 14400000, 400, 0),
                        {{"target_index", 0, "Mizifin"}, {"allowCircling", 1}}})},
        {"Mizifin", cat({late(240, 280, 8, 12000, 8000, 60, -1, 12, 14400000, 400, 0),
                         {{"target_index", 0, "Luifin"},
                          {"allowCircling", 1},
                          {"nightlight", -1},
                          {"nightlight_target", -1},
                          {"concerned_timer", 0},
                          {"told_no_light", 0},
                          {"told_light_found", 0},
                          {"depth", -13},
                          {"old_depth", -13}}})},
        // Made before any Treat: the Trick's lantern measures against none.
        {"Trick", cat({lunge(300, 400, 8),
                       {{"hasPath", 0}},
                       worth(130000, 1500),
                       steady,
                       {{"treat", -4}, {"xprev", 3000}, {"yprev", 2480}, {"alpha_override", 0}}})},
        {"Treat", cat({lunge(50, 80, 15),
                       {{"hasPath", 0}},
                       worth(310000, 1500),
                       steady,
                       {{"revealed", 0}, {"alpha_override", 0}, {"translucent", 1}, {"sprite_index", 336}}})},
        {"Ember", cat({lunge(60, 65, 10.2),
                       path(2, 111, 8, 0.9, 35),
                       worth(5500, 400),
                       {{"RESPAWN_DELAY", 7200000},
                        {"limp_frames", 60},
                        {"thrall_frames", 60},
                        {"thrall_force", 6},
                        {"MAX_STAMINA", 50}}})},
        {"Kernel",
         cat({lunge(60, 90, 13.5),
              path(0.1, 112, 8, 0.9, 20),
              worth(3000, 350),
              {{"RESPAWN_DELAY", 210000}, {"clumsiness_coefficient", 0.1}, {"stayOutAtNight", 1}, {"deepfish", 1}}})},
        // Over the school's Create: its respawn, steering data, worth and lunge after the parent's; no parent yet.
        {"Baby_Sizzer", cat({{{"hasPath", 0},
                              {"RESPAWN_DELAY", 900000},
                              {"dataobject", 0, "KingfishData"},
                              {"BASE_VALUE", 8400},
                              {"XP_VALUE", 800},
                              {"parent", -1}},
                             lunge(85, 120, 7.8)})},
        {"Orwellian",
         cat({lunge(100, 300, 50),
              {{"hasPath", 0}},
              worth(70000, 8000),
              steady,
              {{"settled", 0}, {"xprevious_", 3000}, {"yprevious_", 2480}, {"thin_protected_timer", 10}}})},
        {"Hollow_Orwellian",
         cat({lunge(100, 300, 50),
              {{"hasPath", 0}},
              worth(70000, 8000),
              steady,
              {{"settled", 0}, {"xprevious_", 3000}, {"yprevious_", 2480}, {"thin_protected_timer", 10}}})},
        // Dives in from 800 left of and 200 above the camera (placed at 1000, 2000).
        {"Cardinal",
         {{"x", 200},
          {"y", 1800},
          {"vspeed", 20},
          {"grabbed", 0},
          {"wantsToGrab", 1},
          {"image_xscale", 0.4},
          {"image_yscale", 0.4},
          {"doTransformation", 0}}},
        {"Brimble", cat({lunge(100, 120, 15.2),
                         path(0.01, 10, 30, 0, 10),
                         worth(18500, 2500),
                         {{"limp_frames", -1},
                          {"thrall_frames", -1},
                          {"thrall_force", 10},
                          {"MAX_STAMINA", 100},
                          {"stayOutAtNight", 1}}})},
        {"Leofish", cat({lunge(120, 200, 12),
                         path(0.38, 13, 15, 0.5, 3),
                         worth(6600, 200),
                         {{"RESPAWN_DELAY", 7200000},
                          {"limp_frames", 15},
                          {"thrall_frames", 90},
                          {"stamina", 50},
                          {"clumsiness_coefficient", 0.98}}})},
        {"Mustardfish", cat({lunge(100, 105, 13.5),
                             path(0.01, 8, 5, 0.98, 2),
                             worth(450, 150),
                             {{"RESPAWN_DELAY", 210000}, {"clumsiness_coefficient", 0.1}, {"stayOutAtNight", 1}}})},
        {"Elder_Mustardfish",
         cat({lunge(100, 105, 13.5),
              path(0.01, 8, 5, 0.98, 2),
              worth(4500, 1500),
              {{"RESPAWN_DELAY", 210000}, {"clumsiness_coefficient", 0.1}, {"stayOutAtNight", 1}}})},
        {"Gawker", cat({lunge(130, 150, 9), path(3, 17, 12, 0.5, 8), worth(800, 500)})},
        {"Ladyfish", cat({lunge(130, 300, 7.5), {{"hasPath", 0}}, worth(800, 500)})},
        {"Seraph_Old", cat({lunge(200, 500, 8), path(1, 21, 30, 0.2, 2), worth(5800, 500)})},
        {"Yellow_Seraph_old", cat({lunge(200, 500, 8), path(4, 19, 20, 0, 4), worth(5800, 500)})},
        // Over the cuddlefish's Create.
        {"Kingfish", cat({{{"RESPAWN_DELAY", 900000}, {"dataobject", 0, "KingfishData"}}, worth(350, 80)})},
        {"Thermo", cat({lunge(50, 80, 15), {{"hasPath", 0}}, worth(40000, 1500), steady})},
        {"Mossy", cat({lunge(500, 600, 25),
                       {{"hasPath", 0}},
                       worth(150000, 3000),
                       steady,
                       {{"home", -1},
                        {"moveHomeCooldown", 3600},
                        {"moveHomeTimer", 3600},
                        {"lungeCooldownTime", 300},
                        {"lungeDelay", 300}}})},
        // The king's court.
        {"Bishop", cat({lunge(100, 105, 13.5), {{"hasPath", 0}}, worth(60000, 2000), court})},
        {"Caval", cat({lunge(100, 105, 13.5), {{"hasPath", 0}}, worth(60000, 2000), court})},
        {"Regina", cat({lunge(100, 105, 13.5), {{"hasPath", 0}}, worth(700000, 10000), court, {{"hasGuard", 0}}})},
        {"Chook", cat({lunge(400, 450, 13.5), {{"hasPath", 0}}, worth(100000, 5000), court, {{"linebacking", 0}}})},
        {"Fumer", cat({lunge(100, 105, 13.5), {{"hasPath", 0}}, worth(35000, 1500), court})},
        // The late class about where it is made (3000, 2480): its home box never above y 1394.
        {"FishLargeLate",
         {{"avoid_large_range", 500},
          {"avoid_large_force", 0.2},
          {"relax_speed", 5},
          {"max_speed", 10},
          {"min_speed", 3},
          {"drag_coefficient", 0.98},
          {"target_index", 0, "FishLargeLate"},
          {"min_y", 1394},
          {"max_y", 4480},
          {"min_x", 1000},
          {"max_x", 5000},
          {"v_correct", 1},
          {"h_correct", 1},
          {"allowCircling", 0},
          {"TARGET_TIMER", 150},
          {"long_safe_x", 3000},
          {"long_safe_y", 2480},
          {"chase_rate", 0.025},
          {"chase_drag", 0.75}}},
    };
    // Only the rows are static. The lambdas and blocks above are built again at each call, so the
    // function is called once per loop and not once per row.
    return rows;
}

// Common ground for the table tests and the tests of the draws. GoogleTest makes a new fixture
// object for each test and runs SetUp on it, so a fish made in one test is not there in the next.
// Within a single test the fish add up.
class SpeciesRowsTest : public fish_room::Room
{
  protected:
    // Collects the names of the classes whose handlers the tests need, starts the world with them,
    // then places what stands in the room before the first fish. The species come from the tables,
    // so a new row registers itself. A new base class that is not a row has to be added to one of
    // the lists here by hand.
    void SetUp() override
    {
        // The call names Run, so it goes straight to that class's version without virtual
        // dispatch. It comes first because the rest of this function works on the world.
        Run::SetUp();
        // The general fish classes and data objects come first, since no table has a row for them
        // and the loops below would not add them. The list is a vector of strings, so the const
        // char* names of the rows are copied into it.
        std::vector<std::string> handlers = {"Fish",           "FishSmall",   "FishMedium",  "FishLarge",
                                             "CuddlefishData", "CardinoData", "CardinaData", "KingfishData"};
        // The row named Cuddlefish registers CuddlefishAbstract in its place, while ExpectRow
        // still makes an object called Cuddlefish. The other seven rows register under their own
        // names. The std::string matters: comparing two const char* would compare addresses and
        // not text.
        for (const Row& row : SchoolRows())
            handlers.push_back(row.species == std::string("Cuddlefish") ? "CuddlefishAbstract" : row.species);
        // Bases over which the Cusper family's Creates run. None of them is a row in a table, so
        // without this loop their handlers would not be asked for.
        for (const char* base : {"Cusper", "MidCusper", "MidLowrider"})
            handlers.push_back(base);
        // These go under their own names, with no exception like the Cuddlefish's.
        for (const Row& row : CusperRows())
            handlers.push_back(row.species);
        // A class that the tables do not list. The Yang and Yin rows are checked under their own
        // names, not under this one.
        handlers.push_back("FishYinYang");
        // Also a row of FishRows, so the loop below pushes it again and the list holds this name
        // twice.
        handlers.push_back("FishLargeLate");
        // Not a species of the tables, so it has to be named here to be among the handlers.
        handlers.push_back("FishMinorPiece");
        // Like the class before it, this one appears in no row and would not come in through the
        // loops.
        handlers.push_back("FishSmallSwarm");
        // The second test of the draws leans on this loop too: the species it makes, from Curby to
        // Phase, are all rows of FishRows. Dropping one of those rows from the table would also
        // take that species' handlers away from the draws.
        for (const Row& row : FishRows())
            handlers.push_back(row.species);
        // The list goes over in one call, before the world starts. A name pushed after this line
        // would not reach the world, since what is passed here is the list as it stands.
        m_world.GameHandlers(handlers);
        // A failed ASSERT returns from SetUp at once, so nothing is placed in a world that did not
        // start, and GoogleTest then skips the test body.
        ASSERT_TRUE(Start(m_world));
        // The keeper, rod, lure and camera are placed before a test makes its first fish, so they
        // are in the room when the Creates run.
        PlaceKeeper();
        PlaceRod();
        PlaceLure();
        // The Cardinal's row depends on this step. Its expected x of 200 and y of 1800 are
        // measured from the camera and not from the point (3000, 2480) at which ExpectRow asks for
        // the fish. Moving the camera means changing that row.
        PlaceCamera();
    }

    // Makes one fish of the row's species and compares every listed field at once. No frame runs
    // between the making and the reading, so the values are those the Create left and not those of
    // a later step. The checks are EXPECTs, so one wrong field does not hide the others.
    static void ExpectRow(const Row& row)
    {
        // Adds the species to each failure message in this scope. Without it a failure would name
        // only the field, and fields such as RESPAWN_DELAY or hasPath occur in dozens of rows.
        SCOPED_TRACE(row.species);
        // This position is part of the tables' contract. Numbers such as Trick's xprev 3000 and
        // yprev 2480, or FishLargeLate's min_x 1000 and max_x 5000 (2000 to each side), hold for a
        // fish made here. The fish is not destroyed afterwards, so it is still in the room when
        // the next row's Create runs.
        CInstance* f = Fish(row.species, 3000, 2480);
        // The tolerance scales with the expected number. Rounding to single precision is off by at
        // most about 6e-8 of a value, which lies under the factor 1e-7. For image_xscale 0.4 the
        // stored value differs by about 6e-9 and 4e-8 is allowed. An expected 0 allows nothing and
        // has to match exactly, and the absolute value keeps the tolerance positive for entries
        // such as depth -18.2.
        for (const Expect& e : row.fields)
        {
            // Kept as the engine's value and turned into a number for the comparison below, so
            // flags are written in the tables as 0 or 1, as in {"hasPath", 0}.
            const pwl::Value got = Get(f, e.field);
            // Clownfish's {"dataobject", 0, "CardinaData"} makes want the index of CardinaData and
            // not 0. Object indices are whole numbers and the tolerance is a tiny fraction of
            // them, so a neighbouring object's index does not pass.
            const double want = e.object ? Obj(e.object) : e.value;
            // Scales are kept in single precision.
            EXPECT_NEAR(got.real(), want, std::abs(want) * 1e-7) << e.field;
        }
    }
};

// Covers the fixed numbers of the eight school species. What their Creates draw at random is left
// to the first test of the draws.
TEST_F(SpeciesRowsTest, EachSchoolSpeciesLeavesItsCreateWithItsNumbers)
{
    // A row that fails does not stop the loop, so one run reports every species that is off.
    for (const Row& row : SchoolRows())
        ExpectRow(row);
}

// Covers the two large and three medium members. The bases themselves are not made here; their
// numbers are seen only through the species built on them.
TEST_F(SpeciesRowsTest, EachCusperLeavesItsCreateWithItsNumbers)
{
    // The five fish are made one after another in the same world, each at the same point.
    for (const Row& row : CusperRows())
        ExpectRow(row);
}

// The longest of the table tests, over the rows of FishRows, which include the classes FishHuge,
// FishLargePather and FishLargeLate besides the species.
TEST_F(SpeciesRowsTest, EachMediumAndLargeFishLeavesItsCreateWithItsNumbers)
{
    // Runs the rows in table order, and some rely on it. Trick expects treat -4, meaning none was
    // found, so it has to be made before the Treat row puts one in the room. Sorting the table by
    // name would keep neither this nor any similar dependence.
    for (const Row& row : FishRows())
        ExpectRow(row);
}

// The draws: the drift, the Trillow's and Tetra's loop phase, the Clownfish's home on its band and its slide either
// way, the patrollers' speed floor and their home depth on a row of 80 (placed at 2500: 2480) jittered by 40 at most;
// the skitter lies just in front of its depth.
TEST_F(SpeciesRowsTest, TheDrawsOfTheSchoolCreatesStayInTheirRanges)
{
    // One fish shows one draw, so the making is repeated. Each round makes thirteen fish, 260 over
    // the loop. The checks are on the ranges only: a value outside fails, while this test does not
    // ask that the draws spread over the whole range.
    for (int n = 0; n < 20; ++n)
    {
        // The same eight species as in SchoolRows. One that is added to the table has to be added
        // here as well if its drift is to be checked.
        for (const char* s :
             {"Cuddlefish", "Skitter", "Red_Skitter", "Clownfish", "Trillow", "Tetra", "Bullfish", "Tappy"})
        {
            // A new fish for each round, because the drift is drawn in the Create and reading the
            // same fish again would give the same number.
            CInstance* f = Fish(s, 3000, 2480);
            // The sign is free and the bound belongs to the range: 1.5 and -1.5 both pass, 1.6
            // does not.
            EXPECT_LE(std::abs(Get(f, "hspeed").real()), 1.5) << s;
            // The vertical drift has the same bound but is a separate field, so it is read and
            // reported separately.
            EXPECT_LE(std::abs(Get(f, "vspeed").real()), 1.5) << s;
        }
        // loop_offset varies from fish to fish and so is missing from the Trillow's row, where
        // loop_time and loop_radius are fixed.
        const double trillow = Get(Fish("Trillow", 3000, 2480), "loop_offset").real();
        // A half-open range: 0 passes and 0.5 does not. The value is streamed because a failing
        // EXPECT_TRUE says only that the condition was false.
        EXPECT_TRUE(trillow >= 0 && trillow < 0.5) << trillow;
        // The Tetra has the same field with a narrower range, up to but not including 0.1, so the
        // two species cannot share one check.
        const double tetra = Get(Fish("Tetra", 3000, 2480), "loop_offset").real();
        EXPECT_TRUE(tetra >= 0 && tetra < 0.1) << tetra;
        // The home and the slide are read from one fish, so both belong to the same Create.
        CInstance* clown = Fish("Clownfish", 3000, 2480);
        // The bounds follow from the place and the band: made at 3000 with the home_half_width of
        // 2000 from the table, the home lies from 3000 - 2000 = 1000 up to 3000 + 2000 = 5000, the
        // upper end excluded. Changing either number moves these bounds.
        const double home = Get(clown, "start_x").real();
        EXPECT_TRUE(home >= 1000 && home < 5000) << home;
        // The size of the slide is the home_move_speed of 5 from the table, and the absolute value
        // accepts either direction. That both directions occur is not checked.
        EXPECT_EQ(std::abs(Get(clown, "home_hspeed").real()), 5);
        // The two patrollers are made again, at another height than in the loop above.
        for (const char* s : {"Bullfish", "Tappy"})
        {
            // 2500 is not itself on a row of 80: 2500 / 80 is 31.25, and the nearest row is 31 *
            // 80 = 2480. A fish that kept its own height as the middle of the jitter would range
            // up to 2540, past the 2520 allowed below.
            CInstance* f = Fish(s, 3000, 2500);
            // The local variable hides the function name floor, so the rounding on the next line
            // has to be written std::floor.
            const double floor = Get(f, "min_speed").real();
            // Both ends count, and the comparison with std::floor demands a whole number: 4 and 13
            // pass, while 4.5 lies in the range but rounds down to 4 and fails. That leaves ten
            // possible values.
            EXPECT_TRUE(floor >= 4 && floor <= 13 && floor == std::floor(floor)) << s << " " << floor;
            // Reads start_y, the home height, and not the fish's own y. Allowed are the whole
            // numbers from 2440 to 2520, both ends included.
            const double y = Get(f, "start_y").real();
            EXPECT_TRUE(y >= 2480 - 40 && y <= 2480 + 40 && y == std::floor(y)) << s << " " << y;
        }
    }
    // Serves as the measure for the Skitter's depth below. Comparing two fish keeps the test
    // independent of the depth that the school's own Create sets.
    CInstance* plain = Fish("Cuddlefish", 3000, 2480);
    // The depth is expected to be 0.001 less than the Cuddlefish's. The tolerance of 1e-5 is a
    // hundredth of that step: wide enough for two rounded values, and narrow enough that two equal
    // depths would fail.
    CInstance* skitter = Fish("Skitter", 3000, 2480);
    // Depths are kept in single precision.
    EXPECT_NEAR(Get(skitter, "depth").real(), Get(plain, "depth").real() - 0.001, 1e-5);
}

// The draws of the fish Creates: each drawn field within its range, and the Phase's two tints dealt out one each.
TEST_F(SpeciesRowsTest, TheDrawsOfTheFishCreatesStayInTheirRanges)
{
    // One field that a Create draws, with the range it must stay in. The lower end is 0 for each
    // entry, so only the upper one is stored.
    struct Draw
    {
        // The species has to be one whose handlers SetUp asked for. Each one used below has a row
        // in FishRows.
        const char* species;
        // The drawn field, which for the same reason is not listed in the species' row.
        const char* field;
        // The upper end, itself outside the range: with 360 a direction of 359.9 passes and 360
        // fails.
        double below;
    };
    // Some bounds repeat a number of the species' row and have to follow it: Curby's 300 is its
    // TARGET_TIMER_LIMIT, and FishLargeLate's 150 is its TARGET_TIMER. A field that becomes random
    // in a Create moves from its row to this list, since a fixed expectation would then fail on
    // most runs.
    const Draw draws[] = {{"Curby", "target_timer", 300},
                          {"Morvadek", "previous_angle", 360},
                          {"Carver", "direction", 360},
                          {"Cavefish", "direction", 360},
                          {"Nightfish_Sire", "direction", 360},
                          {"Magmer", "PATH_THRUST_PHASE", 1},
                          {"Stankfin", "PATH_THRUST_PHASE", 0.1},
                          {"FishLargeLate", "target_timer", 150},
                          {"Caval", "jitter", 1000}};
    // Each entry is sampled on its own with twenty new fish, so the smallest and largest value
    // seen belong to one species and field.
    for (const Draw& d : draws)
    {
        // Started at the opposite ends, so the first draw in range sets both. For Stankfin they
        // begin as 0.1 and 0; a draw of 0.04 makes both 0.04, and a following 0.07 raises the
        // largest to 0.07.
        double least = d.below, most = 0;
        // Twenty draws make it practically impossible for a field that really is drawn to show one
        // single value, which is what the check after the loop relies on.
        for (int n = 0; n < 20; ++n)
        {
            // The field is set in the Create, so each sample needs a fish of its own.
            const double v = Get(Fish(d.species, 3000, 2480), d.field).real();
            // A value out of range is reported with its species, field and number, and the loop
            // goes on, so repeated failures show how far the draws stray.
            EXPECT_TRUE(v >= 0 && v < d.below) << d.species << " " << d.field << " " << v;
            // Kept so that the check after the loop can tell a varying field from a constant one.
            least = std::min(least, v);
            // With a constant field this ends equal to the smallest value, also when the constant
            // is 0, and the strict comparison below then fails.
            most = std::max(most, v);
        }
        // Drawn, not a fixed number.
        EXPECT_LT(least, most) << d.species << " " << d.field;
    }
    // The node fish's first node: 0 or 1, both seen.
    for (const char* s : {"NodeGeorgian", "NodeSeraph", "NodeGawker", "Smarty"})
    {
        // Set when node 0 or node 1 turns up. They start again for each species, so one fish's
        // luck cannot stand in for another's.
        bool first = false, second = false;
        // If both nodes are equally likely, twenty fish miss one of them about once in 2^19, or
        // 524288, runs per species. A shorter loop would make this test fail by chance more often.
        for (int n = 0; n < 20; ++n)
        {
            // In these species target holds the index of the node to swim to. In other rows, such
            // as Snoutfish's, a field of the same name is expected to be -1.
            const double node = Get(Fish(s, 3000, 2480), "target").real();
            // Small whole numbers are exact in a double, so the plain comparison is enough. Three
            // of these species have three or four nodes, and even there the first one has to be 0
            // or 1.
            EXPECT_TRUE(node == 0 || node == 1) << s << " " << node;
            // Once true, the flag stays true, whatever the later fish draw.
            first = first || node == 0;
            // Kept separately from the flag for node 0, so that a Create that always picks the
            // same node is noticed.
            second = second || node == 1;
        }
        // Checked after the loop, since a single fish can show only one of the two.
        EXPECT_TRUE(first && second) << s;
    }
    // Record which tint has turned up as the real one. Both must occur over the twenty fish,
    // otherwise the deal would be fixed and not drawn.
    bool redReal = false, cyanReal = false;
    for (int n = 0; n < 20; ++n)
    {
        // The row in FishRows checks the two tints themselves, color_red 255 and color_cyan
        // 16776960. Here it is how they are dealt out that counts.
        CInstance* phase = Fish("Phase", 3000, 2480);
        // Both are read from the same fish, since the rule is about the pair: whichever tint is
        // real, the other has to be the fake one.
        const double real = Get(phase, "color_real").real(), fake = Get(phase, "color_fake").real();
        // The sum is 16777215 in either order, so it holds without knowing the draw, and two equal
        // tints fail: 255 + 255 is 510. The numbers are whole and far below the limit of a double,
        // so the comparison can be exact.
        EXPECT_EQ(real + fake, 255 + 16776960.0);
        // Together with the sum this fixes the pair: a real tint of 255 leaves exactly 16776960
        // for the fake one.
        redReal = redReal || real == 255;
        // The other way round: a real tint of 16776960 leaves 255 for the fake one.
        cyanReal = cyanReal || real == 16776960;
    }
    // The sum alone would also accept other splits or the same deal each time. Asking for both
    // flags shows that each tint was the real one at least once.
    EXPECT_TRUE(redReal && cyanReal);
}

} // namespace species_rows
