// fish_fix_sonar: the images the sonar panel shows a creature with.
#include "fish/Fish.h"

namespace game::fish
{
namespace
{
pwl::Object SonarPanel{"SonarPanel", 449}, SonarPanelAdvanced{"SonarPanelAdvanced", 448};
pwl::Sprite spr_sonar_blip{"spr_sonar_blip", 435, 4};
pwl::Var s1{"s1"}, s2{"s2"}, s3{"s3"}, s4{"s4"}, s5{"s5"}, advancedDrawEnabled{"advancedDrawEnabled"},
    cave_sonar{"cave_sonar"};
} // namespace

void SonarBlip(pwl::Instance& fish)
{
    const pwl::Value sizeClass = fish[display_size] - 1;
    fish[s1] = spr_sonar_blip.index();
    fish[s2] = sizeClass;
    fish[s3] = 10 + 5 * sizeClass;
    fish[s4] = 10 + 3 * sizeClass;
    fish[s5] = (fish[size] + 0.5) / 3.5;
}
} // namespace game::fish

// Sets the caller's sonar image (s1 sprite, s2 frame, s3 and s4 horizontal and vertical scale, s5 alpha factor) as
// the sonar panel's begin step does: with neither the advanced sonar (SonarPanelAdvanced's advancedDrawEnabled) nor
// the cave sonar (SonarPanel's cave_sonar) on, the blip of its size class (sprite 435, frame display_size - 1, scales
// 10 + 5 and 10 + 3 per class above small, alpha (size + 0.5) / 3.5); otherwise its own sprite, frame and scales at
// alpha 1. A panel that does not exist counts as off. No result.
PWL_SCRIPT(fish_fix_sonar)
{
    using namespace game::fish;
    if (!SonarPanelAdvanced[advancedDrawEnabled] && !SonarPanel[cave_sonar])
        SonarBlip(self);
    else
    {
        self[s1] = self[sprite_index];
        self[s2] = self[image_index];
        self[s3] = self[image_xscale];
        self[s4] = self[image_yscale];
        self[s5] = 1;
    }
    return {};
}

PWL_GLOBAL_SCRIPT(fish_fix_sonar)
{
    return {};
}
