#pragma once

// The lists of the categories and brands screen on the list kit: each row in the catalog's
// row frame with its colour dot (categories), name on at most two lines, product count and,
// when the member may write, a chevron towards the end of the line; in reorder mode the
// count and chevron give way to up and down buttons. The view is as tall as its rows, since
// the page around it scrolls.

#include "ui/lists/adaptive_list_view.h"
#include "ui/lists/list_item_delegate.h"
#include "ui/lists/list_model.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace tarlex::catalog {

struct CatalogGroupItem {
    QString id;
    QString name;
    // Categories only.
    std::optional<QString> colorCode;
    int64_t count = 0;
    friend bool operator==(const CatalogGroupItem&, const CatalogGroupItem&) = default;
};

struct CatalogGroupMode {
    bool canWrite = false;
    bool reorder = false;
    bool saving = false;
    friend bool operator==(const CatalogGroupMode&, const CatalogGroupMode&) = default;
};

// The rows of one list and the mode they are shown in.
class CatalogGroupRows final {
    Q_DISABLE_COPY_MOVE(CatalogGroupRows)

public:
    enum Role { IdRole = Qt::UserRole + 1, ColorRole, CountRole };

    CatalogGroupRows();

    ui::ListModel<CatalogGroupItem>& model() { return m_model; }
    const ui::ListModel<CatalogGroupItem>& model() const { return m_model; }
    // Rows come, go and change in place by their id.
    void setItems(std::vector<CatalogGroupItem> items) { m_model.setRows(std::move(items)); }
    const std::vector<CatalogGroupItem>& items() const { return m_model.rows(); }
    void setMode(const CatalogGroupMode& mode);
    const CatalogGroupMode& mode() const { return m_mode; }
    // A tap opens the row's form: the member may write and the list is not being reordered.
    bool tappable() const { return m_mode.canWrite && !m_mode.reorder; }
    // Whether the row's up (-1) or down (+1) button works now.
    bool canMove(int row, int delta) const;

private:
    ui::ListModel<CatalogGroupItem> m_model;
    CatalogGroupMode m_mode;
};

class CatalogGroupDelegate final : public ui::ListItemDelegate {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CatalogGroupDelegate)

public:
    static constexpr int kMoveButtonSize = 44;
    static constexpr int kDotSize = 12;

    explicit CatalogGroupDelegate(const CatalogGroupRows& rows, QObject* parent = nullptr);

    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
        const QModelIndex& index) override;
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
        const QModelIndex& index) override;

    // Where the up (-1) or down (+1) button stands in an item's rectangle.
    static QRect moveButtonRect(const QRect& item, int delta, Qt::LayoutDirection direction);

Q_SIGNALS:
    void moveRequested(int row, int delta);

protected:
    double itemHeight(ui::ListForm form, const QModelIndex& index, double width) const override;
    void paintSurface(QPainter& painter, const ui::ListItemPaint& item, const QModelIndex& index) const override;
    void paintContent(QPainter& painter, const ui::ListItemPaint& item, const QModelIndex& index) const override;
    // The frame itself shows the hover; nothing is selected.
    void paintState(QPainter&, const ui::ListItemPaint&, const QModelIndex&) const override { }

private:
    const CatalogGroupRows& m_rows;
};

// The list of `rows`: a tap on a row opens it while the rows are tappable, the move
// buttons ask to move their row.
ui::AdaptiveListView* catalogGroupList(CatalogGroupRows& rows, std::function<void(int row)> opened,
    std::function<void(int row, int delta)> moveRequested, QWidget* parent);
CatalogGroupDelegate* catalogGroupDelegate(const ui::AdaptiveListView& list);
// The button's rectangle in the viewport, for a row shown now.
QRect catalogMoveButtonRect(const ui::AdaptiveListView& list, int row, int delta);

} // namespace tarlex::catalog
