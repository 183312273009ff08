// Controls stay where the pointer found them: a hint that comes with what was typed has its
// place kept beforehand, so that the next click lands on the control it aimed at. A best-before
// day typed in the product form added its line "= 31 December 2030" above the lot number, which
// moved down under the pointer, and the click meant for it missed.

#include "journey.h"

#include "host/desktop_host.h"
#include "support/at_rest.h"
#include "support/event_loop.h"
#include "ui/controls/segmented_choice.h"
#include "ui/controls/text_field.h"

#include <QAbstractButton>
#include <QDate>
#include <QLabel>

namespace still_controls_journey_test {

using namespace tarlex;

class StillControls : public journey::Journey { };

TEST_F(StillControls, TheLotNumberStaysPutAsTheBestBeforeDayIsTyped)
{
    startTheDemoPharmacy(QStringLiteral("en"));
    ASSERT_FALSE(HasFatalFailure());
    signInWithTheKeys(0, QStringLiteral("6058"));
    go(QStringLiteral("/products/new"));
    ASSERT_TRUE(reach(QStringLiteral("/products/new")));
    if (!find(QStringLiteral("expiry-input"), 500))
        click(QStringLiteral("expiry-add"));
    ASSERT_NE(find(QStringLiteral("expiry-input")), nullptr);
    QWidget* lot = find(QStringLiteral("lot-input"));
    ASSERT_NE(lot, nullptr) << "a pharmacy keeps lot numbers";
    click(QStringLiteral("expiry-input"));
    lot = find(QStringLiteral("lot-input"));
    ASSERT_NE(lot, nullptr);
    const QPoint before = lot->mapTo(&window(), QPoint(0, 0));
    type(QStringLiteral("31.12.2030"));
    lot = find(QStringLiteral("lot-input"));
    ASSERT_NE(lot, nullptr);
    EXPECT_NE(find(QStringLiteral("expiry-note"), 2000), nullptr) << "the day typed is read back";
    EXPECT_EQ(lot->mapTo(&window(), QPoint(0, 0)), before) << "the lot number stays under the pointer";
    click(QStringLiteral("lot-input"));
    type(QStringLiteral("A17"));
    auto* field = find<ui::KTextField>(QStringLiteral("lot-input"));
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->text(), QStringLiteral("A17"));
}

// A delivery of boxes of a strip product on the product's "Change stock" sheet: the quantity
// typed in boxes added the line "= 10 strip" under it, which pushed the lot number down; the
// click aimed at the lot number, and the lot typed after it, went elsewhere, and the delivery
// was saved without its lot.
TEST_F(StillControls, TheLotNumberStaysPutAsBoxesAreTypedOnTheStockSheet)
{
    startTheDemoPharmacy(QStringLiteral("en"));
    ASSERT_FALSE(HasFatalFailure());
    signInWithTheKeys(0, QStringLiteral("6058"));
    const QString product = productByBarcode(QStringLiteral("6262000000433"), "id").toString();
    ASSERT_FALSE(product.isEmpty()) << "the demo pharmacy sells Metformin by the strip, in boxes of 5";
    go(QStringLiteral("/products/") + product);
    ASSERT_TRUE(reach(QStringLiteral("/products/") + product)) << "at " << location().toStdString();
    click(QStringLiteral("overview-main"));
    ASSERT_NE(find(QStringLiteral("stock-sheet")), nullptr) << "the stock sheet opens";
    click(QStringLiteral("stock-op-PURCHASE"));
    auto* units = find<ui::SegmentedChoice>(QStringLiteral("stock-unit-toggle"));
    ASSERT_NE(units, nullptr) << "a product sold in boxes offers them";
    clickAt(*units, units->segmentRect(1).center());
    ASSERT_TRUE(test::processEventsUntil([&] { return units->selected() == u"pack"; }, 3000));
    if (!find(QStringLiteral("expiry-input"), 500))
        click(QStringLiteral("expiry-add"));
    click(QStringLiteral("expiry-input"));
    type(QDate::currentDate().addYears(2).toString(QStringLiteral("dd.MM.yyyy")));
    QWidget* lot = find(QStringLiteral("lot-input"));
    ASSERT_NE(lot, nullptr) << "a pharmacy keeps lot numbers";
    const QPoint lotAt = lot->mapTo(&window(), lot->rect().center());
    click(QStringLiteral("stock-qty"));
    type(QStringLiteral("2"));
    auto* equals = find<QLabel>(QStringLiteral("stock-pack-equals"));
    ASSERT_NE(equals, nullptr);
    EXPECT_TRUE(test::processEventsUntil([&] { return !equals->text().isEmpty(); }, 3000))
        << "the boxes are read back in strips";
    // Where the lot number was drawn before the quantity was typed.
    clickAt(window(), lotAt);
    type(QStringLiteral("A17"));
    auto* field = find<ui::KTextField>(QStringLiteral("lot-input"));
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->text(), QStringLiteral("A17")) << "the keys are on " << where();
    click(QStringLiteral("stock-submit"));
    const QString lotNumber = QStringLiteral(
        "SELECT lot_number FROM stock_lots WHERE product_id = ? AND deleted_at IS NULL AND lot_number IS NOT NULL");
    EXPECT_TRUE(test::processEventsUntil([&] { return scalar(lotNumber, { product }).isValid(); }, 10000))
        << "the delivery is saved with its lot";
    EXPECT_EQ(scalar(lotNumber, { product }).toString(), QStringLiteral("A17"));
}

