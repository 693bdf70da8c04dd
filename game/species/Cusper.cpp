// The Cusper family's bases: Cusper (the large base: its steering fields, the swimming, the hooked turning pair, a dead
// fish waiting for the catalogue's populations) and the two medium bases MidCusper and MidLowrider (keeping off their
// own kind; the MidLowrider travels home at depth 2700 and cuts long alarm-0 waits to 30 steps). None has a
// catalogue entry: each is a parent of the species that set `approach`. Their Creates are their rows (CusperRows.cpp).
#include "species/Cusper.h"

PWL_EVENT(Cusper, User, 0)
{
    using namespace game::species::cusper;
    Swim(self, false, Travel::Surface);
}

// Returning takes no step of its own: the way home is the swimming with approach false.
PWL_EVENT(Cusper, User, 2)
{
    self[game::fish::state] = game::fish::fs_onpath;
}

// On the line: the strong turning pair while the heading is more than 10 degrees off, the weak one within.
PWL_EVENT(Cusper, User, 3)
{
    using namespace game::species::cusper;
    self[isDragging] = false;
    AlignHeading(self);
    pwl::inherited();
}

// Dead: back at once once the catalogue's maximum populations are loaded (a refusal is tried again next step).
PWL_EVENT(Cusper, User, 6)
{
    using namespace game::species::cusper;
    if (Flag(Read(CatalogData.index(), max_pop_loaded))) fish_respawn();
}

PWL_EVENT(Cusper, User, 12)
{
    self[game::species::cusper::isVisible] = true;
}

// ---- MidCusper ----

PWL_EVENT(MidCusper, User, 0)
{
    using namespace game::species::cusper;
    Swim(self, true, Travel::Surface);
}

// Returning takes no step of its own; dead, fish_respawn every step (it waits for the populations itself).
#define MEDIUM_BASE_EVENTS(object)                                                                                     \
    PWL_EVENT(object, User, 2)                                                                                         \
    {                                                                                                                  \
        self[game::fish::state] = game::fish::fs_onpath;                                                               \
    }                                                                                                                  \
    PWL_EVENT(object, User, 6)                                                                                         \
    {                                                                                                                  \
        fish_respawn();                                                                                                \
    }                                                                                                                  \
    PWL_EVENT(object, User, 12)                                                                                        \
    {                                                                                                                  \
        self[game::species::cusper::isVisible] = true;                                                                 \
    }
MEDIUM_BASE_EVENTS(MidCusper)

// ---- MidLowrider ----

// A not-hungry wait (alarm 0) longer than 60 steps is cut to 30.
PWL_EVENT(MidLowrider, Step, 0)
{
    using namespace game::species::cusper;
    pwl::inherited();
    if (self[pwl::Library::alarm][0] > 60) self[pwl::Library::alarm][0] = 30;
}

PWL_EVENT(MidLowrider, User, 0)
{
    using namespace game::species::cusper;
    Swim(self, true, Travel::Deep);
}

MEDIUM_BASE_EVENTS(MidLowrider)
#undef MEDIUM_BASE_EVENTS
