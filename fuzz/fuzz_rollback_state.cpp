// Fuzz target: the rollback state reader on arbitrary bytes. The first byte gives the number of saved instances of
// the id list (0 to 7) and the previous-input bytes (0 to 31); the rest is the state (also read as an id list). A
// state the reader accepts has one record per listed instance.
#include "Multiplayer/Rollback_Serialize.h"
#include "Platform/Console.h"
#include "Value/Value_Error.h"
#include "Collector/MemberNames.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace
{

void IgnoreReport(const char*) {}

void SetUp()
{
    Error_SetHandler(&IgnoreReport);
    static DummyConsole quiet;
    g_MainConsole = &quiet;
    const char* names[] = {"hp", "label", "next", "me", "list", "fn"};
    for (int i = 0; i < 6; ++i)
        Variable_PlaceName(i, names[i]);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool once = []
    {
        SetUp();
        return true;
    }();
    (void)once;
    if (size < 1 || size > (1u << 20)) return 0;
    const int count = data[0] & 7;
    const size_t inputBytes = data[0] >> 3;
    std::vector<int32_t> ids;
    for (int i = 0; i < count; ++i)
        ids.push_back(100001 + i);
    static Rollback::ParsedState state; // reused, as the engine reuses its parse between rollbacks
    std::string why;
    if (Rollback::State_Parse(data + 1, size - 1, inputBytes, ids, &state, &why))
    {
        if (state.instances.size() != ids.size()) __builtin_trap();
    }
    Rollback::State_ParseIdList(data + 1, size - 1, &ids);
    return 0;
}
