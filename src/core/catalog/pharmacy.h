#pragma once

#include <QString>

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <vector>

namespace tarlex {

// The pharmacy details of a product, kept inside its free attribute map under fixed keys.
struct PharmacyAttrs {
    std::optional<QString> activeIngredient; // at most 120 code points
    std::optional<QString> strength; // at most 40 code points, e.g. "500 mg"
    std::optional<QString> dosageForm; // one of pharmacyDosageForms()
    bool prescription = false;
    bool fridge = false;
    std::optional<QString> location; // shelf place, at most 20 code points

    // All six keys, null for absent texts.
    nlohmann::ordered_json toJson() const;
    static const PharmacyAttrs& empty();
    friend bool operator==(const PharmacyAttrs&, const PharmacyAttrs&) = default;
};

// "tablet", "capsule", "syrup", "drops", "cream", "injection", "suppository", "spray",
// "sachet", "other", in this order.
const std::vector<QString>& pharmacyDosageForms();

// One product as the substitute search sees it.
struct SubstituteCandidate {
    QString id;
    QString name; // in the current language; used for ordering
    nlohmann::ordered_json attributes;
    bool active = true;
    bool deleted = false;
    bool tracked = false;
    int64_t stockMilli = 0;
    int64_t priceMinor = 0;

    // Untracked products are always available; tracked ones need at least 1 thousandth.
    bool inStock() const { return !tracked || stockMilli >= 1; }
};

// Reads the pharmacy fields of an attribute map; anything but an object gives the empty value.
PharmacyAttrs readPharmacyAttrs(const nlohmann::ordered_json& attributes);

// A new attribute map: `existing` (when an object) with the changed pharmacy fields
// applied in the given order. Blank texts, unknown forms and false flags remove their
// key; other keys of `changes` are ignored; keys other than the six are carried over.
nlohmann::ordered_json writePharmacyAttrs(
    const nlohmann::ordered_json& existing, const nlohmann::ordered_json& changes);

bool pharmacyFieldsOffered(const QString& businessTypeKey);
bool pharmacyFieldsOn(const QString& businessTypeKey, bool storeSwitchOn);

// The comparison keys of the ingredient and of the strength (spaces removed).
std::optional<QString> substanceKey(const nlohmann::ordered_json& attributes);
std::optional<QString> strengthKey(const nlohmann::ordered_json& attributes);

// Other active products with the same ingredient and a matching (or no) strength:
// available first, then cheapest, then by name and id; at most 20.
std::vector<SubstituteCandidate> substitutesFor(
    const SubstituteCandidate& sought, const std::vector<SubstituteCandidate>& candidates);

} // namespace tarlex
