/*
 * Builds the operation tiles, the correction link and the more/less switch, and reports presses as
 * signals without holding the chosen operation. The owner decides what a press means and answers
 * with showOp(), so the marked tile follows the owner's state and not the last press. The switch
 * differs: it moves its own selection first and then reports it.
 */
#include "features/stock/view/stock_op_choice.h"

#include "core/stock/movement_types.h"
#include "l10n/labels.h"
#include "ui/catalogue.h"
#include "ui/controls/app_button.h"
#include "ui/controls/choice_pill.h"
#include "ui/controls/segmented_choice.h"
#include "ui/kind_look.h"
#include "ui/kit_icons.h"
#include "ui/styled_label.h"
#include "ui/tarlex_theme.h"
#include "ui/theme_scope.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace tarlex::stock {

namespace {

// The icon of the movement type an operation books.
char32_t opIcon(StockOp op)
{
    // An operation whose type is not found gets the package icon instead.
    const MovementType* type = movementTypeOf(stockOpTypeKey(op));
    return type ? ui::kindIcon(type->icon) : ui::icons::package.codePoint;
}

} // namespace

StockOpChoice::StockOpChoice(QWidget* parent)
    : QWidget(parent)
{
    const AppLocalizations t = ui::catalogueOf(parent);
    const ui::TarlexTheme& theme = ui::themeOf(parent);
    // The sheet's own spacing, so the section stands as its parts stood in the sheet.
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    column->addWidget(ui::plainTextLabel(t.catalogItemWhatHappened(), theme.text().labelLarge, this));

    // The operation grid, two tiles to a line.
    auto* grid = new QGridLayout;
    grid->setSpacing(8);
    int index = 0;
    for (StockOp tileOp : kStockOpTiles) {
        ui::KChoicePillOptions tile;
        tile.label = stockMovementLabel(t, stockOpTypeKey(tileOp));
        tile.leadingIcon = opIcon(tileOp);
        tile.exclusive = true;
        tile.onTap = [this, tileOp] { Q_EMIT tileChosen(tileOp); };
        auto* pill = new ui::KChoicePill(std::move(tile), this);
        pill->setObjectName(QStringLiteral("stock-op-") + stockOpTypeKey(tileOp));
        pill->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        grid->addWidget(pill, index / 2, index % 2);
        m_tiles[tileOp] = pill;
        ++index;
    }
    column->addLayout(grid);

    ui::AppButtonOptions fix;
    fix.label = stockMovementLabel(t, QStringLiteral("ADJUSTMENT"));
    fix.icon = opIcon(StockOp::adjustment);
    fix.variant = ui::AppButtonVariant::tertiary;
    fix.onPressed = [this] { Q_EMIT fixPressed(); };
    auto* fixLink = new ui::AppButton(std::move(fix), this);
    fixLink->setObjectName(QStringLiteral("stock-fix-link"));
    // The link is laid out against the direction of the widget around it, as that direction stands
    // at construction.
    fixLink->setLayoutDirection(layoutDirection() == Qt::RightToLeft ? Qt::LeftToRight : Qt::RightToLeft);
    auto* fixRow = new QHBoxLayout;
    fixRow->addWidget(fixLink);
    fixRow->addStretch(1);
    column->addLayout(fixRow);

    m_direction = new ui::SegmentedChoice(
        { { QStringLiteral("more"), t.catalogStockMore(), ui::icons::plus.codePoint },
            { QStringLiteral("less"), t.catalogStockLess(), char32_t(0xE11C) } },
        QStringLiteral("more"),
        [this](const QString& key) {
            // m_direction is read when a press comes, by which time the assignment around this
            // callback is done.
            m_direction->setSelected(key);
            Q_EMIT directionChosen(key == u"less");
        },
        this);
    m_direction->setObjectName(QStringLiteral("stock-direction"));
    column->addWidget(m_direction);
}

void StockOpChoice::showOp(StockOp op)
{
    // An operation without a tile of its own leaves all tiles unmarked.
    for (const auto& [tileOp, pill] : m_tiles)
        pill->setSelected(tileOp == op);
    // Hiding leaves the selection alone, so a correction chosen again returns with the direction
    // picked earlier.
    m_direction->setVisible(op == StockOp::adjustment);
}

} // namespace tarlex::stock
