/*
 * Builds the card that edits a medicine's details and keeps the shown controls in step with one
 * value, `m_value`. The constructor fills the column from that value. After that, a user's edit is
 * written into `m_value` first, then the pills or the switch row are brought up to date where
 * needed, and `edited` sends the whole value out. `setValue` runs the other way, from a given
 * value to the controls, and does not call `edited` itself. Pills are updated in place, while a
 * switch row is replaced by a new one, so its pointer changes over the card's life.
 */
#include "features/products/editor/view/pharmacy_fields.h"

#include "core/catalog/pharmacy.h"
#include "features/products/editor/view/product_editor_icons.h"
#include "l10n/labels.h"
#include "ui/body_swap.h"
#include "ui/catalogue.h"
#include "ui/controls/choice_pill.h"
#include "ui/controls/editor_controls.h"
#include "ui/controls/section_card.h"
#include "ui/controls/text_field.h"
#include "ui/controls/wrap_layout.h"
#include "ui/styled_label.h"
#include "ui/theme_scope.h"

#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace tarlex::product_editor {

namespace {

ui::KTextField* pharmacyTextField(const QString& key, ui::KTextFieldOptions options, QWidget* parent)
{
    options.textInputAction = ui::TextInputAction::next;
    auto* field = new ui::KTextField(std::move(options), parent);
    field->setObjectName(key);
    return field;
}

} // namespace

