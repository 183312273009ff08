#include "ui/measured_label.h"

#include <QEvent>

#include <algorithm>

namespace tarlex::ui {

namespace {

// A label asked at more widths than this in one state keeps the latest ones.
constexpr std::size_t kMeasuresKept = 12;

} // namespace

MeasuredLabel::MeasuredLabel(const QString& text, QWidget* parent)
    : QLabel(text, parent)
{
}

MeasuredLabel::Inputs MeasuredLabel::inputs() const
{
    return { .text = text(),
        .alignment = int(alignment()) | (wordWrap() ? int(Qt::TextWordWrap) : 0),
        .margin = margin(),
        .indent = indent(),
        .contents = contentsMargins(),
        .minimum = minimumSize(),
        .maximum = maximumSize(),
        .format = int(textFormat()) };
}

void MeasuredLabel::forget() const
{
    m_measures.clear();
    m_fewestLinesHeight.reset();
}

int MeasuredLabel::fewestLinesHeight() const
{
    if (!m_fewestLinesHeight)
        m_fewestLinesHeight = QLabel::heightForWidth(QWIDGETSIZE_MAX);
    return *m_fewestLinesHeight;
}

std::optional<int> MeasuredLabel::known(int width) const
{
    const auto above = std::lower_bound(
        m_measures.begin(), m_measures.end(), width, [](const Measure& m, int w) { return m.width < w; });
    if (above != m_measures.end() && above->width == width)
        return above->height;
    // A negative width asks QLabel for a width of its own choosing, no point of the line below.
    // Plain text broken at spaces never takes more lines at a wider width: between two widths of
    // one height, and past a width that already shows the fewest lines, the height is the same.
    if (width < 0 || textFormat() != Qt::PlainText || above == m_measures.begin())
        return std::nullopt;
    const auto below = std::prev(above);
    if (below->width < 0)
        return std::nullopt;
    if (above != m_measures.end() && above->height == below->height)
        return below->height;
    if (below->height == fewestLinesHeight())
        return below->height;
    return std::nullopt;
}

int MeasuredLabel::heightForWidth(int width) const
{
    Inputs now = inputs();
    if (now != m_measuredFor) {
        forget();
        m_measuredFor = std::move(now);
    }
    if (const std::optional<int> height = known(width))
        return *height;
    const int height = QLabel::heightForWidth(width);
    if (m_measures.size() >= kMeasuresKept)
        m_measures.clear();
    const auto at = std::lower_bound(
        m_measures.begin(), m_measures.end(), width, [](const Measure& m, int w) { return m.width < w; });
    m_measures.insert(at, { width, height });
    return height;
}

void MeasuredLabel::changeEvent(QEvent* event)
{
    // The font decides every line break; a style's polish can change it too.
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        forget();
    QLabel::changeEvent(event);
}

} // namespace tarlex::ui
