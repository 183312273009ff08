/*
 * Converts a medicine's attributes between the stored JSON, the values shown in the fields and the
 * JSON passed on at save. Missing stored texts become empty strings on the way in, and empty
 * strings go out as they are. Two helpers handle the dosage pill and the prefilled ingredient
 * apart from that value.
 */
#include "features/products/editor/state/pharmacy_fields_state.h"

#include "core/catalog/pharmacy.h"
#include "core/js_string.h"

#include <algorithm>

namespace tarlex::product_editor {

using PharmacyJson = nlohmann::ordered_json;

namespace {

// toStdString gives UTF-8, the encoding nlohmann::json expects in its strings.
PharmacyJson pharmacyTextJson(const QString& text)
{
    return PharmacyJson(text.toStdString());
}

// The first `limit` code points of `text`, never splitting a surrogate pair.
QString pharmacyFirstCodePoints(const QString& text, int limit)
{
    qsizetype end = 0;
    int points = 0;
    while (end < text.size() && points < limit) {
        // A surrogate pair takes two units but counts as one point: "a" plus one pair with limit 2
        // ends at 3. A lone surrogate counts as one point.
        end += text.at(end).isHighSurrogate() && end + 1 < text.size() && text.at(end + 1).isLowSurrogate() ? 2 : 1;
        ++points;
    }
    return text.first(end);
}

} // namespace

PharmacyFieldsValue PharmacyFieldsValue::fromAttributes(const PharmacyJson& attributes)
{
    const PharmacyAttrs stored = readPharmacyAttrs(attributes);
    PharmacyFieldsValue value;
    value.ingredient = stored.activeIngredient.value_or(QString());
    value.strength = stored.strength.value_or(QString());
    value.location = stored.location.value_or(QString());
    // Keys are compared exactly. An unlisted one is dropped here, so input() then hands on null.
    const std::vector<QString>& forms = pharmacyDosageForms();
    if (stored.dosageForm && std::find(forms.begin(), forms.end(), *stored.dosageForm) != forms.end())
        value.dosageForm = stored.dosageForm;
    value.prescription = stored.prescription;
    value.fridge = stored.fridge;
    return value;
}

PharmacyJson PharmacyFieldsValue::input() const
{
    PharmacyJson out = PharmacyJson::object();
    out["activeIngredient"] = pharmacyTextJson(ingredient);
    out["strength"] = pharmacyTextJson(strength);
    out["dosageForm"] = dosageForm ? pharmacyTextJson(*dosageForm) : PharmacyJson(nullptr);
    out["prescription"] = prescription;
    out["fridge"] = fridge;
    out["location"] = pharmacyTextJson(location);
    return out;
}

std::optional<QString> dosageFormAfterTap(const std::optional<QString>& current, const QString& tapped)
{
    if (current == tapped)
        return std::nullopt;
    return tapped;
}

std::optional<QString> prefillIngredientText(const std::optional<QString>& text)
{
    if (!text)
        return std::nullopt;
    // Trimming first keeps leading spaces from using up the limit. Trimming again removes a space
    // left at the end by the cut, as when the 120th character is one.
    const QString cut = jsTrim(pharmacyFirstCodePoints(jsTrim(*text), kIngredientMaxLength));
    if (cut.isEmpty())
        return std::nullopt;
    return cut;
}

} // namespace tarlex::product_editor
