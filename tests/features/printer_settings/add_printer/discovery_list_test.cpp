/*
 * Checks what the printer search list shows while its sources search, fail and answer, and how the
 * manual address fields judge their input. ListWindow puts the list over a real
 * PrinterDiscoveryController with two Held sources. Starting the controller leaves a callback in
 * each source, and a test ends a search by calling it with printers or with an exception. The
 * widgets are then read back by object name and by their printerGroup property. The helpers
 * notes() and tiles() go through group(), which drains pending events first, so the list has
 * caught up before it is read.
 */
#include "features/printer_settings/add_printer/state/printer_discovery_controller.h"
#include "features/printer_settings/add_printer/view/discovery_list.h"
#include "features/printer_settings/add_printer/view/network_printer_fields.h"
#include "features/printer_settings/add_printer/view/printer_entry_tile.h"

#include "l10n/app_locale.h"
#include "l10n/gen/app_localizations.h"
#include "l10n/l10n.h"
#include "ui/controls/app_button.h"
#include "ui/controls/text_field.h"
#include "ui/theme_scope.h"

#include "support/event_loop.h"
#include "support/fake_print_scheduler.h"
#include "support/listed_transport.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QTest>

namespace tarlex::printer_settings {
namespace discovery_list_test {

using namespace tarlex::printing;

AppLocalizations en()
{
    return lookupAppLocalizations(AppLocale::fromTag(QStringLiteral("en")));
}

using Named = tarlex::testing::ListedTransport;

class Held final : public PrinterRestorer {
public:
    // The callback takes the found printers and an exception pointer, where null means success.
    // Searches are kept in order: calls[0] is the one from the start and calls[1] the one after a
    // refresh.
    void discover(DiscoverDone done, QObject*) override { calls.push_back(std::move(done)); }
    TransportPtr restore(const QString&, const QString&) const override { return nullptr; }
    std::vector<DiscoverDone> calls;
};

// A list over a Bluetooth LE source and a network source that answer when the test says so.
struct ListWindow {
    QWidget window;
    // Both sources stand before the controller because its initializer copies these pointers, and
    // members are initialised in the order they are declared.
    std::shared_ptr<Held> ble = std::make_shared<Held>();
    std::shared_ptr<Held> network = std::make_shared<Held>();
    // The empty WatchStart tells the controller that a source has no stream to watch, so both are
    // asked through discover and land in Held::calls.
    PrinterDiscoveryController controller {
        std::make_shared<PrinterRegistry>(PrinterPlatform::linux,
            std::vector<PrinterSource> { { PrinterSourceKind::ble, ble }, { PrinterSourceKind::network, network } }),
        std::make_shared<test::FakePrintScheduler>(), [](const PrinterSource&) { return WatchStart {}; }
    };
    int manual = 0;
    DiscoveryList* list = nullptr;

