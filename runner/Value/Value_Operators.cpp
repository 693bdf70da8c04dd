// Value operators: compound assignments by kind pair, binary forms, element access and the tolerant comparison.
#include "Value/Value_Operators.h"

#include "Value/Value_Array.h"
#include "Value/Value_Conversions.h"
#include "Value/Value_Error.h"
#include "Value/RefString.h"

#include <cmath>
#include <cstring>

// Largest difference that the < and <= forms below still treat as equality: 1.0 < 1.000005 is
// false, because the gap of 0.000005 lies within it.
double g_MathEpsilon = 0.00001;

namespace
{

// Both kinds keep their number in val, so callers read that field without telling them apart.
bool IsRealLike(ValueKind k)
{
    return k == ValueKind::Real || k == ValueKind::Bool;
}
// Compare reads a Ref through v32 when the other side is Real, Bool, Int64 or String; two Refs are
// compared through v64 instead.
bool IsInt32Like(ValueKind k)
{
    return k == ValueKind::Int32 || k == ValueKind::Ref;
}

// Signed overflow is undefined in C++, so this and the helpers below compute in unsigned and cast
// back: 2147483647 + 1 gives -2147483648.
int32_t Wrap32Add(int32_t a, int32_t b)
{
    return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}
int32_t Wrap32Sub(int32_t a, int32_t b)
{
    return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}
int32_t Wrap32Mul(int32_t a, int32_t b)
{
    return static_cast<int32_t>(static_cast<uint32_t>(a) * static_cast<uint32_t>(b));
}
int64_t Wrap64Add(int64_t a, int64_t b)
{
    return static_cast<int64_t>(static_cast<uint64_t>(a) + static_cast<uint64_t>(b));
}
int64_t Wrap64Sub(int64_t a, int64_t b)
{
    return static_cast<int64_t>(static_cast<uint64_t>(a) - static_cast<uint64_t>(b));
}
int64_t Wrap64Mul(int64_t a, int64_t b)
{
    return static_cast<int64_t>(static_cast<uint64_t>(a) * static_cast<uint64_t>(b));
}

// Integer division and remainder that never trap: the lowest integer divided by -1 wraps to itself.
int32_t Div32(int32_t a, int32_t b)
{
    // Zero must be ruled out by the caller, as ApplyIntegerQuotient does. Other quotients drop the
    // fraction towards zero: -7 / 2 is -3.
    return b == -1 ? Wrap32Sub(0, a) : a / b;
}
int32_t Mod32(int32_t a, int32_t b)
{
    // The remainder takes the sign of a: -7 % 3 is -1. For b == -1 it is 0 for every a, so no
    // division is needed.
    return b == -1 ? 0 : a % b;
}
int64_t Div64(int64_t a, int64_t b)
{
    return b == -1 ? Wrap64Sub(0, a) : a / b;
}
int64_t Mod64(int64_t a, int64_t b)
{
    return b == -1 ? 0 : a % b;
}

int Sign64(int64_t d)
{
    return d < 0 ? -1 : (d > 0 ? 1 : 0);
}

// Free has to run while the old kind and payload are still in place. The new number arrives by
// value, so an expression that reads v is finished before v is released.
void SetRealKeepFlags(RValue& v, double real)
{
    v.Free();
    v.val = real;
    v.kind = KindWord(ValueKind::Real);
}

void SetInt64KeepFlags(RValue& v, int64_t value)
{
    v.Free();
    v.v64 = value;
    v.kind = KindWord(ValueKind::Int64);
}

// An operator changes the value, not the attributes of the variable that holds it.
void SetStringKeepFlags(RValue& v, const char* text)
{
    // Saved around SetString, so that whatever it does to the flags is undone.
    uint32_t flags = v.flags;
    v.SetString(text);
    v.flags = flags;
}

double RealMod(double l, double r)
{
    return Real_Remainder(l, r);
}

// Only reports. When the handler returns, the callers carry on and compute the remainder with r
// still 0.
void ReportZeroMod(double r)
{
    if (r == 0) Error_Report("unable to mod by 0");
}

// Integer division and remainder follow the same kind rules; only the operation and the zero report differ.
struct IntegerQuotient
{
    // Used when both sides are Int32; op64 serves every pair with an Int64 in it. Neither is
    // called with a zero divisor.
    int32_t (*op32)(int32_t, int32_t);
    int64_t (*op64)(int64_t, int64_t);
    const char* zeroReport;
};
const IntegerQuotient kDivide{Div32, Div64, "divide by zero"};
const IntegerQuotient kRemainder{Mod32, Mod64, "unable to mod by 0"};

// An Int32 or Int64 left side with an Int32 or Int64 right side stays an integer (Int64 when either is); a zero right
// side reports and leaves the left as it was. False, with nothing done, for any other pair.
bool ApplyIntegerQuotient(RValue& left, const RValue& right, const IntegerQuotient& q)
{
    // Example: Int32 7 divided by Int32 2 stays Int32 3, while Int32 7 divided by Int64 2 turns
    // the left side into Int64 3.
    ValueKind lk = left.Kind(), rk = right.Kind();
    if (rk != ValueKind::Int32 && rk != ValueKind::Int64) return false;
    if (lk != ValueKind::Int32 && lk != ValueKind::Int64) return false;
    // Widening the right side first lets one zero test and one op64 argument serve both widths.
    int64_t r = rk == ValueKind::Int32 ? right.v32 : right.v64;
    if (r == 0)
        Error_Report("%s", q.zeroReport);
    else if (lk == ValueKind::Int64)
        left.v64 = q.op64(left.v64, r);
    else if (rk == ValueKind::Int32)
        left.v32 = q.op32(left.v32, right.v32);
    else
        SetInt64KeepFlags(left, q.op64(left.v32, r));
    // Also true after a zero report: the pair has been dealt with, and false would send the caller
    // on to the floating-point path.
    return true;
}

} // namespace

