/*
 * Builds the printer page anew from provider state when a watched provider reports a change,
 * instead of altering widgets in place. rebuild() reads its data through loaded(): without data it
 * shows a frame with a loading or error view, with data it has planPrinterPage() decide what the
 * page holds and makes the full page from that plan. Both ways end in setPage(), which swaps the
 * old page for the new one and carries the keyboard focus across. What must outlive a build is
 * therefore kept in the screen: the selected printer's id, the busy flag and the name of the
 * control that waits for the focus.
 */
#include "features/printer_settings/view/printer_settings_screen.h"

#include "app_state/router/screen_registry.h"
#include "app_state/session/app_session.h"
#include "core/state/provider_container.h"
#include "features/pos/state/kitchen_setup.h"
#include "features/printer_settings/add_printer/view/add_printer_opener.h"
#include "features/printer_settings/flow/printer_settings_flow.h"
#include "features/printer_settings/state/printer_visuals.h"
#include "features/printer_settings/view/printer_page_columns.h"
#include "features/printer_settings/view/receipt_preview.h"
#include "features/printer_settings/view/station_printers_card.h"
#include "platform/printing/printer_settings_store.h"
#include "platform/printing/printing_providers.h"
#include "ui/body_swap.h"
#include "ui/catalogue.h"
#include "ui/container_scope.h"
#include "ui/controls/confirm_dialog.h"
#include "ui/controls/notices.h"
#include "ui/controls/state_views.h"
#include "ui/focus_return.h"
#include "ui/printing/printer_icons.h"
#include "ui/provider_subscriber.h"
#include "ui/settings/settings_page.h"

#include <QApplication>
#include <QVBoxLayout>

