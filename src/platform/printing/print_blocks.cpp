/*
 * Turns print blocks into atoms, strips with a fixed height and a paint function. The layouts here
 * work in two phases: layout() measures with the theme and converts millimetres to its units, then
 * the paint function draws later from values it captured. Those functions hold copies or shared
 * pointers and not the block or the theme, so an atom can outlive both. The height an atom reports
 * has to match what its paint function draws, since the next strip is placed by it.
 */
#include "platform/printing/print_blocks.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace tarlex::printing {

namespace {

constexpr double kDashMm = 1;
constexpr double kDashGapMm = 0.8;

// Draws a dashed line downwards from top, whose x is the middle of the line's thickness.
void dashedVertical(QPainter& painter, QPointF top, double length, double thickness, double dash, double gap)
{
    painter.save();
    // Antialiasing would blur the edges into grey; switched off, the dashes keep hard edges.
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(inkPen(thickness));
    // A dash and gap of zero would never advance the loop below.
    if (dash + gap > 0) {
        // The last dash is cut at the end of the line: with dash 8, gap 6.4 and length 20 the
        // dashes run from 0 to 8 and from 14.4 to 20.
        for (double s = 0; s < length; s += dash + gap)
            painter.drawLine(QPointF(top.x(), top.y() + s), QPointF(top.x(), top.y() + std::min(s + dash, length)));
    }
    painter.restore();
}

double sumHeights(const std::vector<PrintAtom>& atoms)
{
    double sum = 0;
    for (const PrintAtom& atom : atoms)
        sum += atom.height;
    return sum;
}

} // namespace

std::vector<PrintAtom> layoutBlocks(const PrintBlocks& blocks, PrintTheme& theme, double width)
{
    std::vector<PrintAtom> atoms;
    for (const auto& block : blocks) {
        std::vector<PrintAtom> more = block->layout(theme, width);
        // Atoms are moved because they carry std::function objects that can be costly to copy. A
        // block may return none, such as a blank text, and then takes no room.
        atoms.insert(atoms.end(), std::make_move_iterator(more.begin()), std::make_move_iterator(more.end()));
    }
    return atoms;
}

PText::PText(QString text, PAlign align, double delta, int weight, PrintFont font, PDir dir)
    : text(std::move(text))
    , align(align)
    , delta(delta)
    , weight(weight)
    , font(font)
    , dir(dir)
{
}

std::vector<PrintAtom> PText::layout(PrintTheme& theme, double width) const
{
    // Blank text yields no atom at all, not an empty line; use PGap for deliberate space.
    if (text.trimmed().isEmpty())
        return {};
    // The text's own direction only governs the paragraph inside; which side start and end mean is
    // decided below by the document's direction.
    const TextDirection direction = theme.resolve(dir, text);
    auto paragraph = theme.layoutText(text, theme.style(delta, weight, font), direction, align, width);
    // The room beside the text. With width 200 and content 120 it is 80: start sits at 0, center
    // at 40 and end at 80, and in a right-to-left document start and end swap.
    const double free = width - paragraph->contentWidth();
    double left = 0;
    switch (align) {
    case PAlign::start:
        left = theme.rtl() ? free : 0;
        break;
    case PAlign::center:
        left = free / 2;
        break;
    case PAlign::end:
        left = theme.rtl() ? 0 : free;
        break;
    }
    return { PrintAtom { paragraph->height(),
        [paragraph, left](QPainter& painter, QPointF offset) { paragraph->paint(painter, offset + QPointF(left, 0)); },
        nullptr, false } };
}

PDivider::PDivider(bool dashed, double thicknessMm, double marginMm)
    : dashed(dashed)
    , thicknessMm(thicknessMm)
    , marginMm(marginMm)
{
}

std::vector<PrintAtom> PDivider::layout(PrintTheme& theme, double width) const
{
    const double m = theme.mm(marginMm);
    // Never thinner than one unit, so that a fine rule does not vanish at a low resolution. At 8
    // units per mm, 0.25 mm gives 2; at 3 units it would be 0.75 and becomes 1.
    const double t = std::max(theme.mm(thicknessMm), 1.0);
    const double dash = theme.mm(kDashMm);
    const double gap = theme.mm(kDashGapMm);
    // A local copy, because naming the member inside the [=] lambda would capture this and tie the
    // atom to the block's lifetime.
    const bool isDashed = dashed;
    // The margin counts above and below: 1.5 mm at 8 units per mm is 12, so a rule of 2 makes a
    // strip of 26 with the rule starting at 12.
    return { PrintAtom { 2 * m + t,
        [=](QPainter& painter, QPointF offset) {
            drawRule(painter, offset + QPointF(0, m), width, t, isDashed, dash, gap);
        },
        nullptr, false } };
}

