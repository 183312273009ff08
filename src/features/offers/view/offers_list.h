#pragma once

// The offers list as an item model with its delegate: a header row per group (the ended
// header toggles its group) and one card per offer with its title, badges, discount, time
// range, item count or codes summary and its buttons, which the delegate paints and hit-tests.

#include "features/offers/flow/offer_groups.h"

#include <QAbstractListModel>
#include <QListView>
#include <QStyledItemDelegate>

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

class OffersListModel final : public QAbstractListModel {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(OffersListModel)

public:
    enum Role { RowRole = Qt::UserRole + 1, IdRole };
    explicit OffersListModel(QObject* parent = nullptr);

    void setRows(std::vector<OfferListRow> rows);
    const std::vector<OfferListRow>& rows() const { return m_rows; }
    int rowOf(const QString& offerId) const;
    int headerRow(PromotionStatus status) const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    std::vector<OfferListRow> m_rows;
};

class OffersListDelegate final : public QStyledItemDelegate {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(OffersListDelegate)

public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
        const QModelIndex& index) override;

    // The buttons' rectangles of a card in the item's rectangle, in the row's order.
    static std::vector<QRect> actionRects(
        const OfferListRow& row, const QRect& item, const QFont& font, Qt::LayoutDirection direction);

Q_SIGNALS:
    void actionPressed(const QString& offerId, tarlex::offers::OfferAction action);
    void headerPressed(tarlex::PromotionStatus status);
};

class OffersListView final : public QListView {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(OffersListView)

public:
    OffersListView(OffersListModel& model, QWidget* parent = nullptr);
    OffersListModel& offersModel() const { return m_model; }
    // The button's rectangle in the viewport; empty when the card has none of that kind.
    QRect actionRect(const QString& offerId, OfferAction action) const;
    QRect headerRect(PromotionStatus status) const;

Q_SIGNALS:
    void actionPressed(const QString& offerId, tarlex::offers::OfferAction action);
    void headerPressed(tarlex::PromotionStatus status);

private:
    void fitHeight();
    OffersListModel& m_model;
    OffersListDelegate* m_delegate;
};

} // namespace tarlex::offers
