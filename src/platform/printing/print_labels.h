#pragma once

#include "l10n/gen/app_localizations.h"
#include "platform/printing/page_spec.h"

#include <QString>
#include <QVariant>

#include <cstdint>

namespace tarlex::printing {

// Everything language-dependent that a printed document needs, for its own print language
// (which need not be the screen's): captions, direction, days, amounts and method names.
class PrintLabels final {
public:
    // "ar", "ckb", "kmr", "en" or "de"; any other code, or none, prints in Arabic.
    explicit PrintLabels(const QString& languageCode);

    const QString& locale() const { return m_locale; }
    const AppLocalizations& l10n() const { return m_l10n; }
    bool rtl() const;

    // Day and time (or the day alone) of an instant in the store's zone; "" when unreadable.
    QString dayTime(const QVariant& instant, const QString& timeZone) const;
    QString day(const QVariant& instant, const QString& timeZone) const;

    // Amounts; a currency the currency table does not know prints as raw minor units.
    QString money(int64_t amountMinor, const QString& currencyCode) const;
    QString plainMoney(int64_t amountMinor, const QString& currencyCode) const;
    QString signedMoney(int64_t amountMinor, const QString& currencyCode) const; // a sign unless zero
    QString minus(int64_t amountMinor, const QString& currencyCode) const; // the negated amount, signed

    QString method(const QString& methodName) const;
    QString ledger(const QString& entryKind) const;
    QString paper(PaperSize paper) const;

private:
    QString m_locale;
    AppLocalizations m_l10n;
};

// A signed amount wrapped in direction isolates, so that inside a line of the other
// direction it keeps its minus sign before the digits.
QString isolateSignedMoney(const QString& text);

// Text from the data (names, notes, pickup and delivery details) as it may be drawn: tabs and
// line breaks become spaces, other control characters are dropped, so that nothing invisible
// or layout-breaking reaches the paper.
QString printText(const QString& text);

} // namespace tarlex::printing
