/*
 * Builds the customer list: a model that turns row items into role data, a delegate that maps
 * mouse and help events to the parts of a painted row, and a list view that adds the keyboard
 * path. Mouse and keyboard both end in the `activated` callback with a row number and a part; the
 * mouse goes through partActivated, while the keys call it directly. Hit testing rests on
 * geometryOf, and partsOf decides which parts the keyboard can reach. The model is held by
 * reference, so it must outlive the list and its delegate.
 */
#include "features/customers/view/customer_rows.h"

#include "ui/body_swap.h"
#include "ui/controls/keyboard_list.h"
#include "ui/lists/pager.h"

#include <QHelpEvent>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTimer>
#include <QToolTip>

#include <algorithm>

namespace tarlex::customers {

std::vector<CustomerRowPart> partsOf(const CustomerRowItem& item)
{
    // The order here is the order the arrow keys walk, with the row first, so the result is never
    // empty. An absent customer with a phone but no WhatsApp number gives row, call.
    std::vector<CustomerRowPart> parts { CustomerRowPart::row };
    if (!item.remind.isEmpty())
        parts.push_back(CustomerRowPart::remind);
    if (!item.call.isEmpty())
        parts.push_back(CustomerRowPart::call);
    if (!item.whatsApp.isEmpty())
        parts.push_back(CustomerRowPart::whatsApp);
    return parts;
}

std::unique_ptr<CustomerRowsModel> customerRowsModel(QObject* parent)
{
    return std::make_unique<CustomerRowsModel>(
        [](const CustomerRowItem& item, int role) -> QVariant {
            switch (role) {
            case Qt::DisplayRole:
            case Qt::AccessibleTextRole: {
                // What the row shows, in reading order, and the names of its buttons.
                QStringList parts { item.name, item.visit, item.phone, item.statusName };
                parts << (item.balanceTexts.isEmpty() ? QStringList { item.zeroBalance } : item.balanceTexts);
                parts << item.ageTexts << item.limit << item.standing << item.remind << item.call << item.whatsApp;
                // Empty texts would leave bare commas in the spoken line. A name Ana, no visit,
                // phone 555, no status and a zero balance of 0 read as "Ana, 555, 0" when the rest
                // is empty.
                parts.removeAll(QString());
                return parts.join(QStringLiteral(", "));
            }
            case CustomerIdRole:
                return item.id;
            case PhoneRole:
                return item.storedPhone;
            default:
                return {};
            }
        },
        [](const CustomerRowItem& item) { return item.id; }, parent);
}

CustomerRowDelegate::CustomerRowDelegate(const CustomerRowsModel& model, QWidget* view)
    : ui::ListItemDelegate(view)
    , m_model(model)
    , m_view(view)
{
}

double CustomerRowDelegate::itemHeight(ui::ListForm, const QModelIndex& index, double width) const
{
    const CustomerRowItem* item = m_model.itemAt(index.row());
    // A row the model does not have takes no height. The width loses its fraction, so 359.8 is
    // measured as 359.
    return item ? heightOf(*item, int(width)) : 0;
}

bool CustomerRowDelegate::pressableAt(
    const QStyleOptionViewItem& option, const QModelIndex& index, const QPoint& at) const
{
    const CustomerRowItem* item = m_model.itemAt(index.row());
    return item && geometryOf(*item, option.rect, option.direction).card.contains(at);
}

bool CustomerRowDelegate::editorEvent(
    QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option, const QModelIndex& index)
{
    const CustomerRowItem* item = m_model.itemAt(index.row());
    if (!item || (event->type() != QEvent::MouseButtonPress && event->type() != QEvent::MouseButtonRelease))
        return ui::ListItemDelegate::editorEvent(event, model, option, index);
    const auto* mouse = static_cast<QMouseEvent*>(event);
    if (mouse->button() != Qt::LeftButton)
        return false;
    const CustomerRowGeometry g = geometryOf(*item, option.rect, option.direction);
    const QPoint at = mouse->position().toPoint();
    std::optional<CustomerRowPart> part;
    // A button is tested before the card, so a point inside both runs the button. A button without
    // a label is skipped, whatever its rectangle holds.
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
        // With `this` as the context, the call is dropped if the delegate is gone by then.
        QTimer::singleShot(0, this, [this, row, part] { Q_EMIT partActivated(row, *part); });
    }
    return true;
}

bool CustomerRowDelegate::helpEvent(
    QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option, const QModelIndex& index)
{
    const CustomerRowItem* item = m_model.itemAt(index.row());
    if (!item || event->type() != QEvent::ToolTip)
        return ui::ListItemDelegate::helpEvent(event, view, option, index);
    // The reminder's button says what it does; the rest of the row has no tooltip.
    if (!item->remind.isEmpty() && geometryOf(*item, option.rect, option.direction).remind.contains(event->pos())) {
        QToolTip::showText(event->globalPos(), item->remind, view);
        return true;
    }
    // A tooltip left from the reminder's button goes once the pointer is elsewhere on a row.
    QToolTip::hideText();
    return false;
}

