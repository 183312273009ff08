/*
 * Drives the give, payment, correction and customer form sheets through their own widgets and
 * checks what reaches the callback in the request. A test opens a sheet over a ShiftWindow, finds
 * it with shownSheet, types and presses buttons by object name, then compares the captured record
 * with the expected one. The helpers drain pending events around these steps, so a check reads the
 * state after the sheet has reacted. Callbacks write into locals of the test by reference, and an
 * empty optional there means that nothing was booked or saved. Some tests repeat under the tags
 * "en" and "ar" and save a screen grab for each.
 */
#include "core/errors.h"
#include "features/customers/view/correction_sheet.h"
#include "features/customers/view/customer_form_sheet.h"
#include "features/customers/view/give_sheet.h"
#include "features/customers/view/payment_sheet.h"
#include "features/customers/view/sheet_support.h"
#include "features/shifts/shifts_fixture.h"
#include "ui/catalogue.h"
#include "ui/controls/adaptive_sheet.h"
#include "ui/controls/choice_pill.h"
#include "ui/controls/segmented_choice.h"
#include "ui/controls/text_field.h"

#include "support/event_loop.h"
#include "support/screen_grab.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace customer_sheets_test {

namespace {

using namespace tarlex;
using namespace tarlex::customers;
using tarlex::shifts_test::ShiftWindow;
using tarlex::test::drainEvents;

// Drains events before looking, so a sheet just opened or just closed is judged by its settled
// state. Returns null when no sheet is visible, which the payment test uses to prove that booking
// closed the sheet.
ui::AdaptiveSheet* shownSheet(QWidget& window)
{
    drainEvents();
    for (ui::AdaptiveSheet* sheet : window.findChildren<ui::AdaptiveSheet*>())
        if (sheet->isVisible())
            return sheet;
    return nullptr;
}

// Replaces the content: with everything selected, the first key overwrites the old text. An empty
// string sends no key at all, so the field then keeps what it had. The assertion returns from this
// helper alone; the calling test carries on after it.
void typeInto(ui::KTextField* field, const QString& text)
{
    ASSERT_NE(field, nullptr);
    field->lineEdit()->selectAll();
    QTest::keyClicks(field->lineEdit(), text);
    drainEvents();
}

// The shown widget of that name: a part that was built again lingers hidden until it is
// deleted.
template <class W = QWidget> W* visible(QWidget* root, const QString& name)
{
    // isVisibleTo judges visibility relative to root, so the answer does not depend on root itself
    // being on screen. Null stands for "not shown", whether the widget is missing or hidden, and
    // the tests use it to assert absence.
    for (W* found : root->findChildren<W*>(name))
        if (found->isVisibleTo(root))
            return found;
    return nullptr;
}

// Clicks through QAbstractButton::click, so no mouse position or scrolling matters, but a disabled
// button ignores it without any failure here. A name that is not found fails with that name in the
// message and returns to the caller, which goes on.
void press(QWidget& window, const QString& name)
{
    auto* button = visible<QAbstractButton>(&window, name);
    ASSERT_NE(button, nullptr) << name.toStdString();
    button->click();
    drainEvents();
}

// Serves as the label callback of the requests; the label of a currency is its bare code, so no
// translated names are needed.
QString labelOf(const QString& code)
{
    return code;
}

// Builds the name of the picture from sheet and tag: "give" and "ar" become
// customers_sheet_give_ar. Both parts must differ between grabs, or two of them would ask for the
// same name.
void grab(QWidget& window, const char* name, const char* tag)
{
    tarlex::testing::saveScreenGrab(
        window, QStringLiteral("customers_sheet_%1_%2").arg(QLatin1String(name), QLatin1String(tag)));
}

// Walks one sheet through four stages in order: saving with no amount, crossing the limit, a
// booking that throws, and the same booking succeeding. The later stages rely on the values typed
// before, which is how the test proves that a failure loses nothing.
TEST(GiveSheet, WarnsOverTheLimitBooksTheRecordAndKeepsItsValuesWhenTheBookingFails)
{
    for (const char* tag : { "en", "ar" }) {
        SCOPED_TRACE(tag);
        ShiftWindow w(tag, QSize(900, 900));
        w.window.show();
        std::vector<GiveRecord> booked;
        // Captured by reference below, so setting it to false later changes what the callback does
        // even though the request has already been moved into the sheet.
        bool fail = true;
        // The outer optional tells whether the closing callback ran, the inner one what it
        // delivered. EXPECT_FALSE(result) therefore means "not called yet", not "called without a
        // record".
        std::optional<std::optional<GiveRecord>> result;
        GiveSheetRequest request;
        request.balances = { { QStringLiteral("IQD"), 90000 } };
        request.currencies = { QStringLiteral("IQD"), QStringLiteral("USD") };
        request.labelOf = labelOf;
        request.customerName = QStringLiteral("Rawa");
        request.limitCurrency = QStringLiteral("IQD");
        // With 90000 already owed, typing 20000 makes 110000, above 100000, and the warning shows.
        // Typing 10000 makes exactly 100000, and it does not.
        request.creditLimitMinor = 100000;
        request.submit = [&](const GiveRecord& record) {
            if (fail)
                throw StateError(kNoOpenShift);
            booked.push_back(record);
        };
        showGiveSheet(&w.window, std::move(request), [&](std::optional<GiveRecord> r) { result = r; });
        ui::AdaptiveSheet* sheet = shownSheet(w.window);
        ASSERT_NE(sheet, nullptr);
        auto* form = sheet->findChild<GiveForm*>();
        ASSERT_NE(form, nullptr);

        // Nothing typed: the amount error, nothing booked.
        press(w.window, QStringLiteral("form-save"));
        EXPECT_FALSE(form->amountField()->errorShown().isEmpty());
        EXPECT_FALSE(result);
        typeInto(form->amountField(), QStringLiteral("20000"));
        EXPECT_TRUE(form->amountField()->errorShown().isEmpty());
        EXPECT_NE(visible(form, QStringLiteral("over-limit-warn")), nullptr);
        typeInto(form->amountField(), QStringLiteral("10000"));
        EXPECT_EQ(visible(form, QStringLiteral("over-limit-warn")), nullptr); // reaching it is not over
        // Goes back over the limit on purpose: the booking below succeeds with this amount, so the
        // warning informs but does not block.
        typeInto(form->amountField(), QStringLiteral("20000"));
        // A note of nothing but spaces must count as no note; the record expected below ends in
        // std::nullopt.
        typeInto(form->noteField(), QStringLiteral("   "));
        grab(w.window, "give", tag);

        // A failed booking says so and keeps everything typed.
        press(w.window, QStringLiteral("form-save"));
        auto* failure = form->findChild<SheetFailure*>();
        ASSERT_NE(failure, nullptr);
        // The StateError thrown with kNoOpenShift has to appear as the text about the shift.
        // Reading it from the form's own catalogue keeps the comparison valid under both tags.
        EXPECT_EQ(failure->text(), ui::catalogueOf(form).customersGiveCashNeedsShift());
        EXPECT_FALSE(result);
        EXPECT_EQ(form->amountField()->text(), QStringLiteral("20000"));
        EXPECT_TRUE(sheet->isVisible());

        fail = false;
        press(w.window, QStringLiteral("form-save"));
        ASSERT_EQ(booked.size(), 1u);
        // No kind was picked in this test, so MANUAL_CHARGE here is the one the form starts with.
        EXPECT_EQ(
            booked[0], (GiveRecord { 20000, QStringLiteral("IQD"), QStringLiteral("MANUAL_CHARGE"), std::nullopt }));
        ASSERT_TRUE(result);
        EXPECT_EQ(*result, booked[0]);
    }
}

// Presses the cash choice in both situations. If cash needs a shift, the press must leave the kind
// at MANUAL_CHARGE and show the reason; otherwise the kind becomes CASH_OUT and the hint appears
// instead.
TEST(GiveSheet, CashNeedsAShiftOrShowsItsHint)
{
    for (const bool needsShift : { true, false }) {
        SCOPED_TRACE(needsShift);
        ShiftWindow w("en", QSize(900, 900));
        w.window.show();
        GiveSheetRequest request;
        request.cashNeedsShift = needsShift;
        request.currencies = { QStringLiteral("IQD") };
        request.labelOf = labelOf;
        request.customerName = QStringLiteral("Rawa");
        request.submit = [](const GiveRecord&) {};
        showGiveSheet(&w.window, std::move(request));
        ui::AdaptiveSheet* sheet = shownSheet(w.window);
        ASSERT_NE(sheet, nullptr);
        auto* form = sheet->findChild<GiveForm*>();
        EXPECT_EQ(visible(sheet, QStringLiteral("currency-segments")), nullptr); // one currency
        press(w.window, QStringLiteral("give-CASH_OUT"));
        EXPECT_EQ(form->kind(), needsShift ? QStringLiteral("MANUAL_CHARGE") : QStringLiteral("CASH_OUT"));
        EXPECT_EQ(visible(form, QStringLiteral("give-cash-reason")) != nullptr, needsShift);
        drainEvents();
        EXPECT_EQ(visible(form, QStringLiteral("give-cash-hint")) != nullptr, !needsShift);
    }
}

TEST(PaymentSheet, OpensOnACurrencyOwedOffersQuickAmountsAndTellsAnOverpayment)
{
    // The amounts count the smallest unit a currency is shown in. For USD 2500 means 25.00, just
    // as the 4000 owed below reads 40.00, while 25000 IQD reads 25000.
    EXPECT_EQ(quickAmounts(QStringLiteral("IQD")), std::make_pair(int64_t(25000), int64_t(50000)));
    EXPECT_EQ(quickAmounts(QStringLiteral("USD")), std::make_pair(int64_t(2500), int64_t(5000)));
    EXPECT_EQ(quickAmounts(QStringLiteral("JOD")), std::make_pair(int64_t(25000), int64_t(50000)));
    for (const char* tag : { "en", "ar" }) {
        SCOPED_TRACE(tag);
        ShiftWindow w(tag, QSize(900, 1000));
        w.window.show();
        std::optional<PaymentRecord> booked;
        PaymentSheetRequest request;
        // The debt is in USD although IQD comes first in the list of currencies, so opening on USD
        // proves that the balance decides and not the order.
        request.balances = { { QStringLiteral("USD"), 4000 } };
        request.currencies = { QStringLiteral("IQD"), QStringLiteral("USD") };
        request.labelOf = labelOf;
        request.customerName = QStringLiteral("Rawa");
        request.submit = [&](const PaymentRecord& record) { booked = record; };
        showPaymentSheet(&w.window, std::move(request));
        ui::AdaptiveSheet* sheet = shownSheet(w.window);
        ASSERT_NE(sheet, nullptr);
        auto* form = sheet->findChild<PaymentForm*>();
        ASSERT_NE(form, nullptr);
        EXPECT_EQ(form->currency(), QStringLiteral("USD"));
        press(w.window, QStringLiteral("quick-all"));
        EXPECT_EQ(form->amountField()->text(), QStringLiteral("40.00"));
        EXPECT_NE(visible(form, QStringLiteral("quick-2500")), nullptr);
        EXPECT_EQ(visible(form, QStringLiteral("quick-5000")), nullptr) << "50.00 is more than the 40.00 owed";
        // 50 is read as 50.00, or 5000 against the 4000 owed, hence the hint about paying too
        // much.
        typeInto(form->amountField(), QStringLiteral("50"));
        EXPECT_NE(visible(form, QStringLiteral("overpay-hint")), nullptr);
        // Picked before the currency changes; the record at the end must still carry zaincash, so
        // the switch may clear the amount but not the method.
        press(w.window, QStringLiteral("method-zaincash"));
        grab(w.window, "payment", tag);
        form->chooseCurrency(QStringLiteral("IQD"));
        drainEvents();
        // An amount typed for USD must not carry over into IQD. Nothing is owed in IQD, so the
        // chip for the full debt goes away, yet the fixed amounts stay on offer and 25000 can be
        // booked without a debt.
        EXPECT_TRUE(form->amountField()->text().isEmpty());
        EXPECT_EQ(visible(form, QStringLiteral("quick-all")), nullptr);
        press(w.window, QStringLiteral("quick-25000"));
        EXPECT_EQ(form->amountField()->text(), QStringLiteral("25000"));
        // The done key in the amount field books as the button does.
        QTest::keyClick(form->amountField()->lineEdit(), Qt::Key_Return);
        drainEvents();
        ASSERT_TRUE(booked);
        EXPECT_EQ(*booked, (PaymentRecord { 25000, QStringLiteral("IQD"), QStringLiteral("zaincash"), std::nullopt }));
        EXPECT_EQ(shownSheet(w.window), nullptr);
    }
}

// The one-tap amounts on an open debt: none above what is owed, the full debt as its own chip.
TEST(PaymentSheet, OffersNoQuickAmountAboveTheDebt)
{
    // The chips are object names in the order the sheet is expected to hold them.
    struct Case {
        int64_t owed;
        QStringList chips;
    };
    // 16000 is below both fixed amounts, so the full debt stands alone. At 25000 the fixed chip
    // would repeat the full debt and is left out. 30000 leaves room for 25000 but not for 50000,
    // and 80000 has room for both.
    const Case cases[] {
        { 16000, { QStringLiteral("quick-all") } },
        { 25000, { QStringLiteral("quick-all") } },
        { 30000, { QStringLiteral("quick-all"), QStringLiteral("quick-25000") } },
        { 80000, { QStringLiteral("quick-all"), QStringLiteral("quick-25000"), QStringLiteral("quick-50000") } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.owed);
        ShiftWindow w("en", QSize(900, 1000));
        w.window.show();
        PaymentSheetRequest request;
        request.balances = { { QStringLiteral("IQD"), c.owed } };
        request.currencies = { QStringLiteral("IQD") };
        request.labelOf = labelOf;
        request.customerName = QStringLiteral("Rawa");
        request.submit = [](const PaymentRecord&) {};
        showPaymentSheet(&w.window, std::move(request));
        ui::AdaptiveSheet* sheet = shownSheet(w.window);
        ASSERT_NE(sheet, nullptr);
        QWidget* chips = visible(sheet, QStringLiteral("payment-chips"));
        ASSERT_NE(chips, nullptr);
        QStringList shown;
        // Chips that exist but are hidden are skipped. The list comparison below minds order as
        // well as content, so moving a chip in the sheet fails the test too.
        for (QAbstractButton* chip : chips->findChildren<QAbstractButton*>())
            if (chip->isVisibleTo(sheet))
                shown << chip->objectName();
        EXPECT_EQ(shown, c.chips);
        press(w.window, QStringLiteral("quick-all"));
        auto* form = sheet->findChild<PaymentForm*>();
        ASSERT_NE(form, nullptr);
        EXPECT_EQ(form->amountField()->text(), QString::number(c.owed));
    }
}

// Runs a table of inputs through a fresh sheet each time. The user types a positive number and the
// chosen direction gives the sign; a blank reason is refused for a correction but becomes
// std::nullopt for an opening balance.
TEST(CorrectionSheet, SignsTheAmountAndAsksForAReasonOnlyForACorrection)
{
    // An empty record means the save must be refused, and the two flags then tell which fields
    // have to show an error.
    struct Case {
        CorrectionMode mode;
        bool reduce;
        const char* amount;
        const char* reason;
        std::optional<CorrectionRecord> record;
        bool amountError;
        bool reasonError;
    };
    // 5000 with reduce set must be booked as -5000 with the kind ADJUSTMENT, and 300 in opening
    // mode as -300 with the kind OPENING. The last row leaves both fields blank and expects both
    // errors at once, so the form may not stop at the first.
    const Case cases[] {
        { CorrectionMode::correction, true, "5000", "counted twice",
            CorrectionRecord {
                -5000, QStringLiteral("IQD"), QStringLiteral("counted twice"), QStringLiteral("ADJUSTMENT") },
            false, false },
        { CorrectionMode::opening, false, "7000", "  ",
            CorrectionRecord { 7000, QStringLiteral("IQD"), std::nullopt, QStringLiteral("OPENING") }, false, false },
        { CorrectionMode::opening, true, "300", "",
            CorrectionRecord { -300, QStringLiteral("IQD"), std::nullopt, QStringLiteral("OPENING") }, false, false },
        { CorrectionMode::correction, false, "100", " ", std::nullopt, false, true },
        { CorrectionMode::correction, false, "", "", std::nullopt, true, true },
    };
    for (const Case& c : cases) {
        ShiftWindow w("en", QSize(900, 900));
        w.window.show();
        std::optional<CorrectionRecord> booked;
        showCorrectionSheet(
            &w.window, { { QStringLiteral("IQD") }, labelOf, c.mode, [&](const CorrectionRecord& r) { booked = r; } });
        ui::AdaptiveSheet* sheet = shownSheet(w.window);
        ASSERT_NE(sheet, nullptr);
        auto* form = sheet->findChild<CorrectionForm*>();
        ASSERT_NE(form, nullptr);
        // The form has to start on increase: rows without reduce never touch the direction and
        // still expect a positive amount, such as 7000.
        if (c.reduce)
            form->setIncrease(false);
        typeInto(form->amountField(), QString::fromLatin1(c.amount));
        form->reasonField()->setText(QString::fromLatin1(c.reason));
        // Enter in the amount does not book a correction.
        QTest::keyClick(form->amountField()->lineEdit(), Qt::Key_Return);
        drainEvents();
        EXPECT_FALSE(booked);
        press(w.window, QStringLiteral("form-save"));
        // Two optionals are equal when both are empty or both hold equal records, so this one line
        // covers refused and booked rows alike.
        EXPECT_EQ(booked, c.record);
        EXPECT_EQ(!form->amountField()->errorShown().isEmpty(), c.amountError);
        EXPECT_EQ(!form->reasonField()->errorShown().isEmpty(), c.reasonError);
    }
}

// Saves four pictures, one for each pairing of tag and mode, and asserts no more than that the
// sheet and its form open.
TEST(CorrectionSheet, GrabsOfTheCorrectionAndTheOpeningBalance)
{
    for (const char* tag : { "en", "ar" }) {
        for (const CorrectionMode mode : { CorrectionMode::correction, CorrectionMode::opening }) {
            ShiftWindow w(tag, QSize(900, 900));
            w.window.show();
            showCorrectionSheet(&w.window,
                { { QStringLiteral("IQD"), QStringLiteral("USD") }, labelOf, mode, [](const CorrectionRecord&) {} });
            ui::AdaptiveSheet* sheet = shownSheet(w.window);
            ASSERT_NE(sheet, nullptr);
            auto* form = sheet->findChild<CorrectionForm*>();
            ASSERT_NE(form, nullptr);
            form->setIncrease(false);
            typeInto(form->amountField(), QStringLiteral("2500"));
            drainEvents();
            grab(w.window, mode == CorrectionMode::opening ? "opening" : "correction", tag);
        }
    }
}

// valid says whether save may be called at all; stored is compared just when it was. An empty
// stored with valid true therefore means "saved without a phone", and with valid false "refused".
struct FormCase {
    const char* phone;
    std::optional<QString> stored;
    bool valid;
};

TEST(CustomerFormSheet, StoresThePhoneInItsInternationalFormAndRefusesShortOnes)
{
    // 07701234567 loses its leading 0 and gains +964, and 00491701234567 turns its 00 into a plus.
    // The bare prefix "+964 " counts as no phone, while "+964 12" is too short. Seven digits
    // without a prefix are kept as typed, five are refused. Arabic-Indic digits end up as ASCII
    // ones.
    const FormCase cases[] {
        { "07701234567", QStringLiteral("+9647701234567"), true },
        { "7701234567", QStringLiteral("+9647701234567"), true },
        { "00491701234567", QStringLiteral("+491701234567"), true },
        { "+964 ", std::nullopt, true },
        { "+964 12", std::nullopt, false },
        { "12345", std::nullopt, false },
        { "1234567", QStringLiteral("1234567"), true },
        { "\u0660\u0667\u0667\u0660\u0661\u0662\u0663\u0664\u0665\u0666\u0667", QStringLiteral("+9647701234567"),
            true },
    };
    for (const FormCase& c : cases) {
        SCOPED_TRACE(c.phone);
        ShiftWindow w("en", QSize(900, 1100));
        w.window.show();
        std::optional<CustomerDraft> saved;
        CustomerFormRequest request;
        request.currencies = { QStringLiteral("IQD"), QStringLiteral("USD") };
        request.labelOf = labelOf;
        request.save = [&](const CustomerDraft& draft) {
            saved = draft;
            return QStringLiteral("c-new");
        };
        request.primaryCurrency = QStringLiteral("IQD");
        request.initialName = QStringLiteral("Ali");
        // As in the give test, the outer optional records that the sheet closed and the inner one
        // holds the id, which must be the "c-new" returned by save.
        std::optional<std::optional<QString>> closed;
        showCustomerFormSheet(&w.window, std::move(request), [&](std::optional<QString> id) { closed = id; });
        ui::AdaptiveSheet* sheet = shownSheet(w.window);
        ASSERT_NE(sheet, nullptr);
        auto* form = sheet->findChild<CustomerForm*>();
        ASSERT_NE(form, nullptr);
        EXPECT_EQ(form->nameField()->text(), QStringLiteral("Ali"));
        EXPECT_EQ(form->phoneField()->text(), QStringLiteral("+964 "));
        // The field opens with "+964 " in it. Selecting all lets the first character replace that
        // prefix, otherwise each case would be typed behind it.
        form->phoneField()->lineEdit()->selectAll();
        // Typed one key event per character: QTest's key clicks know only ASCII keys, and the
        // Arabic-Indic digits must pass through the field's own filter too.
        for (const QChar ch : QString::fromUtf8(c.phone)) {
            // The line edit takes the character from the event's text, so the key code may stay
            // unknown. This local hides the helper press inside the loop; the call after the loop
            // is the helper again.
            QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(ch));
            QApplication::sendEvent(form->phoneField()->lineEdit(), &press);
        }
        press(w.window, QStringLiteral("form-save"));
        EXPECT_EQ(saved.has_value(), c.valid);
        if (saved) {
            EXPECT_EQ(saved->phone, c.stored);
            EXPECT_EQ(saved->name, QStringLiteral("Ali"));
            EXPECT_FALSE(saved->statusId); // untouched: the store's default
            ASSERT_TRUE(closed);
            EXPECT_EQ(*closed, QStringLiteral("c-new"));
        } else {
            EXPECT_FALSE(form->phoneField()->errorShown().isEmpty());
        }
    }
    // The filter refuses letters but lets through the plus, spaces, brackets and hyphens of a
    // number written for reading.
    EXPECT_FALSE(PhoneInputFilter::allowed(QStringLiteral("0770abc")));
    EXPECT_TRUE(PhoneInputFilter::allowed(QStringLiteral("+964 (770) 123-4567")));
}

