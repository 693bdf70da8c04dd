// Built-in variables the value layer serves itself: the constant values and the error flag.
#include "Value/Value_Error.h"
#include "Value/RValue.h"
#include "Variable/Variable_BuiltinLists.h"

#include <cstring>
#include <limits>

namespace
{

// memcpy carries the bits over unchanged, where reading the integer through a double pointer would
// break the language's aliasing rules.
double FromBits(uint64_t bits)
{
    double d;
    std::memcpy(&d, &bits, sizeof d);
    return d;
}

bool GetPointerInvalid(QoObjectBase*, int32_t, RValue* out)
{
    // Free comes before the fields are overwritten, because whatever the output still held could
    // not be released afterwards. The pointer getters fill payload, flags and kind by hand.
    out->Free();
    out->v64 = -1;
    out->flags = 0;
    out->kind = KindWord(ValueKind::Ptr);
    return true;
}

bool GetPointerNull(QoObjectBase*, int32_t, RValue* out)
{
    out->Free();
    out->v64 = 0;
    out->flags = 0;
    out->kind = KindWord(ValueKind::Ptr);
    return true;
}

bool GetUndefined(QoObjectBase*, int32_t, RValue* out)
{
    out->SetUndefined();
    return true;
}

bool GetNaN(QoObjectBase*, int32_t, RValue* out)
{
    out->SetReal(FromBits(0x7FF8000000000000ull));
    return true;
}

bool GetInfinity(QoObjectBase*, int32_t, RValue* out)
{
    out->SetReal(std::numeric_limits<double>::infinity());
    return true;
}

bool GetOne(QoObjectBase*, int32_t, RValue* out)
{
    out->SetReal(1);
    return true;
}

bool GetErrorOccurred(QoObjectBase*, int32_t, RValue* out)
{
    out->SetReal(g_ErrorFlag ? 1 : 0);
    return true;
}

bool SetErrorOccurred(QoObjectBase*, int32_t, const RValue* value)
{
    // Any real from 0.5 up raises the flag: 0.4 clears it, 0.5 sets it. NaN compares false and so
    // clears it.
    g_ErrorFlag = BuiltinValue_Real(value) >= 0.5;
    return true;
}

// The order of these rows does not affect the variables' indices, which follow the fixed name
// lists. A null setter makes the name read-only.
constexpr BuiltinVariableDef kValueBuiltins[] = {
    {"pointer_invalid", GetPointerInvalid, nullptr},
    {"pointer_null", GetPointerNull, nullptr},
    {"undefined", GetUndefined, nullptr},
    {"NaN", GetNaN, nullptr},
    {"infinity", GetInfinity, nullptr},
    {"webgl_enabled", GetOne, nullptr},
    {"error_occurred", GetErrorOccurred, SetErrorOccurred},
};

} // namespace

BuiltinDefList Variable_ValueBuiltinDefs()
{
    return {kValueBuiltins, static_cast<int32_t>(sizeof kValueBuiltins / sizeof kValueBuiltins[0])};
}
