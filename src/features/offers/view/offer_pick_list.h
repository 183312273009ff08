#pragma once

// The products an offer can be put on, as a paged item model: each page (50 rows, by search
// name then id) is read from the database when the list scrolls near its end, and a search or
// a category narrows the read itself, so the catalogue is never held whole. A row shows the
// check, the name and a second line that the form gives (price or price preview).

#include "data/repositories/catalog_models.h"
#include "data/repositories/catalog_query_models.h"

#include <QAbstractListModel>
#include <QListView>
#include <QStyledItemDelegate>

#include <functional>
#include <optional>
#include <vector>

namespace tarlex::offers {

// One page of the products after `after` (none: from the start).
using OfferPickReader = std::function<std::vector<ProductListItem>(const QString& query,
    const std::optional<QString>& categoryId, const std::optional<ProductPageKey>& after, int64_t limit)>;

struct OfferPickTexts {
    QString name;
    QString subline;
    bool highlighted = false; // a selected product with a price preview
};

class OfferPickModel final : public QAbstractListModel {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(OfferPickModel)

public:
    static constexpr int64_t kPageSize = 50;
    enum Role { IdRole = Qt::UserRole + 1, SublineRole, CheckedRole, HighlightRole };

    OfferPickModel(OfferPickReader reader, QObject* parent = nullptr);

    // The texts and check of a row; asked whenever a row is painted.
    void setPresenter(
        std::function<OfferPickTexts(const ProductListItem&)> texts, std::function<bool(const QString&)> checked);
    // A new search or category: the first page is read again.
    void setFilter(const QString& query, const std::optional<QString>& categoryId);
    const QString& query() const { return m_query; }
    // Repaints every row (a selection or preview changed).
    void refreshRows();

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;

    const ProductListItem* itemAt(int row) const;
    int rowOf(const QString& productId) const;
    // How many pages were read since the last filter change.
    int pagesRead() const { return m_pagesRead; }

private:
    OfferPickReader m_reader;
    std::function<OfferPickTexts(const ProductListItem&)> m_texts;
    std::function<bool(const QString&)> m_checked;
    QString m_query;
    std::optional<QString> m_categoryId;
    std::vector<ProductListItem> m_items;
    bool m_atEnd = false;
    int m_pagesRead = 0;
};

class OfferPickDelegate final : public QStyledItemDelegate {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(OfferPickDelegate)

public:
    static constexpr int kRowHeight = 56;
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

// The list of a fixed height that scrolls on its own; a tap or Space on a row toggles it.
class OfferPickView final : public QListView {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(OfferPickView)

public:
    OfferPickView(OfferPickModel& model, QWidget* parent = nullptr);
    OfferPickModel& pickModel() const { return m_model; }

Q_SIGNALS:
    void toggled(const QString& productId);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    OfferPickModel& m_model;
};

} // namespace tarlex::offers
