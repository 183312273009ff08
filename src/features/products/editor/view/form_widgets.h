#pragma once

// Small widgets the product form's sections share: plain, muted and semibold labels, text
// and icon buttons, the camera button at the end of a barcode field, tinted boxes, the
// "suggested" hint, and the level controls (templates card, middle level block, moved
// notice).

#include "ui/controls/state_views.h"

#include <QString>

#include <functional>

class QFrame;
class QLabel;
class QLineEdit;
class QWidget;

namespace tarlex::product_editor {

class ProductForm;

QLabel* plainLabel(const QString& text, QWidget& parent);
QLabel* mutedLabel(const QString& text, QWidget& parent);
QLabel* semiboldLabel(const QString& text, QWidget& parent);
// A quiet text button at least 44 high.
QWidget* textButton(const QString& label, const QString& elementKey, QWidget& parent, std::function<void()> onPressed,
    bool danger = false);
QWidget* iconButton(const QString& glyph, const QString& tooltip, const QString& elementKey, QWidget& parent,
    std::function<void()> onPressed);
// Without a parent: the text field takes it over as its suffix.
QWidget* cameraButton(const QString& tooltip, const QString& elementKey, std::function<void()> onPressed);
// Calls `check` whenever the input loses the focus.
void installFocusOutCheck(QLineEdit& input, std::function<void()> check);
void paintTone(QFrame& frame, ui::StatusTone tone);
void paintMuted(QFrame& frame);

// The "suggested" badge with the hint naming the level the price comes from.
QWidget* suggestedHint(ProductForm& form, QWidget& parent, const QString& levelName);
// "How is it sold?" with the three templates (pharmacies).
QWidget* levelTemplatesCard(ProductForm& form, QWidget& parent);
QWidget* midLevelBlock(ProductForm& form, QWidget& parent);
// Nothing when no move happened and none is due.
QWidget* movedNotice(ProductForm& form, QWidget& parent);

} // namespace tarlex::product_editor
