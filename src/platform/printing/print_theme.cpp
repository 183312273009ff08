/*
 * Shapes text into paragraphs of known size and draws them, with the fonts, directions and
 * alignments one document needs. PrintTheme turns a document-level wish into concrete settings:
 * style() picks the font, resolve() and prepare() settle direction and text, and layoutText()
 * builds the paragraph and keeps it until dispose(). PrintParagraph does its shaping in the
 * constructor and fixes all its measures there. Measuring and painting must share one resolution,
 * which is why measureDevice() and blankPrintImage() use the same constant.
 */
#include "platform/printing/print_theme.h"

#include "ui/fonts.h"

#include <QImage>
#include <QPainter>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

namespace tarlex::printing {

namespace {

// Serves as "no limit" where a line width has to be given. Lines are aligned within the longest
// line, not within this width, so it never shifts text.
constexpr double kUnboundedWidth = 100000;
// Paragraphs are shaped for, and pages painted on, images of this resolution (96 dpi), so
// that a glyph keeps the size and advance it was measured with.
constexpr int kDotsPerMeter = 3780;

const QString kSans = QStringLiteral("IBM Plex Sans");
const QString kSansArabic = QStringLiteral("IBM Plex Sans Arabic");
const QString kMono = QStringLiteral("IBM Plex Mono");

QPaintDevice* measureDevice()
{
    static QImage device = [] {
        QImage image(1, 1, QImage::Format_RGBA8888);
        image.setDotsPerMeterX(kDotsPerMeter);
        image.setDotsPerMeterY(kDotsPerMeter);
        return image;
    }();
    return &device;
}

// Whole Unicode blocks are tested, so U+061C matches too; hasRtlLetter() takes it out itself,
// while autoDirection() lets it decide for right to left.
bool inRtlBlock(char32_t c)
{
    return (c >= 0x0590 && c <= 0x08FF) || (c >= 0xFB1D && c <= 0xFDFF) || (c >= 0xFE70 && c <= 0xFEFF);
}

bool isMark(QChar c)
{
    return c == QChar(0x200E) || c == QChar(0x200F) || c == QChar(0x061C);
}

template <typename F> void forEachCodePoint(const QString& text, F&& visit)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        char32_t c = text.at(i).unicode();
        // A surrogate pair is visited once as its full code point; a lone surrogate is visited as
        // it is.
        if (text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            c = QChar::surrogateToUcs4(text.at(i), text.at(i + 1));
            ++i;
        }
        if (!visit(c))
            return;
    }
}

} // namespace

bool hasRtlLetter(const QString& text)
{
    bool found = false;
    forEachCodePoint(text, [&found](char32_t c) {
        // The walk ends at the first hit, so the last value assigned is the answer.
        found = c != 0x061C && inRtlBlock(c);
        return !found;
    });
    return found;
}

TextDirection autoDirection(const QString& text, TextDirection fallback)
{
    TextDirection result = fallback;
    forEachCodePoint(text, [&result](char32_t c) {
        // U+200F lies outside the blocks and needs its own test.
        if (c == 0x200F || inRtlBlock(c)) {
            result = TextDirection::rtl;
            return false;
        }
        // Latin, Greek and Cyrillic letters decide for left to right, while digits, spaces and
        // punctuation decide nothing: "12 kg" is settled by the k, and "123" takes the fallback.
        if (c == 0x200E || (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= 0x00C0 && c <= 0x024F)
            || (c >= 0x0370 && c <= 0x052F)) {
            result = TextDirection::ltr;
            return false;
        }
        return true;
    });
    return result;
}

QImage blankPrintImage(int width, int height)
{
    QImage image(width, height, QImage::Format_RGBA8888);
    image.setDotsPerMeterX(kDotsPerMeter);
    image.setDotsPerMeterY(kDotsPerMeter);
    image.fill(Qt::white);
    return image;
}

QPen inkPen(double width)
{
    QPen pen(Qt::black);
    pen.setWidthF(width);
    // Qt's default square cap would lengthen each line by half the pen width at both ends, closing
    // up the gaps between dashes.
    pen.setCapStyle(Qt::FlatCap);
    return pen;
}

