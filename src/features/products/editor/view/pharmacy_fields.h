#pragma once

// The card of a medicine's details in the product form ("pharmacy-fields"): the active
// ingredient, strength, dosage form pills, the prescription and fridge switches and the shelf
// place. It holds the value it shows; the form sets it, reads it back for the save and hears
// every change the user makes through `changed`, so that the form counts as changed.

#include "features/products/editor/state/pharmacy_fields_state.h"

#include <QString>
#include <QWidget>

#include <map>

class QVBoxLayout;

namespace tarlex::ui {
class KChoicePill;
class KTextField;
class SwitchRow;
} // namespace tarlex::ui

namespace tarlex::product_editor {

class PharmacyFieldsCard final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PharmacyFieldsCard)

public:
    PharmacyFieldsCard(const PharmacyFieldsValue& value, QWidget* parent);

    const PharmacyFieldsValue& value() const { return m_value; }
    // Shows `value` without announcing it as a change.
    void setValue(const PharmacyFieldsValue& value);
    // Empties every field (the form starting over for the next product), without a change.
    void clear() { setValue(PharmacyFieldsValue {}); }
    // Moves the keyboard focus to the ingredient field (the form's focus key "apotheke").
    void focusIngredient();

    ui::KTextField* ingredientField() const { return m_ingredient; }
    ui::KTextField* strengthField() const { return m_strength; }
    ui::KTextField* locationField() const { return m_location; }
    ui::KChoicePill* dosagePill(const QString& key) const;
    ui::SwitchRow* prescriptionRow() const { return m_prescription; }
    ui::SwitchRow* fridgeRow() const { return m_fridge; }

Q_SIGNALS:
    // After every change the user makes: a keystroke, a pill, a switch.
    void changed(const PharmacyFieldsValue& value);

private:
    QWidget* buildBody();
    void tapDosageForm(const QString& key);
    void refreshPills();
    // A switch row shows a new value only when built with it: the row is built again in place.
    ui::SwitchRow* buildSwitch(bool prescription, ui::SwitchRow* replacing);
    void setFlag(bool prescription, bool on);
    void edited();

    PharmacyFieldsValue m_value;
    QVBoxLayout* m_column = nullptr;
    ui::KTextField* m_ingredient = nullptr;
    ui::KTextField* m_strength = nullptr;
    ui::KTextField* m_location = nullptr;
    std::map<QString, ui::KChoicePill*> m_pills;
    ui::SwitchRow* m_prescription = nullptr;
    ui::SwitchRow* m_fridge = nullptr;
};

} // namespace tarlex::product_editor