PSignatures::PSignatures(QString startLabel, QString endLabel, double spaceMm)
    : startLabel(std::move(startLabel))
    , endLabel(std::move(endLabel))
    , spaceMm(spaceMm)
{
}

std::vector<PrintAtom> PSignatures::layout(PrintTheme& theme, double width) const
{
    const double gap = theme.mm(3);
    // Two equal columns with the gap between them: width 424 and gap 24 give 200 each, the second
    // starting at 224.
    const double w = (width - gap) / 2;
    const PrintTextStyle labelStyle = theme.style(-1.5);
    auto start = theme.layoutText(startLabel, labelStyle, theme.docDirection(), PAlign::center, w);
    auto end = theme.layoutText(endLabel, labelStyle, theme.docDirection(), PAlign::center, w);
    const double s = theme.mm(spaceMm);
    const double t = std::max(theme.mm(0.25), 1.0);
    const double u = theme.mm(1);
    // The start signature goes to the side where reading begins, so the columns change places in a
    // right-to-left document.
    const double startX = theme.rtl() ? w + gap : 0;
    const double endX = theme.rtl() ? 0 : w + gap;
    // From top to bottom: room for signing, the rule, a small space and the labels. The taller
    // label sets the height, so a wrapped one still fits in the strip.
    return { PrintAtom { s + t + u + std::max(start->height(), end->height()),
        [=](QPainter& painter, QPointF offset) {
            for (const auto& [x, label] : { std::pair { startX, start }, std::pair { endX, end } }) {
                drawRule(painter, offset + QPointF(x, s), w, t);
                label->paint(painter, offset + QPointF(x + (w - label->contentWidth()) / 2, s + t + u));
            }
        },
        nullptr, false } };
}

std::vector<PrintAtom> PRuler::layout(PrintTheme& theme, double width) const
{
    const double t = std::max(theme.mm(0.2), 1.0);
    const double step = theme.mm(1);
    // On a roll the ruler reaches over the side margins, to show the whole printable width.
    const double b = theme.spec().isRoll() ? theme.mm(theme.spec().insets.horizontalMm) : 0;
    const double span = width + 2 * b;
    // Only whole millimetres get a tick: a span of 576 at step 8 gives n = 72, so 73 ticks with
    // the zero.
    const int n = static_cast<int>(std::floor(span / step));
    const PrintTextStyle labelStyle = theme.style(-3, 400, PrintFont::numeric);
    std::vector<std::shared_ptr<const PrintParagraph>> labels;
    // One label for every tenth tick, so index k belongs to tick 10 * k; the paint function below
    // relies on this.
    for (int i = 0; i <= n; i += 10)
        labels.push_back(theme.layoutText(QString::number(i), labelStyle, TextDirection::ltr));
    const double long_ = theme.mm(4);
    const double mid = theme.mm(2.5);
    const double short_ = theme.mm(1.5);
    const double firstHeight = labels.empty() ? 0 : labels.front()->height();
    return { PrintAtom { long_ + firstHeight + theme.mm(1),
        [=](QPainter& painter, QPointF offset) {
            // Shifts the ruler left by the margin that was added to span, so on a roll it paints
            // outside its strip on both sides.
            const QPointF origin = offset - QPointF(b, 0);
            drawRule(painter, origin, n * step, t);
            painter.save();
            painter.setRenderHint(QPainter::Antialiasing, false);
            painter.setPen(inkPen(t));
            for (int i = 0; i <= n; ++i) {
                // Tens get the longest tick, the other fives a middle one and the rest a short
                // one.
                const double length = i % 10 == 0 ? long_ : (i % 5 == 0 ? mid : short_);
                const double x = origin.x() + i * step;
                painter.drawLine(QPointF(x, origin.y()), QPointF(x, origin.y() + length));
            }
            painter.restore();
            for (size_t k = 0; k < labels.size(); ++k) {
                const double tick = static_cast<double>(k) * 10 * step;
                const double labelWidth = labels[k]->contentWidth();
                // Labels are centred under their ticks but kept within the ruler: a label 10 wide
                // at tick 0 would start at -5 and is moved to 0. The inner max keeps the upper
                // bound from falling below the lower one, which std::clamp does not allow.
                const double left = std::clamp(tick - labelWidth / 2, 0.0, std::max(0.0, span - labelWidth));
                labels[k]->paint(painter, origin + QPointF(left, long_));
            }
        },
        nullptr, false } };
}

