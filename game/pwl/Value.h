// pwl::Value: a script value that frees what it holds, with the engine's operators and tolerant comparisons.
#pragma once

#include "Value/Value_Operators.h"
#include "Value/RValue.h"
#include "VM/VM_Runtime.h"

#include <concepts>
#include <cstdint>
#include <exception>
#include <type_traits>
#include <utility>

// The façade's small routines (a value's arithmetic and comparisons, a member's read and write) are inlined into every
// caller whatever the optimiser's budget says, so that a frame's values stay in registers. Unoptimised code (the test
// programs, the game's world in the fuzz tree) gains nothing from that: no pass works on what was inlined, and every
// call site became a copy of its own with its own instrumented locals under the sanitizers (four times the machine
// code of a game unit, twice its compile time). There they are ordinary inline functions, one copy each.
#if defined(__OPTIMIZE__)
#define PWL_ALWAYS_INLINE [[gnu::always_inline]]
#else
#define PWL_ALWAYS_INLINE
#endif

namespace pwl
{

// Where a call was written: every call through the façade records its line in the running function's frame, so error
// reports name the line without a hand-written PWL_LINE.
// (The line of the call: `__builtin_LINE()` in a default argument is the caller's line, with every compiler we build
// with, including those whose standard library has no std::source_location.)
class Here
{
  public:
    static constexpr Here current(unsigned line = __builtin_LINE()) { return Here(line); }
    constexpr unsigned line() const { return m_line; }

