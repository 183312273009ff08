/*
 * Turns a layout design into stored JSON and back, and into the pixel sizes of the product grid
 * and the cart column. A design starts as a preset chosen by the store's trade, takes changes
 * through copyWith, and is read back with fromJson over a base that fills the gaps.
 * PosDesignMetrics::resolve then fits it to a width: columns first, then the tile width, then the
 * two cell heights that depend on it. Steps count from 1 and pass through stepIndex before they
 * reach a size table.
 */
#include "features/pos/state/pos_design.h"

#include "core/profiles/business_profile.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace tarlex::pos {

namespace {

using Json = nlohmann::ordered_json;

// The five-entry tables are indexed by the tile step less one: step 3 gives a padding of 12, a
// name font of 15 and a card at least 140 wide. The three-entry ones go by the picture step.
constexpr std::array<int, 5> kPad { 8, 10, 12, 12, 14 };
constexpr std::array<int, 5> kNameFont { 13, 14, 15, 16, 18 };
constexpr std::array<int, 5> kPriceFont { 14, 15, 16, 18, 20 };
constexpr std::array<int, 5> kMinCardWidth { 84, 108, 140, 176, 220 };
constexpr std::array<int, 5> kMinRowWidth { 200, 240, 280, 340, 420 };
constexpr std::array<int, 5> kMinRowHeight { 56, 64, 72, 84, 96 };
constexpr std::array<double, 3> kAspect { 2.0, 4.0 / 3.0, 1.0 };
constexpr std::array<int, 3> kThumbSide { 40, 56, 72 };
constexpr double kStockFont = 13;

// A step read from stored JSON: a finite number, rounded half away from zero and clamped.
std::optional<int> stepOf(const Json& value, int low, int high)
{
    if (!value.is_number())
        return std::nullopt;
    const double number = value.get<double>();
    // NaN would pass through the clamp and make the cast to int undefined.
    if (!std::isfinite(number))
        return std::nullopt;
    // Clamped while still a double, so that a huge number cannot overflow the int. With a range of
    // 1 to 5, 2.5 becomes 3 and 9 becomes 5.
    return static_cast<int>(std::clamp(std::round(number), static_cast<double>(low), static_cast<double>(high)));
}

std::optional<bool> boolOf(const Json& value)
{
    if (!value.is_boolean())
        return std::nullopt;
    return value.get<bool>();
}

const Json* member(const Json& json, const char* key)
{
    const auto found = json.find(key);
    return found == json.end() ? nullptr : &*found;
}

// The fields of a design are public and may hold any step, so the clamp keeps the index inside its
// table: with a high of 5, step 0 gives index 0 and step 9 gives index 4.
size_t stepIndex(int step, int high)
{
    return static_cast<size_t>(std::clamp(step, 1, high) - 1);
}

// Undoes the sRGB gamma of a channel from 0 to 1, as the luminance weights apply to linear light.
double linear(double channel)
{
    return channel <= 0.03928 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
}

} // namespace

QString posTileStyleName(PosTileStyle style)
{
    return style == PosTileStyle::card ? QStringLiteral("card") : QStringLiteral("row");
}

QString toString(PosTileStyle style)
{
    return QStringLiteral("PosTileStyle.") + posTileStyleName(style);
}

QString posPresetName(PosPreset preset)
{
    switch (preset) {
    case PosPreset::list:
        return QStringLiteral("list");
    case PosPreset::standard:
        return QStringLiteral("standard");
    case PosPreset::pictures:
        return QStringLiteral("pictures");
    }
    return {};
}

PosDesign PosDesign::of(PosPreset preset)
{
    switch (preset) {
    case PosPreset::list:
        // The values go by position, in the order PosDesign declares its fields; a field added or
        // moved there must be matched in all three presets.
        return { PosTileStyle::row, 2, false, 1, true, true, 1, 2, true, PosCatPlacement::side, true, false };
    case PosPreset::standard:
        return { PosTileStyle::card, 3, true, 1, true, true, 2, 1, true, PosCatPlacement::side, true, false };
    case PosPreset::pictures:
        return { PosTileStyle::card, 4, true, 3, true, false, 3, 1, true, PosCatPlacement::side, true, false };
    }
    return {};
}

// The clamp also covers steps that are not being changed, so even an empty change brings an
// out-of-range step back into range.
PosDesign PosDesign::copyWith(const PosDesignChange& change) const
{
    PosDesign next = *this;
    next.style = change.style.value_or(style);
    next.tile = std::clamp(change.tile.value_or(tile), 1, 5);
    next.img = change.img.value_or(img);
    next.imgSize = std::clamp(change.imgSize.value_or(imgSize), 1, 3);
    next.price = change.price.value_or(price);
    next.stock = change.stock.value_or(stock);
    next.cat = std::clamp(change.cat.value_or(cat), 1, 3);
    next.cart = std::clamp(change.cart.value_or(cart), 1, 3);
    next.tint = change.tint.value_or(tint);
    next.catPlacement = change.catPlacement.value_or(catPlacement);
    next.cartMotion = change.cartMotion.value_or(cartMotion);
    next.hideItems = change.hideItems.value_or(hideItems);
    return next;
}

