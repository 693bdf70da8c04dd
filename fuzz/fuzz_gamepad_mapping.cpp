// Fuzz target: gamepad mapping texts, one mapping and a whole database, and the text form of what they give.
#include "Input/GamepadMapping.h"
#include "Platform/Console.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace
{

DummyConsole g_quiet;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    g_DebugConsole = &g_quiet;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    if (std::unique_ptr<GamepadMapping> m = Gamepad_ParseMapping(text)) (void)Gamepad_ParseMapping(m->ToString());
    Gamepad_ParseDatabase(text);
    for (const GamepadMapping* m : Gamepad_Database())
        (void)m->ToString();
    Gamepad_ClearDatabase();
    return 0;
}
