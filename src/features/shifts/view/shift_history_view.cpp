#include "features/shifts/view/shift_history_view.h"

#include "features/common/shifts/shift_elements.h"
#include "features/shifts/state/shift_labels.h"
#include "l10n/gen/app_localizations.h"
#include "ui/catalogue.h"
#include "ui/controls/money_text.h"
#include "ui/controls/responsive_list.h"
#include "ui/controls/state_views.h"
#include "ui/icons.h"
#include "ui/styled_label.h"
#include "ui/theme_scope.h"

#include <QLabel>
#include <QVBoxLayout>

#include <map>

namespace tarlex::shifts {

QString shiftSpanText(const ShiftRow& shift, const QString& localeTag, const ZoneSetting& zone)
{
    const QString day = formatDayShort(QVariant(shift.openedAt), localeTag, zone);
    const QString opened = formatTime(QVariant(shift.openedAt), zone);
    if (shift.statusKey == QStringLiteral("open") || !shift.closedAt)
        return day + QStringLiteral(" · ") + opened;
    const QString closed = formatTime(QVariant(*shift.closedAt), zone);
    if (storeDayKey(shift.openedAt, zone) == storeDayKey(*shift.closedAt, zone))
        return day + QStringLiteral(" · ") + ltrIsolated(opened + QChar(0x2013) + closed);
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

enum Column { shiftColumn, expectedColumn, countedColumn, varianceColumn };

QWidget* dash(QWidget& parent)
{
    const ui::TarlexTheme& theme = ui::themeOf(&parent);
    return ui::plainTextLabel(
        QStringLiteral("—"), theme.text().bodyMedium.withColor(theme.palette().mutedForeground), &parent);
}

QWidget* shiftCell(QWidget& parent, const ShiftListItem& item, const SalesEnv& env)
{
    const ui::TarlexTheme& theme = ui::themeOf(&parent);
    auto* box = new QWidget(&parent);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    QLabel* span = ui::plainTextLabel(shiftSpanText(item.shift, ui::moneyLocaleTag(&parent), env.store.timezone),
        theme.text().bodyMedium.withWeight(600), box);
    span->setObjectName(QStringLiteral("shift-span"));
    column->addWidget(span);
    column->addWidget(ui::plainTextLabel(
        shiftWhoText(item.shift, env), theme.text().bodySmall.withColor(theme.palette().mutedForeground), box));
    return box;
}

QWidget* amountCell(QWidget& parent, const ShiftListItem& item, const SalesEnv& env, int column)
{
    const std::optional<ShiftCountRow> count = item.countIn(env.primaryCurrency());
    if (item.isOpen() || !count) {
        if (column != varianceColumn)
            return dash(parent);
        auto* badge = new ui::StatusBadge(
            ui::StatusTone::pending, ui::catalogueOf(&parent).shiftsRunningBadge(), std::nullopt, &parent);
        badge->setObjectName(QStringLiteral("shift-running-badge"));
        return badge;
    }
    if (column == varianceColumn)
        return varianceCell(&parent, count->varianceMinor, count->expectedMinor, count->currencyCode);
    const int64_t minor = column == expectedColumn ? count->expectedMinor : count->countedMinor;
    return new ui::MoneyText(
        ui::MoneyTextOptions { .minor = minor, .currency = count->currencyCode, .size = ui::MoneySize::small },
        &parent);
}

} // namespace

QWidget* shiftHistoryView(QWidget* parent, const std::vector<ShiftListItem>& items, const SalesEnv& env,
    std::function<void(const QString& shiftId)> onOpen, bool compact)
{
    const AppLocalizations texts = ui::catalogueOf(parent);
    if (items.empty()) {
        auto* empty = new ui::EmptyState(
            ui::EmptyState::Options { .icon = ui::icons::clock.codePoint, .title = texts.shiftsHistoryEmpty() },
            parent);
        empty->setObjectName(QStringLiteral("shift-history-empty"));
        return empty;
    }
    const std::vector<int> order = compact
        ? std::vector<int> { shiftColumn, varianceColumn, expectedColumn, countedColumn }
        : std::vector<int> { shiftColumn, expectedColumn, countedColumn, varianceColumn };
    const std::map<int, ui::ListColumnInfo> infos {
        { shiftColumn, { texts.shiftsColShift(), 4, false } },
        { expectedColumn, { texts.shiftsExpected(), 3, true } },
        { countedColumn, { texts.shiftsCounted(), 3, true } },
        { varianceColumn, { texts.shiftsVariance(), 3, true } },
    };
    ui::ErasedList list;
    for (const int column : order)
        list.columns.push_back(infos.at(column));
    list.rowCount = static_cast<int>(items.size());
    list.cell = [items, env, order](QWidget& cellParent, int row, int column) -> QWidget* {
        const ShiftListItem& item = items[static_cast<std::size_t>(row)];
        const int which = order[static_cast<std::size_t>(column)];
        QWidget* cell
            = which == shiftColumn ? shiftCell(cellParent, item, env) : amountCell(cellParent, item, env, which);
        return cell;
    };
    list.onTap = [items, onOpen](int row) {
        if (onOpen)
            onOpen(items[static_cast<std::size_t>(row)].shift.id);
    };
    list.identity = [items](int row) { return QVariant(items[static_cast<std::size_t>(row)].shift.id); };
    auto* view = new ui::ResponsiveListView(std::move(list), nullptr, parent);
    view->setObjectName(QStringLiteral("shift-history-list"));
    return view;
}

} // namespace tarlex::shifts
