// __view_set: the legacy view variables written through the view's camera and port.
#include "compat/Compat.h"

namespace game
{
namespace
{
pwl::Function view_get_camera{"view_get_camera"}, camera_get_view_x{"camera_get_view_x"},
    camera_get_view_y{"camera_get_view_y"}, camera_get_view_width{"camera_get_view_width"},
    camera_get_view_height{"camera_get_view_height"}, camera_set_view_pos{"camera_set_view_pos"},
    camera_set_view_size{"camera_set_view_size"}, view_set_visible{"view_set_visible"},
    view_set_xport{"view_set_xport"}, view_set_yport{"view_set_yport"};
} // namespace
} // namespace game

// (selector, view, value): writes the variable that __view_get reads with the same selector (0 and 1 move the camera
// and keep its other coordinate, 2 and 3 resize it and keep the other extent) and returns the value read back; an
// unknown selector writes nothing and gives -1.
PWL_SCRIPT(__view_set)
{
    using namespace game;
    const pwl::Value selector = args[0], view = args[1], value = args[2];
    switch (selector.int32())
    {
    case view_selector::x:
    case view_selector::y:
    {
        const pwl::Value camera = view_get_camera(view);
        const bool isX = selector.int32() == view_selector::x;
        camera_set_view_pos(camera, isX ? value : camera_get_view_x(camera), isX ? camera_get_view_y(camera) : value);
        break;
    }
    case view_selector::width:
    case view_selector::height:
    {
        const pwl::Value camera = view_get_camera(view);
        const bool isWidth = selector.int32() == view_selector::width;
        camera_set_view_size(camera, isWidth ? value : camera_get_view_width(camera),
                             isWidth ? camera_get_view_height(camera) : value);
        break;
    }
    case view_selector::visible:
        view_set_visible(view, value);
        break;
    case view_selector::port_x:
        view_set_xport(view, value);
        break;
    case view_selector::port_y:
        view_set_yport(view, value);
        break;
    default:
        return -1;
    }
    return __view_get(selector, view);
}

PWL_GLOBAL_SCRIPT(__view_set)
{
    return {};
}