    ListWindow()
    {
        const AppLocale locale = AppLocale::fromTag(QStringLiteral("en"));
        new LocalizationScope(lookupAppLocalizations(locale), &window);
        applyTheme(window, ui::TarlexTheme::forLocale(ui::TarlexSurface::light, locale));
        // The search starts before the list is built, so the list's first state is a running
        // search and calls[0] of both sources exists once the constructor returns.
        controller.start();
        list = new DiscoveryList(
            controller, PrinterPlatform::linux, [](TransportPtr) {}, [this] { ++manual; }, &window);
        list->resize(560, 900);
        window.resize(560, 900);
        window.show();
        test::drainEvents();
    }
    // Returns null when the list shows no such group. The isValid check matters: a widget without
    // the property yields an invalid variant whose toInt() is 0, so it would pass for the group
    // numbered 0.
    QWidget* group(PrinterGroup g)
    {
        test::drainEvents();
        for (QWidget* w : list->findChildren<QWidget*>()) {
            if (w->property("printerGroup").isValid() && w->property("printerGroup").toInt() == static_cast<int>(g)
                && w->isVisibleTo(list)) {
                return w;
            }
        }
        return nullptr;
    }
    // Call this only for a group on show, as the result of group() is used directly.
    QStringList notes(PrinterGroup g)
    {
        QStringList texts;
        for (QLabel* label : group(g)->findChildren<QLabel*>(QStringLiteral("note-text"))) {
            texts << label->text();
        }
        return texts;
    }
    // Hidden tiles are left out, so a folded device does not count. The keys come in child order,
    // which lets a test prove that the manual tile stands last.
    QStringList tiles(PrinterGroup g)
    {
        QStringList keys;
        for (PrinterEntryTile* tile : group(g)->findChildren<PrinterEntryTile*>()) {
            if (tile->isVisibleTo(list)) {
                keys << tile->objectName();
            }
        }
        return keys;
    }
};

TEST(DiscoveryList, NotesShowOnlyOnceTheSearchHasEnded)
{
    ListWindow w;
    EXPECT_TRUE(w.notes(PrinterGroup::network).isEmpty()) << "no empty note while searching";
    EXPECT_EQ(w.tiles(PrinterGroup::network), QStringList { "printer-manual-ip" }) << "the manual tile is always there";
    EXPECT_NE(w.group(PrinterGroup::network)->findChild<QLabel*>(QStringLiteral("group-searching")), nullptr);
    auto* refresh = w.list->findChild<ui::AppButton*>(QStringLiteral("printer-refresh"));
    ASSERT_NE(refresh, nullptr);
    EXPECT_FALSE(refresh->isEnabled()) << "no second search while one runs";

    // An empty list with a null exception is a search that succeeded and found nothing. The
    // Bluetooth source is still silent here, so the note shows that a group ends on its own.
    w.network->calls[0]({}, nullptr);
    EXPECT_EQ(w.notes(PrinterGroup::network), QStringList { en().printingEmptyNetwork() });
    w.ble->calls[0]({}, std::make_exception_ptr(PrinterException(PrinterFailureKind::adapterOff)));
    EXPECT_EQ(w.notes(PrinterGroup::ble), QStringList { en().printingFailBluetoothOff() });
    EXPECT_NE(w.group(PrinterGroup::ble)->findChild<QWidget*>(QStringLiteral("note-error")), nullptr);

    // The button is looked up again because the list may have rebuilt its widgets since the
    // answers came in.
    refresh = w.list->findChild<ui::AppButton*>(QStringLiteral("printer-refresh"));
    ASSERT_TRUE(refresh->isEnabled());
    QTest::mouseClick(refresh, Qt::LeftButton, {}, refresh->rect().center());
    test::drainEvents();
    EXPECT_EQ(w.network->calls.size(), 2u);
    // The refresh began a second search, so its answer goes through calls[1]. The printer has no
    // label, and its tile is keyed by the id alone.
    w.network->calls[1](
        { std::make_shared<Named>("network:10.0.0.7:9100", PrinterConnection::network, QString()) }, nullptr);
    EXPECT_EQ(
        w.tiles(PrinterGroup::network), (QStringList { "printer-entry-network:10.0.0.7:9100", "printer-manual-ip" }))
        << "the manual tile ends the group also when printers were found";
    EXPECT_TRUE(w.notes(PrinterGroup::network).isEmpty());
}

// A machine without Bluetooth: its Bluetooth LE group says so in one calm line, nothing in
// red; the network search beside it is unaffected.
TEST(DiscoveryList, AMachineWithoutBluetoothShowsNoErrorForIt)
{
    ListWindow w;
    w.network->calls[0]({}, nullptr);
    w.ble->calls[0]({}, std::make_exception_ptr(PrinterException(PrinterFailureKind::unsupported)));
    EXPECT_EQ(w.notes(PrinterGroup::ble), QStringList { en().printingNoBluetooth() });
    EXPECT_EQ(w.group(PrinterGroup::ble)->findChild<QWidget*>(QStringLiteral("note-error")), nullptr);
    EXPECT_NE(w.group(PrinterGroup::ble)->findChild<QWidget*>(QStringLiteral("note")), nullptr);
    EXPECT_EQ(w.notes(PrinterGroup::network), QStringList { en().printingEmptyNetwork() });
}

TEST(DiscoveryList, BluetoothDevicesThatLookLikeNoPrinterAreFoldedAway)
{
    ListWindow w;
    // Neither label looks like a printer's. The search did find something, so the note speaks of
    // no likely printer instead of an empty result, and the button counts the two folded devices.
    w.ble->calls[0]({ std::make_shared<Named>("ble:AA", PrinterConnection::ble, "Galaxy Buds"),
                        std::make_shared<Named>("ble:BB", PrinterConnection::ble, "Kitchen TV") },
        nullptr);
    EXPECT_EQ(w.notes(PrinterGroup::ble), QStringList { en().printingBleNoLikely() }) << "and no empty note";
    EXPECT_TRUE(w.tiles(PrinterGroup::ble).isEmpty());
    auto* toggle = w.group(PrinterGroup::ble)->findChild<ui::AppButton*>(QStringLiteral("printer-ble-others"));
    ASSERT_NE(toggle, nullptr);
    EXPECT_EQ(toggle->options().label, en().printingBleMore(2));
    QTest::mouseClick(toggle, Qt::LeftButton, {}, toggle->rect().center());
    EXPECT_EQ(w.tiles(PrinterGroup::ble), (QStringList { "printer-entry-ble:AA", "printer-entry-ble:BB" }));
    // Fetched afresh, since the click changes the label and may replace the button. The tiles()
    // call above has already drained the events.
    toggle = w.group(PrinterGroup::ble)->findChild<ui::AppButton*>(QStringLiteral("printer-ble-others"));
    EXPECT_EQ(toggle->options().label, en().printingBleLess());
}

TEST(NetworkPrinterFields, SubmitChecksBothFieldsAndHandsOnTrimmedValues)
{
    QWidget window;
    const AppLocale locale = AppLocale::fromTag(QStringLiteral("en"));
    new LocalizationScope(lookupAppLocalizations(locale), &window);
    applyTheme(window, ui::TarlexTheme::forLocale(ui::TarlexSurface::light, locale));
    std::vector<std::pair<QString, int>> submitted;
    // The port given here fills the field, while the placeholder stays 9100 whatever port is
    // passed.
    auto* fields = new NetworkPrinterFields(
        QString(), 631, [&](const QString& host, int port) { submitted.emplace_back(host, port); }, &window);
    window.resize(800, 400);
    fields->resize(800, 400);
    window.show();
    test::drainEvents();
    EXPECT_EQ(fields->portField()->text(), QStringLiteral("631"));
    EXPECT_EQ(fields->portField()->lineEdit()->placeholderText(), QStringLiteral("9100"));

    fields->portField()->lineEdit()->clear();
    // Real key presses are sent so that the typing filter runs. From 9a1x0012 the letters drop
    // out, leaving 910012, and the sixth digit is refused, leaving 91001. That is above 65535, so
    // the filter alone does not make a valid port.
    QTest::keyClicks(fields->portField()->lineEdit(), QStringLiteral("9a1x0012"));
    EXPECT_EQ(fields->portField()->text(), QStringLiteral("91001")) << "digits only, five at most";
    fields->hostField()->setText(QStringLiteral("10.0.0.300"));
    fields->portField()->setText(QString());
    fields->submit();
    EXPECT_EQ(fields->hostField()->errorShown(), en().printingHostInvalid());
    EXPECT_EQ(fields->portField()->errorShown(), en().printingPortInvalid());
    EXPECT_TRUE(submitted.empty());

    fields->hostField()->setText(QStringLiteral("  printer.local "));
    fields->portField()->setText(QStringLiteral("09100"));
    // The spaces around the host are cut, and 09100 is read as decimal 9100 despite its leading
    // zero. The host error from the failed submit is gone as well.
    fields->submit();
    EXPECT_TRUE(fields->hostField()->errorShown().isEmpty());
    ASSERT_EQ(submitted.size(), 1u);
    EXPECT_EQ(submitted[0], std::make_pair(QStringLiteral("printer.local"), 9100));
}

} // namespace discovery_list_test
} // namespace tarlex::printer_settings