// The product form after a refused save: "Check 2 fields" showed above "Add product" and the
// button was squashed to a thin bar, so that a click at its usual place missed it. It keeps
// its size and its place, and a click there saves once the form is filled.
TEST_F(StillControls, TheSaveButtonKeepsItsPlaceAfterARefusedSave)
{
    startTheDemoPharmacy(QStringLiteral("en"));
    ASSERT_FALSE(HasFatalFailure());
    signInWithTheKeys(0, QStringLiteral("6058"));
    go(QStringLiteral("/products/new"));
    ASSERT_TRUE(reach(QStringLiteral("/products/new")));
    QWidget* save = find(QStringLiteral("form-save"));
    ASSERT_NE(save, nullptr);
    const QRect before(save->mapTo(&window(), QPoint(0, 0)), save->size());
    click(QStringLiteral("form-save"));
    auto* count = find<QLabel>(QStringLiteral("form-error-text"), 3000);
    ASSERT_NE(count, nullptr) << "an empty form is refused with the count of its fields to check";
    EXPECT_FALSE(count->text().isEmpty());
    test::drainEvents();
    save = find(QStringLiteral("form-save"));
    ASSERT_NE(save, nullptr);
    EXPECT_EQ(QRect(save->mapTo(&window(), QPoint(0, 0)), save->size()), before)
        << "the button keeps its size and place under the count";

    auto* names = find(QStringLiteral("names"));
    ASSERT_NE(names, nullptr);
    auto* nameField = names->findChild<ui::KTextField*>();
    ASSERT_NE(nameField, nullptr);
    clickAt(*nameField->lineEdit());
    type(QStringLiteral("Tea"));
    click(QStringLiteral("sell"));
    type(QStringLiteral("1500"));
    click(QStringLiteral("barcode"));
    const QString code = QStringLiteral("4006381333931");
    type(code, journey::kScannerGapMs);
    // The click where the button was drawn before the refused save.
    clickAt(window(), before.center());
    EXPECT_TRUE(test::processEventsUntil([&] { return productByBarcode(code, "id").isValid(); }, 10000))
        << "a click at the button's place saves";
}

// A barcode typed into the product form took "Generate barcode" away under it, and the form
// below the field moved up by the button's height under the pointer.
TEST_F(StillControls, TheFormBelowTheBarcodeStaysPutAsACodeIsTyped)
{
    start();
    setUpLocalShop(QStringLiteral("en"), QStringLiteral("Corner"), QStringLiteral("Sam"), QStringLiteral("1357"));
    ASSERT_FALSE(HasFatalFailure());
    go(QStringLiteral("/products/new"));
    ASSERT_TRUE(reach(QStringLiteral("/products/new")));
    QWidget* category = find(QStringLiteral("category"));
    ASSERT_NE(category, nullptr);
    const QPoint before = category->mapTo(&window(), QPoint(0, 0));
    click(QStringLiteral("barcode"));
    type(QStringLiteral("4006381333931"), journey::kScannerGapMs);
    auto* barcode = find<ui::KTextField>(QStringLiteral("barcode"));
    ASSERT_NE(barcode, nullptr);
    EXPECT_EQ(barcode->text(), QStringLiteral("4006381333931"));
    test::drainEvents();
    category = find(QStringLiteral("category"));
    ASSERT_NE(category, nullptr);
    EXPECT_EQ(category->mapTo(&window(), QPoint(0, 0)), before) << "the form below the barcode moved";
}