void drawRule(QPainter& painter, QPointF offset, double width, double thickness, bool dashed, double dash, double gap)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(inkPen(thickness));
    // A pen is centred on its line, so the line is moved down by half: a rule 2 thick at y 10 is
    // drawn at 11 and covers 10 to 12.
    const double y = offset.y() + thickness / 2;
    if (!dashed) {
        painter.drawLine(QPointF(offset.x(), y), QPointF(offset.x() + width, y));
    } else if (dash + gap > 0) {
        // The last dash is cut at the width: width 10, dash 4 and gap 3 draw 0 to 4 and 7 to 10. A
        // period of zero would never advance the loop, so then nothing is drawn.
        for (double s = 0; s < width; s += dash + gap)
            painter.drawLine(QPointF(offset.x() + s, y), QPointF(offset.x() + std::min(s + dash, width), y));
    }
    painter.restore();
}

PrintParagraph::PrintParagraph(
    const QString& text, const PrintTextStyle& style, TextDirection direction, ParagraphAlign align, double maxWidth)
    : m_layout(std::make_unique<QTextLayout>(text, style.font, measureDevice()))
    , m_direction(direction)
{
    QTextOption option;
    option.setTextDirection(direction == TextDirection::rtl ? Qt::RightToLeft : Qt::LeftToRight);
    // Lines are placed by hand below; inside its line the text starts at the left edge.
    option.setAlignment(Qt::AlignLeft | Qt::AlignAbsolute);
    // A word too long for the line is broken inside rather than running over the edge.
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    option.setUseDesignMetrics(true);
    m_layout->setTextOption(option);
    // Keeps the shaped glyphs, so that paint() need not shape the text again.
    m_layout->setCacheEnabled(true);

    m_layout->beginLayout();
    for (QTextLine line = m_layout->createLine(); line.isValid(); line = m_layout->createLine())
        line.setLineWidth(maxWidth);
    m_layout->endLayout();

    const double lineHeight = style.lineHeight * style.pixelSize;
    // The longest line must be known before any line can be placed, hence a pass of its own.
    for (int i = 0; i < m_layout->lineCount(); ++i)
        m_contentWidth = std::max(m_contentWidth, m_layout->lineAt(i).naturalTextWidth());

    // The extra leading of the line height goes half above and half below the glyphs.
    const bool leftAligned = (align == ParagraphAlign::start) == (direction == TextDirection::ltr);
    for (int i = 0; i < m_layout->lineCount(); ++i) {
        QTextLine line = m_layout->lineAt(i);
        const double free = m_contentWidth - line.naturalTextWidth();
        // The left side is the start of left-to-right text and the end of right-to-left text. With
        // a longest line of 100, a line of 60 sits at 20 when centred and at 40 when
        // right-aligned.
        const double x = align == ParagraphAlign::center ? free / 2 : (leftAligned ? 0 : free);
        // At 20 pixels and a factor of 1.35 a line is 27 high; glyphs taking 23 leave a lead of 2
        // above them. The lead turns negative when the glyphs are taller than the line.
        const double lead = (lineHeight - (line.ascent() + line.descent())) / 2;
        line.setPosition(QPointF(x, i * lineHeight + lead));
        if (i == 0)
            m_baseline = lead + line.ascent();
    }
    // Without any line the baseline comes from the font alone, and the height below still counts
    // one line, so an empty paragraph keeps its row.
    if (m_layout->lineCount() == 0) {
        const QFontMetricsF metrics(style.font, measureDevice());
        m_baseline = (lineHeight - (metrics.ascent() + metrics.descent())) / 2 + metrics.ascent();
    }
    m_height = lineHeight * std::max(1, m_layout->lineCount());

    if (m_layout->lineCount() == 1) {
        m_maxIntrinsicWidth = m_contentWidth;
    } else {
        // Wrapped text is laid out a second time without wrapping to learn its natural width. The
        // widest line counts, as the text may hold line separators of its own.
        QTextLayout single(text, style.font, measureDevice());
        QTextOption noWrap = option;
        noWrap.setWrapMode(QTextOption::NoWrap);
        single.setTextOption(noWrap);
        single.beginLayout();
        for (QTextLine line = single.createLine(); line.isValid(); line = single.createLine()) {
            line.setLineWidth(kUnboundedWidth);
            m_maxIntrinsicWidth = std::max(m_maxIntrinsicWidth, line.naturalTextWidth());
        }
        single.endLayout();
    }
}

// Defined here because the header only declares QTextLayout, and unique_ptr needs the full type to
// delete it.
PrintParagraph::~PrintParagraph() = default;

int PrintParagraph::lineCount() const
{
    return m_layout->lineCount();
}

void PrintParagraph::paint(QPainter& painter, QPointF offset) const
{
    painter.save();
    painter.setPen(Qt::black);
    m_layout->draw(&painter, offset);
    painter.restore();
}

