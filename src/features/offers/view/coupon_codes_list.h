#pragma once

// The codes of a coupon as an item model with its delegate: each card shows the code (left to
// right), its kind, its uses and the over-used badge, and a bin button at its end that the
// delegate paints and hit-tests.

#include <QAbstractListModel>
#include <QListView>
#include <QStyledItemDelegate>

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

class CouponCodesModel final : public QAbstractListModel {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CouponCodesModel)

public:
    explicit CouponCodesModel(QObject* parent = nullptr);
    void setCards(std::vector<CouponCodeCard> cards);
    const std::vector<CouponCodeCard>& cards() const { return m_cards; }
    int rowOf(const QString& codeId) const;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    std::vector<CouponCodeCard> m_cards;
};

class CouponCodesDelegate final : public QStyledItemDelegate {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CouponCodesDelegate)

public:
    static constexpr int kCardHeight = 76;
    static constexpr int kDeleteSize = 44;
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
        const QModelIndex& index) override;
    static QRect deleteRect(const QRect& item, Qt::LayoutDirection direction);

Q_SIGNALS:
    void deletePressed(const QString& codeId);
};

class CouponCodesView final : public QListView {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CouponCodesView)

public:
    CouponCodesView(CouponCodesModel& model, QWidget* parent = nullptr);
    CouponCodesModel& codesModel() const { return m_model; }
    QRect deleteRect(const QString& codeId) const;

Q_SIGNALS:
    void deletePressed(const QString& codeId);

private:
    void fitHeight();
    CouponCodesModel& m_model;
};

} // namespace tarlex::offers
