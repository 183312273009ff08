/*
 * Shows key figures as cards and arranges the cards in rows that follow the width. The grid
 * creates its tile views once, in its constructor, and afterwards only moves them between row
 * layouts: rowsFor decides the shape and arrange rebuilds the layouts when that shape changes.
 * Each tile is a button that paints its own background and stacks child widgets for the icon,
 * title, value and hint; these let the mouse through, so the tile itself gets the clicks. Title
 * and hint break lines in the same way when measuring as when painting, so the height they ask for
 * matches what they draw.
 */
#include "ui/controls/kpi_tiles.h"

#include "core/format/number.h"
#include "ui/catalogue.h"
#include "ui/controls/ltr_text.h"
#include "ui/fonts.h"
#include "ui/responsive.h"
#include "ui/styled_label.h"
#include "ui/theme_scope.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QResizeEvent>
#include <QTextLayout>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>
#include <vector>

namespace tarlex::ui {

namespace {

// A text of at most `maxLines` lines, the last cut with an ellipsis.
class ClampedText final : public QWidget {
public:
    ClampedText(QString text, ui::TarlexTextStyle style, int maxLines, QWidget* parent)
        : QWidget(parent)
        , m_text(std::move(text))
        , m_style(std::move(style))
        , m_maxLines(maxLines)
    {
        setFont(m_style.font());
        setAccessibleName(m_text);
        setAttribute(Qt::WA_TransparentForMouseEvents);
        // Ignored across lets the layout make the text narrower than its full length, so a long
        // title is cut and a long hint wraps instead of widening the tile.
        QSizePolicy policy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
    }
    const QString& text() const { return m_text; }
    bool hasHeightForWidth() const override { return true; }
    // The page's layout passes ask for the same few widths again and again: each width's height
    // is measured once (the text and the font are the tile's own and change only with a font
    // change, which forgets them).
    int heightForWidth(int width) const override
    {
        const auto known = std::find_if(
            m_heights.begin(), m_heights.end(), [width](const auto& measured) { return measured.first == width; });
        if (known != m_heights.end())
            return known->second;
        // Rounded up so that the last line is not cut: one line of 16.5 asks for 17 pixels, two
        // ask for 33.
        const int height = int(std::ceil(lineCount(width) * lineHeight()));
        // Once eight widths are kept, the one measured first makes room, however recently it was
        // asked for.
        if (m_heights.size() == kHeightsKept)
            m_heights.erase(m_heights.begin());
        m_heights.emplace_back(width, height);
        return height;
    }
    QSize sizeHint() const override
    {
        // The extra pixel makes up for the fraction lost in the cast to int. The height is that at
        // a width of 200; at its real width a layout asks heightForWidth instead.
        if (!m_sizeHint)
            m_sizeHint = QSize(int(QFontMetricsF(font()).horizontalAdvance(m_text)) + 1, heightForWidth(200));
        return *m_sizeHint;
    }
    QSize minimumSizeHint() const override { return { 0, int(std::ceil(lineHeight())) }; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setFont(font());
        painter.setPen(m_style.color);
        const std::vector<QString> shown = lines(width());
        const Qt::Alignment align = Qt::AlignVCenter | ui::startAlignment(layoutDirection());
        for (size_t i = 0; i < shown.size(); ++i)
            painter.drawText(QRectF(0, double(i) * lineHeight(), width(), lineHeight()), align, shown[i]);
    }

    void changeEvent(QEvent* event) override
    {
        // Both caches hold sizes of the old font. They go before QWidget handles the event, since
        // that makes the layout ask for sizes again.
        if (event->type() == QEvent::FontChange) {
            m_heights.clear();
            m_sizeHint.reset();
        }
        QWidget::changeEvent(event);
    }

private:
    static constexpr size_t kHeightsKept = 8;

    // The larger of the two heights wins, so a style with a tight line height cannot cut into the
    // glyphs.
    double lineHeight() const { return std::max(QFontMetricsF(font()).height(), m_style.lineHeight()); }
    // How many lines lines(width) gives, without cutting the last one.
    int lineCount(int width) const
    {
        if (m_text.isEmpty() || width <= 0)
            return 0;
        // A single line stays one line however long the text is, so no text layout is needed.
        if (m_maxLines == 1)
            return 1;
        int count = 0;
        // QTextLayout does not break at a newline, so each paragraph is laid out on its own while
        // the count runs on across them: with a limit of 2, three short paragraphs stop at the
        // second.
        for (const QString& paragraph : m_text.split(QLatin1Char('\n'))) {
            QTextLayout layout(paragraph, font());
            layout.beginLayout();
            for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
                line.setLineWidth(width);
                if (++count == m_maxLines) {
                    layout.endLayout();
                    return count;
                }
            }
            layout.endLayout();
        }
        return count;
    }
    std::vector<QString> lines(int width) const
    {
        std::vector<QString> out;
        if (m_text.isEmpty() || width <= 0)
            return out;
        const QFontMetricsF metrics(font());
        for (const QString& paragraph : m_text.split(QLatin1Char('\n'))) {
            QTextLayout layout(paragraph, font());
            layout.beginLayout();
            for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
                line.setLineWidth(width);
                // The last line allowed takes the rest of its paragraph, not just what fits, so
                // that elidedText can see whether something is left over; a rest that fits comes
                // back unchanged. With a limit of 2 this is reached when one line is already in
                // the list.
                if (int(out.size()) == m_maxLines - 1) {
                    out.push_back(metrics.elidedText(paragraph.mid(line.textStart()), Qt::ElideRight, width));
                    layout.endLayout();
                    return out;
                }
                out.push_back(paragraph.mid(line.textStart(), line.textLength()));
            }
            layout.endLayout();
        }
        return out;
    }

