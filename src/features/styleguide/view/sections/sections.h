#pragma once

class QWidget;

// The sections of the style guide, each built with the theme and catalogue of `parent`.
namespace tarlex::styleguide {

QWidget* buildColorsSection(QWidget& parent);
QWidget* buildTypeSection(QWidget& parent);
QWidget* buildSpacingSection(QWidget& parent);
QWidget* buildButtonsSection(QWidget& parent);
QWidget* buildFormsSection(QWidget& parent);
QWidget* buildFeedbackSection(QWidget& parent);
QWidget* buildDataSection(QWidget& parent);
QWidget* buildPosSection(QWidget& parent);

} // namespace tarlex::styleguide