PharmacyFieldsCard::PharmacyFieldsCard(const PharmacyFieldsValue& value, QWidget* parent)
    : QWidget(parent)
    , m_value(value)
{
    setObjectName(QStringLiteral("pharmacy-fields"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    QWidget* body = buildBody();
    ui::SectionCardOptions card;
    card.title = ui::catalogueOf(this).pharmacyFieldsTitle();
    card.icon = product_editor_icons::medicine.codePoint;
    outer->addWidget(new ui::SectionCard(std::move(card), body, this));
}

QWidget* PharmacyFieldsCard::buildBody()
{
    const AppLocalizations t = ui::catalogueOf(parentWidget() ? parentWidget() : this);
    const ui::TarlexTheme& theme = ui::themeOf(parentWidget() ? parentWidget() : this);
    auto* body = new QWidget(this);
    // Kept as a member because `buildSwitch` needs it later, both to insert a rebuilt row and to
    // find the parent for it. It must be set before the first switch is built.
    m_column = new QVBoxLayout(body);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(12);

    ui::KTextFieldOptions ingredient;
    ingredient.label = t.pharmacyFieldsActiveIngredient();
    ingredient.helperText = t.pharmacyFieldsActiveIngredientHint();
    ingredient.initialValue = m_value.ingredient;
    ingredient.maxLength = kIngredientMaxLength;
    ingredient.onChanged = [this](const QString& text) {
        m_value.ingredient = text;
        edited();
    };
    m_ingredient = pharmacyTextField(QStringLiteral("ph-ingredient"), std::move(ingredient), body);
    m_column->addWidget(m_ingredient);

    ui::KTextFieldOptions strength;
    strength.label = t.pharmacyFieldsStrength();
    strength.hint = t.pharmacyFieldsStrengthPlaceholder();
    strength.initialValue = m_value.strength;
    strength.maxLength = kStrengthMaxLength;
    // "500 mg" reads left to right in every language.
    strength.ltr = true;
    strength.onChanged = [this](const QString& text) {
        m_value.strength = text;
        edited();
    };
    m_strength = pharmacyTextField(QStringLiteral("ph-strength"), std::move(strength), body);
    m_column->addWidget(m_strength);

    QLabel* caption = ui::plainTextLabel(
        t.pharmacyFieldsDosageForm(), theme.text().labelLarge.withColor(theme.palette().foreground), body);
    caption->setObjectName(QStringLiteral("ph-form-caption"));
    m_column->addWidget(caption);
    auto* pills = new QWidget(body);
    pills->setObjectName(QStringLiteral("ph-forms"));
    auto* wrap = new ui::WrapLayout(pills, 8, 8, Qt::AlignLeading);
    wrap->setContentsMargins(0, 0, 0, 0);
    for (const QString& key : pharmacyDosageForms()) {
        auto* pill = new ui::KChoicePill({ .selected = m_value.dosageForm == key,
                                             .onTap = [this, key] { tapDosageForm(key); },
                                             .label = dosageFormLabel(t, key),
                                             .exclusive = true },
            pills);
        pill->setObjectName(QStringLiteral("ph-form-") + key);
        wrap->addWidget(pill);
        // Filed under the same key the tap passes on, so `refreshPills` can compare it with the
        // stored dosage form.
        m_pills[key] = pill;
    }
    m_column->addWidget(pills);

    // With no row to replace, `buildSwitch` appends, so these two calls must stay between the
    // pills and the location field to keep that order on screen.
    m_prescription = buildSwitch(true, nullptr);
    m_fridge = buildSwitch(false, nullptr);

    ui::KTextFieldOptions location;
    location.label = t.pharmacyFieldsLocation();
    location.hint = t.pharmacyFieldsLocationPlaceholder();
    location.initialValue = m_value.location;
    location.maxLength = kLocationMaxLength;
    location.textInputAction = ui::TextInputAction::done;
    location.onChanged = [this](const QString& text) {
        m_value.location = text;
        edited();
    };
    m_location = pharmacyTextField(QStringLiteral("ph-location"), std::move(location), body);
    m_column->addWidget(m_location);
    return body;
}

// Reads the flag from `m_value`, so the caller must store the new flag first. Given a row in
// `replacing`, the new one takes its place in the column and its keyboard focus; the caller must
// store the returned pointer.
ui::SwitchRow* PharmacyFieldsCard::buildSwitch(bool prescription, ui::SwitchRow* replacing)
{
    const AppLocalizations t = ui::catalogueOf(this);
    QWidget* body = m_column->parentWidget();
    const bool on = prescription ? m_value.prescription : m_value.fridge;
    auto* row = new ui::SwitchRow(
        prescription ? t.pharmacyFieldsPrescription() : t.pharmacyFieldsFridge(),
        prescription ? std::optional<QString>(t.pharmacyFieldsPrescriptionHint()) : std::nullopt, on,
        [this, prescription](bool next) { setFlag(prescription, next); }, body);
    row->setObjectName(prescription ? QStringLiteral("ph-prescription") : QStringLiteral("ph-fridge"));
    if (!replacing) {
        m_column->addWidget(row);
        return row;
    }
    // Asked before the old row is retired, while it can still hold the focus.
    const bool hadFocus = replacing->hasFocus();
    // The new row goes in at the old one's index and pushes it down: the fridge row is at 5, so
    // its successor lands at 5, ahead of the location field.
    m_column->insertWidget(m_column->indexOf(replacing), row);
    // On a tap this runs inside the old row's own callback, so a plain delete here could destroy
    // the row while its code is still on the stack.
    ui::retireWidget(replacing);
    if (hadFocus)
        row->setFocus(Qt::OtherFocusReason);
    return row;
}

// An unchanged flag neither rebuilds the row nor emits `changed`.
void PharmacyFieldsCard::setFlag(bool prescription, bool on)
{
    bool& flag = prescription ? m_value.prescription : m_value.fridge;
    if (flag == on)
        return;
    flag = on;
    // A reference to the member, so that `prescriptionRow` or `fridgeRow` returns the new row from
    // here on.
    ui::SwitchRow*& row = prescription ? m_prescription : m_fridge;
    row = buildSwitch(prescription, row);
    edited();
}

void PharmacyFieldsCard::tapDosageForm(const QString& key)
{
    m_value.dosageForm = dosageFormAfterTap(m_value.dosageForm, key);
    // All pills are refreshed, since a tap can change the pill selected before as well as the
    // tapped one.
    refreshPills();
    edited();
}

// A dosage form that matches no pill's key leaves every pill unselected.
void PharmacyFieldsCard::refreshPills()
{
    for (const auto& [key, pill] : m_pills)
        pill->setSelected(m_value.dosageForm == key);
}

// Null for a key that has no pill.
ui::KChoicePill* PharmacyFieldsCard::dosagePill(const QString& key) const
{
    const auto it = m_pills.find(key);
    return it == m_pills.end() ? nullptr : it->second;
}

void PharmacyFieldsCard::setValue(const PharmacyFieldsValue& value)
{
    // Copied before `m_value` is overwritten, because the switches are rebuilt only where the flag
    // differs. Clearing a card with prescription on and fridge off rebuilds the prescription row
    // alone.
    const PharmacyFieldsValue previous = m_value;
    m_value = value;
    // A field that already shows the text is left untouched.
    if (m_ingredient->text() != value.ingredient)
        m_ingredient->setText(value.ingredient);
    if (m_strength->text() != value.strength)
        m_strength->setText(value.strength);
    if (m_location->text() != value.location)
        m_location->setText(value.location);
    refreshPills();
    if (previous.prescription != value.prescription)
        m_prescription = buildSwitch(true, m_prescription);
    if (previous.fridge != value.fridge)
        m_fridge = buildSwitch(false, m_fridge);
}

void PharmacyFieldsCard::focusIngredient()
{
    if (QWidget* input = m_ingredient->input())
        input->setFocus(Qt::OtherFocusReason);
}

// Expects `m_value` to hold the edit already, as listeners receive the complete value and not just
// the part that changed.
void PharmacyFieldsCard::edited()
{
    Q_EMIT changed(m_value);
}

} // namespace tarlex::product_editor
