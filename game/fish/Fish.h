// The life-cycle, state and drawing scripts of the Fish family: the fish states, the objects and variables the scripts
// share, and the scripts' declarations for the other files of the game.
#pragma once

#include "compat/Compat.h"

#include "Function/Function_Math.h"

#include <cstdint>
#include <initializer_list>

PWL_DECLARE_SCRIPT(state_to_string)
PWL_DECLARE_SCRIPT(is_instance_active)
PWL_DECLARE_SCRIPT(fish_remove_from_deactivated_list)
PWL_DECLARE_SCRIPT(fish_die)
PWL_DECLARE_SCRIPT(fish_depop)
PWL_DECLARE_SCRIPT(fish_respawn)
PWL_DECLARE_SCRIPT(fish_not_hungry)
PWL_DECLARE_SCRIPT(fish_bombed_step)
PWL_DECLARE_SCRIPT(fish_dead_float)
PWL_DECLARE_SCRIPT(fish_disabled)
PWL_DECLARE_SCRIPT(fish_predraw_switchcase)
PWL_DECLARE_SCRIPT(fish_basicdraw)
PWL_DECLARE_SCRIPT(randomize_color)
PWL_DECLARE_SCRIPT(fish_fix_sonar)
PWL_DECLARE_SCRIPT(fish_list_init)
PWL_DECLARE_SCRIPT(path_init)
PWL_DECLARE_SCRIPT(path_thrust_update)
PWL_DECLARE_SCRIPT(fish_kill_path)
PWL_DECLARE_SCRIPT(fish_reset_depth)
PWL_DECLARE_SCRIPT(fish_default_lunge)
PWL_DECLARE_SCRIPT(fish_lunge_a)
PWL_DECLARE_SCRIPT(fish_lunge_b)
PWL_DECLARE_SCRIPT(fish_lunge_c)
PWL_DECLARE_SCRIPT(fish_standard_step2)
PWL_DECLARE_SCRIPT(fish_lunge)
PWL_DECLARE_SCRIPT(check_lunge)
PWL_DECLARE_SCRIPT(update_fish_lunge_range)
PWL_DECLARE_SCRIPT(fish_set_lunge_mod)

