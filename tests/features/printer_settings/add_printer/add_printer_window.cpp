/*
 * Builds a window for tests in which the add printer sheet runs against a seeded store, a real
 * print backend and a registry of Linux sources. The constructor sets up printing, then the store
 * with its overrides, then the window, since each needs the one before it. Tests then call open()
 * and reach widgets by object name through find(), on which click(), type() and bannerText() rely.
 * These helpers drain the event loop, so a test sees the state after its last action.
 */
#include "add_printer_window.h"

#include "app_state/session/app_session.h"
#include "data/db/table_access.h"
#include "data/providers/data_providers.h"
#include "data/providers/kv_repository_provider.h"
#include "features/printer_settings/add_printer/state/add_printer_providers.h"
#include "features/printer_settings/face/add_printer_sheet.h"
#include "features/printer_settings/view/printer_settings_screen.h"
#include "l10n/app_locale.h"
#include "l10n/l10n.h"
#include "platform/printing/command_runner.h"
#include "platform/printing/cups_printers.h"
#include "platform/printing/network_printer.h"
#include "platform/printing/print_backend.h"
#include "platform/printing/printing_providers.h"
#include "ui/container_scope.h"
#include "ui/controls/adaptive_sheet.h"
#include "ui/controls/state_views.h"
#include "ui/controls/text_field.h"
#include "ui/motion.h"
#include "ui/theme_scope.h"

#include "support/event_loop.h"
#include "support/screen_grab.h"
#include "support/seeded_store.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTcpServer>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace tarlex::test {

using namespace tarlex::printing;

namespace {

// Finds a local address where nothing listens. Listening makes the system pick a free port, which
// is read before the probe is destroyed and closes it on return.
QString closedServer()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost);
    return QStringLiteral("127.0.0.1:%1").arg(probe.serverPort());
}

} // namespace

AddPrinterWindow::AddPrinterWindow(AddPrinterWindowOptions options)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // CUPS_SERVER points the CUPS commands at the server the test names, or else at a closed port,
    // so the printers of the machine running the tests do not turn up in the list.
    environment.insert(QStringLiteral("CUPS_SERVER"), options.cupsServer.value_or(closedServer()));
    auto runner = std::make_shared<ProcessCommandRunner>(environment);
    // The same runner serves the backend and the CUPS search, so both work in the environment set
    // above. The network source sends through this backend, but its scan is given an empty list of
    // addresses.
    auto backend = std::make_shared<PlatformPrintBackend>(runner);
    // The Linux order of sources, Bluetooth LE left out: no radio is asked here.
    m_registry = std::make_shared<PrinterRegistry>(PrinterPlatform::linux,
        std::vector<PrinterSource> { { PrinterSourceKind::cups, std::make_shared<CupsPrinterDiscovery>(runner) },
            { PrinterSourceKind::network,
                std::make_shared<NetworkPrinterDiscovery>(backend->sendRaw(),
                    lanHostScanner(NetworkPrinterTransport::kDefaultPort,
                        LanScanEnvironment { [] { return QStringList {}; }, tcpProbeConnector() })) },
            { PrinterSourceKind::system, std::make_shared<SystemPrintDiscovery>(backend, true, false) } });
    // The seeded store as "Corner Shop", its clock at 9:41; signed in only for the page.
    m_store = std::make_unique<tarlex::testing::SeededStore>(
        options.pageFor.value_or("OWNER"), "offline",
        [](AppDatabase& app) {
            StoresCompanion change;
            change.name = QStringLiteral("Corner Shop");
            tarlex::testing::changeSeededStore(app, change);
        },
        std::vector<state::Override> {
            printerPlatformProvider.overrideWithValue(PrinterPlatform::linux),
            printBackendProvider.overrideWithValue(backend), printerRegistryProvider.overrideWithValue(m_registry),
            printer_settings::a4ScanEnvironmentProvider.overrideWithValue(options.a4Scan),
            // The page opens the flow through the program's own opener.
        });
    m_store->m_wall.set(QDateTime(QDate(2026, 3, 7), QTime(9, 41, 0), Qt::UTC));
    state::ProviderContainer& container = *m_store->container;
    // The store is seeded with an owner even when no page is asked for, so the session is locked
    // again here to leave nobody signed in.
    if (!options.pageFor)
        container.notifier(app_state::sessionProvider).lock();

    // The window reads the container as a screen of the program does.
    ui::attachContainerScope(m_window, container);
    const AppLocale locale = AppLocale::fromTag(QString::fromLatin1(options.locale));
    new LocalizationScope(lookupAppLocalizations(locale), &m_window);
    applyTheme(m_window,
        ui::TarlexTheme::forLocale(options.dark ? ui::TarlexSurface::dark : ui::TarlexSurface::light, locale));
    const QString tag = QString::fromLatin1(options.locale);
    // Arabic and the two Kurdish tags listed here are laid out from right to left, any other tag
    // from left to right.
    const bool rtl = tag == u"ar" || tag == u"ckb" || tag == u"kmr";
    m_window.setLayoutDirection(rtl ? Qt::RightToLeft : Qt::LeftToRight);
    // Reduced motion is set before the page or a sheet is made, so clicks and pictures need not
    // wait for long transitions.
    ui::setReduceMotion(m_window, true);
    if (options.pageFor) {
        auto* layout = new QVBoxLayout(&m_window);
        layout->setContentsMargins(0, 0, 0, 0);
        m_page = new printer_settings::PrinterSettingsScreen(container, &m_window);
        layout->addWidget(m_page);
    }
    m_window.resize(options.size);
    m_window.show();
    // A constructor cannot use ASSERT, which returns from the function, so a window that is not
    // exposed is recorded as a failure and the setup goes on.
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&m_window));
    QApplication::setActiveWindow(&m_window);
    drainEvents();
}

