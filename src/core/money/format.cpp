#include "core/money/format.h"

#include "core/errors.h"
#include "core/money/checked_math.h"
#include "core/money/currency.h"
#include "core/money/js_math.h"

#include <algorithm>

namespace tarlex {

int64_t toMinor(const QString& currencyCode, double value)
{
    const Currency c = getCurrency(currencyCode);
    return jsRound(value * static_cast<double>(pow10Int64(c.minorUnits)));
}

double toMajor(int64_t amountMinor, const QString& currencyCode)
{
    const Currency c = getCurrency(currencyCode);
    return static_cast<double>(amountMinor) / static_cast<double>(pow10Int64(c.minorUnits));
}

int64_t roundCashStep(int64_t amountMinor, int64_t step)
{
    if (step <= 1)
        return amountMinor;
    return checkedMul(step, jsRound(static_cast<double>(amountMinor) / static_cast<double>(step)));
}

int64_t roundCash(int64_t amountMinor, const QString& currencyCode)
{
    return roundCashStep(amountMinor, getCurrency(currencyCode).roundingStepMinor);
}

namespace {

// floor(n / d) for d > 0. Built-in division truncates towards zero, which moves a negative
// quotient up by one unit whenever it is not whole.
Int128 floorDiv(Int128 n, Int128 d)
{
    const Int128 q = n / d;
    return (n % d != 0 && n < 0) ? q - 1 : q;
}

// n scaled by 10^k: multiplied for k >= 0, divided by 10^-k for k < 0, the digits cut off
// towards minus infinity, so that the final rounding sees a negative amount exactly as it
// sees the positive one shifted by whole units. Steps of at most 10^18 keep every factor
// inside int64; flooring step by step equals flooring once.
Int128 scaleByPow10(Int128 n, int k)
{
    while (k > 0) {
        const int step = std::min(k, 18);
        n = checkedMul128(n, pow10Int64(step));
        k -= step;
    }
    while (k < 0 && n != 0) {
        const int step = std::min(-k, 18);
        n = floorDiv(n, pow10Int64(step));
        k += step;
    }
    return n;
}

// n / d rounded to the nearest integer, halves upwards (towards plus infinity) for either
// sign: floor((n + trunc(d / 2)) / d) for a positive d. 2.5 gives 3 and -2.5 gives -2; -2
// stays -2 and -1.6 gives -2.
int64_t roundedQuotient(Int128 n, Int128 d)
{
    if (d < 0) {
        n = -n;
        d = -d;
    }
    return narrowToInt64(floorDiv(checkedAdd128(n, d / 2), d));
}

} // namespace

int64_t convertFromBase(int64_t amountMinor, const QString& baseCode, const QString& otherCode, int64_t rateMicros)
{
    const int k = getCurrency(otherCode).minorUnits - getCurrency(baseCode).minorUnits;
    const Int128 n = scaleByPow10(static_cast<Int128>(amountMinor) * rateMicros, k);
    return roundedQuotient(n, 1'000'000);
}

int64_t convertToBase(int64_t amountMinor, const QString& baseCode, const QString& otherCode, int64_t rateMicros)
{
    if (rateMicros == 0)
        throw ArgumentError(
            QStringLiteral("rateMicros"), QStringLiteral("0"), QStringLiteral("Kurs darf nicht 0 sein"));
    const int k = getCurrency(baseCode).minorUnits - getCurrency(otherCode).minorUnits;
    const Int128 n = scaleByPow10(static_cast<Int128>(amountMinor) * 1'000'000, k);
    return roundedQuotient(n, rateMicros);
}

QString formatMoney(int64_t amountMinor, const QString& currencyCode, const QString& localeTag, SignDisplay signDisplay)
{
    const Currency c = getCurrency(currencyCode);
    return formatCurrencyMinor(amountMinor, currencyCode, localeTag, c.minorUnits, signDisplay);
}

QString formatMoneyPlain(int64_t amountMinor, const QString& currencyCode, const QString& localeTag)
{
    return formatMinorPlain(amountMinor, localeTag, getCurrency(currencyCode).minorUnits);
}

} // namespace tarlex
