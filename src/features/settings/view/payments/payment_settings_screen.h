#pragma once

// The payment settings at "/settings/payments": selling on credit and how the cash amount due
// is rounded, with a worked example, for a member who may change the store settings; a
// read-only summary for everybody else. Cash and electronic payment always work.

#include "core/money/currency.h"
#include "features/settings/view/store/store_settings_frame.h"

#include <QPointer>
#include <QWidget>

namespace tarlex::ui {
class SettingsPage;
}

namespace tarlex::store_settings {

// The editable payment settings of one store row; nothing is written before Save, and a save
// writes only the choices that differ from the store's current row.
class PaymentForm final : public QWidget, public StoreRowForm {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PaymentForm)

public:
    PaymentForm(state::ProviderContainer& container, const StoreRow& row, QWidget* parent = nullptr);

    void storeChanged(const StoreRow& row) override { m_current = row; }

    int64_t step() const { return m_step; }
    CashRoundingMode mode() const { return m_mode; }
    bool credit() const { return m_credit; }
    bool saving() const { return m_saving; }

    void setStep(int64_t step);
    void setMode(CashRoundingMode mode);
    void setCredit(bool on);
    void save();

private:
    void rebuild();
    std::vector<QWidget*> sections(QWidget& parent);
    QWidget* roundingCard(QWidget& parent);

    state::ProviderContainer& m_container;
    StoreRow m_initial;
    StoreRow m_current;
    int64_t m_step = 0;
    CashRoundingMode m_mode = CashRoundingMode::up;
    bool m_credit = false;
    bool m_saving = false;
    QPointer<ui::SettingsPage> m_page;
};

StoreSettingsFrame* makePaymentSettingsScreen(state::ProviderContainer& container, QWidget* parent = nullptr);

} // namespace tarlex::store_settings
