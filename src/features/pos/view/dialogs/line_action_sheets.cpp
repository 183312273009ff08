/*
 * Builds a sheet of tappable rows for one line of the cart or of a sent bill and hands the chosen
 * action back through a callback. Both public functions gather their tiles in display order and
 * pass them to showLineTiles, which turns them into rows. A clicked row closes the sheet with its
 * action stored as an int, and the close handler turns that int back into an action for the
 * callback. A sheet closed without a choice, or one that could not be shown, reports an empty
 * optional instead.
 */
#include "features/pos/view/dialogs/line_action_sheets.h"

#include "core/catalog/measure.h"
#include "core/i18n_field.h"
#include "ui/catalogue.h"
#include "ui/controls/adaptive_sheet.h"
#include "ui/controls/sheet_row.h"

#include <QPointer>
#include <QVBoxLayout>

#include <vector>

namespace tarlex::pos {

namespace {

constexpr char32_t kLineCountedIcon = 0xE0EF; // hash
constexpr char32_t kLineMeasuredIcon = 0xE212; // scale
constexpr char32_t kLineSwitchIcon = 0xE2D0; // boxes
constexpr char32_t kLineDiscountIcon = 0xE479; // badge-percent
constexpr char32_t kLineRemoveIcon = 0xE18E; // trash-2

// One row before it becomes a widget. Callers fill it by position or by designator, and both
// depend on the order of the fields here.
struct LineActionTile {
    LineAction action;
    char32_t icon;
    QString title;
    QString subtitle {};
    bool enabled = true;
    bool danger = false;
    bool gapBefore = false;
};

// The result goes into the object name of a row, so it stays the same in every interface language:
// with the prefix "line-" the discount row is named "line-discount".
QString lineActionName(LineAction action)
{
    switch (action) {
    case LineAction::quantity:
        return QStringLiteral("quantity");
    case LineAction::discount:
        return QStringLiteral("discount");
    case LineAction::remove:
        return QStringLiteral("remove");
    case LineAction::switchUnit:
        return QStringLiteral("switchUnit");
    }
    return {};
}

void showLineTiles(QWidget* context, const QString& title, std::vector<LineActionTile> tiles, const QString& keyPrefix,
    std::function<void(std::optional<LineAction>)> done)
{
    ui::AdaptiveSheetOptions options;
    options.title = title;
    options.maxWidth = 440;
    options.builder = [tiles, keyPrefix](QWidget& parent, ui::AdaptiveSheet& sheet) -> QWidget* {
        // Guarded, so that a click arriving after the sheet is gone does nothing.
        QPointer<ui::AdaptiveSheet> shown(&sheet);
        auto* body = new QWidget(&parent);
        body->setObjectName(QStringLiteral("pos-line-actions"));
        auto* column = new QVBoxLayout(body);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(2);
        for (const LineActionTile& tile : tiles) {
            if (tile.gapBefore) {
                column->addSpacing(12);
            }
            auto* row = new SheetRow(
                { .icon = tile.icon, .title = tile.title, .subtitle = tile.subtitle, .danger = tile.danger }, body);
            row->setObjectName(keyPrefix + lineActionName(tile.action));
            row->setEnabled(tile.enabled);
            // Copied out of the tile because the click comes after the loop has ended and the
            // reference is gone.
            const LineAction action = tile.action;
            QObject::connect(row, &QAbstractButton::clicked, row, [shown, action] {
                if (shown) {
                    shown->close(QVariant(static_cast<int>(action)));
                }
            });
            column->addWidget(row);
        }
        return body;
    };
    ui::AdaptiveSheet* sheet
        = ui::showAdaptiveSheet(context, std::move(options), [done](std::optional<QVariant> value) {
              if (!done) {
                  return;
              }
              // The type is checked first because a QVariant that holds no number converts to 0,
              // which would pass for the action with that value.
              if (value && value->typeId() == QMetaType::Int) {
                  done(static_cast<LineAction>(value->toInt()));
                  return;
              }
              done(std::nullopt);
          });
    // Without a sheet there is nothing to close, so the callback is answered here. This is why the
    // handler above copies done and does not move it.
    if (!sheet && done) {
        done(std::nullopt);
    }
}

} // namespace

void showLineActionsSheet(
    QWidget* context, const PosCartLine& line, std::optional<QString> switchLabel, PosDone<LineAction> done)
{
    const AppLocalizations texts = ui::catalogueOf(context);
    std::vector<LineActionTile> tiles;
    // Only the icon depends on the kind of unit; the action and the title are the same for counted
    // and measured lines.
    tiles.push_back({ LineAction::quantity, isMeasured(line.unitKey) ? kLineMeasuredIcon : kLineCountedIcon,
        texts.posChangeAmount() });
    if (switchLabel) {
        tiles.push_back({ LineAction::switchUnit, kLineSwitchIcon, texts.packSwitchTo(*switchLabel) });
    }
    // A line that may not be discounted keeps its tile, disabled and with the reason as its
    // subtitle, so the row does not vanish without a word.
    tiles.push_back({ LineAction::discount, kLineDiscountIcon, texts.posLineDiscount(),
        line.isDiscountAllowed ? QString() : texts.posLineDiscountNotAllowed(), line.isDiscountAllowed });
    tiles.push_back({ .action = LineAction::remove,
        .icon = kLineRemoveIcon,
        .title = texts.posRemoveLine(),
        .danger = true,
        .gapBefore = true });
    showLineTiles(context, pickI18n(line.nameI18n, texts.localeName()), std::move(tiles), QStringLiteral("line-"),
        std::move(done));
}

void showBillLineSheet(QWidget* context, bool quantityAllowed, QString title, PosDone<LineAction> done)
{
    const AppLocalizations texts = ui::catalogueOf(context);
    std::vector<LineActionTile> tiles;
    // When the quantity is fixed, removing the line is the single action left in the sheet.
    if (quantityAllowed) {
        tiles.push_back({ LineAction::quantity, kLineCountedIcon, texts.posChangeAmount() });
    }
    tiles.push_back({ .action = LineAction::remove,
        .icon = kLineRemoveIcon,
        .title = texts.posRemoveLine(),
        .danger = true,
        .gapBefore = true });
    showLineTiles(context, title, std::move(tiles), QStringLiteral("bill-line-"), std::move(done));
}

} // namespace tarlex::pos
