/*
 * Draws the dashboard's tappable card: a button that lays out its icon disc, texts and chevron
 * once in the constructor and paints only its own rounded background. The texts take their theme
 * colours at construction, while the disc and the background look the palette up at each paint.
 * The disc and the extra element let the mouse through, so a click on them lands on the button and
 * runs the action.
 */
#include "features/home/view/home_status_card.h"

#include "features/home/view/home_cards.h"
#include "ui/fonts.h"
#include "ui/styled_label.h"
#include "ui/theme_scope.h"
#include "ui/typography.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace tarlex::home {

namespace {

// A tinted disc holding an icon, in the colours of a status tone.
class ToneDisc final : public QWidget {
public:
    ToneDisc(char32_t icon, ui::StatusTone tone, QWidget* parent)
        : QWidget(parent)
        , m_icon(icon)
        , m_tone(tone)
    {
        setFixedSize(44, 44);
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        // Looked up at each paint, so the disc follows the palette in force at that moment.
        const ui::StatusColors colors = ui::statusColors(ui::paletteOf(this), m_tone);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(colors.background);
        painter.drawEllipse(rect());
        // The disc is filled with no pen, so it has no outline; the pen is set afterwards because
        // drawText() draws the glyph with it.
        painter.setPen(colors.foreground);
        painter.setFont(ui::iconFont(20));
        painter.drawText(rect(), Qt::AlignCenter, ui::iconText(m_icon));
    }

private:
    char32_t m_icon;
    ui::StatusTone m_tone;
};

} // namespace

// The tone and message are kept for the accessors; message() returns the text even when it is
// empty and no label was made for it.
HomeStatusCard::HomeStatusCard(Options options, QWidget* parent)
    : QAbstractButton(parent)
    , m_tone(options.tone)
    , m_message(options.message)
{
    setAccessibleName(options.title);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    const ui::TarlexTheme& theme = ui::themeOf(parent);
    const ui::TarlexPalette& p = theme.palette();
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 16, 16, 16);
    row->setSpacing(12);
    row->addWidget(new ToneDisc(options.icon, options.tone, this), 0, Qt::AlignTop);
    auto* column = new QVBoxLayout;
    column->setSpacing(2);
    QLabel* title = homeLabel(options.title, theme.text().titleSmall.withColor(p.foreground), this);
    title->setObjectName(QStringLiteral("home-card-title"));
    column->addWidget(title);
    if (options.extra) {
        // The card becomes the parent and so the owner: the caller must not delete the element or
        // place it elsewhere afterwards.
        options.extra->setParent(this);
        options.extra->setAttribute(Qt::WA_TransparentForMouseEvents);
        column->addWidget(options.extra);
    }
    if (!options.message.isEmpty()) {
        QLabel* message = homeLabel(options.message, theme.text().bodySmall.withColor(p.mutedForeground), this);
        message->setObjectName(QStringLiteral("home-card-message"));
        message->setWordWrap(true);
        column->addWidget(message);
    }
    row->addLayout(column, 1);
    // The direction is read once from the parent, so a later change of layout direction needs a
    // new card.
    const bool rtl = parent && parent->layoutDirection() == Qt::RightToLeft;
    QLabel* chevron
        = homeLabel(ui::iconText(rtl ? 0xE06E : 0xE06F), theme.text().bodyMedium.withColor(p.mutedForeground), this);
    chevron->setFont(ui::iconFont(20));
    row->addWidget(chevron);
    // Calling an empty std::function would throw, so a card without an action is left unconnected.
    if (options.onTap) {
        connect(this, &QAbstractButton::clicked, this, options.onTap);
    }
}

void HomeStatusCard::paintEvent(QPaintEvent*)
{
    const ui::TarlexPalette& p = ui::paletteOf(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    // The one-pixel pen is centred on the path. On a card 200 wide the path runs from 0.5 to 199.5
    // and the stroke covers 0 to 200, so the border is not cut off.
    shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
    painter.fillPath(shape, underMouse() ? p.tint(p.foreground, 0.04) : p.card);
    painter.setPen(QPen(p.border, 1));
    painter.drawPath(shape);
}

} // namespace tarlex::home
