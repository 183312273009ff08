/*
 * Turns label/value pairs and tables into print atoms, blocks of known height that carry a
 * function to paint themselves later. Both layouts first have the theme measure and shape each
 * text, then fix its position relative to the atom's top left corner, so that painting only adds
 * the offset it is given. A pair becomes one atom, while a table becomes one atom for its header,
 * if it has one, and one for each row. Column widths are settled once per table, before any row is
 * built, which keeps the rows aligned with each other. Right-to-left documents mirror the
 * horizontal positions.
 */
#include "platform/printing/print_blocks.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace tarlex::printing {

namespace {

// A shaped text and its place inside the atom. The shared pointer keeps the paragraph alive inside
// the paint function, which runs after the layout call has returned.
struct Placed {
    std::shared_ptr<const PrintParagraph> paragraph;
    QPointF at;
};

// The list is moved into the paint function, so the atom owns all it needs to draw and can be
// copied or stored. The height is taken as given: it must already cover every placed text.
PrintAtom placedAtom(double height, std::vector<Placed> placed)
{
    return PrintAtom { height,
        [placed = std::move(placed)](QPainter& painter, QPointF offset) {
            for (const Placed& p : placed)
                p.paragraph->paint(painter, offset + p.at);
        },
        nullptr, false };
}

// Left edge of a text inside a column, by the column's alignment in the document's direction.
double xInColumn(PAlign align, bool rtl, double columnWidth, double contentWidth)
{
    // In a column 100 wide, a text 30 wide starts at 70 for `end` and at 0 for `start`;
    // right-to-left swaps these two, and `center` gives 35 either way.
    switch (align) {
    case PAlign::end:
        return rtl ? 0 : columnWidth - contentWidth;
    case PAlign::center:
        return (columnWidth - contentWidth) / 2;
    case PAlign::start:
        return rtl ? columnWidth - contentWidth : 0;
    }
    return 0;
}

} // namespace

PPair::PPair(QString label, QString value, PValue kind, double delta, int weight, std::optional<double> valueDelta)
    : label(std::move(label))
    , value(std::move(value))
    , kind(kind)
    , delta(delta)
    , valueDelta(valueDelta)
    , weight(weight)
{
}

// Shapes label and value separately, then sets them on one line if both fit and one above the
// other if not. The kind of value picks its font and direction; text and time keep the plain font
// and find their direction from the content.
std::vector<PrintAtom> PPair::layout(PrintTheme& theme, double width) const
{
    PrintFont valueFont = PrintFont::text;
    PDir valueDir = PDir::auto_;
    switch (kind) {
    case PValue::money:
        valueFont = PrintFont::numeric;
        valueDir = PDir::ltr;
        break;
    case PValue::signed_:
        valueFont = PrintFont::numeric;
        valueDir = PDir::signedMoney;
        break;
    case PValue::code:
        valueFont = PrintFont::mono;
        valueDir = PDir::ltr;
        break;
    case PValue::text:
    case PValue::time:
        break;
    }
    // `valueDelta` changes the size of the value alone; the label keeps `delta`, and both share
    // the weight.
    const PrintTextStyle valueStyle = theme.style(valueDelta.value_or(delta), weight, valueFont);
    const QString shownValue = theme.prepare(valueDir, value);
    // The direction is resolved from the prepared text, the one that is drawn, not from the raw
    // value.
    const TextDirection direction = theme.resolve(valueDir, shownValue);

    auto labelText = theme.layoutText(label, theme.style(delta, weight), theme.docDirection(), PAlign::start, width);
    // Amounts wrap only when they could not fit at all.
    auto valueText = theme.layoutText(shownValue, valueStyle, direction, PAlign::end,
        kind == PValue::text ? std::optional<double>(width) : std::nullopt);
    // Only values shaped without a width limit can get here with one long line; shaping them again
    // within the width makes them wrap instead of running off the paper.
    if (valueText->contentWidth() > width)
        valueText = theme.layoutText(shownValue, valueStyle, direction, PAlign::end, width);

    const bool rtl = theme.rtl();
    const double labelX = rtl ? width - labelText->contentWidth() : 0;
    const double valueX = rtl ? 0 : width - valueText->contentWidth();
    // The label counts with the width it would need unwrapped, so a label that would have to wrap
    // beside its value gets its own line. With a width of 500, a gap of 16, a label of 300 and a
    // value of 200 the sum is 516, and the value moves below.
    if (labelText->maxIntrinsicWidth() + theme.mm(2) + valueText->contentWidth() > width) {
        return { placedAtom(labelText->height() + valueText->height(),
            { { labelText, QPointF(labelX, 0) }, { valueText, QPointF(valueX, labelText->height()) } }) };
    }
    // Label and value may differ in size, so they are aligned by baseline, not by top. With
    // baselines at 20 and 30 the label moves down by 10; with heights of 26 and 38 the atom is
    // max(36, 38) = 38 high.
    const double d = labelText->alphabeticBaseline();
    const double e = valueText->alphabeticBaseline();
    const double f = std::max(d, e);
    const double height = std::max(f - d + labelText->height(), f - e + valueText->height());
    return { placedAtom(height, { { labelText, QPointF(labelX, f - d) }, { valueText, QPointF(valueX, f - e) } }) };
}

