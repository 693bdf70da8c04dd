// Stand-in for the catalogue's base values: the loader's closing work asks CatalogData (user event 3) to copy every
// species' base value from a live fish of it into the catalogue. Not yet: the entries stay -1, as the Create leaves
// them.
#include "standin/Standin.h"

PWL_EVENT(CatalogData, User, 3)
{
    game::standin::SayOnce(
        "CatalogData user event 3 is a stand-in: the catalogue's base values are not read from the fish.");
}
