// Native calls of external functions through exact prototypes: every double/text mix of 0 to 4 arguments and all
// doubles for 5 to 16, each returning a double or a text (86 callers made by the templates below).
#include "Extension/Extension_Dll.h"

#include <array>
#include <type_traits>
#include <utility>

namespace
{

using Caller = void (*)(void* function, const double* reals, const char* const* texts, DLL_NativeResult& result);

// The branch is chosen at compile time, so the return type is exactly double or const char* and
// each argument reaches the call without a conversion.
template <bool Text> auto Argument(const double* reals, const char* const* texts, size_t i)
{
    if constexpr (Text)
        return texts[i];
    else
        return reals[i];
}

// Builds the prototype from the mask, where bit i makes parameter i a text: two parameters with
// Mask 2 give R(double, const char*). It has to match the library function's own prototype, since
// the cast leaves the compiler nothing else to pass the arguments by.
template <class R, uint32_t Mask, size_t... I>
void CallWith(void* function, const double* reals, const char* const* texts, DLL_NativeResult& result,
              std::index_sequence<I...>)
{
    using Fn = R (*)(std::conditional_t<((Mask >> I) & 1) != 0, const char*, double>...);
    (void)reals; // unused by the callers without arguments
    (void)texts;
    const R value = reinterpret_cast<Fn>(function)(Argument<((Mask >> I) & 1) != 0>(reals, texts, I)...);
    if constexpr (std::is_same_v<R, double>)
        result.real = value;
    else
        result.text = value;
}

template <class R, size_t N, uint32_t Mask>
void Call(void* function, const double* reals, const char* const* texts, DLL_NativeResult& result)
{
    CallWith<R, Mask>(function, reals, texts, result, std::make_index_sequence<N>());
}

// Slot (1 << n) - 1 + mask for n up to 4 (31 slots), then 31 + n - 5 for all-double 5..16 (12 slots).
constexpr size_t kMixedSlots = 31;
// The mixed part holds 1 + 2 + 4 + 8 + 16 = 31 callers, one for each mask of 0 to 4 arguments.
constexpr size_t kSlots = kMixedSlots + 12;

template <class R, size_t N, size_t... M>
constexpr void FillMixed(std::array<Caller, kSlots>& t, std::index_sequence<M...>)
{
    ((t[(size_t(1) << N) - 1 + M] = &Call<R, N, uint32_t(M)>), ...);
}

// K runs from 0 to 11, so 5 doubles land in slot 31 and 16 doubles in slot 42, the last one.
template <class R, size_t... K> constexpr void FillDoubles(std::array<Caller, kSlots>& t, std::index_sequence<K...>)
{
    ((t[kMixedSlots + K] = &Call<R, K + 5, 0>), ...);
}

template <class R> constexpr std::array<Caller, kSlots> MakeTable()
{
    std::array<Caller, kSlots> t{};
    FillMixed<R, 0>(t, std::make_index_sequence<1>());
    FillMixed<R, 1>(t, std::make_index_sequence<2>());
    FillMixed<R, 2>(t, std::make_index_sequence<4>());
    FillMixed<R, 3>(t, std::make_index_sequence<8>());
    FillMixed<R, 4>(t, std::make_index_sequence<16>());
    FillDoubles<R>(t, std::make_index_sequence<12>());
    return t;
}

constexpr std::array<Caller, kSlots> kReturnsDouble = MakeTable<double>();
constexpr std::array<Caller, kSlots> kReturnsText = MakeTable<const char*>();

} // namespace

bool DLL_CallNative(void* function, int argc, uint32_t textMask, const double* reals, const char* const* texts,
                    bool returnsText, DLL_NativeResult& result)
{
    // The range check comes before the shifts and the table lookup, which rely on it.
    if (!function || argc < 0 || argc > 16) return false;
    size_t slot;
    // Bits of the mask beyond argc are ignored. Two arguments with mask 2 give slot 3 + 2 = 5, and
    // seven doubles give 31 + 2 = 33. Above four arguments a text has no caller, so the answer is
    // false and nothing is called.
    if (argc <= 4)
        slot = (size_t(1) << argc) - 1 + (textMask & ((1u << argc) - 1));
    else if ((textMask & ((1u << argc) - 1)) == 0)
        slot = kMixedSlots + size_t(argc - 5);
    else
        return false;
    (returnsText ? kReturnsText : kReturnsDouble)[slot](function, reals, texts, result);
    return true;
}
