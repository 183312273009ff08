#pragma once

// The lots of the expiry screen on the list kit: a shop with
// thousands of dated lots builds no widget per lot. Each row is a card with the product's
// name, the status badge with the day and lot number, the quantity and value at the end
// side, and for an expired lot a write-off button; the delegate's hit areas open the product
// and the write-off.

#include "features/stock/state/expiry_data.h"
#include "ui/controls/state_views.h"
#include "ui/lists/adaptive_list_view.h"
#include "ui/lists/list_item_delegate.h"
#include "ui/lists/list_model.h"

#include <QFont>
#include <QPointer>

class QFontMetricsF;

#include <climits>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace tarlex::stock {

// The faces a row's widths are measured in: the name's and the quantity's, and the value's.
struct ExpiryRowFonts {
    QFont name;
    QFont value;
};
ExpiryRowFonts expiryRowFonts(const QWidget* context);

// What a row's texts need across, at any width of the list: from them and the width its
// height follows by sums alone, so that many thousands of rows are measured at a new width
// without laying out a text.
struct ExpiryRowWidths {
    static constexpr int kNever = INT_MAX;
    double name = 0; // the name on one line
    double amounts = 0; // the wider of the quantity and the value
    bool nameBreaks = false; // the name holds a line break of its own
    // The list's widths between which the name takes two lines: from the narrowest that has
    // room for it at all, up to (not including) the narrowest that holds it on one line;
    // kNever where the row has no such width.
    int twoLinesFrom = kNever;
    int oneLineFrom = kNever;
    friend bool operator==(const ExpiryRowWidths&, const ExpiryRowWidths&) = default;
};

struct ExpiryListItem;
ExpiryRowWidths expiryRowWidths(const ExpiryListItem& item, const QFontMetricsF& name, const QFontMetricsF& value);

// One lot as the list shows it, its texts made for the screen's language.
struct ExpiryListItem {
    ExpiryRow row;
    QString name;
    QString badge;
    ui::StatusTone tone = ui::StatusTone::warn;
    QString day; // the expiry day, written left to right
    QString lotNumber; // "Lot number …", empty without a lot number
    QString quantity; // quantity and unit, isolated left to right
    QString value; // the lot's value, empty when it is not shown
    bool writeOff = false;
    bool tappable = false;
    ExpiryRowWidths widths;
    friend bool operator==(const ExpiryListItem&, const ExpiryListItem&) = default;
};

// What a row's height follows from at any width: its kind (a value under the quantity, the
// write-off button under the content) and the widths between which its name takes two lines.
struct ExpiryRowKind {
    int twoLinesFrom = ExpiryRowWidths::kNever;
    int oneLineFrom = ExpiryRowWidths::kNever;
    int kind = 0;
};
ExpiryRowKind expiryRowKind(const ExpiryListItem& item);
// The kinds of rows in their order, made with the rows (on a worker when there are many), so
// that the list measures a hundred thousand rows without reading each row.
using ExpiryRowKinds = std::vector<ExpiryRowKind>;
std::shared_ptr<const ExpiryRowKinds> expiryRowKinds(const std::vector<ExpiryListItem>& items);

// The lots' model: rows come, go and change in place by their lot.
using ExpiryListModel = ui::ListModel<ExpiryListItem>;
enum ExpiryListRole {
    LotIdRole = Qt::UserRole + 1,
    ProductIdRole,
    NameRole,
    BadgeRole,
    ToneRole, // ui::StatusTone as int
    DayRole,
    LotNumberRole,
    QuantityRole,
    ValueRole,
    WriteOffRole,
    TappableRole,
};
std::unique_ptr<ExpiryListModel> expiryListModel(QObject* parent = nullptr);

// Where the parts of a row's card stand, in the view's coordinates and the row's direction.
struct ExpiryRowGeometry {
    QRect card;
    QRect tap; // name, badge line and quantity area
    QRect button; // the write-off; empty without one
};

class ExpiryRowDelegate final : public ui::ListItemDelegate {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ExpiryRowDelegate)