// A difference equal to epsilon still counts as 0. NaN fails both tests and comes out as 1, so
// callers that want another answer must replace it first.
int Compare_TolerantSign(double d, double epsilon)
{
    if (std::fabs(d) <= epsilon) return 0;
    return d < 0 ? -1 : 1;
}

// Changes neither operand. If the handler returns, the operators that call this hand back their
// left side as it was.
void RValue::ReportInvalidOperands(const char* op, const RValue& left, const RValue& right)
{
    TextBuilder l, r;
    String_AppendValue(&l, left);
    String_AppendValue(&r, right);
    Error_Report("invalid type for %s lhs=%s (type=%d), rhs=%s (type=%d)", op, l.Text(), static_cast<int>(left.Kind()),
                 r.Text(), static_cast<int>(right.Kind()));
}

// ---- += ----

RValue& RValue::operator+=(const RValue& right)
{
    // The left kind picks the branch and mostly decides the result kind; an integer left side
    // becomes Real only when the right side is Real.
    ValueKind lk = Kind(), rk = right.Kind();
    if (IsRealLike(lk))
    {
        val += rk == ValueKind::Real ? right.val : right.ToReal();
    }
    else if (lk == ValueKind::String)
    {
        if (rk != ValueKind::String)
        {
            Error_Report("unable to add a number to string");
            return *this;
        }
        // The joined text goes straight into the new record (the same result as a concatenation copied in).
        const char* a = GetString();
        const char* b = right.GetString();
        // A null string counts as empty. Its copy is skipped below because memcpy must not be
        // given a null pointer, even for zero bytes.
        size_t la = a ? std::strlen(a) : 0, lb = b ? std::strlen(b) : 0;
        // For "ab" += "cd" the parts land at offsets 0 and 2 and the terminator at 4; it is
        // written by hand because the copies leave it out.
        RefString* joined = new RefString(static_cast<int32_t>(la + lb));
        if (la) std::memcpy(joined->Buffer(), a, la);
        if (lb) std::memcpy(joined->Buffer() + la, b, lb);
        joined->Buffer()[la + lb] = '\0';
        // The old record is released only after both copies: a points into it, and in s += s so
        // does b.
        if (pRefString) pRefString->Release();
        pRefString = joined;
    }
    else if (lk == ValueKind::Int32)
    {
        // Int32 3 plus Real 0.5 becomes Real 3.5. Any other right side, Int64 included, is brought
        // to 32 bits and the sum stays Int32, wrapping on overflow.
        if (rk == ValueKind::Real)
            SetRealKeepFlags(*this, static_cast<double>(v32) + right.val);
        else
            v32 = Wrap32Add(v32, right.ToInt32());
    }
    else if (lk == ValueKind::Int64)
    {
        // A double holds 53 significant bits, so a larger Int64 can lose its lowest digits when it
        // turns into a Real here.
        if (rk == ValueKind::Real)
            SetRealKeepFlags(*this, static_cast<double>(v64) + right.val);
        else
            v64 = Wrap64Add(v64, right.ToInt64());
    }
    else
        ReportInvalidOperands("+=", *this, right);
    return *this;
}

