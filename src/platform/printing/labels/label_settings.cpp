/*
 * Holds the logic of the label settings: changed copies, the size of one label, the JSON form and
 * the hash. fromJson replaces missing or unusable values by defaults field by field, so one bad
 * entry does not cost the others. It must read the same keys that toJson writes; a key renamed in
 * one of them alone falls back to its default on the next load. cellMm is where a sheet takes
 * precedence over the label's own size.
 */
#include "platform/printing/labels/label_settings.h"

#include "core/labels/label_units.h"

#include <QHashFunctions>

#include <algorithm>
#include <cmath>

namespace tarlex::labels {

using Json = nlohmann::ordered_json;

namespace {

// Not a finite number: the default; otherwise rounded to one decimal and clamped.
double lengthOr(const Json& object, const char* key, double lowest, double highest, double fallback)
{
    const auto found = object.find(key);
    // Text such as "40" is not a number and gives the default, while a number out of range is
    // moved to the nearest limit.
    if (found == object.end() || !found->is_number()) {
        return fallback;
    }
    const double value = found->get<double>();
    if (!std::isfinite(value)) {
        return fallback;
    }
    return clampLabelMm(value, lowest, highest);
}

// Returns a reference into object or to fallback, so both must outlive the result. Do not pass a
// temporary as the fallback and keep the reference.
const Json& memberOr(const Json& object, const char* key, const Json& fallback)
{
    const auto found = object.find(key);
    return found == object.end() ? fallback : *found;
}

int columnsOf(const Json& json)
{
    // A number equal to 2 or 3 (also written 2.0); text such as "2" is not a number.
    if (json.is_number()) {
        const double value = json.get<double>();
        if (value == 2 || value == 3) {
            return static_cast<int>(value);
        }
    }
    // Other numbers such as 2.5 or 4, and other types, mean one column.
    return 1;
}

QString nameLocaleOf(const Json& json)
{
    // The match is exact, so "AR" or "en-US" also gives "store".
    if (json.is_string()) {
        const std::string& text = json.get_ref<const std::string&>();
        if (text == "ar" || text == "en") {
            return QString::fromStdString(text);
        }
    }
    return QStringLiteral("store");
}

} // namespace

// Fields not set in the changes keep their value. Each field is copied on its own: choosing a
// sheet leaves the language as it is here, whereas fromJson sets it to pdf.
LabelSettings LabelSettings::copyWith(const Changes& c) const
{
    LabelSettings next = *this;
    next.language = c.language.value_or(language);
    // An empty optional in the changes means "unchanged", so removing the printer or the sheet
    // needs a flag of its own. The flag wins over a new value given with it.
    if (c.clearPrinter) {
        next.printer.reset();
    } else if (c.printer) {
        next.printer = c.printer;
    }
    next.widthMm = c.widthMm.value_or(widthMm);
    next.heightMm = c.heightMm.value_or(heightMm);
    next.gapMm = c.gapMm.value_or(gapMm);
    next.density = c.density.value_or(density);
    next.rotate180 = c.rotate180.value_or(rotate180);
    next.columns = c.columns.value_or(columns);
    if (c.clearSheet) {
        next.sheet.reset();
    } else if (c.sheet) {
        next.sheet = c.sheet;
    }
    next.content = c.content.value_or(content);
    next.nameLocale = c.nameLocale.value_or(nameLocale);
    next.symbology = c.symbology.value_or(symbology);
    next.design = c.design.value_or(design);
    next.showDigits = c.showDigits.value_or(showDigits);
    next.border = c.border.value_or(border);
    return next;
}

// With a sheet the cell size comes from its geometry; widthMm and heightMm keep their values and
// count again once the sheet is cleared.
LabelCellMm LabelSettings::cellMm() const
{
    if (sheet) {
        const LabelSheetGeometry& geometry = sheetGeometry(*sheet);
        return { geometry.cellWidthMm, geometry.cellHeightMm };
    }
    return { widthMm, heightMm };
}

Json LabelSettings::toJson() const
{
    Json json = Json::object();
    json["language"] = labelLanguageName(language).toStdString();
    // An unset printer or sheet is left out instead of written as null; fromJson treats both the
    // same.
    if (printer) {
        json["printer"] = printer->toJson();
    }
    json["widthMm"] = static_cast<double>(widthMm);
    json["heightMm"] = static_cast<double>(heightMm);
    json["gapMm"] = static_cast<double>(gapMm);
    json["density"] = density;
    json["rotate180"] = rotate180;
    json["columns"] = columns;
    if (sheet) {
        json["sheet"] = labelSheetName(*sheet).toStdString();
    }
    json["content"] = content.toJson();
    json["nameLocale"] = nameLocale.toStdString();
    json["symbology"] = labelSymbologyName(symbology).toStdString();
    json["design"] = labelDesignName(design).toStdString();
    json["showDigits"] = showDigits;
    json["border"] = border;
    return json;
}

LabelSettings LabelSettings::fromJson(const std::optional<Json>& stored)
{
    // Nothing stored, or something that is not an object, becomes an empty object, and the fields
    // below then take their defaults.
    const Json object = stored && stored->is_object() ? *stored : Json::object();
    // A null value passed for missing members. It is a named local because memberOr may return a
    // reference to it.
    const Json none;
    LabelSettings s;
    s.content = LabelContent::fromJson(memberOr(object, "content", none));
    s.sheet = tryParseLabelSheet(memberOr(object, "sheet", none));
    // The sheet must be read first, since a sheet forces pdf whatever language is stored.
    s.language = s.sheet ? LabelLanguage::pdf
                         : tryParseLabelLanguage(memberOr(object, "language", none)).value_or(LabelLanguage::tspl);
    s.printer = printing::SavedPrinter::tryFromJson(memberOr(object, "printer", none));
    s.widthMm = lengthOr(object, "widthMm", kMinWidthMm, kMaxWidthMm, 40);
    s.heightMm = lengthOr(object, "heightMm", kMinHeightMm, kMaxHeightMm, 30);
    s.gapMm = lengthOr(object, "gapMm", kMinGapMm, kMaxGapMm, 2);
    // lengthOr rounds to one decimal before the rounding to a whole number, so 7.46 becomes 7.5
    // and then 8.
    s.density = static_cast<int>(roundHalfAway(lengthOr(object, "density", 1, 15, 8)));
    // Only a JSON true counts; 1 or "true" reads as false.
    s.rotate180 = memberOr(object, "rotate180", none) == Json(true);
    s.border = memberOr(object, "border", none) == Json(true);
    s.columns = columnsOf(memberOr(object, "columns", none));
    s.nameLocale = nameLocaleOf(memberOr(object, "nameLocale", none));
    s.symbology = tryParseLabelSymbology(memberOr(object, "symbology", none)).value_or(LabelSymbology::auto_);
    s.design = tryParseLabelDesign(memberOr(object, "design", none)).value_or(LabelDesign::classic);
    const Json& showDigits = memberOr(object, "showDigits", none);
    // The default is true here, so the type is checked instead of comparing with true, which would
    // turn a missing value into false.
    s.showDigits = showDigits.is_boolean() ? showDigits.get<bool>() : true;
    return s;
}

// Equal settings must give equal hashes, so mix in only fields that equality compares.
size_t qHash(const LabelSettings& s, size_t seed) noexcept
{
    QtPrivate::QHashCombine combine;
    seed = combine(seed, static_cast<int>(s.language));
    seed = combine(seed, s.printer ? printing::qHash(*s.printer) : 0u);
    seed = combine(seed, s.widthMm);
    seed = combine(seed, s.heightMm);
    seed = combine(seed, s.gapMm);
    seed = combine(seed, s.density);
    seed = combine(seed, s.rotate180);
    seed = combine(seed, s.columns);
    // Adding 1 keeps a sheet whose enum value is 0 apart from no sheet, which counts as 0.
    seed = combine(seed, s.sheet ? static_cast<int>(*s.sheet) + 1 : 0);
    seed = combine(seed, labels::qHash(s.content));
    seed = combine(seed, s.nameLocale);
    seed = combine(seed, static_cast<int>(s.symbology));
    seed = combine(seed, static_cast<int>(s.design));
    seed = combine(seed, s.showDigits);
    seed = combine(seed, s.border);
    return seed;
}

} // namespace tarlex::labels