    QString m_text;
    ui::TarlexTextStyle m_style;
    int m_maxLines;
    // Width and height pairs in the order they were measured; mutable because the const size
    // queries fill them.
    mutable std::vector<std::pair<int, int>> m_heights;
    mutable std::optional<QSize> m_sizeHint;
};

} // namespace

KpiTileView::KpiTileView(const KpiTile& tile, QWidget* parent)
    : QAbstractButton(parent)
{
    setObjectName(tile.key);
    setAccessibleName(tile.title);
    const ui::TarlexTheme& theme = ui::themeOf(parent);
    const ui::TarlexPalette& p = theme.palette();
    // Without an action the tile is a plain card: arrow cursor, no keyboard focus and no
    // connection to clicked. The cursor chosen here is also what paintEvent reads to decide on the
    // hover tint.
    const bool tappable = bool(tile.onTap);
    setCursor(tappable ? Qt::PointingHandCursor : Qt::ArrowCursor);
    setFocusPolicy(tappable ? Qt::StrongFocus : Qt::NoFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 14, 16, 14);
    column->setSpacing(4);
    auto* head = new QHBoxLayout;
    head->setSpacing(6);
    QLabel* icon
        = ui::plainTextLabel(ui::iconText(tile.icon), theme.text().labelMedium.withColor(p.mutedForeground), this);
    icon->setFont(ui::iconFont(16));
    icon->setAttribute(Qt::WA_TransparentForMouseEvents);
    head->addWidget(icon);
    auto* title = new ClampedText(tile.title, theme.text().labelMedium.withColor(p.mutedForeground), 1, this);
    title->setObjectName(QStringLiteral("kpi-title"));
    head->addWidget(title, 1);
    column->addLayout(head);
    QWidget* value = nullptr;
    // An amount takes precedence: when money is set, the count is ignored.
    if (tile.value.money) {
        value = new ui::MoneyText(*tile.value.money, this);
        value->setObjectName(QStringLiteral("kpi-money"));
    } else {
        ui::TarlexTextStyle style = theme.data().numeric.withColor(p.foreground).withSize(24).withWeight(600);
        value = new ui::LtrText(tile.value.count, { .style = style, .elide = true }, this);
        value->setObjectName(QStringLiteral("kpi-count"));
    }
    value->setAttribute(Qt::WA_TransparentForMouseEvents);
    column->addWidget(value);
    if (!tile.hint.isEmpty()) {
        auto* hint = new ClampedText(tile.hint, theme.text().bodySmall.withColor(p.mutedForeground), 2, this);
        hint->setObjectName(QStringLiteral("kpi-hint"));
        column->addWidget(hint);
    }
    // Spare height collects at the bottom, so the contents stay at the top when a neighbour in the
    // row is higher.
    column->addStretch(1);
    if (tappable)
        connect(this, &QAbstractButton::clicked, this, tile.onTap);
}

QSize KpiTileView::sizeHint() const
{
    return layout()->sizeHint();
}

QSize KpiTileView::minimumSizeHint() const
{
    return layout()->minimumSize();
}

void KpiTileView::paintEvent(QPaintEvent*)
{
    const ui::TarlexPalette& p = ui::paletteOf(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    // Half a pixel inwards puts the middle of the one-pixel pen on pixel centres, which keeps the
    // straight edges sharp and the whole border inside the widget.
    shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
    const bool hovered = cursor().shape() == Qt::PointingHandCursor && underMouse();
    painter.fillPath(shape, hovered ? p.tint(p.foreground, 0.04) : p.card);
    painter.setPen(QPen(p.border, 1));
    painter.drawPath(shape);
}

// Compact: 5 tiles give 1, 2, 2 and 4 give 2, 2. Wider: 3 give 3, 5 give 4, 1 and 7 give 4, 3. The
// numbers add up to the number of tiles, which arrange relies on when it hands out the views.
std::vector<int> KpiGrid::rowsFor(int tiles, double width)
{
    std::vector<int> rows;
    if (tiles <= 0)
        return rows;
    int left = tiles;
    int columns = std::clamp(tiles, 1, 4);
    if (ui::formFactorOf(width) == ui::FormFactor::compact) {
        columns = 2;
        if (tiles % 2 == 1) {
            rows.push_back(1);
            --left;
        }
    }
    while (left > 0) {
        rows.push_back(std::min(left, columns));
        left -= rows.back();
    }
    return rows;
}

KpiGrid::KpiGrid(const std::vector<KpiTile>& tiles, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("kpi-grid"));
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(12);
    for (const KpiTile& tile : tiles)
        m_views.push_back(new KpiTileView(tile, this));
    // Until the grid gets its own width, the window's tells the shape.
    arrange(parent && parent->window() ? parent->window()->width() : 1024);
}

void KpiGrid::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    arrange(event->size().width());
}

void KpiGrid::arrange(double width)
{
    const std::vector<int> rows = rowsFor(int(m_views.size()), width);
    // Most resizes keep the shape, and the existing layouts then stretch by themselves.
    if (rows == m_rows)
        return;
    m_rows = rows;
    // Deleting a layout item does not delete its widget: the views remain children of the grid and
    // are placed again below, in their old order.
    while (QLayoutItem* item = m_column->takeAt(0)) {
        if (QLayout* row = item->layout()) {
            while (QLayoutItem* inner = row->takeAt(0))
                delete inner;
        }
        delete item;
    }
    size_t next = 0;
    for (int count : rows) {
        auto* row = new QHBoxLayout;
        row->setSpacing(12);
        // Equal stretch shares out the row, so a tile alone in its row gets the full width.
        for (int i = 0; i < count; ++i)
            row->addWidget(m_views[next++], 1);
        m_column->addLayout(row);
    }
}

} // namespace tarlex::ui
