#pragma once

// The product rows of the label print screen on the list kit: a paged model over the filtered
// positions, the kit's view whose rows build their widgets only while they are in view, and
// the row itself
// (name, code, price and, once chosen, its copies, piece or pack and the no-barcode choices).

#include "features/labels/flow/label_picks.h"

#include "ui/lists/adaptive_list_view.h"
#include "ui/lists/list_item_delegate.h"
#include "ui/lists/paged_list_model.h"

#include <QHash>
#include <QPersistentModelIndex>
#include <QWidget>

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

// The rows' model: the kit's paged model over the picks' positions (shared, never copied), and
// what a row needs to be shown. A new list resets the model; the same list with rows of another
// height (a pick, its barcode choices) reports those rows only.
class LabelRowsModel final {
    Q_DISABLE_COPY_MOVE(LabelRowsModel)

public:
    static constexpr int kIdRole = Qt::UserRole + 1;

    explicit LabelRowsModel(const LabelPicks& picks);

    // Takes the picks' rows.
    void refresh(bool barcodeOn);

    ui::PagedItemsModel<int32_t>& model() { return m_model; }
    const LabelProduct* productAt(int row) const;
    int rowOf(const QString& productId) const;
    int rowCount() const { return m_model.rowCount(); }
    bool barcodeOn() const { return m_barcodeOn; }

private:
    QVariant roleOf(int32_t position, int role) const;

    const LabelPicks& m_picks;
    ui::PagedItemsModel<int32_t> m_model;
    LabelRows m_rows;
    std::shared_ptr<const LabelProductIndex> m_index;
    bool m_barcodeOn = true;
    // Grows with every new list: the model's identity.
    qint64 m_list = 0;
    QHash<QString, int> m_heights; // of the chosen rows at the last refresh
};

// Paints a row's background until its widgets stand over it.
class LabelRowDelegate final : public ui::ListItemDelegate {
    Q_DISABLE_COPY_MOVE(LabelRowDelegate)

public:
    LabelRowDelegate(const LabelRowsModel& rows, const LabelPicks& picks, QObject* parent = nullptr);

protected:
    double itemHeight(ui::ListForm form, const QModelIndex& index, double width) const override;
    void paintSurface(QPainter& painter, const ui::ListItemPaint& item, const QModelIndex& index) const override;
    // The row's widgets show the rest.
    void paintContent(QPainter&, const ui::ListItemPaint&, const QModelIndex&) const override { }
    void paintState(QPainter&, const ui::ListItemPaint&, const QModelIndex&) const override { }

private:
    const LabelRowsModel& m_rows;
    const LabelPicks& m_picks;
};

// The list of the rows in the kit's view; a row's widgets are built only while it is in view.
class LabelRowsView final : public QWidget {
    Q_DISABLE_COPY_MOVE(LabelRowsView)

public:
    LabelRowsView(const LabelPicks& picks, LabelRowContext context, QWidget* parent = nullptr);

    LabelRowsModel* rowsModel() const { return m_model.get(); }
    ui::AdaptiveListView* list() const { return m_list; }
    // Takes the picks' rows and state and builds the rows in view again.
    void refresh(LabelRowContext context);
    // The row widget of the product while it is in view.
    QWidget* rowWidget(const QString& productId) const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void syncRows();

    const LabelPicks& m_picks;
    LabelRowContext m_context;
    std::unique_ptr<LabelRowsModel> m_model;
    ui::AdaptiveListView* m_list;
    bool m_syncQueued = false;
    std::vector<QPersistentModelIndex> m_built; // the rows that have their widgets
};

} // namespace tarlex::labels
