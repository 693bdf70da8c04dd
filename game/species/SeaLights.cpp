// The open-sea fish that carry a light of their own (Glacier, Geiger, Lampis, Lamby, Ghast): each makes its light after
// its parent's Create, and the usual fish drawing keeps the light on it. Their Draw Begin only anchors the light (the
// Lampis runs its parent's first). The Ghast also starts early on its lap and, lunging, is shoved aside by the other
// Ghasts it touches, so that several rushing at one lure spread to both sides.
#include "fish/Fish.h"
#include "species/SeaTables.h"

namespace game::species::lights
{
namespace
{
using namespace game::species;
pwl::Object GlowfishLight{"GlowfishLight", 520}, GeigerLight{"GeigerLight", 521}, LampisLight{"LampisLight", 522},
    IcefinLight{"IcefinLight", 530};
pwl::Var xshove{"xshove"}, yshove{"yshove"}, cheeky{"cheeky"};

void CreateWithLight(pwl::Instance& self, std::string_view species, const pwl::Object& lamp)
{
    sea::CreateFromRow(self, species);
    self[light] = instance_create(self[x], self[y], lamp.index());
}
} // namespace
} // namespace game::species::lights

// The Create of a lit fish that does nothing more: its row, then its light.
#define LIT_CREATE(object, lamp)                                                                                       \
    PWL_EVENT(object, Create, 0)                                                                                       \
    {                                                                                                                  \
        game::species::lights::CreateWithLight(self, #object, game::species::lights::lamp);                            \
    }

LIT_CREATE(Glacier, IcefinLight)
LIT_CREATE(Geiger, GeigerLight)
LIT_CREATE(Lampis, LampisLight)

PWL_EVENT(Ghast, Create, 0)
{
    using namespace game::species::lights;
    CreateWithLight(self, "Ghast", GlowfishLight);
    // Early on its lap, bell-shaped about a tenth of the way round.
    pwl::Value sum = 0;
    for (int n = 0; n < 4; ++n)
        sum = sum + pwl::Library::random(0.2);
    self[path_position] = sum * 0.25;
    self[xshove] = 0;
    self[yshove] = 0;
}

SPECIES_LIGHT_DRAW(Glacier)
SPECIES_LIGHT_DRAW(Geiger)
SPECIES_LIGHT_DRAW(Lamby)
SPECIES_LIGHT_DRAW(Ghast)

SPECIES_LIGHT_DRAW_AFTER_PARENT(Lampis)

PWL_EVENT(Ghast, Step, 0)
{
    using namespace game::species::lights;
    pwl::inherited();
    self[cheeky] = self[state] == game::fish::fs_lunging ? 1 : 0;
    self[hspeed] += self[xshove];
    self[vspeed] += self[yshove];
    self[xshove] *= 0.98;
    self[yshove] *= 0.98;
}

// Lunging into another Ghast: the higher id is shoved to the right of the line to the lure, the lower to its left.
PWL_EVENT(Ghast, Collision, Ghast)
{
    using namespace game::species::lights;
    using namespace game::fish;
    if (self[state] != fs_lunging) return;
    const LurePlace lure = ReadLure();
    if (!lure.exists) return;
    const pwl::Value dir = point_direction(self[x], self[y], lure.x, lure.y);
    if (self[id] > other[id])
    {
        self[xshove] = lengthdir_x(0.15, dir - 90);
        self[yshove] = lengthdir_y(0.15, dir - 90);
    }
    if (self[id] < other[id])
    {
        self[xshove] = lengthdir_x(0.15, dir + 90);
        self[yshove] = lengthdir_y(0.15, dir + 90);
    }
}
