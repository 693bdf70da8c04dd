// The cuddle school and the leader swarm: the force steps over a species' data object row.
#include "fish/schools/Schools.h"
#include "fish/behaviour/Behaviour.h"

#include "fish/schools/Nearest.h"

namespace game::fish::schools
{
namespace
{
// Member names handed to variable_*_exists, made once.
const pwl::Name leader_dir_bias_name{"leader_dir_bias"};
pwl::Function instance_find{"instance_find"};
// The bank above the water and the rock under it where the jetty's schools swim: the jetty's collision reaches x 1048
// down to y 1319, the rock's ledge under the jetty (y 1370) ends at x 1034 and its face runs on down from there (1015
// at y 1430, 989 at 1500). The schools' push back out to sea starts only at x 1000, no school steers off a wall, and
// they swarmed into the rock. Left of kNearBank a school fish that has swum into either heads back out.
constexpr double kNearBank = 1100;

// The row an object index names (its one instance), or none. Looked up by the object's first live instance: a visit
// of the object would also walk every instance the frame has still to activate, for each member of each school.
pwl::Instance RowOf(const pwl::Value& object)
{
    const pwl::Value found = instance_find(object, 0);
    if (!(found > 0)) return {};
    for (pwl::Instance& it : pwl::with(found))
        return it;
    return {};
}

// Adds a force of magnitude `m` along `d` degrees to the fish's velocity.
void Add(pwl::Instance& fish, const pwl::Value& m, const pwl::Value& d)
{
    fish[hspeed] = fish[hspeed] + lengthdir_x(m, d);
    fish[vspeed] = fish[vspeed] + lengthdir_y(m, d);
}
} // namespace

void ThreatPush(pwl::Instance& fish, pwl::Instance& row)
{
    const pwl::Value fx = fish[x], fy = fish[y];
    row[nearest][0] = NearestOf(FishMedium.index(), fx, fy);
    row[nearest][1] = NearestOf(FishLargeThreat.index(), fx, fy);
    row[nearest][2] = NearestOf(FishHuge.index(), fx, fy);
    const pwl::Value huge = row[nearest][2];
    if (huge > 0)
    {
        const pwl::Value large = row[nearest][1];
        if (large < 0)
            row[nearest][1] = huge;
        else
        {
            const Place l = ReadPlace(large), h = ReadPlace(huge);
            if (distance_squared(fx, fy, h.x, h.y) < distance_squared(fx, fy, l.x, l.y) + 40000) row[nearest][1] = huge;
        }
    }
    PushFromSlots(fish, row);
}

void PushFromSlots(pwl::Instance& fish, pwl::Instance& row)
{
    // The row's working values are written as the step goes; the fish's place and the row's tuning are read once.
    const pwl::Value least = row[fish_distance_min] * row[fish_distance_min];
    const pwl::Value cutoff = row[fish_distance_cutoff] * row[fish_distance_cutoff];
    const pwl::Value slots = row[nearest], forces = row[forceScalar];
    const pwl::Value fx = fish[x], fy = fish[y];
    for (int slot = 0; slot < 2; ++slot)
    {
        row[i] = slot;
        const pwl::Value threat = slots[slot];
        if (threat <= 0) continue;
        const Place t = ReadPlace(threat);
        if (t.x.undefined()) continue;
        pwl::Value squared = (t.x - fx) * (t.x - fx) + (t.y - fy) * (t.y - fy);
        if (squared < least) squared = least;
        row[square_distance] = squared;
        if (squared < cutoff)
        {
            const pwl::Value m = forces[slot] / squared, d = point_direction(t.x, t.y, fx, fy);
            row[mag] = m;
            row[dir] = d;
            Add(fish, m, d);
        }
    }
}

void HomePull(pwl::Instance& fish, pwl::Instance& row, const pwl::Value& hx, const pwl::Value& hy,
              const pwl::Value& multiplier)
{
    const pwl::Value fx = fish[x], fy = fish[y];
    pwl::Value squared = (hx - fx) * (hx - fx) + (hy - fy) * (hy - fy);
    const pwl::Value most = row[home_distance_max] * row[home_distance_max];
    if (squared > most) squared = most;
    row[square_distance] = squared;
    const pwl::Value cutoff = row[home_distance_cutoff];
    if (squared > cutoff * cutoff)
    {
        const pwl::Value m = row[forceScalar][2] * squared * multiplier, d = point_direction(fx, fy, hx, hy);
        row[mag] = m;
        row[dir] = d;
        Add(fish, m, d);
    }
}

void CuddleStep(pwl::Instance& fish, CuddleKind kind)
{
    fish_lunge(0, 0, 0, 0, 0);
    if (pwl::Instance row = RowOf(fish[dataobject]))
    {
        if (fish[isVisible])
        {
            if (kind == CuddleKind::School)
                ThreatPush(fish, row);
            else
            {
                row[nearest][0] = NearestOf(FishMedium.index(), fish[x], fish[y]);
                row[nearest][1] = NearestOf(FishLarge.index(), fish[x], fish[y]);
                PushFromSlots(fish, row);
            }
        }
        HomePull(fish, row, fish[start_x], fish[start_y], 1);
    }
    fish[hspeed] = fish[hspeed] * 0.99;
    fish[vspeed] = fish[vspeed] * 0.99;
    if (fish[speed] > 10) fish[speed] = 10;
    const double floor = kind == CuddleKind::School ? 1 : 5, nudge = kind == CuddleKind::School ? 0.1 : 0.4;
    if (fish[speed] < floor) fish[speed] = fish[speed] + nudge;
    if (fish[y] < 1294) fish[vspeed] = fish[vspeed] + 1;
    if (fish[x] < 1000) fish[hspeed] = fish[hspeed] + 1;
    // A fish that swam into the bank or its rock takes back the part of its move that met it and heads out to sea,
    // keeping its sink or rise along the face: turned fully about, the school's fish stayed by the face, where they
    // took a resting lure first. One that swam into a post of the jetty on its right turns back from the post instead.
    // One thrown over the water that falls onto the bank or the jetty's planks bounces off them instead and heads out
    // to sea at 1 a step at least: keeping its fall, it fell back onto them every step and lay stranded there, its way
    // out undone with every move.
    if (fish[x] < kNearBank)
    {
        using game::fish::behaviour::BackOutOfRocks, game::fish::behaviour::BodyInRock, game::fish::behaviour::Turn;
        using game::fish::behaviour::Bank, game::fish::behaviour::BankRock;
        const bool backed = BackOutOfRocks(fish, {&BankRock, &Bank}, Turn::OutToSea);
        // A body that lay on the rock already and still does heads off it as the back-out turned it, without the
        // bounce: pushed up the bank's face to the water line under its overhang by a big fish's push, a Cuddlefish
        // was bounced up into the overhang every step, each move undone, and stood dead there for minutes.
        const bool stillOnIt = backed && (BodyInRock(fish, BankRock, 0, 0) || BodyInRock(fish, Bank, 0, 0));
        if (backed && !stillOnIt && fish[y] < 1294)
        {
            if (fish[vspeed] > 0) fish[vspeed] = -fish[vspeed];
            if (fish[hspeed] < 1) fish[hspeed] = 1;
        }
    }
}

void SwarmStep(pwl::Instance& fish)
{
    if (fish[y] < 1204)
        fish[vspeed] = fish[vspeed] + 1;
    else
        fish_lunge();
    if (!(fish[state] != fs_lunging && fish[y] > 1204)) return;
    pwl::Instance row = RowOf(fish[data_object]);
    if (row)
    {
        // The leader: the nearest fellow to a point ahead of the member, the member itself set aside for the search
        // (found only when it is alone).
        const pwl::Value ax = fish[x] + lengthdir_x(row[leader_distance], fish[direction]);
        const pwl::Value ay = fish[y] + lengthdir_y(row[leader_distance], fish[direction]);
        row[nearest_swarmer] = NearestOf(pwl::Value(fish[object_index]).int32(), ax, ay, fish[id]);
        const pwl::Value leader = row[nearest_swarmer];
        const pwl::Value leaderState = leader == fish[id] ? pwl::Value() : Read(leader, state);
        if (fish[state] != fs_onpath)
            row[home_force_multiplier] = row[return_force];
        else if (leader != fish[id] && !leaderState.undefined() && leaderState != fs_dead && leaderState != fs_caught)
        {
            // A row that sets no bias (GoldfinData) follows the leader's own direction.
            const pwl::Value bias = variable_instance_exists(row[id], leader_dir_bias_name)
                                        ? pwl::Value(row[leader_dir_bias])
                                        : pwl::Value(0);
            const pwl::Value heading = Read(leader, direction) + bias;
            const Place l = ReadPlace(leader);
            fish[start_x] = l.x + lengthdir_x(row[leader_lead], heading);
            fish[start_y] = l.y + lengthdir_y(row[leader_lead], heading);
            row[home_force_multiplier] = row[charm];
        }
        else
        {
            fish[start_x] = lengthdir_x(5000, fish[direction] + row[turn_angle]);
            fish[start_y] = lengthdir_y(5000, fish[direction] + row[turn_angle]);
            row[home_force_multiplier] = row[turn_force];
        }
        if (fish[isVisible]) ThreatPush(fish, row);
        HomePull(fish, row, fish[start_x], fish[start_y], row[home_force_multiplier]);
    }
    fish[hspeed] = fish[hspeed] * 0.95;
    fish[vspeed] = fish[vspeed] * 0.95;
    // Without its row a member keeps to the damping and the edge nudge: no limits, no depth, no wander check.
    if (row)
    {
        if (fish[speed] > row[max_speed]) fish[speed] = row[max_speed];
        if (fish[speed] < row[min_speed]) fish[speed] = fish[speed] + 0.25;
        if (fish[y] < row[minimum_depth]) fish[vspeed] = fish[vspeed] + 1;
    }
    if (fish[x] < 1200) fish[hspeed] = fish[hspeed] + 1;
    if (row)
    {
        const pwl::Value wx = fish[TRUE_START_X] - fish[x], wy = fish[TRUE_START_Y] - fish[y];
        if (wx * wx + wy * wy > row[wander_range] * row[wander_range])
        {
            fish[start_x] = fish[TRUE_START_X];
            fish[start_y] = fish[TRUE_START_Y];
            fish[state] = fs_returning;
        }
    }
}

void HomeBoundStep(pwl::Instance& fish, HomeBound member)
{
    fish_lunge(0, 0, 0, 0, 0);
    if (pwl::Instance row = RowOf(fish[dataobject]))
    {
        if (member == HomeBound::Clownfish || fish[isVisible])
        {
            if (member == HomeBound::Skitter)
            {
                // The nearest schoolmate strictly within 200 pixels, else the big fish once more.
                row[nearest][0] = NearestOf(FishNotSmall.index(), fish[x], fish[y]);
                row[nearest][1] = row[nearest][0];
                row[distance_to_nearest] = 200;
                row[cc] = fish[id];
                // Inside the visit the fish's own fields are out of reach: its place is read first.
                const pwl::Value fx = fish[x], fy = fish[y], self_id = fish[id];
                for (pwl::Instance& mate : pwl::with(Skitter))
                {
                    if (mate[id] == self_id) continue;
                    const pwl::Value d = point_distance(mate[x], mate[y], fx, fy);
                    if (row[distance_to_nearest] > d)
                    {
                        row[distance_to_nearest] = d;
                        row[nearest][1] = mate[id];
                    }
                }
            }
            else
            {
                row[nearest][0] = NearestOf(FishMedium.index(), fish[x], fish[y]);
                row[nearest][1] = NearestOf(FishLarge.index(), fish[x], fish[y]);
            }
            PushFromSlots(fish, row);
        }
        HomePull(fish, row, fish[start_x], fish[start_y], 1);
    }
    if (member == HomeBound::Clownfish)
    {
        fish[start_x] = fish[start_x] + fish[home_hspeed];
        if (fish[start_x] > fish[TRUE_START_X] + fish[home_half_width]) fish[home_hspeed] = -fish[home_move_speed];
        if (fish[start_x] < fish[TRUE_START_X] - fish[home_half_width]) fish[home_hspeed] = fish[home_move_speed];
    }
    fish[hspeed] = fish[hspeed] * 0.99;
    fish[vspeed] = fish[vspeed] * 0.99;
    if (fish[speed] > 10) fish[speed] = 10;
    const double floor = member == HomeBound::Clownfish ? 5 : member == HomeBound::Tetra ? 4 : 1;
    const double boost = member == HomeBound::Clownfish ? 0.4 : member == HomeBound::Tetra ? 0.5 : 0.1;
    if (fish[speed] < floor) fish[speed] = fish[speed] + boost;
    if (fish[y] < 1294) fish[vspeed] = fish[vspeed] + 1;
    if (fish[x] < 1000) fish[hspeed] = fish[hspeed] + 1;
    switch (member)
    {
    case HomeBound::Skitter:
    {
        const pwl::Value leader = fish[parent];
        if (leader >= 0 && instance_exists(leader))
        {
            const pwl::Value s = Read(leader, state);
            if (s == fs_onpath || s == fs_lunging)
            {
                const Place l = ReadPlace(leader);
                fish[start_x] = l.x;
                fish[start_y] = l.y;
            }
        }
        if (pwl::Library::random(1) > 14.0 / 15.0)
        {
            fish[speed] = fish[speed] + pwl::Library::random(8) - 2;
            fish[direction] = fish[direction] + pwl::Library::random(30) - 15;
        }
        break;
    }
    case HomeBound::Clownfish:
    case HomeBound::Patrol:
        break;
    case HomeBound::Trillow:
    case HomeBound::Tetra:
    {
        const pwl::Value now = pwl::builtin(current_time);
        fish[loop_angle] = 360 * ((now % fish[loop_time]) / fish[loop_time] + fish[loop_offset]);
        fish[start_x] = fish[TRUE_START_X] + lengthdir_x(fish[loop_radius], fish[loop_angle]);
        if (member == HomeBound::Trillow)
        {
            fish[start_y] = fish[TRUE_START_Y] + lengthdir_y(fish[loop_radius], fish[loop_angle]);
            break;
        }
        pwl::Value hy = fish[TRUE_START_Y] + 0.5 * lengthdir_y(fish[loop_radius], fish[loop_angle]);
        if (hy < 1294) hy = 1294 + pwl::Library::abs(hy - 1294);
        fish[start_y] = hy > fish[TRUE_START_Y] ? hy : pwl::Value(fish[TRUE_START_Y]);
        break;
    }
    }
}

void ArmDrag(pwl::Instance& fish)
{
    fish[isDragging] = true;
    fish[target_angle] = 0;
    pwl::inherited();
}

void DiveWhileDragging(pwl::Instance& fish)
{
    if (fish[isDragging]) fish[target_angle] = kDiveAngle;
    pwl::inherited();
}

void ReturnHome(pwl::Instance& fish, bool stunnedFrame)
{
    if (fish[full_reset])
        pwl::inherited();
    else
        fish[state] = fs_onpath;
    if (stunnedFrame && fish[image_index] == 4) fish[state] = fs_nullstate;
}

} // namespace game::fish::schools