public:
    static constexpr int kGap = 8;

    // `view`: the list it paints, for its theme and catalogue.
    ExpiryRowDelegate(const ExpiryListModel& model, QWidget* view);

    // The kinds of the rows the model holds now, made beside them; without them, or once the
    // rows change, the delegate reads them from the rows.
    void takeRowKinds(std::shared_ptr<const ExpiryRowKinds> kinds);

    ExpiryRowGeometry geometryOf(const ExpiryListItem& item, const QRect& rect, Qt::LayoutDirection direction) const;
    bool pressableAt(const QStyleOptionViewItem& option, const QModelIndex& index, const QPoint& at) const override;
    // Every row's height from its kind and the two widths its name's lines change at, with no
    // look-up per row: a page asking for the list's height at a new width is answered at
    // once, however many lots it holds.
    bool heightsOf(ui::ListForm form, const QAbstractItemModel& model, int first, int count, double width,
        double* heights) const override;
    std::optional<double> heightsSum(
        ui::ListForm form, const QAbstractItemModel& model, int count, double width) const override;

Q_SIGNALS:
    void openRequested(int row);
    void writeOffRequested(int row);

protected:
    // The row's height at `width`, gap under the card included.
    double itemHeight(ui::ListForm form, const QModelIndex& index, double width) const override;
    void paintSurface(QPainter& painter, const ui::ListItemPaint& item, const QModelIndex& index) const override;
    void paintContent(QPainter& painter, const ui::ListItemPaint& item, const QModelIndex& index) const override;
    // The card shows the hover and the keyboard's ring itself; nothing is selected.
    void paintState(QPainter&, const ui::ListItemPaint&, const QModelIndex&) const override { }
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
        const QModelIndex& index) override;

private:
    struct Measure;
    // What every row shares: the theme's line heights and the write-off button's size.
    struct Shared;
    // The row heights of each kind, with one line of name and with two.
    struct KindHeights;
    // `withLines`: the name broken into the lines it is painted in, which only a paint needs.
    Measure measure(const ExpiryListItem& item, int width, bool withLines) const;
    Shared shared() const;
    // The kinds of the rows the model holds now, read from the rows where none were given or
    // the rows changed since; none for another model.
    const ExpiryRowKinds* rowKinds(const QAbstractItemModel& model) const;
    KindHeights kindHeights() const;

    const ExpiryListModel& m_model;
    QPointer<QWidget> m_view;
    // Made at the first measure and again when the theme changes.
    mutable std::shared_ptr<const Shared> m_shared;
    // The kinds of the rows of the model's generation m_kindsOf.
    mutable std::shared_ptr<const ExpiryRowKinds> m_kinds;
    mutable int m_kindsOf = -1;
};

// The lines of the name in a row whose name has `room` across: none without a name, else one
// or, wrapped, two.
int expiryNameLines(const ExpiryListItem& item, double room);

// The list, as tall as its rows, so that the page around it scrolls. A press on a row's card
// or Enter on the current row asks to open its product, a press on its write-off button or
// Delete asks to write it off, where the row offers it.
// `kinds`: those of the rows the model holds, where they were made beside them. `width`: the
// width the list shows at, where its page tells it; its rows are then measured at that width
// from the start, never at a new widget's default width.
ui::AdaptiveListView* expiryList(ExpiryListModel& model, std::shared_ptr<const ExpiryRowKinds> kinds,
    std::optional<int> width, std::function<void(int row)> openRequested,
    std::function<void(int row)> writeOffRequested, QWidget* parent);
// Hands the list the kinds of the rows its model now holds.
void expiryListTakeKinds(ui::AdaptiveListView& list, std::shared_ptr<const ExpiryRowKinds> kinds);
// Where the write-off button and the tap area of `row` stand in the list's viewport; empty
// when the row has none.
QRect expiryWriteOffRect(const ui::AdaptiveListView& list, int row);
QRect expiryOpenRect(const ui::AdaptiveListView& list, int row);

} // namespace tarlex::stock