ui::AdaptiveListView* customerRowsList(
    CustomerRowsModel& model, std::function<void(int row, CustomerRowPart part)> activated, QWidget* parent)
{
    ui::AdaptiveListView* list = ui::fittedRowList(parent);
    auto* delegate = new CustomerRowDelegate(model, list);
    list->setItemDelegate(delegate);
    // The model is set before selectionModel() is read below, since setModel() gives the view a
    // new selection model; a connection made earlier would not watch it.
    list->setModel(&model);
    // The screen's search field hands the arrow keys to the rows.
    ui::joinKeyboardList(*list);
    QObject::connect(delegate, &CustomerRowDelegate::partActivated, list, activated);
    // Another row, or other rows, start at the row itself.
    QObject::connect(list->selectionModel(), &QItemSelectionModel::currentChanged, list,
        [list, delegate](const QModelIndex& current) {
            delegate->setFocusedPart(CustomerRowPart::row);
            // The list is as tall as its rows: the page around it scrolls to the current one.
            if (current.isValid() && list->hasFocus())
                ui::revealItemRow(*list, current, true);
        });
    // A part the current row no longer has gives way to the row itself.
    const auto keepPart = [list, delegate, &model] {
        const CustomerRowItem* item = model.itemAt(list->currentIndex().row());
        const std::vector<CustomerRowPart> parts = item ? partsOf(*item) : std::vector<CustomerRowPart>();
        // Without a current item the list of parts is empty, so nothing is found and the row takes
        // the focus.
        if (std::find(parts.begin(), parts.end(), delegate->focusedPart()) == parts.end())
            delegate->setFocusedPart(CustomerRowPart::row);
    };
    // A reset clears the selection model without signals, so currentChanged alone would leave the
    // focused part on a button the new rows may lack.
    QObject::connect(&model, &QAbstractItemModel::modelReset, delegate, keepPart);
    QObject::connect(&model, &QAbstractItemModel::dataChanged, delegate, keepPart);
    list->setItemKeys([list, delegate, &model, activated](const QModelIndex& current, const QKeyEvent& event) {
        const CustomerRowItem* item = model.itemAt(current.row());
        if (!item)
            return false;
        const int key = event.key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space) {
            activated(current.row(), delegate->focusedPart());
            return true;
        }
        if (key != Qt::Key_Left && key != Qt::Key_Right)
            return false;
        // The buttons are painted, not widgets of their own: the arrow keys across the row
        // reach them, in reading order.
        const std::vector<CustomerRowPart> parts = partsOf(*item);
        // Forward follows the reading direction: Right in a left-to-right list, Left in a
        // right-to-left one.
        const bool forward = (key == Qt::Key_Right) == (list->layoutDirection() == Qt::LeftToRight);
        const auto at = std::find(parts.begin(), parts.end(), delegate->focusedPart());
        const int index = at == parts.end() ? 0 : int(at - parts.begin());
        // The walk stops at the ends. With row, call and whatsApp, forward from call goes from 1
        // to 2, and once more gives 3, held at 2.
        const int next = std::clamp(index + (forward ? 1 : -1), 0, int(parts.size()) - 1);
        if (parts[size_t(next)] != delegate->focusedPart()) {
            delegate->setFocusedPart(parts[size_t(next)]);
            // The focused part is not model data, so a change of it has to ask for the repaint
            // itself.
            list->viewport()->update(list->visualRect(current));
        }
        // The key is taken even at an end, where nothing moved.
        return true;
    });
    return list;
}

const CustomerRowsModel* customerRowsModelOf(const ui::AdaptiveListView& list)
{
    // The model is a class template, which cannot carry Q_OBJECT, hence dynamic_cast; a list with
    // another model gives null.
    return dynamic_cast<const CustomerRowsModel*>(list.model());
}

CustomerRowDelegate* customerRowDelegate(const ui::AdaptiveListView& list)
{
    return qobject_cast<CustomerRowDelegate*>(list.itemDelegate());
}

CustomerRowGeometry customerRowGeometry(const ui::AdaptiveListView& list, int row)
{
    const CustomerRowsModel* model = customerRowsModelOf(list);
    const CustomerRowDelegate* delegate = customerRowDelegate(list);
    const CustomerRowItem* item = model ? model->itemAt(row) : nullptr;
    if (!item || !delegate)
        return {};
    return delegate->geometryOf(*item, list.visualRect(model->index(row)), list.layoutDirection());
}

void keepPager(QWidget*& pager, QLayout& column, int shown, int pages, const QString& objectName,
    const std::function<void(int)>& onPage)
{
    // A standing pager is not updated in place. Its two properties hold what it was built for:
    // with 2 of 5 standing, 3 of 5 or 2 of 4 replaces it, and a fall to one page removes it
    // without a successor.
    if (pager && (pager->property("page").toInt() != shown || pager->property("pages").toInt() != pages)) {
        ui::retireWidget(pager);
        pager = nullptr;
    }
    if (pager || pages <= 1)
        return;
    // onPage is copied into the pager's callback, which runs after this call has returned.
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
