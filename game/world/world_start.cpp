// World start in NewWorld: the controller spawner that brings up the game's fifteen controller singletons in order
// and keeps fish activation alive, the cracked rock's save key and the room's creation code.
#include "fish/Fish.h"

namespace game::world
{
namespace
{
pwl::Var save_id{"save_id"}, hideBackLayer{"hideBackLayer"};
pwl::Function instance_exists{"instance_exists"};
pwl::Object FishActivationController{"FishActivationController", 423}, CliffBottom{"CliffBottom", 162};

pwl::Object QuestEngine{"QuestEngine", 542}, ParticleSystems{"ParticleSystems", 512},
    LightingSystem{"LightingSystem", 511}, CatalogData{"CatalogData", 276}, UpgradeData{"UpgradeData", 277},
    LureData{"LureData", 271}, GearData{"GearData", 278}, BoatData{"BoatData", 272}, SaveData{"SaveData", 274},
    BulbfishSpawner{"BulbfishSpawner", 450}, ParallaxBackground{"ParallaxBackground", 643},
    AmbianceController{"AmbianceController", 644}, CardinalSpawner{"CardinalSpawner", 5}, EOHManager{"EOHManager", 534};

// The controllers in creation order, each at its position: a controller's Create may rely on the rows above it.
struct Row
{
    const pwl::Object& object;
    int32_t x, y;
};
const Row kControllers[] = {
    {QuestEngine, 0, 0},        {ParticleSystems, 0, 0},
    {LightingSystem, 0, 0},     {CatalogData, 0, 0},
    {UpgradeData, 0, 0},        {LureData, 0, 0},
    {GearData, 0, 0},           {BoatData, 0, 0},
    {SaveData, 0, 0},           {BulbfishSpawner, 950, 3500},
    {ParallaxBackground, 0, 0}, {AmbianceController, 0, 0},
    {CardinalSpawner, 0, 0},    {FishActivationController, 0, 0},
    {EOHManager, 0, 0},
};
} // namespace
} // namespace game::world

PWL_EVENT(ControlObjectSpawner, Create, 0)
{
    using namespace game::world;
    if (!act_like_singleton()) return;
    for (const Row& row : kControllers)
        instance_create(row.x, row.y, row.object.index());
}

PWL_EVENT(ControlObjectSpawner, Step, End)
{
    using namespace game::world;
    if (!instance_exists(FishActivationController.index())) instance_create(0, 0, FishActivationController.index());
}

// The cracked rock over the chasm: its broken state is saved under "chasm".
PWL_INSTANCE_CODE(NewWorld, 0)
{
    self[game::world::save_id] = "chasm";
}

// The fish count, once every placed instance and everything they made exists. The rock under the bank is solid rock:
// its day picture stays opaque under the night one as the daylight goes, so the cross-fade never lets the backdrop's
// ridges show through it (only the fade with the sinking lure makes it see-through).
PWL_ROOM_CODE(NewWorld)
{
    using namespace game::world;
    fish_list_init();
    for (pwl::Instance& rock : pwl::with(CliffBottom))
        rock[hideBackLayer] = false;
}
