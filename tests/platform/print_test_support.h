#pragma once

#include "platform/printing/print_blocks.h"

#include <QImage>
#include <QRect>
#include <QString>

namespace tarlex::printing::testing {

// The atoms painted one below the other on a white image of the given width.
QImage renderAtoms(const std::vector<PrintAtom>& atoms, int width);

// The bounding box of every pixel darker than mid grey; empty for a blank image.
QRect inkBounds(const QImage& image, QRect within = {});

// Saves an image as <test output>/print/<name>.png; returns the path ("" on failure).
QString savePrintImage(const QImage& image, const QString& name);

} // namespace tarlex::printing::testing