  private:
    constexpr explicit Here(unsigned line) : m_line(line) {}
    unsigned m_line;
};

namespace detail
{
inline void RecordLine(const Here& here);
} // namespace detail

class Value;
class Var;
class ValueSlot;

namespace detail
{
// A value record's contents as two machine words: what the out-of-line slow paths of Value take and give back, so
// that a record's address never leaves compiled code. A Value whose address no call takes lives in registers while it
// holds a number.
struct Bits
{
    int64_t v64;
    uint32_t flags;
    uint32_t kind;
};
inline Bits BitsOf(const RValue& v)
{
    return {v.v64, v.flags, v.kind};
}
// Lends the contents to a record (no reference counted): for reading through the engine's routines.
inline void Lend(RValue& to, const Bits& b)
{
    to.v64 = b.v64;
    to.flags = b.flags;
    to.kind = b.kind;
}
enum class Op
{
    Add,
    Subtract,
    Multiply,
    Divide,
    Remainder
};
// The slow paths never throw: an exception the engine raises in one (a script error) is kept and thrown again by
// the caller after the call (CheckPending). A call that may throw makes the compiler keep every number live across it
// in memory, for the whole function, wherever an object with a destructor is in scope (the unwinding edge); these keep
// the numbers of compiled code in registers while they are numbers.
Bits CompoundSlow(Op op, Bits left, Bits right) noexcept;
int CompareSlow(Bits left, Bits right) noexcept;
double ToRealSlow(Bits v) noexcept;
bool ToBoolSlow(Bits v) noexcept;
int32_t ToInt32Slow(Bits v) noexcept;

inline thread_local bool t_pending = false;
inline std::exception_ptr& PendingException()
{
    static thread_local std::exception_ptr pending;
    return pending;
}
// Keeps the exception being handled for CheckPending.
[[gnu::cold]] inline void KeepPending() noexcept
{
    PendingException() = std::current_exception();
    t_pending = true;
}
[[noreturn, gnu::noinline, gnu::cold]] inline void ThrowPending()
{
    std::exception_ptr e = std::move(PendingException());
    PendingException() = nullptr;
    t_pending = false;
    std::rethrow_exception(e);
}
PWL_ALWAYS_INLINE inline void CheckPending()
{
    if (t_pending) [[unlikely]]
        ThrowPending();
}
} // namespace detail

// The call operator of callable handles (built-ins, scripts, methods, slots holding methods), for up to 16
// arguments. Each records the caller's line, then hands the arguments to the derived class's Invoke.
// clang-format off
template <class D> class Callable
{
  public:
#define PWL_CALL_(...)                                                                                                 \
    {                                                                                                                  \
        detail::RecordLine(here);                                                                                      \
        return static_cast<const D&>(*this).Invoke(__VA_ARGS__);                                                       \
    }
    template <class D2 = D> auto operator()(Here here = Here::current()) const PWL_CALL_()
    template <class A> auto operator()(const A& a, Here here = Here::current()) const PWL_CALL_(a)
    template <class A, class B> auto operator()(const A& a, const B& b, Here here = Here::current()) const
        PWL_CALL_(a, b)
    template <class A, class B, class C>
    auto operator()(const A& a, const B& b, const C& c, Here here = Here::current()) const PWL_CALL_(a, b, c)
    template <class A, class B, class C, class E>
    auto operator()(const A& a, const B& b, const C& c, const E& e, Here here = Here::current()) const
        PWL_CALL_(a, b, c, e)
    template <class A, class B, class C, class E, class F>
    auto operator()(const A& a, const B& b, const C& c, const E& e, const F& f, Here here = Here::current()) const
        PWL_CALL_(a, b, c, e, f)
    template <class A, class B, class C, class E, class F, class G>
    auto operator()(const A& a, const B& b, const C& c, const E& e, const F& f, const G& g,
                     Here here = Here::current()) const PWL_CALL_(a, b, c, e, f, g)
    template <class A, class B, class C, class E, class F, class G, class H>
    auto operator()(const A& a, const B& b, const C& c, const E& e, const F& f, const G& g, const H& h,
                     Here here = Here::current()) const PWL_CALL_(a, b, c, e, f, g, h)
    template <class A, class B, class C, class E, class F, class G, class H, class I>
    auto operator()(const A& a, const B& b, const C& c, const E& e, const F& f, const G& g, const H& h, const I& i,
                     Here here = Here::current()) const PWL_CALL_(a, b, c, e, f, g, h, i)
    template <class A, class B, class C, class E, class F, class G, class H, class I, class J>
    auto operator()(const A& a, const B& b, const C& c, const E& e, const F& f, const G& g, const H& h, const I& i,
                     const J& j, Here here = Here::current()) const PWL_CALL_(a, b, c, e, f, g, h, i, j)
    template <class A, class B, class C, class E, class F, class G, class H, class I, class J, class K>
    auto operator()(const A& a, const B& b, const C& c, const E& e, const F& f, const G& g, const H& h, const I& i,
                     const J& j, const K& k, Here here = Here::current()) const PWL_CALL_(a, b, c, e, f, g, h, i, j, k)
    template <class A, class B, class C, class E, class F, class G, class H, class I, class J, class K, class L>
    auto operator()(const A& a, const B& b, const C& c, const E& e, const F& f, const G& g, const H& h, const I& i,
                     const J& j, const K& k, const L& l, Here here = Here::current()) const
        PWL_CALL_(a, b, c, e, f, g, h, i, j, k, l)
    template <class A, class B, class C, class E, class F, class G, class H, class I, class J, class K, class L,
              class M>
    auto operator()(const A& a, const B& b, const C& c, const E& e, const F& f, const G& g, const H& h, const I& i,
                     const J& j, const K& k, const L& l, const M& m, Here here = Here::current()) const
        PWL_CALL_(a, b, c, e, f, g, h, i, j, k, l, m)
    template <class A, class B, class C, class E, class F, class G, class H, class I, class J, class K, class L,
              class M, class N>
    auto operator()(const A& a, const B& b, const C& c, const E& e, const F& f, const G& g, const H& h, const I& i,
                     const J& j, const K& k, const L& l, const M& m, const N& n, Here here = Here::current()) const
        PWL_CALL_(a, b, c, e, f, g, h, i, j, k, l, m, n)
    template <class A, class B, class C, class E, class F, class G, class H, class I, class J, class K, class L,
              class M, class N, class O>
    auto operator()(const A& a, const B& b, const C& c, const E& e, const F& f, const G& g, const H& h, const I& i,
                     const J& j, const K& k, const L& l, const M& m, const N& n, const O& o,
                     Here here = Here::current()) const PWL_CALL_(a, b, c, e, f, g, h, i, j, k, l, m, n, o)
    template <class A, class B, class C, class E, class F, class G, class H, class I, class J, class K, class L,
              class M, class N, class O, class P>
    auto operator()(const A& a, const B& b, const C& c, const E& e, const F& f, const G& g, const H& h, const I& i,
                     const J& j, const K& k, const L& l, const M& m, const N& n, const O& o, const P& p,
                     Here here = Here::current()) const PWL_CALL_(a, b, c, e, f, g, h, i, j, k, l, m, n, o, p)
    template <class A, class B, class C, class E, class F, class G, class H, class I, class J, class K, class L,
              class M, class N, class O, class P, class Q>
    auto operator()(const A& a, const B& b, const C& c, const E& e, const F& f, const G& g, const H& h, const I& i,
                     const J& j, const K& k, const L& l, const M& m, const N& n, const O& o, const P& p, const Q& q,
                     Here here = Here::current()) const PWL_CALL_(a, b, c, e, f, g, h, i, j, k, l, m, n, o, p, q)
#undef PWL_CALL_
};
// clang-format on

class Value : public Callable<Value>
{
  public:
    Value() = default;
    Value(double d) : m_v(d) {}
    Value(int i) : m_v(static_cast<double>(i)) {}
    // Other integer and floating types as numbers; `true` and `false` as the script's booleans.
    template <class T>
    requires(std::is_arithmetic_v<T> && !std::same_as<T, bool> && !std::same_as<T, int> && !std::same_as<T, double>)
        Value(T n)
        : m_v(static_cast<double>(n))
    {
    }
    template <std::same_as<bool> B> Value(B b)
    {
        m_v.val = b ? 1.0 : 0.0;
        m_v.kind = KindWord(ValueKind::Bool);
    }
    Value(const char* text) { m_v.SetString(text); }
    explicit Value(const RValue& v) : m_v(v) {}
    Value(const Value& other) : m_v(other.m_v) {}
    Value(Value&& other) noexcept : m_v(std::move(other.m_v)) {}
    ~Value() { Release(m_v); }
    Value& operator=(const Value& other)
    {
        if (!(((REFERENCE_KIND_MASK >> (m_v.kind & 31)) | (REFERENCE_KIND_MASK >> (other.m_v.kind & 31))) & 1))
        {
            m_v.v64 = other.m_v.v64;
            m_v.flags = other.m_v.flags;
            m_v.kind = other.m_v.kind;
            return *this;
        }
        // The copy first (it shares what the other holds, also when the other is this or lives in what this holds),
        // then the old contents go with the copy.
        Value copy(other);
        std::swap(m_v.v64, copy.m_v.v64);
        std::swap(m_v.flags, copy.m_v.flags);
        std::swap(m_v.kind, copy.m_v.kind);
        return *this;
    }
    Value& operator=(Value&& other) noexcept
    {
        if (this != &other)
        {
            Release(m_v);
            Take(m_v, other.m_v);
        }
        return *this;
    }