namespace game::fish
{

// FishState: the `state` of every fish (16, unnamed, while the developer pluck holds a fish).
enum FishState : int32_t
{
    fs_onpath = 0,
    fs_lunging = 1,
    fs_returning = 2,
    fs_hooked = 3,
    fs_caught = 4,
    fs_nothungry = 5,
    fs_dead = 6,
    fs_special = 7,
    fs_bombed = 8,
    fs_fleeing = 9,
    fs_nighthide = 10,
    fs_nullstate = 11,
    fs_disabled = 12,
    fs_following = 13,
    fs_deadfloat = 14,
    fs_netted = 15,
};

// The developer pluck's state: it has no name.
inline constexpr int32_t kPlucked = 16;

// Where a dead fish waits for its respawn, and where a parked nether fish waits for good.
inline constexpr double kDeadParkX = -5000000000.0, kDeadParkY = -5000000000.0;
inline constexpr double kNetherParkX = -10000000.0, kNetherParkY = -10000000.0;
// The sea's surface (room y), to which a floating corpse rises.
inline constexpr double kWaterLine = 1294;

inline pwl::Object Fish{"Fish", 7}, Keeper{"Keeper", 297}, CatalogData{"CatalogData", 276}, Camera{"Camera", 266},
    CatSwim{"CatSwim", 649}, Lure{"Lure", 304}, EOH{"EOH", 559};

// Instance variables of the fish and of the objects they read.
inline pwl::Var x{"x"}, y{"y"}, id{"id"}, object_index{"object_index"}, visible{"visible"}, speed{"speed"},
    hspeed{"hspeed"}, vspeed{"vspeed"}, direction{"direction"}, depth{"depth"}, image_angle{"image_angle"},
    image_index{"image_index"}, image_xscale{"image_xscale"}, image_yscale{"image_yscale"}, image_alpha{"image_alpha"},
    image_blend{"image_blend"}, image_number{"image_number"}, sprite_index{"sprite_index"},
    path_endaction{"path_endaction"}, state{"state"}, life{"life"}, MAX_LIFE{"MAX_LIFE"}, size{"size"},
    display_size{"display_size"}, value{"value"}, BASE_VALUE{"BASE_VALUE"}, object_id{"object_id"}, pal{"pal"},
    netherFish{"netherFish"}, destroyNetherFish{"destroyNetherFish"}, cached_orwell{"cached_orwell"}, hollow{"hollow"},
    deepfish{"deepfish"}, RESPAWN_DELAY{"RESPAWN_DELAY"}, respawn_delay{"respawn_delay"}, respawn_time{"respawn_time"},
    respawn_datetime{"respawn_datetime"}, TRUE_START_X{"TRUE_START_X"}, TRUE_START_Y{"TRUE_START_Y"},
    start_x{"start_x"}, start_y{"start_y"}, stamina{"stamina"}, MAX_STAMINA{"MAX_STAMINA"}, fatigue{"fatigue"},
    delirious{"delirious"}, isDragging{"isDragging"}, superstunned{"superstunned"}, old_depth{"old_depth"}, spd{"spd"};
// The Keeper's, the catalogue's and the swimming cat's.
inline pwl::Var dollars{"dollars"}, dollarsLifetime{"dollarsLifetime"}, orwell_rank{"orwell_rank"},
    orwell_sell_limit{"orwell_sell_limit"}, sold_shaku{"sold_shaku"}, datetime{"datetime"},
    gear_respawn_scalar{"gear_respawn_scalar"}, gear_target_respawn_scalar{"gear_target_respawn_scalar"},
    gear_target_fish{"gear_target_fish"}, frame_counter{"frame_counter"}, pop_loaded{"pop_loaded"},
    max_pop_loaded{"max_pop_loaded"}, pop{"pop"}, holding{"holding"};

inline pwl::Function instance_exists{"instance_exists"}, instance_destroy{"instance_destroy"},
    object_get_name{"object_get_name"}, object_is_ancestor{"object_is_ancestor"},
    show_debug_message{"show_debug_message"}, date_current_datetime{"date_current_datetime"},
    date_inc_second{"date_inc_second"}, date_datetime_string{"date_datetime_string"}, path_end{"path_end"},
    event_user{"event_user"}, variable_instance_exists{"variable_instance_exists"}, array_length{"array_length"};

// A maths built-in of N numbers worked out in place by the engine's own routine for it (`Direct`, the bits the
// built-in gives) when every argument is a real; any other argument goes to the built-in, which converts it or
// reports it (as does a call of the name when it is bound to something other than a built-in). The fish ask these
// several times each a step, and the built-in's call costs more than its sum.
template <int N, auto Direct> class InPlaceMath : public pwl::Callable<InPlaceMath<N, Direct>>
{
  public:
    explicit InPlaceMath(const char* name) : m_builtin(name) {}
    InPlaceMath(const InPlaceMath&) = delete;
    InPlaceMath& operator=(const InPlaceMath&) = delete;

    template <class... A> PWL_ALWAYS_INLINE pwl::Value Invoke(const A&... args) const
    {
        static_assert(sizeof...(A) == N);
        return Apply(Held(args)...);
    }

  private:
    // A value as it is; a member or a number read into one.
    PWL_ALWAYS_INLINE static const pwl::Value& Held(const pwl::Value& v) { return v; }
    template <class A> PWL_ALWAYS_INLINE static pwl::Value Held(const A& a) { return pwl::Value(a); }

    template <class... V> PWL_ALWAYS_INLINE pwl::Value Apply(const V&... v) const
    {
        const int32_t id = m_builtin.id();
        if (id >= 0 && id < FUNCTION_ID_SCRIPT_BASE && (v.raw().Is(ValueKind::Real) && ...))
            return double(Direct(static_cast<float>(v.raw().val)...));
        return Builtin(v...);
    }
    template <class... V> [[gnu::noinline]] pwl::Value Builtin(const V&... v) const { return m_builtin.Invoke(v...); }

    pwl::Function m_builtin;
};
inline const InPlaceMath<4, point_direction_direct> point_direction{"point_direction"};
inline const InPlaceMath<4, point_distance_direct> point_distance{"point_distance"};

// A variable of the first instance a target names (an object or an instance id), built-ins included; undefined when
// there is none. `Object[v]` and `pwl::at` reach only instance members.
inline pwl::Value Read(const pwl::Value& target, const pwl::Var& v)
{
    if (const pwl::Known known = pwl::known(target); known.count >= 0)
        return known.count ? pwl::Value(known.instance[v]) : pwl::Value();
    for (pwl::Instance& it : pwl::with(target))
        return it[v];
    return {};
}
// The position of the first instance a target names, read in one visit (both undefined when there is none).
struct Place
{
    pwl::Value x, y;
};
inline Place ReadPlace(const pwl::Value& target)
{
    if (const pwl::Known known = pwl::known(target); known.count >= 0)
        return known.count ? Place{known.instance[game::fish::x], known.instance[game::fish::y]} : Place{};
    for (pwl::Instance& it : pwl::with(target))
        return {it[game::fish::x], it[game::fish::y]};
    return {};
}
// Writes a variable, built-ins included, on every instance a target names.
inline void Write(const pwl::Value& target, const pwl::Var& v, const pwl::Value& value)
{
    for (pwl::Instance& it : pwl::with(target))
        it[v] = value;
}

// The game's clock: the Keeper's date-time, or the real clock's when there is no Keeper.
// The sonar's blip of the fish's size class in its sonar image (s1 sprite 435, s2 frame display_size - 1, s3 and s4
// scales 10 + 5 and 10 + 3 per class above small, s5 alpha (size + 0.5) / 3.5).
void SonarBlip(pwl::Instance& fish);

inline pwl::Value Now()
{
    return instance_exists(Keeper.index()) ? pwl::Value(Keeper[datetime]) : date_current_datetime();
}

// Runs the caller's user event for its state: `events[n]` while the state is n, none in any other state.
inline void UserOfState(const pwl::Value& state, std::initializer_list<int32_t> events)
{
    int32_t n = 0;
    for (const int32_t event : events)
    {
        if (state == n)
        {
            event_user(event);
            return;
        }
        ++n;
    }
}

// The name of the caller's object.
inline pwl::Value ObjectName(const pwl::Instance& self)
{
    return object_get_name(self[object_index]);
}

// Whether the swimming cat holds this instance.
inline bool HeldByCat(const pwl::Instance& self)
{
    return instance_exists(CatSwim.index()) && CatSwim[holding] == self[id];
}

} // namespace game::fish