PrintTheme::PrintTheme(PageSpec spec, bool rtl)
    : m_spec(spec)
    , m_rtl(rtl)
    , m_lineHeight(spec.isRoll() ? 1.35 : 1.45)
{
    // The families named in style() must be registered before a font is looked up.
    ui::registerTarlexFonts();
}

PrintTextStyle PrintTheme::style(double delta, int weight, PrintFont font) const
{
    PrintTextStyle style;
    // Points become printer pixels: a base of 9 with delta 1 at 203 dpi gives 10 × 203 / 72, about
    // 28.2.
    style.pixelSize = (m_spec.basePt + delta) * m_spec.dpi / 72;
    style.lineHeight = m_lineHeight;
    QStringList families;
    switch (font) {
    case PrintFont::text:
        // Qt takes each glyph from the first family that has it, so the order decides which face
        // draws digits and punctuation shared by both. Figures use the Latin face first in either
        // direction.
        families = m_rtl ? QStringList { kSansArabic, kSans } : QStringList { kSans, kSansArabic };
        break;
    case PrintFont::numeric:
        families = { kSans, kSansArabic };
        break;
    case PrintFont::mono:
        families = { kMono, kSans, kSansArabic };
        break;
    }
    // The money format's and the dates' direction marks and the isolates: from the face compiled
    // in for them, not from whatever the system has.
    families.append(ui::kMarksFamily);
    families.append(ui::kSymbolsFamily);
    style.font.setFamilies(families);
    // Points at the measuring device's 96 dpi give the wanted pixels, fractions kept.
    style.font.setPointSizeF(style.pixelSize * 72.0 / measureDevice()->logicalDpiY());
    style.font.setWeight(static_cast<QFont::Weight>(std::clamp(weight, 100, 900)));
    style.font.setLetterSpacing(QFont::AbsoluteSpacing, 0);
    style.font.setKerning(true);
    style.font.setHintingPreference(QFont::PreferNoHinting);
    // A preview lays its document out again at each change on the interface thread: one font
    // object a style keeps the engines Qt loaded for it, which fonts made afresh each time
    // would let Qt's cache drop and load again (off the interface thread it is this font).
    style.font = ui::sharedFont(style.font);
    return style;
}

TextDirection PrintTheme::resolve(PDir dir, const QString& text) const
{
    switch (dir) {
    case PDir::doc:
        return docDirection();
    case PDir::ltr:
        return TextDirection::ltr;
    case PDir::auto_:
        return autoDirection(text, docDirection());
    case PDir::signedMoney:
        // The script of the amount decides, not the document: a Latin amount stays left to right
        // in a right-to-left document.
        return hasRtlLetter(text) ? TextDirection::rtl : TextDirection::ltr;
    }
    return docDirection();
}

QString PrintTheme::prepare(PDir dir, const QString& text) const
{
    // A signed amount in Latin script carries the marks of the right-to-left number format;
    // without them it lays out as the plain left-to-right text it is.
    if (dir != PDir::signedMoney || hasRtlLetter(text))
        return text;
    QString out;
    out.reserve(text.size());
    for (QChar c : text) {
        if (!isMark(c))
            out.append(c);
    }
    return out;
}

ParagraphAlign PrintTheme::textAlignFor(PAlign align, TextDirection direction) const
{
    if (align == PAlign::center)
        return ParagraphAlign::center;
    // Translates the document's sides into the paragraph's own. In a right-to-left document,
    // `start` is the right side; for a left-to-right amount that is its `end`, which the paragraph
    // then places at the right.
    const bool same = direction == docDirection();
    if (align == PAlign::start)
        return same ? ParagraphAlign::start : ParagraphAlign::end;
    return same ? ParagraphAlign::end : ParagraphAlign::start;
}

std::shared_ptr<const PrintParagraph> PrintTheme::layoutText(const QString& text, const PrintTextStyle& style,
    std::optional<TextDirection> dir, PAlign align, std::optional<double> maxWidth)
{
    const TextDirection direction = dir.value_or(docDirection());
    auto paragraph = std::make_shared<const PrintParagraph>(
        text, style, direction, textAlignFor(align, direction), maxWidth.value_or(kUnboundedWidth));
    m_painters.push_back(paragraph);
    return paragraph;
}

void PrintTheme::dispose()
{
    // Only the theme's own references go; a paragraph still held elsewhere lives on.
    m_painters.clear();
}

} // namespace tarlex::printing