// The start guide's kitchen step: a tick on "Print kitchen tickets" showed its hint above Next,
// which moved down under the pointer.
TEST_F(StillControls, NextStaysPutAsTheKitchenTicketsAreTicked)
{
    start();
    ASSERT_TRUE(reach(QStringLiteral("/welcome")));
    click(QStringLiteral("welcome-language-en"));
    click(QStringLiteral("welcome-next"));
    click(QStringLiteral("welcome-offline-link"));
    ASSERT_TRUE(reach(QStringLiteral("/setup/store")));
    click(QStringLiteral("store-name"));
    type(QStringLiteral("Grill"));
    click(QStringLiteral("type-tile-RESTAURANT"));
    click(QStringLiteral("store-next"));
    ASSERT_NE(find(QStringLiteral("setup-owner-name")), nullptr);
    click(QStringLiteral("setup-owner-name"));
    type(QStringLiteral("Sam"));
    click(QStringLiteral("setup-owner-next"));
    ASSERT_NE(find(QStringLiteral("pin-setup-first")), nullptr);
    type(QStringLiteral("1357"));
    key(Qt::Key_Return);
    ASSERT_NE(find(QStringLiteral("pin-setup-repeat")), nullptr);
    type(QStringLiteral("1357"));
    key(Qt::Key_Return);
    ASSERT_TRUE(reach(QStringLiteral("/start-guide"), 30000)) << "at " << location().toStdString();
    const QString tick = QStringLiteral("guide-kitchenPrintEnabled");
    for (int i = 0; i < 8 && !find(tick, 300); ++i)
        click(QStringLiteral("start-guide-next"));
    ASSERT_NE(find(tick), nullptr) << "a restaurant's guide asks about kitchen tickets";
    for (int round = 0; round < 2; ++round) {
        QWidget* next = find(QStringLiteral("start-guide-next"));
        ASSERT_NE(next, nullptr);
        const QPoint before = next->mapTo(&window(), QPoint(0, 0));
        auto* box = find<QAbstractButton>(tick);
        ASSERT_NE(box, nullptr);
        const bool was = box->isChecked();
        click(tick);
        // The step is made again with the tick changed.
        ASSERT_TRUE(test::processEventsUntil(
            [&] {
                box = find<QAbstractButton>(tick, 0);
                return box && box->isChecked() != was;
            },
            3000));
        next = find(QStringLiteral("start-guide-next"));
        ASSERT_NE(next, nullptr);
        EXPECT_EQ(next->mapTo(&window(), QPoint(0, 0)), before) << "Next stays under the pointer, round " << round;
    }
}

// The control that acts on a click at `at` in the window, none when the point holds nothing
// that acts.
QAbstractButton* actingAt(QWidget& window, QPoint at)
{
    for (QWidget* under = window.childAt(at); under && under != &window; under = under->parentWidget()) {
        if (auto* button = qobject_cast<QAbstractButton*>(under))
            return button;
    }
    return nullptr;
}

// A new table saved from the floor plan's tool bar is selected at once, and the bar shows the
// table's own tools: the first of them took the place of "New table", and a second click there
// to add one more table made the new one smaller instead.
class StillControlsIn : public journey::Journey, public ::testing::WithParamInterface<const char*> { };

TEST_P(StillControlsIn, NothingThatActsTakesNewTablesPlaceOnceTheTableIsSaved)
{
    startTheDemoShop(QStringLiteral("RESTAURANT"), QString::fromLatin1(GetParam()));
    ASSERT_FALSE(HasFatalFailure());
    signInWithTheKeys(0, QStringLiteral("6058"));
    ASSERT_FALSE(HasFatalFailure());
    go(QStringLiteral("/tables"));
    ASSERT_TRUE(reach(QStringLiteral("/tables")));
    click(QStringLiteral("tables-arrange"));
    QWidget* add = find(QStringLiteral("arrange-new-table"));
    ASSERT_NE(add, nullptr);
    const QPoint at = add->mapTo(&window(), add->rect().center());
    click(QStringLiteral("arrange-new-table"));
    ASSERT_NE(find(QStringLiteral("table-save")), nullptr);
    click(QStringLiteral("table-save"));
    ASSERT_TRUE(test::processEventsUntil(
        [&] { return find(QStringLiteral("table-save"), 0) == nullptr && find(QStringLiteral("arrange-delete"), 0); },
        5000))
        << "the new table is saved and selected";
    ASSERT_TRUE(test::sceneAtRest());
    const QAbstractButton* under = actingAt(window(), at);
    EXPECT_TRUE(under == nullptr || under->objectName() == QStringLiteral("arrange-new-table"))
        << "a second click where \"New table\" was hits " << (under ? under->objectName().toStdString() : "");
}

INSTANTIATE_TEST_SUITE_P(Languages, StillControlsIn, ::testing::Values("en", "ar"));

