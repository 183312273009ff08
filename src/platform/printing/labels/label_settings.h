#pragma once

// How product and coupon labels look and where they go: one immutable value, stored once per
// device as JSON under the key "labelSettings". Lengths are millimetres with one decimal.

#include "core/labels/label_options.h"
#include "platform/printing/printer_settings.h"

#include <nlohmann/json.hpp>

#include <optional>

namespace tarlex::labels {

inline constexpr double kMinWidthMm = 15;
inline constexpr double kMaxWidthMm = 120;
inline constexpr double kMinHeightMm = 10;
inline constexpr double kMaxHeightMm = 200;
inline constexpr double kMinGapMm = 0;
inline constexpr double kMaxGapMm = 10;

struct LabelCellMm {
    double width = 0;
    double height = 0;

    friend bool operator==(const LabelCellMm&, const LabelCellMm&) = default;
};

struct LabelSettings {
    LabelLanguage language = LabelLanguage::tspl;
    std::optional<printing::SavedPrinter> printer;
    double widthMm = 40;
    double heightMm = 30;
    double gapMm = 2; // down the roll and, with several columns, across
    int density = 8; // 1 to 15
    bool rotate180 = false;
    int columns = 1; // 1, 2 or 3
    std::optional<LabelSheet> sheet; // A4 sheets for PDF; its cell size wins over width and height
    LabelContent content;
    QString nameLocale = QStringLiteral("store"); // "store", "ar" or "en"
    LabelSymbology symbology = LabelSymbology::auto_;
    LabelDesign design = LabelDesign::classic;
    bool showDigits = true;
    bool border = false;

    // Every field may be replaced; `clearPrinter` and `clearSheet` win over a printer or sheet
    // given in the same call.
    struct Changes {
        std::optional<LabelLanguage> language = std::nullopt;
        std::optional<printing::SavedPrinter> printer = std::nullopt;
        std::optional<double> widthMm = std::nullopt;
        std::optional<double> heightMm = std::nullopt;
        std::optional<double> gapMm = std::nullopt;
        std::optional<int> density = std::nullopt;
        std::optional<bool> rotate180 = std::nullopt;
        std::optional<int> columns = std::nullopt;
        std::optional<LabelSheet> sheet = std::nullopt;
        std::optional<LabelContent> content = std::nullopt;
        std::optional<QString> nameLocale = std::nullopt;
        std::optional<LabelSymbology> symbology = std::nullopt;
        std::optional<LabelDesign> design = std::nullopt;
        std::optional<bool> showDigits = std::nullopt;
        std::optional<bool> border = std::nullopt;
        bool clearPrinter = false;
        bool clearSheet = false;
    };
    LabelSettings copyWith(const Changes& changes) const;

    // The size of one label as printed: the sheet's cell, else width × height.
    LabelCellMm cellMm() const;

    // Keys in the stored order; "printer" and "sheet" are left out when there is none.
    nlohmann::ordered_json toJson() const;
    // Never fails: each malformed or missing member falls back to its default or range.
    static LabelSettings fromJson(const std::optional<nlohmann::ordered_json>& json);

    friend bool operator==(const LabelSettings&, const LabelSettings&) = default;
};

size_t qHash(const LabelSettings& settings, size_t seed = 0) noexcept;

} // namespace tarlex::labels
