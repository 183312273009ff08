/*
 * Builds the widgets that show balances by age and by standing: a bar with its legend, amount
 * chips, a standing badge, card segments and table cells. For the bar, four buckets become three
 * coloured slices, the slices become integer weights, and the width is divided by those weights.
 * The drawing of the bar, the chip and the segment outline sits in free functions that take their
 * data as arguments, and the widgets call these with their own rectangle and theme. The legend
 * picks its arrangement from the width on every resize, and table cells swap their side gaps when
 * the layout direction changes.
 */
#include "features/customers/face/aging_views.h"

#include "core/money/checked_math.h"
#include "ui/body_swap.h"
#include "ui/catalogue.h"
#include "ui/controls/money_text.h"
#include "ui/controls/state_views.h"
#include "ui/controls/wrap_layout.h"
#include "ui/motion.h"
#include "ui/styled_label.h"
#include "ui/theme_scope.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <algorithm>

namespace tarlex::ui {

namespace {

// Resolves a tone to the plain palette colour used for dots and bands; chips take their background
// and foreground pair from statusColors instead. The return after the switch catches a value
// outside the enumerators.
QColor toneBase(const QWidget* context, StatusTone tone)
{
    const TarlexPalette& palette = paletteOf(context);
    switch (tone) {
    case StatusTone::info:
        return palette.info;
    case StatusTone::warn:
        return palette.warning;
    case StatusTone::danger:
        return palette.danger;
    case StatusTone::ok:
        return palette.success;
    case StatusTone::pending:
        return palette.mutedForeground;
    }
    return palette.info;
}

MoneyText* money(int64_t minor, const QString& currency, MoneySize size, MoneyTone tone, QWidget* parent)
{
    MoneyTextOptions options;
    options.minor = minor;
    options.currency = currency;
    options.size = size;
    options.tone = tone;
    return new MoneyText(options, parent);
}

QWidget* dot(const QColor& color, QWidget* parent)
{
    auto* box = new QWidget(parent);
    box->setFixedSize(10, 10);
    box->setAttribute(Qt::WA_StyledBackground);
    // A radius of 5 is half of the fixed 10 pixel side, which turns the square into a circle.
    // HexArgb keeps the colour's alpha.
    box->setStyleSheet(QStringLiteral("background: %1; border-radius: 5px;").arg(color.name(QColor::HexArgb)));
    return box;
}

// The sign alone decides: 500 gives danger, -500 gives ok and 0 gives pending.
StatusTone chipTone(int64_t amount)
{
    return amount > 0 ? StatusTone::danger : amount < 0 ? StatusTone::ok : StatusTone::pending;
}

} // namespace

// The order runs from the youngest debt to the oldest, and agingWeights returns its numbers in
// that same order, so the two lists are matched by index. The two middle buckets share one slice:
// 200 in days30 and 300 in days60 show as 500. The context widget supplies both the palette and
// the language.
std::vector<AgingSlice> agingSlices(const QWidget* context, const AgingBuckets& buckets)
{
    const AppLocalizations t = catalogueOf(context);
    return {
        { toneBase(context, StatusTone::info), t.customersAgingUpTo30(), buckets.current },
        { toneBase(context, StatusTone::warn), t.customersAging31to90(), buckets.days30 + buckets.days60 },
        { toneBase(context, StatusTone::danger), t.customersAgingOver90(), buckets.days90 },
    };
}

// Gives each slice its share of the total in thousandths. Slices of 1 and 2 have a total of 3 and
// get 2003 / 6 = 333 and 4003 / 6 = 667. A total of zero or less leaves all weights at zero, which
// paintAgingBar shows as an empty bar.
std::vector<int> agingWeights(const std::vector<AgingSlice>& slices)
{
    // The wide type keeps both the sum and the later multiplication by 2000 from overflowing 64
    // bits.
    Int128 total = 0;
    for (const AgingSlice& slice : slices)
        total += slice.minor;
    std::vector<int> weights(slices.size(), 0);
    if (total <= 0)
        return weights;
    for (std::size_t i = 0; i < slices.size(); ++i) {
        if (slices[i].minor <= 0)
            continue;
        // Halves away from zero, in exact integers.
        const Int128 scaled = (Int128(slices[i].minor) * 2000 + total) / (total * 2);
        // The lower bound keeps a tiny debt visible: 1 out of 1000000 rounds to 0 and is raised to
        // 1. The upper bound matters when a negative slice shrinks the total: 300, -200 and 100
        // add up to 200, so the first would get 1500 and is cut to 1000. Weights therefore need
        // not add up to 1000.
        weights[i] = static_cast<int>(std::clamp<Int128>(scaled, 1, 1000));
    }
    return weights;
}

// The weights are computed from m_slices, so that member has to be initialised first, which the
// order of declaration in the class decides.
AgingBar::AgingBar(const AgingBuckets& buckets, int barHeight, QWidget* parent)
    : QWidget(parent)
    , m_slices(agingSlices(parent, buckets))
    , m_weights(agingWeights(m_slices))
    , m_height(barHeight)
{
    setObjectName(QStringLiteral("aging-bar"));
    // The bar has no text of its own, so its accessible name lists the labels of the slices that
    // hold a positive amount.
    QStringList shown;
    for (const AgingSlice& slice : m_slices) {
        if (slice.minor > 0)
            shown << slice.label;
    }
    setAccessibleName(shown.join(QStringLiteral(", ")));
    setFixedHeight(barHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

// Fills the bands edge to edge in slice order, starting at the right in a right-to-left layout.
// The bands are plain rectangles; the clip path gives the bar its round ends. Both exits restore
// the painter, so the clip does not reach what the caller draws next.
void paintAgingBar(QPainter& painter, const QRectF& rect, const QColor& empty, const std::vector<AgingSlice>& slices,
    const std::vector<int>& weights, Qt::LayoutDirection direction)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(rect, rect.height() / 2.0, rect.height() / 2.0);
    painter.setClipPath(shape);
    int sum = 0;
    for (const int weight : weights)
        sum += weight;
    if (sum == 0) {
        painter.fillRect(rect, empty);
        painter.restore();
        return;
    }
    const bool rtl = direction == Qt::RightToLeft;
    double x = 0;
    for (std::size_t i = 0; i < slices.size() && i < weights.size(); ++i) {
        if (weights[i] == 0)
            continue;
        // Dividing by the actual sum rather than 1000 makes the bands fill the bar exactly.
        // Weights 1000, 0 and 500 on a width of 300 give bands of 200 and 100.
        const double w = rect.width() * weights[i] / sum;
        const QRectF band(rtl ? rect.right() - x - w : rect.left() + x, rect.top(), w, rect.height());
        painter.fillRect(band, slices[i].color);
        x += w;
    }
    painter.restore();
}

void AgingBar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paintAgingBar(painter, QRectF(rect()), paletteOf(this).muted, m_slices, m_weights, layoutDirection());
}

AgingSummary::AgingSummary(const AgingBuckets& buckets, QString currencyCode, QWidget* parent)
    : QWidget(parent)
    , m_buckets(buckets)
    , m_currency(std::move(currencyCode))
{
    setObjectName(QStringLiteral("aging-summary"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    column->addWidget(new AgingBar(m_buckets, 10, this));
    // The width is only provisional before the parent has laid this widget out; resizeEvent
    // decides again with the real one.
    layoutLegend(width() >= 480);
}

// Builds the legend as side-by-side tiles or as rows. Resizing calls this often, so it returns
// early unless the arrangement really changes. m_built lets the first call through even if the
// requested arrangement equals the initial m_tiles.
void AgingSummary::layoutLegend(bool tiles)
{
    if (m_built && tiles == m_tiles)
        return;
    m_built = true;
    m_tiles = tiles;
    if (m_legend) {
        ui::retireWidget(m_legend);
    }
    m_legend = new QWidget(this);
    m_legend->setObjectName(tiles ? QStringLiteral("aging-legend-tiles") : QStringLiteral("aging-legend-rows"));
    const TarlexTheme& theme = themeOf(this);
    const TarlexTextStyle label = theme.text().bodySmall.withColor(theme.palette().mutedForeground);
    QBoxLayout* legend = tiles ? static_cast<QBoxLayout*>(new QHBoxLayout(m_legend)) : new QVBoxLayout(m_legend);
    legend->setContentsMargins(0, 0, 0, 0);
    legend->setSpacing(tiles ? 16 : 8);
    for (const AgingSlice& slice : agingSlices(this, m_buckets)) {
        const MoneyTone tone = slice.minor <= 0 ? MoneyTone::muted : MoneyTone::normal;
        auto* item = new QWidget(m_legend);
        if (tiles) {
            auto* tile = new QVBoxLayout(item);
            tile->setContentsMargins(0, 0, 0, 0);
            tile->setSpacing(4);
            auto* head = new QHBoxLayout();
            head->setSpacing(8);
            head->addWidget(dot(slice.color, item));
            QLabel* text = plainTextLabel(slice.label, label, item);
            text->setMinimumWidth(0);
            // With the size hint ignored and no minimum width, a long label cannot force its tile
            // wider than its equal share of the line.
            text->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
            head->addWidget(text, 1);
            tile->addLayout(head);
            tile->addWidget(money(slice.minor, m_currency, MoneySize::large, tone, item), 0, Qt::AlignLeading);
            legend->addWidget(item, 1);
        } else {
            auto* row = new QHBoxLayout(item);
            row->setContentsMargins(0, 0, 0, 0);
            row->setSpacing(8);
            row->addWidget(dot(slice.color, item));
            row->addWidget(plainTextLabel(slice.label, label, item), 1);
            row->addWidget(money(slice.minor, m_currency, MoneySize::body, tone, item));
            legend->addWidget(item);
        }
    }
    static_cast<QVBoxLayout*>(layout())->addWidget(m_legend);
    // The summary may already be on screen when the arrangement changes, and a child created then
    // starts hidden.
    m_legend->show();
}

void AgingSummary::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    layoutLegend(width() >= 480);
}

// The amount is formatted once here, so the accessible name, the measured size and the painted
// text all use the same string.
BalanceChip::BalanceChip(int64_t amountMinor, QString currencyCode, QWidget* parent)
    : QWidget(parent)
    , m_amount(amountMinor)
    , m_text(defaultMoneyFormat(parent, amountMinor, currencyCode))
{
    setObjectName(QStringLiteral("balance-chip-") + currencyCode);
    setAccessibleName(m_text);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

// The font has to match the one in paintBalanceChip, or the measured width no longer fits the
// drawn text. A text 50 pixels wide gives 10 + 50 + 6 + 10 = 76. The height is at least 24: a line
// height of 16 gives 22 and is raised to 24, while 20 gives 26.
QSize balanceChipSize(const TarlexTheme& theme, const QString& text)
{
    const TarlexTextStyle style = theme.text().labelMedium.withWeight(600);
    // Room beyond the measured advance, so that no digit of the amount is ever cut.
    const int width = 10 + QFontMetrics(style.font()).horizontalAdvance(text) + 6 + 10;
    return { width, std::max(24, int(style.lineHeight()) + 6) };
}

void paintBalanceChip(
    QPainter& painter, const QRectF& rect, const TarlexTheme& theme, int64_t amountMinor, const QString& text)
{
    const StatusColors colors = statusColors(theme.palette(), chipTone(amountMinor));
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(rect, rect.height() / 2.0, rect.height() / 2.0);
    painter.fillPath(shape, colors.background);
    painter.setFont(theme.text().labelMedium.withWeight(600).font());
    painter.setPen(colors.foreground);
    // The direction comes from the amount's own text, not from the surrounding layout, so the
    // painter's inherited direction does not affect how sign, digits and currency are arranged.
    painter.setLayoutDirection(moneyTextDirection(text));
    painter.drawText(rect, Qt::AlignCenter, text);
    painter.restore();
}

QSize BalanceChip::sizeHint() const
{
    return balanceChipSize(themeOf(this), m_text);
}

void BalanceChip::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paintBalanceChip(painter, QRectF(rect()), themeOf(this), m_amount, m_text);
}

// Returns one widget in either case: a muted zero in emptyCurrency when there are no balances,
// otherwise a box with one chip per currency, in the order of the balances. Stacked puts the chips
// in a column at the trailing side; otherwise they go into a wrapping layout.
QWidget* balanceChips(const OrderedBalances& balances, const QString& emptyCurrency, bool stacked, QWidget* parent)
{
    if (balances.empty()) {
        auto* zero = money(0, emptyCurrency, MoneySize::small, MoneyTone::muted, parent);
        zero->setObjectName(QStringLiteral("balance-chips-empty"));
        return zero;
    }
    auto* box = new QWidget(parent);
    box->setObjectName(QStringLiteral("balance-chips"));
    QLayout* layout = nullptr;
    if (stacked) {
        auto* column = new QVBoxLayout(box);
        column->setSpacing(4);
        column->setAlignment(Qt::AlignTrailing | Qt::AlignVCenter);
        layout = column;
    } else {
        layout = new WrapLayout(box, 4, 4, Qt::AlignTrailing);
    }
    layout->setContentsMargins(0, 0, 0, 0);
    for (const auto& [code, amount] : balances) {
        auto* chip = new BalanceChip(amount, code, box);
        // The alignment argument exists on box layouts but not on QLayout itself, hence the cast.
        // Without the alignment the column would decide each chip's place across its full width.
        if (auto* column = qobject_cast<QVBoxLayout*>(layout))
            column->addWidget(chip, 0, Qt::AlignTrailing);
        else
            layout->addWidget(chip);
    }
    return box;
}

StatusTone standingTone(CustomerStanding standing)
{
    switch (standing) {
    case CustomerStanding::settled:
        return StatusTone::ok;
    case CustomerStanding::inCredit:
        return StatusTone::info;
    case CustomerStanding::open:
        return StatusTone::warn;
    case CustomerStanding::overLimit:
        return StatusTone::danger;
    }
    return StatusTone::ok;
}

// Takes the words from the context's catalogue; a value outside the enumerators gives a null
// string, where standingTone falls back to ok.
QString standingText(const QWidget* context, CustomerStanding standing)
{
    const AppLocalizations t = catalogueOf(context);
    switch (standing) {
    case CustomerStanding::settled:
        return t.customersSettled();
    case CustomerStanding::inCredit:
        return t.customersInCredit();
    case CustomerStanding::open:
        return t.commonPaymentStatusOpen();
    case CustomerStanding::overLimit:
        return t.customersOverLimit();
    }
    return {};
}

StatusBadge* standingBadge(CustomerStanding standing, QWidget* parent)
{
    auto* badge = new StatusBadge(standingTone(standing), standingText(parent, standing), std::nullopt, parent);
    badge->setObjectName(QStringLiteral("standing-badge"));
    return badge;
}

QString toString(SegmentPosition position)
{
    switch (position) {
    case SegmentPosition::first:
        return QStringLiteral("SegmentPosition.first");
    case SegmentPosition::middle:
        return QStringLiteral("SegmentPosition.middle");
    case SegmentPosition::last:
        return QStringLiteral("SegmentPosition.last");
    case SegmentPosition::only:
        return QStringLiteral("SegmentPosition.only");
    }
    return {};
}

// The count is tested first, because the single entry of a list also has index 0 and would
// otherwise count as first and lose its round bottom. With a count of 3, the indices 0, 1 and 2
// give first, middle and last.
SegmentPosition segmentPositionOf(int index, int count)
{
    if (count <= 1)
        return SegmentPosition::only;
    if (index == 0)
        return SegmentPosition::first;
    return index == count - 1 ? SegmentPosition::last : SegmentPosition::middle;
}

namespace {

constexpr std::chrono::milliseconds kSegmentShapeChange(200);

bool roundTop(SegmentPosition position)
{
    return position == SegmentPosition::first || position == SegmentPosition::only;
}

bool roundBottom(SegmentPosition position)
{
    return position == SegmentPosition::last || position == SegmentPosition::only;
}

} // namespace

// Both radii start at the value for the given position. The content, which may be null, becomes a
// child of the segment. Without a tap handler the segment gets no pointing cursor, focus policy or
// button description.
CardSegment::CardSegment(SegmentPosition position, std::function<void()> onTap, QWidget* content, QWidget* parent)
    : QWidget(parent)
    , m_position(position)
    , m_onTap(std::move(onTap))
    , m_top(new MotionValue(
          *this, kSegmentShapeChange, QEasingCurve::InOutCubic, roundTop(position) ? kSegmentRadius : 0))
    , m_bottom(new MotionValue(
          *this, kSegmentShapeChange, QEasingCurve::InOutCubic, roundBottom(position) ? kSegmentRadius : 0))
{
    auto* layout = new QVBoxLayout(this);
    // The bottom pixel is left free for the divider that paintEvent draws there, so the content
    // does not cover it.
    layout->setContentsMargins(0, 0, 0, hasDivider() ? 1 : 0);
    if (content) {
        content->setParent(this);
        layout->addWidget(content);
    }
    if (m_onTap) {
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
        setAccessibleDescription(QStringLiteral("button"));
    }
}

// The margin follows the position at once, while the corners get new targets and paintEvent reads
// their current values. An unchanged position returns early, so calling this for every segment
// after a list change is cheap.
void CardSegment::setPosition(SegmentPosition position)
{
    if (position == m_position)
        return;
    m_position = position;
    layout()->setContentsMargins(0, 0, 0, hasDivider() ? 1 : 0);
    m_top->setTarget(roundTop(position) ? kSegmentRadius : 0);
    m_bottom->setTarget(roundBottom(position) ? kSegmentRadius : 0);
    update();
}

double CardSegment::topRadius() const
{
    return m_top->value();
}

double CardSegment::bottomRadius() const
{
    return m_bottom->value();
}

// Traces the outline clockwise from the left edge just below the top corner. Qt counts angles
// anticlockwise, so each corner sweeps by -90. A radius of zero skips its arcs and leaves a square
// corner.
QPainterPath cardSegmentShape(const QRectF& r, double topRadius, double bottomRadius)
{
    // Half the height is the limit, so that the top and bottom arcs on one side cannot overlap: a
    // radius of 16 on a height of 20 becomes 10.
    const double top = std::min(topRadius, r.height() / 2);
    const double bottom = std::min(bottomRadius, r.height() / 2);
    QPainterPath shape;
    shape.moveTo(r.left(), r.top() + top);
    if (top > 0)
        shape.arcTo(QRectF(r.left(), r.top(), top * 2, top * 2), 180, -90);
    shape.lineTo(r.right() - top, r.top());
    if (top > 0)
        shape.arcTo(QRectF(r.right() - top * 2, r.top(), top * 2, top * 2), 90, -90);
    shape.lineTo(r.right(), r.bottom() - bottom);
    if (bottom > 0)
        shape.arcTo(QRectF(r.right() - bottom * 2, r.bottom() - bottom * 2, bottom * 2, bottom * 2), 0, -90);
    shape.lineTo(r.left() + bottom, r.bottom());
    if (bottom > 0)
        shape.arcTo(QRectF(r.left(), r.bottom() - bottom * 2, bottom * 2, bottom * 2), 270, -90);
    shape.closeSubpath();
    return shape;
}

void CardSegment::paintEvent(QPaintEvent*)
{
    const TarlexPalette& palette = paletteOf(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF r = rect();
    const QPainterPath shape = cardSegmentShape(r, m_top->value(), m_bottom->value());
    painter.fillPath(shape, palette.card);
    // Hover and keyboard focus share one faint tint, laid over the card colour and only on
    // segments that can be tapped.
    if (m_onTap && (underMouse() || hasFocus()))
        painter.fillPath(shape, withAlpha(palette.foreground, 0.04));
    if (hasDivider())
        painter.fillRect(QRectF(r.left(), r.bottom() - 1, r.width(), 1), palette.border);
}

// A release outside the segment does not count, so a press can be cancelled by dragging away.
// Events not used here go to the base class, which lets them travel on to the parent.
void CardSegment::mouseReleaseEvent(QMouseEvent* event)
{
    if (m_onTap && rect().contains(event->position().toPoint()))
        m_onTap();
    else
        QWidget::mouseReleaseEvent(event);
}

void CardSegment::keyPressEvent(QKeyEvent* event)
{
    if (m_onTap && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space))
        m_onTap();
    else
        QWidget::keyPressEvent(event);
}

namespace {

// A layout's margins stay where they are set whatever the direction: the cell moves its gap
// to the end side when the direction changes, so that a header stands over the painted rows.
class TableCell final : public QWidget {
public:
    // A cell's gap after its content: 24 after an amount, 12 after anything else.
    TableCell(bool amount, QWidget* parent)
        : TableCell(0, amount ? 24 : 12, 0, parent)
    {
    }
    // A table line: `start` and `end` at its sides, `vertical` above and below.
    TableCell(int start, int end, int vertical, QWidget* parent)
        : QWidget(parent)
        , m_start(start)
        , m_end(end)
        , m_vertical(vertical)
    {
        // The layout installs itself on the widget, and placeGap needs it there, so this line
        // comes first.
        new QHBoxLayout(this);
        placeGap();
    }

protected:
    void changeEvent(QEvent* event) override
    {
        if (event->type() == QEvent::LayoutDirectionChange)
            placeGap();
        QWidget::changeEvent(event);
    }

private:
    // Translates start and end into left and right. A table line with 16 at the start and 8 at the
    // end gets left 16 and right 8, or left 8 and right 16 when the direction is right to left.
    void placeGap()
    {
        if (layoutDirection() == Qt::RightToLeft)
            layout()->setContentsMargins(m_end, m_vertical, m_start, m_vertical);
        else
            layout()->setContentsMargins(m_start, m_vertical, m_end, m_vertical);
    }

    int m_start;
    int m_end;
    int m_vertical;
};

} // namespace

// Wraps the content in a cell and makes it the cell's child. The flex value goes into the size
// policy as horizontal stretch, so the row's layout can divide its width by it. Amounts stand at
// the trailing side and everything else at the leading side.
QWidget* tableCellBox(int flex, bool amount, QWidget* content, QWidget* parent)
{
    auto* cell = new TableCell(amount, parent);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHorizontalStretch(flex);
    cell->setSizePolicy(policy);
    // The gap follows the reading direction: after the content is the end side.
    content->setParent(cell);
    cell->layout()->addWidget(content);
    cell->layout()->setAlignment(content, (amount ? Qt::AlignTrailing : Qt::AlignLeading) | Qt::AlignVCenter);
    return cell;
}

// The caller adds cells through the returned widget's layout. Its spacing is zero because each
// cell already carries its own gap, and extra spacing would shift the columns.
QWidget* tableRowFrame(int minHeight, QWidget* parent)
{
    auto* frame = new TableCell(16, 8, 8, parent);
    frame->setMinimumHeight(minHeight);
    frame->layout()->setSpacing(0);
    return frame;
}

QWidget* tableHeaderText(const QString& text, QWidget* parent)
{
    const TarlexTheme& theme = themeOf(parent);
    QLabel* label = plainTextLabel(text, theme.text().labelLarge.withColor(theme.palette().mutedForeground), parent);
    // A header stays on one line however narrow its column is; the tooltip keeps the full text
    // within reach.
    label->setWordWrap(false);
    label->setToolTip(text);
    return label;
}

} // namespace tarlex::ui
