/*
 * Maps a stock level to a tone and an icon, and builds two row widgets around such levels.
 * StockAmount formats a number beside its unit, while StockBadge hands the results of stockTone
 * and stockBadgeIcon to a StatusBadge. Both take their texts from the parent's catalogue while
 * being constructed and have no setters, so another amount or level needs a new widget.
 */
#include "ui/controls/stock_display.h"

#include "l10n/catalog_texts.h"
#include "ui/catalogue.h"
#include "ui/controls/ltr_text.h"
#include "ui/controls/money_text.h"
#include "ui/icons.h"
#include "ui/theme_scope.h"

#include <QHBoxLayout>
#include <QLabel>

namespace tarlex::ui {

namespace {

// Hidden items' mark, as the till shows them.
constexpr TarlexIcon kHiddenIcon { 0xE0BB, "eye-off" };

} // namespace

char32_t stockBadgeIcon(StockLevel level)
{
    return level == StockLevel::inactive ? kHiddenIcon.codePoint : 0;
}

// The ok level leaves the switch by break and shares the final return with values that match no
// case.
StatusTone stockTone(StockLevel level)
{
    switch (level) {
    case StockLevel::inactive:
    case StockLevel::untracked:
        return StatusTone::pending;
    case StockLevel::empty:
        return StatusTone::danger;
    case StockLevel::low:
        return StatusTone::warn;
    case StockLevel::ok:
        break;
    }
    return StatusTone::ok;
}

StockAmount::StockAmount(Options options, const UnitText& units, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("stock-amount"));
    const TarlexTheme& theme = themeOf(parent);
    const TarlexPalette& palette = theme.palette();
    TarlexTextStyle style = options.style.value_or(theme.text().bodyMedium);
    if (!style.color.isValid())
        style.color = palette.foreground;
    // An absent level equals neither value, so the style stays as it is. For empty and low stock
    // the level's colour replaces even a colour the caller set.
    if (options.level == StockLevel::empty)
        style = style.withColor(palette.danger).withWeight(600);
    else if (options.level == StockLevel::low)
        style = style.withColor(palette.warning).withWeight(600);
    const AppLocalizations l = catalogueOf(parent);
    const QString language = moneyLocaleTag(parent);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    m_number = new LtrText(
        formatStockMilli(language, units.def(options.unitKey), options.milli), LtrTextOptions { .style = style }, this);
    m_number->setObjectName(QStringLiteral("stock-amount-number"));
    row->addWidget(m_number);
    m_unit = new QLabel(units.shortName(l, options.unitKey), this);
    m_unit->setObjectName(QStringLiteral("stock-amount-unit"));
    m_unit->setTextFormat(Qt::PlainText);
    // A caller's style of size 20 gives a unit of size 18; without one the unit is 14.
    const double unitSize = options.style ? options.style->size - 2 : 14;
    // Derived from the number's style, so weight and colour are reset here; otherwise the unit
    // would turn semi-bold and red or amber along with an empty or low amount.
    const TarlexTextStyle unitStyle = style.withSize(unitSize).withWeight(400).withColor(palette.mutedForeground);
    m_unit->setFont(unitStyle.font());
    QPalette unitPalette = m_unit->palette();
    unitPalette.setColor(QPalette::WindowText, unitStyle.color);
    m_unit->setPalette(unitPalette);
    row->addWidget(m_unit);
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Preferred);
}

StockBadge::StockBadge(StockLevel level, QWidget* parent)
    : QWidget(parent)
    , m_level(level)
{
    setObjectName(QStringLiteral("stock-badge"));
    const AppLocalizations l = catalogueOf(parent);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    // The icon is passed as a filled optional even when it is 0, which is distinct from leaving
    // the argument at its nullopt default.
    m_badge = new StatusBadge(
        stockTone(level), stockLevelLabel(l, level), std::optional<char32_t>(stockBadgeIcon(level)), this);
    row->addWidget(m_badge);
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
}

} // namespace tarlex::ui
