/*
 * Paints the customer's page straight from the current DisplayState, without child widgets.
 * setState stores a changed state and asks for a repaint; paintEvent then makes a short-lived
 * Painter, which picks the off, idle, thanks or sale page and draws it. Positions are worked out
 * as if the page read left to right, and visual mirrors them at the last moment. Each text drawn
 * is also recorded in m_drawn with its final rectangle, and the decoded logo is kept between
 * paints.
 */
#include "features/customer_display/view/customer_display_view.h"

#include "core/money/format.h"
#include "l10n/l10n.h"
#include "ui/catalogue.h"
#include "ui/tarlex_theme.h"
#include "ui/text_lines.h"
#include "ui/theme_scope.h"

#include <QFileInfo>
#include <QImageReader>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace tarlex::customer_display {

namespace {

// A logo is drawn at most this large; a bigger file is decoded scaled down.
constexpr int kLogoDecodeMax = 1024;

// Logical sides: start is the left in a left-to-right page and the right in a right-to-left one.
enum class Align { start, end, center };

// A quantity or an amount kept in its own left-to-right order inside the line it stands in.
QString isolated(const QString& text)
{
    // U+2066 opens a left-to-right isolate and U+2069 closes it. Both are needed: an unclosed
    // isolate would run on over the text that follows.
    return QChar(0x2066) + text + QChar(0x2069);
}

// Rounds to whole pixels and keeps at least 1, since QFont does not accept a pixel size of zero or
// less.
QFont fontOf(const QWidget& widget, double pixels, int weight)
{
    QFont font = ui::themeOf(&widget).defaultFont();
    font.setPixelSize(std::max(1, static_cast<int>(std::lround(pixels))));
    font.setWeight(static_cast<QFont::Weight>(weight));
    return font;
}

} // namespace

SaleLayout saleLayoutFor(const QSizeF& available)
{
    const double width = available.width();
    const double height = available.height();
    const bool wide = width >= 900 || width > 1.2 * height;
    const double scale = std::clamp(std::min(width, height) / 600.0, 0.6, 1.6);
    return { wide, scale };
}

// The order of the tests decides: off wins over any phase, and a mode other than prices gives the
// idle page even in the middle of a sale. Just the prices mode lets the phase name through.
QString displayPageOf(const DisplayState& state)
{
    if (state.mode == DisplayMode::off)
        return QStringLiteral("off");
    if (state.mode != DisplayMode::prices || state.phase == DisplayPhase::idle)
        return QStringLiteral("idle");
    return displayPhaseName(state.phase);
}

// Takes two UTF-16 units when the name starts with a surrogate pair, so that a character outside
// the basic plane is not cut in half. A blank name gives an empty string, which leaves the idle
// tile without a letter.
QString storeInitial(const QString& storeName)
{
    const QString trimmed = storeName.trimmed();
    if (trimmed.isEmpty())
        return {};
    const qsizetype length = trimmed.front().isHighSurrogate() && trimmed.size() > 1 ? 2 : 1;
    return trimmed.left(length).toUpper();
}

// Draws one page; every rectangle is worked out left to right and mirrored on the way to
// the painter when the page reads right to left.
class CustomerDisplayView::Painter {
public:
    // Reads theme, texts, direction and width once, so a Painter is good for one paint and must
    // not outlive the view or the QPainter.
    Painter(CustomerDisplayView& view, QPainter& painter)
        : m_view(view)
        , m_p(painter)
        , m_theme(ui::themeOf(&view))
        , m_palette(m_theme.palette())
        , m_texts(ui::catalogueOf(&view))
        , m_rtl(view.layoutDirection() == Qt::RightToLeft)
        , m_width(view.width())
    {
    }

    void paint()
    {
        const QRectF all(0, 0, m_view.width(), m_view.height());
        // Filled before the off page returns, because the widget is marked as painting all its
        // pixels itself and would otherwise keep old content.
        m_p.fillRect(all, m_palette.background);
        const QString page = displayPageOf(m_view.m_state);
        if (page == u"off")
            return;
        // Phases other than thanks share the sale page, where the paying phase changes the label
        // above the total.
        if (page == u"idle")
            idle(all);
        else if (page == u"thanks")
            thanks(all);
        else
            sale(all);
    }

private:
    // In a right-to-left view 1280 wide, a box from x 20 to 68 moves to 1280 - 68 = 1212 and keeps
    // its width. Apply it once per rectangle: a second pass would put it back.
    QRectF visual(const QRectF& r) const
    {
        return m_rtl ? QRectF(m_width - r.right(), r.top(), r.width(), r.height()) : r;
    }