// Shares the width among the columns so that widths and gaps together fill it. Fixed columns take
// the larger of their minimum fraction and their widest measured cell, and flex columns split the
// rest equally. With a width of 300, four columns and gaps of 10, 270 is available; fixed columns
// asking for 200 are scaled to the limit of 180, and a single flex column gets 90.
std::vector<double> PTable::columnWidths(PrintTheme& theme, double width) const
{
    const size_t n = columns.size();
    const double c = theme.mm(1.5);
    std::vector<double> natural(n, 0);
    auto measureCell = [&](size_t i, const PCell& cell, const PrintTextStyle& style) {
        // Cells beyond the last column are ignored, and flex columns need no natural width because
        // they only receive what is left.
        if (i >= n || columns[i].flex)
            return;
        const QString text = theme.prepare(cell.dir, cell.text);
        auto paragraph = theme.layoutText(text, style, theme.resolve(cell.dir, text));
        // Rounding up and adding a pixel leaves slack, so that the same text shaped again within
        // this width does not wrap over a fraction: 41.2 becomes 43.
        natural[i] = std::max(natural[i], std::ceil(paragraph->contentWidth()) + 1);
    };
    for (size_t i = 0; i < header.size(); ++i)
        measureCell(i, header[i], theme.style(headerDelta, headerWeight, header[i].font));
    for (const auto& row : rows) {
        for (size_t i = 0; i < row.size(); ++i) {
            // A cell with `measure` off does not widen its column and wraps inside it instead.
            // Sub-lines are not measured at all.
            if (row[i].measure)
                measureCell(i, row[i], theme.style(0, 400, row[i].font));
        }
    }
    const double available = width - c * (static_cast<double>(n) - 1);
    std::vector<double> widths(n, 0);
    size_t flexCount = 0;
    double sum = 0;
    for (size_t i = 0; i < n; ++i) {
        if (columns[i].flex) {
            ++flexCount;
            continue;
        }
        widths[i] = std::max(columns[i].minFraction * available, natural[i]);
        sum += widths[i];
    }
    // Flex columns (the item names) always keep at least a third of the width.
    const double limit = flexCount > 0 ? available - available / 3 : available;
    double used = sum;
    if (sum > limit) {
        // All fixed columns shrink by the same factor, which may take them below their natural
        // width; their texts then wrap.
        for (double& w : widths)
            w *= limit / sum;
        used = limit;
    }
    if (flexCount > 0) {
        for (size_t i = 0; i < n; ++i) {
            if (columns[i].flex)
                widths[i] = (available - used) / static_cast<double>(flexCount);
        }
    } else if (n > 0) {
        // Without a flex column the last one absorbs the remainder, so an end-aligned last column
        // still reaches the paper's edge.
        widths[n - 1] += available - used;
    }
    return widths;
}

