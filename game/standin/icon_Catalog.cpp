// Stand-in for the catalogue button: an Icons member whose own Create (the species screen's button) is built later;
// it gives the hidden offsets every member of the family must have before its first end step.
#include "hud/Hud.h"

PWL_EVENT(icon_Catalog, Create, 0)
{
    using namespace game::hud;
    action_inherited();
    self[hidden_x] = 0;
    self[hidden_y] = -150;
}
