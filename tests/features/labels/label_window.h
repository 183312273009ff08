#pragma once

// A window for the label screens: a store "s1" in IQD opened through the program's database
// provider with the test's own overrides (the print service), an owner and a cashier, the
// session signed in as one of them, and the language, direction and theme of the test.

#include "app_state/session/app_session.h"
#include "core/state/provider_container.h"
#include "core/time/app_clock.h"
#include "data/db/table_access.h"
#include "data/providers/data_providers.h"
#include "data/providers/kv_repository_provider.h"
#include "data/repositories/kv_repository.h"
#include "l10n/app_locale.h"
#include "l10n/l10n.h"
#include "platform/printing/labels/label_settings_store.h"
#include "platform/printing/lan_scan.h"
#include "platform/printing/network_printer.h"
#include "platform/printing/printing_providers.h"
#include "services/label_print/label_print_providers.h"
#include "services/label_print/label_print_service.h"
#include "services/print_service/print_service_fixture.h"
#include "support/at_rest.h"
#include "support/event_loop.h"
#include "support/fake_clock.h"
#include "support/fake_monotonic_clock.h"
#include "support/screen_grab.h"
#include "support/seeded_store.h"
#include "ui/container_scope.h"
#include "ui/motion.h"
#include "ui/tarlex_theme.h"
#include "ui/theme_scope.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

#include <functional>
#include <memory>

namespace tarlex::labels::label_window {

inline QDateTime seededAt()
{
    return tarlex::testing::seededStoreTime();
}

inline printing::SavedPrinter rawPrinter(const QString& id)
{
    printing::SavedPrinter p;
    p.id = id;
    p.kind = printing::PrinterKind::escPos;
    p.label = QStringLiteral("Labels");
    p.connection = printing::PrinterConnection::network;
    return p;
}

// The print service's way out: the loopback printers by their network ids, and system
// printing whose answers the test sets. A search for network printers scans no interface.
struct PrintParts {
    std::shared_ptr<tarlex::testing::ScriptedBackend> backend = std::make_shared<tarlex::testing::ScriptedBackend>();
    std::shared_ptr<printing::PrinterRegistry> registry
        = std::make_shared<printing::PrinterRegistry>(printing::PrinterPlatform::linux,
            std::vector<printing::PrinterSource> { { printing::PrinterSourceKind::network,
                std::make_shared<printing::NetworkPrinterDiscovery>(printing::defaultRawSender(),
                    printing::lanHostScanner(printing::NetworkPrinterTransport::kDefaultPort,
                        printing::LanScanEnvironment {
                            [] { return QStringList {}; }, printing::tcpProbeConnector() })) } });

    // The same registry for the screens' printer searches (the add printer flow).
    state::Override registryOverride() { return printing::printerRegistryProvider.overrideWithValue(registry); }

    state::Override serviceOverride()
    {
        return labels::labelPrintServiceProvider.overrideWith([this](state::Ref& ref) {
            std::shared_ptr<KvRepository> kv = ref.watch(kvRepositoryProvider);
            labels::LabelPrintService::Parts parts;
            parts.loadSettings = [kv] { return labels::loadLabelSettings(*kv); };
            parts.backend = backend;
            parts.registry = registry;
            return std::make_shared<labels::LabelPrintService>(std::move(parts));
        });
    }
};

class LabelWindow : public tarlex::testing::SeededStore {
public:
    // `role` "OWNER" or "CASHIER".
    // `extra`: overrides on top of the database and the clock.
    LabelWindow(const char* role, const char* locale, const std::function<void(AppDatabase&)>& seed,
        std::vector<state::Override> extra)
        : SeededStore(role, "offline", seed, std::move(extra))
    {
        ui::attachContainerScope(window, *container);
        const AppLocale appLocale = AppLocale::fromTag(QString::fromLatin1(locale));
        new LocalizationScope(lookupAppLocalizations(appLocale), &window);
        applyTheme(window, ui::TarlexTheme::forLocale(ui::TarlexSurface::light, appLocale));
        window.setLayoutDirection(QByteArray(locale) == "ar" ? Qt::RightToLeft : Qt::LeftToRight);
        ui::setReduceMotion(window, true);
        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        window.resize(800, 1100);
    }
    ~LabelWindow()
    {
        for (QWidget* child : window.findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
            delete child;
        test::drainEvents();
    }

    template <class W> W* show(W* screen)
    {
        window.layout()->addWidget(screen);
        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
        QApplication::setActiveWindow(&window);
        settle();
        return screen;
    }

    // As a running event loop would, this also deletes what was put aside with deleteLater
    // (closed sheets, rebuilt rows), so that finding a widget by name finds the live one.
    void settle()
    {
        test::drainEvents();
        EXPECT_TRUE(test::stepDone()) << "the window never came to rest";
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        test::drainEvents();
    }

    template <class W = QWidget> W* find(const QString& name) const { return window.findChild<W*>(name); }

    void grab(const QString& name) { tarlex::testing::saveScreenGrab(window, name); }

    // The text of the newest notice shown, empty without one.
    QString notice() const
    {
        const QList<QLabel*> labels = window.findChildren<QLabel*>(QStringLiteral("notice-message"));
        return labels.isEmpty() ? QString() : labels.back()->text();
    }

    StoreRow store() { return selectRows(app().db(), app().stores()).front(); }

    QWidget window;
};

} // namespace tarlex::labels::label_window