    // Takes over a record that holds a reference of its own (the record is left undefined).
    static Value Adopt(RValue& record)
    {
        Value v;
        Take(v.m_v, record);
        return v;
    }
    // A string over literal text that lives as long as the program (no copy).
    static Value Literal(const char* text)
    {
        Value v;
        v.m_v.SetConstString(text);
        return v;
    }
    static Value Bool(bool b) { return Value(b); }
    // Takes over contents that hold a reference of their own.
    static Value FromBits(const detail::Bits& b)
    {
        Value v;
        detail::Lend(v.m_v, b);
        return v;
    }
    // Gives up the contents to the caller, who then owns their reference (this value is left undefined).
    detail::Bits Surrender()
    {
        const detail::Bits b = detail::BitsOf(m_v);
        m_v.v64 = 0;
        m_v.flags = 0;
        m_v.kind = KindWord(ValueKind::Undefined);
        return b;
    }
    // Gives up the record to the caller, who then owns its reference.
    RValue Release() { return std::move(m_v); }

    RValue& raw() { return m_v; }
    const RValue& raw() const { return m_v; }

    double real() const
    {
        if (m_v.Is(ValueKind::Real)) [[likely]]
            return m_v.val;
        const double d = detail::ToRealSlow(detail::BitsOf(m_v));
        detail::CheckPending();
        return d;
    }
    int32_t int32() const
    {
        const int32_t i = detail::ToInt32Slow(detail::BitsOf(m_v));
        detail::CheckPending();
        return i;
    }
    const char* text() const { return m_v.GetString(); }
    bool is(ValueKind kind) const { return m_v.Is(kind); }
    bool undefined() const { return m_v.Is(ValueKind::Undefined) || m_v.Is(ValueKind::Unset); }
    // The engine's truth test (a number above 0.5).
    PWL_ALWAYS_INLINE explicit operator bool() const
    {
        // A number or a boolean (whose payload is 0 or 1) is true above 0.5.
        if (m_v.Is(ValueKind::Real) || m_v.Is(ValueKind::Bool)) [[likely]]
            return m_v.val > 0.5;
        const bool b = detail::ToBoolSlow(detail::BitsOf(m_v));
        detail::CheckPending();
        return b;
    }

