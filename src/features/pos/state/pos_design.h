#pragma once

// The till's layout design, kept per device: how products are drawn, how big they are, what
// they show, how big and where the category bar is, how wide the cart is, whether items take
// their category colour, whether the cart moves and whether the products are hidden. Every
// design comes from a preset, from copyWith, or from fromJson over a base design.

#include <QColor>
#include <QString>

#include <nlohmann/json.hpp>

#include <functional>
#include <optional>

namespace tarlex {
struct BusinessProfile;
}

namespace tarlex::pos {

enum class PosTileStyle { card, row };
enum class PosCatPlacement { top, side };
enum class PosPreset { list, standard, pictures };

QString posTileStyleName(PosTileStyle style);
// "PosTileStyle.card", "PosTileStyle.row".
QString toString(PosTileStyle style);
QString posPresetName(PosPreset preset);

struct PosDesignChange {
    std::optional<PosTileStyle> style {};
    std::optional<int> tile {};
    std::optional<bool> img {};
    std::optional<int> imgSize {};
    std::optional<bool> price {};
    std::optional<bool> stock {};
    std::optional<int> cat {};
    std::optional<int> cart {};
    std::optional<bool> tint {};
    std::optional<PosCatPlacement> catPlacement {};
    std::optional<bool> cartMotion {};
    std::optional<bool> hideItems {};
};

struct PosDesign {
    PosTileStyle style = PosTileStyle::card;
    int tile = 3; // 1 … 5
    bool img = true;
    int imgSize = 1; // 1 … 3
    bool price = true;
    bool stock = true;
    int cat = 2; // 1 … 3
    int cart = 1; // 1 … 3
    bool tint = true;
    PosCatPlacement catPlacement = PosCatPlacement::side;
    bool cartMotion = true;
    bool hideItems = false;

    static PosDesign of(PosPreset preset);

    // Missing fields keep theirs; the steps are clamped, so a step past an end stays there.
    PosDesign copyWith(const PosDesignChange& change) const;
    nlohmann::ordered_json toJson() const;
    // Reads any value over `base`, key by key; never fails.
    static PosDesign fromJson(const nlohmann::ordered_json& json, const PosDesign& base);
    // The first preset this design is, placement, motion and hidden products aside.
    std::optional<PosPreset> preset() const;
    PosDesign withPreset(PosPreset preset) const;
    // Equal to the default design but for hidden products.
    bool isDefaultFor(const PosDesign& defaultDesign) const;
    // What a reset stores: the default with hidden products kept on, or none (delete the key).
    std::optional<PosDesign> resetTo(const PosDesign& defaultDesign) const;
    // "PosDesign" and the JSON map.
    QString toString() const;

    friend bool operator==(const PosDesign&, const PosDesign&) = default;
};

PosPreset presetFor(const BusinessProfile& profile);
PosDesign defaultDesignFor(const BusinessProfile& profile);

// The cart column of the side-by-side till: 3/12, 6/12 or 8/12 of the till by the cart step,
// at least 300, and never leaving the products less than 240 (unless that makes it below 300).
double posCartColumnWidth(const PosDesign& design, double tillWidth);

// Text on the colour must be dark: its WCAG relative luminance is above 0.18.
bool categoryNeedsDarkText(const QColor& color);

// The sizes the product grid takes from a design, its width and the screen's text scaling.
struct PosDesignMetrics {
    using TextScale = std::function<double(double)>;

    PosDesign design {};
    int columns = 1; // 1 … 10
    double tileWidth = 0;
    double heightWithImages = 0;
    double heightWithoutImages = 0;
    bool images = false;
    TextScale textScale {};

    static int columnsFor(const PosDesign& design, double width);
    // The narrowest a card or row of the design may be.
    static int minCellWidth(const PosDesign& design);
    static PosDesignMetrics resolve(const PosDesign& design, TextScale textScale, bool images, double width);

    int pad() const;
    int nameFont() const;
    int priceFont() const;
    // Width : height of a card's picture, and the side of a row's thumbnail.
    double aspectRatio() const;
    int thumbSide() const;
    // The pharmacy strip's line under a name: a cell whose product shows one is taller by it.
    double stripLine() const;

private:
    double line(double fontSize) const;
    double bottomLine() const;
    double height(bool withImages) const;
};

} // namespace tarlex::pos