// Follows the rules of a Real right side without building a value for it; one is made only for the
// error message.
RValue& RValue::operator+=(double right)
{
    ValueKind lk = Kind();
    if (IsRealLike(lk))
        val += right;
    else if (lk == ValueKind::String)
        Error_Report("unable to add a number to string");
    else if (lk == ValueKind::Int32)
        SetRealKeepFlags(*this, static_cast<double>(v32) + right);
    else if (lk == ValueKind::Int64)
        SetRealKeepFlags(*this, static_cast<double>(v64) + right);
    else
        ReportInvalidOperands("+=", *this, RValue(right));
    return *this;
}

// Unlike the double form, this keeps integer kinds: Int32 3 += 1 is Int32 4, where += 1.0 gives
// Real 4.
RValue& RValue::operator+=(int right)
{
    ValueKind lk = Kind();
    if (IsRealLike(lk))
        val += right;
    else if (lk == ValueKind::String)
        Error_Report("unable to add a number to string");
    else if (lk == ValueKind::Int32)
        v32 = Wrap32Add(v32, right);
    else if (lk == ValueKind::Int64)
        v64 = Wrap64Add(v64, right);
    else
        ReportInvalidOperands("+=", *this, RValue(static_cast<double>(right)));
    return *this;
}

// ---- -= ----

RValue& RValue::operator-=(const RValue& right)
{
    ValueKind lk = Kind(), rk = right.Kind();
    if (IsRealLike(lk))
        val -= rk == ValueKind::Real ? right.val : right.ToReal();
    else if (lk == ValueKind::String)
    {
        // Unlike +=, a string on the left is read as a number: "10" -= 3 gives Real 7. Both sides
        // are read before the text is released, so s -= s works too.
        double l = ToReal();
        double r = rk == ValueKind::Real ? right.val : right.ToReal();
        SetRealKeepFlags(*this, l - r);
    }
    else if (lk == ValueKind::Int32)
    {
        if (rk == ValueKind::Real)
            SetRealKeepFlags(*this, static_cast<double>(v32) - right.val);
        else
            v32 = Wrap32Sub(v32, right.ToInt32());
    }
    else if (lk == ValueKind::Int64)
    {
        if (rk == ValueKind::Real)
            SetRealKeepFlags(*this, static_cast<double>(v64) - right.val);
        else
            v64 = Wrap64Sub(v64, right.ToInt64());
    }
    else
        ReportInvalidOperands("-=", *this, right);
    return *this;
}

// ---- *= ----

