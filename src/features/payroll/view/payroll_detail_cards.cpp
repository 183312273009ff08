#include "features/payroll/view/payroll_detail_cards.h"

#include "core/format/datetime.h"
#include "features/customers/face/customer_chrome.h"
#include "features/expenses/face/expense_widgets.h"
#include "features/payroll/state/payroll_bits.h"
#include "features/payroll/view/payroll_breakdown.h"
#include "l10n/gen/app_localizations.h"
#include "l10n/labels.h"
#include "ui/catalogue.h"
#include "ui/controls/money_text.h"
#include "ui/controls/section_card.h"
#include "ui/controls/state_views.h"
#include "ui/controls/wrap_layout.h"
#include "ui/styled_label.h"
#include "ui/theme_scope.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>

namespace tarlex::payroll {

namespace {

constexpr char32_t kSlipIcon = 0xE0CC; // file-text

} // namespace

ui::AppButton* detailButton(const QString& key, const QString& label, ui::AppButtonVariant variant,
    std::optional<char32_t> icon, std::function<void()> onPressed, QWidget* parent)
{
    ui::AppButtonOptions options;
    options.label = label;
    options.variant = variant;
    options.icon = icon;
    options.onPressed = std::move(onPressed);
    auto* button = new ui::AppButton(std::move(options), parent);
    button->setObjectName(key);
    return button;
}

QLabel* detailMutedLine(const QString& text, QWidget* parent)
{
    const ui::TarlexTheme& theme = ui::themeOf(parent);
    QLabel* label = ui::plainTextLabel(text, theme.text().bodySmall.withColor(theme.palette().mutedForeground), parent);
    label->setWordWrap(true);
    expenses::alignToReadingStart(label, parent);
    return label;
}

QWidget* detailColumn(QWidget* parent, int spacing)
{
    auto* body = new QWidget(parent);
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(spacing);
    return body;
}

namespace {

// What a payout paid, as the breakdown shows a result.
PayrollResult paidResult(const SalaryPayoutRow& payout)
{
    PayrollResult result;
    result.currencyCode = payout.currencyCode;
    result.baseMinor = payout.baseMinor;
    result.bonusesMinor = payout.bonusesMinor;
    result.advancesMinor = payout.advancesMinor;
    result.penaltiesMinor = payout.penaltiesMinor;
    result.netPayableMinor = payout.netMinor;
    return result;
}

} // namespace

QWidget* payrollMonthCard(
    const PayrollDetail& detail, std::function<void(const QString& payoutId)> openSlip, QWidget* parent)
{
    const AppLocalizations t = ui::catalogueOf(parent);
    const PayrollLine& line = detail.line;
    const PayoutTarget& target = line.target;
    const QString current = payrollMonthText(t, detail.month);
    const QString targetText = payrollMonthText(t, target.month);
    const bool ahead = target.isOtherMonth;
    const bool done = target.isSettled;
    QWidget* body = detailColumn(parent, 8);
    auto* column = static_cast<QVBoxLayout*>(body->layout());
    if (ahead) {
        auto* badges = new QWidget(body);
        auto* wrap = new ui::WrapLayout(badges, 8, 6, Qt::AlignLeading);
        auto* paid = new ui::StatusBadge(ui::StatusTone::ok, t.payrollAlreadyPaid(current), std::nullopt, badges);
        paid->setObjectName(QStringLiteral("month-already-paid"));
        wrap->addWidget(paid);
        if (!done) {
            auto* next = new ui::StatusBadge(ui::StatusTone::info,
                target.isNextMonth ? t.payrollNextMonthTag(targetText) : t.payrollLaterMonthTag(targetText),
                std::nullopt, badges);
            next->setObjectName(QStringLiteral("month-target"));
            wrap->addWidget(next);
        }
        column->addWidget(badges);
        if (!done) {
            QLabel* hint = detailMutedLine(t.payrollTargetShiftHint(current, targetText), body);
            hint->setObjectName(QStringLiteral("month-shift-hint"));
            column->addWidget(hint);
        }
    }
    if (line.openEntries.empty() && !done) {
        QLabel* none = detailMutedLine(t.payrollNoEntries(), body);
        none->setObjectName(QStringLiteral("month-no-entries"));
        column->addWidget(none);
    }
    // A month paid out with nothing open shows its payout, the advances taken off as they were
    // booked; the preview would be next month's whole wage under this month's name.
    const auto payout = std::find_if(detail.payouts.begin(), detail.payouts.end(),
        [&](const SalaryPayoutRow& row) { return line.currentPayoutId && row.id == *line.currentPayoutId; });
    if (done && payout != detail.payouts.end()) {
        column->addWidget(new PayrollBreakdown(paidResult(*payout), t.payrollPaidBadge(current), body));
    } else {
        column->addWidget(new PayrollBreakdown(line.result,
            ahead && !done ? std::optional<QString>(t.payrollPayableFor(targetText)) : std::nullopt, body));
    }
    ui::SectionCardOptions options;
    options.title = done ? current : targetText;
    if (line.currentPayoutId) {
        const QString payoutId = *line.currentPayoutId;
        options.trailing = detailButton(
            QStringLiteral("payroll-slip"), t.payrollSlipOf(current), ui::AppButtonVariant::tertiary, kSlipIcon,
            [openSlip = std::move(openSlip), payoutId] {
                if (openSlip)
                    openSlip(payoutId);
            },
            nullptr);
    }
    auto* card = new ui::SectionCard(std::move(options), body, parent);
    card->setObjectName(QStringLiteral("payroll-month-card"));
    return card;
}

QWidget* payrollEntriesCard(const PayrollDetail& detail, const std::optional<QString>& zone, QWidget* parent)
{
    const AppLocalizations t = ui::catalogueOf(parent);
    const ui::TarlexTheme& theme = ui::themeOf(parent);
    QWidget* body = detailColumn(parent, 0);
    auto* column = static_cast<QVBoxLayout*>(body->layout());
    if (detail.line.openEntries.empty())
        column->addWidget(detailMutedLine(t.payrollNoOpenEntries(), body));
    for (const EmployeeAdvanceRow& entry : detail.line.openEntries) {
        auto* row = new QWidget(body);
        row->setObjectName(QStringLiteral("entry-") + entry.id);
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(0, 8, 0, 8);
        auto* start = new QVBoxLayout;
        start->setSpacing(2);
        auto* top = new QHBoxLayout;
        top->setSpacing(8);
        const ui::StatusTone tone = entry.typeKey == QLatin1String("bonus") ? ui::StatusTone::ok
            : entry.typeKey == QLatin1String("penalty")                     ? ui::StatusTone::danger
                                                                            : ui::StatusTone::warn;
        top->addWidget(new ui::StatusBadge(tone, payrollTypeLabel(t, entry.typeKey), std::nullopt, row));
        QLabel* day = ui::plainTextLabel(formatDay(QVariant(entry.createdAt), ui::moneyLocaleTag(parent), zone),
            theme.text().bodySmall.withColor(theme.palette().mutedForeground), row);
        day->setLayoutDirection(Qt::LeftToRight);
        top->addWidget(day);
        top->addStretch(1);
        start->addLayout(top);
        if (entry.reason && !entry.reason->isEmpty())
            start->addWidget(detailMutedLine(*entry.reason, row));
        line->addLayout(start, 1);
        ui::MoneyTextOptions money;
        money.minor = entry.amountMinor;
        money.currency = entry.currencyCode;
        money.tone = entry.typeKey == QLatin1String("bonus") ? ui::MoneyTone::positive
            : entry.typeKey == QLatin1String("penalty")      ? ui::MoneyTone::negative
                                                             : ui::MoneyTone::normal;
        line->addWidget(new ui::MoneyText(std::move(money), row), 0, Qt::AlignVCenter);
        column->addWidget(row);
    }
    ui::SectionCardOptions options;
    options.title = t.payrollOpenEntries();
    auto* card = new ui::SectionCard(std::move(options), body, parent);
    card->setObjectName(QStringLiteral("payroll-entries-card"));
    return card;
}

} // namespace tarlex::payroll