// The booking sheet at the window the program opens at, at a low desktop window and at the
// smallest window there is: its Save stays whole inside the window, in reach without scrolling
// the form, however tall the form is. Save came under the form and lay half below the window.
TEST_F(StillControls, TheBookingSheetsSaveLiesInsideTheWindow)
{
    startTheRestaurantWithReservations(QStringLiteral("en"));
    ASSERT_FALSE(HasFatalFailure());
    for (const QSize size : { window().size(), QSize(1280, 720), host::kMinimumWindowSize }) {
        SCOPED_TRACE(std::to_string(size.width()) + "x" + std::to_string(size.height()));
        window().resize(size);
        ASSERT_NE(openANewReservation(), nullptr);
        QWidget* save = find(QStringLiteral("reservation-save"));
        ASSERT_NE(save, nullptr);
        ASSERT_TRUE(test::sceneAtRest());
        const QRect rect(save->mapTo(&window(), QPoint(0, 0)), save->size());
        EXPECT_TRUE(window().rect().contains(rect))
            << "Save at " << rect.y() << ".." << rect.bottom() << " in a window " << window().height() << " high";
        QWidget* visible = window().childAt(rect.center());
        EXPECT_TRUE(visible == save || (visible && save->isAncestorOf(visible)))
            << "Save is covered or scrolled away at its middle";
        // A click at its place reaches it: the booking without a guest's name is refused there.
        click(QStringLiteral("reservation-save"));
        QWidget* name = find(QStringLiteral("reservation-name"));
        ASSERT_NE(name, nullptr);
        EXPECT_TRUE(test::processEventsUntil(
            [&] {
                auto* error = name->findChild<QWidget*>(QStringLiteral("field-error"));
                return error && error->isVisible();
            },
            3000))
            << "the click on Save asked for nothing";
        key(Qt::Key_Escape);
        ASSERT_TRUE(
            test::processEventsUntil([&] { return find(QStringLiteral("reservation-save"), 0) == nullptr; }, 3000));
    }
}

// A payment split in two on the payment sheet: cash typed first, then a card for the rest. The
// card's row came in and the quick amounts of the cash went, and "Complete" moved under the
// pointer that was on its way to it.
class StillControlsAt : public journey::Journey, public ::testing::WithParamInterface<QSize> { };

TEST_P(StillControlsAt, CompleteStaysPutAsASecondTenderIsAdded)
{
    const QString code = QStringLiteral("1234567890128");
    start();
    setUpLocalShop(QStringLiteral("en"), QStringLiteral("Shop"), QStringLiteral("Sam"), QStringLiteral("1357"));
    ASSERT_FALSE(HasFatalFailure());
    addProduct(QStringLiteral("Tea"), QStringLiteral("1050"), code, journey::kTypingGapMs);
    ASSERT_FALSE(HasFatalFailure());
    payAtTill(code, QString());
    ASSERT_FALSE(HasFatalFailure());
    window().resize(GetParam());
    ASSERT_TRUE(test::sceneAtRest());
    click(QStringLiteral("pos-pay-other"));
    ASSERT_NE(find(QStringLiteral("pos-method-chips")), nullptr) << "the sheet splits the payment";
    type(QStringLiteral("500"));
    ASSERT_NE(find(QStringLiteral("pos-quick-tenders")), nullptr) << "the cash offers its quick amounts";
    ASSERT_TRUE(test::sceneAtRest());
    QWidget* complete = find(QStringLiteral("pos-confirm"));
    ASSERT_NE(complete, nullptr);
    const QRect before(complete->mapTo(&window(), QPoint(0, 0)), complete->size());

    QWidget* card = nullptr;
    for (QWidget* chip : find(QStringLiteral("pos-method-chips"))->findChildren<QWidget*>()) {
        if (chip->objectName().startsWith(QStringLiteral("pos-method-card-")))
            card = chip;
    }
    ASSERT_NE(card, nullptr);
    const QString row = QStringLiteral("pos-tender-") + card->objectName().mid(11);
    clickAt(*card);
    ASSERT_NE(find(row), nullptr) << "the card is the second tender";
    ASSERT_TRUE(test::sceneAtRest());
    complete = find(QStringLiteral("pos-confirm"));
    ASSERT_NE(complete, nullptr);
    const QRect after(complete->mapTo(&window(), QPoint(0, 0)), complete->size());
    EXPECT_EQ(after, before) << "Complete moved from " << before.y() << " to " << after.y();
    const QAbstractButton* under = actingAt(window(), before.center());
    EXPECT_TRUE(under != nullptr && under->objectName() == QStringLiteral("pos-confirm"))
        << "where Complete was lies " << (under ? under->objectName().toStdString() : "nothing that acts");
}