RValue& RValue::operator*=(const RValue& right)
{
    ValueKind lk = Kind(), rk = right.Kind();
    // A number times a string repeats the text: 3 *= "ab" gives "ababab", and a count of 0 or less
    // gives an empty string. This works only with the number on the left; a string on the left is
    // reported as invalid at the end.
    if ((IsRealLike(lk) || lk == ValueKind::Int32 || lk == ValueKind::Int64) && rk == ValueKind::String)
    {
        int32_t times = ToInt32();
        const char* unit = right.GetString();
        if (!unit) unit = "";
        size_t unitLength = std::strlen(unit);
        TextBuilder text;
        // The length test ends the loop at once for an empty unit, which would otherwise spin
        // through the whole count adding nothing.
        for (int32_t i = 0; i < times && unitLength > 0; ++i)
            TextBuilder_AppendBytes(&text, unit, unitLength);
        SetStringKeepFlags(*this, text.Text());
        return *this;
    }
    if (IsRealLike(lk))
        val *= rk == ValueKind::Real ? right.val : right.ToReal();
    else if (lk == ValueKind::Int32)
    {
        // Here an Int64 on the right widens the result, unlike in +=. 65536 times 65536 wraps to 0
        // as two Int32, but gives 4294967296 when the right side is Int64.
        if (rk == ValueKind::Int32)
            v32 = Wrap32Mul(v32, right.v32);
        else if (rk == ValueKind::Int64)
            SetInt64KeepFlags(*this, Wrap64Mul(v32, right.v64));
        else
        {
            double r = rk == ValueKind::Real ? right.val : right.ToReal();
            SetRealKeepFlags(*this, static_cast<double>(v32) * r);
        }
    }
    else if (lk == ValueKind::Int64)
    {
        if (rk == ValueKind::Int32)
            v64 = Wrap64Mul(v64, right.v32);
        else if (rk == ValueKind::Int64)
            v64 = Wrap64Mul(v64, right.v64);
        else
        {
            double r = rk == ValueKind::Real ? right.val : right.ToReal();
            SetRealKeepFlags(*this, static_cast<double>(v64) * r);
        }
    }
    else
        ReportInvalidOperands("*=", *this, right);
    return *this;
}

// ---- /= ----

RValue& RValue::operator/=(const RValue& right)
{
    ValueKind lk = Kind(), rk = right.Kind();
    if (IsRealLike(lk))
    {
        // Ptr is refused before any conversion. A zero divisor is not reported in this branch:
        // floating-point division yields infinity or NaN.
        if (rk == ValueKind::Ptr)
            ReportInvalidOperands("/=", *this, right);
        else
            val /= rk == ValueKind::Real ? right.val : right.ToReal();
    }
    else if (lk == ValueKind::String)
    {
        double l = ToReal();
        double r = rk == ValueKind::Real ? right.val : right.ToReal();
        SetRealKeepFlags(*this, l / r);
    }
    else if (lk == ValueKind::Int32)
    {
        // False means the left side is untouched, so v32 can still be read below. Int32 7 over
        // Int32 2 gives Int32 3, over Real 2 it gives Real 3.5.
        if (!ApplyIntegerQuotient(*this, right, kDivide))
        {
            double r = rk == ValueKind::Real ? right.val : right.ToReal();
            SetRealKeepFlags(*this, static_cast<double>(v32) / r);
        }
    }
    else if (lk == ValueKind::Int64)
    {
        // Ptr must be tested first: ApplyIntegerQuotient answers false for it, and the fallback
        // would then convert it to a number.
        if (rk == ValueKind::Ptr)
            ReportInvalidOperands("/=", *this, right);
        else if (!ApplyIntegerQuotient(*this, right, kDivide))
        {
            double r = rk == ValueKind::Real ? right.val : right.ToReal();
            SetRealKeepFlags(*this, static_cast<double>(v64) / r);
        }
    }
    else
        ReportInvalidOperands("/=", *this, right);
    return *this;
}

// ---- %= ----

RValue& RValue::operator%=(const RValue& right)
{
    ValueKind lk = Kind(), rk = right.Kind();
    if (IsRealLike(lk))
    {
        if (rk == ValueKind::Ptr)
        {
            ReportInvalidOperands("%=", *this, right);
            return *this;
        }
        double r = rk == ValueKind::Real ? right.val : right.ToReal();
        ReportZeroMod(r);
        val = RealMod(val, r);
    }
    else if (lk == ValueKind::String)
    {
        // The divisor is checked before the left text is parsed or replaced, so a handler that
        // throws on zero leaves the string whole.
        double r = rk == ValueKind::Real ? right.val : right.ToReal();
        ReportZeroMod(r);
        double l = ToReal();
        SetRealKeepFlags(*this, RealMod(l, r));
    }
    else if (lk == ValueKind::Int32)
    {
        // Two integers get their zero report inside ApplyIntegerQuotient; ReportZeroMod covers the
        // remaining pairs, such as an Int32 with a Real.
        if (rk == ValueKind::Ptr)
            ReportInvalidOperands("%=", *this, right);
        else if (!ApplyIntegerQuotient(*this, right, kRemainder))
        {
            double r = rk == ValueKind::Real ? right.val : right.ToReal();
            ReportZeroMod(r);
            SetRealKeepFlags(*this, RealMod(static_cast<double>(v32), r));
        }
    }
    else if (lk == ValueKind::Int64)
    {
        if (rk == ValueKind::Ptr)
            ReportInvalidOperands("%=", *this, right);
        else if (!ApplyIntegerQuotient(*this, right, kRemainder))
        {
            double r = rk == ValueKind::Real ? right.val : right.ToReal();
            ReportZeroMod(r);
            SetRealKeepFlags(*this, RealMod(static_cast<double>(v64), r));
        }
    }
    else
        ReportInvalidOperands("%=", *this, right);
    return *this;
}

