// Fish activation: which culled instances come back each step. Everything in a square around the camera, the sonar's
// view near the surface (the longer the player stands still, the more of it), the night fish once per night, and at
// night batches of culled fish released straight into hiding. The two fish lists are emptied when the room ends.
#include "fish/FishObject.h"

#include <algorithm>

PWL_DECLARE_SCRIPT(is_it_night)
PWL_DECLARE_SCRIPT(get_nighthide_fish_list)
PWL_DECLARE_SCRIPT(activate_nighthide_fish)
PWL_DECLARE_SCRIPT(activate_sonar_region)

namespace game::world
{
namespace
{
using namespace game::fish::record;

pwl::Object FishActivationController{"FishActivationController", 423}, SonarPanel{"SonarPanel", 449},
    Nightfish{"Nightfish", 76}, Bulbfish{"Bulbfish", 38};
pwl::Var follow_species{"follow_species"}, follow_index{"follow_index"}, follow_fish{"follow_fish"},
    follow_count{"follow_count"}, follow_on{"follow_on"}, plucked_fish{"plucked_fish"}, idle_frames{"idle_frames"},
    activated_nightfish{"activated_nightfish"}, nighthide_fish_list{"nighthide_fish_list"},
    thin_protected_timer{"thin_protected_timer"}, active{"active"}, shouldDraw{"shouldDraw"}, fps{"fps"},
    room_speed{"room_speed"};
pwl::Global debug{"debug"}, all_fish{"all_fish"}, deactivated_fish{"deactivated_fish"};
pwl::Function instance_activate_region{"instance_activate_region"},
    instance_activate_object{"instance_activate_object"}, ds_list_clear{"ds_list_clear"},
    ds_list_destroy{"ds_list_destroy"}, view_get_camera{"view_get_camera"}, camera_get_view_x{"camera_get_view_x"},
    camera_get_view_y{"camera_get_view_y"}, camera_get_view_width{"camera_get_view_width"},
    camera_get_view_height{"camera_get_view_height"};

// The square around the camera point that is always live, and the depth line below which the sonar is not woken.
constexpr double kSquare = 4000, kSonarDepth = 4800;
// Sideways motion of the Keeper up to this counts as standing still; the sonar view is whole after this many steps.
constexpr double kStill = 0.25, kFullSonarSteps = 60;
constexpr double kNightfishProtection = 1800, kBulbfishRate = 0.0002;
// The sonar's view and the margin activate_sonar_region grows it by.
constexpr int32_t kSonarView = 3;
constexpr double kSonarMargin = 200;

// Whether the region activate_sonar_region wakes for this factor lies wholly inside the camera square (a pixel in from
// its edges): everything it could wake the square woke already, so the walk over every culled instance is skipped.
bool SonarInsideSquare(const Place& cam, const pwl::Value& factor)
{
    const double r = std::clamp(factor.real(), 0.0, 1.0);
    const pwl::Value view = view_get_camera(kSonarView);
    const double left = pwl::Value(camera_get_view_x(view)).real() - kSonarMargin * r;
    const double top = pwl::Value(camera_get_view_y(view)).real() - kSonarMargin * r;
    const double right = left + (pwl::Value(camera_get_view_width(view)).real() + 2 * kSonarMargin) * r;
    const double bottom = top + (pwl::Value(camera_get_view_height(view)).real() + 2 * kSonarMargin) * r;
    const double sl = cam.x.real() - kSquare / 2 + 1, st = cam.y.real() - kSquare / 2 + 1;
    const double sr = sl + kSquare - 2, sb = st + kSquare - 2;
    return left >= sl && top >= st && right <= sr && bottom <= sb;
}
} // namespace
} // namespace game::world

PWL_EVENT(FishActivationController, Create, 0)
{
    using namespace game::world;
    self[follow_species] = -1;
    self[follow_index] = 0;
    self[follow_fish] = -1;
    self[follow_count] = 0;
    self[follow_on] = false;
    self[plucked_fish] = -1;
    act_like_singleton();
    self[idle_frames] = 0;
    self[activated_nightfish] = false;
    self[nighthide_fish_list] = pwl::Value();
}

// The activation rules, in order. A rule whose Camera or Keeper is missing is skipped; without a SonarPanel the
// sonar view goes by stillness alone.
PWL_EVENT(FishActivationController, Step, End)
{
    using namespace game::world;
    if (debug)
        event_user(15);
    else
        self[follow_on] = false;

    const bool haveCamera = static_cast<bool>(instance_exists(Camera.index()));
    const bool haveKeeper = static_cast<bool>(instance_exists(Keeper.index()));
    const Place cam = haveCamera ? ReadPlace(Camera.index()) : Place{};
    if (haveCamera) instance_activate_region(cam.x - kSquare / 2, cam.y - kSquare / 2, kSquare, kSquare, true);

    if (haveCamera && haveKeeper && cam.y < kSonarDepth)
    {
        pwl::Value moved;
        for (pwl::Instance& keeper : pwl::with(Keeper))
        {
            moved = abs(keeper[x] - keeper[xprevious]);
            break;
        }
        if (moved > kStill)
            self[idle_frames] = 0;
        else
            self[idle_frames] += 1;
        pwl::Value factor = clamp(self[idle_frames] / kFullSonarSteps, 0, 1);
        for (pwl::Instance& panel : pwl::with(SonarPanel))
        {
            if (panel[active] && panel[shouldDraw]) factor = 1;
            break;
        }
        if (factor > 0 && !SonarInsideSquare(cam, factor)) activate_sonar_region(factor);
    }

    if (is_it_night())
    {
        if (!self[activated_nightfish])
        {
            self[activated_nightfish] = true;
            instance_activate_object(Nightfish.index());
            for (pwl::Instance& fish : pwl::with(Nightfish))
                fish[thin_protected_timer] = kNightfishProtection;
            instance_activate_object(Bulbfish.index());
            for (pwl::Instance& fish : pwl::with(Bulbfish))
            {
                // About 80 seconds at any frame rate; a missing Keeper counts as full frame rate.
                const pwl::Value frame = haveKeeper ? Read(Keeper.index(), delta_fixed) : pwl::Value(1);
                fish[thin_protected_timer] = ceil(1 / (kBulbfishRate * frame));
            }
        }
        if (pwl::Value(self[nighthide_fish_list]).undefined()) self[nighthide_fish_list] = get_nighthide_fish_list();
        if (pwl::builtin(fps) > min(pwl::builtin(room_speed), 60) * 0.5)
            activate_nighthide_fish(self[nighthide_fish_list]);
    }
    else
    {
        self[activated_nightfish] = false;
        if (!pwl::Value(self[nighthide_fish_list]).undefined())
        {
            ds_list_destroy(self[nighthide_fish_list]);
            self[nighthide_fish_list] = pwl::Value();
        }
    }
}

PWL_EVENT(FishActivationController, Other, RoomEnd)
{
    using namespace game::world;
    ds_list_clear(all_fish);
    ds_list_clear(deactivated_fish);
}

// The controller draws nothing, not even a sprite.
PWL_EVENT(FishActivationController, Draw, 0) {}
