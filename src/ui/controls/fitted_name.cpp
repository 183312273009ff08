#include "ui/controls/fitted_name.h"

#include "ui/fonts.h"

#include <QFontMetrics>
#include <QResizeEvent>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

namespace tarlex::ui {

namespace {

constexpr qreal kLeast = 0.8;

// The fonts a text may take to fit, largest first, down to `least` of the font's size: in
// pixels the few steps fittingPixelSizes gives (each size a font engine of its own), in points
// by twentieths.
QList<QFont> candidates(const QFont& font, qreal least)
{
    QList<QFont> fonts;
    if (font.pixelSize() > 0) {
        for (const int size : fittingPixelSizes(font.pixelSize(), least)) {
            QFont smaller = font;
            smaller.setPixelSize(size);
            fonts.append(sharedFont(smaller));
        }
        return fonts;
    }
    for (qreal scale = 1.0; scale >= least - 0.001; scale -= 0.05) {
        QFont smaller = font;
        smaller.setPointSizeF(std::max(1.0, font.pointSizeF() * scale));
        fonts.append(smaller);
    }
    return fonts;
}

// The lines the text takes at `width`, broken at word boundaries only; none when a word alone
// is wider than the width.
int wrappedLines(const QString& text, const QFont& font, int width)
{
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WordWrap);
    layout.setTextOption(option);
    int lines = 0;
    bool fits = true;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        fits = fits && line.naturalTextWidth() <= width + 0.5;
        ++lines;
    }
    layout.endLayout();
    return fits ? lines : 0;
}

} // namespace

QFont fontToFit(const QFont& font, const QString& text, int width, qreal least)
{
    const QList<QFont> fonts = candidates(font, least);
    for (const QFont& candidate : fonts) {
        if (QFontMetricsF(candidate).horizontalAdvance(text) <= width)
            return candidate;
    }
    return fonts.back();
}

FittedName::FittedName(const QString& name, const QFont& font, int lines, QWidget* parent)
    : QLabel(parent)
    , m_name(name)
    , m_font(font)
    , m_lines(std::max(1, lines))
{
    setTextFormat(Qt::PlainText);
    setFont(font);
    setText(name);
    setAccessibleName(name);
    // The room decides the form, never the form the room.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
}

// The name is drawn in the face of its own script (an Arabic face's lines are taller than a
// Latin one's), so it is measured in that face too.
QSize FittedName::sizeHint() const
{
    const QFontMetrics metrics(fontForText(m_font, m_name));
    return { metrics.horizontalAdvance(m_name) + 2, metrics.lineSpacing() * (wordWrap() ? m_lines : 1) };
}

QSize FittedName::minimumSizeHint() const
{
    return { 0, QFontMetrics(fontForText(font(), m_name)).lineSpacing() * (wordWrap() ? m_lines : 1) };
}

void FittedName::resizeEvent(QResizeEvent* event)
{
    QLabel::resizeEvent(event);
    fit();
}

void FittedName::fit()
{
    const int width = contentsRect().width();
    if (m_fitting || width <= 0)
        return;
    m_fitting = true;
    QFont chosen;
    int lines = 0;
    const QList<QFont> fonts = candidates(m_font, kLeast);
    for (qsizetype i = 0; i < fonts.size() && lines == 0; ++i) {
        chosen = fonts[i];
        const int taken = wrappedLines(m_name, fontForText(chosen, m_name), width);
        if (taken > 0 && taken <= m_lines)
            lines = taken;
    }
    QString shown = m_name;
    QString tip;
    if (lines == 0) {
        shown = QFontMetrics(fontForText(chosen, m_name)).elidedText(m_name, Qt::ElideRight, width);
        tip = m_name;
        lines = 1;
    }
    if (font() != chosen)
        setFont(chosen);
    if (wordWrap() != (lines > 1)) {
        setWordWrap(lines > 1);
        updateGeometry();
    }
    if (text() != shown)
        setText(shown);
    if (toolTip() != tip)
        setToolTip(tip);
    m_fitting = false;
}

} // namespace tarlex::ui
