/*
 * Builds small labels and pill rows for settings cards and works out the amounts of the cash
 * rounding example. The label builders look up the theme through the parent they are given and
 * return a wrapping label, while the two money helpers create no widgets.
 */
#include "features/settings/view/store/store_form_parts.h"

#include "features/pos/state/payment_session.h"
#include "ui/controls/choice_pill.h"
#include "ui/controls/money_text.h"
#include "ui/controls/wrap_layout.h"
#include "ui/styled_label.h"
#include "ui/tarlex_theme.h"
#include "ui/theme_scope.h"

#include <QLabel>

namespace tarlex::store_settings {

QLabel* fieldLabel(const QString& text, QWidget* parent)
{
    const ui::TarlexTheme& theme = ui::themeOf(parent);
    QLabel* label = ui::plainTextLabel(text, theme.text().labelLarge.withWeight(600), parent);
    label->setWordWrap(true);
    return label;
}

QLabel* mutedHint(const QString& text, QWidget* parent)
{
    const ui::TarlexTheme& theme = ui::themeOf(parent);
    QLabel* label = ui::plainTextLabel(text, theme.text().bodySmall.withColor(theme.palette().mutedForeground), parent);
    label->setWordWrap(true);
    return label;
}

QLabel* exampleBox(const QString& text, QWidget* parent)
{
    const ui::TarlexTheme& theme = ui::themeOf(parent);
    QLabel* label = ui::plainTextLabel(text, theme.text().bodySmall, parent);
    label->setWordWrap(true);
    label->setMargin(10);
    QColor tint = theme.palette().accent;
    tint.setAlphaF(0.12);
    // A label does not paint its Window colour by itself; without this the tint set in the palette
    // below would not show.
    label->setAutoFillBackground(true);
    QPalette colours = label->palette();
    colours.setColor(QPalette::Window, tint);
    label->setPalette(colours);
    return label;
}

QWidget* pillWrap(const std::vector<PillChoice>& pills, QWidget* parent)
{
    auto* box = new QWidget(parent);
    auto* wrap = new ui::WrapLayout(box, 8, 8, Qt::AlignLeading);
    wrap->setContentsMargins(0, 0, 0, 0);
    for (const PillChoice& choice : pills) {
        auto* pill = new ui::KChoicePill(
            { .selected = choice.selected, .onTap = choice.onTap, .label = choice.label, .exclusive = true }, box);
        pill->setObjectName(choice.key);
        wrap->addWidget(pill);
    }
    return box;
}

std::pair<int64_t, int64_t> roundingExampleAmounts(int64_t step, CashRoundingMode mode)
{
    // Multiplying by 9 before dividing by 10 keeps small steps meaningful: step 100 gives 2700 +
    // 90 = 2790, step 25 gives 675 + 22 = 697. Step 1 gives 27 + 0, already a whole step, so there
    // would be nothing to round.
    const int64_t before = step * 27 + step * 9 / 10;
    return { before, pos::cashRounded(before, step, mode) };
}

QString isolatedMoney(const QWidget* context, int64_t minor, const QString& currencyCode)
{
    // The two marks work as a pair; without the closing one the isolate would run on to the end of
    // the paragraph.
    return QChar(0x2066) + ui::defaultMoneyFormat(context, minor, currencyCode) + QChar(0x2069);
}

} // namespace tarlex::store_settings
