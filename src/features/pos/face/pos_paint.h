#pragma once

// Drawing helpers of the till's painted cart: fonts of the theme at a given size, icons of
// the icon font, and one-line texts in their own direction.

#include "ui/icons.h"

#include <QColor>
#include <QFont>
#include <QRectF>
#include <QString>

class QPainter;
class QWidget;

namespace tarlex::pos {

// The theme's body family (Arabic first in right-to-left locales) at `size` pixels.
QFont posFont(const QWidget* context, double size, int weight = 400);
// The theme's figures (tabular digits) at `size` pixels.
QFont posNumberFont(const QWidget* context, double size, int weight = 400);
double textWidth(const QFont& font, const QString& text);
// One line, elided at the end when it does not fit, aligned to the start of `direction`
// (or as `align` says) and centred across.
void drawLine(QPainter& painter, const QRectF& box, const QString& text, const QFont& font, const QColor& color,
    Qt::LayoutDirection direction, Qt::Alignment align = Qt::AlignLeading);
// At most `lines` lines, the last one elided; returns the height used.
double drawWrapped(QPainter& painter, const QRectF& box, const QString& text, const QFont& font, const QColor& color,
    Qt::LayoutDirection direction, int lines, double lineHeight);
double wrappedHeight(const QFont& font, const QString& text, double width, int lines, double lineHeight);
void drawIcon(QPainter& painter, const QRectF& box, const ui::TarlexIcon& icon, double size, const QColor& color);
// `text` drawn at `scale` or smaller so that it fits `box` (one line, never elided).
void drawFitted(QPainter& painter, const QRectF& box, const QString& text, const QFont& font, const QColor& color,
    Qt::Alignment align);

} // namespace tarlex::pos
