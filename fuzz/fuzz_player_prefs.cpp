// Fuzz target: the player-preference reader on arbitrary bytes (one value of the state encoding, at most 800 bytes).
#include "Multiplayer/Rollback_Serialize.h"
#include "Value/Value_Error.h"
#include "Collector/MemberNames.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace
{

void IgnoreReport(const char*) {}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool once = []
    {
        Error_SetHandler(&IgnoreReport);
        const char* names[] = {"colour", "name", "level", "inner"};
        for (int i = 0; i < 4; ++i)
            Variable_PlaceName(i, names[i]);
        return true;
    }();
    (void)once;
    if (size > 800) return 0;
    Rollback::ParsedValue value;
    std::vector<Rollback::ParsedObject> objects;
    std::string why;
    Rollback::State_ParseValue(data, size, &value, &objects, &why);
    return 0;
}
