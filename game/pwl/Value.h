// pwl::Value: a script value that frees what it holds, with the engine's operators and tolerant comparisons.
#pragma once

#include "Value/Code_Operators.h"
#include "Value/RValue.h"

#include <cstdint>
#include <type_traits>
#include <utility>

namespace pwl
{

class Value
{
  public:
    Value() = default;
    Value(double d) : m_v(d) {}
    Value(int i) : m_v(static_cast<double>(i)) {}
    Value(const char* text) { m_v.SetString(text); }
    explicit Value(const RValue& v) : m_v(v) {}
    Value(const Value& other) : m_v(other.m_v) {}
    Value(Value&& other) noexcept : m_v(std::move(other.m_v)) {}
    ~Value() { m_v.Free(); }
    Value& operator=(const Value& other)
    {
        m_v = other.m_v;
        return *this;
    }
    Value& operator=(Value&& other) noexcept
    {
        if (this != &other)
        {
            m_v.Free();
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
    static Value Bool(bool b)
    {
        Value v;
        v.m_v.SetBool(b);
        return v;
    }
    // Gives up the record to the caller, who then owns its reference.
    RValue Release() { return std::move(m_v); }

    RValue& raw() { return m_v; }
    const RValue& raw() const { return m_v; }

    double real() const { return m_v.Is(ValueKind::Real) ? m_v.val : m_v.ToReal(); }
    int32_t int32() const { return m_v.ToInt32(); }
    const char* text() const { return m_v.GetString(); }
    bool is(ValueKind kind) const { return m_v.Is(kind); }
    bool undefined() const { return m_v.Is(ValueKind::Undefined) || m_v.Is(ValueKind::Unset); }
    // The engine's truth test (a number above 0.5).
    explicit operator bool() const { return m_v.ToBool(); }

    Value& operator+=(const Value& r)
    {
        m_v += r.m_v;
        return *this;
    }
    Value& operator-=(const Value& r)
    {
        m_v -= r.m_v;
        return *this;
    }
    Value& operator*=(const Value& r)
    {
        m_v *= r.m_v;
        return *this;
    }
    Value& operator/=(const Value& r)
    {
        m_v /= r.m_v;
        return *this;
    }
    Value& operator%=(const Value& r)
    {
        m_v %= r.m_v;
        return *this;
    }

    // Calls a method value (or a function index) with the running code's self and other (Scope.h).
    template <class... A> Value operator()(const A&... args) const;

  private:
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

inline Value operator+(Value l, const Value& r)
{
    return l += r;
}
inline Value operator-(Value l, const Value& r)
{
    return l -= r;
}
inline Value operator*(Value l, const Value& r)
{
    return l *= r;
}
inline Value operator/(Value l, const Value& r)
{
    return l /= r;
}
inline Value operator%(Value l, const Value& r)
{
    return l %= r;
}
inline Value operator-(const Value& v)
{
    return Value(0.0) - v;
}

// Comparisons with the engine's tolerance; values that cannot be compared are neither equal nor ordered.
inline int compare(const Value& l, const Value& r)
{
    return RValue::Compare(l.raw(), r.raw(), g_MathEpsilon, true);
}
inline bool operator==(const Value& l, const Value& r)
{
    return compare(l, r) == 0;
}
inline bool operator!=(const Value& l, const Value& r)
{
    return compare(l, r) != 0;
}
inline bool operator<(const Value& l, const Value& r)
{
    return compare(l, r) == -1;
}
inline bool operator<=(const Value& l, const Value& r)
{
    int c = compare(l, r);
    return c == -1 || c == 0;
}
inline bool operator>(const Value& l, const Value& r)
{
    return compare(l, r) == 1;
}
inline bool operator>=(const Value& l, const Value& r)
{
    return compare(l, r) >= 0;
}

// The arguments of a compiled script: a missing one reads as undefined.
class Args
{
  public:
    Args(int argc, RValue** argv) : m_argc(argc), m_argv(argv) {}
    int count() const { return m_argc; }
    Value operator[](int n) const { return Value(n < m_argc ? *m_argv[n] : RValue()); }

  private:
    int m_argc;
    RValue** m_argv;
};

} // namespace pwl
