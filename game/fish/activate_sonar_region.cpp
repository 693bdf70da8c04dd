// activate_sonar_region: brings back the culled instances the sonar's own view shows, with a margin.
#include "fish/Fish.h"

namespace game::fish
{
namespace
{
pwl::Function view_get_camera{"view_get_camera"}, camera_get_view_x{"camera_get_view_x"},
    camera_get_view_y{"camera_get_view_y"}, camera_get_view_width{"camera_get_view_width"},
    camera_get_view_height{"camera_get_view_height"}, instance_activate_region{"instance_activate_region"};

constexpr double kMargin = 200;
constexpr int32_t kSonarView = 3;
} // namespace
} // namespace game::fish

// (scale): activates the view of camera 3 grown by 200 on every side, the rectangle's offset and size times the scale
// clamped to [0, 1]: it grows from the area's top-left corner.
PWL_SCRIPT(activate_sonar_region)
{
    using namespace game::fish;
    const pwl::Value r = clamp(args[0], 0, 1);
    const pwl::Value cam = view_get_camera(kSonarView);
    const pwl::Value vx = camera_get_view_x(cam), vy = camera_get_view_y(cam);
    const pwl::Value vw = camera_get_view_width(cam), vh = camera_get_view_height(cam);
    instance_activate_region(vx - kMargin * r, vy - kMargin * r, (vw + 2 * kMargin) * r, (vh + 2 * kMargin) * r, true);
    return {};
}

PWL_GLOBAL_SCRIPT(activate_sonar_region)
{
    return {};
}
