/*
 * Follows printer settings from an update through the stored value to the provider's listener,
 * using a database in a temporary directory. Each write is followed by draining the event loop,
 * because the listener's counts are read only after pending events have run.
 */
#include "core/state/provider_container.h"
#include "data/providers/data_providers.h"
#include "data/providers/kv_repository_provider.h"
#include "data/repositories/kv_repository.h"
#include "platform/printing/printer_settings_store.h"
#include "support/event_loop.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

namespace tarlex::printing {
namespace printer_settings_store_test {
namespace {

using state::AsyncValue;

// The host makes the id unique, so two hosts give two entries when upserted, while the same host
// would replace its own.
SavedPrinter networkPrinter(const QString& host)
{
    SavedPrinter p;
    p.id = QStringLiteral("network:") + host + QStringLiteral(":9100");
    p.kind = PrinterKind::escPos;
    p.connection = PrinterConnection::network;
    return p;
}

TEST(PrinterSettingsStore, SavedChangesReachTheProviderAndUpdatesBuildOnEachOther)
{
    // Declared before the container and so destroyed after it: the directory outlasts whatever has
    // the database open.
    QTemporaryDir dir;
    auto container = std::make_unique<state::ProviderContainer>(
        std::vector<state::Override> {
            databasePathProvider.overrideWithValue(dir.filePath(QStringLiteral("t.sqlite"))) },
        state::ContainerOptions { .scheduler = [](std::function<void()>) {} });
    // The listener appends through a reference, so this has to be declared before the
    // subscription.
    std::vector<size_t> printerCounts;
    state::Subscription sub = container->listen(
        printerSettingsProvider,
        [&](const AsyncValue<PrinterSettings>*, const AsyncValue<PrinterSettings>& next) {
            // States without a value are skipped, so the first count comes from settings that were
            // really read.
            if (const PrinterSettings* settings = next.valueOrNull()) {
                printerCounts.push_back(settings->printers.size());
            }
        },
        state::ListenOptions { .fireImmediately = true });
    test::drainEvents();
    const std::shared_ptr<KvRepository> kv = container->read(kvRepositoryProvider);

    updatePrinterSettings(*kv, [](PrinterSettings s) { return s.upsert(networkPrinter(QStringLiteral("10.0.0.5"))); });
    test::drainEvents();
    // The callback receives the settings as stored by the first update, hence two printers. The
    // flag set to true moves the receipt role to the new one.
    const PrinterSettings saved = updatePrinterSettings(
        *kv, [](PrinterSettings s) { return s.upsert(networkPrinter(QStringLiteral("10.0.0.6")), true); });
    test::drainEvents();
    ASSERT_EQ(saved.printers.size(), 2u);
    EXPECT_EQ(saved.receiptPrinter()->id, QStringLiteral("network:10.0.0.6:9100"));
    EXPECT_EQ(PrinterSettings::fromJson(kv->preferences().printerSettings().get()), saved);
    ASSERT_FALSE(printerCounts.empty());
    EXPECT_EQ(printerCounts.front(), 0u) << "nothing stored reads as the empty settings";
    EXPECT_EQ(printerCounts.back(), 2u);

    // A value the reader cannot use reads as the empty settings again.
    kv->write(QStringLiteral("printerSettings"), QStringLiteral("[1,2]"));
    test::drainEvents();
    EXPECT_EQ(printerCounts.back(), 0u);
}

} // namespace
} // namespace printer_settings_store_test
} // namespace tarlex::printing