// The window the program opens at (the wide payment form) and a narrower one, tall enough for
// the narrow form to show "Complete" without scrolling.
INSTANTIATE_TEST_SUITE_P(Windows, StillControlsAt, ::testing::Values(QSize(1280, 800), QSize(700, 1000)));

// A field's own error line: an empty quantity left by Tab said "This field is required." under
// it and pushed the form below down a line, and the fix typed into it took the line away again;
// the control below moved under the pointer both times. The product's name has a hint under it,
// whose line the error takes.
struct LeftEmpty {
    const char* form;
    const char* language;
};

class StillControlsLeft : public journey::Journey, public ::testing::WithParamInterface<LeftEmpty> { };

TEST_P(StillControlsLeft, WhatLiesBelowAFieldStaysPutAsItsErrorComesAndGoes)
{
    const QString form = QString::fromLatin1(GetParam().form);
    startTheDemoPharmacy(QString::fromLatin1(GetParam().language));
    ASSERT_FALSE(HasFatalFailure());
    signInWithTheKeys(0, QStringLiteral("6058"));
    ASSERT_FALSE(HasFatalFailure());
    QString field;
    QString below;
    if (form == u"stock") {
        const QString product = productByBarcode(QStringLiteral("6262000000433"), "id").toString();
        ASSERT_FALSE(product.isEmpty());
        go(QStringLiteral("/products/") + product);
        ASSERT_TRUE(reach(QStringLiteral("/products/") + product)) << "at " << location().toStdString();
        click(QStringLiteral("overview-main"));
        ASSERT_NE(find(QStringLiteral("stock-sheet")), nullptr) << "the stock sheet opens on a delivery";
        field = QStringLiteral("stock-qty");
        below
            = find(QStringLiteral("expiry-input"), 500) ? QStringLiteral("expiry-input") : QStringLiteral("expiry-add");
    } else {
        go(QStringLiteral("/products/new"));
        ASSERT_TRUE(reach(QStringLiteral("/products/new")));
        field = QStringLiteral("name-") + QString::fromLatin1(GetParam().language);
        below = QStringLiteral("sell");
    }
    auto* text = find<ui::KTextField>(field);
    ASSERT_NE(text, nullptr);
    clickAt(*text->lineEdit());
    ASSERT_TRUE(keysWithin(field)) << "the keys are on " << where();
    ASSERT_TRUE(text->text().isEmpty());
    ASSERT_TRUE(text->errorShown().isEmpty()) << "nothing is said before the field is left";
    ASSERT_TRUE(test::sceneAtRest());
    const auto placeOf = [&] {
        QWidget* widget = find(below);
        return widget ? QRect(widget->mapTo(&window(), QPoint(0, 0)), widget->size()) : QRect();
    };
    const QRect before = placeOf();
    ASSERT_TRUE(before.isValid()) << below.toStdString() << " lies below the field";

    key(Qt::Key_Tab);
    ASSERT_TRUE(test::processEventsUntil([&] { return !text->errorShown().isEmpty(); }, 3000))
        << "the field left empty says so";
    ASSERT_TRUE(test::sceneAtRest());
    const QRect shown = placeOf();
    EXPECT_EQ(shown, before) << below.toStdString() << " moved as the error came, from " << before.y() << " to "
                             << shown.y();

    key(Qt::Key_Tab, Qt::ShiftModifier);
    ASSERT_TRUE(keysWithin(field)) << "the keys are back on " << where();
    type(form == u"stock" ? QStringLiteral("2") : QStringLiteral("Tea"));
    ASSERT_TRUE(test::processEventsUntil([&] { return text->errorShown().isEmpty(); }, 3000))
        << "the fix takes the error away";
    ASSERT_TRUE(test::sceneAtRest());
    EXPECT_EQ(placeOf(), shown) << below.toStdString() << " moved as the error went, from " << shown.y() << " to "
                                << placeOf().y();
    EXPECT_EQ(placeOf(), before);
}

INSTANTIATE_TEST_SUITE_P(Forms, StillControlsLeft,
    ::testing::Values(LeftEmpty { "stock", "en" }, LeftEmpty { "stock", "ar" }, LeftEmpty { "product", "en" },
        LeftEmpty { "product", "ar" }),
    [](const ::testing::TestParamInfo<LeftEmpty>& info) {
        return std::string(info.param.form) + "_" + info.param.language;
    });

} // namespace still_controls_journey_test
