// Pather: a path marker that its owner starts, stops and resumes, and whose place the owner steers at.
#include "compat/Compat.h"

namespace game::world::pather
{
namespace
{
pwl::Var path_position{"path_position"}, path_index{"path_index"}, reachedEnd{"reachedEnd"}, stopped{"stopped"};
pwl::Function path_start{"path_start"};
constexpr double kNearTheEnd = 0.99;
} // namespace
} // namespace game::world::pather

PWL_EVENT(Pather, Create, 0)
{
    using namespace game::world::pather;
    self[path_position] = 0.01;
    self[reachedEnd] = false;
    self[stopped] = false;
}

// reachedEnd while the marker is past 0.99 of its path.
PWL_EVENT(Pather, Step, End)
{
    using namespace game::world::pather;
    self[reachedEnd] = self[path_position] > kNearTheEnd;
}

// Resume: a stopped marker starts its path again from where it stands, at speed 0, continuing at the end. It stays
// stopped: its owner resumes it on every step it wants it running, and a marker whose path was ended starts nothing.
PWL_EVENT(Pather, User, 0)
{
    using namespace game::world::pather;
    if (!self[stopped]) return;
    path_start(self[path_index], 0, game::kPathContinue, false);
}
