#include "data/providers/data_providers.h"
#include "data/providers/order_repository_provider.h"
#include "data/repositories/order_repository.h"
#include "fake_station_printer.h"
#include "features/pos/state/kitchen_pending.h"
#include "features/pos/state/kitchen_setup.h"
#include "features/pos/state/payment_session.h"
#include "features/pos/state/sale_draft_builder.h"
#include "platform/audio/platform_add_feedback.h"
#include "platform/scanner/scanner_settings.h"
#include "pos_actions_fixture.h"
#include "services/print_service/print_service_providers.h"
#include "ui/forms/text_controller.h"

#include <gtest/gtest.h>

namespace tarlex::pos {
namespace pos_actions_codes_test {
namespace {

// Adds one product with a barcode to the shared fixture, so a test can tell a barcode hit (p9)
// from a match on typed text (p2).
class PosCodeActionsTest : public test::PosActionsFixture {
protected:
    void SetUp() override
    {
        // The base set-up has to come first, because the insert below goes through db() and app().
        PosActionsFixture::SetUp();
        // Juice carries a barcode of its own.
        ProductsCompanion row = ProductsCompanion::insert(QStringLiteral("p9"), QStringLiteral("s1"), at(), at());
        row.nameI18n = LocalizedText { { QStringLiteral("en"), QStringLiteral("Juice") } };
        row.nameSearch = QStringLiteral("juice");
        row.barcode = std::optional<QString>(QStringLiteral("96385074"));
        // Quantities are counted in thousandths: 50000 is 50 pieces, and one scan of the juice
        // adds 1000 to the cart.
        row.stockQtyMilli = 50000;
        insert(db(), app().products(), row);
        addPrice(QStringLiteral("p9"), QStringLiteral("IQD"), 1200);
        // Lets queued events run before the test body starts, so the new product and its price do
        // not arrive halfway through a test.
        tarlex::test::drainEvents();
    }
    // Adds up every cart line of the product, so the answer holds even if the product is spread
    // over several lines. A product that is not in the cart gives 0.
    int64_t milliOf(const QString& productId)
    {
        int64_t milli = 0;
        for (const PosCartLine& line : cart()->lines)
            if (line.productId == productId)
                milli += line.quantityMilli;
        return milli;
    }
};

TEST_F(PosCodeActionsTest, EachKindOfCodeEndsWhereItShould)
{
    struct Case {
        const char* name;
        const char* code;
        bool fromField;
        // Passed on as the count of one call, not as repeated calls: 3 has to give 3000
        // thousandths of juice from a single handleCode.
        int64_t times;
        int64_t juiceMilli; // of p9 afterwards
        int64_t cakeMilli; // of p2 afterwards
        // The code the unknown-code card should show; nullopt means that no card may be open.
        std::optional<QString> card;
    };
    const Case cases[] = {
        { "a product's own barcode", "96385074", false, 1, 1000, 0, std::nullopt },
        { "scanned three times at once", "96385074", false, 3, 3000, 0, std::nullopt },
        { "an unknown 13-digit code shows the card", "5901234123457", false, 1, 0, 0, QStringLiteral("5901234123457") },
        { "three digits are no code", "123", false, 1, 0, 0, std::nullopt },
        { "a word without digits is no code", "biscuit", true, 1, 0, 0, std::nullopt },
        { "typed text matching one product adds it", "cake", true, 1, 0, 1000, std::nullopt },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // All cases share one till, so the cart and the card are reset first. Without this, juice
        // from the first case would be counted in the second.
        controller().clear();
        till().codes().closeUnknown();
        // The field is filled before the code is handled; otherwise the later check that the
        // search is emptied would pass without proving anything.
        till().codes().searchController().setText(QString::fromLatin1(c.code));
        // The callback sets this through a reference, and it is read straight after the call, so
        // handleCode has to finish before it returns, also for codes it ignores.
        bool finished = false;
        till().codes().handleCode(QString::fromLatin1(c.code), c.fromField, false, c.times, [&] { finished = true; });
        EXPECT_TRUE(finished);
        EXPECT_EQ(milliOf(QStringLiteral("p9")), c.juiceMilli);
        EXPECT_EQ(milliOf(QStringLiteral("p2")), c.cakeMilli);
        EXPECT_EQ(till().codes().unknownCode(), c.card);
        // Emptying is expected only when the code led somewhere, to a product or to the card. For
        // "123" and "biscuit" the field's content is left unchecked.
        if (c.card || c.juiceMilli > 0 || c.cakeMilli > 0) {
            EXPECT_TRUE(till().codes().searchController().text().isEmpty()) << "the search is emptied";
        }
    }
}

TEST_F(PosCodeActionsTest, TextMatchingTwoProductsOnlyFilters)
{
    // A second product with "tea" in its name makes the search ambiguous, so no single product can
    // be picked for the cart.
    addProduct({ .id = QStringLiteral("p3"), .name = QStringLiteral("Tea cake"), .priceIqd = 2500 });
    till().codes().onSearchSubmitted(QStringLiteral("tea"));
    EXPECT_TRUE(cart()->lines.empty());
    EXPECT_EQ(till().codes().unknownCode(), std::nullopt);
    // The submitted text stays in the filter, so the cashier can choose among the matches.
    EXPECT_EQ(container->read(posFilterProvider).text, QStringLiteral("tea"));
}

TEST_F(PosCodeActionsTest, ASearchForTheUnknownCodePutsItIntoTheField)
{
    till().codes().handleCode(QStringLiteral("5901234123457"));
    // Stops here if no card opened, since searchUnknown would then have no code to move into the
    // field.
    ASSERT_TRUE(till().codes().unknownCode());
    till().codes().searchUnknown();
    EXPECT_EQ(till().codes().unknownCode(), std::nullopt);
    EXPECT_EQ(till().codes().searchController().text(), QStringLiteral("5901234123457"));
}

TEST_F(PosCodeActionsTest, TheCameraAddsEveryAcceptedCodeSilently)
{
    std::vector<std::optional<ScanPreview>> previews;
    // Starts as true so that the final check can pass only if the scanner was really called with
    // false.
    bool mayCreate = true;
    // Plays the camera's part: it asks for a preview of each code, then reports the whole scan in
    // one result with a count per code.
    neighbours.scanManyWithCamera = [&](QWidget*, bool create, CameraPreview preview, CameraScanStrings strings,
                                        PosDone<CameraScanResult> done) {
        mayCreate = create;
        EXPECT_EQ(strings.title, texts().posCameraTitle());
        for (const char* code : { "96385074", "5901234123457" })
            preview(QString::fromLatin1(code), [&](std::optional<ScanPreview> shown) { previews.push_back(shown); });
        done(CameraScanResult {
            { { QStringLiteral("96385074"), 3 }, { QStringLiteral("5901234123457"), 1 } }, std::nullopt });
    };
    int beeps = 0;
    neighbours.unknownFeedback = [&] { ++beeps; };
    ASSERT_TRUE(till().camera().cameraAvailable());
    till().camera().scanCamera();

    // One answer per previewed code is needed before the entries are indexed; the optionals are
    // likewise asserted before they are dereferenced.
    ASSERT_EQ(previews.size(), 2u);
    ASSERT_TRUE(previews[0]);
    EXPECT_TRUE(previews[0]->found);
    EXPECT_EQ(previews[0]->title, QStringLiteral("Juice"));
    ASSERT_TRUE(previews[0]->detail);
    EXPECT_FALSE(previews[0]->detail->isEmpty());
    ASSERT_TRUE(previews[1]);
    EXPECT_FALSE(previews[1]->found);
    EXPECT_FALSE(previews[1]->title) << "an unknown code has no texts";
    // The result lists the juice with a count of 3, so 3 x 1000 = 3000. A preview that also added
    // to the cart would push this higher.
    EXPECT_EQ(milliOf(QStringLiteral("p9")), 3000) << "three scans in one call";
    EXPECT_EQ(till().codes().unknownCode(), QStringLiteral("5901234123457"));
    EXPECT_EQ(beeps, 0) << "camera codes are handled silently";
    EXPECT_FALSE(mayCreate) << "a cashier may not write products";
}

// Records what the till asks the device's beep player to play.
class RecordingBeepPlayer final : public audio::BeepPlayer {
public:
    // Notes the tone and reports success, so no sound device is needed.
    bool play(audio::BeepKind kind) override
    {
        kinds.push_back(kind);
        return true;
    }
    // Kept in the order of the calls, so tests can compare the sequence as well as the number of
    // tones.
    std::vector<audio::BeepKind> kinds;
};

// The till with the program's own add feedback, played through a recording player.
class PosCodeBeepTest : public PosCodeActionsTest {
protected:
    // The container is replaced in the constructor because GoogleTest calls SetUp after it, and
    // the inherited SetUp already writes the products.
    PosCodeBeepTest()
    {
        container = std::make_unique<state::ProviderContainer>(
            std::vector<state::Override> {
                databasePathProvider.overrideWithValue(dir.filePath(QStringLiteral("beep.sqlite"))),
                appClockProvider.overrideWithValue(clock),
                audio::beepPlayerProvider.overrideWithValue(std::shared_ptr<audio::BeepPlayer>(player)),
            },
            state::ContainerOptions { .scheduler = [](std::function<void()>) {} });
    }
    // Member initialisers run before the constructor body, so the player exists when the override
    // takes it. Test and container share this one object.
    std::shared_ptr<RecordingBeepPlayer> player = std::make_shared<RecordingBeepPlayer>();
};

TEST_F(PosCodeBeepTest, AKnownCodeBeepsAndAnUnknownOneSoundsItsOwnTone)
{
    // Routes the unknown-code feedback through this test's container, so its tone reaches the
    // recording player too.
    neighbours.unknownFeedback = [this] { scanner::playUnknownFeedback(*container); };
    till().codes().handleCode(QStringLiteral("96385074"), false, false, 1, [] {});
    EXPECT_EQ(milliOf(QStringLiteral("p9")), 1000);
    EXPECT_EQ(player->kinds, std::vector<audio::BeepKind> { audio::BeepKind::hit });
    till().codes().handleCode(QStringLiteral("5901234123457"), false, false, 1, [] {});
    // The extra parentheses keep the comma inside the braces from splitting the macro's arguments.
    EXPECT_EQ(player->kinds, (std::vector<audio::BeepKind> { audio::BeepKind::hit, audio::BeepKind::unknown }));

    // The add sound of the scanner settings switches both off.
    container->notifier(scanner::activeScannerSettingsProvider)
        .set(scanner::ScannerSettings {}.copyWith({ .feedback = false }));
    till().codes().closeUnknown();
    till().codes().handleCode(QStringLiteral("96385074"), false, false, 1, [] {});
    // The sale itself does not depend on the sound: the juice grows from 1000 to 2000 while the
    // number of tones stays at two.
    EXPECT_EQ(milliOf(QStringLiteral("p9")), 2000);
    EXPECT_EQ(player->kinds.size(), 2u);
}

// A restaurant whose grill prints by itself, with a station printer the test answers for.
class PosKitchenActionsTest : public test::PosActionsFixture {
protected:
    void SetUp() override
    {
        // Created before the container, because the override below hands out this very object.
        stations = std::make_shared<test::FakeStationPrinter>();
        container = std::make_unique<state::ProviderContainer>(
            std::vector<state::Override> {
                databasePathProvider.overrideWithValue(dir.filePath(QStringLiteral("kitchen.sqlite"))),
                appClockProvider.overrideWithValue(clock),
                stationTicketPrinterProvider.overrideWithValue(std::shared_ptr<StationTicketPrinter>(stations)),
            },
            state::ContainerOptions { .scheduler = [](std::function<void()>) {} });
        PosActionsFixture::SetUp();
        // Only the id and the fields to change are filled in. The update follows the base set-up,
        // which prepares the data it works on.
        StoresCompanion patch {};
        patch.id = QStringLiteral("s1");
        patch.businessTypeKey = QStringLiteral("RESTAURANT");
        patch.kitchenPrintEnabled = true;
        // The key "grill" is what printer answers refer to, while the name "Grill" is what the
        // notices show.
        patch.printStations = PrintStations { PrintStation { QStringLiteral("grill"), QStringLiteral("Grill"), true } };
        updateStore(patch);
        // The listeners do nothing themselves; holding their subscriptions keeps both kitchen
        // providers in use for as long as the fixture keeps them.
        keep.push_back(container->listen(kitchenSetupProvider, [](const auto*, const auto&) {}));
        keep.push_back(container->listen(kitchenCategoryStationsProvider, [](const auto*, const auto&) {}));
        tarlex::test::drainEvents();
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs with the
        // kitchen switched off.
        ASSERT_TRUE(container->read(kitchenSetupProvider).enabled);

        // The payment sheet records the sale and reports it as the real one does.
        dialogs.showPaymentSheet = [this](QWidget*, std::shared_ptr<PaymentFlow> flow, PosDone<SaleResult> done) {
            // The request keeps its own pointer to the cart being paid, which is still handed to
            // onPaid after the till's cart has been cleared.
            const PaymentRequest request = flow->request();
            const PosTax tax = request.setup.tax();
            const PaymentSession payment
                = PaymentSession::open(*clock, request.setup.cashRoundingMode(), 0, request.setup.currency,
                    std::nullopt, std::nullopt, request.cart->totals(&tax).totalMinor, request.method);
            const SaleResult result = container->read(orderRepositoryProvider)
                                          ->createSale(buildSaleDraft(*request.cart, request.user.userId, payment,
                                              request.shiftId, tax, request.setup.terminalId));
            controller().clear();
            request.onPaid(result, request.cart);
            done(result);
        };
    }
    // Returns a copy of the list as it stands now, so a list taken earlier does not change when
    // jobs are added or finished.
    KitchenPendingList jobs() { return container->read(kitchenPendingProvider); }

