/*
 * Drives the offer form, the offers list and the coupon codes screen with mouse and key events
 * over a seeded store, then checks the widgets, the list models and the rows the repositories
 * hold. A test builds an OffersWindow, shows a screen in it and waits with processEventsUntil for
 * the first rows, since these arrive through the event loop. Actions go through the window's click
 * helpers, which settle the page before the next check. Pages may be made again on a change, so
 * widgets are looked up by name when needed and not kept. Expected texts come from the window's
 * own catalogue, which lets the same checks run in English and Arabic.
 */
#include "offers_window.h"

#include "app_state/router/screen_registry.h"
#include "core/sale/offer_rules.h"
#include "data/db/promotion_store.h"
#include "data/providers/coupon_repository_provider.h"
#include "data/providers/promotion_repository_provider.h"
#include "data/repositories/coupon_repository.h"
#include "features/catalog/face/category_sheets.h"
#include "features/catalog/state/product_offers.h"
#include "features/offers/state/offer_providers.h"
#include "features/offers/view/coupon_codes_screen.h"
#include "features/offers/view/offer_form_screen.h"
#include "features/offers/view/offer_routes.h"
#include "features/offers/view/offers_screen.h"
#include "platform/scanner/camera/camera_scan.h"
#include "support/fake_camera_scanner.h"
#include "support/fake_monotonic_clock.h"
#include "ui/catalogue.h"
#include "ui/controls/app_button.h"
#include "ui/controls/money_text.h"
#include "ui/controls/segmented_choice.h"
#include "ui/controls/text_field.h"
#include "ui/lists/adaptive_list_view.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>