// ---- Binary forms with a plain number ----

namespace
{

// Runs a compound operator on a copy, leaving the left operand alone. The number is wrapped as a
// Real even when the caller passed an int, so Int32 5 - 2 gives Real 3 here, while -= with an
// Int32 value would keep Int32.
template <typename Op> RValue ApplyToCopy(const RValue& left, double number, Op op)
{
    RValue copy(left);
    RValue temporary(number);
    try
    {
        op(copy, temporary);
    }
    catch (...)
    {
        // An error handler may throw out of op. The copy can hold a reference, to a string for
        // example, which is given back before the exception travels on.
        copy.Free();
        throw;
    }
    return copy;
}

} // namespace

RValue RValue::operator-(int right) const
{
    return ApplyToCopy(*this, right, [](RValue& l, const RValue& r) { l -= r; });
}
RValue RValue::operator-(double right) const
{
    return ApplyToCopy(*this, right, [](RValue& l, const RValue& r) { l -= r; });
}
// Widening a float to double is exact, so no rounding is added before the subtraction.
RValue RValue::operator-(float right) const
{
    return ApplyToCopy(*this, static_cast<double>(right), [](RValue& l, const RValue& r) { l -= r; });
}
RValue RValue::operator*(int right) const
{
    return ApplyToCopy(*this, right, [](RValue& l, const RValue& r) { l *= r; });
}
RValue RValue::operator*(double right) const
{
    return ApplyToCopy(*this, right, [](RValue& l, const RValue& r) { l *= r; });
}
RValue RValue::operator/(double right) const
{
    return ApplyToCopy(*this, right, [](RValue& l, const RValue& r) { l /= r; });
}
RValue RValue::operator%(int right) const
{
    return ApplyToCopy(*this, right, [](RValue& l, const RValue& r) { l %= r; });
}

bool RValue::operator<(int right) const
{
    int c = Compare(*this, RValue(static_cast<double>(right)), g_MathEpsilon, true);
    // -2 means that the pair has no order, as with undefined against a number; without this test
    // it would pass as "less".
    return c != -2 && c < 0;
}
bool RValue::operator<(double right) const
{
    int c = Compare(*this, RValue(right), g_MathEpsilon, true);
    return c != -2 && c < 0;
}
bool RValue::operator<=(int right) const
{
    int c = Compare(*this, RValue(static_cast<double>(right)), g_MathEpsilon, true);
    // 0 covers the tolerance too, so 1.000005 <= 1 is true.
    return c != -2 && c <= 0;
}

// A reference has to come back even on failure. If the handler returns, the caller gets the
// discard record in place of an element.
RValue& RValue::operator[](int index)
{
    if (!Is(ValueKind::Array) || !pArray)
    {
        Error_Report("trying to index variable that is not an array");
        return *Array_DiscardRecord();
    }
    // Runs before the bounds test, so it happens for an index that is then rejected as well.
    Array_AdoptOwner(pArray);
    // The array does not grow here: with length 3, indexes 0 to 2 are accepted and 3 is reported.
    if (index < 0 || index >= pArray->m_length)
    {
        Error_Report("index out of bounds request %d maximum size is %d", index, pArray->m_length);
        return *Array_DiscardRecord();
    }
    return pArray->m_Array[index];
}

// ---- Comparison ----