namespace tarlex::printer_settings {

using printing::PrinterRole;
using printing::PrinterSettings;
using printing::SavedPrinter;

namespace {

const QString kDeviceManage = QStringLiteral("device.manage");

} // namespace

PrinterSettingsScreen::PrinterSettingsScreen(state::ProviderContainer& container, QWidget* parent)
    : QWidget(parent)
    , m_container(container)
{
    setObjectName(QStringLiteral("printer-settings-screen"));
    ui::attachContainerScope(*this, container);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_subscriber = new ui::ProviderSubscriber(
        container, [this] { rebuild(); }, this);
    m_subscriber->watch(printing::printerSettingsProvider);
    m_subscriber->watch(printerStoreProvider);
    m_subscriber->watch(app_state::canProvider(kDeviceManage));
    m_subscriber->watch(pos::kitchenSetupProvider);
    // The first build is made by hand, so that page() returns a page as soon as the constructor is
    // done, even if that is just the loading frame.
    rebuild();
}

// Has three outcomes: a value; no value with failed false, which means still loading; no value
// with failed true. The flag is reset first, so what the caller put in it does not matter. A store
// that reads as empty is no failure: it travels on as an empty optional inside Loaded.
std::optional<PrinterSettingsScreen::Loaded> PrinterSettingsScreen::loaded(bool& failed) const
{
    failed = false;
    std::optional<PrinterStoreInfo> store;
    // The two sources report failure differently, the store by throwing and the settings through
    // their AsyncValue; both end in the same flag.
    try {
        store = m_container.read(printerStoreProvider);
    } catch (const std::exception&) {
        failed = true;
        return std::nullopt;
    }
    const state::AsyncValue<PrinterSettings> settings = m_container.read(printing::printerSettingsProvider);
    // The error is checked before the value, so settings that report an error lead to the error
    // view even if they hold a value too.
    if (settings.hasError()) {
        failed = true;
        return std::nullopt;
    }
    if (!settings.hasValue()) {
        return std::nullopt;
    }
    return Loaded { *settings.valueOrNull(), std::move(store) };
}

void PrinterSettingsScreen::setPage(ui::SettingsPage* page)
{
    // Every change and every test page builds the page anew under the user's hand: the keys go
    // on to the control of the same name in the new build, where Qt would hand them on to the
    // sidebar and the next Space would leave the page. A control that cannot take them yet (the
    // test button while the page prints) gets them once a later build enables it; meanwhile the
    // screen itself holds them.
    const QWidget* focus = QApplication::focusWidget();
    // There are three cases. Focus inside the old page: its control's name is noted. Focus on the
    // screen itself: a name from an earlier build is still waiting and stays. Focus elsewhere or
    // nowhere: the user has moved on and the name is dropped.
    if (m_page && focus && m_page->isAncestorOf(focus))
        m_keysFor = focus->objectName();
    else if (focus != this)
        m_keysFor.clear();
    // Read before the old page is retired. On the first build it stays QSize(), which is -1 by -1
    // and so not valid, and the resize below is skipped.
    const QSize size = m_page ? m_page->size() : QSize();
    if (m_page) {
        // Out of the tree at once, deleted later: the click that asked for it may still run in it.
        ui::retireWidget(m_page, ui::Retire::detached);
    }
    m_page = page;
    layout()->addWidget(page);
    // Also taken when the focused control had no object name, since there is nothing to search for
    // in the new page.
    if (m_keysFor.isEmpty())
        return;
    // At the old page's size the new one builds its sections now, and the control is there.
    if (size.isValid())
        page->resize(size);
    // A layout shows a newly added child later, from the event loop. Shown here, the page can pass
    // the focus to its control at once.
    page->show();
    QWidget* again = page->findChild<QWidget*>(m_keysFor);
    if (again && again->isEnabled() && again->focusPolicy() != Qt::NoFocus) {
        again->setFocus(Qt::OtherFocusReason);
        m_keysFor.clear();
    } else if (again) {
        // The name is kept on purpose: the next build finds the focus on the screen, leaves the
        // name alone and tries again.
        setFocus(Qt::OtherFocusReason);
    } else {
        // The control no longer exists, as with the tile of a removed printer, so waiting for it
        // would be in vain and the page takes the focus.
        m_keysFor.clear();
        ui::givePageTheKeys(*page);
    }
}

void PrinterSettingsScreen::showFrame(bool failed)
{
    const AppLocalizations l = ui::catalogueOf(this);
    setPage(new ui::SettingsPage({ .title = l.kitchenDeviceLink(),
                                     .subtitle = l.printingSettingsSubtitle(),
                                     .children =
                                         [this, failed](QWidget& parent, const ui::KPageLayout&) {
                                             // The cast gives both branches of the conditional one
                                             // common type, as neither view class converts to the
                                             // other.
                                             QWidget* view = failed
                                                 ? static_cast<QWidget*>(new ui::ErrorView(
                                                     {}, {}, [this] { retry(); }, &parent))
                                                 : new ui::LoadingView({}, std::chrono::milliseconds(300), &parent);
                                             return std::vector<QWidget*> { new ui::SettingsPageState(view, &parent) };
                                         },
                                     .maxWidth = 1280,
                                     .storageKey = QStringLiteral("printer-settings") },
        this));
}

void PrinterSettingsScreen::retry()
{
    // Either source can have caused the error view and loaded() does not tell which, so both are
    // dropped before the rebuild reads them again.
    m_container.invalidate(printing::printerSettingsProvider);
    m_container.invalidate(printerStoreProvider);
    rebuild();
}

void PrinterSettingsScreen::rebuild()
{
    bool failed = false;
    const std::optional<Loaded> data = loaded(failed);
    if (!data) {
        showFrame(failed);
        return;
    }
    const bool mayManage = m_container.read(app_state::canProvider(kDeviceManage));
    const bool stations = m_container.read(pos::kitchenSetupProvider).enabled;
    const PrinterPagePlan plan = planPrinterPage(data->settings, data->store, stations, mayManage, m_selectedId);
    const AppLocalizations l = ui::catalogueOf(this);
    // Without a value the page gets no test button, which is the case when the plan is empty.
    // m_busy is copied into the action, so a change of the flag shows after the next rebuild and
    // not before.
    std::optional<ui::KPageAction> action;
    if (!plan.empty()) {
        action = ui::KPageAction { l.printingTestPrint(), printing::icons::printer.codePoint, [this] { printTest(); },
            m_busy };
    }
    // The page may call its children function after this method has returned, so the function
    // holds its own copies of the data and the plan instead of references to locals.
    Loaded copy = *data;
    setPage(new ui::SettingsPage(
        { .title = l.kitchenDeviceLink(),
            .subtitle = l.printingSettingsSubtitle(),
            .action = action,
            .children = [this, copy, plan](QWidget& parent,
                            const ui::KPageLayout&) { return std::vector<QWidget*> { body(parent, copy, plan) }; },
            .maxWidth = 1280,
            .storageKey = QStringLiteral("printer-settings") },
        this));
}

} // namespace tarlex::printer_settings
