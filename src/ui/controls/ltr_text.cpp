/*
 * Sets a number or code in the theme's figure or mono family and holds it left to right. The
 * constructor takes the alignment from the parent's direction, then forces its own, and puts
 * isolate marks into the shown text only.
 */
#include "ui/controls/ltr_text.h"

#include "ui/theme_scope.h"

namespace tarlex::ui {

Qt::Alignment LtrText::alignmentFor(Qt::LayoutDirection surrounding)
{
    return (surrounding == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignAbsolute | Qt::AlignVCenter;
}

LtrText::LtrText(const QString& text, LtrTextOptions options, QWidget* parent)
    : QLabel(parent)
{
    const TarlexTheme& theme = themeOf(parent);
    const Qt::LayoutDirection surrounding = parent ? parent->layoutDirection() : Qt::LeftToRight;
    TarlexTextStyle style = options.style.value_or(theme.text().bodyMedium);
    const TarlexTextStyle& family = options.mono ? theme.data().mono : theme.data().numeric;
    style.family = family.family;
    style.fallback = family.fallback;
    style.tabularFigures = family.tabularFigures;
    setFont(style.font());
    if (style.color.isValid()) {
        QPalette palette = this->palette();
        palette.setColor(QPalette::WindowText, style.color);
        setPalette(palette);
    }
    setTextFormat(Qt::PlainText);
    setLayoutDirection(Qt::LeftToRight);
    // Uses the parent's direction read above: the label's own is left to right by now and would
    // put the text at the left on every screen.
    setAlignment(alignmentFor(surrounding));
    // The isolate marks keep the run in order even where a parent paints the text inline.
    setText(ltrIsolated(text));
    // Takes the text as given, without the isolate marks.
    setAccessibleName(text);
    if (options.maxLines != 1) {
        setWordWrap(options.maxLines > 1);
    }
    if (options.selectable) {
        setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    }
}

} // namespace tarlex::ui
