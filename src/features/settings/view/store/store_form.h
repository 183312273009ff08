#pragma once

// The editable store settings for a member who may change them: name and contact lines,
// receipt texts and receipt-number prefix, selling on credit, cash rounding, reservations and
// the service charge (only where the store has tables) and shifts, with the logo, shop type
// and pharmacy cards above. One Save writes the columns whose values changed from the row the
// form works from, and only the columns the form shows; a failed save keeps every input.

#include "core/i18n_field.h"
#include "core/money/currency.h"
#include "features/settings/view/store/store_settings_frame.h"

#include <QPointer>
#include <QString>
#include <QWidget>

namespace tarlex::app_state {
class Router;
}

namespace tarlex::ui {
class KTextField;
class ProviderSubscriber;
class SettingsPage;
class SettingsTile;
} // namespace tarlex::ui

class QLabel;

namespace tarlex::store_settings {

class StoreForm final : public QWidget, public StoreRowForm {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(StoreForm)

public:
    StoreForm(
        state::ProviderContainer& container, app_state::Router* router, const StoreRow& row, QWidget* parent = nullptr);

    // A newer row of the same store: the tax summary follows it, the inputs stay as typed.
    void storeChanged(const StoreRow& row) override;

    // The row the form works from: the row it was given, with every saved change applied.
    const StoreRow& workingRow() const { return m_s; }
    bool saving() const { return m_saving; }
    int64_t roundingStep() const { return m_rounding; }
    CashRoundingMode roundingMode() const { return m_roundingMode; }
    const LocalizedText& header() const { return m_header; }
    const LocalizedText& footer() const { return m_footer; }

    void setRounding(int64_t step);
    void setRoundingMode(CashRoundingMode mode);
    void setService(bool on);
    void setServiceMode(const QString& mode);
    void save();

private:
    // The store columns a save would write now: those whose typed values differ from the row.
    StoresCompanion changes() const;
    void buildPage();
    std::vector<QWidget*> sections(QWidget& parent);
    QWidget* shopCard(QWidget& parent);
    QWidget* receiptCard(QWidget& parent);
    QWidget* switchCard(const QString& key, const QString& title, const QString& subtitle, const QString& lineKey,
        const QString& lineTitle, const QString& lineHint, bool value, std::function<void(bool)> onChanged,
        QWidget& parent);
    void refillRounding();
    void refillService();
    // The controls of the rounding and the service fee cards, into their emptied bodies.
    void fillRounding();
    void fillService();
    void refreshPrefixHint();
    void refreshServiceExample();
    bool validate();
    bool hasTables() const;
    void setBusy(bool busy);

    state::ProviderContainer& m_container;
    QPointer<app_state::Router> m_router;
    StoreRow m_s;
    StoreRow m_latest;
    bool m_tables = false;

    QString m_name;
    QString m_shownPhone;
    QString m_phone;
    QString m_address;
    QString m_prefix;
    LocalizedText m_header;
    LocalizedText m_footer;
    int64_t m_rounding = 0;
    CashRoundingMode m_roundingMode = CashRoundingMode::up;
    bool m_credit = false;
    bool m_service = false;
    QString m_serviceRate;
    QString m_serviceMode;
    int m_minorUnits = 0;
    QString m_serviceAmount;
    bool m_reservations = false;
    bool m_shifts = false;
    bool m_saving = false;

    ui::ProviderSubscriber* m_subscriber = nullptr;
    QPointer<ui::SettingsPage> m_page;
    QPointer<ui::KTextField> m_nameField;
    QPointer<ui::KTextField> m_prefixField;
    QPointer<ui::KTextField> m_serviceRateField;
    QPointer<ui::KTextField> m_serviceAmountField;
    QPointer<QWidget> m_roundingBody;
    QPointer<QWidget> m_serviceBody;
    QPointer<QLabel> m_serviceExample;
    QPointer<ui::SettingsTile> m_taxTile;
};

} // namespace tarlex::store_settings
