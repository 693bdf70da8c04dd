// The bulbfish: a small fish that carries its own light. It hovers around a home point that a spring holds it to and
// that rises by its night offset as darkness falls; a nearby Felish pushes it away; it never slows below a minimum
// speed. Undamaged and in the player's hands (hooked, caught, held by the cat, or lying as a lamp) it carries a
// second light. Landing an undamaged one unlocks the Lightbulb lure and saves at once. Let go by the swimming cat it
// slides to rest clear of the rock and stays there, lit, as a lamp.
#include "species/Rows.h"
#include "compat/Compat.h"
#include "species/Species.h"

PWL_DECLARE_SCRIPT(is_it_night)

namespace game::species
{
namespace
{
using game::fish::behaviour::Wall;
pwl::Object BulbfishData{"BulbfishData", 287}, BulbfishLight{"BulbfishLight", 517}, Light{"Light", 514},
    Felish{"Felish", 39}, Maw{"Maw", 46}, LureData{"LureData", 271}, LightingSystem{"LightingSystem", 511},
    SaveManager{"SaveManager", 265}, Message_LightbulbUnlocked{"Message_LightbulbUnlocked", 430},
    Message_BulbfishDamaged{"Message_BulbfishDamaged", 431};
pwl::Var night_y_offset{"night_y_offset"}, light2{"light2"}, slide_x{"slide_x"}, slide_y{"slide_y"}, lamp_x{"lamp_x"},
    lamp_y{"lamp_y"}, bone_index{"bone_index"}, playdead{"playdead"}, isVisible{"isVisible"},
    forceScalar{"forceScalar"}, fish_distance_min{"fish_distance_min"}, fish_distance_cutoff{"fish_distance_cutoff"},
    home_distance_max{"home_distance_max"}, home_distance_cutoff{"home_distance_cutoff"},
    nearest_felish{"nearest_felish"}, square_distance{"square_distance"}, mag{"mag"}, calc_y{"calc_y"},
    day_coefficient{"day_coefficient"}, unlocked{"unlocked"}, image_scale{"image_scale"};
pwl::Function instance_nearest{"instance_nearest"}, instance_number{"instance_number"};

constexpr int32_t kFullLife = 3, kLitFrame = 4, kLightbulb = 2;

// At full life the fish holds a second light and shows its lit frame; damaged, it lets the light go.
void SecondLight(pwl::Instance& self)
{
    if (self[life] >= kFullLife && self[light2] < 0) self[light2] = instance_create(self[x], self[y], Light.index());
    if (self[life] >= kFullLife)
    {
        self[image_index] = kLitFrame;
    }
    else if (self[light2] > 0)
    {
        instance_destroy(self[light2]);
        self[light2] = -1;
    }
}

// A point inside the rock.
bool InRock(const pwl::Value& px, const pwl::Value& py)
{
    return collision_point(px, py, Wall.index(), true, true) >= 0;
}

// A free point near the fish, searched outward in random directions ten pixels a ring; the last point tried when the
// twenty rings are all rock.
void FindFreePoint(pwl::Instance& self)
{
    const pwl::Value fx = self[x], fy = self[y];
    pwl::Value px = fx, py = fy;
    for (int32_t ring = 1; ring <= 20; ++ring)
    {
        const pwl::Value heading = pwl::Library::random(360);
        px = fx + lengthdir_x(ring * 10, heading);
        py = fy + lengthdir_y(ring * 10, heading);
        if (InRock(px, py)) continue;
        for (int32_t step = 0; step <= ring; ++step)
        {
            px = fx + lengthdir_x(1, heading) * step * 10;
            py = fy + lengthdir_y(1, heading) * step * 10;
            if (!InRock(px, py)) break;
        }
        break;
    }
    self[lamp_x] = px;
    self[lamp_y] = py;
}

const rows::Row kBulbfishAbstractRow{"BulbfishAbstract", rows::Start::Drift,
                                     rows::PathlessLunge(60, 65, 8) + rows::Worth(4200, 500) +
                                         rows::Steps{{dataobject, BulbfishData}},
                                     rows::Steps{rows::Add(bone_index, -1),
                                                 {depth, -17},
                                                 rows::Copy(old_depth, depth),
                                                 {RESPAWN_DELAY, 30000},
                                                 {limp_frames, -1},
                                                 {thrall_frames, 1},
                                                 {thrall_force, 0}}};
} // namespace
} // namespace game::species

