/*
 * Builds an icon and a wrapping text label in a row, and paints a tinted rounded box behind them
 * unless the note is quiet. The label colours are set once from the parent's theme at
 * construction, while paintEvent() looks up the box colour each time it runs.
 */
#include "ui/controls/note_box.h"

#include "ui/fonts.h"
#include "ui/styled_label.h"
#include "ui/theme_scope.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>

namespace tarlex::ui {

NoteBox::NoteBox(Options options, QWidget* parent)
    : QWidget(parent)
    , m_options(std::move(options))
{
    const ui::TarlexTheme& theme = ui::themeOf(parent);
    const ui::TarlexPalette& p = theme.palette();
    const ui::StatusColors colors = ui::statusColors(p, m_options.tone);
    setAccessibleName(m_options.text);
    auto* row = new QHBoxLayout(this);
    row->setSpacing(8);
    // A quiet note has no box, so it needs no padding and lines up with the content around it.
    row->setContentsMargins(m_options.quiet ? QMargins() : QMargins(12, 10, 12, 10));
    const QColor iconColor = m_options.quiet ? p.mutedForeground : colors.foreground;
    QLabel* mark = ui::plainTextLabel(ui::iconText(icon()), theme.text().bodySmall.withColor(iconColor), this);
    mark->setObjectName(QStringLiteral("note-icon"));
    mark->setFont(ui::iconFont(20));
    // Two pixels taller than the glyph, which is aligned to the bottom.
    mark->setFixedSize(20, 22);
    // The glyph sits 2 pixels below the top of the text, beside its first line.
    mark->setAlignment(Qt::AlignHCenter | Qt::AlignBottom);
    // Clicks on either label pass through to the note itself, so a handler on the note or around
    // it sees its whole area.
    mark->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(mark, 0, Qt::AlignTop);
    m_text = ui::plainTextLabel(
        m_options.text, theme.text().bodySmall.withColor(m_options.quiet ? p.mutedForeground : p.foreground), this);
    m_text->setObjectName(QStringLiteral("note-text"));
    m_text->setWordWrap(true);
    m_text->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_text->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    row->addWidget(m_text, 1);
}

void NoteBox::paintEvent(QPaintEvent*)
{
    if (m_options.quiet)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), 12, 12);
    painter.fillPath(shape, ui::statusColors(ui::paletteOf(this), m_options.tone).background);
}

} // namespace tarlex::ui
