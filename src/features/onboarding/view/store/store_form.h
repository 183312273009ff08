#pragma once

#include "features/onboarding/state/store_form_values.h"

#include <QWidget>

#include <functional>
#include <optional>

class QComboBox;
class QLabel;
class QVBoxLayout;

namespace tarlex::ui {
class BusinessTypeGrid;
class KTextField;
} // namespace tarlex::ui

namespace tarlex::onboarding {

class ReservationsChoice;

// The pair rule of the form: a new pair (main, second) clears a second currency equal to the
// main one and replaces the rate by the pair's suggestion (or empties it); an unchanged pair
// keeps what was typed.
void applyCurrencyPair(StoreFormValues& values, const QString& primary, const std::optional<QString>& secondary);
// The country rule: its code, then the pair rule with its currencies.
void applyCountry(StoreFormValues& values, const QString& country);

// The shop's name, trade, country, currencies and rate. It validates on Next only and then
// hands the values on.
class StoreForm final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(StoreForm)

public:
    StoreForm(StoreFormValues values, std::function<void(const StoreFormValues&)> onSubmit, QWidget* parent = nullptr);

    // What Next would hand on now (without validating).
    StoreFormValues current() const;
    bool currencyOpen() const { return m_currencyOpen; }
    void submit();

private:
    void rebuildCurrency();
    void refreshRate();
    void chooseCountry(const QString& code);

    std::function<void(const StoreFormValues&)> m_onSubmit;
    StoreFormValues m_values;
    bool m_currencyOpen = false;
    QString m_locale;
    ui::KTextField* m_name = nullptr;
    ui::BusinessTypeGrid* m_grid = nullptr;
    ReservationsChoice* m_reservations = nullptr;
    QComboBox* m_country = nullptr;
    QVBoxLayout* m_currencyBox = nullptr;
    QWidget* m_currency = nullptr;
    QWidget* m_rateBox = nullptr;
    ui::KTextField* m_rate = nullptr;
    QLabel* m_ratePreview = nullptr;
};

} // namespace tarlex::onboarding
