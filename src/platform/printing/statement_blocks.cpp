/*
 * Prints a customer's ledger in one of two forms, a sheet with a table or a narrow roll with
 * pairs. Both start from the same sections, which split the entries by currency and put the
 * store's own first, so the two forms agree on order and figures. The closing balance of a section
 * is shown as a size, with a label that tells its direction. Sections are computed anew at each
 * call, so a form asks once and keeps the result.
 */
#include "platform/printing/statement_blocks.h"

#include "core/money/checked_math.h"

#include <algorithm>

namespace tarlex::printing {

namespace {

// Unicode directional isolates: the first two open one, left to right or by the first strong
// character, and the third closes it. An opener without its closer would hold the rest of the
// paragraph inside.
const QChar kStatementLtr(0x2066);
const QChar kStatementFirstStrong(0x2068);
const QChar kStatementPop(0x2069);

QString entryDay(const LedgerRow& entry, const StatementData& data, const PrintLabels& labels)
{
    return labels.day(entry.createdAt, data.timeZone);
}

// What the shop owes the customer is not a balance due: it prints as the customer's credit,
// without the minus, as the account's own page says it.
QString balanceLabel(const AppLocalizations& l, int64_t balanceMinor)
{
    // Zero counts as due; only a balance below zero is credit.
    return balanceMinor < 0 ? l.customersBalanceCredit() : l.printingStatementDueBalance();
}

// Belongs with the label above: -4500 prints as 4500 under the credit label. The smallest int64
// has no positive counterpart, which is why the negation goes through a checked helper.
int64_t balanceShown(int64_t balanceMinor)
{
    return balanceMinor < 0 ? checkedNeg(balanceMinor) : balanceMinor;
}

PrintBlocks sheetBlocks(const StatementData& data, const PrintLabels& labels)
{
    const AppLocalizations& l = labels.l10n();
    const std::vector<StatementSection> sections = data.sections();
    PrintBlocks b;
    b.push_back(block<PText>(printText(data.storeName), PAlign::start, 5.5, 700, PrintFont::text, PDir::auto_));
    b.push_back(block<PGap>(1));
    b.push_back(block<PText>(
        l.printingStatementTitle(printText(data.customerName)), PAlign::start, 0, 400, PrintFont::text, PDir::doc));
    const QString phone = printText(data.customerPhone.value_or(QString()));
    // The isolate keeps the groups of the phone number in their order when the sentence around it
    // runs right to left.
    if (!phone.isEmpty())
        b.push_back(block<PText>(l.printingStatementPhone() + QLatin1Char(' ') + kStatementLtr + phone + kStatementPop,
            PAlign::start, 0, 400, PrintFont::text, PDir::doc));
    // The date takes its direction from its own first strong character, not from the label before
    // it.
    b.push_back(block<PText>(l.printingStatementDate() + QLatin1Char(' ') + kStatementFirstStrong
            + labels.day(data.asOf, data.timeZone) + kStatementPop,
        PAlign::start, -1.5, 400, PrintFont::text, PDir::doc));
    b.push_back(block<PDivider>(false, 0.5, 3));

    for (const StatementSection& section : sections) {
        if (sections.size() > 1)
            b.push_back(block<PText>(section.currencyCode, PAlign::start, 0, 600, PrintFont::numeric, PDir::doc));
        if (section.entries.empty()) {
            b.push_back(block<PText>(l.printingStatementEmpty(), PAlign::start, -1, 400, PrintFont::text, PDir::doc));
        } else {
            auto table = std::make_shared<PTable>();
            // Header and rows must hold four cells in this same order: date, detail, amount,
            // balance.
            table->columns = { { false, 0.2, PAlign::start }, { true, 0, PAlign::start }, { false, 0.2, PAlign::end },
                { false, 0.2, PAlign::end } };
            table->header = { PCell { l.printingStatementColDate(), {}, PDir::doc, true, PrintFont::text },
                PCell { l.printingStatementColDetail(), {}, PDir::doc, true, PrintFont::text },
                PCell { l.printingStatementColAmount(), {}, PDir::doc, true, PrintFont::text },
                PCell { l.printingStatementColBalance(), {}, PDir::doc, true, PrintFont::text } };
            table->headerDelta = 0;
            table->headerWeight = 600;
            table->headerRule = true;
            table->rowRule = true;
            table->rowPadMm = 1.2;
            for (const LedgerRow& entry : section.entries) {
                table->rows.push_back({ PCell { entryDay(entry, data, labels), {}, PDir::auto_, true, PrintFont::text },
                    PCell { labels.ledger(entry.typeKey), {}, PDir::doc, false, PrintFont::text },
                    PCell { labels.signedMoney(entry.amountMinor, section.currencyCode), {}, PDir::signedMoney, true,
                        PrintFont::numeric },
                    PCell { labels.money(entry.balanceMinor, section.currencyCode), {}, PDir::ltr, true,
                        PrintFont::numeric } });
            }
            // The list takes the table over and the local pointer is null afterwards, so rows must
            // be added before this.
            b.push_back(std::move(table));
        }
        b.push_back(block<PDivider>(false, 0.5, 2));
        b.push_back(block<PPair>(balanceLabel(l, section.balanceMinor),
            labels.money(balanceShown(section.balanceMinor), section.currencyCode), PValue::money, 0, 700, 5.5));
        b.push_back(block<PGap>(4));
    }
    b.push_back(block<PGap>(6));
    b.push_back(block<PText>(l.printingStatementThanks(), PAlign::center, -1.5, 400, PrintFont::text, PDir::doc));
    return b;
}

PrintBlocks rollBlocks(const StatementData& data, const PrintLabels& labels)
{
    const AppLocalizations& l = labels.l10n();
    const std::vector<StatementSection> sections = data.sections();
    PrintBlocks b;
    b.push_back(block<PText>(printText(data.storeName), PAlign::center, 3, 700, PrintFont::text, PDir::auto_));
    b.push_back(block<PText>(
        l.printingStatementTitle(printText(data.customerName)), PAlign::center, 0, 400, PrintFont::text, PDir::doc));
    const QString phone = printText(data.customerPhone.value_or(QString()));
    // Alone on its line, the number gets its direction from the block and needs no isolates.
    if (!phone.isEmpty())
        b.push_back(block<PText>(phone, PAlign::center, -1, 400, PrintFont::numeric, PDir::ltr));
    b.push_back(
        block<PText>(labels.day(data.asOf, data.timeZone), PAlign::center, -1, 400, PrintFont::text, PDir::auto_));
    b.push_back(block<PDivider>(true, 0.25, 1.5));

    for (const StatementSection& section : sections) {
        if (sections.size() > 1)
            b.push_back(block<PText>(section.currencyCode, PAlign::start, 0, 600, PrintFont::numeric, PDir::doc));
        // No else is needed: without entries the loop below does nothing, and the balance still
        // prints.
        if (section.entries.empty())
            b.push_back(block<PText>(l.printingStatementEmpty(), PAlign::start, -1, 400, PrintFont::text, PDir::doc));
        for (const LedgerRow& entry : section.entries) {
            // What fills four columns on the sheet becomes two lines here: day with signed amount,
            // then type with the balance after it.
            b.push_back(block<PPair>(entryDay(entry, data, labels),
                labels.signedMoney(entry.amountMinor, section.currencyCode), PValue::signed_));
            b.push_back(block<PPair>(labels.ledger(entry.typeKey),
                labels.money(entry.balanceMinor, section.currencyCode), PValue::money, -1.5));
            b.push_back(block<PGap>(1.2));
        }
        b.push_back(block<PDivider>(false, 0.25, 1));
        b.push_back(block<PPair>(balanceLabel(l, section.balanceMinor),
            labels.money(balanceShown(section.balanceMinor), section.currencyCode), PValue::money, 1, 700));
        b.push_back(block<PGap>(2));
    }
    b.push_back(block<PDivider>(true, 0.25, 1.5));
    b.push_back(block<PText>(l.printingStatementThanks(), PAlign::center, -1, 400, PrintFont::text, PDir::doc));
    b.push_back(block<PGap>(8));
    return b;
}

} // namespace

std::vector<StatementSection> StatementData::sections() const
{
    std::vector<std::pair<QString, int64_t>> balances = balancesByCurrency(entries);
    // One empty section rather than none, so the forms still print their notice and a zero
    // balance.
    if (balances.empty())
        return { StatementSection { currencyCode, {}, 0 } };
    // With IQD as primary, the codes EUR, IQD, USD become IQD, EUR, USD. Two equal codes compare
    // false both ways, as the sort requires of its ordering.
    std::stable_sort(balances.begin(), balances.end(), [this](const auto& a, const auto& b) {
        const bool aPrimary = a.first == currencyCode;
        const bool bPrimary = b.first == currencyCode;
        if (aPrimary != bPrimary)
            return aPrimary;
        return QString::compare(a.first, b.first) < 0;
    });
    std::vector<StatementSection> out;
    out.reserve(balances.size());
    // Closing and running balances come from two ledger functions given the same entries; the
    // sorted list sets the order of the sections.
    for (const auto& [code, balance] : balances)
        out.push_back(StatementSection { code, withRunningBalance(entries, code), balance });
    return out;
}

PrintBlocks statementBlocks(const StatementData& data, const PrintLabels& labels, bool roll)
{
    return roll ? rollBlocks(data, labels) : sheetBlocks(data, labels);
}

} // namespace tarlex::printing
