// __view_get: the legacy view variables read through the view's camera and port.
#include "compat/Compat.h"

namespace game
{
namespace
{
pwl::Function view_get_camera{"view_get_camera"}, camera_get_view_x{"camera_get_view_x"},
    camera_get_view_y{"camera_get_view_y"}, camera_get_view_width{"camera_get_view_width"},
    camera_get_view_height{"camera_get_view_height"}, view_get_visible{"view_get_visible"},
    view_get_xport{"view_get_xport"}, view_get_yport{"view_get_yport"};
} // namespace
} // namespace game

// (selector, view): 0 the camera's x, 1 its y, 2 its width, 3 its height (room pixels), 10 whether the view is shown,
// 11 the port's x, 12 the port's y; -1 for any other selector.
PWL_SCRIPT(__view_get)
{
    using namespace game;
    const pwl::Value view = args[1];
    switch (args[0].int32())
    {
    case view_selector::x:
        return camera_get_view_x(view_get_camera(view));
    case view_selector::y:
        return camera_get_view_y(view_get_camera(view));
    case view_selector::width:
        return camera_get_view_width(view_get_camera(view));
    case view_selector::height:
        return camera_get_view_height(view_get_camera(view));
    case view_selector::visible:
        return view_get_visible(view);
    case view_selector::port_x:
        return view_get_xport(view);
    case view_selector::port_y:
        return view_get_yport(view);
    default:
        return -1;
    }
}

PWL_GLOBAL_SCRIPT(__view_get)
{
    return {};
}