namespace tarlex::offers::offer_screens_test {
namespace {

using offers_window::OffersWindow;

// Returns null both for a null field and for a widget that is not a KTextField, because
// qobject_cast passes null through. The inner line edit is what takes the key events and holds the
// text.
QLineEdit* lineOf(QWidget* field)
{
    auto* text = qobject_cast<ui::KTextField*>(field);
    return text ? text->lineEdit() : nullptr;
}

// The segments are areas of one widget, so the click is aimed at the centre of the segment's
// rectangle. A failed ASSERT here leaves only this helper; the calling test runs on.
void chooseSegment(OffersWindow& w, const QString& key, int index)
{
    auto* choice = w.newestNamed<ui::SegmentedChoice>(key);
    ASSERT_NE(choice, nullptr) << key.toStdString();
    QTest::mouseClick(choice, Qt::LeftButton, {}, choice->segmentRect(index).center());
    w.settle();
}

// A percentage offer on the product, running from the seeded now for a day.
QString runningOffer(OffersWindow& w, const QString& productId, int64_t percent, int64_t startOffsetMs = 0)
{
    // The offset moves only the start; the end stays one day after the seeded now. An offset of
    // 3,600,000 ms gives an offer that is upcoming for an hour and then active for 23, so an
    // offset must stay below a day.
    PromotionDraft draft;
    draft.kindKey = QStringLiteral("percent");
    draft.percent = percent;
    draft.startsAt = offers_window::seededAt().addMSecs(startOffsetMs);
    draft.endsAt = offers_window::seededAt().addDays(1);
    draft.productIds = { productId };
    return w.container->read(promotionRepositoryProvider)->save(draft);
}

QString invoiceCoupon(OffersWindow& w, const QString& name)
{
    // The draft has no start and no products: it is a 15 percent coupon on the whole invoice that
    // needs a code. The returned id is what CouponCodesScreen is opened with.
    PromotionDraft draft;
    draft.requiresCode = true;
    draft.targetKey = QStringLiteral("invoice");
    draft.name = name;
    draft.kindKey = QStringLiteral("percent");
    draft.percent = 15;
    draft.endsAt = offers_window::seededAt().addDays(30);
    return w.container->read(promotionRepositoryProvider)->save(draft);
}

TEST(OfferScreens, APercentageOfferMadeInTheFormShowsInTheListAndOnTheProductsPrice)
{
    // Each language gets its own window and store, so the offer saved in the first pass cannot
    // show up in the second.
    for (const char* locale : { "en", "ar" }) {
        SCOPED_TRACE(locale);
        OffersWindow w(locale);
        // Baghdad is three hours ahead of UTC all year, so the 12:00 expected below stands for
        // 09:00 UTC. The zone is written before the form is made, so the form never works with
        // another one.
        w.setZone(QStringLiteral("Asia/Baghdad"));
        auto* form = w.show(new OfferFormScreen(*w.container, nullptr, std::nullopt, {}, &w.window));
        ASSERT_TRUE(test::processEventsUntil([&] { return form->ready(); }));
        w.settle();
        // Tea, rice and the coffee priced only in USD: the form lists products of both currencies
        // before any search.
        ASSERT_EQ(form->pickModel().rowCount(), 3);

        // The search narrows the rows in the database; a tap on tea chooses it.
        auto* search = w.newestNamed<ui::SearchField>(QStringLiteral("offer-search"));
        ASSERT_NE(search, nullptr);
        // The seeded search names are the lowercased English ones, and of "tea", "rice" and
        // "coffee" only the first holds "te". This works in the Arabic pass too.
        QTest::keyClicks(search->lineEdit(), QStringLiteral("te"));
        w.settle();
        ASSERT_EQ(form->pickModel().rowCount(), 1);
        ui::AdaptiveListView* list = form->pickView();
        ASSERT_NE(list, nullptr);
        // A row is an area of the view and not a widget, so the click goes to the viewport, whose
        // coordinates visualRect uses. Row 0 is tea only because the search has left a single row.
        QTest::mouseClick(
            list->viewport(), Qt::LeftButton, {}, list->visualRect(form->pickModel().model().index(0)).center());
        w.settle();
        EXPECT_EQ(form->form().selected(), (std::vector<QString> { QStringLiteral("p-tea") }));

        QTest::keyClicks(lineOf(w.newestNamed(QStringLiteral("offer-percent"))), QStringLiteral("20"));
        w.settle();
        // 20 percent of 10000 is 2000, which leaves 8000. Both amounts go through the window's
        // money format, so the check follows the digits and layout of the language.
        EXPECT_EQ(form->pickModel().model().index(0).data(OfferPickRows::SublineRole).toString(),
            ui::catalogueOf(&w.window).promotionsPricePreview(
                ui::defaultMoneyFormat(&w.window, 10000, QStringLiteral("IQD")),
                ui::defaultMoneyFormat(&w.window, 8000, QStringLiteral("IQD"))))
            << "the selected row previews its offer price";

        // Starts at a set time (today, now on the shop's clock), ends a day later.
        chooseSegment(w, QStringLiteral("offer-start-kind"), 1);
        // The form fills in the day and time itself when the set start is chosen; nothing was
        // typed. These are local values, and the saved instant is checked further down.
        EXPECT_EQ(form->form().startDay, QStringLiteral("2026-03-07"));
        EXPECT_EQ(form->form().startTime, QStringLiteral("12:00"));
        // A new form has no end, so this click turns that choice off. It must then propose an end
        // day by itself and bring up the field for it.
        w.click(w.newestNamed(QStringLiteral("offer-no-end")));
        EXPECT_EQ(form->form().endDay, QStringLiteral("2026-03-08"));
        ASSERT_NE(w.newestNamed(QStringLiteral("end-day")), nullptr);
        w.grab(QStringLiteral("offer_form_") + QString::fromLatin1(locale));

        std::optional<QString> closed;
        // The callback has to be in place before the save is clicked, as it is the only source of
        // the new offer's id. It writes to a local of this pass, which is why the form is hidden
        // and released before the pass ends.
        form->onClosed = [&](const QString& id) { closed = id; };
        w.click(w.newestNamed(QStringLiteral("offer-save")));
        ASSERT_TRUE(closed);
        EXPECT_EQ(w.notice(), ui::catalogueOf(&w.window).commonSaved());
        const PromotionView saved = *w.container->read(promotionRepositoryProvider)->byId(*closed);
        // The share is stored in basis points, a hundred to the percent: 20 typed becomes 2000.
        EXPECT_EQ(saved.promotion.percentBp, 2000);
        // Closes the circle of the time zone: the local day and 12:00 shown in the form must turn
        // back into the very instant they came from, without a shift of three hours.
        EXPECT_EQ(saved.promotion.startsAt, offers_window::seededAt());
        EXPECT_EQ(saved.promotion.endsAt, offers_window::seededAt().addDays(1));
        EXPECT_EQ(saved.productIds, (std::vector<QString> { QStringLiteral("p-tea") }));
        // The form is put away before the list is shown. deleteLater only queues the deletion, so
        // the form is hidden first and the event loop then gets its turn.
        form->hide();
        form->deleteLater();
        w.settle();

        // The list shows it among the active offers; the overview's providers give its price.
        auto* offers = w.show(new OffersScreen(*w.container, nullptr, &w.window));
        ASSERT_TRUE(test::processEventsUntil([&] { return offers->listModel().rowOf(*closed) >= 0; }));
        w.settle();
        // The wait above has proved that the row exists, so the cast of its index to size_t cannot
        // wrap. The reference points into the model's rows and is good only until they are
        // rebuilt.
        const OfferListRow& row = offers->listModel().rows()[size_t(offers->listModel().rowOf(*closed))];
        EXPECT_EQ(row.status, PromotionStatus::active);
        // No name was given in the form, so the title is the default one made from the percentage.
        EXPECT_EQ(row.title, ui::catalogueOf(&w.window).promotionsDefaultNamePercent(QStringLiteral("20")));
        EXPECT_EQ(row.itemLine, ui::catalogueOf(&w.window).promotionsItemCount(1));
        w.grab(QStringLiteral("offers_list_") + QString::fromLatin1(locale));

        std::vector<PromotionView> forTea;
        // The provider is read again on each turn until it has a value. An empty list counts as
        // not there yet, so a missing offer shows as a wait that runs out.
        ASSERT_TRUE(test::processEventsUntil([&] {
            const auto read = w.container->read(catalog::productOffersProvider(QStringLiteral("p-tea")));
            if (read.hasValue())
                forTea = read.value();
            return !forTea.empty();
        }));
        // Takes the product's price and the moment as arguments, so the result does not hang on
        // the real clock. The 20 percent off 10000 must come to 8000 here as it did in the form's
        // preview.
        const std::vector<catalog::ShownOffer> shown = catalog::shownProductOffers(forTea,
            StoredPrice { QStringLiteral("IQD"), 10000, std::nullopt }, offers_window::seededAt().toMSecsSinceEpoch());
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].offerPriceMinor, 8000);
    }
}

