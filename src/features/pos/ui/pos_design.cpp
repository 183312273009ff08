/*
 * Turns a till layout design into tile measures: presets supply the design, then the column count
 * fixes the tile width, which in turn fixes the picture and row heights. Size steps are clamped
 * before they index the tables.
 */
#include "features/pos/ui/pos_design.h"

#include <algorithm>
#include <cmath>

namespace tarlex::pos {

PosDesign PosDesign::of(PosPreset preset)
{
    switch (preset) {
    case PosPreset::list:
        return { PosTileStyle::row, 2, false, 1, true, true, 1, 2, true, PosCatPlacement::side, true, false };
    case PosPreset::standard:
        return { PosTileStyle::card, 3, true, 1, true, true, 2, 1, true, PosCatPlacement::side, true, false };
    case PosPreset::pictures:
        break;
    }
    return { PosTileStyle::card, 4, true, 3, true, false, 3, 1, true, PosCatPlacement::side, true, false };
}

bool categoryNeedsDarkText(const QColor& color)
{
    // Relative luminance from linearised sRGB channels. Mid grey (128, 128, 128) comes to about
    // 0.216, above 0.18, so it gets dark text.
    auto linear = [](double c) { return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); };
    const double l = 0.2126 * linear(color.redF()) + 0.7152 * linear(color.greenF()) + 0.0722 * linear(color.blueF());
    return l > 0.18;
}

namespace {

constexpr int kPad[] = { 8, 10, 12, 12, 14 };
constexpr int kName[] = { 13, 14, 15, 16, 18 };
constexpr int kPrice[] = { 14, 15, 16, 18, 20 };
constexpr int kCardMin[] = { 84, 108, 140, 176, 220 };
constexpr int kRowMin[] = { 200, 240, 280, 340, 420 };
constexpr int kRowHeight[] = { 56, 64, 72, 84, 96 };
constexpr double kRatio[] = { 2.0, 4.0 / 3.0, 1.0 };
constexpr int kThumb[] = { 40, 56, 72 };

double rowHeight(const PosDesign& d, double tileWidth, bool images, const std::function<double(double)>& scale)
{
    const int t = std::clamp(d.tile, 1, 5) - 1;
    const int s = std::clamp(d.imgSize, 1, 3) - 1;
    auto line = [&](double f) { return scale(f) * 1.3; };
    const double name = line(kName[t]);
    const double pad = kPad[t];
    if (d.style == PosTileStyle::card) {
        const double bottom = std::max(d.price ? line(kPrice[t]) : 0.0, d.stock ? line(13) : 0.0);
        const double picture = images ? (tileWidth - pad * 2) / kRatio[s] + 8 : 0;
        return pad * 2 + picture + name * 2 + (bottom > 0 ? bottom + 8 : 0) + 4;
    }
    const double text = std::max(name * 2 + (d.stock ? line(13) + 2 : 0.0), d.price ? line(kPrice[t]) : 0.0);
    double h = std::max(scale(kRowHeight[t]), pad * 2 + text);
    if (images)
        h = std::max(h, pad * 2 + kThumb[s]);
    return h + 2;
}

} // namespace

int PosDesignMetrics::columnsFor(const PosDesign& design, double width)
{
    const int t = std::clamp(design.tile, 1, 5) - 1;
    const int m = design.style == PosTileStyle::card ? kCardMin[t] : kRowMin[t];
    // n tiles need n * m + (n - 1) * 8 within width - 24, hence the added 8. Cards of size 3 at
    // width 600: 584 / 148 gives 3 columns.
    return std::clamp(int(std::floor((width - 24 + 8) / (m + 8))), 1, 10);
}

PosDesignMetrics PosDesignMetrics::resolve(
    const PosDesign& design, const std::function<double(double)>& textScale, bool images, double width)
{
    PosDesignMetrics m;
    m.design = design;
    m.columns = columnsFor(design, width);
    const double usable = std::max(0.0, width - 24);
    // The same 24 and 8 as in columnsFor; changing one place alone would make tiles overflow or
    // leave a gap.
    m.tileWidth = (usable - (m.columns - 1) * 8) / m.columns;
    m.images = images;
    m.heightWithoutImages = rowHeight(design, m.tileWidth, false, textScale);
    m.heightWithImages = images ? rowHeight(design, m.tileWidth, true, textScale) : m.heightWithoutImages;
    return m;
}

} // namespace tarlex::pos
