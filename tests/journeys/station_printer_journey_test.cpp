// A printer added for a kitchen station from the kitchen settings' printer link: the add printer
// sheet saves it for that station, and the receipt printer stays the one the shop had. The sheet
// could only save "as receipt printer", and the next receipts came out in the kitchen.

#include "journey.h"

#include "core/state/provider_container.h"
#include "data/providers/kv_repository_provider.h"
#include "l10n/app_locale.h"
#include "l10n/gen/app_localizations.h"
#include "platform/printing/printer_settings_store.h"
#include "support/event_loop.h"
#include "support/loopback_printer.h"

#include <QAbstractButton>

#include <cstring>

namespace station_printer_journey_test {

using namespace tarlex;

class StationPrinter : public journey::Journey {
protected:
    // The name field of the kitchen page's first station.
    QWidget* firstStationName() const
    {
        QWidget* found = nullptr;
        test::processEventsUntil(
            [&] {
                for (QWidget* field : window().findChildren<QWidget*>()) {
                    if (field->isVisible() && field->objectName().startsWith(QStringLiteral("kitchen-name-"))) {
                        found = field;
                        return true;
                    }
                }
                return false;
            },
            5000);
        return found;
    }

    printing::PrinterSettings stored() const
    {
        return printing::PrinterSettings::fromJson(
            container().read(kvRepositoryProvider)->preferences().printerSettings().get());
    }
};

TEST_F(StationPrinter, APrinterAddedForAStationLeavesTheReceiptPrinterAlone)
{
    startTheDemoShop(QStringLiteral("RESTAURANT"), QStringLiteral("en"));
    ASSERT_FALSE(HasFatalFailure());
    signInWithTheKeys(0, QStringLiteral("6058"));
    ASSERT_FALSE(HasFatalFailure());

    // The shop's receipt printer at the counter.
    tarlex::testing::LoopbackPrinter counter;
    tarlex::testing::LoopbackPrinter grill;
    printing::SavedPrinter receipt = counter.receiptRoll(QStringLiteral("Counter"));
    receipt.autoPrint = false;
    printing::savePrinterSettings(
        *container().read(kvRepositoryProvider), printing::PrinterSettings {}.upsert(receipt, true));

    // The kitchen's printing switched on, its first station named "Grill" and saved.
    go(QStringLiteral("/settings/kitchen"));
    ASSERT_TRUE(reach(QStringLiteral("/settings/kitchen")));
    click(QStringLiteral("kitchen-switch"));
    QWidget* name = firstStationName();
    ASSERT_NE(name, nullptr) << "the kitchen is on and shows its station";
    const QString station = name->objectName().mid(int(std::strlen("kitchen-name-")));
    click(name->objectName());
    key(Qt::Key_A, Qt::ControlModifier);
    type(QStringLiteral("Grill"));
    click(QStringLiteral("kitchen-save"));
    ASSERT_TRUE(test::processEventsUntil(
        [&] {
            return scalar(QStringLiteral("SELECT kitchen_print_enabled FROM stores")).toLongLong() == 1
                && scalar(QStringLiteral("SELECT instr(print_stations, 'Grill') FROM stores")).toLongLong() > 0;
        },
        10000))
        << "the kitchen's settings are saved";

    click(QStringLiteral("kitchen-device-link"));
    ASSERT_TRUE(reach(QStringLiteral("/settings/printer")));
    click(QStringLiteral("printer-station-add-") + station);
    ASSERT_NE(find(QStringLiteral("add-printer-flow")), nullptr) << "the station's add button opens the flow";
    click(QStringLiteral("printer-manual-ip"));
    click(QStringLiteral("printer-host"));
    type(QStringLiteral("127.0.0.1"));
    click(QStringLiteral("printer-port"));
    key(Qt::Key_A, Qt::ControlModifier);
    type(QString::number(grill.port()));
    click(QStringLiteral("printer-manual-next"));
    auto* save = find<QAbstractButton>(QStringLiteral("candidate-save"));
    ASSERT_NE(save, nullptr);
    const AppLocalizations l = lookupAppLocalizations(AppLocale::fromTag(QStringLiteral("en")));
    EXPECT_EQ(save->text(), l.printingSaveForStation(QStringLiteral("Grill"))) << "the button saves for the station";
    click(QStringLiteral("candidate-save"));
    ASSERT_TRUE(test::processEventsUntil(
        [&] {
            const printing::PrinterSettings now = stored();
            const auto own = now.stations.find(station);
            return own != now.stations.end() && own->second == grill.id();
        },
        10000))
        << "the grill has its own printer";
    EXPECT_TRUE(test::processEventsUntil([&] { return find(QStringLiteral("add-printer-flow"), 0) == nullptr; }, 3000))
        << "the sheet closes";

    const printing::PrinterSettings after = stored();
    EXPECT_EQ(after.printers.size(), 2u);
    ASSERT_TRUE(after.receiptPrinter().has_value());
    EXPECT_EQ(after.receiptPrinter()->id, counter.id()) << "the receipt printer is the counter's still";
    const printing::StationTarget target = after.stationTarget(station, true);
    ASSERT_TRUE(target.printer.has_value());
    EXPECT_EQ(target.printer->id, grill.id());

    // The page's test page is a receipt: it comes out at the counter, not at the grill.
    click(QStringLiteral("kpage-primary"));
    ASSERT_TRUE(test::processEventsUntil([&] { return counter.closed == 1; }, 15000))
        << "the receipt reaches the counter's printer";
    EXPECT_EQ(grill.closed, 0) << "nothing goes to the grill";
}

} // namespace station_printer_journey_test
