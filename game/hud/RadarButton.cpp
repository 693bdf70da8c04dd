// The radar button: while the lure rests on the rod and the sonar is bought and on, holding it shows the sonar panel
// (lowered by `downshift`). It keeps its place on the screen by following the camera object.
#include "compat/Compat.h"
#include "hud/Hud.h"

namespace game::hud
{
namespace
{
using fish::Camera;
using fish::Keeper;
using fish::Lure;
using fish::x;
using fish::y;
pwl::Object SonarPanel{"SonarPanel", 449}, ToolData{"ToolData", 273};
pwl::Var downshift{"downshift"}, drawOverride{"drawOverride"}, ANCHOR_Y{"ANCHOR_Y"}, active{"active"},
    radar_frame_speed{"image_speed"}, radar_frame{"image_index"};
constexpr int32_t kSonarView = 3;

bool SonarBought()
{
    const pwl::Value tools = Read(ToolData.index(), unlocked);
    return !tools.undefined() && game::fish::array_length(tools) > 1 && tools[1] == 1;
}
} // namespace
} // namespace game::hud

PWL_EVENT(RadarButton, Create, 0)
{
    using namespace game::hud;
    action_inherited();
    self[downshift] = 0;
    // The plate shows frame 0 and holds it, as the HUD's icons do: it would blink with its highlighted frame.
    self[radar_frame_speed] = 0;
    self[radar_frame] = 0;
    self[OFFSET_X] = self[x] - Read(Camera.index(), x);
    self[OFFSET_Y] = self[y] - Read(Camera.index(), y);
}

PWL_EVENT(RadarButton, Step, 0)
{
    using namespace game::hud;
    const bool held = static_cast<bool>(self[clicked]);
    SonarPanel[drawOverride] = held;
    if (game::fish::instance_exists(SonarPanel.index()))
        __view_set(game::view_selector::port_y, kSonarView,
                   SonarPanel[ANCHOR_Y] + (held ? pwl::Value(self[downshift]) : pwl::Value(0)));
    const pwl::Value panelOn = Read(SonarPanel.index(), active);
    self[game::fish::visible] =
        SonarBought() && Lure[game::fish::state] == 0 && Rod[game::fish::state] == 0 && pwl::Flag(panelOn);
    self[x] = Read(Camera.index(), x) + self[OFFSET_X];
    self[y] = Read(Camera.index(), y) + self[OFFSET_Y];
}

// A press counts only while no menu is open; the sound comes with the press, the release is silent.
PWL_EVENT(RadarButton, Mouse, 4)
{
    using namespace game::hud;
    if (game::fish::instance_exists(Handler.index())) return;
    action_inherited();
    audio_play_sound(snd_click.index(), 0, false);
}

PWL_EVENT(RadarButton, User, 0) {}

PWL_EVENT(RadarButton, Draw, 0)
{
    using namespace game::hud;
    if (!Keeper[hide_ui]) action_inherited();
}
