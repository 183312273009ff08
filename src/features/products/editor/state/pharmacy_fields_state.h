#pragma once

// What the product form edits of a medicine: the active ingredient, strength, dosage form,
// prescription and fridge flags and shelf place. The value is what the fields show; the
// pharmacy write rule (core/catalog/pharmacy.h) trims, cuts and drops empty values when the
// product is saved, so the value keeps the texts exactly as typed.

#include <QString>

#include <nlohmann/json.hpp>

#include <optional>

namespace tarlex::product_editor {

// The longest texts the fields take, the same the write rule keeps.
inline constexpr int kIngredientMaxLength = 120;
inline constexpr int kStrengthMaxLength = 40;
inline constexpr int kLocationMaxLength = 20;

struct PharmacyFieldsValue {
    QString ingredient;
    QString strength;
    QString location;
    std::optional<QString> dosageForm; // one of pharmacyDosageForms(), or none
    bool prescription = false;
    bool fridge = false;

    // From a product's stored attributes (a new product passes an empty object): a dosage
    // form that is not one of the ten keys is none.
    static PharmacyFieldsValue fromAttributes(const nlohmann::ordered_json& attributes);

    // The map the save hands on: "activeIngredient", "strength", "dosageForm" (null when
    // none), "prescription", "fridge", "location", texts untrimmed.
    nlohmann::ordered_json input() const;

    // Everything empty, no dosage form, both flags off: the form starting over.
    void clear() { *this = PharmacyFieldsValue {}; }

    friend bool operator==(const PharmacyFieldsValue&, const PharmacyFieldsValue&) = default;
};

// The dosage form after a tap on the pill of `tapped`: the selected pill clears the choice,
// another one selects its form.
std::optional<QString> dosageFormAfterTap(const std::optional<QString>& current, const QString& tapped);

// The ingredient a new product starts with when the form was opened with one (a search for
// an active ingredient): trimmed, cut to its first 120 code points and trimmed again; none
// when nothing is left or nothing was given.
std::optional<QString> prefillIngredientText(const std::optional<QString>& text);

} // namespace tarlex::product_editor
