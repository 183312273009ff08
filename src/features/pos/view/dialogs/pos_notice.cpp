/*
 * Draws an inline notice as a rounded panel with an icon beside wrapping text, both in the colours
 * of a status tone. The label colours are fixed in the constructor, while the background is taken
 * from the palette in force at each paint. The constructor also gives the widget the text as its
 * accessible name, so that the alert raised on showing belongs to an object that carries the
 * message.
 */
#include "features/pos/view/dialogs/pos_notice.h"

#include "ui/fonts.h"
#include "ui/styled_label.h"
#include "ui/theme_scope.h"

#include <QAccessible>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

namespace tarlex::pos {

PosNotice::PosNotice(ui::StatusTone tone, const QString& text, QWidget* parent)
    : QWidget(parent)
    , m_tone(tone)
{
    const ui::TarlexTheme& theme = ui::themeOf(parent);
    const ui::StatusColors colors = ui::statusColors(theme.palette(), tone);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 10, 12, 10);
    row->setSpacing(8);
    QLabel* glyph = ui::plainTextLabel(ui::iconText(ui::statusToneIcon(tone)), theme.text().bodySmall, this);
    glyph->setFont(ui::iconFont(18));
    QPalette glyphPalette = glyph->palette();
    glyphPalette.setColor(QPalette::WindowText, colors.foreground);
    glyph->setPalette(glyphPalette);
    glyph->setAccessibleName(QString());
    // Held to the top without stretch, so the icon stays beside the first line when the text
    // wraps.
    row->addWidget(glyph, 0, Qt::AlignTop);
    m_text = ui::plainTextLabel(text, theme.text().bodySmall.withColor(colors.foreground), this);
    m_text->setWordWrap(true);
    row->addWidget(m_text, 1);
    setAccessibleName(text);
}

QString PosNotice::text() const
{
    return m_text->text();
}

void PosNotice::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(ui::statusColors(ui::paletteOf(this), m_tone).background);
    painter.drawRoundedRect(QRectF(rect()), 10, 10);
}

void PosNotice::showEvent(QShowEvent* event)
{
    // Runs on each showing, so a notice that is hidden and shown again is announced again.
    QWidget::showEvent(event);
    // A live region: the text is read out when the notice appears.
    QAccessibleEvent announce(this, QAccessible::Alert);
    QAccessible::updateAccessibility(&announce);
}

} // namespace tarlex::pos
