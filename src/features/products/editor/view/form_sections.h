#pragma once

#include "features/products/editor/state/more_summary.h"

// The sections of the product form, built from its state: the created banner, the picture,
// the basics card (names, prices, barcode with its suggestion, category, unit chips and the
// opening stock), the pack row and the more section. Each builder only describes the
// present state; every change goes through the form's flow.

#include <QString>

class QWidget;

namespace tarlex::product_editor {

class ProductForm;

QWidget* createdBanner(ProductForm& form, QWidget& parent);
// The picture tile with its label and hint (wide layouts), "image-row".
QWidget* imageRow(ProductForm& form, QWidget& parent);
QWidget* imageTile(ProductForm& form, QWidget& parent);
QWidget* basicsCard(ProductForm& form, QWidget& parent, bool pictureBesideNames);
QWidget* pricesRow(ProductForm& form, QWidget& parent);
QWidget* barcodeBlock(ProductForm& form, QWidget& parent);
QWidget* stockBlock(ProductForm& form, QWidget& parent);
QWidget* categoryBlock(ProductForm& form, QWidget& parent);
QWidget* suggestionCard(ProductForm& form, QWidget& parent);
QWidget* unitChips(ProductForm& form, QWidget& parent);
// Keyed "pack-section", so the form can scroll to it.
QWidget* packRow(ProductForm& form, QWidget& parent);
// Keyed "more-section".
QWidget* moreSection(ProductForm& form, QWidget& parent);
// What the closed more section summarises of the form as it stands.
MoreSummaryInput moreSummaryInputOf(ProductForm& form);
// A small muted text, plain.
QWidget* hintLabel(const QString& text, QWidget& parent, const QString& elementKey = {});

} // namespace tarlex::product_editor
