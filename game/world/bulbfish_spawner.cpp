// The bulbfish field: three staggered rows of bulbfish laid out once from the spawner's position, the upper rows told
// how far they rise at night.
#include "fish/FishObject.h"

namespace game::world
{
namespace
{
pwl::Object Bulbfish{"Bulbfish", 38};
pwl::Var width{"width"}, height{"height"}, gap{"gap"}, cols{"cols"}, rows{"rows"}, iy{"iy"}, ix{"ix"},
    night_y{"night_y"}, xoffset{"xoffset"}, bf{"bf"}, night_y_offset{"night_y_offset"};
} // namespace
} // namespace game::world

PWL_EVENT(BulbfishSpawner, Create, 0)
{
    using namespace game::world;
    using namespace game::fish;
    act_like_singleton();
    self[width] = 13000;
    self[height] = 1100;
    self[gap] = 400;
    self[cols] = ceil(self[width] / self[gap]);
    self[rows] = ceil(self[height] / self[gap]);
    for (self[iy] = 0; self[iy] < self[rows]; self[iy] += 1)
    {
        self[night_y] = -1200 + 600 * self[iy];
        self[xoffset] = self[iy] % 2 == 0 ? self[gap] * 0.5 : pwl::Value(0);
        for (self[ix] = 0; self[ix] < self[cols]; self[ix] += 1)
        {
            self[bf] = instance_create(self[x] + self[xoffset] + self[ix] * self[gap], self[y] + self[iy] * self[gap],
                                       Bulbfish.index());
            pwl::at(self[bf], night_y_offset) = self[night_y];
        }
    }
}