PWL_EVENT(BulbfishAbstract, Create, 0)
{
    using namespace game::species;
    self[night_y_offset] = 0;
    rows::CreateFromRow(self, kBulbfishAbstractRow);
    // A second, stronger drift.
    self[hspeed] = random(4) - 2;
    self[vspeed] = random(4) - 2;
    self[light] = instance_create(self[x], self[y], BulbfishLight.index());
    rows::Assign(self, {{clumsiness_coefficient, 0.95},
                        {stayOutAtNight, true},
                        {light2, -1},
                        {slide_x, 0},
                        {slide_y, 0},
                        rows::Copy(lamp_x, x),
                        rows::Copy(lamp_y, y)});
    self[frame_offset] = irandom(10);
}

// A damaged or dead fish lets its second light go.
PWL_EVENT(BulbfishAbstract, Step, 0)
{
    using namespace game::species;
    if (self[life] < self[MAX_LIFE] || self[state] == fs_dead)
    {
        const pwl::Value lamp = self[light2];
        if (lamp >= 0 && instance_exists(lamp))
        {
            instance_destroy(lamp);
            self[light2] = -1;
        }
    }
}

// Swimming: pushed off the nearest Felish (drawn weakly to a Maw), pulled home to a point that rises by the night
// offset as the daylight fades, never slower than 2 nor faster than 10, and nudged back into its stretch of sea.
// A whole field runs this every frame: the fish's own place and motion are read once and its motion written once.
PWL_EVENT(BulbfishAbstract, User, 0)
{
    using namespace game::species;
    fish_lunge();
    const pwl::Instance fish = self; // self turns to each instance inside a with
    const pwl::Value fx = fish[x], fy = fish[y], data_object = fish[dataobject];
    pwl::Value hs = fish[hspeed], vs = fish[vspeed];
    const game::fish::Place camera = game::fish::ReadPlace(Camera.index());
    const auto square = [](const pwl::Value& v) { return pwl::Value(v.real() * v.real()); };
    const bool nearCamera = !camera.x.undefined() && square(fx - camera.x) + square(fy - camera.y) < 9000000;
    // Only the fields a data object holds are read from it; one object serves the whole field.
    for (pwl::Instance& data : pwl::with(data_object))
    {
        if (nearCamera && fish[isVisible])
        {
            const pwl::Value found = instance_nearest(fx, fy, Felish.index());
            data[nearest_felish] = found;
            if (found >= 0)
            {
                const game::fish::Place felish = game::fish::ReadPlace(found);
                pwl::Value sd = square(felish.x - fx) + square(felish.y - fy);
                const pwl::Value near = square(data[fish_distance_min]);
                if (sd < near) sd = near;
                data[square_distance] = sd;
                if (sd < square(data[fish_distance_cutoff]))
                {
                    pwl::Value m = data[forceScalar][1] / sd;
                    // Only a Maw is one (a Felish found is never a Maw while none exists).
                    if (Read(found, object_index) == Maw.index()) m *= -0.05;
                    const pwl::Value d = point_direction(felish.x, felish.y, fx, fy);
                    data[mag] = m;
                    data[dir] = d;
                    hs += lengthdir_x(m, d);
                    vs += lengthdir_y(m, d);
                }
            }
        }
    }
    const pwl::Value daylight = Read(LightingSystem.index(), day_coefficient);
    const pwl::Value sx = fish[start_x];
    for (pwl::Instance& data : pwl::with(data_object))
    {
        const pwl::Value cy = fish[start_y] + fish[night_y_offset] * (1 - daylight);
        data[calc_y] = cy;
        pwl::Value sd = square(sx - fx) + square(cy - fy);
        const pwl::Value far = square(data[home_distance_max]);
        if (sd > far) sd = far;
        data[square_distance] = sd;
        if (sd > square(data[home_distance_cutoff]))
        {
            const pwl::Value m = data[forceScalar][2] * sd;
            const pwl::Value d = point_direction(fx, fy, sx, cy);
            data[mag] = m;
            data[dir] = d;
            hs += lengthdir_x(m, d);
            vs += lengthdir_y(m, d);
        }
    }
    self[hspeed] = hs * 0.97;
    self[vspeed] = vs * 0.97;
    const pwl::Value s = self[speed];
    if (s > 10)
        self[speed] = 10;
    else if (s < 2)
        self[speed] = 2;
    if (fy < 1294) self[vspeed] += 1;
    if (fx < 1000) self[hspeed] += 1;
    if (fx > 4500) self[hspeed] -= 1;
    if (Flag(Read(Keeper.index(), night)) && self[speed] < 6) self[speed] += 0.1;
    self[image_index] = 0;
}

