/*
 * Keeps one switch in step with the current store's row and writes it the moment it is turned. The
 * first build and each change the subscriber reports go through rebuild(), which drops the old
 * card and makes a new one from what the container holds. set() saves a patch with this one value
 * and then rebuilds as well, so a failed write puts the switch back to the stored value.
 */
#include "features/settings/view/store/pharmacy_fields_card.h"

#include "app_state/session/app_session.h"
#include "app_state/session/store_context.h"
#include "core/catalog/pharmacy.h"
#include "core/state/provider_container.h"
#include "features/settings/view/store/store_settings_frame.h"
#include "ui/body_swap.h"
#include "ui/catalogue.h"
#include "ui/controls/notices.h"
#include "ui/controls/section_card.h"
#include "ui/controls/setting_switch_row.h"
#include "ui/provider_subscriber.h"
#include "ui/staff/staff_widgets.h"

#include <QPointer>
#include <QVBoxLayout>

#include <exception>

namespace tarlex::store_settings {

PharmacyFieldsCard::PharmacyFieldsCard(state::ProviderContainer& container, QWidget* parent)
    : QWidget(parent)
    , m_container(container)
{
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_subscriber = new ui::ProviderSubscriber(
        container, [this] { rebuild(); }, this);
    m_subscriber->watch(app_state::currentStoreProvider);
    m_subscriber->watch(app_state::canProvider(QStringLiteral("store.settings.write")));
    rebuild();
}

void PharmacyFieldsCard::rebuild()
{
    if (m_card) {
        ui::retireWidget(m_card);
        m_card = nullptr;
    }
    const state::AsyncValue<std::optional<StoreRow>> store = m_container.read(app_state::currentStoreProvider);
    const bool shown = store.hasValue() && store.value() && pharmacyFieldsOffered(store.value()->businessTypeKey)
        && m_container.read(app_state::canProvider(QStringLiteral("store.settings.write")));
    // The whole widget is hidden, not just left empty, so the page's layout keeps no gap for it. A
    // store that is still loading has no value yet and counts as not shown.
    setVisible(shown);
    if (!shown)
        return;
    const AppLocalizations l = ui::catalogueOf(this);
    auto* line = new ui::SettingSwitchRow(
        l.unitSettingsPharmacyTitle(), l.unitSettingsPharmacyHint(), store.value()->pharmacyFieldsEnabled,
        [this](bool on) { set(on); }, this);
    line->setObjectName(QStringLiteral("pharmacy-fields-line"));
    line->toggle()->setObjectName(QStringLiteral("pharmacy-fields-switch"));
    line->setMinimumHeight(56);
    auto* card = new ui::SectionCard({}, line, this);
    card->setObjectName(QStringLiteral("pharmacy-fields-card"));
    m_card = card;
    m_layout->addWidget(card);
}

void PharmacyFieldsCard::set(bool on)
{
    if (m_busy)
        return;
    const StoreSaveFlow saver(settingsPorts(m_container));
    const bool cloud = saver.cloud();
    m_busy = true;
    // The card may be gone when the save returns, so no member is touched after it without asking
    // this pointer first.
    QPointer<PharmacyFieldsCard> self(this);
    StoresCompanion patch;
    patch.pharmacyFieldsEnabled = on;
    try {
        const bool changed = saver.save(patch);
        if (self)
            showSavedNotice(this, cloud, changed);
    } catch (const std::exception& error) {
        qWarning("pharmacy fields: %s", error.what());
        if (self)
            ui::showNotice(this, ui::catalogueOf(this).commonErrorGeneric(), ui::NoticeKind::error);
    }
    if (!self)
        return;
    m_busy = false;
    // Runs after a failure too: m_busy is released first, then the row is read again.
    rebuild();
}

} // namespace tarlex::store_settings
