// The 32-bit hash of any value, offered to extensions through the runner interface table.
#include "Support/Support_ValueHash.h"

#include "Value/Value_Array.h"
#include "Value/Value_Error.h"
#include "Value/RValue.h"
#include "Value/RefString.h"
#include "Support/Support_Hash.h"

uint32_t RValue_Hash(const RValue& value)
{
    switch (value.Kind())
    {
    case ValueKind::Real:
    {
        // Truncation of a real outside the 32-bit range is undefined in C++; give the hardware's
        // "integer indefinite" value instead, so the hash is the same on every build.
        const double v = value.val;
        if (!(v > -2147483649.0 && v < 2147483648.0)) return 0x80000000u;
        return static_cast<uint32_t>(static_cast<int32_t>(v));
    }
    case ValueKind::String:
        if (value.pRefString == nullptr) return 0;
        return CRC32_ComputeString(value.pRefString->Get());
    case ValueKind::Array:
        if (value.pArray == nullptr) return 0;
        return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(value.pArray->m_Array));
    case ValueKind::Undefined:
        return 1;
    case ValueKind::Unset:
        Error_Report("HASH argument is unset");
        return static_cast<uint32_t>(value.v64);
    default:
        return static_cast<uint32_t>(value.v64);
    }
}