    std::shared_ptr<test::FakeStationPrinter> stations;
};

TEST_F(PosKitchenActionsTest, APaidSaleWhoseGrillIsOfflineIsKeptAndReprintedOnce)
{
    till().codes().tapProduct(product(QStringLiteral("p1")));
    till().payment().pay(true);
    ASSERT_EQ(stations->calls.size(), 1u) << "the paid sale goes to the grill by itself";
    stations->reply({ { QStringLiteral("grill"), test::outcome(PrintOutcome::failed) } });

    const KitchenPendingList pendingNow = jobs();
    ASSERT_EQ(pendingNow.size(), 1u);
    // get_if gives null when the entry is another kind of job. The pointer leads into the local
    // copy, so it stays valid after the provider's list changes.
    const auto* job = std::get_if<KitchenPendingStations>(&pendingNow.front());
    ASSERT_NE(job, nullptr);
    EXPECT_EQ(job->stations, std::set<QString> { QStringLiteral("grill") });
    EXPECT_TRUE(job->invoiceNumber.has_value());
    EXPECT_EQ(notice(), texts().kitchenFailed(QStringLiteral("Grill")));

    // Two taps on the pending control while the first reprint waits: the job prints once.
    till().kitchen().printKitchenPending();
    till().kitchen().printKitchenPending();
    // One call came from the sale and one from the first tap; the second tap added none while the
    // job was printing.
    ASSERT_EQ(stations->calls.size(), 2u);
    EXPECT_TRUE(till().kitchen().printingPending().contains(job->id));
    stations->reply({ { QStringLiteral("grill"), test::outcome(PrintOutcome::printed) } });
    EXPECT_TRUE(jobs().empty()) << "a reprint that printed leaves no station to print";
    EXPECT_TRUE(till().kitchen().printingPending().isEmpty());
}

TEST_F(PosKitchenActionsTest, AWalkInCartSentByHandKeepsNoJobAndMarksWhatPrinted)
{
    till().codes().tapProduct(product(QStringLiteral("p1")));
    till().kitchen().sendToKitchenNow();
    ASSERT_EQ(stations->calls.size(), 1u);
    stations->reply({ { QStringLiteral("grill"), test::outcome(PrintOutcome::failed) } });
    EXPECT_TRUE(jobs().empty()) << "no table and no invoice yet";
    // Nothing is marked as sent after a failure, so the next send still has the whole line to
    // print.
    EXPECT_TRUE(cart()->kitchenSentMilli.empty());

    till().kitchen().sendToKitchenNow();
    ASSERT_EQ(stations->calls.size(), 2u);
    stations->reply({ { QStringLiteral("grill"), test::outcome(PrintOutcome::printed) } });
    EXPECT_EQ(notice(), texts().kitchenSent(QStringLiteral("Grill")));
    ASSERT_EQ(cart()->kitchenSentMilli.size(), 1u);

    // Paying prints nothing new and says nothing.
    till().payment().pay(true);
    // The two calls are the failed and the printed send. The line is already marked as sent, so
    // paying has nothing left for the grill.
    EXPECT_EQ(stations->calls.size(), 2u);
}

// The kitchen on its own, with the tables' round sender scripted: the send-now key hands a
// table's lines to the round sender for every station and waits for its answer, and sends a
// walk-in cart to the stations without ever making it a round.
TEST_F(PosKitchenActionsTest, SendNowMakesATableCartARoundAndSendsAWalkInCartToTheStations)
{
    // This local till hides the fixture's till() accessor, while cart() and controller() still
    // come from the fixture.
    TillContext till(*screen, tillPorts(*container), dialogs, neighbours);
    till.attachNoticeArea(noticeArea);
    std::vector<bool> rounds;
    // Holds the round's callback, so the test decides when the answer comes and can look at the
    // state before it.
    DoneBool answerRound;
    KitchenActions kitchen(till, [&](bool allStations, DoneBool done) {
        rounds.push_back(allStations);
        answerRound = std::move(done);
    });
    int finished = 0;
    auto count = [&] { ++finished; };

    kitchen.sendToKitchenNow(count);
    EXPECT_TRUE(rounds.empty());
    EXPECT_EQ(finished, 1) << "an empty cart sends nothing and is done at once";

    controller().add(product(QStringLiteral("p1")));
    controller().setTable(QStringLiteral("t9"));
    ASSERT_TRUE(cart()->tableId && !cart()->lines.empty());
    kitchen.sendToKitchenNow(count);
    EXPECT_EQ(rounds, std::vector<bool> { true }) << "a table's lines go out as a round to every station";
    EXPECT_TRUE(stations->calls.empty()) << "nothing prints before the round is stored";
    EXPECT_EQ(finished, 1) << "the key waits for the round";
    ASSERT_TRUE(answerRound);
    answerRound(false);
    // Even a refused round ends the action, so the caller is not left waiting: the count goes from
    // 1 to 2.
    EXPECT_EQ(finished, 2);

    controller().setTable(std::nullopt);
    // Makes sure there is a line to send whatever the refused round left in the cart; an empty
    // cart would finish at once without reaching the printer.
    if (cart()->lines.empty())
        controller().add(product(QStringLiteral("p1")));
    kitchen.sendToKitchenNow(count);
    // The one entry is the earlier table round, so this send added none.
    EXPECT_EQ(rounds.size(), 1u) << "a walk-in cart never becomes a round";
    ASSERT_EQ(stations->calls.size(), 1u);
    EXPECT_EQ(finished, 2) << "the key waits for the stations";
    stations->reply({ { QStringLiteral("grill"), test::outcome(PrintOutcome::printed) } });
    EXPECT_EQ(finished, 3);
    EXPECT_EQ(notice(), texts().kitchenSent(QStringLiteral("Grill")));
}

} // namespace
} // namespace pos_actions_codes_test
} // namespace tarlex::pos
