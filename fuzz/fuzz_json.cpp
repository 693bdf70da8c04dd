// libFuzzer target: json_decode and json_parse over any text.
#include "Collector/GC_OwnersAndBarrier.h"
#include "Value/RValue.h"
#include "Function/Function_Json.h"
#include "Support/DS_Common.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    RValue argument;
    argument.SetString(text.c_str());
    RValue result;
    F_JsonDecode(result, nullptr, nullptr, 1, &argument);
    result.Free();
    // Both calls share one result, so it is made a fresh value before the second call writes to
    // it.
    result = RValue();
    F_JsonParse(result, nullptr, nullptr, 1, &argument);
    result.Free();
    argument.Free();
    // Freeing a result that holds json_decode's map id doesn't destroy the map, so the structures
    // are cleared here to keep them from piling up between inputs.
    DS_DestroyAll();
    GC_ReleaseAllObjects(); // the structs json_parse made
    return 0;
}
