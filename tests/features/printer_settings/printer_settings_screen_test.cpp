/*
 * Tests the printer settings screen in a shown Qt window over a seeded store, with fakes in place
 * of printing and of the flow that adds a printer. Apart from the route test, each test builds a
 * PrinterStore first and a PrinterWindow over its container second, so the window and its widgets
 * are destroyed before the container they read from. A test then drives the screen through its
 * methods or through widgets found by object name, calls settle() so queued answers and rebuilds
 * finish, and checks the widgets and the settings read back from the store. The print fakes answer
 * through a zero timer, so a job is still running when the call that started it returns.
 */
#include "app_state/router/screen_registry.h"
#include "app_state/session/app_session.h"
#include "data/db/table_access.h"
#include "data/providers/data_providers.h"
#include "data/providers/kv_repository_provider.h"
#include "features/printer_settings/add_printer/view/add_printer_opener.h"
#include "features/printer_settings/face/print_options.h"
#include "features/printer_settings/state/printer_visuals.h"
#include "features/printer_settings/view/printer_page_columns.h"
#include "features/printer_settings/view/printer_settings_screen.h"
#include "features/printer_settings/view/receipt_preview.h"
#include "features/printer_settings/view/saved_printer_list.h"
#include "features/printer_settings/view/station_printers_card.h"
#include "l10n/app_locale.h"
#include "l10n/l10n.h"
#include "platform/printing/printer_settings_store.h"
#include "services/print_service/print_service_providers.h"
#include "ui/catalogue.h"
#include "ui/controls/app_button.h"
#include "ui/controls/confirm_challenge.h"
#include "ui/controls/confirm_dialog.h"
#include "ui/controls/notices.h"
#include "ui/controls/sliver_page.h"
#include "ui/motion.h"
#include "ui/settings/choice_list.h"
#include "ui/settings/settings_page.h"
#include "ui/theme_scope.h"

#include "support/event_loop.h"
#include "support/screen_grab.h"
#include "support/seeded_store.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace printer_settings_screen_test {

