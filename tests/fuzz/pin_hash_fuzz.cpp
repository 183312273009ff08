// A stored PIN hash (it comes with synced members and restored backups) and the check of a
// PIN against it. Input: the PIN up to a newline, then the stored text.
//
// Only a stored text of tiny cost is verified, so that a run makes many checks a second;
// the bounds on the cost are the parser's own and are checked for every text.

#include "fuzz_target.h"

#include "core/security/pin_hash.h"

using namespace tarlex;

TARLEX_FUZZ_TARGET(pin_hash)
{
    fuzz::Input in(data, size);
    const std::string pinBytes = in.line();
    const QString pin = fuzz::text(pinBytes);
    const QString stored = fuzz::text(in.rest());

    const auto phc = PinHash::parse(stored);
    if (PinHash::isWellFormed(stored) != phc.has_value())
        fuzz::fail("pin_hash", QStringLiteral("isWellFormed disagrees with parse"));
    if (phc) {
        const bool inBounds = phc->m >= 8 && phc->m <= 65536 && phc->t >= 1 && phc->t <= 10 && phc->p >= 1
            && phc->p <= 4 && phc->salt.size() >= 8 && phc->salt.size() <= PinHash::kMaxSaltBytes
            && phc->hash.size() >= 16 && phc->hash.size() <= PinHash::kMaxHashBytes
            && stored.size() <= PinHash::kMaxTextLength;
        if (!inBounds)
            fuzz::fail("pin_hash", QStringLiteral("parse accepted %1").arg(stored));
        if (static_cast<int64_t>(phc->m) * phc->t <= 64)
            (void)PinHash::verify(pin, stored);
    } else if (PinHash::verify(pin, stored)) {
        fuzz::fail("pin_hash", QStringLiteral("an unreadable text verified"));
    }

    const QByteArray raw(pinBytes.data(), static_cast<qsizetype>(pinBytes.size()));
    if (PinHash::unb64(PinHash::b64(raw)) != raw)
        fuzz::fail("pin_hash", QStringLiteral("Base64 does not survive"));
    (void)PinHash::unb64(stored);
    if (PinHash::constantTimeEquals(raw, raw) != true)
        fuzz::fail("pin_hash", QStringLiteral("a text differs from itself"));
}
