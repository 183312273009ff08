/*
 * Builds a row of an optional icon and a wrapping text, both in the theme's muted colour. The
 * colour is read from the parent's theme once, during construction.
 */
#include "ui/controls/sheet_hint.h"

#include "ui/fonts.h"
#include "ui/styled_label.h"
#include "ui/theme_scope.h"

#include <QHBoxLayout>
#include <QLabel>

namespace tarlex::ui {

SheetHint::SheetHint(const QString& text, std::optional<char32_t> icon, QWidget* parent)
    : QWidget(parent)
    , m_hasIcon(icon.has_value())
{
    setObjectName(QStringLiteral("sheet-hint"));
    const TarlexTheme& theme = themeOf(parent);
    const QColor muted = theme.palette().mutedForeground;
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    if (icon) {
        auto* glyph = new QLabel(iconText(*icon), this);
        glyph->setObjectName(QStringLiteral("sheet-hint-icon"));
        glyph->setTextFormat(Qt::PlainText);
        glyph->setFont(iconFont(16));
        QPalette colours = glyph->palette();
        colours.setColor(QPalette::WindowText, muted);
        glyph->setPalette(colours);
        // The box is taller than it is wide and the glyph stands at its bottom, which sets it
        // slightly below the row's top edge.
        glyph->setFixedSize(16, 18);
        glyph->setAlignment(Qt::AlignBottom | Qt::AlignHCenter);
        row->addWidget(glyph, 0, Qt::AlignTop);
    }
    m_text = plainTextLabel(text, theme.text().bodySmall.withColor(muted), this);
    m_text->setObjectName(QStringLiteral("sheet-hint-text"));
    m_text->setWordWrap(true);
    // The stretch gives the text all the width beside the icon, and its wrapping follows from that
    // width.
    row->addWidget(m_text, 1);
}

} // namespace tarlex::ui
