// Yin and Yang: two small fish with no path that bite only as a pair. Each circles its centre a turn every two
// seconds, a Yin half a turn ahead of a Yang; an unpaired fish drifts its centre home, or, once the baited lure comes
// within reach, follows it until it meets a following fish of the other kind: the two pair up and circle where they
// met, and only a paired fish bites. While one of a pair is hooked the other circles it; pulled out of the water
// still hooked, the pair is split.
#include "fish/schools/Roamers.h"
#include "species/Rows.h"

#include <vector>

namespace game::fish::roamers
{
namespace
{
pwl::Var partner{"partner"}, origin_x{"origin_x"}, origin_y{"origin_y"}, time_offset{"time_offset"},
    followingLure{"followingLure"}, dist{"dist"}, lure_size{"size"}, current_time{"current_time"};
constexpr double kSurface = 1294;
constexpr int kInWater = 2;
namespace rows = game::species::rows;
const rows::Row kFishYinYang{"FishYinYang", rows::Start::Still,
                             rows::PathlessLunge(60, 65, 5) + rows::Worth(64000, 5000),
                             rows::Steps{{deepfish, true}, {stunned, false}} + rows::TurningFight() +
                                 rows::Steps{{size, 1},
                                             {display_size, 1},
                                             {followingLure, false},
                                             {game::species::questFail, true},
                                             rows::Add(hspeed, 10),
                                             rows::Copy(origin_x, start_x),
                                             rows::Copy(origin_y, start_y),
                                             {partner, -1},
                                             {stayOutAtNight, true},
                                             {time_offset, 0},
                                             {clumsiness_coefficient, 0.94}}};
// The Yin's phase is a second behind the Yang's.
const rows::Row kYin{"Yin", rows::Start::Still, {}, rows::Steps{{time_offset, 1000}}};
} // namespace
} // namespace game::fish::roamers

SPECIES_ROW_CREATE(FishYinYang, game::fish::roamers::kFishYinYang)

SPECIES_ROW_CREATE(Yin, game::fish::roamers::kYin)

PWL_EVENT(FishYinYang, User, 0)
{
    using namespace game::fish::roamers;
    fish_set_lunge_mod();
    pwl::Instance lure = Resolve(Lure.index());
    if (lure)
    {
        self[dist] = point_distance(lure[x], lure[y], self[x], self[y]);
        if (self[dist] < self[LUNGE_RANGE_START] * lure[lunge_scale] * self[lunge_mod] && self[partner] <= 0 &&
            !self[stunned])
            self[followingLure] = true;
        if (lure[lure_size] <= 0 || lure[hookedFishSize] > 0 || lure[state] != kInWater) self[followingLure] = false;
    }
    else
        self[followingLure] = false;
    if (self[followingLure])
    {
        self[start_x] = lure[x];
        self[start_y] = max(lure[y], kSurface);
        // Every following fish of the other kind pairs with this one, in instance order; this one keeps the last.
        const pwl::Value me = self[id], kind = self[object_index];
        std::vector<pwl::Value> met;
        for (pwl::Instance& other : pwl::with(FishYinYang))
            if (other[followingLure] && other[object_index] != kind) met.push_back(other[id]);
        for (const pwl::Value& other : met)
        {
            self[partner] = other;
            Write(other, partner, me);
            self[followingLure] = false;
            Write(other, followingLure, false);
        }
    }
    else if (self[partner] <= 0)
    {
        self[start_x] = self[start_x] + (self[origin_x] - self[start_x]) * 0.006;
        self[start_y] = self[start_y] + (self[origin_y] - self[start_y]) * 0.006;
    }
    if (self[partner] > 0)
    {
        // A partner that is gone or put away leaves the fish unpaired.
        pwl::Instance mate = Resolve(self[partner]);
        if (!mate)
            self[partner] = -1;
        else
        {
            fish_lunge();
            if (mate[state] == fs_hooked)
            {
                self[start_x] = mate[x];
                self[start_y] = mate[y];
                mate[start_x] = mate[x];
                mate[start_y] = mate[y];
                if (!lure || lure[state] != kInWater)
                {
                    mate[partner] = -1;
                    self[partner] = -1;
                }
            }
        }
    }
    const pwl::Value a = ((pwl::builtin(current_time) + self[time_offset]) % 2000) * 360 / 2000;
    self[target_x] = self[start_x] + lengthdir_x(100, a);
    self[target_y] = self[start_y] + lengthdir_y(100, a);
    if (self[stunned])
    {
        self[speed] += 1;
        self[followingLure] = false;
    }
    else
    {
        self[dist] = point_distance(self[x], self[y], self[target_x], self[target_y]);
        self[dir] = point_direction(self[x], self[y], self[target_x], self[target_y]);
        self[hspeed] += lengthdir_x(self[dist] * 0.1, self[dir]);
        self[vspeed] += lengthdir_y(self[dist] * 0.1, self[dir]);
        self[speed] *= 0.5;
    }
    if (self[y] < kSurface) self[vspeed] += 1;
    fish_avoid_wall_stun(10, 60);
}

PWL_EVENT(FishYinYang, User, 2)
{
    using namespace game::fish::roamers;
    if (!ReturnAtOnce(self)) pwl::inherited();
}

// A bite by any of them ends the following of all.
PWL_EVENT(FishYinYang, User, 7)
{
    using namespace game::fish::roamers;
    pwl::inherited();
    for (pwl::Instance& fish : pwl::with(FishYinYang))
        fish[followingLure] = false;
}
