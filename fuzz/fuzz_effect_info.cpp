// libFuzzer target: the filter and effect info parser over any text (runtime errors only counted).
#include "Effect/Effect_Info.h"

#include "Value/Value_Error.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    ErrorSuppressScope quiet;
    EffectInfo info;
    EffectInfo_Parse(info, text.c_str());
    for (const EffectParameterInfo& p : info.parameters)
        if (p.DefaultCount() > p.ValueCount() && p.ValueCount() > 0) __builtin_trap();
    return 0;
}
