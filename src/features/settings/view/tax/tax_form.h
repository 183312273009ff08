#pragma once

// The editable tax settings: whether tax is charged, the standard rate with a worked
// example, whether shelf prices include it, the tax number, and how many products carry a
// rate of their own. Nothing is written before Save; a failed save keeps every input.

#include "features/settings/state/tax/tax_rules.h"
#include "features/settings/view/store/store_settings_frame.h"

#include <QPointer>
#include <QWidget>

namespace tarlex::app_state {
class Router;
}

namespace tarlex::ui {
class AppButton;
class KTextField;
class ProviderSubscriber;
class SettingsPage;
} // namespace tarlex::ui

class QLabel;
class QVBoxLayout;

namespace tarlex::store_settings {

class TaxForm final : public QWidget, public StoreRowForm {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TaxForm)

public:
    TaxForm(
        state::ProviderContainer& container, app_state::Router* router, StoreRow initial, QWidget* parent = nullptr);

    void storeChanged(const StoreRow& row) override { m_current = row; }

    const TaxFormValues& values() const { return m_values; }
    bool dirty() const;
    void setTaxEnabled(bool enabled);
    void setInclusive(bool inclusive);
    void save();
    void showOwnRateProducts();

private:
    void rebuild();
    std::vector<QWidget*> sections(QWidget& parent);
    QWidget* rateCard(QWidget& parent);
    QWidget* vatCard(QWidget& parent);
    void refreshExample();
    void refreshOwnRate();

    state::ProviderContainer& m_container;
    QPointer<app_state::Router> m_router;
    StoreRow m_initial;
    StoreRow m_current;
    TaxFormValues m_values;
    bool m_saving = false;
    ui::ProviderSubscriber* m_subscriber = nullptr;
    QPointer<ui::SettingsPage> m_page;
    QPointer<ui::KTextField> m_rateField;
    QPointer<QLabel> m_example;
    QPointer<QWidget> m_ownRate;
};

} // namespace tarlex::store_settings