PBox::PBox(PrintBlocks children, bool dashed, double thicknessMm)
    : children(std::move(children))
    , dashed(dashed)
    , thicknessMm(thicknessMm)
{
}

std::vector<PrintAtom> PBox::layout(PrintTheme& theme, double width) const
{
    const double t = std::max(theme.mm(thicknessMm), 1.0);
    // The frame's thickness is part of the padding, so the children stay inside the line and not
    // just inside the box.
    const double pad = theme.mm(innerSpaceMm) + t;
    const double top = theme.mm(marginMm);
    // Shared, so that copying the paint function copies a pointer and not the children's atoms.
    auto inner = std::make_shared<const std::vector<PrintAtom>>(layoutBlocks(children, theme, width - 2 * pad));
    const double h = sumHeights(*inner) + 2 * pad;
    const double dash = theme.mm(kDashMm);
    const double gap = theme.mm(kDashGapMm);
    const bool isDashed = dashed;
    // The frame and its children become one atom, and the children's own repeat and keep are not
    // passed on. At 8 units per mm, t = 2 and pad = 10, so children 100 high give h = 120, and the
    // margin of 8, which lies only above the box, makes 128.
    return { PrintAtom { top + h,
        [=](QPainter& painter, QPointF offset) {
            const QPointF box = offset + QPointF(0, top);
            if (isDashed) {
                drawRule(painter, box + QPointF(t / 2, 0), width - t, t, true, dash, gap);
                drawRule(painter, box + QPointF(t / 2, h - t), width - t, t, true, dash, gap);
                dashedVertical(painter, box + QPointF(t / 2, t / 2), h - t, t, dash, gap);
                dashedVertical(painter, box + QPointF(width - t / 2, t / 2), h - t, t, dash, gap);
            } else {
                painter.save();
                painter.setRenderHint(QPainter::Antialiasing, false);
                painter.setPen(inkPen(t));
                painter.setBrush(Qt::NoBrush);
                // A pen draws centred on its path, so the rectangle is inset by half the
                // thickness: with t = 2 and width 400 the path runs from 1 to 399 and the ink
                // covers 0 to 400.
                painter.drawRect(QRectF(box + QPointF(t / 2, t / 2), QSizeF(width - t, h - t)));
                painter.restore();
            }
            // Children are stacked in the same order and with the same heights that were summed
            // for h.
            double y = pad;
            for (const PrintAtom& atom : *inner) {
                atom.paint(painter, box + QPointF(pad, y));
                y += atom.height;
            }
        },
        nullptr, false } };
}

PGap::PGap(double heightMm)
    : heightMm(heightMm)
{
}

std::vector<PrintAtom> PGap::layout(PrintTheme& theme, double /*width*/) const
{
    // The paint function does nothing but must exist: PBox calls paint without a check, and an
    // empty std::function would throw.
    return { PrintAtom { theme.mm(heightMm), [](QPainter&, QPointF) {}, nullptr, false } };
}

PLogo::PLogo(PrintLogo logo, double gapMm)
    : logo(std::move(logo))
    , gapMm(gapMm)
{
}

std::vector<PrintAtom> PLogo::layout(PrintTheme& theme, double width) const
{
    const double w = theme.mm(logo.widthMm);
    const double h = theme.mm(logo.heightMm);
    if (w <= 0 || h <= 0 || logo.image.isNull())
        return {};
    // A logo prepared for this resolution is copied dot for dot; a preview at another
    // resolution scales it.
    const bool unscaled = std::abs(w - logo.image.width()) < 0.5;
    // Unscaled drawing centres by the image's real width: an image of 384 dots for a computed
    // width of 384.3 differs by less than half a dot and is drawn 384 wide.
    const double drawnWidth = unscaled ? logo.image.width() : w;
    const double left = (width - drawnWidth) / 2;
    const QImage image = logo.image;
    return { PrintAtom { h + theme.mm(gapMm),
        [=](QPainter& painter, QPointF offset) {
            painter.save();
            painter.setRenderHint(QPainter::Antialiasing, false);
            painter.setRenderHint(QPainter::SmoothPixmapTransform, !unscaled);
            // Copying dot for dot also needs a whole-number position, hence the rounding; a
            // fractional one would bring the dots off the grid.
            if (unscaled)
                painter.drawImage(QPointF(std::round(offset.x() + left), std::round(offset.y())), image);
            else
                painter.drawImage(QRectF(offset + QPointF(left, 0), QSizeF(w, h)), image);
            painter.restore();
        },
        nullptr, false } };
}

} // namespace tarlex::printing