namespace {

using namespace tarlex;
using namespace tarlex::printer_settings;
using printing::PrinterConnection;
using printing::PrinterKind;
using printing::PrinterRole;
using printing::PrinterSettings;
using printing::PrinterType;
using printing::SavedPrinter;

// Answers every test page with the result it is given, on the next turn of the loop.
class FakePrintService final : public PrintService {
public:
    void printReceipt(const QString&, bool, PrintResultDone done) override { answer(std::move(done)); }
    void printShiftReport(const QString&, PrintResultDone done) override { answer(std::move(done)); }
    void printCustomerStatement(const QString&, PrintResultDone done) override { answer(std::move(done)); }
    void printTestPage(PrintResultDone done) override
    {
        // Only test pages are counted; the other three jobs answer in the same way but leave no
        // trace for a test to check.
        ++testPages;
        answer(std::move(done));
    }
    void answer(PrintResultDone done)
    {
        // The result is copied when the job starts, so changing `next` afterwards affects only
        // later jobs. The delay matters: an answer given inside the call would end the job before
        // a test could see the screen busy.
        QTimer::singleShot(0, [done = std::move(done), result = next] { done(result); });
    }
    // Set this before starting a job. Left alone, jobs report that they printed.
    PrintResult next = PrintResult::of(PrintOutcome::printed);
    int testPages = 0;
};

// Records the last batch of station tickets and reports each job in it as printed, keyed by its
// station id.
class FakeStationPrinter final : public StationTicketPrinter {
public:
    void printStationTickets(const std::vector<StationPrintJob>& jobs, bool directOnly, const std::optional<QString>&,
        StationResultsDone done) override
    {
        // A new batch replaces the previous one, so `sent` holds the latest call and not a history
        // of calls.
        sent = jobs;
        direct = directOnly;
        // `jobs` is captured by copy because the caller's vector need not exist any more when the
        // timer fires.
        QTimer::singleShot(0, [done = std::move(done), jobs] {
            StationResults results;
            for (const StationPrintJob& job : jobs) {
                results[job.stationId] = PrintResult::of(PrintOutcome::printed);
            }
            done(results);
        });
    }
    std::vector<StationPrintJob> sent;
    // Starts as true so that a test expecting false proves that the caller really passed false.
    bool direct = true;
};

SavedPrinter networkPrinter(const QString& host, const QString& label)
{
    SavedPrinter p;
    p.id = QStringLiteral("network:%1:9100").arg(host);
    p.kind = PrinterKind::escPos;
    p.connection = PrinterConnection::network;
    p.label = label;
    p.detail = host + QStringLiteral(":9100");
    return p;
}

// The seeded store as a supermarket's (or another business type's) with an 80 mm receipt,
// Arabic receipts and Baghdad's time, a print service and station printer that record, and
// an "Add printer" that answers with `added`.
struct PrinterStore {
    // The "Add printer" override captures `this`, so the object has to stay where it was built; a
    // copy would leave the callback writing to the first one. The scheduler given to the container
    // drops the callbacks it receives, so work handed to it does not run during a test.
    explicit PrinterStore(const char* role = "OWNER", const char* businessType = "SUPERMARKET")
        : print(std::make_shared<FakePrintService>())
        , stations(std::make_shared<FakeStationPrinter>())
        , seeded(
              role, "offline",
              [businessType](AppDatabase& app) {
                  // These values reach the assertions: the width of 80 is what the add flow must
                  // be given, and the "ar" locale is what makes the receipt preview run right to
                  // left even in an English window.
                  StoresCompanion change;
                  change.name = QStringLiteral("Corner Shop");
                  change.businessTypeKey = QString::fromLatin1(businessType);
                  change.receiptWidthMm = 80;
                  change.displayLocale = QStringLiteral("ar");
                  change.timezone = QStringLiteral("Asia/Baghdad");
                  tarlex::testing::changeSeededStore(app, change);
              },
              {
                  printServiceProvider.overrideWithValue(std::shared_ptr<PrintService>(print)),
                  stationTicketPrinterProvider.overrideWithValue(std::shared_ptr<StationTicketPrinter>(stations)),
                  addPrinterOpenerProvider.overrideWithValue(
                      AddPrinterOpener([this](QWidget*, std::optional<int64_t> width, AddPrinterDone done) {
                          // The flow is answered inside the call, without a turn of the loop. It
                          // saves nothing itself, so a test that wants a printer to have been
                          // added must also write it to the store.
                          openedWith = width;
                          ++opened;
                          done(added);
                      })),
              },
              state::ContainerOptions { .scheduler = [](std::function<void()>) {} })
    {
    }

    // Writes straight to the repository, past the screen, to prepare what the page finds when it
    // opens.
    void save(const PrinterSettings& settings)
    {
        printing::savePrinterSettings(*container.read(kvRepositoryProvider), settings);
    }
    // Parses the persisted JSON afresh on each call, so an assertion on the result proves that a
    // change was written and not merely shown on the page.
    PrinterSettings stored()
    {
        return PrinterSettings::fromJson(container.read(kvRepositoryProvider)->preferences().printerSettings().get());
    }

