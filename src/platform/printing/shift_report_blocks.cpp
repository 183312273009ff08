/*
 * Turns the figures of one shift into a flat list of print blocks, printed in the order they are
 * pushed. Sums, expected amounts and variances arrive ready in the data; the code here chooses
 * which lines appear, with what label and which sign. The public function writes the head, the
 * sales figures and the takings by method, then hands the currencies it keeps to a helper that
 * appends to the same list. Amounts are formatted by the labels object, given their currency code.
 */
#include "platform/printing/shift_report_blocks.h"

namespace tarlex::printing {

namespace {

std::shared_ptr<const PrintBlock> rule(double thicknessMm, double marginMm)
{
    return block<PDivider>(false, thicknessMm, marginMm);
}

std::shared_ptr<const PrintBlock> heading(const QString& text)
{
    return block<PText>(text, PAlign::start, 0, 600, PrintFont::text, PDir::doc);
}

// Appends to the caller's list instead of returning one, so the order of calls is the order on
// paper.
void appendCountLine(PrintBlocks& b, const ShiftCountLine& line, const PrintLabels& labels)
{
    const AppLocalizations& l = labels.l10n();
    const QString& code = line.currencyCode;
    b.push_back(block<PPair>(l.printingShiftOpening(code), labels.money(line.openingMinor, code), PValue::money));
    // Money that left the drawer is held as a positive figure and printed negative: expenses of
    // 15000 appear as minus 15000. A zero leaves no line.
    if (line.expensesMinor != 0)
        b.push_back(block<PPair>(l.printingShiftExpenses(), labels.money(-line.expensesMinor, code), PValue::money));
    if (line.cashOutsMinor != 0)
        b.push_back(
            block<PPair>(l.printingShiftCustomerCashOut(), labels.money(-line.cashOutsMinor, code), PValue::money));
    b.push_back(block<PPair>(l.printingShiftExpected(), labels.money(line.expectedMinor, code), PValue::money));
    // Tests whether a count exists, not its size: a drawer counted at 0 still gets these lines,
    // while one not yet counted ends at the expected amount.
    if (line.countedMinor) {
        b.push_back(block<PPair>(l.printingShiftCounted(), labels.money(*line.countedMinor, code), PValue::money));
        b.push_back(rule(0.25, 0.6));
        // For a variance of -2500 the shortfall label is chosen and 2500 printed; +2500 gives the
        // surplus label with the same figure. A missing variance reads as 0.
        const int64_t variance = line.varianceMinor.value_or(0);
        const QString label = variance < 0 ? l.printingShiftShortfall()
            : variance > 0                 ? l.printingShiftSurplus()
                                           : l.printingShiftMatches();
        // The word says which way the count is off; the amount is its size.
        const int64_t magnitude = variance < 0 ? -variance : variance;
        b.push_back(block<PPair>(label, labels.money(magnitude, code), PValue::money, 0, 700));
    }
    b.push_back(block<PGap>(2));
}

} // namespace

PrintBlocks shiftReportBlocks(const ShiftReportData& data, const PrintLabels& labels)
{
    const AppLocalizations& l = labels.l10n();
    const QString& primary = data.currencyCode;
    PrintBlocks b;
    b.push_back(block<PText>(printText(data.storeName), PAlign::center, 3, 700, PrintFont::text, PDir::auto_));
    b.push_back(block<PText>(l.printingShiftTitle(), PAlign::center, 0, 400, PrintFont::text, PDir::doc));
    b.push_back(rule(0.5, 2));
    b.push_back(block<PPair>(l.printingShiftCashier(), printText(data.cashierName), PValue::text));
    b.push_back(block<PPair>(l.printingShiftOpened(), labels.dayTime(data.openedAt, data.timeZone), PValue::time));
    b.push_back(block<PPair>(l.printingShiftClosed(),
        data.closedAt ? labels.dayTime(*data.closedAt, data.timeZone) : l.printingShiftStillOpen(), PValue::time));
    b.push_back(rule(0.25, 2));

    // Counts are figures: laid out left to right like amounts.
    b.push_back(block<PPair>(
        l.printingShiftReceipts(), QString::number(static_cast<qlonglong>(data.summary.orderCount)), PValue::money));
    if (data.summary.voidedCount > 0)
        b.push_back(block<PPair>(
            l.printingShiftVoided(), QString::number(static_cast<qlonglong>(data.summary.voidedCount)), PValue::money));
    b.push_back(block<PPair>(
        l.printingShiftTotalSales(), labels.money(data.summary.totalMinor, primary), PValue::money, 0, 700));
    if (data.taxMinor > 0)
        b.push_back(block<PPair>(l.printingShiftTax(), labels.money(data.taxMinor, primary), PValue::money));
    b.push_back(rule(0.25, 2));

    b.push_back(heading(l.printingShiftByMethod()));
    for (const MethodTotal& total : data.summary.methodTotals) {
        QString label = labels.method(total.methodKey);
        // Only foreign takings carry their code, as in "Cash (USD)", so one method used in two
        // currencies gives two distinct lines.
        if (total.currencyCode != primary)
            label += QStringLiteral(" (") + total.currencyCode + QLatin1Char(')');
        b.push_back(block<PPair>(label, labels.money(total.amountMinor, total.currencyCode), PValue::money));
    }
    b.push_back(rule(0.5, 2));

    b.push_back(heading(l.printingShiftCashCount()));
    for (const ShiftCountLine& line : data.counts) {
        // The test comes before anything is appended, so a skipped currency leaves neither lines
        // nor a gap.
        if (isBlankForeignCount(line.currencyCode, primary, line.openingMinor, line.expectedMinor, line.countedMinor,
                line.varianceMinor))
            continue;
        appendCountLine(b, line, labels);
    }

    // Trimming first means that notes of blanks alone count as empty and print neither rule nor
    // text.
    const QString notes = printText(data.notes.value_or(QString())).trimmed();
    if (!notes.isEmpty()) {
        b.push_back(rule(0.25, 2));
        b.push_back(block<PText>(notes, PAlign::start, 0, 400, PrintFont::text, PDir::auto_));
    }
    b.push_back(block<PSignatures>(l.printingShiftSignCashier(), l.printingShiftSignManager(), 10));
    b.push_back(block<PGap>(8));
    return b;
}

} // namespace tarlex::printing
