#pragma once

#include "ui/tarlex_palette.h"

#include <QColor>
#include <QGraphicsDropShadowEffect>
#include <QWidget>

namespace tarlex::ui {

// The blur and drop of the shadow at one step of elevation.
inline constexpr double kElevationBlur = 3;
inline constexpr double kElevationDrop = 0.5;

// Raises a card off the page by `elevation`: a soft black shadow that follows the shape
// the card paints and falls a little below it. The shadow is drawn outside the card, so its
// parent must leave room around it.
inline QGraphicsDropShadowEffect* applyElevation(QWidget& card, double elevation)
{
    auto* shadow = new QGraphicsDropShadowEffect(&card);
    shadow->setBlurRadius(kElevationBlur * elevation);
    shadow->setOffset(0, kElevationDrop * elevation);
    shadow->setColor(withAlpha(QColor(Qt::black), 0.25));
    card.setGraphicsEffect(shadow);
    return shadow;
}

} // namespace tarlex::ui