// Opens the form on an existing customer, so it checks how stored values are shown, how they
// change while being edited, and what the draft carries back, including the unchanged id.
TEST(CustomerFormSheet, TidiesThePhoneRefitsTheLimitAndOffersOnlyLiveStatuses)
{
    for (const char* tag : { "en", "ar" }) {
        SCOPED_TRACE(tag);
        ShiftWindow w(tag, QSize(900, 1200));
        w.window.show();
        CustomerRow existing;
        existing.id = QStringLiteral("c1");
        existing.name = QStringLiteral("Rawa");
        existing.phone = QStringLiteral("+9647701234567");
        // Counted in hundredths for USD, so the limit field shows 12.50.
        existing.creditLimitMinor = 1250;
        existing.creditLimitCurrency = QStringLiteral("USD");
        existing.statusId = QStringLiteral("st-old");
        auto status = [](const char* id, const char* name, bool archived, bool isDefault) {
            CustomerStatusRow row;
            row.id = QString::fromLatin1(id);
            row.name = QString::fromLatin1(name);
            row.colorKey = QStringLiteral("green");
            row.isDefault = isDefault;
            // A status counts as archived by having this time set; active ones leave it empty.
            if (archived)
                row.archivedAt = QDateTime::currentDateTimeUtc();
            return row;
        };
        std::optional<CustomerDraft> saved;
        CustomerFormRequest request;
        request.currencies = { QStringLiteral("IQD"), QStringLiteral("USD") };
        request.labelOf = labelOf;
        request.save = [&](const CustomerDraft& draft) {
            saved = draft;
            return draft.id.value_or(QString());
        };
        request.primaryCurrency = QStringLiteral("IQD");
        // Both st-old and st-gone are archived, but the customer holds st-old. The form must go on
        // showing a status in use and leave out the other.
        request.statuses = { status("st-vip", "VIP", false, true), status("st-old", "Old", true, false),
            status("st-gone", "Gone", true, false) };
        request.existing = existing;
        showCustomerFormSheet(&w.window, std::move(request));
        ui::AdaptiveSheet* sheet = shownSheet(w.window);
        ASSERT_NE(sheet, nullptr);
        auto* form = sheet->findChild<CustomerForm*>();
        ASSERT_NE(form, nullptr);
        EXPECT_EQ(form->phoneField()->text(), QStringLiteral("+964 770 123 4567"));
        EXPECT_EQ(form->limitField()->text(), QStringLiteral("12.50"));
        EXPECT_NE(visible(form, QStringLiteral("form-status-st-old")), nullptr);
        EXPECT_EQ(visible(form, QStringLiteral("form-status-st-gone")), nullptr);
        grab(w.window, "customer_form", tag);
        form->chooseLimitCurrency(QStringLiteral("IQD"));
        drainEvents();
        // The limit keeps its value in whole units, not its stored count: 12.50 USD becomes 12
        // IQD, and 12 is saved below, not 1250.
        EXPECT_EQ(form->limitField()->text(), QStringLiteral("12"));

        // Leaving the phone field writes a local number in its international form.
        form->phoneField()->lineEdit()->setFocus();
        form->phoneField()->lineEdit()->selectAll();
        QTest::keyClicks(form->phoneField()->lineEdit(), QStringLiteral("07501112222"));
        form->noteField()->input()->setFocus();
        drainEvents();
        // Focus events depend on the window being active, which some platforms do not grant a
        // test. The rewriting on leaving is then not checked, but the saved phone further down is
        // checked either way.
        if (w.window.isActiveWindow()) {
            EXPECT_EQ(form->phoneField()->text(), QStringLiteral("+964 750 111 2222"));
        }

        press(w.window, QStringLiteral("form-status-none"));
        press(w.window, QStringLiteral("form-save"));
        ASSERT_TRUE(saved);
        EXPECT_EQ(saved->id, QStringLiteral("c1"));
        EXPECT_EQ(saved->phone, QStringLiteral("+9647501112222"));
        EXPECT_EQ(saved->creditLimitMinor, 12);
        EXPECT_EQ(saved->creditLimitCurrency, QStringLiteral("IQD"));
        // Two levels again: an empty outer value means the status was not touched, as for the new
        // customer above, while a present outer value with an empty inner one means the status was
        // taken away.
        ASSERT_TRUE(saved->statusId);
        EXPECT_FALSE(*saved->statusId); // present: no status
    }
}

