#pragma once

// One line of the till's cart, laid out and painted without child widgets, so that the cart
// list can paint hundreds of lines and build nothing per line. A line is first turned into
// its texts (CartLineModel: what it says in the present language), then into boxes for a
// width (CartLineGeometry: the arrangement, the height and the tap areas), then painted.
// CartLineTile shows one such line as a widget of its own.

#include "features/pos/face/pos_marks.h"
#include "features/pos/state/pos_cart.h"
#include "l10n/gen/app_localizations.h"

#include <QRectF>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

class QPainter;

namespace tarlex::ui {
struct TarlexPalette;
}

namespace tarlex::pos {

// The three arrangements of a line by the row's width (insets included).
enum class CartLineArrangement { wide, twoRows, compact };
CartLineArrangement cartLineArrangement(double width, bool big);

// A column width of the cart: 1.25 times wider in big mode.
inline double cartColumn(double width, bool big)
{
    return big ? width * 1.25 : width;
}

// What a line reads, computed once per line and language.
struct CartLineModel {
    enum class Control { stepper, decimal, weigh };
    enum class UnitChip { none, display, tappable, levels };

    QString id;
    QString name;
    QString unitPrice; // the price of one unit as money text
    std::optional<QString> regularPrice; // struck through, with an offer
    QString shortUnit;
    QString quantityText;
    bool unitWritten = false;
    // The second row: quantity and price, or price per unit for measured and decimal lines.
    QString secondRow;
    // The price column of the wide arrangement.
    QString priceColumn;
    std::optional<QString> discount; // the line discount as a negative amount
    std::optional<QString> pharmacyLine;
    std::vector<PharmacyBadgeItem> pharmacyBadges;
    std::vector<QString> warnings;
    QString unitLabel;
    UnitChip unitChip = UnitChip::none;
    Control control = Control::stepper;
    int64_t count = 0; // the stepper's whole units
    QString controlText; // decimal or weighed quantity
    QString controlUnit;
    int64_t totalMinor = 0;
    QString total;
    bool canLessRemove = false; // below 2: the minus removes the line

    // Accessible and tooltip texts of the parts.
    QString lessLabel;
    QString qtyLabel;
    QString unitAria;
};

struct CartLineContext {
    AppLocalizations l;
    QString localeTag; // number and money formats
    QString languageCode; // the name's language
    QString currency;
    const QObject* moneyContext = nullptr;
};

CartLineModel cartLineModel(const CartLineContext& context, const PosCartLine& line, bool expired, bool canSwitch);

// The label of one pack level of a line: the pack's name and quantity, else the unit.
QString levelChoiceLabel(const AppLocalizations& l, const PosCartLine& line, const QString& level);
// The line's levels as the pack rules want them, or none without a pack.
std::optional<Levels> posLevelsOf(const PosCartLine& line);

// A tap area of a painted line; `key` is the element key of that part.
enum class CartLinePart { row, less, qty, more, decimal, weigh, unit, levels };
struct CartLineHit {
    CartLinePart part;
    QRectF box;
    QString key;
};

struct CartLineGeometry {
    CartLineArrangement arrangement = CartLineArrangement::compact;
    double width = 0;
    double height = 0;
    QRectF name;
    int nameLines = 1;
    QRectF pharmacyLine;
    QRectF pharmacyBadges;
    QRectF second;
    // The line discount of the second row: whole at the row's end, or on a line of its own
    // below it when even alone it needs the row's full width. The texts before it give way.
    QRectF secondDiscount;
    QRectF price; // wide: the price column
    QRectF unitChip;
    QRectF discount;
    std::vector<QRectF> warnings;
    QRectF pill; // the quantity control's band
    QRectF less, qty, more; // qty is the whole pill for decimal and weighed lines
    QRectF total;
    std::vector<CartLineHit> hits;
};

// Fonts and sizes of the painted lines of one widget (big mode included).
class CartLineStyle {
public:
    CartLineStyle(const QWidget* context, bool big);

    bool big() const { return m_big; }
    double scale() const { return m_scale; }
    QFont font(double size, int weight = 400) const;
    QFont numberFont(double size, int weight = 400) const;
    const QWidget* context() const { return m_context; }

private:
    const QWidget* m_context;
    bool m_big;
    double m_scale;
};

// The boxes of a line at `width`, measured from (0, 0).
CartLineGeometry cartLineGeometry(const CartLineModel& model, const CartLineStyle& style, double width);

// How a painted line stands now.
struct CartLineLook {
    bool current = false;
    bool marked = false;
    double swipe = 0; // how far the row is moved aside towards the start (pixels)
    // The line total and the stepper count coming in: 1 at rest.
    double rollT = 1;
    int rollDirection = 0;
    bool rollFull = true;
};

void paintCartLine(QPainter& painter, const QPointF& origin, const CartLineModel& model,
    const CartLineGeometry& geometry, const CartLineStyle& style, const CartLineLook& look,
    const ui::TarlexPalette& palette, Qt::LayoutDirection direction);

// What a tap on a line asks for.
struct CartLineCallbacks {
    std::function<void()> onTap {};
    std::function<void()> onEditQuantity {};
    std::function<void(int)> onStep {};
    std::function<void()> onRemove {};
    std::function<void()> onSwitchUnit {}; // none: the line cannot switch
    std::function<void(const QString& level)> onChooseLevel {};
};

// Opens the level menu of a line under `chip` (global coordinates of its widget).
void openLevelMenu(QWidget* owner, const QRect& chip, const AppLocalizations& l, const PosCartLine& line,
    const std::function<void(const QString&)>& onChoose);

// One cart line as a widget: the tests' and the previews' way to a single painted line.
class CartLineTile final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CartLineTile)

public:
    struct Options {
        PosCartLine line {};
        QString currency {};
        bool marked = false;
        bool current = false;
        bool expired = false;
        bool big = false;
        CartLineCallbacks callbacks {};
    };
    explicit CartLineTile(Options options, QWidget* parent = nullptr);

    const CartLineModel& model() const { return m_model; }
    CartLineGeometry geometry() const;
    // The tap area of an element key ("pos-line-more-<id>"), or none when not shown.
    std::optional<QRect> partRect(const QString& key) const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    Options m_options;
    CartLineModel m_model;
};

} // namespace tarlex::pos
