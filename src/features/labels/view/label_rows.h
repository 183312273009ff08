#pragma once

// The product rows of the label print screen: an item model over the filtered positions, a
// list view that builds a row's widgets only while the row is in view, and the row itself
// (name, code, price and, once chosen, its copies, piece or pack and the no-barcode choices).

#include "features/labels/flow/label_picks.h"

#include <QAbstractListModel>
#include <QHash>
#include <QListView>
#include <QPersistentModelIndex>
#include <QStyledItemDelegate>

#include <functional>
#include <memory>
#include <vector>

namespace tarlex::labels {

// What a row needs besides its product and pick.
struct LabelRowContext {
    QString language; // the screen's, for the name
    bool barcodeOn = true; // the label content has the barcode
    std::function<QString(const LabelProduct&)> price; // "" without a price
    std::function<bool(const QString&)> creating; // a barcode is being created for the id
    std::function<void(const QString&)> onToggle;
    std::function<void(const QString&, int)> onQty;
    std::function<void(const QString&, bool)> onCarton;
    std::function<void(const QString&)> onCreate;
    std::function<void(const QString&)> onSkip;
};

// The row's height: one line of product, the copies line once chosen, and the no-barcode
// choices under it while they apply.
int labelRowHeight(const LabelProduct& product, const LabelPick* pick, bool barcodeOn);
// Whether the chosen product still needs a barcode or "Print without barcode".
bool labelRowNeedsBarcode(const LabelProduct& product, const LabelPick& pick, bool barcodeOn);

class LabelRowsModel final : public QAbstractListModel {
    Q_DISABLE_COPY_MOVE(LabelRowsModel)

public:
    static constexpr int kIdRole = Qt::UserRole + 1;

    LabelRowsModel(const LabelPicks& picks, QObject* parent = nullptr);

    // Takes the picks' rows; a new list resets the model, the same list only asks the views
    // to measure and draw again.
    void refresh(bool barcodeOn);

    const LabelProduct* productAt(int row) const;
    int rowOf(const QString& productId) const;
    bool barcodeOn() const { return m_barcodeOn; }

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    const LabelPicks& m_picks;
    LabelRows m_rows;
    std::shared_ptr<const LabelProductIndex> m_index;
    bool m_barcodeOn = true;
    QHash<QString, int> m_heights; // of the chosen rows at the last refresh
};

// Paints a row's background and name until its widgets stand over it.
class LabelRowDelegate final : public QStyledItemDelegate {
    Q_DISABLE_COPY_MOVE(LabelRowDelegate)

public:
    LabelRowDelegate(const LabelPicks& picks, QObject* parent = nullptr);
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    const LabelPicks& m_picks;
};

class LabelRowsView final : public QListView {
    Q_DISABLE_COPY_MOVE(LabelRowsView)

public:
    LabelRowsView(const LabelPicks& picks, LabelRowContext context, QWidget* parent = nullptr);

    LabelRowsModel* rowsModel() const { return m_model; }
    // Takes the picks' rows and state and builds the rows in view again.
    void refresh(LabelRowContext context);
    // The row widget of the product while it is in view.
    QWidget* rowWidget(const QString& productId) const;

protected:
    void scrollContentsBy(int dx, int dy) override;
    void resizeEvent(QResizeEvent* event) override;
    void updateGeometries() override;

private:
    void syncRows();

    const LabelPicks& m_picks;
    LabelRowContext m_context;
    LabelRowsModel* m_model;
    bool m_syncQueued = false;
    std::vector<QPersistentModelIndex> m_built; // the rows that have their widgets
};

} // namespace tarlex::labels
