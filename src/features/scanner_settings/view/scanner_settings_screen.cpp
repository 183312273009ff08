/*
 * Shows the page for testing and tuning barcode scanners and builds it anew whenever something it
 * displays changes. Codes from the keyboard listener and from the camera both end in
 * m_test->record(), and the test reports its changes through a callback that queues a rebuild;
 * changed settings or rights reach rebuild() through the subscriber. Each rebuild reads settings,
 * rights, camera services and the last record afresh. Edits go out through save() and show on the
 * page only by way of the watched settings.
 */
#include "features/scanner_settings/view/scanner_settings_screen.h"

#include "app_state/router/router.h"
#include "app_state/router/routes.h"
#include "app_state/router/screen_registry.h"
#include "app_state/session/app_session.h"
#include "core/state/provider_container.h"
#include "features/scanner_settings/flow/scanner_settings_flow.h"
#include "features/scanner_settings/view/keyboard_scanner_options.h"
#include "features/scanner_settings/view/scan_test_card.h"
#include "platform/scanner/barcode_wedge_listener.h"
#include "platform/scanner/camera/camera_scan.h"
#include "ui/body_swap.h"
#include "ui/catalogue.h"
#include "ui/container_scope.h"
#include "ui/focus_return.h"
#include "ui/provider_subscriber.h"
#include "ui/settings/settings_page.h"
#include "ui/styled_label.h"
#include "ui/tarlex_theme.h"
#include "ui/theme_scope.h"

#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>