std::vector<PrintAtom> PTable::layout(PrintTheme& theme, double width) const
{
    const double c = theme.mm(1.5);
    // The rule is at least one pixel thick, however low the resolution.
    const double t = std::max(theme.mm(0.2), 1.0);
    const double p = theme.mm(rowPadMm);
    const bool rtl = theme.rtl();
    const std::vector<double> widths = columnWidths(theme, width);
    std::vector<double> starts(widths.size(), 0);
    double s = 0;
    for (size_t i = 0; i < widths.size(); ++i) {
        // `s` runs from the reading edge. Right-to-left, a first column 100 wide in a width of 300
        // starts at 200.
        starts[i] = rtl ? width - s - widths[i] : s;
        s += widths[i] + c;
    }

    // Builds one row or header atom. Cells are paired with columns by index, surplus ones on
    // either side are skipped, and the tallest cell sets the row's height.
    auto rowAtom = [&](const std::vector<PCell>& cells, bool isHeader, bool rule) {
        std::vector<Placed> placed;
        double h = 0;
        for (size_t i = 0; i < columns.size() && i < cells.size(); ++i) {
            const PCell& cell = cells[i];
            const PrintTextStyle style
                = isHeader ? theme.style(headerDelta, headerWeight, cell.font) : theme.style(0, 400, cell.font);
            const QString text = theme.prepare(cell.dir, cell.text);
            auto paragraph = theme.layoutText(text, style, theme.resolve(cell.dir, text), columns[i].align, widths[i]);
            double y = 0;
            placed.push_back({ paragraph,
                QPointF(starts[i] + xInColumn(columns[i].align, rtl, widths[i], paragraph->contentWidth()), y) });
            y += paragraph->height();
            for (const PSub& sub : cell.subs) {
                // An empty sub-line takes no height.
                if (sub.text.isEmpty())
                    continue;
                const QString subText = theme.prepare(sub.dir, sub.text);
                auto line = theme.layoutText(subText, theme.style(-2, 400, sub.font), theme.resolve(sub.dir, subText),
                    columns[i].align, widths[i]);
                placed.push_back({ line,
                    QPointF(starts[i] + xInColumn(columns[i].align, rtl, widths[i], line->contentWidth()), y) });
                y += line->height();
            }
            h = std::max(h, y);
        }
        // With a content height of 40, padding of 6 and a rule of 2, the atom is 54 high and the
        // rule lies at 46; without the rule it is 46 high.
        const double height = h + p + (rule ? t + p : 0);
        return PrintAtom { height,
            [placed = std::move(placed), rule, h, p, t, width](QPainter& painter, QPointF offset) {
                for (const Placed& item : placed)
                    item.paragraph->paint(painter, offset + item.at);
                if (rule)
                    drawRule(painter, offset + QPointF(0, h + p), width, t);
            },
            nullptr, false };
    };

    std::vector<PrintAtom> atoms;
    std::shared_ptr<const PrintAtom> headerAtom;
    if (!header.empty()) {
        PrintAtom atom = rowAtom(header, true, headerRule);
        // A header never ends a page by itself.
        atom.keep = true;
        // Copied after `keep` is set, so the repeated header carries the flag too. All rows share
        // this one copy; without a header their `repeat` stays null.
        headerAtom = std::make_shared<const PrintAtom>(atom);
        atoms.push_back(std::move(atom));
    }
    for (const auto& row : rows) {
        PrintAtom atom = rowAtom(row, false, rowRule);
        atom.repeat = headerAtom;
        atoms.push_back(std::move(atom));
    }
    return atoms;
}

} // namespace tarlex::printing