// A scanner's code selects its product from anywhere on the page and a second scan unselects
// it; the camera hands its code over the same way; an unknown code is told.
// Typed into with the keys, the product search keeps them while the keys narrow the rows to
// none and back, though each of those makes the form's page again.
TEST(OfferScreens, TheProductSearchKeepsTheKeysWhileItNarrowsTheRows)
{
    OffersWindow w("en");
    auto* form = w.show(new OfferFormScreen(*w.container, nullptr, std::nullopt, {}, &w.window));
    ASSERT_TRUE(test::processEventsUntil([&] { return form->ready(); }));
    w.settle();
    auto* search = w.newestNamed<ui::SearchField>(QStringLiteral("offer-search"));
    ASSERT_NE(search, nullptr);
    // A real click gives the field the focus. From here on the keys go to whatever widget holds
    // the focus, as they would for a person typing.
    QTest::mouseClick(search->lineEdit(), Qt::LeftButton);
    ASSERT_EQ(QApplication::focusWidget(), search->lineEdit());
    const auto press = [&](Qt::Key key) {
        // The focus is looked up anew for each key. Sending the keys to the known field would pass
        // even if rebuilding the page had dropped the focus.
        QWidget* keys = QApplication::focusWidget();
        ASSERT_NE(keys, nullptr) << "the keys went nowhere";
        QTest::keyClick(keys, key);
        w.settle();
    };
    press(Qt::Key_Q);
    ASSERT_EQ(form->pickModel().rowCount(), 0) << "no product holds a q";
    // The text is empty again after this key, so the rows come back from none; the next key
    // narrows them once more.
    press(Qt::Key_Backspace);
    press(Qt::Key_T);
    // Looked up again because the field found at the start may belong to a page that has since
    // been replaced.
    auto* now = w.newestNamed<ui::SearchField>(QStringLiteral("offer-search"));
    ASSERT_NE(now, nullptr);
    EXPECT_EQ(now->lineEdit()->text(), QStringLiteral("t"));
    EXPECT_EQ(QApplication::focusWidget(), now->lineEdit());
}

