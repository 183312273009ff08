/*
 * Turns shift history items into the columns and keyed rows of a list, and makes the list and its
 * empty state. Columns and rows both take their order from columnOrder(), so they must be built
 * with the same `compact` value or amounts would land under the wrong headings. The first cell of
 * a row joins shiftSpanText() and shiftWhoText(), and the others come from amountCell(). The list
 * starts with columns only; its owner sets the rows and may replace them later.
 */
#include "features/shifts/view/shift_history_view.h"

#include "features/shifts/face/shift_elements.h"
#include "features/shifts/state/shift_labels.h"
#include "l10n/gen/app_localizations.h"
#include "ui/catalogue.h"
#include "ui/controls/money_text.h"
#include "ui/controls/state_views.h"
#include "ui/icons.h"
#include "ui/lists/adaptive_list_view.h"
#include "ui/lists/column_list.h"
#include "ui/styled_label.h"
#include "ui/theme_scope.h"

#include <map>

namespace tarlex::shifts {

// Day and times are all formatted in the zone passed in, so the text does not depend on the zone
// of the device.
QString shiftSpanText(const ShiftRow& shift, const QString& localeTag, const ZoneSetting& zone)
{
    const QString day = formatDayShort(QVariant(shift.openedAt), localeTag, zone);
    const QString opened = formatTime(QVariant(shift.openedAt), zone);
    // An open status wins even if a closing time is present. The second test also covers a closed
    // shift without a closing time, which would otherwise be dereferenced below.
    if (shift.statusKey == QStringLiteral("open") || !shift.closedAt)
        return day + QStringLiteral(" · ") + opened;
    const QString closed = formatTime(QVariant(*shift.closedAt), zone);
    // Days are compared by their key in the store's zone, so a shift that crosses midnight only in
    // UTC still counts as one day.
    if (storeDayKey(shift.openedAt, zone) == storeDayKey(*shift.closedAt, zone))
        return day + QStringLiteral(" · ") + ltrIsolated(opened + QChar(0x2013) + closed);
    // A shift over midnight names both days: opened on 03.05 at 22:00 and closed at 06:00, it
    // reads "03.05 · 22:00 – 04.05 06:00".
    return day + QStringLiteral(" · ") + opened + QStringLiteral(" – ")
        + formatDayShort(QVariant(*shift.closedAt), localeTag, zone) + QLatin1Char(' ') + closed;
}

QString shiftWhoText(const ShiftRow& shift, const SalesEnv& env)
{
    QString text = env.nameOf(shift.userId).value_or(QStringLiteral("—"));
    if (const std::optional<QString> till = env.terminalName(shift.terminalId))
        text += QStringLiteral(" · ") + *till;
    return text;
}

namespace {

// The values name the kind of a column, not its place: variance is 3 here but stands second in a
// compact list.
enum Column { shiftColumn, expectedColumn, countedColumn, varianceColumn };

using ui::CellFont;
using ui::CellPiece;

CellPiece toneBadge(ui::StatusTone tone, QString text)
{
    return CellPiece::badge(tone, std::move(text), ui::statusToneIcon(tone));
}

// Makes the cell of one amount column. It must not be called with shiftColumn, which would fall
// through to the counted amount.
ui::ListCell amountCell(const QWidget& context, const ShiftListItem& item, const SalesEnv& env, int column)
{
    const AppLocalizations texts = ui::catalogueOf(&context);
    // Only the count in the primary currency is listed. A shift counted in other currencies alone
    // is treated like one without a count.
    const std::optional<ShiftCountRow> count = item.countIn(env.primaryCurrency());
    // An open shift gets the placeholders even if a count exists: dashes for expected and counted,
    // the running badge for variance.
    if (item.isOpen() || !count) {
        if (column != varianceColumn)
            return { { CellPiece::plain(QStringLiteral("—"), CellFont::body, 0, true) } };
        return { { toneBadge(ui::StatusTone::pending, texts.shiftsRunningBadge()) } };
    }
    if (column == varianceColumn) {
        // A variance of exactly zero becomes a "matches" badge without an amount. Anything else
        // shows the amount, in a tone chosen from the variance together with the expected sum.
        if (count->varianceMinor == 0)
            return { { toneBadge(ui::StatusTone::ok, texts.shiftsMatches()) } };
        return { { toneBadge(varianceTone(count->varianceMinor, count->expectedMinor),
            ui::defaultMoneyFormat(&context, count->varianceMinor, count->currencyCode, true)) } };
    }
    const int64_t minor = column == expectedColumn ? count->expectedMinor : count->countedMinor;
    return { { CellPiece::plain(
        ui::defaultMoneyFormat(&context, minor, count->currencyCode), CellFont::smallAmount) } };
}

std::vector<int> columnOrder(bool compact)
{
    // On a card the variance is the headline's value.
    return compact ? std::vector<int> { shiftColumn, varianceColumn, expectedColumn, countedColumn }
                   : std::vector<int> { shiftColumn, expectedColumn, countedColumn, varianceColumn };
}

} // namespace

std::vector<ui::TableColumn> shiftHistoryColumns(const AppLocalizations& texts, bool compact)
{
    // Keyed by kind so that both orders draw on the same definitions. at() throws for a kind
    // without an entry, so a new column has to be added here as well as in columnOrder().
    const std::map<int, ui::TableColumn> columnsByKind {
        { shiftColumn, { texts.shiftsColShift(), 4, false } },
        { expectedColumn, { texts.shiftsExpected(), 3, true } },
        { countedColumn, { texts.shiftsCounted(), 3, true } },
        { varianceColumn, { texts.shiftsVariance(), 3, true } },
    };
    std::vector<ui::TableColumn> columns;
    for (const int column : columnOrder(compact))
        columns.push_back(columnsByKind.at(column));
    return columns;
}

std::vector<ui::ColumnRow> shiftHistoryRows(
    const QWidget& context, const std::vector<ShiftListItem>& items, const SalesEnv& env, bool compact)
{
    const QString tag = ui::moneyLocaleTag(&context);
    std::vector<ui::ColumnRow> rows;
    rows.reserve(items.size());
    for (const ShiftListItem& item : items) {
        ui::ColumnRow row;
        // The shift id is the row's key, which ties an opened row back to its shift.
        row.key = item.shift.id;
        for (const int column : columnOrder(compact)) {
            if (column == shiftColumn) {
                row.cells.push_back(
                    { { CellPiece::plain(shiftSpanText(item.shift, tag, env.store.timezone), CellFont::body, 600) },
                        { CellPiece::plain(shiftWhoText(item.shift, env), CellFont::small, 0, true) } });
            } else {
                row.cells.push_back(amountCell(context, item, env, column));
            }
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

ui::ColumnList* shiftHistoryList(QWidget* parent, bool compact, std::function<void(const QString& shiftId)> onOpen)
{
    const AppLocalizations texts = ui::catalogueOf(parent);
    auto* list = new ui::ColumnList(shiftHistoryColumns(texts, compact), parent);
    list->setObjectName(QStringLiteral("shift-history-list"));
    list->view()->setAccessibleName(texts.shiftsHistory());
    // The list is also the context object, so the connection ends with it. An empty `onOpen` is
    // allowed and makes opening a row do nothing.
    QObject::connect(list, &ui::ColumnList::opened, list, [onOpen = std::move(onOpen)](const QString& id) {
        if (onOpen)
            onOpen(id);
    });
    return list;
}

QWidget* shiftHistoryEmpty(QWidget* parent)
{
    auto* empty = new ui::EmptyState(ui::EmptyState::Options { .icon = ui::icons::clock.codePoint,
                                         .title = ui::catalogueOf(parent).shiftsHistoryEmpty() },
        parent);
    empty->setObjectName(QStringLiteral("shift-history-empty"));
    return empty;
}

} // namespace tarlex::shifts
