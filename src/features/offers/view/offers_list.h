#pragma once

// The offers list on the list kit: a header row per group (the ended
// header toggles its group) and one card per offer with its title, badges, discount, time
// range, item count or codes summary and its buttons, which the delegate paints and hit-tests.

#include "features/offers/flow/offer_groups.h"

#include "ui/lists/adaptive_list_view.h"
#include "ui/lists/list_item_delegate.h"
#include "ui/lists/list_model.h"

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace tarlex::offers {

struct OfferListRow {
    bool header = false;
    PromotionStatus status = PromotionStatus::active;
    // Header: "Active now · 2"; card: the offer's title.
    QString title;
    QString offerId;
    QString discount;
    QString range;
    // Title, discount and range as one spoken line, listed the language's way.
    QString spoken;
    QString itemLine; // empty: none
    QString couponSummary; // empty: none (not a coupon, or codes not loaded)
    bool coupon = false;
    QString statusText;
    QString couponBadge;
    std::vector<OfferAction> actions;
    std::vector<QString> actionLabels;
    bool open = true; // ended header only
    friend bool operator==(const OfferListRow&, const OfferListRow&) = default;
};

// The rows' model: a card is named by its offer (so rowOf finds an offer's card), a header
// by its group.
using OffersListModel = ui::ListModel<OfferListRow>;
std::unique_ptr<OffersListModel> offersListModel();
// The row of the group's header, or -1.
int offerHeaderRow(const OffersListModel& model, PromotionStatus status);

class OffersListDelegate final : public ui::ListItemDelegate {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(OffersListDelegate)

public:
    explicit OffersListDelegate(const OffersListModel& model, QObject* parent = nullptr);
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
        const QModelIndex& index) override;

    // The buttons' rectangles of a card in the item's rectangle, in the row's order.
    static std::vector<QRect> actionRects(
        const OfferListRow& row, const QRect& item, const QFont& font, Qt::LayoutDirection direction);

Q_SIGNALS:
    void actionPressed(const QString& offerId, tarlex::offers::OfferAction action);
    void headerPressed(tarlex::PromotionStatus status);

protected:
    double itemHeight(ui::ListForm form, const QModelIndex& index, double width) const override;
    void paintSurface(QPainter& painter, const ui::ListItemPaint& item, const QModelIndex& index) const override;
    void paintContent(QPainter& painter, const ui::ListItemPaint& item, const QModelIndex& index) const override;
    void paintState(QPainter&, const ui::ListItemPaint&, const QModelIndex&) const override { }

private:
    const OffersListModel& m_model;
};

struct OffersListActions {
    std::function<void(const QString& offerId, OfferAction action)> actionPressed;
    std::function<void(PromotionStatus status)> headerPressed;
};
// The list of the offers, as tall as its rows.
ui::AdaptiveListView* offersList(OffersListModel& model, OffersListActions actions, QWidget* parent);
// The button's rectangle in the list's viewport; empty when the card has none of that kind.
QRect offerActionRect(const ui::AdaptiveListView& list, const QString& offerId, OfferAction action);
QRect offerHeaderRect(const ui::AdaptiveListView& list, PromotionStatus status);

} // namespace tarlex::offers