TEST(OfferScreens, ScannersAndTheCameraSelectAndUnselectProducts)
{
    // Declared before the window so that it is destroyed after it: the window's container holds
    // the services this rig hands out.
    test::FakeCameraRig rig;
    OffersWindow w("en", "OWNER", offers_window::seedShelf,
        { scanner::cameraScanServicesProvider.overrideWithValue(rig.services()) });
    auto* form = w.show(new OfferFormScreen(*w.container, nullptr, std::nullopt, {}, &w.window));
    ASSERT_TRUE(test::processEventsUntil([&] { return form->ready(); }));
    w.settle();
    const AppLocalizations t = ui::catalogueOf(&w.window);

    // A scanner typing at 10 ms a key and closing with Enter, while no text field has the focus.
    quint64 at = 5'000'000;
    // Plays one scan as key events with timestamps set by hand, so the typing speed does not
    // depend on how fast the test runs. For the 13 digits of the tea code the first burst has its
    // first digit at 5,005,010, its last at 5,005,130 and Return at 5,005,140.
    const auto burst = [&](const QString& code) {
        // Takes the focus away from any text field, which would otherwise receive the digits as
        // typing. If the window has no focus widget after that, the form gets the events itself.
        w.window.setFocus();
        QWidget* target = w.window.focusWidget() ? w.window.focusWidget() : form;
        const auto send = [&](QEvent::Type type, int key, const QString& text) {
            QKeyEvent event(type, key, Qt::NoModifier, text);
            event.setTimestamp(at);
            // sendEvent delivers before it returns, so the event may live on the stack.
            QCoreApplication::sendEvent(target, &event);
        };
        // Five seconds of silence set this scan apart from the one before, so the keys of two
        // bursts are not taken for one long code.
        at += 5000;
        for (const QChar c : code) {
            at += 10;
            // Qt's key codes for digits run on from Key_0, and those for Latin letters equal the
            // capital's character code.
            const int key = c.isDigit() ? Qt::Key_0 + c.digitValue() : c.toUpper().unicode();
            send(QEvent::KeyPress, key, QString(c));
            send(QEvent::KeyRelease, key, QString(c));
        }
        at += 10;
        send(QEvent::KeyPress, Qt::Key_Return, QStringLiteral("\r"));
        send(QEvent::KeyRelease, Qt::Key_Return, QStringLiteral("\r"));
        w.settle();
    };
    burst(offers_window::kTeaCode);
    EXPECT_EQ(form->form().selected(), (std::vector<QString> { QStringLiteral("p-tea") }));
    EXPECT_EQ(w.notice(), t.promotionsBarcodeAdded(QStringLiteral("Tea")));
    // The same code again, now with tea selected, must take it out. The selection is empty
    // afterwards, which the first camera pass below relies on.
    burst(offers_window::kTeaCode);
    EXPECT_TRUE(form->form().selected().empty());
    EXPECT_EQ(w.notice(), t.promotionsBarcodeRemoved(QStringLiteral("Tea")));

    auto* button = w.newestNamed(QStringLiteral("offer-camera"));
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->toolTip(), t.catalogScanCamera());
    // The order matters: the known code selects tea, and the unknown one must then leave that
    // selection as it is, neither adding to it nor clearing it.
    for (const bool known : { true, false }) {
        // Cleared before the click so that the wait sees the camera opened by this pass and not
        // the one left from the pass before.
        rig.camera = nullptr;
        w.click(w.newestNamed(QStringLiteral("offer-camera")));
        ASSERT_TRUE(test::processEventsUntil([&] { return rig.camera != nullptr; }));
        // A frame of 1280 by 720 with one code in it. The second code is on no seeded product; the
        // shelf holds only the tea code and RICE-5KG.
        rig.camera->detect(
            { { 1280, 720 }, { { known ? offers_window::kTeaCode : QStringLiteral("4006381333939"), {} } } });
        w.settle();
        if (known) {
            ASSERT_TRUE(test::processEventsUntil([&] { return !form->form().selected().empty(); }));
            EXPECT_EQ(form->form().selected(), (std::vector<QString> { QStringLiteral("p-tea") }));
        } else {
            ASSERT_TRUE(test::processEventsUntil([&] { return w.notice() == t.promotionsBarcodeUnknown(); }));
            EXPECT_EQ(form->form().selected(), (std::vector<QString> { QStringLiteral("p-tea") }));
        }
    }
}

