/*
 * Builds the styleguide section that shows the theme's colours as labelled swatches, grouped by
 * role. Each swatch is a painted rectangle over its name and a hex value. Plain colours and chart
 * colours print the hex of their own fill, while the status tones pair a background with a
 * foreground and an icon. The colours are read from the palette when the section is built and
 * copied into the swatches.
 */
#include "features/styleguide/view/sections/sections.h"
#include "features/styleguide/view/sg_widgets.h"

#include "ui/controls/state_views.h"
#include "ui/fonts.h"
#include "ui/theme_scope.h"

#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace tarlex::styleguide {

using namespace tarlex::ui;

namespace {

// Writes each channel as two hex digits padded with zero, then raises the case: 255, 128, 10
// becomes #ff800a and then #FF800A. Alpha is left out, so a translucent colour reads the same as
// its opaque one.
QString hexOf(const QColor& color)
{
    return QStringLiteral("#%1%2%3")
        .arg(color.red(), 2, 16, QLatin1Char('0'))
        .arg(color.green(), 2, 16, QLatin1Char('0'))
        .arg(color.blue(), 2, 16, QLatin1Char('0'))
        .toUpper();
}

// The painted part of a swatch. The fill and icon colour are fixed at construction, whereas the
// border is looked up from the palette at each paint.
class Swatch final : public QWidget {
public:
    Swatch(QColor fill, std::optional<char32_t> icon, QColor iconColor, QWidget* parent)
        : QWidget(parent)
        , m_fill(std::move(fill))
        , m_icon(icon)
        , m_iconColor(std::move(iconColor))
    {
        setFixedHeight(56);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        // The half pixel inset puts the centre of the one pixel outline on pixel centres, so the
        // line stays sharp and is not cut off at the widget's edge.
        shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
        painter.fillPath(shape, m_fill);
        // Without an icon the shape gets an outline, which keeps a fill equal to the page
        // background visible. With an icon there is no outline and the glyph is drawn in
        // iconColor.
        if (!m_icon) {
            painter.setPen(QPen(paletteOf(this).border, 1));
            painter.drawPath(shape);
        } else {
            painter.setPen(m_iconColor);
            painter.setFont(iconFont(20));
            painter.drawText(rect(), Qt::AlignCenter, iconText(*m_icon));
        }
    }

private:
    QColor m_fill;
    std::optional<char32_t> m_icon;
    QColor m_iconColor;
};

// fill is what gets painted and shown is the colour whose hex is printed; they differ for the
// status tones. iconColor matters only when an icon is given.
QWidget* swatch(QWidget& parent, const QString& name, const QColor& fill, const QColor& shown,
    std::optional<char32_t> icon = std::nullopt, QColor iconColor = {})
{
    const TarlexTheme& theme = themeOf(&parent);
    auto* box = new QWidget(&parent);
    box->setFixedWidth(156);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(new Swatch(fill, icon, iconColor, box));
    column->addSpacing(4);
    auto* title = new QLabel(name, box);
    title->setTextFormat(Qt::PlainText);
    title->setFont(theme.text().labelMedium.font());
    column->addWidget(title);
    auto* hex = new QLabel(hexOf(shown), box);
    hex->setTextFormat(Qt::PlainText);
    // Takes the monospaced style but at the size of the small label, so the hex values line up
    // digit by digit.
    hex->setFont(theme.data().mono.withSize(theme.text().labelSmall.size).font());
    // The label's palette is copied, changed in one role and set back, which leaves its other
    // colours as they were.
    QPalette palette = hex->palette();
    palette.setColor(QPalette::WindowText, theme.palette().mutedForeground);
    hex->setPalette(palette);
    column->addWidget(hex);
    return box;
}

} // namespace

QWidget* buildColorsSection(QWidget& parent)
{
    const TarlexPalette& p = paletteOf(&parent);
    auto* section = new QWidget(&parent);
    auto* column = new QVBoxLayout(section);
    column->setContentsMargins(0, 0, 0, 0);
    // Turns a caption and a list of names and colours into one block. It adds to column at once,
    // so the order of the calls is the order on the page.
    auto group = [&](const QString& caption, const std::vector<std::pair<const char*, QColor>>& colours) {
        std::vector<QWidget*> items;
        for (const auto& [name, colour] : colours) {
            items.push_back(swatch(*section, QString::fromLatin1(name), colour, colour));
        }
        column->addWidget(sgBlock(*section, caption, sgWrap(*section, items)));
    };
    group(QStringLiteral("surfaces"),
        { { "background", p.background }, { "card", p.card }, { "popover", p.popover }, { "muted", p.muted },
            { "sidebar", p.sidebar }, { "sidebarAccent", p.sidebarAccent } });
    group(QStringLiteral("text"),
        { { "foreground", p.foreground }, { "mutedForeground", p.mutedForeground },
            { "primaryForeground", p.primaryForeground } });
    group(QStringLiteral("brand"),
        { { "primary", p.primary }, { "secondary", p.secondary }, { "accent", p.accent },
            { "destructive", p.destructive }, { "ring", p.ring }, { "border", p.border }, { "input", p.input } });
    std::vector<QWidget*> tones;
    const std::pair<const char*, StatusTone> named[] = { { "ok", StatusTone::ok }, { "warn", StatusTone::warn },
        { "danger", StatusTone::danger }, { "pending", StatusTone::pending }, { "info", StatusTone::info } };
    for (const auto& [name, tone] : named) {
        const StatusColors colours = statusColors(p, tone);
        // The tone's background is painted, its foreground colours the icon, and the hex printed
        // below is that of the foreground.
        tones.push_back(swatch(*section, QString::fromLatin1(name), colours.background, colours.foreground,
            statusToneIcon(tone), colours.foreground));
    }
    column->addWidget(sgBlock(*section, QStringLiteral("status"), sgWrap(*section, tones)));
    std::vector<QWidget*> charts;
    for (size_t i = 0; i < p.chart.size(); ++i) {
        // Names count from one: index 0 is labelled chart1. The loop follows the size of the
        // palette's chart list, but the caption below is fixed text and has to be changed by hand
        // along with it.
        charts.push_back(swatch(*section, QStringLiteral("chart%1").arg(i + 1), p.chart[i], p.chart[i]));
    }
    column->addWidget(sgBlock(*section, QStringLiteral("chart 1–5"), sgWrap(*section, charts)));
    return section;
}

} // namespace tarlex::styleguide
