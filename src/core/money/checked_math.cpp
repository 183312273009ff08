/*
 * Performs integer arithmetic that reports a result out of range instead of wrapping. Failed
 * operations end in overflow, which throws with the operands or the value in its text. Wide
 * intermediates return to 64 bits either through narrowToInt64, which raises, or through
 * saturatedInt64, which stops at the nearer limit.
 */
#include "core/money/checked_math.h"

#include "core/errors.h"

#include <QString>

#include <limits>

namespace tarlex {

namespace {

[[noreturn]] void overflow(const QString& what)
{
    throw RangeError(QStringLiteral("value"), what, QStringLiteral("Ganzzahlüberlauf"));
}

QString pairText(int64_t a, const char* op, int64_t b)
{
    return QString::number(a) + QLatin1Char(' ') + QLatin1String(op) + QLatin1Char(' ') + QString::number(b);
}

QString text128(Int128 v)
{
    char buffer[48];
    // int128Text returns a pointer into the local buffer, so the text is copied into a QString
    // before the buffer goes away.
    return QString::fromLatin1(int128Text(v, buffer));
}

} // namespace

int64_t checkedAdd(int64_t a, int64_t b)
{
    int64_t r = 0;
    // The builtin reports overflow as its result, whereas a plain signed a + b would be undefined
    // in that case.
    if (__builtin_add_overflow(a, b, &r))
        overflow(pairText(a, "+", b));
    return r;
}

int64_t checkedSub(int64_t a, int64_t b)
{
    int64_t r = 0;
    if (__builtin_sub_overflow(a, b, &r))
        overflow(pairText(a, "-", b));
    return r;
}

int64_t checkedMul(int64_t a, int64_t b)
{
    // The product of two int64 values is at most 2^126 in size, so it always fits Int128 and can
    // be checked afterwards.
    const Int128 product = static_cast<Int128>(a) * static_cast<Int128>(b);
    if (product > std::numeric_limits<int64_t>::max() || product < std::numeric_limits<int64_t>::min())
        overflow(pairText(a, "*", b));
    return static_cast<int64_t>(product);
}

int64_t checkedNeg(int64_t a)
{
    // The minimum, -2^63, is the one value without a counterpart, since the maximum is 2^63 - 1.
    if (a == std::numeric_limits<int64_t>::min())
        overflow(QStringLiteral("-") + QString::number(a));
    return -a;
}

Int128 checkedAdd128(Int128 a, Int128 b)
{
    Int128 r = 0;
    if (__builtin_add_overflow(a, b, &r))
        overflow(text128(a) + QStringLiteral(" + ") + text128(b));
    return r;
}

Int128 checkedMul128(Int128 a, Int128 b)
{
    Int128 r = 0;
    if (__builtin_mul_overflow(a, b, &r))
        overflow(text128(a) + QStringLiteral(" * ") + text128(b));
    return r;
}

int64_t narrowToInt64(Int128 value)
{
    if (value > std::numeric_limits<int64_t>::max() || value < std::numeric_limits<int64_t>::min())
        overflow(text128(value));
    return static_cast<int64_t>(value);
}

int64_t saturatedInt64(Int128 value)
{
    if (value > std::numeric_limits<int64_t>::max())
        return std::numeric_limits<int64_t>::max();
    if (value < std::numeric_limits<int64_t>::min())
        return std::numeric_limits<int64_t>::min();
    return static_cast<int64_t>(value);
}

int64_t pow10Int64(int exponent)
{
    // 10^18 still fits int64 and 10^19 does not, so the loop below needs no check of its own.
    if (exponent < 0 || exponent > 18)
        throw RangeError(QStringLiteral("exponent"), QString::number(exponent), QStringLiteral("Ganzzahlüberlauf"));
    int64_t r = 1;
    for (int i = 0; i < exponent; ++i)
        r *= 10;
    return r;
}

const char* int128Text(Int128 value, char (&buffer)[48])
{
    // Digits are written backwards from the end, so the result usually starts inside the buffer
    // and is valid only as long as the caller's buffer. At most 39 digits, a sign and the
    // terminator are needed, which 48 characters hold.
    char* end = buffer + sizeof buffer - 1;
    *end = '\0';
    char* p = end;
    const bool negative = value < 0;
    // Work on the negative side so that the minimum value has no overflow.
    Int128 v = negative ? value : -value;
    // The body runs at least once, so 0 gives "0".
    do {
        // The remainder of a negative number is zero or negative, hence the minus: -42 yields 2,
        // then 4, and with the sign "-42".
        const int digit = -static_cast<int>(v % 10);
        *--p = static_cast<char>('0' + digit);
        v /= 10;
    } while (v != 0);
    if (negative)
        *--p = '-';
    return p;
}

} // namespace tarlex