// The category sheet of the form counts each category's products, right when the form opens.
TEST(OfferScreens, TheCategorySheetCountsEachCategorysProducts)
{
    // This seed takes the place of seedShelf, so the shop holds just these three products. Tea and
    // cola are in drinks and rice is in food, which gives the counts 2 and 1 expected below.
    OffersWindow w("en", "OWNER", [](AppDatabase& app) {
        for (const auto& [id, name] : { std::pair { "c-drinks", "Drinks" }, std::pair { "c-food", "Food" } }) {
            CategoriesCompanion category = CategoriesCompanion::insert(
                QString::fromLatin1(id), QStringLiteral("s1"), offers_window::seededAt(), offers_window::seededAt());
            category.nameI18n = LocalizedText { { QStringLiteral("en"), QString::fromLatin1(name) } };
            insert(app.db(), app.categories(), category);
        }
        offers_window::addProduct(app, QStringLiteral("p-tea"), QStringLiteral("Tea"), QStringLiteral("شاي"),
            std::nullopt, QStringLiteral("IQD"), 10000, QStringLiteral("c-drinks"));
        offers_window::addProduct(app, QStringLiteral("p-cola"), QStringLiteral("Cola"), QStringLiteral("كولا"),
            std::nullopt, QStringLiteral("IQD"), 1000, QStringLiteral("c-drinks"));
        offers_window::addProduct(app, QStringLiteral("p-rice"), QStringLiteral("Rice"), QStringLiteral("رز"),
            std::nullopt, QStringLiteral("IQD"), 25000, QStringLiteral("c-food"));
    });
    auto* form = w.show(new OfferFormScreen(*w.container, nullptr, std::nullopt, {}, &w.window));
    ASSERT_TRUE(test::processEventsUntil([&] { return form->ready(); }));
    w.settle();
    w.click(w.newestNamed(QStringLiteral("offer-category")));
    const std::vector<std::pair<QString, int64_t>> expected {
        { QStringLiteral("category-c-drinks"), 2 },
        { QStringLiteral("category-c-food"), 1 },
    };
    for (const auto& [key, count] : expected) {
        // The count is read right after the click that opened the sheet, with no wait for it, so a
        // count that arrives late fails here.
        auto* row = w.window.window()->findChild<catalog::CategoryOptionRow*>(key);
        ASSERT_NE(row, nullptr) << key.toStdString();
        EXPECT_EQ(row->count(), std::optional<int64_t>(count)) << key.toStdString();
    }
}

TEST(OfferScreens, TheListRegroupsOnItsTickAndFoldsTheEndedGroup)
{
    OffersWindow w;
    // One offer starts in 3,600,000 ms, an hour from now. The other would be running but is ended
    // before the screen is made, so the list opens with one upcoming and one ended offer.
    const QString soon = runningOffer(w, QStringLiteral("p-rice"), 10, 60 * 60 * 1000);
    const QString now = runningOffer(w, QStringLiteral("p-tea"), 5);
    w.container->read(promotionRepositoryProvider)->end(now);
    std::function<void()> tick;
    int interval = 0;
    auto* screen
        = w.show(new OffersScreen(*w.container, nullptr, &w.window, [&](QObject&, int ms, std::function<void()> f) {
              // The screen hands its repeating timer to this function. Keeping the callback lets
              // the test run the tick itself, with no wait for the 30 seconds.
              interval = ms;
              tick = std::move(f);
          }));
    ASSERT_TRUE(test::processEventsUntil([&] { return screen->listModel().rowOf(soon) >= 0; }));
    EXPECT_EQ(interval, 30000);
    EXPECT_EQ(screen->listModel().rows()[size_t(screen->listModel().rowOf(soon))].status, PromotionStatus::upcoming);
    // Folded offers are left out of the model's rows, so rowOf gives a negative index for them,
    // while the group's header keeps its row.
    EXPECT_LT(screen->listModel().rowOf(now), 0) << "the ended group starts folded";
    ASSERT_GE(offerHeaderRow(screen->listModel(), PromotionStatus::ended), 0);
    w.clickAt(screen->listView()->viewport(), offerHeaderRect(*screen->listView(), PromotionStatus::ended));
    ASSERT_GE(screen->listModel().rowOf(now), 0);
    // This reference is used only up to the next statement; the tick below groups the rows again
    // and may leave it dangling.
    const OfferListRow& ended = screen->listModel().rows()[size_t(screen->listModel().rowOf(now))];
    EXPECT_EQ(ended.actions, (std::vector<OfferAction> { OfferAction::remove }))
        << "an ended offer that no sale used can only be deleted";

    // An hour and a minute on, the tick alone moves the offer to the active group.
    w.m_wall.advance(std::chrono::minutes(61));
    // Calling an empty std::function throws, so a screen that never set its timer is caught here
    // first.
    ASSERT_TRUE(tick);
    tick();
    // Read with no event processing after the tick: the regrouping has to happen within the call.
    EXPECT_EQ(screen->listModel().rows()[size_t(screen->listModel().rowOf(soon))].status, PromotionStatus::active);

    // Stop now asks first, then ends the offer; the list follows.
    w.clickAt(screen->listView()->viewport(), offerActionRect(*screen->listView(), soon, OfferAction::stop));
    w.confirm();
    // The stopped offer moves to the ended group, which was unfolded above; were it still folded,
    // the offer would have no row and the wait would run out. The test for row >= 0 also guards
    // the cast, since the row may be missing while the list reloads.
    ASSERT_TRUE(test::processEventsUntil([&] {
        const int row = screen->listModel().rowOf(soon);
        return row >= 0 && screen->listModel().rows()[size_t(row)].status == PromotionStatus::ended;
    }));
}