nlohmann::ordered_json PosDesign::toJson() const
{
    Json json = Json::object();
    json["v"] = 1;
    json["style"] = posTileStyleName(style).toStdString();
    json["tile"] = tile;
    json["img"] = img;
    json["imgSize"] = imgSize;
    json["price"] = price;
    json["stock"] = stock;
    json["cat"] = cat;
    json["cart"] = cart;
    json["tint"] = tint;
    json["catPlacement"] = catPlacement == PosCatPlacement::top ? "top" : "side";
    json["cartMotion"] = cartMotion;
    json["hideItems"] = hideItems;
    return json;
}

PosDesign PosDesign::fromJson(const nlohmann::ordered_json& json, const PosDesign& base)
{
    if (!json.is_object())
        return base;
    // A missing key reads as this null, which fails every type test below, so absent and wrongly
    // typed values take the same way to the fallback. It is static because references to it are
    // handed out.
    static const Json kNull;
    const auto at = [&](const char* key) -> const Json& {
        const Json* value = member(json, key);
        return value ? *value : kNull;
    };
    PosDesign design = base;
    if (const Json& style = at("style"); style.is_string()) {
        const std::string text = style.get<std::string>();
        // Any other text keeps the style of the base.
        if (text == "card")
            design.style = PosTileStyle::card;
        else if (text == "row")
            design.style = PosTileStyle::row;
    }
    design.tile = stepOf(at("tile"), 1, 5).value_or(base.tile);
    design.img = boolOf(at("img")).value_or(base.img);
    design.imgSize = stepOf(at("imgSize"), 1, 3).value_or(base.imgSize);
    design.price = boolOf(at("price")).value_or(base.price);
    design.stock = boolOf(at("stock")).value_or(base.stock);
    design.cat = stepOf(at("cat"), 1, 3).value_or(base.cat);
    design.cart = stepOf(at("cart"), 1, 3).value_or(base.cart);
    design.tint = boolOf(at("tint")).value_or(base.tint);
    // Unlike the keys above, placement, motion and hidden products fall back to fixed values
    // (side, true, false), whatever the base holds.
    const Json& placement = at("catPlacement");
    design.catPlacement
        = placement.is_string() && placement.get<std::string>() == "top" ? PosCatPlacement::top : PosCatPlacement::side;
    design.cartMotion = boolOf(at("cartMotion")).value_or(true);
    design.hideItems = boolOf(at("hideItems")).value_or(false);
    return design;
}

std::optional<PosPreset> PosDesign::preset() const
{
    for (const PosPreset preset : { PosPreset::list, PosPreset::standard, PosPreset::pictures }) {
        // The preset takes over this design's placement, motion and hiding before the comparison,
        // so those three cannot make it differ. Standard with hidden products is still standard;
        // standard with cart step 3 matches no preset.
        if (PosDesign::of(preset).copyWith(
                { .catPlacement = catPlacement, .cartMotion = cartMotion, .hideItems = hideItems })
            == *this)
            return preset;
    }
    return std::nullopt;
}

PosDesign PosDesign::withPreset(PosPreset preset) const
{
    return PosDesign::of(preset).copyWith(
        { .catPlacement = catPlacement, .cartMotion = cartMotion, .hideItems = hideItems });
}

// Only hiding is set aside here; placement and motion count, so a preset with its bar moved to the
// top still has a preset() but is not the default.
bool PosDesign::isDefaultFor(const PosDesign& defaultDesign) const
{
    return copyWith({ .hideItems = defaultDesign.hideItems }) == defaultDesign;
}

std::optional<PosDesign> PosDesign::resetTo(const PosDesign& defaultDesign) const
{
    if (!hideItems)
        return std::nullopt;
    return defaultDesign.copyWith({ .hideItems = true });
}

QString PosDesign::toString() const
{
    return QStringLiteral("PosDesign") + QString::fromStdString(toJson().dump());
}

PosPreset presetFor(const BusinessProfile& profile)
{
    // Tested first, so a café whose profile asks for the search layout gets the list and not the
    // pictures.
    if (profile.posLayout == PosLayout::search)
        return PosPreset::list;
    if (profile.key == QStringLiteral("CAFE") || profile.key == QStringLiteral("RESTAURANT")
        || profile.posLayout == PosLayout::tables)
        return PosPreset::pictures;
    return PosPreset::standard;
}

PosDesign defaultDesignFor(const BusinessProfile& profile)
{
    return PosDesign::of(presetFor(profile));
}

double posCartColumnWidth(const PosDesign& design, double tillWidth)
{
    constexpr std::array<double, 3> kTwelfths { 3, 6, 8 };
    const double wanted = std::max(300.0, tillWidth * kTwelfths[stepIndex(design.cart, 3)] / 12);
    // The 240 kept for the products yields to the 300 minimum of the cart. With step 3, a till of
    // 1200 gives 800, and one of 700 wants about 467 but gets 460; a till of 500 gives 300 at any
    // step, leaving the products 200.
    return std::min(wanted, std::max(300.0, tillWidth - 240));
}

