// The Lure: the one instance of the lure and its line, placed at the rod tip by the room. Its Create, the line reset
// of its alarm 0 and its Draw, which draws only through user event 7.
#include "lure/Lure.h"

PWL_EVENT(Lure, Create, 0)
{
    using namespace game::lure;
    act_like_singleton();
    self[touched_cliff] = false;
    self[max_flick] = 200;
    self[ctrl_pressed] = false;
    self[spd] = 0;
    self[LURE_GRAVITY] = 1;
    const pwl::Value rodX = Read(Rod.index(), x), rodY = Read(Rod.index(), y);
    self[ROD_LENGTH] = point_distance(rodX, rodY, self[x], self[y]);
    self[ROD_ANGLE] = point_direction(rodX, rodY, self[x], self[y]);
    self[TETHER_SLACK] = 32;
    self[SINK_SPEED] = 5;
    self[RISE_SPEED] = 0;
    self[rise_speed] = 0;
    self[state] = lure_on_rod;
    self[hookedFishSize] = 0;
    self[fish_on_hook] = -1;
    self[forced_reel_enabled] = true;
    self[x_previous] = self[x];
    self[y_previous] = self[y];
    self[image_speed] = 0;
    self[size] = 1;
    self[showReleasedTooSoon] = true;
    // Armed again by every step at the rod tip; a cast made before the lure's first step (a click as the world opens)
    // reads it in flight.
    self[playedSplash] = false;
    self[playedThudSound] = false;
    self[lunge_scale] = 1;
    self[wasJustReeling] = false;
    self[hasEquipment] = false;
    self[tether_tension] = 0;
    self[MAX_TENSION] = 380;
    self[natural_depth] = -1.55;
    self[depth] = self[natural_depth];
    self[lure_scale] = 0.25;
    self[locked] = false;
    self[canBite] = true;
    self[deep] = false;
    self[fowled] = false;
    self[sinker_vel] = 0;
    self[hasRock] = false;
    self[hasEgg] = false;
    self[rock] = -1;
    Lure[baitTarget] = -1;
    self[bounces] = 0;
    Lure[modified_reel_speed] = 0;
    self[recover_tension] = true;
    self[tether_length] = 100;
    self[touching_rock] = false;
    self[game::lure::max_tether_tension] = 0;
    self[game::lure::justFlicked] = false;
}

PWL_EVENT(Lure, Alarm, 0)
{
    line_reset();
}

PWL_EVENT(Lure, Draw, Normal)
{
    game::lure::event_user(7);
}
