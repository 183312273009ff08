#include "features/customers/view/customer_rows.h"

#include "ui/body_swap.h"
#include "ui/controls/keyboard_list.h"
#include "ui/controls/responsive_list.h"

#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTimer>
#include <QToolTip>

#include <algorithm>

namespace tarlex::customers {

std::vector<CustomerRowPart> partsOf(const CustomerRowItem& item)
{
    std::vector<CustomerRowPart> parts { CustomerRowPart::row };
    if (!item.remind.isEmpty())
        parts.push_back(CustomerRowPart::remind);
    if (!item.call.isEmpty())
        parts.push_back(CustomerRowPart::call);
    if (!item.whatsApp.isEmpty())
        parts.push_back(CustomerRowPart::whatsApp);
    return parts;
}

CustomerRowsModel::CustomerRowsModel(QObject* parent)
    : ui::ItemListModel<CustomerRowItem>(parent)
{
}

int CustomerRowsModel::rowOf(const QString& customerId) const
{
    return rowWhere([&](const CustomerRowItem& item) { return item.id == customerId; });
}

QVariant CustomerRowsModel::data(const QModelIndex& index, int role) const
{
    const CustomerRowItem* item = index.isValid() ? itemAt(index.row()) : nullptr;
    if (!item)
        return {};
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole: {
        // What the row shows, in reading order, and the names of its buttons.
        QStringList parts { item->name, item->visit, item->phone, item->statusName };
        parts << (item->balanceTexts.isEmpty() ? QStringList { item->zeroBalance } : item->balanceTexts);
        parts << item->ageTexts << item->limit << item->standing << item->remind << item->call << item->whatsApp;
        parts.removeAll(QString());
        return parts.join(QStringLiteral(", "));
    }
    case CustomerIdRole:
        return item->id;
    case PhoneRole:
        return item->storedPhone;
    default:
        return {};
    }
}

QHash<int, QByteArray> CustomerRowsModel::roleNames() const
{
    QHash<int, QByteArray> names = QAbstractListModel::roleNames();
    names.insert(CustomerIdRole, "customerId");
    names.insert(PhoneRole, "phone");
    return names;
}

CustomerRowDelegate::CustomerRowDelegate(QWidget* view)
    : QStyledItemDelegate(view)
    , m_view(view)
{
}

QSize CustomerRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const auto* view = qobject_cast<const CustomerRowsView*>(m_view.data());
    if (!view)
        return QStyledItemDelegate::sizeHint(option, index);
    const int width = view->viewport()->width();
    return { width, view->rowHeight(index.row(), width) };
}

bool CustomerRowDelegate::editorEvent(
    QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option, const QModelIndex& index)
{
    const auto* list = qobject_cast<const CustomerRowsModel*>(model);
    const CustomerRowItem* item = list ? list->itemAt(index.row()) : nullptr;
    if (!item || (event->type() != QEvent::MouseButtonPress && event->type() != QEvent::MouseButtonRelease))
        return QStyledItemDelegate::editorEvent(event, model, option, index);
    const auto* mouse = static_cast<QMouseEvent*>(event);
    if (mouse->button() != Qt::LeftButton)
        return false;
    const CustomerRowGeometry g = geometryOf(*item, option.rect, option.direction);
    const QPoint at = mouse->position().toPoint();
    std::optional<CustomerRowPart> part;
    if (!item->remind.isEmpty() && g.remind.contains(at))
        part = CustomerRowPart::remind;
    else if (!item->call.isEmpty() && g.call.contains(at))
        part = CustomerRowPart::call;
    else if (!item->whatsApp.isEmpty() && g.whatsApp.contains(at))
        part = CustomerRowPart::whatsApp;
    else if (g.card.contains(at))
        part = CustomerRowPart::row;
    if (!part)
        return false;
    if (event->type() == QEvent::MouseButtonRelease) {
        // On the next turn: what opens may change the rows.
        const int row = index.row();
        QTimer::singleShot(0, this, [this, row, part] { Q_EMIT partActivated(row, *part); });
    }
    return true;
}

bool CustomerRowDelegate::helpEvent(
    QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option, const QModelIndex& index)
{
    const auto* list = qobject_cast<const CustomerRowsModel*>(index.model());
    const CustomerRowItem* item = list ? list->itemAt(index.row()) : nullptr;
    if (!item || event->type() != QEvent::ToolTip)
        return QStyledItemDelegate::helpEvent(event, view, option, index);
    // The reminder's button says what it does; the rest of the row has no tooltip.
    if (!item->remind.isEmpty() && geometryOf(*item, option.rect, option.direction).remind.contains(event->pos())) {
        QToolTip::showText(event->globalPos(), item->remind, view);
        return true;
    }
    QToolTip::hideText();
    return false;
}

