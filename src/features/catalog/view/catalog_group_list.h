#pragma once

// The lists of the categories and brands screen as an item model with its delegate: each
// row in the catalog's row frame with its colour dot (categories), name on at most two
// lines, product count and, when the member may write, a chevron towards the end of the
// line; in reorder mode the count and chevron give way to up and down buttons. The view is
// as tall as its rows, since the page around it scrolls.

#include <QAbstractListModel>
#include <QListView>
#include <QStyledItemDelegate>

#include <cstdint>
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

class CatalogGroupListModel final : public QAbstractListModel {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CatalogGroupListModel)

public:
    enum Role { IdRole = Qt::UserRole + 1, ColorRole, CountRole };

    explicit CatalogGroupListModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;

    // A reset when the ids or their order change, else the rows whose value changed.
    void setItems(std::vector<CatalogGroupItem> items);
    const std::vector<CatalogGroupItem>& items() const { return m_items; }
    void setMode(const CatalogGroupMode& mode);
    const CatalogGroupMode& mode() const { return m_mode; }
    // A tap opens the row's form: the member may write and the list is not being reordered.
    bool tappable() const { return m_mode.canWrite && !m_mode.reorder; }
    // Whether the row's up (-1) or down (+1) button works now.
    bool canMove(int row, int delta) const;

private:
    std::vector<CatalogGroupItem> m_items;
    CatalogGroupMode m_mode;
};

class CatalogGroupDelegate final : public QStyledItemDelegate {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CatalogGroupDelegate)

public:
    static constexpr int kMoveButtonSize = 44;
    static constexpr int kDotSize = 12;

    explicit CatalogGroupDelegate(QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
        const QModelIndex& index) override;
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
        const QModelIndex& index) override;

    // Where the up (-1) or down (+1) button stands in an item's rectangle.
    static QRect moveButtonRect(const QRect& item, int delta, Qt::LayoutDirection direction);

Q_SIGNALS:
    void moveRequested(int row, int delta);
};

class CatalogGroupListView final : public QListView {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CatalogGroupListView)

public:
    explicit CatalogGroupListView(CatalogGroupListModel& model, QWidget* parent = nullptr);

    CatalogGroupListModel& groupModel() const { return m_model; }
    CatalogGroupDelegate& groupDelegate() const { return *m_delegate; }
    // The button's rectangle in the viewport, for a row shown now.
    QRect moveButtonRect(int row, int delta) const;

Q_SIGNALS:
    void opened(int row);
    void moveRequested(int row, int delta);

private:
    void fitHeight();

    CatalogGroupListModel& m_model;
    CatalogGroupDelegate* m_delegate;
};

} // namespace tarlex::catalog
