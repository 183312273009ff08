/*
 * Turns a customer's ledger rows and balances into plain text for a statement or a reminder.
 * Amounts go through one money function and are then wrapped in direction marks, so that they stay
 * readable inside a sentence of either direction. The statement prints the balances it is given
 * and does not add up the rows, so the caller must supply entries, total and balances that belong
 * together.
 */
#include "features/customers/face/customer_texts.h"

#include "core/format/datetime.h"
#include "core/format/phone.h"
#include "core/money/checked_math.h"
#include "core/money/currency.h"
#include "core/money/format.h"
#include "l10n/labels.h"

#include <QLocale>
#include <QStringList>

#include <algorithm>

namespace tarlex::ui {

QString isolated(const QString& text)
{
    // U+2066 and U+2069 open and close a left-to-right isolate: a sign, number or phone keeps its
    // order inside right-to-left text and does not disturb its neighbours. The marks are invisible
    // but add two characters to the string.
    return QChar(0x2066) + text + QChar(0x2069);
}

QString ledgerRowLabel(const AppLocalizations& t, const LedgerEntryRow& entry)
{
    // The reference is tested before the type, so a voided sale is named as such whatever
    // `typeKey` holds.
    if (entry.refType == QStringLiteral("void"))
        return t.customersVoidedSale();
    return ledgerEntryLabel(t, entry.typeKey);
}

QString statementMoney(int64_t amountMinor, const QString& currencyCode, const QString& localeTag, bool withSign)
{
    if (tryGetCurrency(currencyCode))
        return formatMoney(
            amountMinor, currencyCode, localeTag, withSign ? SignDisplay::exceptZero : SignDisplay::auto_);
    // The decimals of an unknown currency are not known, so the minor units are printed whole:
    // 1250 in "ABC" reads "1250 ABC", or "+1250 ABC" with a sign asked for. A negative amount
    // always gets U+2212, and zero gets no sign.
    QString number = QLocale::c().toString(static_cast<qlonglong>(amountMinor < 0 ? -amountMinor : amountMinor));
    const QString sign = amountMinor < 0 ? QString(QChar(0x2212))
        : withSign && amountMinor > 0    ? QStringLiteral("+")
                                         : QString();
    return sign + number + QLatin1Char(' ') + currencyCode;
}

QString buildStatementText(const AppLocalizations& t, const StatementInput& input)
{
    // One zone serves the heading and every row, so their days cannot disagree; an empty setting
    // falls back to the default ZoneSetting.
    const ZoneSetting zone = input.storeTimeZone.isEmpty() ? ZoneSetting() : ZoneSetting(input.storeTimeZone);
    QStringList lines;
    lines << input.storeName;
    lines << t.customersStatementTitle(input.customer.name);
    if (input.customer.phone && !input.customer.phone->trimmed().isEmpty())
        lines << t.customersStatementPhone(isolated(formatPhone(*input.customer.phone)));
    lines << t.customersStatementDate(isolated(formatDay(QVariant(input.now), input.localeTag, zone)));
    lines << QString();

    const auto shown = std::min<std::size_t>(input.entries.size(), kStatementEntries);
    // `total` may count more entries than were passed in: 50 in total with 20 shown gives a line
    // for 30 older ones.
    if (input.total > static_cast<int64_t>(shown))
        lines << t.customersStatementOlder(input.total - static_cast<int64_t>(shown));
    // The first entries are the ones kept, and they are printed from last to first. The index is
    // unsigned, so it is tested before it is lowered: 3 visits 2, 1, 0, and 0 visits nothing.
    for (auto i = shown; i-- > 0;) {
        const TimelineEntry& line = input.entries[i];
        const LedgerEntryRow& entry = line.entry;
        QString label = ledgerRowLabel(t, entry);
        if (entry.refId) {
            const auto number = input.orderNumbers.find(*entry.refId);
            // An order without a known number keeps the plain label.
            if (number != input.orderNumbers.end())
                label += QLatin1Char(' ') + isolated(number->second);
        }
        lines << isolated(formatDay(QVariant(entry.createdAt), input.localeTag, zone)) + QStringLiteral(" · ") + label
                + QStringLiteral(" · ")
                + isolated(statementMoney(entry.amountMinor, entry.currencyCode, input.localeTag, true))
                + QStringLiteral(" · ") + t.customersBalanceAfter() + QLatin1Char(' ')
                + isolated(statementMoney(line.balanceAfter, entry.currencyCode, input.localeTag));
    }
    if (shown > 0)
        lines << QString();
    // Without balances the statement still says what is due: zero in the primary currency.
    if (input.balances.empty()) {
        lines << t.customersStatementDue(isolated(statementMoney(0, input.primaryCurrency, input.localeTag)));
    } else {
        for (const auto& [code, amount] : input.balances) {
            // What the shop owes the customer is not a balance due: it reads as the customer's
            // credit, without the minus, as the account's own page says it.
            if (amount < 0)
                lines << t.customersBalanceCredit() + QLatin1Char(' ')
                        + isolated(statementMoney(checkedNeg(amount), code, input.localeTag));
            else
                lines << t.customersStatementDue(isolated(statementMoney(amount, code, input.localeTag)));
        }
    }
    lines << t.customersStatementThanks();
    return lines.join(QLatin1Char('\n'));
}

QString buildReminderText(
    const AppLocalizations& t, const OrderedBalances& balances, const QString& localeTag, const QString& customerName)
{
    QStringList amounts;
    // Currencies are listed side by side, never summed: "10 EUR + 5 USD".
    for (const auto& [code, amount] : balances)
        amounts << isolated(statementMoney(amount, code, localeTag));
    // The catalogue's parameters come in name order: the balance first, then the name.
    return t.customersReminderText(amounts.join(QStringLiteral(" + ")), customerName);
}

} // namespace tarlex::ui
