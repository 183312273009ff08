#pragma once

// INTERIM: the device's till layout design as far as the product side reads it, until the
// design and its store are merged in; replaced by that file.

#include <QColor>

#include <functional>

namespace tarlex::pos {

enum class PosTileStyle { card, row };
enum class PosCatPlacement { top, side };
enum class PosPreset { list, standard, pictures };

struct PosDesign {
    PosTileStyle style = PosTileStyle::card;
    int tile = 3;
    bool img = true;
    int imgSize = 1;
    bool price = true;
    bool stock = true;
    int cat = 2;
    int cart = 1;
    bool tint = true;
    PosCatPlacement catPlacement = PosCatPlacement::side;
    bool cartMotion = true;
    bool hideItems = false;

    static PosDesign of(PosPreset preset);
    friend bool operator==(const PosDesign&, const PosDesign&) = default;
};

bool categoryNeedsDarkText(const QColor& color);

struct PosDesignMetrics {
    PosDesign design;
    int columns = 1;
    double tileWidth = 0;
    double heightWithImages = 0;
    double heightWithoutImages = 0;
    bool images = false;

    static int columnsFor(const PosDesign& design, double width);
    static PosDesignMetrics resolve(
        const PosDesign& design, const std::function<double(double)>& textScale, bool images, double width);
};

} // namespace tarlex::pos
