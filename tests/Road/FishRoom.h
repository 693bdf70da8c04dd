// What the fish's fixture rooms start from: the Keeper's fields (a frame-time factor of 0.5, noon of 1 March 2026,
// day, no gear), the Rod with its line out and no upgrades, and the Lure in the water with medium bait on a line
// tethered above it. The game's own data file in its world room, cleared of fish, for the tests that run the real
// game: its Keeper, Rod and Lure.
#pragma once

#include "Compat/CompatWorld.h"

#include "Instance/Instance_Main.h"
#include "Object/Object_Main.h"

#include <cstdint>
#include <initializer_list>
#include <vector>

namespace fish_room
{

struct Field
{
    const char* name;
    double v;
};

inline constexpr Field kKeeper[] = {{"DELTA_INSTANT", 1 / 0.00006},
                                    {"time_scalar", 0.00003},
                                    {"delta_fixed", 1},
                                    {"night", 0},
                                    {"frame_counter", 2},
                                    {"level", 20},
                                    {"RealismMode", 0},
                                    {"o_boom", 0},
                                    {"performance_mode", 0},
                                    {"gear_attract_scalar", 1},
                                    {"gear_repel_scalar", 1},
                                    {"gear_target_fish", -1},
                                    {"gear_target_lunge_scalar", 1},
                                    {"ORIGIN_X", 0}};

inline constexpr Field kLure[] = {
    {"state", 2},       {"fish", -1},          {"hookedFishSize", 0}, {"size", 2},       {"baitTarget", -1},
    {"canBite", 1},     {"near_the_water", 1}, {"in_the_water", 1},   {"hasEgg", 0},     {"hasEquipment", 0},
    {"lunge_scale", 1}, {"wasJustReeling", 0}, {"fowled", 0},         {"fowl_angle", 0}, {"tether_x", 1000},
    {"tether_y", 1250}, {"tether_tension", 1}};

// The Keeper's fields, what its Create and the fish thinner's set for everyone, and its clock; the clock's value.
inline pwl::Value SetUpKeeper(CInstance* keeper)
{
    using namespace compat_test;
    Builtin("variable_global_set", keeper, {"verbose_errors", false});
    Builtin("variable_global_set", keeper, {"nighthide_jump", true});
    Builtin("variable_global_set", keeper, {"debug", false});
    Builtin("variable_global_set", keeper, {"deactivated_fish", Builtin("ds_list_create", keeper)});
    for (const Field& field : kKeeper)
        Set(keeper, field.name, field.v);
    const pwl::Value now = Builtin("date_create_datetime", keeper, {2026, 3, 1, 12, 0, 0});
    Set(keeper, "datetime", now);
    Set(keeper, "gear_respawn_scalar", Array({1, 1, 1, 1}, keeper));
    Set(keeper, "gear_lunge_scalar", Array({1, 1, 1, 1}, keeper));
    return now;
}

// The Rod with its line out and no upgrades.
inline void SetUpRod(CInstance* rod)
{
    using namespace compat_test;
    Set(rod, "state", 3);
    Set(rod, "upgrades", Array({0, 0, 0, false, false, -1, -1, -1, -1, -1, -1, 0, 0}, rod));
}

inline void SetUpLure(CInstance* lure)
{
    for (const Field& field : kLure)
        compat_test::Set(lure, field.name, field.v);
}

// A test on a small fixture room of its own: the World it builds, the Keeper, Rod, Lure and Camera it places once the
// room has started, and the helpers its tests share.
class Room : public compat_test::Run
{
  protected:
    pwl::Value PlaceKeeper()
    {
        m_keeper = compat_test::Make(Obj("Keeper"), 0, 1244);
        return SetUpKeeper(m_keeper);
    }
    void PlaceRod()
    {
        m_rod = compat_test::Make(Obj("Rod"), 0, 1200);
        SetUpRod(m_rod);
    }
    void PlaceLure()
    {
        m_lure = compat_test::Make(Obj("Lure"), 1000, 2000);
        SetUpLure(m_lure);
    }
    void PlaceCamera()
    {
        m_camera = compat_test::Make(Obj("Camera"), 1000, 2000);
        compat_test::Set(m_camera, "free_cam", false);
    }

    static int32_t Obj(const char* name) { return Object_Find(name); }
    static int32_t Id(CInstance* instance) { return compat_test::Get(instance, "id").int32(); }
    // A fish of the species at (x, y), after its Create, with the rod's standing reach factors given.
    static CInstance* Fish(const char* species, double x, double y)
    {
        CInstance* f = compat_test::Make(Obj(species), x, y);
        compat_test::Set(f, "base_lunge_mod", 1);
        compat_test::Set(f, "hasGivenExperience", true); // the catch booking is the catch bookkeeping's own test
        return f;
    }
    static void UserEvent(CInstance* f, int32_t n) { compat_test::Builtin("event_perform", f, {7, 10 + n}); }
    int32_t Count(const char* object)
    {
        return compat_test::Builtin("instance_number", m_keeper, {Obj(object)}).int32();
    }

    compat_test::World m_world;
    CInstance* m_keeper = nullptr;
    CInstance* m_rod = nullptr;
    CInstance* m_lure = nullptr;
    CInstance* m_camera = nullptr;
};

// A test on the game's own data file in its world room, with the given objects cleared away after its first frame.
class WorldRoom : public compat_test::Run
{
  protected:
    bool EnterWorld(const std::vector<uint8_t>& game, std::initializer_list<const char*> cleared)
    {
        using namespace compat_test;
        if (!Start(game)) return false;
        Builtin("room_goto", nullptr, {Builtin("asset_get_index", nullptr, {"NewWorld"})});
        Frames(1);
        for (const char* other : cleared)
            Builtin("instance_destroy", nullptr, {Object_Find(other)});
        BeforeSettling();
        Frames(1);
        m_keeper = First("Keeper");
        m_rod = First("Rod");
        m_lure = First("Lure");
        return m_keeper && m_rod && m_lure;
    }
    // What the test does between clearing the room and its next frame.
    virtual void BeforeSettling() {}

    static CInstance* First(const char* object, int32_t n = 0)
    {
        const pwl::Value id = compat_test::Builtin("instance_find", nullptr, {Object_Find(object), n});
        return id.real() > 0 ? Instance_Find(id.int32()) : nullptr;
    }
    static int32_t Count(const char* object)
    {
        return compat_test::Builtin("instance_number", nullptr, {Object_Find(object)}).int32();
    }
    static double Real(CInstance* i, const char* name) { return compat_test::Get(i, name).real(); }

    CInstance* m_keeper = nullptr;
    CInstance* m_rod = nullptr;
    CInstance* m_lure = nullptr;
};

} // namespace fish_room
