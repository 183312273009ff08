#pragma once

// The products an offer can be put on, as a paged list of the list kit: each page (50 rows, by search
// name then id) is read from the database when the list scrolls near its end, and a search or
// a category narrows the read itself, so the catalogue is never held whole. A row shows the
// check, the name and a second line that the form gives (price or price preview).

#include "data/repositories/catalog_models.h"
#include "data/repositories/catalog_query_models.h"

#include "ui/lists/adaptive_list_view.h"
#include "ui/lists/list_item_delegate.h"
#include "ui/lists/paged_list_model.h"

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

// The rows of the pick list and how they are read: the list's paged model, the filter it
// reads with, and what a row shows.
class OfferPickRows final {
    Q_DISABLE_COPY_MOVE(OfferPickRows)

public:
    static constexpr int64_t kPageSize = 50;
    enum Role { IdRole = Qt::UserRole + 1, SublineRole, CheckedRole, HighlightRole };

    explicit OfferPickRows(OfferPickReader reader);

    ui::PagedItemsModel<ProductListItem>& model() { return m_model; }
    int rowCount() const { return m_model.rowCount(); }
    // The texts and check of a row; asked whenever a row is painted.
    void setPresenter(
        std::function<OfferPickTexts(const ProductListItem&)> texts, std::function<bool(const QString&)> checked);
    // A new search or category: the first page is read again.
    void setFilter(const QString& query, const std::optional<QString>& categoryId);
    const QString& query() const { return m_query; }
    // Repaints every row (a selection or preview changed).
    void refreshRows();

    const ProductListItem* itemAt(int row) const { return m_model.itemAt(row); }
    int rowOf(const QString& productId) const;
    // How many pages were read since the last filter change.
    int pagesRead() const { return m_pagesRead; }

private:
    QVariant data(const ProductListItem& item, int role) const;
    // Reads the page after the rows read so far.
    void readMore();
    void publish(bool atEnd);

    OfferPickReader m_reader;
    std::function<OfferPickTexts(const ProductListItem&)> m_texts;
    std::function<bool(const QString&)> m_checked;
    QString m_query;
    std::optional<QString> m_categoryId;
    // Each filter is a list of its own, even the same filter again.
    int m_filters = 0;
    ui::SharedPages<ProductListItem> m_pages;
    int m_pagesRead = 0;
    ui::PagedItemsModel<ProductListItem> m_model;
};

class OfferPickDelegate final : public ui::ListItemDelegate {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(OfferPickDelegate)

public:
    static constexpr int kRowHeight = 56;
    using ui::ListItemDelegate::ListItemDelegate;

protected:
    double itemHeight(ui::ListForm, const QModelIndex&, double) const override { return kRowHeight; }
    void paintSurface(QPainter& painter, const ui::ListItemPaint& item, const QModelIndex& index) const override;
    void paintContent(QPainter& painter, const ui::ListItemPaint& item, const QModelIndex& index) const override;
    void paintState(QPainter&, const ui::ListItemPaint&, const QModelIndex&) const override { }
};

// The list of a fixed height that scrolls on its own; a tap, Space or Enter on a row toggles it.
ui::AdaptiveListView* offerPickList(
    OfferPickRows& rows, std::function<void(const QString& productId)> toggled, QWidget* parent);

} // namespace tarlex::offers
