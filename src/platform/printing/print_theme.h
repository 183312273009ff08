#pragma once

#include "platform/printing/page_spec.h"

#include <QFont>
#include <QImage>
#include <QPen>
#include <QPointF>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

class QPainter;
class QTextLayout;

namespace tarlex::printing {

enum class PrintFont { text, numeric, mono }; // running text; figures and amounts; codes
enum class PAlign { start, center, end }; // the document's sides, not the text's
enum class PDir { doc, ltr, auto_, signedMoney }; // `auto_` because `auto` is a keyword
enum class PValue { text, money, signed_, time, code };
enum class TextDirection { ltr, rtl };
// A paragraph's own alignment: start and end of its own direction.
enum class ParagraphAlign { start, center, end };

struct PrintTextStyle {
    QFont font;
    double pixelSize = 0;
    double lineHeight = 1;
};

// One shaped paragraph. It is shaped once, when made; painting only draws the glyphs.
class PrintParagraph final {
public:
    PrintParagraph(const QString& text, const PrintTextStyle& style, TextDirection direction, ParagraphAlign align,
        double maxWidth);
    ~PrintParagraph();
    PrintParagraph(const PrintParagraph&) = delete;
    PrintParagraph& operator=(const PrintParagraph&) = delete;

    double height() const { return m_height; }
    double contentWidth() const { return m_contentWidth; } // the longest line
    double maxIntrinsicWidth() const { return m_maxIntrinsicWidth; } // the text on one line
    double alphabeticBaseline() const { return m_baseline; } // from the top to the first baseline
    int lineCount() const;
    TextDirection direction() const { return m_direction; }

    void paint(QPainter& painter, QPointF offset) const;

private:
    std::unique_ptr<QTextLayout> m_layout;
    TextDirection m_direction;
    double m_height = 0;
    double m_contentWidth = 0;
    double m_maxIntrinsicWidth = 0;
    double m_baseline = 0;
};

// The typography and direction rules of one layout; keeps every paragraph it laid out until
// dispose().
class PrintTheme final {
public:
    PrintTheme(PageSpec spec, bool rtl);

    const PageSpec& spec() const { return m_spec; }
    bool rtl() const { return m_rtl; }
    double lineHeight() const { return m_lineHeight; }
    TextDirection docDirection() const { return m_rtl ? TextDirection::rtl : TextDirection::ltr; }

    double mm(double millimetres) const { return m_spec.mm(millimetres); }
    PrintTextStyle style(double delta = 0, int weight = 400, PrintFont font = PrintFont::text) const;
    TextDirection resolve(PDir dir, const QString& text) const;
    QString prepare(PDir dir, const QString& text) const;
    ParagraphAlign textAlignFor(PAlign align, TextDirection direction) const;

    std::shared_ptr<const PrintParagraph> layoutText(const QString& text, const PrintTextStyle& style,
        std::optional<TextDirection> dir = std::nullopt, PAlign align = PAlign::start,
        std::optional<double> maxWidth = std::nullopt);

    void dispose();
    qsizetype paragraphCount() const { return m_painters.size(); }

private:
    PageSpec m_spec;
    bool m_rtl;
    double m_lineHeight;
    std::vector<std::shared_ptr<const PrintParagraph>> m_painters;
};

// Whether the text holds a letter of a right-to-left script (the Arabic letter mark aside).
bool hasRtlLetter(const QString& text);
// The direction of the first strong character, or the fallback when none decides.
TextDirection autoDirection(const QString& text, TextDirection fallback);

// A white image of that size at the resolution paragraphs are shaped at, so that a glyph
// is drawn with the size and advance it was measured with.
QImage blankPrintImage(int width, int height);

// A black pen without anti-aliasing, so that lines fall on whole printer dots.
QPen inkPen(double width);
// A horizontal rule whose top edge is at offset.y; dashed when asked.
void drawRule(QPainter& painter, QPointF offset, double width, double thickness, bool dashed = false, double dash = 0,
    double gap = 0);

} // namespace tarlex::printing
