/*
 * Draws a label plan into a black and white bitmap. renderPlan paints the texts with antialiasing
 * on a white picture, thresholds it to one bit per dot, and only then stamps the barcode and the
 * frame, so their edges never pass through the threshold. Each text goes through drawTextBox,
 * which shrinks it if allowed, wraps it, cuts it with an ellipsis if it is still too long, and
 * centres it. renderLabel plans and draws in one call.
 */
#include "platform/printing/labels/label_renderer.h"

#include "core/labels/label_units.h"
#include "platform/printing/pdf_output.h"
#include "ui/fonts.h"

#include <QCoreApplication>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QTextLayout>
#include <QThread>

#include <memory>

namespace tarlex::labels {

using printing::MonoBitmap;

namespace {

// Shrinking stops here; a text still too wide is then wrapped or cut like any other.
constexpr int kSmallestFitSize = 10;
constexpr double kUnbounded = 1.0e6;

// The Arabic family comes first only for text that contains Arabic; otherwise it stays as a
// fallback. Digits turn font merging off, so no glyph is taken from another font.
QFont fontFor(const TextBox& box, int size)
{
    QFont font;
    if (box.mono) {
        font.setFamilies({ ui::qtFamilyName(ui::kFamilyMono) });
        font.setStyleStrategy(QFont::NoFontMerging);
    } else if (hasLabelArabic(box.text)) {
        font.setFamilies(
            { QStringLiteral("IBM Plex Sans Arabic"), ui::qtFamilyName(ui::kFamilySans), ui::kSymbolsFamily });
    } else {
        font.setFamilies(
            { ui::qtFamilyName(ui::kFamilySans), QStringLiteral("IBM Plex Sans Arabic"), ui::kSymbolsFamily });
    }
    // Qt accepts only pixel sizes above 0.
    font.setPixelSize(std::max(1, size));
    font.setWeight(box.bold ? QFont::Bold : QFont::Medium);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 0);
    return font;
}

QTextOption optionFor(const QString& text, bool wrap)
{
    QTextOption option;
    option.setTextDirection(hasLabelArabic(text) ? Qt::RightToLeft : Qt::LeftToRight);
    option.setAlignment(Qt::AlignHCenter);
    option.setWrapMode(wrap ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::NoWrap);
    option.setUseDesignMetrics(true);
    return option;
}

// The width of the text on one line without a limit.
double singleLineWidth(const QString& text, const QFont& font, QPaintDevice* device)
{
    QTextLayout layout(text, font, device);
    layout.setTextOption(optionFor(text, false));
    layout.beginLayout();
    QTextLine line = layout.createLine();
    double width = 0;
    if (line.isValid()) {
        // The line gets a width no label text reaches, so the natural width is that of the whole
        // text.
        line.setLineWidth(kUnbounded);
        width = line.naturalTextWidth();
    }
    layout.endLayout();
    return width;
}

// Lays the text out in at most `lines` lines of `width`; true when all of it fit.
bool layoutLines(QTextLayout& layout, int width, int lines)
{
    layout.beginLayout();
    int made = 0;
    bool overflow = false;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        // One line more than allowed has been created at this point, which proves that text is
        // left over. The layout keeps that extra line, so callers must limit how many lines they
        // draw.
        if (made == lines) {
            overflow = true;
            break;
        }
        line.setLineWidth(width);
        // Half a dot of tolerance keeps rounding in the text metrics from counting as overflow.
        overflow = overflow || line.naturalTextWidth() > width + 0.5;
        ++made;
    }
    layout.endLayout();
    return !overflow;
}

// The text cut with "…" so that it ends inside its last allowed line.
QString ellipsised(const QTextLayout& layout, const QFont& font, QPaintDevice* device, int width, int lines)
{
    const QString& text = layout.text();
    // Text before the last allowed line stays whole and only the rest is elided. If the second of
    // two lines starts at character 14, the first 14 are kept. With fewer lines than allowed, the
    // whole text is elided to one width.
    const int lastStart = layout.lineCount() >= lines ? layout.lineAt(lines - 1).textStart() : 0;
    const QFontMetricsF metrics(font, device);
    return text.left(lastStart) + metrics.elidedText(text.mid(lastStart), Qt::ElideRight, width);
}