// A missed lunge goes straight back to swimming (the home pull brings it back) unless a full reset is due.
PWL_EVENT(BulbfishAbstract, User, 2)
{
    using namespace game::species;
    if (self[full_reset])
        pwl::inherited();
    else
        self[state] = fs_onpath;
}

// On the line: lit while undamaged, and playing dead while the line is fouled.
PWL_EVENT(BulbfishAbstract, User, 3)
{
    using namespace game::species;
    SecondLight(self);
    self[playdead] = Flag(Read(Lure.index(), fowled));
    pwl::inherited();
}

PWL_EVENT(BulbfishAbstract, User, 4)
{
    using namespace game::species;
    pwl::inherited();
    SecondLight(self);
}

// Let go by the swimming cat: falls above the surface, sinks slowly by day in the shallows, slides to rest and keeps
// out of the rock, going back toward the last point where it was clear of it.
PWL_EVENT(BulbfishAbstract, User, 8)
{
    using namespace game::species;
    if (self[life] >= kFullLife && self[light2] < 0) self[light2] = instance_create(self[x], self[y], Light.index());
    if (self[y] < 1224)
        self[slide_y] += 1;
    else if (self[slide_y] > 5)
        self[slide_y] = 5;
    if (self[y] < 3294)
    {
        self[slide_x] *= 0.97;
        self[slide_y] *= 0.97;
        if (!Flag(is_it_night())) self[slide_y] += 0.1;
    }
    else
    {
        self[slide_x] *= 0.99;
        self[slide_y] *= 0.99;
    }
    self[speed] *= 0.8;
    if (abs(self[slide_x]) + abs(self[slide_y]) > 0.00001)
    {
        if (InRock(self[x], self[y]))
        {
            if (InRock(self[lamp_x], self[lamp_y]))
            {
                FindFreePoint(self);
            }
            else if (point_distance(self[x], self[y], self[lamp_x], self[lamp_y]) < 1)
            {
                self[slide_x] = 0;
                self[slide_y] = 0;
            }
            else
            {
                self[x] += (self[lamp_x] - self[x]) * 0.5;
                self[y] += (self[lamp_y] - self[y]) * 0.5;
            }
        }
        else
        {
            self[lamp_x] = self[x];
            self[lamp_y] = self[y];
        }
    }
    self[x] += self[slide_x];
    self[y] += self[slide_y];
}

// Landed: the first undamaged bulbfish unlocks the Lightbulb lure and saves at once; a damaged one shows the hint.
PWL_EVENT(BulbfishAbstract, User, 9)
{
    using namespace game::species;
    if (Read(LureData.index(), unlocked).undefined()) return;
    const bool whole = self[life] == kFullLife;
    for (pwl::Instance& data : pwl::with(LureData))
    {
        if (data[unlocked][kLightbulb] >= 0) return;
        if (!whole)
        {
            instance_create(0, 0, Message_BulbfishDamaged.index());
            return;
        }
        data[unlocked][kLightbulb] = 1;
        break;
    }
    instance_create(0, 0, Message_LightbulbUnlocked.index());
    for (pwl::Instance& manager : pwl::with(SaveManager))
    {
        (void)manager;
        event_user(1);
    }
}

// The second light stands on the fish, mirrored and turned with it, just in front of it.
PWL_EVENT(BulbfishAbstract, Draw, Begin)
{
    using namespace game::species;
    const pwl::Instance fish = self; // self turns to each instance inside a with
    if (!(fish[light2] > 0)) return;
    for (pwl::Instance& lamp : pwl::with(fish[light2]))
    {
        lamp[x] = fish[x];
        lamp[y] = fish[y];
        const pwl::Value scale = lamp[image_scale];
        lamp[image_xscale] = scale * fish[image_xscale];
        lamp[image_yscale] = scale * fish[image_yscale];
        lamp[image_angle] = fish[image_angle];
        lamp[depth] = fish[depth] - 0.01;
    }
}

// The Lumina's light follows it through the fish drawing alone.
PWL_EVENT(Lumina, Draw, Begin) {}