// Follows one coupon from an empty page to a printed sheet: four generated codes, a shared one
// added and deleted again, then a print whose barcodes must be the four that remain.
TEST(CouponCodesScreen, ABatchIsMadePrintedOnA4AndEachCodeDecodesFromThePdf)
{
    for (const char* locale : { "en", "ar" }) {
        SCOPED_TRACE(locale);
        OffersWindow w(locale);
        const QString coupon = invoiceCoupon(w, QStringLiteral("Eid"));
        auto* screen = w.show(new CouponCodesScreen(*w.container, nullptr, coupon, &w.window));
        ASSERT_TRUE(test::processEventsUntil([&] { return w.newestNamed(QStringLiteral("codes-add-single")); }));
        w.settle();
        ASSERT_NE(w.newestNamed(QStringLiteral("codes-empty")), nullptr);

        // A count out of range is refused with its text, and the sheet keeps what was typed.
        w.click(w.newestNamed(QStringLiteral("codes-add-single")));
        QLineEdit* count = lineOf(w.inSheet(QStringLiteral("codes-add-input")));
        ASSERT_NE(count, nullptr);
        EXPECT_EQ(count->text(), QStringLiteral("10"));
        count->setText(QStringLiteral("0"));
        w.click(w.inSheet(QStringLiteral("codes-add-confirm")));
        EXPECT_EQ(w.notice(), ui::catalogueOf(&w.window).couponsErrorCountInvalid());
        // The same line edit, compared by pointer, shows that the refusal kept the sheet open and
        // did not build a new one. It also keeps the pointer good for the next entry.
        ASSERT_EQ(lineOf(w.inSheet(QStringLiteral("codes-add-input"))), count);
        EXPECT_EQ(count->text(), QStringLiteral("0"));
        count->setText(QStringLiteral("4"));
        w.click(w.inSheet(QStringLiteral("codes-add-confirm")));
        ASSERT_TRUE(test::processEventsUntil([&] { return screen->codesModel().rowCount() == 4; }));
        w.settle();
        // An accepted count closes the sheet, unlike the refused one.
        EXPECT_EQ(w.sheetCount(), 0);

        // A shared code that is a product's shelf code is taken: the notice, and the typed code
        // stays in the sheet.
        w.click(w.newestNamed(QStringLiteral("codes-add-shared")));
        QLineEdit* code = lineOf(w.inSheet(QStringLiteral("codes-add-input")));
        ASSERT_NE(code, nullptr);
        // Typed in small letters while the shelf code is RICE-5KG: the clash has to be found
        // whatever the case. The field keeps the text as typed.
        code->setText(QStringLiteral("rice-5kg"));
        w.click(w.inSheet(QStringLiteral("codes-add-confirm")));
        EXPECT_EQ(w.notice(), ui::catalogueOf(&w.window).couponsErrorCodeTaken());
        EXPECT_EQ(code->text(), QStringLiteral("rice-5kg"));
        code->setText(QStringLiteral("eid-1"));
        w.click(w.inSheet(QStringLiteral("codes-add-confirm")));
        ASSERT_TRUE(test::processEventsUntil([&] { return screen->codesModel().rowCount() == 5; }));
        w.settle();
        w.grab(QStringLiteral("coupon_codes_") + QString::fromLatin1(locale));

        // Delete asks with its challenge; the code goes.
        const auto& cards = screen->codesModel().rows();
        // The code was typed as "eid-1" and is looked for in capitals, the form in which it is
        // kept.
        const auto shared = std::find_if(
            cards.begin(), cards.end(), [](const CouponCodeCard& c) { return c.code == QStringLiteral("EID-1"); });
        ASSERT_NE(shared, cards.end());
        // The id is copied because the iterator points into the model's rows, which change once
        // the code is deleted.
        const QString sharedId = shared->id;
        w.clickAt(screen->codesView()->viewport(), couponDeleteRect(*screen->codesView(), sharedId));
        w.confirm();
        ASSERT_TRUE(test::processEventsUntil([&] { return screen->codesModel().rowCount() == 4; }));
        w.settle();

        // Only the four generated codes are left, so the prefix check below can ask the same of
        // each. Had the shared code stayed, it would fail there.
        std::vector<QString> texts;
        for (const CouponCodeCard& card : screen->codesModel().rows())
            texts.push_back(card.code);
        screen->print(true);
        // Printing goes on after print returns, and drawing the PDF takes time, hence the longer
        // limit for this wait.
        ASSERT_TRUE(test::processEventsUntil([&] { return !screen->printing(); }, 20000));
        w.settle();
        ASSERT_EQ(w.backend->calls.size(), 1u);
        EXPECT_EQ(w.backend->calls[0].kind, QStringLiteral("dialog"));
        QStringList expected;
        for (const QString& text : texts) {
            EXPECT_TRUE(text.startsWith(QStringLiteral("98"))) << "a generated code keeps the coupon prefix";
            expected.append(text);
        }
        // The decoder returns its codes sorted and without duplicates, so the expected ones are
        // sorted as well. Four labels fit on one sheet of 3 by 8 cells. The decoder runs pdftoppm,
        // and without that program it finds no pages and returns an empty list.
        expected.sort();
        EXPECT_EQ(offers_window::decodePdfBarcodes(w.backend->calls[0].pdf), expected);
    }
}