CustomerRowsView::CustomerRowsView(CustomerRowsModel& model, QWidget* parent)
    : ui::FittedListView(parent)
    , m_model(model)
    , m_delegate(new CustomerRowDelegate(this))
{
    setModel(&model);
    setItemDelegate(m_delegate);
    // The screen's search field hands the arrow keys to the rows.
    ui::joinKeyboardList(*this);
    connect(m_delegate, &CustomerRowDelegate::partActivated, this, &CustomerRowsView::partActivated);
    // New rows measure differently: the page places the list again.
    connect(&model, &QAbstractItemModel::modelReset, this, [this] {
        m_part = CustomerRowPart::row;
        updateGeometry();
    });
}

int CustomerRowsView::measuredRowCount() const
{
    return int(m_model.items().size());
}

int CustomerRowsView::measureRow(int row, int width) const
{
    return m_delegate->heightOf(m_model.items()[size_t(row)], width);
}

int CustomerRowsView::rowsGeneration() const
{
    return m_model.generation();
}

CustomerRowGeometry CustomerRowsView::geometryOfRow(int row) const
{
    const CustomerRowItem* item = m_model.itemAt(row);
    if (!item)
        return {};
    return m_delegate->geometryOf(*item, visualRect(m_model.index(row)), layoutDirection());
}

void CustomerRowsView::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    m_part = CustomerRowPart::row;
    ui::FittedListView::currentChanged(current, previous);
    // The list is as tall as its rows: the page around it scrolls to the current one.
    if (current.isValid() && hasFocus())
        ui::revealItemRow(*this, current, true);
}

void CustomerRowsView::keyPressEvent(QKeyEvent* event)
{
    const QModelIndex current = currentIndex();
    const CustomerRowItem* item = current.isValid() ? m_model.itemAt(current.row()) : nullptr;
    const int key = event->key();
    if (item && (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space)) {
        Q_EMIT partActivated(current.row(), m_part);
        event->accept();
        return;
    }
    // The buttons are painted, not widgets of their own: the arrow keys across the row reach
    // them, in reading order.
    if (item && (key == Qt::Key_Left || key == Qt::Key_Right)) {
        const std::vector<CustomerRowPart> parts = partsOf(*item);
        const bool forward = (key == Qt::Key_Right) == (layoutDirection() == Qt::LeftToRight);
        const auto at = std::find(parts.begin(), parts.end(), m_part);
        const int index = at == parts.end() ? 0 : int(at - parts.begin());
        const int next = std::clamp(index + (forward ? 1 : -1), 0, int(parts.size()) - 1);
        if (parts[size_t(next)] != m_part) {
            m_part = parts[size_t(next)];
            viewport()->update(visualRect(current));
        }
        event->accept();
        return;
    }
    QListView::keyPressEvent(event);
}

void CustomerRowsView::mouseMoveEvent(QMouseEvent* event)
{
    QListView::mouseMoveEvent(event);
    const QModelIndex index = indexAt(event->position().toPoint());
    const CustomerRowItem* item = index.isValid() ? m_model.itemAt(index.row()) : nullptr;
    bool hand = false;
    if (item)
        hand = m_delegate->geometryOf(*item, visualRect(index), layoutDirection())
                   .card.contains(event->position().toPoint());
    viewport()->setCursor(hand ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

void keepPager(QWidget*& pager, QLayout& column, int shown, int pages, const QString& objectName,
    const std::function<void(int)>& onPage)
{
    if (pager && (pager->property("page").toInt() != shown || pager->property("pages").toInt() != pages)) {
        ui::retireWidget(pager);
        pager = nullptr;
    }
    if (pager || pages <= 1)
        return;
    auto* next = new ui::Pager(
        shown, pages,
        [onPage](int chosen) {
            if (onPage)
                onPage(chosen);
        },
        column.parentWidget());
    next->setObjectName(objectName);
    next->setProperty("page", shown);
    next->setProperty("pages", pages);
    // 16 below the rows.
    next->setContentsMargins(0, 16, 0, 0);
    column.addWidget(next);
    next->show();
    pager = next;
}

} // namespace tarlex::customers