    // Two numbers are worked out here; every other pair goes through the engine's operators.
    PWL_ALWAYS_INLINE Value& operator+=(const Value& r)
    {
        if (BothNumbers(m_v, r.m_v)) [[likely]]
            m_v.val += r.m_v.val;
        else
            Slow(detail::Op::Add, r);
        return *this;
    }
    PWL_ALWAYS_INLINE Value& operator-=(const Value& r)
    {
        if (BothNumbers(m_v, r.m_v)) [[likely]]
            m_v.val -= r.m_v.val;
        else
            Slow(detail::Op::Subtract, r);
        return *this;
    }
    PWL_ALWAYS_INLINE Value& operator*=(const Value& r)
    {
        if (BothNumbers(m_v, r.m_v)) [[likely]]
            m_v.val *= r.m_v.val;
        else
            Slow(detail::Op::Multiply, r);
        return *this;
    }
    PWL_ALWAYS_INLINE Value& operator/=(const Value& r)
    {
        if (BothNumbers(m_v, r.m_v)) [[likely]]
            m_v.val /= r.m_v.val;
        else
            Slow(detail::Op::Divide, r);
        return *this;
    }
    PWL_ALWAYS_INLINE Value& operator%=(const Value& r)
    {
        // A zero right side is reported by the engine's operator.
        if (BothNumbers(m_v, r.m_v) && r.m_v.val != 0) [[likely]]
            m_v.val = Real_Remainder(m_v.val, r.m_v.val);
        else
            Slow(detail::Op::Remainder, r);
        return *this;
    }
    static bool BothNumbers(const RValue& l, const RValue& r)
    {
        return ((l.kind | r.kind) & KIND_MASK) == KindWord(ValueKind::Real);
    }

    Value& operator++() { return *this += Value(1); }
    Value& operator--() { return *this -= Value(1); }
    Value operator++(int)
    {
        Value old(*this);
        ++*this;
        return old;
    }
    Value operator--(int)
    {
        Value old(*this);
        --*this;
        return old;
    }

    // A member of the struct or instance the value holds, `s[hp]` (Access.h).
    ValueSlot operator[](const Var& member) const;
    // Element i of the array the value holds, `list[i]` (reported when it is no array or i lies outside it).
    template <class I>
    requires(!std::same_as<I, Var>) Value operator[](const I& index) const;

    // A method value (or a function index) called with the running code's self and other (Scope.h).
    template <class... A> Value Invoke(const A&... args) const;