int RValue::Compare(const RValue& L, const RValue& R, double epsilon, bool report)
{
    // Gives -1, 0 or 1, or -2 for a pair without an order. Where kinds cannot be ranked, a
    // non-zero result only says "not equal". The tests run in sequence and later ones count on
    // earlier pairs having returned, so new cases must be placed with care.
    ValueKind lk = L.Kind(), rk = R.Kind();
    bool lNum = lk == ValueKind::Real, rNum = rk == ValueKind::Real;
    bool lBool = lk == ValueKind::Bool, rBool = rk == ValueKind::Bool;

    if (IsRealLike(lk) && IsRealLike(rk))
    {
        double d = L.val - R.val;
        // Infinity minus the same infinity is NaN and is made 0, hence equal. Any other NaN
        // becomes twice epsilon, just outside the tolerance, so for a positive epsilon it compares
        // as 1.
        if (std::isnan(d)) d = (std::isinf(L.val) && std::isinf(R.val)) ? 0 : 2 * epsilon;
        return Compare_TolerantSign(d, epsilon);
    }
    // Both sides are narrowed to float, which holds 24 significant bits: Real 16777216 and Int32
    // 16777217 compare as equal. The Int64 pairs below use double instead.
    if (lNum && IsInt32Like(rk))
        return Compare_TolerantSign(static_cast<float>(static_cast<float>(L.val) - static_cast<float>(R.v32)), epsilon);
    if (IsInt32Like(lk) && rNum)
        return Compare_TolerantSign(static_cast<float>(static_cast<float>(L.v32) - static_cast<float>(R.val)), epsilon);
    if (lNum && rk == ValueKind::Int64) return Compare_TolerantSign(L.val - static_cast<double>(R.v64), epsilon);
    if (lk == ValueKind::Int64 && rNum) return Compare_TolerantSign(static_cast<double>(L.v64) - R.val, epsilon);

    bool lStr = lk == ValueKind::String, rStr = rk == ValueKind::String;
    if ((lNum && rStr) || (lStr && rNum))
    {
        bool error;
        double p = String_ToReal(lStr ? L.GetString() : R.GetString(), report, &error);
        // Text that is no number gives 1 whichever side it stands on, so it is never equal to a
        // number and never less than one.
        if (error) return 1;
        // Restores the left and right order after parsing: "10" against 9 has a = 10 and b = 9,
        // and gives 1.
        double a = lStr ? p : L.val, b = lStr ? R.val : p;
        double d = a - b;
        if (std::isnan(d) && std::isinf(a) && std::isinf(b)) d = 0;
        return Compare_TolerantSign(d, epsilon);
    }
    if (lStr && rStr)
    {
        const char* a = L.GetString();
        const char* b = R.GetString();
        if (a && b)
        {
            // Two strings are compared byte by byte, never as numbers: "10" sorts before "9", and
            // upper-case ASCII letters before lower-case ones. Only the sign of strcmp is defined,
            // so it is reduced to -1, 0 or 1.
            int c = std::strcmp(a, b);
            return c < 0 ? -1 : (c > 0 ? 1 : 0);
        }
        // At least one pointer is null here. A null string equals another null or an empty one;
        // against other text the result is 1 on either side.
        const char* other = a ? a : b;
        return (!other || !*other) ? 0 : 1;
    }
    if ((lStr && (IsInt32Like(rk) || rk == ValueKind::Int64)) || (rStr && (IsInt32Like(lk) || lk == ValueKind::Int64)))
    {
        bool error;
        int64_t p = String_ToInt64(lStr ? L.GetString() : R.GetString(), report, &error);
        if (error) return 1;
        // Integers are compared exactly, without epsilon, and the difference is taken in the width
        // of the integer side.
        if (lStr && IsInt32Like(rk)) return Sign64(Wrap32Sub(static_cast<int32_t>(p), R.v32));
        if (rStr && IsInt32Like(lk)) return Sign64(Wrap32Sub(L.v32, static_cast<int32_t>(p)));
        if (lStr) return Sign64(Wrap64Sub(p, R.v64));
        return Sign64(Wrap64Sub(L.v64, p));
    }
    if ((lStr && rBool) || (lBool && rStr))
    {
        bool error;
        bool b = String_ToBool(lStr ? L.GetString() : R.GetString(), report, &error);
        if (error) return 1;
        int64_t bi = b ? 1 : 0;
        // A Bool stores a real, so it is truncated first: "true" against a Bool holding 1 gives 1
        // - 1 = 0.
        if (lStr) return Sign64(bi - Real_TruncateToInt64(R.val));
        return Sign64(Real_TruncateToInt64(L.val) - bi);
    }
    if (lBool && IsInt32Like(rk)) return Sign64(Wrap32Sub(Real_TruncateToInt32(L.val), R.v32));
    if (IsInt32Like(lk) && rBool) return Sign64(Wrap32Sub(L.v32, Real_TruncateToInt32(R.val)));
    if (lBool && rk == ValueKind::Int64) return Sign64(Wrap64Sub(Real_TruncateToInt64(L.val), R.v64));
    if (lk == ValueKind::Int64 && rBool) return Sign64(Wrap64Sub(L.v64, Real_TruncateToInt64(R.val)));
    if (lk == ValueKind::Int32 && rk == ValueKind::Int32) return Sign64(Wrap32Sub(L.v32, R.v32));
    if (lk == ValueKind::Int64 && IsInt32Like(rk)) return Sign64(Wrap64Sub(L.v64, R.v32));
    if (IsInt32Like(lk) && rk == ValueKind::Int64) return Sign64(Wrap64Sub(L.v32, R.v64));
    if (lk == ValueKind::Int64 && rk == ValueKind::Int64) return Sign64(Wrap64Sub(L.v64, R.v64));
    if (lk == ValueKind::Ref && rk == ValueKind::Ref) return Sign64(Wrap64Sub(L.v64, R.v64));

    auto plainOrStruct = [](ValueKind k)
    {
        return k == ValueKind::Real || k == ValueKind::Object || k == ValueKind::Int32 || k == ValueKind::Int64 ||
               k == ValueKind::Bool || k == ValueKind::Ref;
    };
    bool lUndef = lk == ValueKind::Undefined, rUndef = rk == ValueKind::Undefined;
    if (lUndef && rUndef) return 0;
    // Undefined has no order against numbers, bools, refs and structs; the -2 makes both < and <=
    // false.
    if ((lUndef && plainOrStruct(rk)) || (rUndef && plainOrStruct(lk))) return -2;

    bool lArr = lk == ValueKind::Array, rArr = rk == ValueKind::Array;
    // An array value without storage counts as equal to undefined.
    if (lArr && rUndef) return L.pArray ? 1 : 0;
    if (lUndef && rArr) return R.pArray ? 1 : 0;
    // Arrays are equal only when they share the same storage. Contents are not looked at, and two
    // values with null storage are not equal.
    if (lArr && rArr) return (L.pArray && L.pArray == R.pArray) ? 0 : 1;
    if ((lArr && plainOrStruct(rk)) || (rArr && plainOrStruct(lk)))
    {
        if (report) Error_Report("Illegal array use");
        return 1;
    }
    if ((lk == ValueKind::Ptr && rk == ValueKind::Ptr) || (lk == ValueKind::Object && rk == ValueKind::Object))
    {
        // Identity decides equality: two structs with the same contents at different addresses do
        // not compare as 0.
        uintptr_t a = reinterpret_cast<uintptr_t>(L.ptr), b = reinterpret_cast<uintptr_t>(R.ptr);
        if (a == b) return 0;
        return a < b ? 1 : -1;
    }
    auto comparableWithUnset = [&](ValueKind k)
    { return plainOrStruct(k) || k == ValueKind::Array || k == ValueKind::Unset; };
    // String, Undefined and Ptr are outside this list, so against Unset they reach the last line
    // and give 1 without a report.
    if ((lk == ValueKind::Unset && comparableWithUnset(rk)) || (rk == ValueKind::Unset && comparableWithUnset(lk)))
    {
        Error_Report("Cannot compare unset variables");
        return 0;
    }
    // Left-over pairs, such as a string with an array, are simply unequal. A Real on the left, for
    // example against a struct, gives -1 and any other left kind gives 1.
    return lNum ? -1 : 1;
}
