#pragma once

// The codes of a coupon on the list kit: each card shows the code (left to
// right), its kind, its uses and the over-used badge, and a bin button at its end that the
// delegate paints and hit-tests.

#include "ui/lists/adaptive_list_view.h"
#include "ui/lists/list_item_delegate.h"
#include "ui/lists/list_model.h"

#include <functional>
#include <memory>
#include <vector>

namespace tarlex::offers {

struct CouponCodeCard {
    QString id;
    QString code;
    QString kind;
    QString uses;
    QString overused; // empty when not over-used
    // Code, kind and uses as one spoken line, listed the language's way.
    QString spoken;
    friend bool operator==(const CouponCodeCard&, const CouponCodeCard&) = default;
};

// The codes' model: rows come, go and change by the code's id.
using CouponCodesModel = ui::ListModel<CouponCodeCard>;
std::unique_ptr<CouponCodesModel> couponCodesModel();

class CouponCodesDelegate final : public ui::ListItemDelegate {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CouponCodesDelegate)

public:
    static constexpr int kCardHeight = 76;
    static constexpr int kDeleteSize = 44;

    explicit CouponCodesDelegate(const CouponCodesModel& model, QObject* parent = nullptr);
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
        const QModelIndex& index) override;
    static QRect deleteRect(const QRect& item, Qt::LayoutDirection direction);

Q_SIGNALS:
    void deletePressed(const QString& codeId);

protected:
    double itemHeight(ui::ListForm, const QModelIndex&, double) const override { return kCardHeight; }
    void paintSurface(QPainter& painter, const ui::ListItemPaint& item, const QModelIndex& index) const override;
    void paintContent(QPainter& painter, const ui::ListItemPaint& item, const QModelIndex& index) const override;
    void paintState(QPainter&, const ui::ListItemPaint&, const QModelIndex&) const override { }

private:
    const CouponCodesModel& m_model;
};

// The list of the codes, as tall as its cards; a tap on a bin asks to delete its code.
ui::AdaptiveListView* couponCodesList(
    CouponCodesModel& model, std::function<void(const QString& codeId)> deletePressed, QWidget* parent);
// The bin's rectangle of the code in the list's viewport; empty when the code is not shown.
QRect couponDeleteRect(const ui::AdaptiveListView& list, const QString& codeId);

} // namespace tarlex::offers