namespace tarlex::scanner_settings {

namespace {

const QString kDeviceManage = QStringLiteral("device.manage");
// Needed for the create button, together with a live router.
const QString kProductWrite = QStringLiteral("product.write");

QLabel* noteLabel(const QString& text, const QString& name, QWidget* parent)
{
    const ui::TarlexTheme& theme = ui::themeOf(parent);
    QLabel* label = ui::plainTextLabel(text, theme.text().bodySmall.withColor(theme.palette().mutedForeground), parent);
    label->setObjectName(name);
    label->setWordWrap(true);
    return label;
}

} // namespace

ScannerSettingsScreen::ScannerSettingsScreen(
    state::ProviderContainer& container, app_state::Router* router, QWidget* parent)
    : QWidget(parent)
    , m_container(container)
    , m_router(router)
{
    setObjectName(QStringLiteral("scanner-settings-screen"));
    ui::attachContainerScope(*this, container);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // Must exist before the listener, whose onRecord uses it, and before the first rebuild(),
    // which reads its current record.
    m_test = std::make_unique<ScanTestFlow>(ScannerSettingsFlow(scannerSettingsPorts(container)).lookup(), [this] {
        // One rebuild per turn of the event loop: a scan and its lookup answer together.
        if (m_rebuildQueued)
            return;
        m_rebuildQueued = true;
        // With this as the timer's context, a screen destroyed before the turn comes is not called
        // back.
        QTimer::singleShot(0, this, [this] {
            // Cleared before the rebuild, so a change reported while it runs queues another
            // instead of being lost.
            m_rebuildQueued = false;
            rebuild();
        });
    });
    // The test runs with the settings on display, even before the settings in force follow.
    m_listener = new scanner::BarcodeWedgeListener(this, container,
        { .onScan = [](const QString&) {},
            .settings = shown(),
            .onRecord = [this](const QString& code, scanner::ScanSource source) { m_test->record(code, source); } },
        true);
    m_subscriber = new ui::ProviderSubscriber(
        container, [this] { rebuild(); }, this);
    m_subscriber->watch(scanner::scannerSettingsProvider);
    m_subscriber->watch(app_state::canProvider(kDeviceManage));
    m_subscriber->watch(app_state::canProvider(kProductWrite));
    rebuild();
}

ScannerSettingsScreen::~ScannerSettingsScreen() = default;

scanner::ScannerSettings ScannerSettingsScreen::shown() const
{
    const state::AsyncValue<scanner::ScannerSettings> stored = m_container.read(scanner::scannerSettingsProvider);
    // An error counts like nothing stored: even if an older value is still held, the defaults are
    // shown.
    if (stored.hasValue() && !stored.hasError())
        return stored.value();
    return {};
}

void ScannerSettingsScreen::rebuild()
{
    const scanner::ScannerSettings settings = shown();
    if (m_listener)
        m_listener->setSettings(settings);
    const bool mayManage = m_container.read(app_state::canProvider(kDeviceManage));
    // m_router turns null when the router is destroyed, so it is asked again at each rebuild.
    const bool mayCreate = m_container.read(app_state::canProvider(kProductWrite)) && m_router;
    const scanner::CameraScanServices cameraServices = m_container.read(scanner::cameraScanServicesProvider);
    // The order matters: available is tested for being set before it is called.
    const bool camera = cameraServices.scanners && cameraServices.available && cameraServices.available();
    const std::optional<ScanRecord> record = m_test->current();
    const AppLocalizations l = ui::catalogueOf(this);

    // Every scan and every change builds the page anew under the user's hand; keys that fell to
    // the sidebar would be out of this page's listener, and the next scan's Enter would open the
    // sidebar's first entry.
    const ui::KeysAcrossRebuild keys(*this, m_page);
    // The focus keeper above has to be set up while the old page is still in place; handOn()
    // follows once the new one is in the layout.
    if (m_page) {
        ui::retireWidget(m_page, ui::Retire::detached);
    }
    // The builder captures copies, so it does not depend on this function's locals whenever the
    // page runs it.
    m_page = new ui::SettingsPage(
        { .title = l.scannerhwTitle(),
            .subtitle = l.scannerhwSubtitle(),
            .children =
                [this, settings, mayManage, mayCreate, camera, record](QWidget& parent, const ui::KPageLayout&) {
                    const AppLocalizations texts = ui::catalogueOf(&parent);
                    std::vector<QWidget*> sections;
                    // The card takes an empty function as the sign to leave that button out, hence
                    // the explicit empty alternatives.
                    sections.push_back(new ScanTestCard(record,
                        camera ? std::function<void()>([this] { testWithCamera(); }) : std::function<void()>(),
                        mayCreate
                            ? std::function<void(const QString&)>([this](const QString& code) { createProduct(code); })
                            : std::function<void(const QString&)>(),
                        &parent));
                    // With product.write but not device.manage, the page holds the card with its
                    // create button, this note, options without a save callback, and the pairing
                    // hint.
                    if (!mayManage)
                        sections.push_back(
                            noteLabel(texts.scannerhwReadOnly(), QStringLiteral("scanner-read-only"), &parent));
                    sections.push_back(new KeyboardScannerOptions(settings,
                        mayManage ? std::function<void(const scanner::ScannerSettings&)>(
                            [this](const scanner::ScannerSettings& next) { save(next); })
                                  : std::function<void(const scanner::ScannerSettings&)>(),
                        &parent));
                    sections.push_back(
                        noteLabel(texts.scannerhwPairHint(), QStringLiteral("scanner-pair-hint"), &parent));
                    return sections;
                },
            .storageKey = QStringLiteral("scanner-settings") },
        this);
    layout()->addWidget(m_page);
    keys.handOn(*m_page);
}

void ScannerSettingsScreen::save(const scanner::ScannerSettings& next)
{
    // Refused, the options keep showing the stored settings, which are what stays in force.
    ScannerSettingsFlow(scannerSettingsPorts(m_container)).save(next);
}

void ScannerSettingsScreen::testWithCamera()
{
    // The code may arrive after the screen is gone; the guarded pointer is then null and the
    // result is dropped.
    QPointer<ScannerSettingsScreen> self(this);
    scanner::scanWithCamera(
        this, m_container.read(scanner::cameraScanServicesProvider), {}, [self](std::optional<QString> code) {
            // Ending without a code keeps the previous record on the card.
            if (self && code)
                self->m_test->record(*code, scanner::ScanSource::camera);
        });
}

void ScannerSettingsScreen::createProduct(const QString& code)
{
    // The button was decided on at the last rebuild, and the router may have gone since.
    if (!m_router)
        return;
    m_router->go(app_state::Routes::productNew({ { QStringLiteral("barcode"), code } }));
}

void registerScannerSettingsScreen(app_state::ScreenRegistry& registry)
{
    // The request always brings a router, so here the create button hinges on the right alone
    // while that router lives.
    registry.add(QStringLiteral("ScannerSettingsScreen"),
        [](const app_state::ScreenRequest& request, QWidget& parent) -> QWidget* {
            return new ScannerSettingsScreen(request.container, &request.router, &parent);
        });
}

} // namespace tarlex::scanner_settings
