// What every built-in family shares: small result makers.
#include "Value/Value_Builtin.h"

#include "Value/RefString.h"

#include <cstring>

// Turns raw bytes or an existing value into a built-in's result, releasing what the result held
// before.
RValue g_BuiltinMissingArgs[16];

void Builtin_SetStringBytes(RValue& result, const char* bytes, size_t n)
{
    result.Free();
    result.v64 = 0;
    result.flags = 0;
    RefString* record = new RefString(static_cast<int32_t>(n));
    if (n) std::memcpy(record->Buffer(), bytes, n);
    result.pRefString = record;
    result.kind = KindWord(ValueKind::String);
}

void Builtin_SetCopy(RValue& result, const RValue& value)
{
    // Without this test, freeing the result would destroy the value about to be copied.
    if (&result == &value) return;
    result.Free();
    RValue::CopyConstruct(&result, value);
}