void drawTextBox(QPainter& painter, const TextBox& box, QPaintDevice* device)
{
    int size = box.size;
    QFont font = fontFor(box, size);
    if (box.fit) {
        // The size falls by one dot at a time, and the font is rebuilt so that the next
        // measurement uses it.
        while (size > kSmallestFitSize && singleLineWidth(box.text, font, device) > box.width) {
            font = fontFor(box, --size);
        }
    }
    const int width = std::max(1, box.width);
    const int lines = std::max(1, box.lines);
    auto layout = std::make_unique<QTextLayout>(box.text, font, device);
    layout->setTextOption(optionFor(box.text, true));
    if (!layoutLines(*layout, width, lines)) {
        const QString cut = ellipsised(*layout, font, device, width, lines);
        layout = std::make_unique<QTextLayout>(cut, font, device);
        layout->setTextOption(optionFor(box.text, true));
        layoutLines(*layout, width, lines);
    }
    // The line height is the font size; the glyphs' own height above or below it is shared
    // equally between the top and the bottom of the line.
    for (int i = 0; i < std::min(layout->lineCount(), lines); ++i) {
        QTextLine line = layout->lineAt(i);
        // The lead is negative when the glyphs are taller than the size: at size 20 with 26 dots
        // of ascent and descent, the line moves up by 3.
        const double lead = (size - (line.ascent() + line.descent())) / 2;
        line.setPosition(QPointF(0, i * size + lead));
    }
    // A shrunk text is centred in the height of its planned size: from 40 down to 30 it starts 5
    // dots lower.
    const int top = box.y + static_cast<int>(roundHalfAway((box.size - size) / 2.0));
    painter.setPen(Qt::black);
    for (int i = 0; i < std::min(layout->lineCount(), lines); ++i) {
        layout->lineAt(i).draw(&painter, QPointF(box.x, top));
    }
}

} // namespace

// renderPlan calls this for each label drawn on the application's thread, so it must tolerate
// repeated calls.
void registerLabelFonts()
{
    ui::registerTarlexFonts();
}

RenderedLabel renderPlan(const LabelPlan& plan)
{
    // On the application's thread the fonts are registered here; a worker relies on the
    // caller having done so (the font database is filled on the application's thread).
    if (QCoreApplication::instance() && QThread::currentThread() == QCoreApplication::instance()->thread()) {
        registerLabelFonts();
    }
    // A QImage with a side of 0 is null and cannot be painted on.
    const int width = std::max(1, plan.widthDots);
    const int height = std::max(1, plan.heightDots);
    MonoBitmap bitmap;
    {
        QImage picture(width, height, QImage::Format_ARGB32_Premultiplied);
        picture.fill(Qt::white);
        {
            // The inner block ends the painter before the picture's pixels are read.
            QPainter painter(&picture);
            painter.setRenderHint(QPainter::TextAntialiasing, true);
            for (const TextBox& box : plan.texts) {
                drawTextBox(painter, box, &picture);
            }
        }
        const QByteArray luminance = printing::luminanceFromRgba(printing::imageRgba(picture), width, height);
        bitmap = printing::thresholdToMono(luminance, width, height);
    }
    if (plan.barcode) {
        stampBarcode(bitmap.bytes, bitmap.stride(), *plan.barcode);
    }
    if (plan.border) {
        stampFrame(bitmap.bytes, bitmap.stride(), width, height);
    }
    return { std::move(bitmap), plan.barcodeDropped, plan.barcodeFallback };
}

// Exceptions from planning, such as a kept QR encoder error, pass through to the caller.
RenderedLabel renderLabel(const LabelSettings& settings, const LabelData& data)
{
    return renderPlan(planLabel(settings, data));
}

} // namespace tarlex::labels