bool categoryNeedsDarkText(const QColor& color)
{
    const QColor rgb = color.toRgb();
    const double luminance = 0.2126 * linear(rgb.redF()) + 0.7152 * linear(rgb.greenF()) + 0.0722 * linear(rgb.blueF());
    // At 0.18 white text still has a contrast of 1.05 / 0.23, about 4.6 to 1, just over the 4.5
    // that WCAG AA asks for.
    return luminance > 0.18;
}

int PosDesignMetrics::minCellWidth(const PosDesign& design)
{
    const size_t step = stepIndex(design.tile, 5);
    return design.style == PosTileStyle::card ? kMinCardWidth[step] : kMinRowWidth[step];
}

int PosDesignMetrics::columnsFor(const PosDesign& design, double width)
{
    const int minimum = minCellWidth(design);
    // 24 of the width is kept free around the cells and 8 lies between two of them. As n cells
    // have n - 1 gaps, one gap is added to the width so that each cell can count with its own: 800
    // wide with a minimum of 140 gives 784 / 148, so 5 columns.
    const double columns = std::floor((width - 24 + 8) / (minimum + 8));
    // An unbounded width has no column count, and casting it to int would be undefined.
    if (!std::isfinite(columns))
        return 1;
    return static_cast<int>(std::clamp(columns, 1.0, 10.0));
}

PosDesignMetrics PosDesignMetrics::resolve(const PosDesign& design, TextScale textScale, bool images, double width)
{
    PosDesignMetrics metrics;
    metrics.design = design;
    // Without a scaling function sizes stay as they are; height() calls it, so it must never be
    // left empty.
    metrics.textScale = textScale ? std::move(textScale) : TextScale([](double size) { return size; });
    metrics.images = images;
    metrics.columns = columnsFor(design, width);
    const double usable = std::max(0.0, width - 24);
    // Shares out what the gaps leave: 800 wide in 5 columns gives (776 - 32) / 5 = 148.8.
    metrics.tileWidth = (usable - (metrics.columns - 1) * 8) / metrics.columns;
    // height() reads the design, the text scaling and the tile width, so all of them must be set
    // before this.
    metrics.heightWithoutImages = metrics.height(false);
    metrics.heightWithImages = images ? metrics.height(true) : metrics.heightWithoutImages;
    return metrics;
}

int PosDesignMetrics::pad() const
{
    return kPad[stepIndex(design.tile, 5)];
}
int PosDesignMetrics::nameFont() const
{
    return kNameFont[stepIndex(design.tile, 5)];
}
int PosDesignMetrics::priceFont() const
{
    return kPriceFont[stepIndex(design.tile, 5)];
}
double PosDesignMetrics::aspectRatio() const
{
    return kAspect[stepIndex(design.imgSize, 3)];
}
int PosDesignMetrics::thumbSide() const
{
    return kThumbSide[stepIndex(design.imgSize, 3)];
}

double PosDesignMetrics::line(double fontSize) const
{
    return textScale(fontSize) * 1.3;
}

double PosDesignMetrics::stripLine() const
{
    return line(nameFont());
}

double PosDesignMetrics::bottomLine() const
{
    // Price and stock share one line, so the taller counts. With both off it is 0, and height()
    // then drops the gap above it too.
    return std::max(design.price ? line(priceFont()) : 0.0, design.stock ? line(kStockFont) : 0.0);
}

double PosDesignMetrics::height(bool withImages) const
{
    const double name = line(nameFont());
    if (design.style == PosTileStyle::card) {
        const double bottom = bottomLine();
        const double picture = withImages ? (tileWidth - pad() * 2) / aspectRatio() + 8 : 0.0;
        // The standard preset at a tile width of 148.8 and unscaled text: 24 padding, 70.4 picture
        // with its gap, 39 for two name lines, 28.8 for the price line with its gap, and 4 make
        // 166.2.
        return pad() * 2 + picture + name * 2 + (bottom > 0 ? bottom + 8 : 0.0) + 4;
    }
    // The name's two lines over the row's width, and under them the stock line with the price.
    const double bottom = bottomLine();
    const double text = name * 2 + (bottom > 0 ? bottom + 2 : 0.0);
    // The minimum height grows with the text scaling as well. The list preset, unscaled, needs 20
    // + 57.9 = 77.9 for its text, which beats its minimum of 64.
    double rowHeight = std::max(textScale(kMinRowHeight[stepIndex(design.tile, 5)]), pad() * 2 + text);
    // The thumbnail adds no height of its own; it raises the row only when it is taller than the
    // text.
    if (withImages)
        rowHeight = std::max(rowHeight, static_cast<double>(pad() * 2 + thumbSide()));
    return rowHeight + 2;
}

} // namespace tarlex::pos