    Qt::Alignment alignmentOf(Align align) const
    {
        if (align == Align::center)
            return Qt::AlignHCenter;
        // A left-to-right amount inside a right-to-left page still stands at the page's start.
        // Sides are worked out here, so the text's own direction must not mirror them again.
        const bool left = (align == Align::start) != m_rtl;
        // Start in a right-to-left page gives true != true, so the right side; end gives false !=
        // true, so the left.
        return (left ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignAbsolute;
    }

    // Draws `text` inside the logical rectangle; amounts and quantities (`ltr`) always read
    // left to right.
    QRectF text(const QRectF& rect, const QString& text, const QFont& font, const QColor& color, Align align,
        bool ltr = false, const QString& key = {})
    {
        // Font, pen and direction are restored after the call, so one text can't affect the next.
        m_p.save();
        m_p.setFont(font);
        m_p.setPen(color);
        m_p.setLayoutDirection(ltr ? Qt::LeftToRight : (m_rtl ? Qt::RightToLeft : Qt::LeftToRight));
        const QRectF target = visual(rect);
        int flags = static_cast<int>(alignmentOf(align) | Qt::AlignVCenter) | Qt::TextSingleLine;
        flags |= ltr || !m_rtl ? Qt::TextForceLeftToRight : Qt::TextForceRightToLeft;
        m_p.drawText(target, flags, text);
        m_p.restore();
        // Recorded after mirroring, and also for lines that the list's clip hides.
        m_view.m_drawn.push_back({ key, text, target });
        return target;
    }

    QString money(int64_t amount) const { return formatMoney(amount, m_view.m_state.currency, m_view.m_state.locale); }

    void roundedBox(const QRectF& rect, double radius, const QColor& color)
    {
        m_p.save();
        m_p.setRenderHint(QPainter::Antialiasing);
        m_p.setPen(Qt::NoPen);
        m_p.setBrush(color);
        m_p.drawRoundedRect(visual(rect), radius, radius);
        m_p.restore();
    }

    // The image scaled to fit `box`, centred in it.
    void image(const QImage& img, const QRectF& box)
    {
        // Keeps the aspect ratio: a 200 × 100 picture in a 48 × 48 box is drawn 48 × 24, with 12
        // free above and below. Smaller pictures are enlarged the same way.
        QSizeF size = img.size();
        size.scale(box.size(), Qt::KeepAspectRatio);
        const QRectF target(
            box.center().x() - size.width() / 2, box.center().y() - size.height() / 2, size.width(), size.height());
        m_p.save();
        m_p.setRenderHint(QPainter::SmoothPixmapTransform);
        m_p.drawImage(visual(target), img);
        m_p.restore();
    }

    // Centres the logo, or a tile with the store's initial, together with the name as one block.
    // On 1280 × 720 the area is 1232 × 672, so s is 672, the tile about 302 and the box around a
    // logo about 343.
    void idle(const QRectF& all)
    {
        const QRectF area = all.adjusted(24, 24, -24, -24);
        const double s = std::min(area.width(), area.height());
        const double tile = 0.45 * s;
        const DisplayStore& store = m_view.m_state.store;
        const QImage* logo = m_view.logo();
        const double margin = 0.03 * s;
        const double boxSide = logo ? tile + 2 * margin : tile;
        const QFont nameFont = fontOf(m_view, std::clamp(0.06 * s, 18.0, 56.0), 600);
        const double nameHeight = QFontMetricsF(nameFont).height();
        const double gap = 0.05 * s;
        const double top = area.center().y() - (boxSide + gap + nameHeight) / 2;
        const QRectF box(area.center().x() - boxSide / 2, top, boxSide, boxSide);
        if (logo) {
            // White in dark themes too, so a logo is drawn on the same ground whatever the theme.
            roundedBox(box, 0.05 * s, Qt::white);
            image(*logo, box.adjusted(margin, margin, -margin, -margin));
        } else {
            roundedBox(box, 0.12 * tile, m_palette.primary);
            text(box, storeInitial(store.name), fontOf(m_view, 0.5 * tile, 700), m_palette.primaryForeground,
                Align::center);
        }
        const QRectF nameRect(area.left(), box.bottom() + gap, area.width(), nameHeight);
        text(nameRect, QFontMetricsF(nameFont).elidedText(store.name, Qt::ElideRight, nameRect.width()), nameFont,
            m_palette.foreground, Align::center);
    }

    // The bar across the top: the logo in a small white box, then the store's name.
    double header(const QRectF& all)
    {
        // The bar's height does not follow the layout scale. The return value is where the page
        // body begins, and both the sale and the thanks page build on it.
        const double height = 72;
        const QRectF bar(all.left(), all.top(), all.width(), height);
        double x = bar.left() + 20;
        if (const QImage* logo = m_view.logo()) {
            const QRectF box(x, bar.center().y() - 24, 48, 48);
            roundedBox(box, 12, Qt::white);
            image(*logo, box.adjusted(4, 4, -4, -4));
            // The name starts at 80 after a logo (20 + 48 + 12) and at 20 without one.
            x = box.right() + 12;
        }
        const QFont font = fontOf(m_view, 22, 600);
        const QRectF nameRect(x, bar.top(), bar.right() - 20 - x, height);
        text(nameRect, QFontMetricsF(font).elidedText(m_view.m_state.store.name, Qt::ElideRight, nameRect.width()),
            font, m_palette.foreground, Align::start);
        m_p.fillRect(visual(QRectF(bar.left(), bar.bottom() - 1, bar.width(), 1)), m_palette.border);
        return bar.bottom();
    }

    // In the wide layout the panel takes 38 % of the width, about 486 of 1280, and the full body
    // height. Otherwise it lies at the bottom with the height its content needs, and the list gets
    // what remains.
    void sale(const QRectF& all)
    {
        const SaleLayout layout = saleLayoutFor(all.size());
        const double f = layout.scale;
        const double top = header(all);
        const QRectF body(all.left(), top, all.width(), all.bottom() - top);
        QRectF listArea;
        QRectF panel;
        if (layout.wide) {
            const double panelWidth = 0.38 * all.width();
            listArea = QRectF(body.left(), body.top(), body.width() - panelWidth, body.height());
            panel = QRectF(listArea.right(), body.top(), panelWidth, body.height());
        } else {
            const double panelHeight = totalPanelHeight(f);
            panel = QRectF(body.left(), body.bottom() - panelHeight, body.width(), panelHeight);
            listArea = QRectF(body.left(), body.top(), body.width(), body.height() - panelHeight);
        }
        items(listArea.adjusted(16, 12, -16, -12), f);
        totalPanel(panel, f);
    }

    // The 16 is padding, 8 above and 8 below, with room for two name lines and one detail line.
    double rowHeight(double base) const
    {
        return 16 + 2 * QFontMetricsF(fontOf(m_view, base, 500)).height()
            + QFontMetricsF(fontOf(m_view, 0.72 * base, 400)).height();
    }

    // The lines from the top; when they do not fit, the list stands scrolled to its end so
    // that the newest line is in view.
    void items(const QRectF& area, double f)
    {
        const DisplayState& state = m_view.m_state;
        const double base = 20 * f;
        const QFont nameFont = fontOf(m_view, base, 500);
        const QFont detailFont = fontOf(m_view, 0.72 * base, 400);
        const QFont totalFont = fontOf(m_view, base, 600);
        const QFontMetricsF nameMetrics(nameFont);
        const QFontMetricsF detailMetrics(detailFont);
        struct Row {
            QStringList name;
            double height;
        };
        // A first pass wraps the names and adds up the heights, because the scroll offset has to
        // be known before the first row is drawn.
        std::vector<Row> rows;
        double contentHeight = 0;
        const double moreHeight = state.more > 0 ? detailMetrics.height() + 12 : 0;
        contentHeight += moreHeight;
        for (const DisplayLine& line : state.lines) {
            const QString total = money(line.totalMinor);
            const double totalWidth = QFontMetricsF(totalFont).horizontalAdvance(total);
            const double nameWidth = std::max(40.0, area.width() - totalWidth - 36);
            // An unnamed line keeps the room of one name line.
            Row row { ui::wrappedTextLines(line.name, nameFont, nameWidth, 2), 0 };
            if (row.name.isEmpty())
                row.name.append(QString());
            // The 16 matches the inset of 8 at top and bottom used when the row is drawn; change
            // both together.
            row.height = 16 + row.name.size() * nameMetrics.height() + detailMetrics.height();
            contentHeight += row.height;
            rows.push_back(std::move(row));
        }
        // With 700 of content in an area 500 high, the offset is 200: the first row starts 200
        // above the area and the last one ends exactly at its bottom. Content that fits gives 0
        // and starts at the top.
        const double offset = std::max(0.0, contentHeight - area.height());
        m_p.save();
        // Without the clip, rows scrolled off the top would be painted over the header.
        m_p.setClipRect(visual(area));
        double y = area.top() - offset;
        if (state.more > 0) {
            text(QRectF(area.left() + 12, y, area.width() - 24, moreHeight),
                m_texts.customerDisplayMoreLines(state.more), detailFont, m_palette.mutedForeground, Align::start);
            y += moreHeight;
        }
        for (size_t i = 0; i < state.lines.size(); ++i) {
            const DisplayLine& line = state.lines[i];
            const Row& row = rows[i];
            const QRectF rowRect(area.left(), y, area.width(), row.height);
            // The last line gets a tinted background as the newest one.
            if (i + 1 == state.lines.size()) {
                QColor highlight = m_palette.primary;
                highlight.setAlphaF(0.12);
                roundedBox(rowRect, 6, highlight);
            }
            const QString total = money(line.totalMinor);
            const double totalWidth = QFontMetricsF(totalFont).horizontalAdvance(total) + 4;
            const QRectF inner = rowRect.adjusted(12, 8, -12, -8);
            double lineY = inner.top();
            for (const QString& part : row.name) {
                text(QRectF(inner.left(), lineY, inner.width() - totalWidth - 12, nameMetrics.height()), part, nameFont,
                    m_palette.foreground, Align::start);
                lineY += nameMetrics.height();
            }
            // The isolates keep a right-to-left unit in the quantity from changing places with the
            // price.
            text(QRectF(inner.left(), lineY, inner.width() - totalWidth - 12, detailMetrics.height()),
                isolated(line.qtyText) + QStringLiteral(" × ") + isolated(money(line.unitPriceMinor)), detailFont,
                m_palette.mutedForeground, Align::start, true);
            text(QRectF(inner.right() - totalWidth, inner.top(), totalWidth, nameMetrics.height()), total, totalFont,
                m_palette.foreground, Align::end, true);
            y += row.height;
        }
        m_p.restore();
    }

    // Has to add up the same parts as totalPanel, with the same fonts: 48 for the two insets of
    // 24, the rows, the gap of 8, the label, the total and the optional second amount. A part
    // added there must be added here, or the narrow layout reserves too little room.
    double totalPanelHeight(double f) const
    {
        const DisplayState& state = m_view.m_state;
        double height = 48;
        height += state.rows.size() * QFontMetricsF(fontOf(m_view, 17 * f, 400)).height();
        height += 8 + QFontMetricsF(fontOf(m_view, 20 * f, 400)).height();
        height += 64 * f * 1.1;
        if (state.secondary)
            height += QFontMetricsF(fontOf(m_view, 22 * f, 400)).height();
        return height;
    }

    void totalPanel(const QRectF& panel, double f)
    {
        const DisplayState& state = m_view.m_state;
        m_p.fillRect(visual(panel), m_palette.card);
        const QRectF inner = panel.adjusted(24, 24, -24, -24);
        const QFont rowFont = fontOf(m_view, 17 * f, 400);
        const QFont labelFont = fontOf(m_view, 20 * f, 400);
        const QFont secondaryFont = fontOf(m_view, 22 * f, 400);
        const QString total = money(state.totalMinor);
        QFont totalFont = fontOf(m_view, 64 * f, 700);
        // Shrunk to the panel's width when the amount is too wide.
        const double natural = QFontMetricsF(totalFont).horizontalAdvance(total);
        // At scale 1.2 the font is 77 pixels; an amount 600 wide in an inner width of 438 gives 77
        // × 438 / 600, cut down to 56. Cutting instead of rounding avoids a size just above the
        // fit.
        if (natural > inner.width() && natural > 0)
            totalFont.setPixelSize(std::max(1, static_cast<int>(totalFont.pixelSize() * inner.width() / natural)));
        const double rowHeight = QFontMetricsF(rowFont).height();
        const double labelHeight = QFontMetricsF(labelFont).height();
        const double totalHeight = std::max(64 * f * 1.1, QFontMetricsF(totalFont).height());
        const double secondaryHeight = state.secondary ? QFontMetricsF(secondaryFont).height() : 0;
        const double content = state.rows.size() * rowHeight + 8 + labelHeight + totalHeight + secondaryHeight;
        // The content sits at the panel's bottom end.
        double y = std::max(inner.top(), inner.bottom() - content);
        for (const DisplayRow& row : state.rows) {
            // A hyphen is drawn as the true minus sign U+2212; other signs are used as they come.
            const QString sign = row.sign == u"-" ? QStringLiteral("\u2212") : row.sign;
            const QString amount = sign + money(row.amountMinor);
            const double amountWidth = QFontMetricsF(rowFont).horizontalAdvance(amount) + 4;
            text(QRectF(inner.left(), y, inner.width() - amountWidth, rowHeight), row.label, rowFont,
                m_palette.mutedForeground, Align::start);
            text(QRectF(inner.right() - amountWidth, y, amountWidth, rowHeight), amount, rowFont,
                m_palette.mutedForeground, Align::end, true);
            y += rowHeight;
        }
        y += 8;
        text(QRectF(inner.left(), y, inner.width(), labelHeight),
            state.phase == DisplayPhase::paying ? m_texts.customerDisplayToPay() : m_texts.customerDisplayTotal(),
            labelFont, m_palette.mutedForeground, Align::start);
        y += labelHeight;
        text(QRectF(inner.left(), y, inner.width(), totalHeight), total, totalFont, m_palette.foreground, Align::start,
            true, QStringLiteral("customer-display-total"));
        y += totalHeight;
        if (state.secondary)
            text(QRectF(inner.left(), y, inner.width(), secondaryHeight), *state.secondary, secondaryFont,
                m_palette.mutedForeground, Align::start, true);
    }

    // Centres the thanks text and the total as one block below the header. A total of zero or less
    // is left out, and the text then stands in the middle alone. The 12 inside totalHeight is the
    // gap between the two, so it is taken off again for the total's own rectangle.
    void thanks(const QRectF& all)
    {
        const DisplayState& state = m_view.m_state;
        const double top = header(all);
        const QRectF body(all.left() + 24, top, all.width() - 48, all.bottom() - top);
        const QFont thanksFont = fontOf(m_view, 56, 700);
        const QFont totalFont = fontOf(m_view, 28, 400);
        const double thanksHeight = QFontMetricsF(thanksFont).height();
        const bool withTotal = state.totalMinor > 0;
        const double totalHeight = withTotal ? 12 + QFontMetricsF(totalFont).height() : 0;
        const double y = body.center().y() - (thanksHeight + totalHeight) / 2;
        text(QRectF(body.left(), y, body.width(), thanksHeight), m_texts.customerDisplayThanks(), thanksFont,
            m_palette.foreground, Align::center, false, QStringLiteral("customer-display-thanks-text"));
        if (withTotal)
            text(QRectF(body.left(), y + thanksHeight + 12, body.width(), totalHeight - 12), money(state.totalMinor),
                totalFont, m_palette.mutedForeground, Align::center, true);
    }

    CustomerDisplayView& m_view;
    QPainter& m_p;
    // Declared before m_palette, which is initialised from it; swapping the two would read an
    // unset reference.
    const ui::TarlexTheme& m_theme;
    const ui::TarlexPalette& m_palette;
    AppLocalizations m_texts;
    bool m_rtl;
    double m_width;
};

CustomerDisplayView::CustomerDisplayView(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("customer-display"));
    // Qt no longer clears the background before a paint, so paint must cover the whole widget.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

// An equal state asks for no repaint; a new one is drawn when Qt next delivers the paint event,
// not inside this call.
void CustomerDisplayView::setState(const DisplayState& state)
{
    if (state == m_state)
        return;
    m_state = state;
    update();
}

// The off page has no key and gives an empty string; the others give names such as
// "customer-display-idle".
QString CustomerDisplayView::pageKey() const
{
    const QString page = displayPageOf(m_state);
    return page == u"off" ? QString() : QStringLiteral("customer-display-") + page;
}

// Decodes when the path changes and otherwise returns the kept image, so a repaint does not read
// the file again. The pointer is good until the next call that sees another path; null means no
// logo or one that could not be read.
const QImage* CustomerDisplayView::logo()
{
    const std::optional<QString>& path = m_state.store.logoFile;
    if (path != m_logoPath) {
        // Remembered before the file is tried, so an unreadable logo is not tried again at each
        // paint.
        m_logoPath = path;
        m_logo.reset();
        if (path && QFileInfo(*path).isFile()) {
            QImageReader reader(*path);
            QSize size = reader.size();
            // A file of 4096 × 2048 is decoded at 1024 × 512. If the reader can't tell the size
            // beforehand, the image is decoded at its full size.
            if (size.isValid() && (size.width() > kLogoDecodeMax || size.height() > kLogoDecodeMax)) {
                size.scale(kLogoDecodeMax, kLogoDecodeMax, Qt::KeepAspectRatio);
                reader.setScaledSize(size);
            }
            QImage image = reader.read();
            if (!image.isNull())
                m_logo = std::move(image);
        }
    }
    return m_logo ? &*m_logo : nullptr;
}

void CustomerDisplayView::paintEvent(QPaintEvent*)
{
    // Emptied first, so that the record holds the texts of the latest paint alone.
    m_drawn.clear();
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    Painter(*this, painter).paint();
}

} // namespace tarlex::customer_display