    // Declaration order matters from here on. Members are initialised in this order, and the
    // overrides passed to `seeded` use `print` and `stations`, so both must come before it;
    // `container` refers into `seeded` and must come after it.
    std::shared_ptr<FakePrintService> print;
    std::shared_ptr<FakeStationPrinter> stations;
    // What the faked add flow hands back; empty until a test sets it.
    std::optional<SavedPrinter> added;
    std::optional<int64_t> openedWith;
    int opened = 0;
    tarlex::testing::SeededStore seeded;
    state::ProviderContainer& container = *seeded.container;
};

// Hosts the screen in a top-level window with the chosen language, theme and size. The window owns
// the screen and the localization scope as child objects, so `screen` is a plain pointer that must
// not be deleted.
struct PrinterWindow {
    PrinterWindow(PrinterStore& store, const char* tag = "en", bool dark = false, QSize size = QSize(1200, 900))
    {
        const AppLocale locale = AppLocale::fromTag(QString::fromLatin1(tag));
        // Translations, theme, direction and reduced motion are put on the window before the
        // screen is created, so the screen finds them in place while it builds its widgets.
        new LocalizationScope(lookupAppLocalizations(locale), &window);
        applyTheme(
            window, ui::TarlexTheme::forLocale(dark ? ui::TarlexSurface::dark : ui::TarlexSurface::light, locale));
        window.setLayoutDirection(QString::fromLatin1(tag) == u"ar" ? Qt::RightToLeft : Qt::LeftToRight);
        ui::setReduceMotion(window, true);
        screen = new PrinterSettingsScreen(store.container, &window);
        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(screen);
        window.resize(size);
        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
        settle();
    }
    // Call this after an action and before looking at its effect. It runs pending events, waits up
    // to 3000 ms for the page columns to exist, which covers the time the page needs to load, and
    // then runs the events that loading queued.
    void settle()
    {
        tarlex::test::drainEvents();
        tarlex::test::processEventsUntil([this] { return find<QWidget>("printer-page-columns") != nullptr; }, 3000);
        tarlex::test::drainEvents();
        // Deferred deletions are not carried out by plain event processing outside a running event
        // loop. Without this step, widgets already replaced through deleteLater() would still be
        // found by name, and checks that a control is gone would fail.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // Gives null both when no widget has the name and when the widget is not a W, so a null check
    // covers the type as well. Don't keep the result across settle() if the page may have been
    // rebuilt.
    template <class W> W* find(const char* name) const
    {
        return dynamic_cast<W*>(window.findChild<QWidget*>(QString::fromLatin1(name)));
    }
    // Null when no confirmation is open, which the tests use to show that nothing was asked.
    ui::ConfirmDialog* dialog() const { return window.findChild<ui::ConfirmDialog*>(); }
    // An empty string means that no notice is showing.
    QString notice() const
    {
        QWidget* pill = ui::notice_detail::shownPill(window);
        return pill != nullptr ? pill->findChild<QLabel*>(QStringLiteral("notice-message"))->text() : QString();
    }
    QWidget window;
    PrinterSettingsScreen* screen = nullptr;
};

// Needs an open dialog, so check dialog() first. The whole text of one label must match; a part of
// it is not enough.
bool dialogSays(const PrinterWindow& w, const QString& text)
{
    for (const QLabel* label : w.dialog()->findChildren<QLabel*>()) {
        if (label->text() == text) {
            return true;
        }
    }
    return false;
}

// Settles after the click so that a follow-up question, if the answer leads to one, is already
// open on return. The ASSERT inside returns from this helper only; the calling test carries on.
void pressCancel(PrinterWindow& w)
{
    ui::ConfirmDialog* dialog = w.dialog();
    ASSERT_NE(dialog, nullptr);
    QTest::mouseClick(dialog->cancelButton(), Qt::LeftButton);
    w.settle();
}

// Confirms a dialog with or without a sum to solve. With a challenge, the button must start
// disabled, and typing the answer must enable it: for 3 and 4 the keys typed are "7".
void pressConfirm(PrinterWindow& w)
{
    ui::ConfirmDialog* dialog = w.dialog();
    ASSERT_NE(dialog, nullptr);
    if (ui::ConfirmChallenge* challenge = dialog->challenge()) {
        EXPECT_FALSE(dialog->confirmButton()->isEnabled());
        const auto [a, b] = challenge->task();
        QTest::keyClicks(challenge->input(), QString::number(a + b));
        w.settle();
    }
    ASSERT_TRUE(dialog->confirmButton()->isEnabled());
    QTest::mouseClick(dialog->confirmButton(), Qt::LeftButton);
    w.settle();
}

// Follows both questions after a test page: "No" to the first leads to the offer to switch, and
// accepting that replaces the printer. The receipt role and the grill station both point at the
// old id beforehand, which is what shows that references are carried over.
TEST(PrinterSettingsScreen, ANetworkReceiptPrinterThatPrintedTextCanBecomeAnA4PrinterInPlace)
{
    PrinterStore store;
    const SavedPrinter lan = networkPrinter(QStringLiteral("192.168.1.40"), QStringLiteral("Front till"));
    store.save(PrinterSettings {}
                   .upsert(lan)
                   .upsert(networkPrinter(QStringLiteral("192.168.1.41"), QStringLiteral("Back")))
                   .assign(PrinterRole::receipt, lan.id)
                   .assignStation(QStringLiteral("grill"), lan.id));
    PrinterWindow w(store);
    w.screen->printTest();
    // True only because the fake has not answered yet; this must be checked before settle().
    EXPECT_TRUE(w.screen->busy());
    w.settle();
    EXPECT_EQ(store.print->testPages, 1);
    EXPECT_FALSE(w.screen->busy());
    ASSERT_NE(w.dialog(), nullptr);
    EXPECT_TRUE(dialogSays(w, QStringLiteral("Did the page come out correctly?")));
    pressCancel(w); // "No": the page came out as text
    ASSERT_NE(w.dialog(), nullptr);
    EXPECT_TRUE(dialogSays(w, ui::catalogueOf(&w.window).printingTestAskNoHint()));
    pressConfirm(w); // "Switch to A4 printer"

    const PrinterSettings after = store.stored();
    ASSERT_EQ(after.printers.size(), 2u);
    const SavedPrinter& a4 = after.printers.front();
    EXPECT_EQ(a4.id, QStringLiteral("pdf:ipp:192.168.1.40:631"));
    EXPECT_EQ(a4.kind, PrinterKind::ipp);
    EXPECT_EQ(a4.type, PrinterType::a4);
    EXPECT_EQ(after.roles.at(PrinterRole::receipt), a4.id);
    EXPECT_EQ(after.stations.at(QStringLiteral("grill")), a4.id);
    EXPECT_EQ(w.screen->selectedId(), a4.id);
    auto* heading = w.find<QLabel>("printer-settings-for");
    ASSERT_NE(heading, nullptr);
    EXPECT_TRUE(heading->text().contains(QStringLiteral("Front till")));
}

// Runs both outcomes that must leave the printer as it is. A failed job shows a notice and no
// question, since there is no page to judge; a printed one asks once, and "Yes" closes the matter.
TEST(PrinterSettingsScreen, AnsweringYesOrATestThatFailedAsksNothingMore)
{
    for (const bool fail : { false, true }) {
        SCOPED_TRACE(fail);
        PrinterStore store;
        const SavedPrinter lan = networkPrinter(QStringLiteral("10.0.0.7"), QStringLiteral("Till"));
        store.save(PrinterSettings {}.upsert(lan));
        store.print->next = fail ? PrintResult::failedWith(printing::PrinterFailureKind::timeout)
                                 : PrintResult::of(PrintOutcome::printed);
        PrinterWindow w(store);
        w.screen->printTest();
        w.settle();
        if (fail) {
            EXPECT_EQ(w.dialog(), nullptr);
            EXPECT_EQ(w.notice(), ui::catalogueOf(&w.window).printingFailTimeout());
        } else {
            pressConfirm(w); // "Yes"
            EXPECT_EQ(w.dialog(), nullptr);
        }
        EXPECT_EQ(store.stored().printers.front().id, lan.id);
    }
}

TEST(PrinterSettingsScreen, AnA4TestThatFellBackToTheDialogShowsTheFailureAndTheFallback)
{
    PrinterStore store;
    // asA4Network() returns an optional, and dereferencing it relies on a network printer being
    // convertible.
    SavedPrinter ipp = *networkPrinter(QStringLiteral("10.0.0.9"), QStringLiteral("Office")).asA4Network();
    store.save(PrinterSettings {}.upsert(ipp));
    // On this platform the dialog sends nothing: the job fails with its kind.
    PrintResult result = PrintResult::failedWith(printing::PrinterFailureKind::unsupported);
    // The result carries two facts at once, a failure kind and the use of the fallback. The page
    // must show both: the notice for the first and the banner for the second.
    result.usedDialogFallback = true;
    store.print->next = result;
    PrinterWindow w(store);
    EXPECT_EQ(w.find<QWidget>("printer-a4-fallback"), nullptr);
    w.screen->printTest();
    w.settle();
    const AppLocalizations l = ui::catalogueOf(&w.window);
    EXPECT_EQ(w.notice(), l.printingFailUnsupported());
    auto* banner = w.find<QWidget>("printer-a4-fallback");
    ASSERT_NE(banner, nullptr);
    // Visibility is asked relative to the window, so a banner that exists but is hidden inside the
    // page would not pass.
    EXPECT_TRUE(banner->isVisibleTo(&w.window));
    EXPECT_EQ(w.dialog(), nullptr);
}

// Checks a cashier's page twice over: the controls that manage printers are absent, the option
// controls are present but disabled, and the stored settings compare equal before and after.
TEST(PrinterSettingsScreen, WithoutDeviceManageNothingOnThePageWrites)
{
    PrinterStore store("CASHIER", "RESTAURANT");
    const SavedPrinter lan = networkPrinter(QStringLiteral("10.0.0.7"), QStringLiteral("Till"));
    store.save(
        PrinterSettings {}.upsert(lan).upsert(networkPrinter(QStringLiteral("10.0.0.8"), QStringLiteral("Bar"))));
    const PrinterSettings before = store.stored();
    PrinterWindow w(store);
    EXPECT_NE(w.find<QWidget>("printer-read-only"), nullptr);
    EXPECT_EQ(w.find<QWidget>("printer-add"), nullptr);
    EXPECT_EQ(w.find<QWidget>("printer-more"), nullptr);
    EXPECT_EQ(w.find<QWidget>("printer-kitchen-hint"), nullptr);
    for (const char* name : { "printer-paper-80", "printer-paper-58", "printer-cut", "printer-feed-4",
             "printer-auto-print", "printer-drawer", "printer-language" }) {
        auto* control = w.find<QWidget>(name);
        ASSERT_NE(control, nullptr) << name;
        EXPECT_FALSE(control->isEnabled()) << name;
        if (auto* button = qobject_cast<QAbstractButton*>(control)) {
            // click() does nothing on a disabled button, so this would change the stored settings
            // only if a control were wrongly left enabled.
            button->click();
        }
    }
    auto* less = w.find<QToolButton>("printer-copies-less");
    auto* more = w.find<QToolButton>("printer-copies-more");
    ASSERT_NE(more, nullptr);
    EXPECT_FALSE(less->isEnabled());
    EXPECT_FALSE(more->isEnabled());
    w.settle();
    EXPECT_EQ(store.stored(), before);

    // Selecting, the preview and the test page still work.
    auto* second = w.find<SavedPrinterTile>("printer-tile-network:10.0.0.8:9100");
    ASSERT_NE(second, nullptr);
    second->click();
    w.settle();
    EXPECT_EQ(w.screen->selectedId(), QStringLiteral("network:10.0.0.8:9100"));
    EXPECT_NE(w.find<DocumentPreview>("printer-preview-page"), nullptr);
    w.screen->printTest();
    w.settle();
    EXPECT_EQ(store.print->testPages, 1);
}

// Changes one option at a time and reads the store after each, with no save step in between.
// Controls are looked up again after each change, because a save may rebuild the page and replace
// them.
TEST(PrinterSettingsScreen, OptionsSaveTheEditedPrinterAtOnce)
{
    PrinterStore store;
    SavedPrinter lan = networkPrinter(QStringLiteral("10.0.0.7"), QStringLiteral("Till"));
    // Three copies is the most the page allows, so "more" starts disabled and one press of "less"
    // must store 2.
    lan.copies = 3;
    store.save(PrinterSettings {}.upsert(lan));
    PrinterWindow w(store);
    EXPECT_FALSE(w.find<QToolButton>("printer-copies-more")->isEnabled());
    ASSERT_TRUE(w.find<QToolButton>("printer-copies-less")->isEnabled());
    w.find<QToolButton>("printer-copies-less")->click();
    w.settle();
    EXPECT_EQ(store.stored().printers.front().copies, 2);
    w.find<QAbstractButton>("printer-paper-58")->click();
    w.settle();
    EXPECT_EQ(store.stored().printers.front().paper, printing::PaperSize::roll58);
    w.find<QAbstractButton>("printer-feed-8")->click();
    w.settle();
    EXPECT_EQ(store.stored().printers.front().feedLines, 8);
    w.find<QAbstractButton>("printer-drawer")->click();
    w.settle();
    EXPECT_TRUE(store.stored().printers.front().openDrawer);
    auto* language = w.find<QComboBox>("printer-language");
    ASSERT_NE(language, nullptr);
    language->setCurrentIndex(4);
    // setCurrentIndex() alone does not emit activated(), which Qt reserves for a user's choice, so
    // the signal is sent by hand. Entry 4 stores "en".
    Q_EMIT language->activated(4);
    w.settle();
    EXPECT_EQ(store.stored().printers.front().locale, QStringLiteral("en"));
    language = w.find<QComboBox>("printer-language");
    // Entry 0 clears the printer's own language: the stored locale becomes empty and is not set to
    // some default tag.
    Q_EMIT language->activated(0);
    w.settle();
    EXPECT_EQ(store.stored().printers.front().locale, std::nullopt);
}

// Selects the second printer, removes it, and checks that the selection falls back to none: the id
// is empty and the heading that names the edited printer is gone. The page still offers the menu
// for the printer that remains.
TEST(PrinterSettingsScreen, RemovingAsksForASumAndReturnsTheSectionsToTheReceiptPrinter)
{
    PrinterStore store;
    const SavedPrinter first = networkPrinter(QStringLiteral("10.0.0.7"), QStringLiteral("Till"));
    const SavedPrinter second = networkPrinter(QStringLiteral("10.0.0.8"), QStringLiteral("Bar"));
    store.save(PrinterSettings {}.upsert(first).upsert(second));
    PrinterWindow w(store);
    w.screen->select(second);
    w.settle();
    EXPECT_TRUE(w.find<QLabel>("printer-settings-for")->text().contains(QStringLiteral("Bar")));
    w.screen->remove(second);
    w.settle();
    pressConfirm(w);
    EXPECT_EQ(store.stored().printers.size(), 1u);
    EXPECT_EQ(w.screen->selectedId(), QString());
    EXPECT_EQ(w.find<QLabel>("printer-settings-for"), nullptr);
    EXPECT_EQ(w.find<QWidget>("printer-more") != nullptr, true);
}

// Starts from a store with no printers, so it also covers the empty page, which offers a button of
// its own and no test page.
TEST(PrinterSettingsScreen, AddingHandsTheStoreWidthToTheFlowAndSelectsWhatItSaved)
{
    PrinterStore store;
    PrinterWindow w(store);
    auto* empty = w.find<QWidget>("printer-empty");
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(w.find<QWidget>("kpage-primary"), nullptr); // no test page without a printer
    EXPECT_NE(empty->findChild<QPushButton*>(), nullptr);
    const SavedPrinter lan = networkPrinter(QStringLiteral("10.0.0.7"), QStringLiteral("Till"));
    // The printer is both set as the flow's answer and written to the store, and both must happen
    // before add(), because the faked flow answers inside that call and the screen then has to
    // find the printer it selects.
    store.added = lan;
    printing::updatePrinterSettings(
        *store.container.read(kvRepositoryProvider), [&](const PrinterSettings& s) { return s.upsert(lan); });
    w.screen->add();
    w.settle();
    EXPECT_EQ(store.opened, 1);
    // The 80 comes from the receipt width of the seeded store.
    EXPECT_EQ(store.openedWith, 80);
    EXPECT_EQ(w.screen->selectedId(), lan.id);
    EXPECT_EQ(w.notice(), ui::catalogueOf(&w.window).printingSavedToast(QStringLiteral("Till")));
    EXPECT_NE(w.find<QWidget>("printer-tile-network:10.0.0.7:9100"), nullptr);
}

// Builds the card directly, so its stations are the two given here and its choices go to
// `assigned` and not to the store. The first half checks picking a target, the second checks that
// tests do not overlap.
TEST(PrinterSettingsScreen, StationCardPicksTargetsAndTestsOneStationAtATime)
{
    PrinterStore store("OWNER", "RESTAURANT");
    const SavedPrinter lan = networkPrinter(QStringLiteral("10.0.0.7"), QStringLiteral("Till"));
    store.save(PrinterSettings {}.upsert(lan));
    PrinterWindow w(store);
    std::vector<std::pair<QString, QString>> assigned;
    auto* card = new StationPrintersCard(
        store.container,
        { { QStringLiteral("grill"), QStringLiteral("Grill"), true },
            { QStringLiteral("bar"), QStringLiteral("Bar"), true } },
        store.stored(), [&](const QString& station, const QString& target) { assigned.emplace_back(station, target); },
        w.screen);
    // No layout manages the card, so it needs a size of its own before its rows can be used.
    card->setGeometry(0, 0, 600, 400);
    card->show();
    w.settle();
    card->pick(QStringLiteral("bar"));
    w.settle();
    auto* list = w.window.findChild<ui::ChoiceList*>();
    ASSERT_NE(list, nullptr);
    // With one saved printer the list has three rows. "bar" has no target of its own, so the first
    // row is selected; the last row reports "off".
    ASSERT_EQ(list->rows().size(), 3u);
    EXPECT_TRUE(list->rows().front()->selected()); // the receipt printer
    QTest::mouseClick(list->rows().back(), Qt::LeftButton, {}, list->rows().back()->rect().center());
    w.settle();
    ASSERT_EQ(assigned.size(), 1u);
    EXPECT_EQ(assigned.front(), std::make_pair(QStringLiteral("bar"), QStringLiteral("off")));

    card->test(QStringLiteral("grill"));
    EXPECT_EQ(card->testing(), QStringLiteral("grill"));
    auto* other = card->findChild<QToolButton*>(QStringLiteral("printer-station-test-bar"));
    ASSERT_NE(other, nullptr);
    EXPECT_FALSE(other->isEnabled());
    // This second request comes while "grill" is still waiting for its answer and must be ignored.
    card->test(QStringLiteral("bar"));
    w.settle();
    ASSERT_EQ(store.stations->sent.size(), 1u);
    // This is the check that catches an overlapping test: `sent` keeps only the last batch, so its
    // size would be 1 even if "bar" had been sent too, but the station would then be "bar".
    EXPECT_EQ(store.stations->sent.front().stationId, QStringLiteral("grill"));
    EXPECT_FALSE(store.stations->direct);
    EXPECT_EQ(card->testing(), std::nullopt);
    EXPECT_EQ(w.notice(), ui::catalogueOf(&w.window).printingOutcomePrinted());
}

// Repainting and a change of height must reuse the existing layout, so the count is taken first
// and compared after both. The second half checks how the page is arranged at another width.
TEST(PrinterSettingsScreen, PreviewLaysOutOnceWhileItsKeyStays)
{
    PrinterStore store;
    PrinterWindow w(store, "en", false, QSize(800, 900));
    auto* columns = w.find<PrinterPageColumns>("printer-page-columns");
    ASSERT_NE(columns, nullptr);
    EXPECT_FALSE(columns->wide());
    auto* preview = w.find<DocumentPreview>("printer-preview-page");
    ASSERT_NE(preview, nullptr);
    ASSERT_NE(preview->layoutShown(), nullptr);
    EXPECT_EQ(preview->pageSize().width(), 300);
    const int count = preview->layoutCount();
    preview->update();
    preview->resize(preview->width(), preview->height() + 10);
    w.settle();
    EXPECT_EQ(preview->layoutCount(), count);
    ASSERT_TRUE(preview->layoutKey().has_value());
    // The window is in English here, so the direction can only have come from the store's receipt
    // language.
    EXPECT_TRUE(preview->layoutKey()->rtl); // the store prints in Arabic

    // The widths 800 and 1300 lie on either side of the point where the page changes to two
    // columns. Once wide, the preview has a fixed width.
    w.window.resize(1300, 900);
    w.settle();
    columns = w.find<PrinterPageColumns>("printer-page-columns");
    EXPECT_TRUE(columns->wide());
    EXPECT_EQ(columns->preview()->width(), PrinterPageColumns::kPreviewWidth);
}

// The screen is registered under its name as a string, so renaming the route means changing both.
// The first check shows that the entry comes from this call and was not there already.
TEST(PrinterSettingsScreen, IsTheScreenOfItsRoute)
{
    app_state::ScreenRegistry registry;
    EXPECT_FALSE(registry.has(QStringLiteral("PrinterSettingsScreen")));
    registerPrinterSettingsScreen(registry);
    EXPECT_TRUE(registry.has(QStringLiteral("PrinterSettingsScreen")));
}

// Saves 4 cases in 2 languages and 2 themes, 16 pictures, each from a fresh store and window.
// Nothing is compared with an earlier picture; the test fails only if a picture could not be
// saved.
TEST(PrinterSettingsScreen, Grabs)
{
    struct Case {
        const char* name;
        int printers;
        const char* role;
    };
    for (const Case& c : { Case { "none", 0, "OWNER" }, Case { "one", 1, "OWNER" }, Case { "two", 2, "OWNER" },
             Case { "read-only", 2, "CASHIER" } }) {
        for (const char* tag : { "en", "ar" }) {
            for (const bool dark : { false, true }) {
                PrinterStore store(c.role);
                PrinterSettings settings;
                if (c.printers > 0) {
                    settings
                        = settings.upsert(networkPrinter(QStringLiteral("192.168.1.40"), QStringLiteral("Front till")));
                }
                // The counts build on each other: one printer is the network receipt printer, and
                // two adds an A4 printer beside it, so both kinds appear in the same picture.
                if (c.printers > 1) {
                    settings = settings.upsert(
                        *networkPrinter(QStringLiteral("192.168.1.50"), QStringLiteral("Office")).asA4Network());
                }
                store.save(settings);
                PrinterWindow w(store, tag, dark, QSize(1200, 1400));
                // The name must differ for each combination or pictures would overwrite one
                // another, for example "printer-settings-two-ar-dark".
                const QString name = QStringLiteral("printer-settings-%1-%2-%3")
                                         .arg(QString::fromLatin1(c.name), QString::fromLatin1(tag),
                                             dark ? QStringLiteral("dark") : QStringLiteral("light"));
                EXPECT_FALSE(tarlex::testing::saveScreenGrab(w.window, name).isEmpty());
            }
        }
    }
}

} // namespace

} // namespace printer_settings_screen_test
