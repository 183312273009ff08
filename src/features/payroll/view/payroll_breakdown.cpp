#include "features/payroll/view/payroll_breakdown.h"

#include "l10n/gen/app_localizations.h"
#include "ui/catalogue.h"
#include "ui/controls/money_text.h"
#include "ui/fonts.h"
#include "ui/styled_label.h"
#include "ui/theme_scope.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace tarlex::payroll {

namespace {

// Paints the palette's highlight behind its children.
class NetBox final : public QWidget {
public:
    explicit NetBox(QWidget* parent)
        : QWidget(parent)
    {
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const ui::TarlexPalette& palette = ui::themeOf(this).palette();
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(palette.tint(palette.primary));
        painter.drawRoundedRect(QRectF(rect()), 12, 12);
    }
};

} // namespace

PayrollNote::PayrollNote(ui::StatusTone tone, const QString& text, QWidget* amount, QWidget* parent)
    : QWidget(parent)
    , m_tone(tone)
{
    const ui::TarlexTheme& theme = ui::themeOf(parent);
    const QColor ink = ui::statusColors(theme.palette(), tone).foreground;
    auto* line = new QHBoxLayout(this);
    line->setContentsMargins(12, 10, 12, 10);
    line->setSpacing(8);
    QLabel* icon = ui::plainTextLabel(ui::iconText(ui::statusToneIcon(tone)), theme.text().bodySmall, this);
    icon->setFont(ui::iconFont(16));
    QPalette colours = icon->palette();
    colours.setColor(QPalette::WindowText, ink);
    icon->setPalette(colours);
    line->addWidget(icon, 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(4);
    QLabel* label = ui::plainTextLabel(text, theme.text().bodySmall.withColor(ink), this);
    label->setWordWrap(true);
    texts->addWidget(label);
    if (amount) {
        amount->setParent(this);
        texts->addWidget(amount, 0, Qt::AlignLeading);
    }
    line->addLayout(texts, 1);
}

void PayrollNote::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(ui::statusColors(ui::themeOf(this).palette(), m_tone).background);
    painter.drawRoundedRect(QRectF(rect()), 10, 10);
}

QWidget* payrollAmountRow(
    const QString& key, const QString& label, int64_t minor, const QString& currency, int tone, QWidget* parent)
{
    const ui::TarlexTheme& theme = ui::themeOf(parent);
    auto* row = new QWidget(parent);
    row->setObjectName(key);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 4, 0, 4);
    QLabel* name = ui::plainTextLabel(label, theme.text().bodyMedium.withColor(theme.palette().mutedForeground), row);
    line->addWidget(name, 1);
    ui::MoneyTextOptions money;
    money.minor = minor;
    money.currency = currency;
    money.size = ui::MoneySize::body;
    money.tone = static_cast<ui::MoneyTone>(tone);
    line->addWidget(new ui::MoneyText(std::move(money), row));
    return row;
}

QWidget* payrollNetBox(const QString& caption, int64_t minor, const QString& currency, QWidget* parent)
{
    const ui::TarlexTheme& theme = ui::themeOf(parent);
    auto* box = new NetBox(parent);
    box->setObjectName(QStringLiteral("payroll-net"));
    auto* line = new QHBoxLayout(box);
    line->setContentsMargins(14, 12, 14, 12);
    line->addWidget(ui::plainTextLabel(caption, theme.text().titleSmall, box), 1);
    ui::MoneyTextOptions money;
    money.minor = minor;
    money.currency = currency;
    money.size = ui::MoneySize::title;
    line->addWidget(new ui::MoneyText(std::move(money), box));
    return box;
}

PayrollBreakdown::PayrollBreakdown(const PayrollResult& result, const std::optional<QString>& caption, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("payroll-breakdown"));
    const AppLocalizations t = ui::catalogueOf(parent);
    const QString& code = result.currencyCode;
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    const int plain = int(ui::MoneyTone::normal);
    column->addWidget(
        payrollAmountRow(QStringLiteral("breakdown-base"), t.payrollBaseSalary(), result.baseMinor, code, plain, this));
    if (result.bonusesMinor >= 1)
        column->addWidget(payrollAmountRow(QStringLiteral("breakdown-bonus"), t.payrollPlusBonus(), result.bonusesMinor,
            code, int(ui::MoneyTone::positive), this));
    if (result.advancesMinor > 0)
        column->addWidget(payrollAmountRow(
            QStringLiteral("breakdown-advance"), t.payrollMinusAdvance(), result.advancesMinor, code, plain, this));
    if (result.penaltiesMinor > 0)
        column->addWidget(payrollAmountRow(QStringLiteral("breakdown-penalty"), t.payrollMinusPenalty(),
            result.penaltiesMinor, code, int(ui::MoneyTone::negative), this));
    column->addSpacing(8);
    column->addWidget(payrollNetBox(caption.value_or(t.payrollPayable()), result.netPayableMinor, code, this));
    if (result.deficitMinor > 0) {
        column->addSpacing(12);
        ui::MoneyTextOptions money;
        money.minor = result.deficitMinor;
        money.currency = code;
        money.size = ui::MoneySize::small;
        auto* note
            = new PayrollNote(ui::StatusTone::danger, t.payrollCarryOver() + QLatin1Char(' ') + t.payrollCarryOverBy(),
                new ui::MoneyText(std::move(money)), this);
        note->setObjectName(QStringLiteral("payroll-carry-over"));
        column->addWidget(note);
    }
    int skipped = 0;
    for (const SkippedEntry& entry : result.skipped) {
        if (entry.reason == SkipReason::otherCurrency)
            ++skipped;
    }
    if (skipped > 0) {
        column->addSpacing(12);
        auto* note = new PayrollNote(ui::StatusTone::warn, t.payrollSkipped(skipped), nullptr, this);
        note->setObjectName(QStringLiteral("payroll-skipped"));
        column->addWidget(note);
    }
}

} // namespace tarlex::payroll
