/*
 * Reads and writes the pharmacy fields inside a product's JSON attributes and finds substitutes
 * through them. Reading and writing share the same cleaning helpers and limits, so a value means
 * the same on both paths. The two key functions read the attributes first and reduce the cleaned
 * text to a comparable form, which substitutesFor uses to match candidates. Bad or missing values
 * become absent fields instead of errors.
 */
#include "core/catalog/pharmacy.h"

#include "core/js_string.h"
#include "core/search_text.h"
#include "core/typed_text.h"

#include <algorithm>

namespace tarlex {

namespace {

using json = nlohmann::ordered_json;

// These strings are the JSON keys in stored attributes; changing one would leave existing data
// under the old key unread.
const std::string kIngredient = "activeIngredient";
const std::string kStrength = "strength";
const std::string kDosageForm = "dosageForm";
const std::string kPrescription = "prescription";
const std::string kFridge = "fridge";
const std::string kLocation = "location";

// Limits count code points, not UTF-16 units, because firstCodePoints applies them.
constexpr qsizetype kIngredientLimit = 120;
constexpr qsizetype kStrengthLimit = 40;
constexpr qsizetype kLocationLimit = 20;

// The first `limit` code points of a text (a surrogate pair counts as one).
QString firstCodePoints(const QString& text, qsizetype limit)
{
    qsizetype count = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (count == limit)
            return text.left(i);
        // Stepping over the second half keeps a surrogate pair together. Twenty such characters
        // fill 40 units and still fit a limit of 20.
        if (text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
            ++i;
        ++count;
    }
    return text;
}

// The cleaning of one typed text field: marks dropped, trimmed, cut, trimmed again.
std::optional<QString> cleanText(const json& value, qsizetype limit)
{
    if (!value.is_string())
        return std::nullopt;
    QString text = QString::fromStdString(value.get<std::string>());
    // Marks go before the trim, so a blank sitting behind one at the edge of the text is still
    // removed.
    text.removeIf([](QChar c) { return isDirectionMark(c.unicode()); });
    text = jsTrim(text);
    if (text.isEmpty())
        return std::nullopt;
    // Cutting may expose a blank at the new end, hence the second trim.
    text = jsTrim(firstCodePoints(text, limit));
    if (text.isEmpty())
        return std::nullopt;
    return text;
}

std::optional<QString> dosageFormOf(const json& value)
{
    if (!value.is_string())
        return std::nullopt;
    const QString form = QString::fromStdString(value.get<std::string>());
    const auto& forms = pharmacyDosageForms();
    // The match is exact: "Tablet" or "tablet " is not in the list and gives no form.
    if (std::find(forms.begin(), forms.end(), form) == forms.end())
        return std::nullopt;
    return form;
}

const json& entry(const json& map, const std::string& key)
{
    // A missing key yields a shared null value, which fails the same type checks as a wrongly
    // typed one, so readers need no separate case for it. The static keeps the returned reference
    // valid.
    static const json none;
    const auto it = map.find(key);
    return it == map.end() ? none : *it;
}

json textOrNull(const std::optional<QString>& text)
{
    return text ? json(text->toStdString()) : json(nullptr);
}

} // namespace

const std::vector<QString>& pharmacyDosageForms()
{
    static const std::vector<QString> forms {
        QStringLiteral("tablet"),
        QStringLiteral("capsule"),
        QStringLiteral("syrup"),
        QStringLiteral("drops"),
        QStringLiteral("cream"),
        QStringLiteral("injection"),
        QStringLiteral("suppository"),
        QStringLiteral("spray"),
        QStringLiteral("sachet"),
        QStringLiteral("other"),
    };
    return forms;
}

json PharmacyAttrs::toJson() const
{
    // All six keys are written, with null for absent texts, unlike writePharmacyAttrs, which
    // removes unset keys.
    json out = json::object();
    out[kIngredient] = textOrNull(activeIngredient);
    out[kStrength] = textOrNull(strength);
    out[kDosageForm] = textOrNull(dosageForm);
    out[kPrescription] = prescription;
    out[kFridge] = fridge;
    out[kLocation] = textOrNull(location);
    return out;
}

const PharmacyAttrs& PharmacyAttrs::empty()
{
    static const PharmacyAttrs value;
    return value;
}

PharmacyAttrs readPharmacyAttrs(const json& attributes)
{
    if (!attributes.is_object())
        return PharmacyAttrs::empty();
    PharmacyAttrs attrs;
    attrs.activeIngredient = cleanText(entry(attributes, kIngredient), kIngredientLimit);
    attrs.strength = cleanText(entry(attributes, kStrength), kStrengthLimit);
    attrs.dosageForm = dosageFormOf(entry(attributes, kDosageForm));
    const json& prescription = entry(attributes, kPrescription);
    // Only a real JSON true counts; 1 or "true" reads as false.
    attrs.prescription = prescription.is_boolean() && prescription.get<bool>();
    const json& fridge = entry(attributes, kFridge);
    attrs.fridge = fridge.is_boolean() && fridge.get<bool>();
    attrs.location = cleanText(entry(attributes, kLocation), kLocationLimit);
    return attrs;
}

// Applies changes on top of existing attributes and returns the result as a copy. Keys absent from
// changes stay as they are, and foreign keys in existing survive while foreign keys in changes are
// ignored. Existing {"strength": "5 mg", "color": "red"} with changes {"strength": " ", "fridge":
// true, "color": "blue"} gives {"color": "red", "fridge": true}.
json writePharmacyAttrs(const json& existing, const json& changes)
{
    json out = existing.is_object() ? existing : json::object();
    if (!changes.is_object())
        return out;
    for (auto it = changes.begin(); it != changes.end(); ++it) {
        const std::string& key = it.key();
        const json& value = it.value();
        // Stays empty for a value that cleans to nothing, and the key is then erased below. An
        // unknown dosage form therefore deletes the stored one.
        std::optional<json> stored;
        if (key == kIngredient || key == kStrength || key == kLocation) {
            const qsizetype limit = key == kIngredient ? kIngredientLimit
                : key == kStrength                     ? kStrengthLimit
                                                       : kLocationLimit;
            if (const auto text = cleanText(value, limit))
                stored = json(text->toStdString());
        } else if (key == kDosageForm) {
            if (const auto form = dosageFormOf(value))
                stored = json(form->toStdString());
        } else if (key == kPrescription || key == kFridge) {
            // False is stored as a missing key, which readPharmacyAttrs reads back as false.
            if (value.is_boolean() && value.get<bool>())
                stored = json(true);
        } else {
            continue;
        }
        if (stored)
            out[key] = *stored;
        else
            out.erase(key);
    }
    return out;
}

bool pharmacyFieldsOffered(const QString& businessTypeKey)
{
    // No business type besides the pharmacy may switch the fields on (yet).
    static const std::vector<QString> offered;
    return std::find(offered.begin(), offered.end(), businessTypeKey) != offered.end();
}

bool pharmacyFieldsOn(const QString& businessTypeKey, bool storeSwitchOn)
{
    // The pharmacy has the fields regardless of the store switch; another business type needs both
    // the switch and an entry in the offered list.
    if (businessTypeKey == QLatin1String("PHARMACY"))
        return true;
    return storeSwitchOn && pharmacyFieldsOffered(businessTypeKey);
}

std::optional<QString> substanceKey(const json& attributes)
{
    const auto ingredient = readPharmacyAttrs(attributes).activeIngredient;
    if (!ingredient)
        return std::nullopt;
    QString key = normalizeSearch(*ingredient);
    // Normalizing can leave nothing of a text, and an empty key would make unrelated products
    // match each other.
    if (key.isEmpty())
        return std::nullopt;
    return key;
}

std::optional<QString> strengthKey(const json& attributes)
{
    const auto strength = readPharmacyAttrs(attributes).strength;
    if (!strength)
        return std::nullopt;
    QString key = normalizeSearch(*strength);
    // Spaces are dropped so that spellings such as "500 mg" and "500mg" do not count as different
    // strengths.
    key.remove(QLatin1Char(' '));
    if (key.isEmpty())
        return std::nullopt;
    return key;
}

std::vector<SubstituteCandidate> substitutesFor(
    const SubstituteCandidate& sought, const std::vector<SubstituteCandidate>& candidates)
{
    // Without a known substance there is nothing to compare, so the result is empty.
    const auto substance = substanceKey(sought.attributes);
    if (!substance)
        return {};
    const auto strength = strengthKey(sought.attributes);
    std::vector<SubstituteCandidate> out;
    for (const SubstituteCandidate& c : candidates) {
        // A candidate without a substance has an empty optional, which differs from the sought
        // key, so it drops out here too.
        if (c.id == sought.id || !c.active || c.deleted || substanceKey(c.attributes) != substance)
            continue;
        if (strength) {
            const auto own = strengthKey(c.attributes);
            // Strength excludes a candidate only when both sides state one and they differ. A
            // product with no stated strength remains in the list.
            if (own && own != strength)
                continue;
        }
        out.push_back(c);
    }
    std::stable_sort(out.begin(), out.end(), [](const SubstituteCandidate& a, const SubstituteCandidate& b) {
        // Stock comes before price: an item in stock at 300 is listed ahead of one out of stock at
        // 100. Name and then id settle ties, so the order does not depend on the input for
        // distinct ids.
        if (a.inStock() != b.inStock())
            return a.inStock();
        if (a.priceMinor != b.priceMinor)
            return a.priceMinor < b.priceMinor;
        if (const int byName = QString::compare(a.name, b.name); byName != 0)
            return byName < 0;
        return QString::compare(a.id, b.id) < 0;
    });
    // The cut follows the sort, so the 20 best placed candidates are the ones kept.
    if (out.size() > 20)
        out.resize(20);
    return out;
}

} // namespace tarlex
