/*
 * Draws the layout tokens of the theme: spacing as bars, radii and touch sizes as boxes,
 * breakpoints and motion as lines of text. buildSpacingSection stacks these blocks. boxes pairs
 * each TokenBox with a caption made by small and hands the pairs to sgWrap, so they wrap on a
 * narrow page. The figures are written out here and not read from the theme, so a changed token
 * has to be changed here as well.
 */
#include "features/styleguide/view/sections/sections.h"
#include "features/styleguide/view/sg_widgets.h"

#include "ui/responsive.h"
#include "ui/theme_scope.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace tarlex::styleguide {

using namespace tarlex::ui;

namespace {

// A fixed square with rounded corners, drawn at true size so that a 44 px touch target takes up
// exactly 44 px.
class TokenBox final : public QWidget {
public:
    TokenBox(int side, double radius, QWidget* parent)
        : QWidget(parent)
        , m_radius(radius)
    {
        setFixedSize(side, side);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const TarlexPalette& p = paletteOf(this);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        // A 1 px pen is centred on the path, so half of it falls outside. The inset of 0.5 px on
        // each side keeps the whole outline within the widget; without it the outer half would be
        // clipped.
        shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), m_radius, m_radius);
        // The fill goes first, so the full-strength outline lies on top of the tint.
        painter.fillPath(shape, p.tint(p.primary, 0.2));
        painter.setPen(QPen(p.primary, 1));
        painter.drawPath(shape);
    }

private:
    double m_radius;
};

// Makes a caption in the theme's smallest label font. The font is copied when the label is made,
// so the parent must already be under the right theme.
QLabel* small(QWidget& parent, const QString& text)
{
    auto* label = new QLabel(text, &parent);
    label->setTextFormat(Qt::PlainText);
    label->setFont(themeOf(&parent).text().labelSmall.font());
    return label;
}

// Each tuple is side, radius and caption, in that order. Every box gets a holder of its own so
// that sgWrap moves box and caption together.
QWidget* boxes(QWidget& parent, const std::vector<std::tuple<int, double, QString>>& columnsByKind)
{
    std::vector<QWidget*> items;
    for (const auto& [side, radius, caption] : columnsByKind) {
        auto* holder = new QWidget(&parent);
        auto* column = new QVBoxLayout(holder);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(4);
        column->addWidget(new TokenBox(side, radius, holder));
        column->addWidget(small(*holder, caption));
        items.push_back(holder);
    }
    return sgWrap(parent, items);
}

const char* formFactorName(FormFactor f)
{
    switch (f) {
    case FormFactor::compact:
        return "compact";
    case FormFactor::medium:
        return "medium";
    // Leaves the switch for the shared return below, which also covers a value outside the
    // enumeration, so the function never returns null.
    case FormFactor::expanded:
        break;
    }
    return "expanded";
}

} // namespace

QWidget* buildSpacingSection(QWidget& parent)
{
    const TarlexPalette& p = paletteOf(&parent);
    auto* section = new QWidget(&parent);
    auto* column = new QVBoxLayout(section);
    column->setContentsMargins(0, 0, 0, 0);
    auto* lines = new QWidget(section);
    auto* lineColumn = new QVBoxLayout(lines);
    lineColumn->setContentsMargins(0, 0, 0, 0);
    lineColumn->setSpacing(4);
    const std::pair<const char*, int> tokens[] = { { "s1", 4 }, { "s2", 8 }, { "s3", 12 }, { "s4", 16 }, { "s6", 24 },
        { "s8", 32 }, { "s12", 48 }, { "s16", 64 } };
    for (const auto& [name, value] : tokens) {
        auto* row = new QHBoxLayout;
        QLabel* label = small(*lines, QString::fromLatin1(name) + QStringLiteral(" · ") + QString::number(value));
        // The fixed label width makes all bars start at the same offset, so their lengths can be
        // compared.
        label->setFixedWidth(72);
        row->addWidget(label);
        auto* bar = new QWidget(lines);
        // Bars are drawn at three times the token, so small steps can be told apart: s1 is 12 px
        // long, s4 is 48 and s16 is 192.
        bar->setFixedSize(value * 3, 12);
        bar->setAttribute(Qt::WA_StyledBackground);
        // The colour is written into the style sheet as text, so unlike TokenBox a bar keeps it
        // until the section is built again.
        bar->setStyleSheet(QStringLiteral("background: %1").arg(p.primary.name()));
        row->addWidget(bar);
        row->addStretch(1);
        lineColumn->addLayout(row);
    }
    column->addWidget(sgBlock(*section, QStringLiteral("KSpace · 4 px grid"), lines));
    column->addWidget(sgBlock(*section, QStringLiteral("KRadius · 6 / 12"),
        boxes(*section, { { 64, 6, QStringLiteral("sm 6") }, { 64, 12, QStringLiteral("lg 12") } })));
    column->addWidget(sgBlock(*section, QStringLiteral("KTouch · admin 44 / secondary 48 / pos 56"),
        boxes(*section,
            { { 44, 6, QStringLiteral("44") }, { 48, 6, QStringLiteral("48") }, { 56, 6, QStringLiteral("56") } })));
    // The form factor is read once, so the caption names the size class at the time the section
    // was built.
    const QString now = QString::fromLatin1(formFactorName(windowFormFactor(&parent)));
    column->addWidget(sgBlock(*section, QStringLiteral("KBreakpoints"),
        small(*section, QStringLiteral("compact < 600 ≤ medium < 1024 ≤ expanded · now: ") + now)));
    column->addWidget(sgBlock(*section, QStringLiteral("KMotion"),
        small(*section, QStringLiteral("fast 140 ms · base 220 ms · slow 250 ms · scan path: 0 ms"))));
    return section;
}

} // namespace tarlex::styleguide