AddPrinterWindow::~AddPrinterWindow()
{
    // The widgets go before the container they read.
    for (QWidget* child : m_window.findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        delete child;
    }
    // Deletions and callbacks still queued by the widgets run now, before the members go.
    drainEvents();
}

void AddPrinterWindow::open()
{
    // Both are reset so that an earlier sheet's answer is not taken for this one's. An empty
    // result with m_closed set means the sheet closed without a printer; with m_closed unset it
    // has not answered yet.
    m_closed = false;
    m_result.reset();
    printer_settings::showAddPrinterSheet(&m_window, 80, [this](std::optional<SavedPrinter> printer) {
        m_closed = true;
        m_result = std::move(printer);
    });
    drainEvents();
}

ui::AdaptiveSheet* AddPrinterWindow::sheet()
{
    drainEvents();
    for (ui::AdaptiveSheet* sheet : m_window.findChildren<ui::AdaptiveSheet*>()) {
        // A closed sheet may still be a child of the window, so the first visible one is taken.
        // The result is null when none is showing.
        if (sheet->isVisible()) {
            return sheet;
        }
    }
    return nullptr;
}

QWidget* AddPrinterWindow::find(const QString& key)
{
    ui::AdaptiveSheet* open = sheet();
    if (!open) {
        return nullptr;
    }
    // The search covers the open sheet and not the page behind it. Hidden widgets are passed over,
    // since another step may hold one of the same name.
    for (QWidget* widget : open->findChildren<QWidget*>(key)) {
        if (widget->isVisible()) {
            return widget;
        }
    }
    return nullptr;
}

bool AddPrinterWindow::click(const QString& key)
{
    auto* button = qobject_cast<QAbstractButton*>(find(key));
    // A missing, hidden or disabled button gives false instead of a click without effect, so
    // callers can assert on it.
    if (!button || !button->isEnabled()) {
        return false;
    }
    QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
    drainEvents();
    return true;
}

void AddPrinterWindow::type(const QString& key, const QString& text)
{
    auto* field = qobject_cast<ui::KTextField*>(find(key));
    // On failure this ASSERT leaves only type(); the calling test records the failure and
    // continues.
    ASSERT_NE(field, nullptr) << key.toStdString();
    // Selecting everything and pressing Backspace clears the old value, so the typed text replaces
    // it. Real key events are sent, so the field's own input handling takes part.
    field->lineEdit()->selectAll();
    QTest::keyClick(field->lineEdit(), Qt::Key_Backspace);
    QTest::keyClicks(field->lineEdit(), text);
    drainEvents();
}

QString AddPrinterWindow::bannerText(const QString& key)
{
    auto* band = qobject_cast<ui::AppBanner*>(find(key));
    // An empty string means either that no such banner is visible or that its message is empty.
    return band ? band->messageLabel()->text() : QString();
}

bool AddPrinterWindow::grab(const QString& name)
{
    drainEvents();
    // The whole window is saved, not just the sheet. An empty result from saveScreenGrab is
    // reported as false.
    return !tarlex::testing::saveScreenGrab(m_window, name).isEmpty();
}

} // namespace tarlex::test