  private:
    // What the record holds is released (the record's contents stay for the caller to overwrite).
    PWL_ALWAYS_INLINE static void Release(const RValue& v)
    {
        if (RValue::ContentsNeedRelease(v.kind)) [[unlikely]]
            RValue::ReleaseContents(v.kind, v.flags, v.ptr);
    }
    // Inlined, so that no call takes the address of this value or of the right side: a value whose address escapes
    // is kept in memory across the whole loop it is worked on in, every step a store and a load on its chain.
    PWL_ALWAYS_INLINE void Slow(detail::Op op, const Value& r)
    {
        const detail::Bits b = detail::CompoundSlow(op, detail::BitsOf(m_v), detail::BitsOf(r.m_v));
        detail::Lend(m_v, b);
        detail::CheckPending();
    }
    // Moves the record's payload and reference; the source is left undefined.
    static void Take(RValue& to, RValue& from)
    {
        to.v64 = from.v64;
        to.flags = from.flags;
        to.kind = from.kind;
        from.v64 = 0;
        from.flags = 0;
        from.kind = KindWord(ValueKind::Undefined);
    }

    RValue m_v;
};
// A value is its record alone: a record the engine holds reads as a value in place (Args).
static_assert(sizeof(Value) == sizeof(RValue) && std::is_standard_layout_v<Value>);

// The left side is worked on in place and moved out as the result (no copy to share and release).
PWL_ALWAYS_INLINE inline Value operator+(Value l, const Value& r)
{
    l += r;
    return l;
}
PWL_ALWAYS_INLINE inline Value operator-(Value l, const Value& r)
{
    l -= r;
    return l;
}
PWL_ALWAYS_INLINE inline Value operator*(Value l, const Value& r)
{
    l *= r;
    return l;
}
PWL_ALWAYS_INLINE inline Value operator/(Value l, const Value& r)
{
    l /= r;
    return l;
}
PWL_ALWAYS_INLINE inline Value operator%(Value l, const Value& r)
{
    l %= r;
    return l;
}
inline Value operator-(const Value& v)
{
    return Value(0.0) - v;
}

// A flag that may never have been set: undefined reads as false, any other value as its truth.
inline bool Flag(const Value& v)
{
    return !v.undefined() && static_cast<bool>(v);
}

// Comparisons with the engine's tolerance; values that cannot be compared are neither equal nor ordered.
namespace detail
{
// Two numbers as the engine compares them go by their difference; every other pair, and two numbers whose difference
// is no number (infinities, NaN), goes the general way.
PWL_ALWAYS_INLINE inline bool NumberDifference(const Value& l, const Value& r, double& d)
{
    if (!Value::BothNumbers(l.raw(), r.raw())) [[unlikely]]
        return false;
    d = l.raw().val - r.raw().val;
    return d == d;
}
PWL_ALWAYS_INLINE inline int CompareGenerally(const Value& l, const Value& r)
{
    const int c = CompareSlow(BitsOf(l.raw()), BitsOf(r.raw()));
    CheckPending();
    return c;
}
} // namespace detail
PWL_ALWAYS_INLINE inline int compare(const Value& l, const Value& r)
{
    double d;
    if (detail::NumberDifference(l, r, d)) [[likely]]
        return d > g_MathEpsilon ? 1 : (d < -g_MathEpsilon ? -1 : 0);
    return detail::CompareGenerally(l, r);
}
// Each operator tests its own side of the tolerance (the epsilon is never negative: a difference below -epsilon is
// never above it).
PWL_ALWAYS_INLINE inline bool operator==(const Value& l, const Value& r)
{
    double d;
    if (detail::NumberDifference(l, r, d)) [[likely]]
        return d <= g_MathEpsilon && d >= -g_MathEpsilon;
    return detail::CompareGenerally(l, r) == 0;
}
PWL_ALWAYS_INLINE inline bool operator!=(const Value& l, const Value& r)
{
    return !(l == r);
}
PWL_ALWAYS_INLINE inline bool operator<(const Value& l, const Value& r)
{
    double d;
    if (detail::NumberDifference(l, r, d)) [[likely]]
        return d < -g_MathEpsilon;
    return detail::CompareGenerally(l, r) == -1;
}
PWL_ALWAYS_INLINE inline bool operator<=(const Value& l, const Value& r)
{
    double d;
    if (detail::NumberDifference(l, r, d)) [[likely]]
        return d <= g_MathEpsilon;
    const int c = detail::CompareGenerally(l, r);
    return c == -1 || c == 0;
}
PWL_ALWAYS_INLINE inline bool operator>(const Value& l, const Value& r)
{
    double d;
    if (detail::NumberDifference(l, r, d)) [[likely]]
        return d > g_MathEpsilon;
    return detail::CompareGenerally(l, r) == 1;
}
PWL_ALWAYS_INLINE inline bool operator>=(const Value& l, const Value& r)
{
    double d;
    if (detail::NumberDifference(l, r, d)) [[likely]]
        return d >= -g_MathEpsilon;
    return detail::CompareGenerally(l, r) >= 0;
}

namespace detail
{
// The engine's compound assignment on a copy of the left side, whose contents then replace the left side's; the left
// side keeps its own contents (and reference) when the operator reports by an exception.
[[gnu::noinline, gnu::cold]] inline Bits CompoundSlow(Op op, Bits l, Bits r) noexcept
{
    RValue left, right;
    Lend(left, l);
    if (left.HoldsReference()) RValue::ShareReference(left.kind, left.ptr);
    Lend(right, r);
    try
    {
        switch (op)
        {
        case Op::Add:
            left += right;
            break;
        case Op::Subtract:
            left -= right;
            break;
        case Op::Multiply:
            left *= right;
            break;
        case Op::Divide:
            left /= right;
            break;
        case Op::Remainder:
            left %= right;
            break;
        }
    }
    catch (...)
    {
        if (left.HoldsReference()) left.Free();
        KeepPending();
        return l;
    }
    if (RValue::KindHoldsReference(l.kind)) RValue::ReleaseContents(l.kind, l.flags, reinterpret_cast<void*>(l.v64));
    return BitsOf(left);
}
[[gnu::noinline, gnu::cold]] inline int CompareSlow(Bits l, Bits r) noexcept
{
    RValue left, right;
    Lend(left, l);
    Lend(right, r);
    try
    {
        return RValue::Compare(left, right, g_MathEpsilon, true);
    }
    catch (...)
    {
        KeepPending();
        return -2;
    }
}
// A conversion of lent contents by the engine's rule, the fallback when the rule reports by an exception.
template <class T, class Convert> T Converted(Bits v, T fallback, Convert convert) noexcept
{
    RValue value;
    Lend(value, v);
    try
    {
        return convert(value);
    }
    catch (...)
    {
        KeepPending();
        return fallback;
    }
}
[[gnu::noinline, gnu::cold]] inline double ToRealSlow(Bits v) noexcept
{
    return Converted(v, 0.0, [](const RValue& value) { return value.ToReal(); });
}
[[gnu::noinline, gnu::cold]] inline bool ToBoolSlow(Bits v) noexcept
{
    return Converted(v, false, [](const RValue& value) { return value.ToBool(); });
}
[[gnu::noinline]] inline int32_t ToInt32Slow(Bits v) noexcept
{
    return Converted(v, int32_t(0), [](const RValue& value) { return value.ToInt32(); });
}
} // namespace detail

// The arguments of a compiled script: a missing one reads as undefined.
class Args
{
  public:
    Args(int argc, RValue** argv) : m_argc(argc), m_argv(argv) {}
    int count() const { return m_argc; }
    // Argument n where the caller holds it (undefined past the last), read in place: no copy is made and none is
    // released. The caller's record lives and stays as it is until the call returns (a value is a record and nothing
    // else), and nothing writes through it, so a body that keeps an argument copies it (`pwl::Value a = args[0];`).
    const Value& operator[](int n) const
    {
        return *reinterpret_cast<const Value*>(n < m_argc ? m_argv[n] : &g_VMUndefined);
    }

  private:
    int m_argc;
    RValue** m_argv;
};

} // namespace pwl
