/*
 * Builds the three cards of a shift report from figures that are handed in; no provider is read
 * and no state is kept between calls. Each card fills a plain box with key and value rows and
 * wraps it in a SectionCard. The till card goes through openBlock() for a running shift, which
 * lists the movements behind the expected cash, and through closedBlock() for a finished one,
 * which shows the stored count. Money that left the drawer is negated only when it is displayed.
 */
#include "features/shifts/view/shift_report_cards.h"

#include "features/shifts/face/shift_elements.h"
#include "features/shifts/state/shift_labels.h"
#include "l10n/gen/app_localizations.h"
#include "l10n/labels.h"
#include "ui/catalogue.h"
#include "ui/controls/money_text.h"
#include "ui/controls/section_card.h"
#include "ui/controls/state_views.h"
#include "ui/fonts.h"
#include "ui/kit_icons.h"
#include "ui/styled_label.h"
#include "ui/theme_scope.h"

#include <QFrame>
#include <QLabel>
#include <QVBoxLayout>

namespace tarlex::shifts {

namespace {

// Handing the box to the layout's constructor installs the layout on it, so the box must not have
// one yet. Widgets added later become children of the box.
QVBoxLayout* rowsIn(QWidget* box)
{
    auto* rows = new QVBoxLayout(box);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(8);
    return rows;
}

QWidget* divider(QWidget* parent)
{
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFixedHeight(1);
    // A plain horizontal QFrame line is drawn in the WindowText colour, so changing that role
    // alone tints the divider with the theme's border colour.
    QPalette palette = line->palette();
    palette.setColor(QPalette::WindowText, ui::paletteOf(parent).border);
    line->setPalette(palette);
    return line;
}

QWidget* currencyHeading(QWidget* parent, const QString& code)
{
    auto* chip = new ui::StatusBadge(ui::StatusTone::info, code, std::nullopt, parent);
    chip->setObjectName(QStringLiteral("currency-heading"));
    return chip;
}

// Returns the row it has named, so naming can be nested inside addWidget(). Callers append the
// currency code where a row repeats per currency, as in "shift-expected-USD", which keeps the
// names distinct within the card.
QWidget* keyed(QWidget* row, const QString& key)
{
    row->setObjectName(key);
    return row;
}

// Lists one currency of a running drawer from opening cash to expected cash. Opening and cash-in
// appear even at zero, and the other movements only when there is something to show: refunds of
// 2500 read as -2500, refunds of 0 give no row. The expected sum is taken from `line` and not
// added up here.
void openBlock(QVBoxLayout* rows, QWidget* box, const CashExpectation& line, bool expensesOn)
{
    const AppLocalizations texts = ui::catalogueOf(box);
    const QString& code = line.currencyCode;
    rows->addWidget(currencyHeading(box, code), 0, Qt::AlignLeading);
    rows->addWidget(keyValueRow(box, texts.shiftsOpening(), moneyValue(box, line.openingMinor, code)));
    rows->addWidget(keyValueRow(box, texts.shiftsCashIn(), moneyValue(box, line.cashInMinor, code)));
    if (line.changeGivenMinor > 0)
        rows->addWidget(keyValueRow(box, texts.shiftsChangeGiven(), moneyValue(box, -line.changeGivenMinor, code)));
    if (line.debtPaymentsMinor != 0)
        rows->addWidget(keyValueRow(box, texts.shiftsDebtPayments(), moneyValue(box, line.debtPaymentsMinor, code)));
    if (line.refundsMinor != 0)
        rows->addWidget(keyValueRow(box, texts.shiftsRefunds(), moneyValue(box, -line.refundsMinor, code)));
    // Needs both an amount and the expenses feature; with the feature off the row stays away even
    // if expenses were recorded.
    if (line.expensesMinor != 0 && expensesOn)
        rows->addWidget(
            keyed(keyValueRow(box, texts.shiftsExpensesFromDrawer(), moneyValue(box, -line.expensesMinor, code)),
                QStringLiteral("shift-expenses-") + code));
    if (line.cashOutMinor != 0)
        rows->addWidget(keyValueRow(box, texts.shiftsCustomerCashOut(), moneyValue(box, -line.cashOutMinor, code)));
    // The closing row of the block is named by currency so that it can be found among several
    // blocks.
    rows->addWidget(
        keyed(keyValueRow(box, texts.shiftsDrawerShould(), moneyValue(box, line.expectedMinor, code, true), true),
            QStringLiteral("shift-expected-") + code));
}

// Shows one currency of a finished shift. Opening, expected, counted and variance come from the
// stored count, while `line` adds only the expenses and customer cash-out. `line` may be null when
// the drawer has no entry for this currency, and those two rows are then left out.
void closedBlock(QVBoxLayout* rows, QWidget* box, const ShiftCountRow& count, const CashExpectation* line,
    bool expensesOn, bool rounded)
{
    const AppLocalizations texts = ui::catalogueOf(box);
    const QString& code = count.currencyCode;
    rows->addWidget(currencyHeading(box, code), 0, Qt::AlignLeading);
    rows->addWidget(keyValueRow(box, texts.shiftsOpening(), moneyValue(box, count.openingMinor, code)));
    if (expensesOn && line && line->expensesMinor != 0)
        rows->addWidget(
            keyed(keyValueRow(box, texts.shiftsExpensesFromDrawer(), moneyValue(box, -line->expensesMinor, code)),
                QStringLiteral("shift-expenses-") + code));
    if (line && line->cashOutMinor != 0)
        rows->addWidget(keyValueRow(box, texts.shiftsCustomerCashOut(), moneyValue(box, -line->cashOutMinor, code)));
    rows->addWidget(keyed(keyValueRow(box, texts.shiftsExpected(), moneyValue(box, count.expectedMinor, code)),
        QStringLiteral("shift-expected-") + code));
    rows->addWidget(
        keyed(keyValueRow(box, texts.shiftsCounted(), moneyValue(box, count.countedMinor, code, true), true),
            QStringLiteral("shift-counted-") + code));
    // The variance is passed on as stored, not recomputed from the two rows above. `rounded` tells
    // the line that this currency's cash is rounded, which matters for small differences.
    rows->addWidget(varianceLine(box, count.varianceMinor, count.expectedMinor, code, rounded, true));
}

} // namespace

QWidget* shiftOverviewCard(QWidget* parent, const ShiftFigures& figures, const SalesEnv& env)
{
    const AppLocalizations texts = ui::catalogueOf(parent);
    const ui::TarlexTheme& theme = ui::themeOf(parent);
    const QString locale = ui::moneyLocaleTag(parent);
    const ZoneSetting zone = env.store.timezone;
    auto* box = new QWidget(parent);
    QVBoxLayout* rows = rowsIn(box);
    rows->addWidget(keyValueRow(box, texts.ordersCashier(),
        valueText(box, env.nameOf(figures.shift.userId).value_or(QStringLiteral("—")), true)));
    // An unknown till drops its row altogether, unlike an unknown cashier, who is shown as a dash.
    if (const std::optional<QString> till = env.terminalName(figures.shift.terminalId))
        rows->addWidget(keyValueRow(box, texts.shiftsTill(), valueText(box, *till)));
    rows->addWidget(keyValueRow(
        box, texts.shiftsOpenedAt(), valueText(box, ltrIsolated(shortDayTime(figures.shift.openedAt, locale, zone)))));
    // The two arms make different widget classes, and the conditional operator needs one common
    // pointer type, hence the cast of the first arm. A shift without a closing time gets a badge
    // in place of the time.
    QWidget* closed = figures.shift.closedAt
        ? static_cast<QWidget*>(valueText(box, ltrIsolated(shortDayTime(*figures.shift.closedAt, locale, zone))))
        : new ui::StatusBadge(ui::StatusTone::pending, texts.shiftsStillOpen(), std::nullopt, box);
    rows->addWidget(keyed(keyValueRow(box, texts.shiftsClosedAt(), closed), QStringLiteral("shift-closed-at")));
    // Trimmed before the test, so notes made of spaces or line breaks alone add no empty row.
    const QString notes = figures.shift.notes.value_or(QString()).trimmed();
    if (!notes.isEmpty()) {
        QLabel* line
            = ui::plainTextLabel(notes, theme.text().bodySmall.withColor(theme.palette().mutedForeground), box);
        line->setObjectName(QStringLiteral("shift-notes"));
        line->setWordWrap(true);
        rows->addWidget(line);
    }
    return new ui::SectionCard(ui::SectionCardOptions { .title = texts.ordersDetails() }, box, parent);
}

// The total, tax and credit rows are in the primary currency, while each payment method row keeps
// its own. The method rows therefore need not add up to the total by their plain numbers.
QWidget* shiftSalesCard(QWidget* parent, const ShiftFigures& figures, const SalesEnv& env)
{
    const AppLocalizations texts = ui::catalogueOf(parent);
    const ShiftSummary& summary = figures.summary;
    const QString& primary = env.primaryCurrency();
    auto* box = new QWidget(parent);
    QVBoxLayout* rows = rowsIn(box);
    // Voided receipts count as activity: with 0 orders and 2 voided the card lists both numbers
    // and a total instead of the empty state.
    if (summary.orderCount == 0 && summary.voidedCount == 0) {
        auto* empty = new ui::EmptyState(ui::EmptyState::Options {
            .icon = ui::icons::receipt.codePoint, .title = texts.shiftsNoSales(), .compact = true });
        empty->setObjectName(QStringLiteral("shift-no-sales"));
        // The empty state was made without a parent; adding it to the layout hands it over to the
        // box.
        rows->addWidget(empty);
    } else {
        rows->addWidget(
            keyValueRow(box, texts.shiftsReceipts(), valueText(box, ltrIsolated(QString::number(summary.orderCount)))));
        if (summary.voidedCount > 0)
            rows->addWidget(keyValueRow(
                box, texts.shiftsVoidedCount(), valueText(box, ltrIsolated(QString::number(summary.voidedCount)))));
        rows->addWidget(
            keyValueRow(box, texts.shiftsTotalSales(), moneyValue(box, summary.totalMinor, primary, true), true));
        if (figures.taxMinor > 0)
            rows->addWidget(keyed(
                keyValueRow(box, texts.shiftsOfWhichTax(), moneyValue(box, figures.taxMinor, primary, false, true)),
                QStringLiteral("shift-tax")));
        if (summary.debtMinor > 0)
            rows->addWidget(keyValueRow(
                box, texts.shiftsOfWhichCredit(), moneyValue(box, summary.debtMinor, primary, false, true)));
        // Divider and group title go in together with the rows, so a shift without payments ends
        // after the totals and leaves no bare heading.
        if (!summary.methodTotals.empty()) {
            rows->addWidget(divider(box));
            rows->addWidget(groupTitle(box, texts.shiftsByMethod()));
            for (const MethodTotal& total : summary.methodTotals)
                rows->addWidget(keyValueRow(box, methodText(texts, total.methodKey, total.currencyCode, primary),
                    moneyValue(box, total.amountMinor, total.currencyCode)));
        }
    }
    auto* card = new ui::SectionCard(ui::SectionCardOptions { .title = texts.shiftsSales() }, box, parent);
    card->setObjectName(QStringLiteral("shift-sales-card"));
    return card;
}

// An open shift is drawn from the drawer's expectations, a closed one from its counts. The drawer
// then serves only as a lookup for the extra rows of each count.
QWidget* shiftTillCard(QWidget* parent, const ShiftFigures& figures, const QString& primaryCode, bool expensesOn,
    const std::optional<QString>& roundedCurrency)
{
    const AppLocalizations texts = ui::catalogueOf(parent);
    auto* box = new QWidget(parent);
    QVBoxLayout* rows = rowsIn(box);
    bool first = true;
    // Puts a divider before each block except the first. It has to be called after the decision to
    // show a block: with three counts of which the middle one is skipped, two blocks and a single
    // divider remain.
    const auto separate = [&] {
        if (!first)
            rows->addWidget(divider(box));
        first = false;
    };
    if (figures.isOpen()) {
        for (const CashExpectation& line : figures.drawer) {
            separate();
            openBlock(rows, box, line, expensesOn);
        }
    } else {
        for (const ShiftCountRow& count : figures.counts) {
            // A foreign currency with a blank count is left out. The test gets all four amounts
            // along with the primary code, so that it can tell a foreign currency from the store's
            // own.
            if (isBlankForeignCount(count.currencyCode, primaryCode, count.openingMinor, count.expectedMinor,
                    count.countedMinor, count.varianceMinor))
                continue;
            // Counts and drawer lines are matched by currency code, not by position, since either
            // list may hold a currency that the other lacks.
            const auto line = std::find_if(figures.drawer.begin(), figures.drawer.end(),
                [&count](const CashExpectation& e) { return e.currencyCode == count.currencyCode; });
            separate();
            // A failed search becomes a null pointer, which closedBlock() accepts. An empty
            // `roundedCurrency` equals no code, so without cash rounding the last argument is
            // false for each count.
            closedBlock(rows, box, count, line == figures.drawer.end() ? nullptr : &*line, expensesOn,
                roundedCurrency == count.currencyCode);
        }
    }
    auto* card = new ui::SectionCard(ui::SectionCardOptions { .title = texts.shiftsTillCount() }, box, parent);
    card->setObjectName(QStringLiteral("shift-till-card"));
    return card;
}

} // namespace tarlex::shifts
