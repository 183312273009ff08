/*
 * Turns two fractions into a small addition and checks the typed answer. randomChallenge draws the
 * fractions and makeChallenge maps them to the operands. The pair is not stored here, so the
 * caller passes it back to challengeMatches, which reads the text through normalizeDigits.
 */
#include "core/security/confirm_challenge.h"

#include "core/js_string.h"
#include "core/typed_text.h"

#include <sodium.h>

#include <cmath>
#include <cstdint>
#include <stdexcept>

namespace tarlex::confirm_challenge {

namespace {

bool isBidiMark(char16_t c)
{
    return c == 0x200E || c == 0x200F || c == 0x061C || (c >= 0x2066 && c <= 0x2069);
}

double unit(double x)
{
    if (!std::isfinite(x) || x < 0)
        return 0;
    if (x >= 1)
        return 0.9999999999;
    return x;
}

// A uniform fraction in [0, 1) from 53 random bits.
double sodiumUnit()
{
    static const bool ready = sodium_init() >= 0;
    if (!ready)
        throw std::runtime_error("libsodium could not be initialised");
    uint64_t bits = 0;
    randombytes_buf(&bits, sizeof bits);
    // The shift keeps the top 53 bits, which a double holds exactly, so the result never rounds up
    // to 1.
    return static_cast<double>(bits >> 11) * 0x1.0p-53;
}

} // namespace

QString normalizeDigits(const QString& text)
{
    QString kept = text;
    kept.removeIf([](QChar c) { return isBidiMark(c.unicode()); });
    return latinDigits(removeJsWhiteSpace(kept));
}

Challenge makeChallenge(double u1, double u2)
{
    // Fractions 0.5 and 0.5 give floor(4) + 2 = 6 and floor(4.5) + 1 = 5.
    return { static_cast<int>(std::floor(unit(u1) * 8)) + 2, static_cast<int>(std::floor(unit(u2) * 9)) + 1 };
}

Challenge randomChallenge(const UnitSource& source)
{
    const UnitSource& draw = source ? source : UnitSource(sodiumUnit);
    const double u1 = draw();
    const double u2 = draw();
    return makeChallenge(u1, u2);
}

bool challengeMatches(const QString& typed, int a, int b)
{
    const QString t = normalizeDigits(typed);
    // The length limit keeps the value within 999; leading zeros pass, so 011 counts as 11.
    if (t.isEmpty() || t.size() > 3)
        return false;
    int value = 0;
    for (const QChar c : t) {
        if (c < u'0' || c > u'9')
            return false;
        value = value * 10 + (c.unicode() - u'0');
    }
    return value == a + b;
}

} // namespace tarlex::confirm_challenge