TEST(CouponCodesScreen, UsesShowTheOverusedBadgeAndAFailedDeleteKeepsTheCode)
{
    OffersWindow w;
    const QString coupon = invoiceCoupon(w, QString());
    auto coupons = w.container->read(couponRepositoryProvider);
    const std::vector<QString> codes = coupons->generateSingleUse(coupon, 2);
    // The cloud counted the first code twice.
    w.app().db().execute(
        QStringLiteral("UPDATE \"promotion_codes\" SET \"used_count\" = 2 WHERE \"code\" = ?"), { codes[0] });
    auto* screen = w.show(new CouponCodesScreen(*w.container, nullptr, coupon, &w.window));
    ASSERT_TRUE(test::processEventsUntil([&] { return screen->codesModel().rowCount() == 2; }));
    w.settle();
    const std::vector<CouponCodeCard>& cards = screen->codesModel().rows();
    // Returns a copy of the card. The code asked for must be on the screen, since the result of
    // the search is not checked.
    const auto card = [&](const QString& code) {
        return *std::find_if(cards.begin(), cards.end(), [&](const CouponCodeCard& c) { return c.code == code; });
    };
    EXPECT_FALSE(card(codes[0]).overused.isEmpty()) << "a single-use code used twice";
    EXPECT_TRUE(card(codes[1]).overused.isEmpty());
    EXPECT_EQ(card(codes[0]).uses, ui::catalogueOf(&w.window).couponsUses(2));

    // The member lost the right meanwhile: the delete is refused and said so.
    w.app().db().execute(QStringLiteral("UPDATE \"members\" SET \"is_active\" = 0"));
    // The member was made inactive after the screen opened, so the right has to be checked at the
    // delete itself and not only on opening. The card must still be there afterwards: a row is not
    // taken out ahead of the repository's answer.
    EXPECT_FALSE(screen->deleteCode(card(codes[1]).id));
    EXPECT_EQ(w.notice(), ui::catalogueOf(&w.window).promotionsErrorForbidden());
    EXPECT_EQ(screen->codesModel().rowCount(), 2);
}

TEST(OfferRoutes, TheOfferLocationsBuildTheirScreens)
{
    // Starts from an empty registry, so a name found in it was put there by registerOfferScreens.
    // Only the names are looked up; no screen is made.
    app_state::ScreenRegistry registry;
    registerOfferScreens(registry);
    for (const char* name : { "OffersScreen", "OfferFormScreen", "CouponCodesScreen" })
        EXPECT_TRUE(registry.has(QString::fromLatin1(name))) << name;
}

} // namespace
} // namespace tarlex::offers::offer_screens_test
