#include "features/payroll/view/payout_history_list.h"

#include "features/customers/face/customer_chrome.h"
#include "ui/controls/money_text.h"
#include "ui/fonts.h"
#include "ui/tarlex_theme.h"
#include "ui/theme_scope.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QStyle>

#include <algorithm>
#include <cmath>

namespace tarlex::payroll {

namespace {

constexpr int kPadX = 4;
constexpr int kPadY = 6;
constexpr int kChevron = 24;
constexpr int kGap = 8;

int lineOf(const ui::TarlexTextStyle& style)
{
    return int(std::ceil(style.lineHeight()));
}

int startAligned(Qt::LayoutDirection direction)
{
    return int(direction == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft) | int(Qt::AlignAbsolute)
        | int(Qt::AlignVCenter) | int(Qt::TextSingleLine);
}

} // namespace

std::unique_ptr<PayoutHistoryModel> payoutHistoryModel()
{
    return std::make_unique<PayoutHistoryModel>(
        [](const PayoutHistoryItem& item, int role) -> QVariant {
            switch (role) {
            case Qt::DisplayRole:
            case Qt::AccessibleTextRole:
                // The day and the amount keep their own direction beside the month's words.
                return item.month + QLatin1Char(' ') + QChar(0x2068) + item.day + QChar(0x2069) + QLatin1Char(' ')
                    + QChar(0x2068) + item.amount + QChar(0x2069);
            case PayoutIdRole:
                return item.id;
            default:
                return {};
            }
        },
        [](const PayoutHistoryItem& item) { return item.id; });
}

const PayoutHistoryModel* payoutHistoryModelOf(const ui::AdaptiveListView& list)
{
    return dynamic_cast<const PayoutHistoryModel*>(list.model());
}

PayoutRowDelegate::PayoutRowDelegate(const PayoutHistoryModel& model, QObject* parent)
    : ui::ListItemDelegate(parent)
    , m_model(model)
{
}

double PayoutRowDelegate::itemHeight(ui::ListForm, const QModelIndex&, double) const
{
    const auto* view = qobject_cast<const QWidget*>(parent());
    const ui::TarlexTheme& theme = ui::themeOf(view);
    return std::max(56, 2 * kPadY + lineOf(theme.text().titleSmall) + 2 + lineOf(theme.text().bodySmall));
}

void PayoutRowDelegate::paintContent(QPainter& painter, const ui::ListItemPaint& paint, const QModelIndex& index) const
{
    const PayoutHistoryItem* item = m_model.itemAt(index.row());
    if (!item)
        return;
    const ui::TarlexTheme& theme = *paint.theme;
    const ui::TarlexPalette& palette = theme.palette();
    const Qt::LayoutDirection direction = paint.direction;
    const QRect rect = paint.rect.toRect();
    const auto placed = [&](const QRect& ltr) { return QStyle::visualRect(direction, rect, ltr); };

    ui::TarlexTextStyle money = theme.data().numeric;
    money.size = ui::moneySizeMetrics(ui::MoneySize::body).amountSize;
    money.weight = ui::moneySizeMetrics(ui::MoneySize::body).amountWeight;
    const QFont moneyFont = money.font();
    const int amountWidth = int(std::ceil(QFontMetricsF(moneyFont).horizontalAdvance(item->amount))) + 1;
    const QRect chevron(rect.right() + 1 - kPadX - kChevron, rect.top(), kChevron, rect.height());
    const QRect amount(chevron.left() - kGap - amountWidth, rect.top(), amountWidth, rect.height());
    const int textsLeft = rect.left() + kPadX;
    const int textsWidth = std::max(0, amount.left() - kGap - textsLeft);

    const int title = lineOf(theme.text().titleSmall);
    const int small = lineOf(theme.text().bodySmall);
    const int top = rect.top() + (rect.height() - title - 2 - small) / 2;
    const QFont titleFont = theme.text().titleSmall.font();
    painter.setFont(titleFont);
    painter.setPen(palette.cardForeground);
    painter.drawText(placed(QRect(textsLeft, top, textsWidth, title)), startAligned(direction),
        QFontMetricsF(titleFont).elidedText(item->month, Qt::ElideRight, textsWidth));
    const QFont smallFont = theme.text().bodySmall.font();
    painter.setFont(smallFont);
    painter.setPen(palette.mutedForeground);
    // A date reads left to right in every language.
    painter.setLayoutDirection(Qt::LeftToRight);
    painter.drawText(placed(QRect(textsLeft, top + title + 2, textsWidth, small)), startAligned(direction),
        QFontMetricsF(smallFont).elidedText(item->day, Qt::ElideRight, textsWidth));
    painter.setLayoutDirection(ui::moneyTextDirection(item->amount));
    painter.setFont(moneyFont);
    painter.setPen(palette.cardForeground);
    painter.drawText(placed(amount), int(Qt::AlignCenter), item->amount);
    painter.setLayoutDirection(direction);
    painter.setFont(ui::iconFont(18));
    painter.setPen(palette.cardForeground);
    painter.drawText(placed(chevron), int(Qt::AlignCenter), ui::iconText(ui::forwardChevron(paint.widget)));
}

ui::AdaptiveListView* payoutHistoryList(
    PayoutHistoryModel& model, std::function<void(const QString& payoutId)> open, QWidget* parent)
{
    ui::AdaptiveListView* list = ui::fittedRowList(parent);
    list->setObjectName(QStringLiteral("payroll-payouts"));
    list->setItemDelegate(new PayoutRowDelegate(model, list));
    list->setModel(&model);
    list->setKeysActivate(true);
    const auto opened = [&model, open = std::move(open)](const QModelIndex& index) {
        const PayoutHistoryItem* item = model.itemAt(index.row());
        if (item && open)
            open(item->id);
    };
    QObject::connect(list, &QAbstractItemView::clicked, list, opened);
    QObject::connect(list, &ui::AdaptiveListView::keyActivated, list, opened);
    return list;
}

} // namespace tarlex::payroll
