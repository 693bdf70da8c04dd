// The catalogue's sightings: secret species stay out of the list until caught, species are revealed as the player
// passes their reveal level (one notice a pass), the Torby and Ghost texts swap when the Torby die out, and the fish
// learn their catalogue slots.
#include "catalog/CatalogData.h"
#include "fish/Fish.h"

namespace game::catalog
{
namespace
{
using fish::Keeper;
pwl::Object Message_RevealAll{"Message_RevealAll", 391}, Kingfish{"Kingfish", 11}, Bombat{"Bombat", 88};
pwl::Var object{"object"}, count{"count"}, hide{"hide"}, reveal_level{"reveal_level"}, level{"level"},
    level_revealed{"level_revealed"}, revealed_one{"revealed_one"}, catalog_id_updated{"catalog_id_updated"},
    torby_are_extinct{"torby_are_extinct"}, desc{"desc"}, desc_e{"desc_e"}, desc_seen{"desc_seen"},
    desc_caught{"desc_caught"}, catalog_index{"catalog_index"}, current_time{"current_time"};
pwl::Function array_height_2d{"array_height_2d"}, array_length_2d{"array_length_2d"};

struct Entry
{
    int32_t s, k;
};
// Airy, Underfin, Forebearer, Maskfish, Noxius, Treat and the Elder Orwellian: listed only once caught.
constexpr Entry kSecrets[] = {{0, 44}, {1, 43}, {2, 54}, {3, 12}, {0, 61}, {1, 64}, {3, 16}};
constexpr Entry kTorby{2, 10}, kGhost{2, 37};
// Fish slots are handed out once, a second after the start.
constexpr int32_t kSlotsAfterMs = 1000, kKingfishSlot = 2, kBombatSlot = 24;

pwl::Slot At(pwl::Instance& self, const pwl::Var& table, Entry e)
{
    return self[table][e.s][e.k];
}

// Size classes from the last down to 0, slots from the last down to 0.
template <class F> void EachEntry(pwl::Instance& self, F&& visit)
{
    for (int32_t s = array_height_2d(self[object]).int32() - 1; s >= 0; --s)
        for (int32_t k = array_length_2d(self[object], s).int32() - 1; k >= 0; --k)
            visit(s, k);
}

// The Keeper's word on the Torby (alive while there is no Keeper to say otherwise).
bool TorbyExtinct()
{
    return pwl::Flag(fish::Read(Keeper.index(), torby_are_extinct));
}

void RevealByLevel(pwl::Instance& self)
{
    const pwl::Value reached = fish::Read(Keeper.index(), level);
    if (reached.undefined() || !(reached > self[level_revealed])) return;
    self[level_revealed] = reached;
    self[revealed_one] = false;
    const bool torbyAlive = !TorbyExtinct();
    EachEntry(self,
              [&](int32_t s, int32_t k)
              {
                  if (self[count][s][k] != -1) return;
                  if (s == kGhost.s && k == kGhost.k && torbyAlive) return;
                  if (!(self[level_revealed] > self[reveal_level][s][k])) return;
                  self[count][s][k] = 0;
                  self[revealed_one] = true;
              });
    if (self[revealed_one]) instance_create(0, 0, Message_RevealAll.index());
}

void TorbyAndGhostTexts(pwl::Instance& self)
{
    if (TorbyExtinct())
    {
        At(self, desc_caught, kTorby) = At(self, desc_e, kTorby);
        At(self, desc_seen, kTorby) = At(self, desc_e, kTorby);
        At(self, desc_caught, kGhost) = At(self, desc, kGhost);
        At(self, desc_seen, kGhost) = At(self, desc, kGhost);
        return;
    }
    At(self, desc_caught, kTorby) = At(self, desc, kTorby);
    At(self, desc_seen, kTorby) = At(self, desc, kTorby);
    At(self, desc_caught, kGhost) = At(self, desc_e, kGhost);
    At(self, desc_seen, kGhost) = At(self, desc_e, kGhost);
    if (At(self, count, kGhost) <= 0) At(self, hide, kGhost) = true;
}

// Every fish of each entry's object learns the entry's slot; a fish reached from two entries keeps the last.
void FishSlots(pwl::Instance& self)
{
    if (self[catalog_id_updated] || !(pwl::builtin(current_time) > kSlotsAfterMs)) return;
    self[catalog_id_updated] = true;
    EachEntry(self,
              [&](int32_t s, int32_t k)
              {
                  for (pwl::Instance& f : pwl::with(self[object][s][k]))
                      f[catalog_index] = k;
              });
}
} // namespace
} // namespace game::catalog

PWL_EVENT(CatalogData, Step, Begin)
{
    using namespace game::catalog;
    for (const Entry& e : kSecrets)
        At(self, hide, e) = At(self, count, e) <= 0;
}

PWL_EVENT(CatalogData, Step, End)
{
    using namespace game::catalog;
    RevealByLevel(self);
    TorbyAndGhostTexts(self);
    FishSlots(self);
    Kingfish[catalog_index] = kKingfishSlot;
    Bombat[catalog_index] = kBombatSlot;
}
