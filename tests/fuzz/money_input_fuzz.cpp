// Typed money and number input: the strict form reader, the lenient keypad reader, the
// ECMAScript number reading under both, and the scale barcode a scanner types in.
// Input: one byte choosing the currency, then the typed text.

#include "fuzz_target.h"

#include "core/errors.h"
#include "core/money/input.h"
#include "core/pos/weight_barcode.h"

#include <array>
#include <cmath>

using namespace tarlex;

TARLEX_FUZZ_TARGET(money_input)
{
    // Zero, two and three minor digits, and a code that is no currency.
    static const std::array<QString, 5> currencies { QStringLiteral("IQD"), QStringLiteral("USD"),
        QStringLiteral("EUR"), QStringLiteral("JOD"), QStringLiteral("XQQ") };
    fuzz::Input in(data, size);
    const QString& currency = currencies[in.byte() % currencies.size()];
    const QString typed = fuzz::text(in.rest());

    (void)normalizeDigits(typed);
    (void)parseJsNumber(typed);
    (void)parseJsNumber(normalizeDigits(typed));

    const MoneyRead read = readMoneyInput(typed, currency);
    if (read.kind != MoneyReadKind::ok && read.minor != 0)
        fuzz::fail("money_input", QStringLiteral("an unreadable amount carries %1").arg(read.minor));
    if (read.kind == MoneyReadKind::ok && (read.minor < 0 || read.minor > kMaxMoneyInputMinor))
        fuzz::fail("money_input", QStringLiteral("readMoneyInput accepted %1").arg(read.minor));

    try {
        const int64_t minor = moneyInputToMinor(typed, currency);
        if (minor > kMaxMoneyInputMinor || minor < -kMaxMoneyInputMinor)
            fuzz::fail("money_input", QStringLiteral("moneyInputToMinor gave %1").arg(minor));
    } catch (const ArgumentError&) {
        // The unknown currency, for text that reads as a non-zero number.
    }

    if (const auto code = parseWeightBarcode(typed)) {
        if (code->itemCode.size() != 5 || code->value < 0 || code->value > 99999)
            fuzz::fail("money_input", QStringLiteral("weight barcode %1").arg(toString(*code)));
    }
}