// Covers both ways a save can fail: the form refuses a blank name before calling save, and save
// itself throws. The call counter tells them apart, staying at 0 for the first and reaching 1 for
// the second.
TEST(CustomerFormSheet, ABlankNameIsRefusedAndAFailedSaveKeepsTheSheetOpen)
{
    ShiftWindow w("en", QSize(900, 1100));
    w.window.show();
    int calls = 0;
    CustomerFormRequest request;
    request.currencies = { QStringLiteral("IQD") };
    request.labelOf = labelOf;
    // The return type is spelled out because the body just throws; it would otherwise be deduced
    // as void and not fit a callback that returns the new id.
    request.save = [&](const CustomerDraft&) -> QString {
        ++calls;
        throw ArgumentError(QStringLiteral("statusId"), QStringLiteral("x"), QStringLiteral("unbekannt"));
    };
    request.primaryCurrency = QStringLiteral("IQD");
    showCustomerFormSheet(&w.window, std::move(request));
    ui::AdaptiveSheet* sheet = shownSheet(w.window);
    auto* form = sheet->findChild<CustomerForm*>();
    typeInto(form->nameField(), QStringLiteral("   "));
    press(w.window, QStringLiteral("form-save"));
    EXPECT_EQ(calls, 0);
    EXPECT_FALSE(form->nameField()->errorShown().isEmpty());
    typeInto(form->nameField(), QStringLiteral("Hawre"));
    press(w.window, QStringLiteral("form-save"));
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(sheet->isVisible());
    // Unlike the missing shift in the give sheet, this ArgumentError gets the general message, so
    // its own details do not reach the user.
    EXPECT_EQ(form->findChild<SheetFailure*>()->text(), ui::catalogueOf(form).commonErrorGeneric());
    EXPECT_EQ(form->nameField()->text(), QStringLiteral("Hawre"));
}

} // namespace

} // namespace customer_sheets_test
