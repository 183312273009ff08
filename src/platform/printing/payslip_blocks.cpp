/*
 * Builds the content of a salary slip as a list of print blocks in reading order: heading,
 * employee and payment details, amounts, settled entries and signature lines. The same data serves
 * both paper kinds, and `roll` chooses alignment, text sizes and the form of the entries. Nothing
 * is measured or drawn here; texts are made ready through the labels and the localizations, and
 * the blocks do their own layout later.
 */
#include "platform/printing/payslip_blocks.h"

#include "l10n/labels.h"
#include "l10n/month_names.h"

namespace tarlex::printing {

namespace {

// Joins type and reason for the roll, where there is no column for each. A missing reason and one
// of blanks only are treated alike: the type stands alone, without a dangling separator.
QString typeAndReason(const PayslipEntry& entry, const AppLocalizations& l)
{
    QString text = payrollTypeLabel(l, entry.typeKey);
    const QString reason = printText(entry.reason.value_or(QString())).trimmed();
    if (!reason.isEmpty())
        text += QStringLiteral(" · ") + reason;
    return text;
}

// The sheet's form of the entries. Each row must list its cells in the order of `columns`, since
// the table matches them by position.
std::shared_ptr<const PrintBlock> entryTable(const PayslipData& data, const PrintLabels& labels)
{
    const AppLocalizations& l = labels.l10n();
    auto table = std::make_shared<PTable>();
    // The reason is the flex column and wraps in whatever the others leave. With 600 available,
    // the three fixed columns take at least 120 each, and the reason gets up to 240; long dates or
    // amounts can push it down to 200, a third, but no further.
    table->columns = { { false, 0.2, PAlign::start }, { true, 0, PAlign::start }, { false, 0.2, PAlign::start },
        { false, 0.2, PAlign::end } };
    table->header = { PCell { l.payrollSlipColType(), {}, PDir::doc, true, PrintFont::text },
        PCell { l.payrollSlipColReason(), {}, PDir::doc, true, PrintFont::text },
        PCell { l.payrollSlipColDate(), {}, PDir::doc, true, PrintFont::text },
        PCell { l.payrollSlipColAmount(), {}, PDir::doc, true, PrintFont::text } };
    table->headerDelta = 0;
    table->headerWeight = 600;
    table->headerRule = true;
    table->rowRule = true;
    table->rowPadMm = 1.2;
    for (const PayslipEntry& entry : data.entries) {
        table->rows.push_back({ PCell { payrollTypeLabel(l, entry.typeKey), {}, PDir::doc, true, PrintFont::text },
            PCell { printText(entry.reason.value_or(QString())), {}, PDir::auto_, false, PrintFont::text },
            PCell { labels.day(entry.createdAt, data.timeZone), {}, PDir::auto_, true, PrintFont::text },
            PCell { labels.money(entry.amountMinor, data.currencyCode), {}, PDir::ltr, true, PrintFont::numeric } });
    }
    return table;
}

// Adds blank space to sign in, then the line, then its caption centred below, so the order of the
// three blocks matters.
void signatureLine(PrintBlocks& b, const QString& caption)
{
    b.push_back(block<PGap>(10));
    b.push_back(block<PDivider>(false, 0.25, 1));
    b.push_back(block<PText>(caption, PAlign::center, -1.5, 400, PrintFont::text, PDir::doc));
}

} // namespace

PrintBlocks payslipBlocks(const PayslipData& data, const PrintLabels& labels, bool roll)
{
    const AppLocalizations& l = labels.l10n();
    const QString& code = data.currencyCode;
    PrintBlocks b;
    b.push_back(block<PText>(printText(data.storeName), roll ? PAlign::center : PAlign::start, roll ? 3 : 5.5, 700,
        PrintFont::text, PDir::auto_));
    b.push_back(
        block<PText>(l.payrollSlipTitle(), roll ? PAlign::center : PAlign::start, 0, 600, PrintFont::text, PDir::doc));
    b.push_back(block<PDivider>(false, 0.5, 3));
    b.push_back(block<PPair>(l.payrollSlipEmployee(), printText(data.employeeName), PValue::text));
    b.push_back(block<PPair>(l.payrollSlipJobTitle(), payrollJobLabel(l, data.jobTitle), PValue::text));
    b.push_back(block<PPair>(l.payrollSlipMonth(), monthTitle(l, data.monthYear), PValue::text));
    b.push_back(block<PPair>(l.payrollSlipPaidOn(), labels.dayTime(data.paidAt, data.timeZone), PValue::time));
    const QString paidBy = printText(data.paidByName.value_or(QString()));
    // A payer's name of blanks only drops the whole line, so no label is printed without a value.
    if (!paidBy.trimmed().isEmpty())
        b.push_back(block<PPair>(l.payrollSlipPaidBy(), paidBy, PValue::text));
    b.push_back(block<PDivider>(false, 0.25, 2));

    // The base salary is printed even when it is zero, while bonuses, advances and penalties
    // appear only when above zero.
    b.push_back(block<PPair>(l.payrollBaseSalary(), labels.money(data.baseMinor, code), PValue::money));
    // The label carries the line's sign ("− Advances"), as on the screen; a signed amount
    // beside it would read as two signs.
    if (data.bonusesMinor > 0)
        b.push_back(block<PPair>(l.payrollPlusBonus(), labels.money(data.bonusesMinor, code), PValue::money));
    if (data.advancesMinor > 0)
        b.push_back(block<PPair>(l.payrollMinusAdvance(), labels.money(data.advancesMinor, code), PValue::money));
    if (data.penaltiesMinor > 0)
        b.push_back(block<PPair>(l.payrollMinusPenalty(), labels.money(data.penaltiesMinor, code), PValue::money));
    b.push_back(block<PDivider>(false, 0.5, 2));
    // The net amount is printed as the data gives it and is not worked out from the lines above,
    // so the caller must supply figures that agree. Only the value is enlarged; its label keeps
    // the normal size.
    b.push_back(
        block<PPair>(l.payrollSlipNet(), labels.money(data.netMinor, code), PValue::money, 0, 700, roll ? 1.0 : 5.5));
    b.push_back(block<PGap>(3));

    // Without entries the heading goes too, along with its gaps.
    if (!data.entries.empty()) {
        b.push_back(block<PText>(l.payrollSlipDetails(), PAlign::start, 0, 600, PrintFont::text, PDir::doc));
        b.push_back(block<PGap>(1));
        if (roll) {
            for (const PayslipEntry& entry : data.entries) {
                // On a roll an entry takes two blocks, date with amount and below them type with
                // reason in smaller text, because four columns would leave too little room for
                // each. The amount carries no sign of its own; the type line tells what it was.
                b.push_back(block<PPair>(
                    labels.day(entry.createdAt, data.timeZone), labels.money(entry.amountMinor, code), PValue::money));
                b.push_back(
                    block<PText>(typeAndReason(entry, l), PAlign::start, -1.5, 400, PrintFont::text, PDir::auto_));
                b.push_back(block<PGap>(1.2));
            }
        } else {
            b.push_back(entryTable(data, labels));
        }
        b.push_back(block<PGap>(3));
    }

    signatureLine(b, l.payrollSlipSignEmployee());
    signatureLine(b, l.payrollSlipSignOwner());
    // Only a roll gets this closing gap. It is part of the content, so it lengthens the slip below
    // the last caption.
    if (roll)
        b.push_back(block<PGap>(8));
    return b;
}

} // namespace tarlex::printing
