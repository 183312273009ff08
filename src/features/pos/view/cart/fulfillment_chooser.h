#pragma once

// How a walk-in order is served: the chip in the cart panel that shows the cart's choice,
// and the sheet in which the cashier picks dine in, pickup or delivery with the customer's
// name, phone and address.

#include "core/pos/fulfillment.h"

#include <QAbstractButton>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

namespace tarlex {
class AppLocalizations;
}

namespace tarlex::ui {
class AppButton;
class KTextField;
} // namespace tarlex::ui

namespace tarlex::pos {

// "Pickup", "Delivery", or "Dine in" for none.
QString fulfillmentLabel(const AppLocalizations& texts, std::optional<FulfillmentType> type);
// The label, then " · " and the name when there is one.
QString fulfillmentChipText(const AppLocalizations& texts, const std::optional<Fulfillment>& fulfillment);

// A pill with the choice's icon, its text and a down chevron; tinted in the primary colour
// for pickup and delivery, neutral for dine in.
class FulfillmentChip final : public QAbstractButton {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FulfillmentChip)

public:
    FulfillmentChip(std::optional<Fulfillment> fulfillment, std::function<void()> onTap, QWidget* parent = nullptr);

    const std::optional<Fulfillment>& fulfillment() const { return m_fulfillment; }
    void setFulfillment(std::optional<Fulfillment> fulfillment);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void refresh();

    std::optional<Fulfillment> m_fulfillment;
    std::function<void()> m_onTap;
};

// What the sheet answers when applied: none is dine in.
struct FulfillmentChoice {
    std::optional<Fulfillment> value;
    friend bool operator==(const FulfillmentChoice&, const FulfillmentChoice&) = default;
};

// The sheet's content: the hint, the type buttons (dine in first, then the offered kinds),
// the customer fields while pickup or delivery is selected, and the apply button.
class FulfillmentBody final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FulfillmentBody)

public:
    FulfillmentBody(const std::optional<Fulfillment>& fulfillment, std::vector<FulfillmentType> offered,
        std::function<void(FulfillmentChoice)> apply, QWidget* parent = nullptr);

    std::optional<FulfillmentType> selected() const { return m_selected; }
    void select(std::optional<FulfillmentType> type);
    // The choice as applying would give it now.
    FulfillmentChoice choice() const;

private:
    void refresh();

    std::vector<FulfillmentType> m_offered;
    std::function<void(FulfillmentChoice)> m_apply;
    std::optional<FulfillmentType> m_selected;
    std::vector<std::pair<std::optional<FulfillmentType>, QAbstractButton*>> m_types;
    QWidget* m_fields = nullptr;
    ui::KTextField* m_name = nullptr;
    ui::KTextField* m_phone = nullptr;
    ui::KTextField* m_address = nullptr;
    ui::AppButton* m_applyButton = nullptr;
};

// Opens the order-type sheet; `done` runs once: with the choice when applied, with none when
// the sheet was dismissed.
void showFulfillmentSheet(QWidget* context, const std::optional<Fulfillment>& fulfillment,
    const std::vector<FulfillmentType>& offered, std::function<void(std::optional<FulfillmentChoice>)> done);

} // namespace tarlex::pos
