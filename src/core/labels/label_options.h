#pragma once

// The choices of the label settings that stand on their own: the printer language, the
// barcode kind, the design, the A4 sheets with their geometry and which texts a label carries.
// Each enumeration value is stored by its name, exactly as written here.

#include <QString>

#include <nlohmann/json.hpp>

#include <optional>

namespace tarlex::labels {

enum class LabelLanguage { tspl, escpos, pdf };
// `auto_` because `auto` is a keyword; it is stored as "auto".
enum class LabelSymbology { auto_, ean13, code128, qr };
enum class LabelDesign { classic, bigPrice, barcodeOnly, shelf };
enum class LabelSheet { a4_3x8, a4_4x10 };

QString labelLanguageName(LabelLanguage language);
QString labelSymbologyName(LabelSymbology symbology);
QString labelDesignName(LabelDesign design);
QString labelSheetName(LabelSheet sheet);

// The value whose stored name equals the JSON value; none for any other value, text or not.
std::optional<LabelLanguage> tryParseLabelLanguage(const nlohmann::ordered_json& json);
std::optional<LabelSymbology> tryParseLabelSymbology(const nlohmann::ordered_json& json);
std::optional<LabelDesign> tryParseLabelDesign(const nlohmann::ordered_json& json);
std::optional<LabelSheet> tryParseLabelSheet(const nlohmann::ordered_json& json);

// An A4 sheet of self-adhesive labels, in mm. The pitch runs from the left or top edge of one
// label to that of the next; the margins from the left and top edges of the page.
struct LabelSheetGeometry {
    LabelSheet sheet;
    int columns;
    int rows;
    double cellWidthMm;
    double cellHeightMm;
    double pitchXMm;
    double pitchYMm;
    double marginLeftMm;
    double marginTopMm;
};

const LabelSheetGeometry& sheetGeometry(LabelSheet sheet);

// Which texts a label carries.
struct LabelContent {
    bool name = true;
    bool price = true;
    bool barcode = true;
    bool store = false;
    bool pack = false; // pack name and size; on coupon labels the validity line
    bool expiry = false;

    struct Changes {
        std::optional<bool> name = std::nullopt;
        std::optional<bool> price = std::nullopt;
        std::optional<bool> barcode = std::nullopt;
        std::optional<bool> store = std::nullopt;
        std::optional<bool> pack = std::nullopt;
        std::optional<bool> expiry = std::nullopt;
    };
    LabelContent copyWith(const Changes& changes) const;

    // The six flags in the order above.
    nlohmann::ordered_json toJson() const;
    // A member that is not a boolean keeps its default; anything but an object reads as empty.
    static LabelContent fromJson(const nlohmann::ordered_json& json);

    friend bool operator==(const LabelContent&, const LabelContent&) = default;
};

size_t qHash(const LabelContent& content, size_t seed = 0) noexcept;

} // namespace tarlex::labels
