/*
 * Drives the store settings screen through real widgets and checks both what the user sees and
 * what ends up in the store row. A typical test seeds a SettingsWindow with a role, a language and
 * an offline or cloud mode, shows a screen or a single card in it, acts on widgets found by object
 * name, and then reads back the row or the notice. The helpers share the store id s1, which is the
 * row the seeds change. Input has to be followed by settling before a result is read, which click
 * does itself and direct key input does not. The owner gets an editable form, the cashier a
 * read-only summary, and the receipt editor, the rounding rule and the pharmacy card are also
 * tested on their own.
 */
#include "core/profiles/business_profiles.h"
#include "features/settings/settings_window.h"
#include "features/settings/view/store/pharmacy_fields_card.h"
#include "features/settings/view/store/receipt_texts_editor.h"
#include "features/settings/view/store/store_form.h"
#include "features/settings/view/store/store_form_parts.h"
#include "features/settings/view/store/store_settings_frame.h"
#include "features/settings/view/store/store_settings_screen.h"
#include "ui/catalogue.h"
#include "ui/controls/app_button.h"
#include "ui/controls/choice_pill.h"
#include "ui/controls/setting_switch_row.h"
#include "ui/controls/text_field.h"
#include "ui/settings/info_row.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>

#include <gtest/gtest.h>

namespace tarlex::store_settings {
namespace store_settings_screen_test {
namespace {

using settings_window::SettingsWindow;

// Clears the field first, so the text replaces the old value instead of being added to it. The new
// text goes in as key events, so whatever the field does to input while typing takes effect, as
// with the prefix below. A failed ASSERT leaves only this helper and the calling test carries on.
// It does not settle the window.
void typeInto(ui::KTextField* field, const QString& text)
{
    ASSERT_NE(field, nullptr);
    field->lineEdit()->clear();
    QTest::keyClicks(field->lineEdit(), text);
}

// Settles after the click, so callers can look up widgets or read the row on the next line. The
// widget name is printed on failure because many calls share this one assertion.
void click(SettingsWindow& w, const QString& name)
{
    QWidget* widget = w.find<QWidget>(name);
    ASSERT_NE(widget, nullptr) << name.toStdString();
    QTest::mouseClick(widget, Qt::LeftButton);
    w.settle();
}

// Only the fields set on the companion are changed, the rest of the row s1 keeps its seeded
// values. It writes straight to the database and so passes by the form's own checks and
// conversions, which lets a test seed values the form would not produce.
void changeStore(AppDatabase& app, const StoresCompanion& change)
{
    update(app.db(), app.stores(), change, QStringLiteral("\"id\" = ?"), { QStringLiteral("s1") });
}

// A missing row gives a marker text instead of a null access, so the comparison fails with a
// readable value and the remaining checks still run.
QString rowValue(SettingsWindow& w, const QString& key)
{
    auto* row = w.find<ui::InfoRow>(key);
    return row ? row->value() : QStringLiteral("<none>");
}

TEST(StoreSettingsForm, OwnerEditsEverySectionAndTheRowHoldsIt)
{
    // The display locale is set to English because the test types into header-en before it has
    // chosen any receipt language.
    SettingsWindow w("OWNER", "en", "offline", [](AppDatabase& app) {
        StoresCompanion change;
        change.displayLocale = QStringLiteral("en");
        changeStore(app, change);
    });
    StoreSettingsFrame* frame = w.show(makeStoreSettingsScreen(*w.container, nullptr, &w.window));
    ASSERT_EQ(frame->shown(), StoreSettingsFrame::Shown::form);

    // The blanks on both sides are there to show that the name is trimmed on save: the row must
    // hold "Corner Grill".
    typeInto(w.find<ui::KTextField>(QStringLiteral("store-name")), QStringLiteral("  Corner Grill "));
    // Typed in the local form. On save the blanks go and the leading 0 becomes +964, so the row
    // holds +9647701234567.
    typeInto(w.find<ui::KTextField>(QStringLiteral("store-phone")), QStringLiteral("0770 123 4567"));
    // The address is a multi-line field, so its text is set through textEdit and not through
    // typeInto, which works on the line edit.
    w.find<ui::KTextField>(QStringLiteral("store-address"))->textEdit()->setPlainText(QStringLiteral("Main street 4"));
    // The receipt texts: English (the store's language) and German, then back.
    typeInto(w.find<ui::KTextField>(QStringLiteral("header-en")), QStringLiteral(" Welcome "));
    w.find<ui::KTextField>(QStringLiteral("footer-en"))->textEdit()->setPlainText(QStringLiteral("Thank you"));
    click(w, QStringLiteral("receipt-language-de"));
    typeInto(w.find<ui::KTextField>(QStringLiteral("header-de")), QStringLiteral("Willkommen"));
    click(w, QStringLiteral("receipt-language-en"));
    // The blanks are still there after switching to German and back. The editor keeps each
    // language's text as typed, and the trimmed "Welcome" appears only in the saved row.
    EXPECT_EQ(w.find<ui::KTextField>(QStringLiteral("header-en"))->text(), u" Welcome ");
    // Only Latin letters and digits, as capitals, at most eight.
    typeInto(w.find<ui::KTextField>(QStringLiteral("store-prefix")), QStringLiteral("ab-12"));
    // The hyphen is dropped and the letters are raised while typing, so "ab-12" reads AB12 before
    // any save.
    EXPECT_EQ(w.find<ui::KTextField>(QStringLiteral("store-prefix"))->text(), u"AB12");
    EXPECT_EQ(w.find<QLabel>(QStringLiteral("store-prefix-hint"))->text(),
        u"The next number will look like this: AB12-000001");

    click(w, QStringLiteral("store-credit-sales"));
    click(w, QStringLiteral("rounding-step-500"));
    click(w, QStringLiteral("rounding-mode-down"));
    QLabel* example = w.find<QLabel>(QStringLiteral("rounding-example"));
    ASSERT_NE(example, nullptr);
    // U+2066 is the left-to-right isolate. It keeps an amount in its own reading order when the
    // sentence around it runs from right to left.
    EXPECT_TRUE(example->text().contains(QChar(0x2066)));
    click(w, QStringLiteral("store-reservations"));
    click(w, QStringLiteral("store-service"));
    click(w, QStringLiteral("service-mode-fixed"));
    // The dot counts as a thousands separator here, not as a decimal point: "1.000" is saved as
    // 1000.
    typeInto(w.find<ui::KTextField>(QStringLiteral("store-service-amount")), QStringLiteral("1.000"));
    ASSERT_NE(w.find<QLabel>(QStringLiteral("service-example")), nullptr);
    // isVisibleTo asks whether the label would show if the window did, so the check does not
    // depend on the window being on screen.
    EXPECT_TRUE(w.find<QLabel>(QStringLiteral("service-example"))->isVisibleTo(&w.window));
    click(w, QStringLiteral("store-shifts"));
    w.grab(QStringLiteral("store_settings_form_en"));

    // Taken before the save so that the switches can be checked as the opposite of their old
    // value, whatever the seed started with.
    const StoreRow before = w.store();
    click(w, QStringLiteral("store-save"));
    EXPECT_EQ(w.notice(), u"Saved.");
    const StoreRow row = w.store();
    EXPECT_EQ(row.name, u"Corner Grill");
    EXPECT_EQ(row.phone, std::optional<QString>(QStringLiteral("+9647701234567")));
    EXPECT_EQ(row.address, std::optional<QString>(QStringLiteral("Main street 4")));
    EXPECT_EQ(row.receiptHeaderI18n,
        (LocalizedText { { QStringLiteral("en"), QStringLiteral("Welcome") },
            { QStringLiteral("de"), QStringLiteral("Willkommen") } }));
    // German was opened and got a header but no footer, and so it must not leave an empty footer
    // entry behind.
    EXPECT_EQ(row.receiptFooterI18n, (LocalizedText { { QStringLiteral("en"), QStringLiteral("Thank you") } }));
    EXPECT_EQ(row.invoicePrefix, u"AB12");
    EXPECT_EQ(row.creditSalesEnabled, !before.creditSalesEnabled);
    EXPECT_EQ(row.cashRoundingStep, 500);
    EXPECT_EQ(row.cashRoundingMode, u"down");
    EXPECT_EQ(row.reservationsEnabled, !before.reservationsEnabled);
    // Expected as plain true, unlike the other switches, so this test relies on the service fee
    // being off in the seed.
    EXPECT_TRUE(row.serviceFeeEnabled);
    EXPECT_EQ(row.serviceFeeMode, u"fixed");
    EXPECT_EQ(row.serviceFeeFixedMinor, 1000);
    EXPECT_EQ(row.shiftsEnabled, !before.shiftsEnabled);
    // What the form does not show stays as it was.
    EXPECT_EQ(row.taxEnabled, before.taxEnabled);
    EXPECT_EQ(row.logoPath, before.logoPath);
    EXPECT_EQ(row.businessTypeKey, before.businessTypeKey);
    EXPECT_EQ(row.customersEnabled, before.customersEnabled);

    // A second save without a change writes nothing and still says so.
    const QDateTime stamped = w.store().updatedAt;
    // Moves the clock on so that a write would leave a different time stamp. With the clock
    // standing still, an equal updatedAt would prove nothing.
    w.m_wall.advance(std::chrono::minutes(5));
    click(w, QStringLiteral("store-save"));
    EXPECT_EQ(w.notice(), u"Saved.");
    EXPECT_EQ(w.store().updatedAt, stamped);
}

TEST(StoreSettingsForm, StoreWithoutTablesLeavesTheServiceColumnsAndAnUntouchedPhoneAlone)
{
    // The seed fills the columns with values that differ from what the form would write, so any
    // column saved by mistake shows up as a change.
    SettingsWindow w("OWNER", "en", "offline", [](AppDatabase& app) {
        StoresCompanion change;
        change.businessTypeKey = QStringLiteral("SUPERMARKET");
        change.phone = std::optional<QString>(QStringLiteral("0770 123 4567"));
        change.serviceFeeBp = int64_t(700);
        change.serviceFeeMode = QStringLiteral("odd");
        change.reservationsEnabled = true;
        // Columns the form does not show, in forms its own rules would write differently.
        change.receiptWidthMm = int64_t(57);
        change.vatNumber = std::optional<QString>(QStringLiteral(" IQ-9 "));
        changeStore(app, change);
    });
    w.show(makeStoreSettingsScreen(*w.container, nullptr, &w.window));
    // A supermarket has no tables, so neither the tables card nor the service card exists. Their
    // columns must then survive the save as they are.
    EXPECT_EQ(w.find<QWidget>(QStringLiteral("store-tables-card")), nullptr);
    EXPECT_EQ(w.find<QWidget>(QStringLiteral("store-service-card")), nullptr);
    // One real change is needed, since a save without changes writes nothing and the checks below
    // would pass without testing a write.
    click(w, QStringLiteral("store-shifts"));
    click(w, QStringLiteral("store-save"));
    const StoreRow row = w.store();
    EXPECT_TRUE(row.shiftsEnabled);
    // The first test turns this same text into +9647701234567 once it is typed. Here nobody
    // touched the field, so the stored form has to stay.
    EXPECT_EQ(row.phone, std::optional<QString>(QStringLiteral("0770 123 4567")));
    EXPECT_EQ(row.serviceFeeBp, 700);
    EXPECT_EQ(row.serviceFeeMode, u"odd");
    EXPECT_TRUE(row.reservationsEnabled);
    EXPECT_EQ(row.receiptWidthMm, 57);
    EXPECT_EQ(row.vatNumber, std::optional<QString>(QStringLiteral(" IQ-9 ")));
}

TEST(StoreSettingsForm, InvalidFieldsBlockAndAFailedSaveKeepsWhatWasTyped)
{
    SettingsWindow w("OWNER", "en");
    w.show(makeStoreSettingsScreen(*w.container, nullptr, &w.window));
    // Blanks alone count as no name, because the check looks at the trimmed text.
    typeInto(w.find<ui::KTextField>(QStringLiteral("store-name")), QStringLiteral("   "));
    click(w, QStringLiteral("store-service"));
    // 60 lies above the upper limit of 50 %. Both errors are expected after a single save, so the
    // check must not stop at the first bad field.
    typeInto(w.find<ui::KTextField>(QStringLiteral("store-service-rate")), QStringLiteral("60"));
    click(w, QStringLiteral("store-save"));
    EXPECT_EQ(w.find<ui::KTextField>(QStringLiteral("store-name"))->errorShown(), u"Please give your shop a name.");
    EXPECT_EQ(w.find<ui::KTextField>(QStringLiteral("store-service-rate"))->errorShown(),
        u"Enter a service rate between 0 and 50 %.");
    // In fixed mode the amount is checked instead of the rate. It has not been filled in yet, so
    // the second save is blocked as well.
    click(w, QStringLiteral("service-mode-fixed"));
    click(w, QStringLiteral("store-save"));
    EXPECT_EQ(w.find<ui::KTextField>(QStringLiteral("store-service-amount"))->errorShown(),
        u"Enter an amount greater than zero.");
    EXPECT_EQ(w.store().name, u"Shop");
    EXPECT_FALSE(w.store().serviceFeeEnabled);

    // The member loses the right behind the screen's back: the repository refuses the write.
    update(w.app().db(), w.app().members(),
        [] {
            // Only isActive is set, so the owner's member row stays in place but no longer counts
            // as active. The screen is already open and still shows the form.
            MembersCompanion change;
            change.isActive = false;
            return change;
        }(),
        QStringLiteral("\"user_id\" = ?"), { QStringLiteral("m-owner") });
    typeInto(w.find<ui::KTextField>(QStringLiteral("store-name")), QStringLiteral("New name"));
    typeInto(w.find<ui::KTextField>(QStringLiteral("store-service-amount")), QStringLiteral("2000"));
    click(w, QStringLiteral("store-save"));
    EXPECT_EQ(w.notice(), u"Something went wrong. Please try again.");
    EXPECT_EQ(w.store().name, u"Shop");
    // After a refused write the form must be ready for another try: no longer saving, the button
    // free again and the typed texts kept. The working row still holds the stored name "Shop",
    // which keeps the saved state apart from what is only typed.
    auto* form = w.find<StoreForm>(QStringLiteral("store-form"));
    ASSERT_NE(form, nullptr);
    EXPECT_FALSE(form->saving());
    EXPECT_EQ(form->workingRow().name, u"Shop");
    EXPECT_EQ(w.find<ui::KTextField>(QStringLiteral("store-name"))->text(), u"New name");
    EXPECT_EQ(w.find<ui::KTextField>(QStringLiteral("store-service-amount"))->text(), u"2000");
    EXPECT_FALSE(w.find<ui::AppButton>(QStringLiteral("store-save"))->busy());
}

TEST(StoreSettingsForm, CloudSaveSaysTheOtherDevicesFollowAndArabicGrab)
{
    SettingsWindow w("OWNER", "ar", "cloud");
    w.show(makeStoreSettingsScreen(*w.container, nullptr, &w.window));
    click(w, QStringLiteral("store-shifts"));
    w.grab(QStringLiteral("store_settings_form_ar"));
    click(w, QStringLiteral("store-save"));
    // The expected text comes from the form's own catalogue, so it matches the language of the
    // window without spelling out the Arabic here.
    EXPECT_EQ(w.notice(), ui::catalogueOf(w.find<QWidget>(QStringLiteral("store-form"))).settingsStoreSavedCloud());
    EXPECT_TRUE(w.store().shiftsEnabled);
}

TEST(StoreSettingsForm, RoundingExampleFollowsTheTillsRule)
{
    // Only step and mode go into the function. The example amount it picks is checked as before,
    // the rounded one as after. In these cases before is 27.9 steps with the fraction cut off:
    // 27.9 * 250 = 6975, and 27.9 * 5 = 139.5 gives 139. Rounding up then means 28 steps (7000 and
    // 140), rounding down 27 steps (6750 and 135).
    struct Case {
        int64_t step;
        CashRoundingMode mode;
        int64_t before;
        int64_t after;
    };
    for (const Case& c : { Case { 250, CashRoundingMode::up, 6975, 7000 },
             Case { 250, CashRoundingMode::down, 6975, 6750 }, Case { 250, CashRoundingMode::nearest, 6975, 7000 },
             Case { 50, CashRoundingMode::down, 1395, 1350 }, Case { 5, CashRoundingMode::up, 139, 140 },
             Case { 5, CashRoundingMode::down, 139, 135 }, Case { 25, CashRoundingMode::nearest, 697, 700 } }) {
        const auto [before, after] = roundingExampleAmounts(c.step, c.mode);
        EXPECT_EQ(before, c.before) << c.step;
        EXPECT_EQ(after, c.after) << c.step << " " << cashRoundingModeName(c.mode).toStdString();
    }
}

TEST(StoreSettingsForm, NoRoundingHidesTheModeAndTheExample)
{
    SettingsWindow w("OWNER", "en");
    w.show(makeStoreSettingsScreen(*w.container, nullptr, &w.window));
    // The seeded store has to start with a rounding step, otherwise the later check that the mode
    // is gone would show nothing.
    EXPECT_NE(w.find<QWidget>(QStringLiteral("rounding-mode-up")), nullptr);
    click(w, QStringLiteral("rounding-step-0"));
    EXPECT_EQ(w.find<QWidget>(QStringLiteral("rounding-mode-up")), nullptr);
    EXPECT_EQ(w.find<QWidget>(QStringLiteral("rounding-example")), nullptr);
    click(w, QStringLiteral("store-save"));
    EXPECT_EQ(w.store().cashRoundingStep, 0);
    // Turning rounding off sets the step to 0 but leaves the mode column alone, even though its
    // choices are no longer shown.
    EXPECT_EQ(w.store().cashRoundingMode, u"up");
}

TEST(ReceiptTextsEditor, StartsOnArabicMarksWrittenLanguagesAndSwitchesWithoutReporting)
{
    SettingsWindow w("OWNER", "en");
    int reports = 0;
    LocalizedText header;
    // The arguments are the header texts, the footer texts, the store's language and the callback
    // for edits. French as the store's language makes the editor start on Arabic, while the
    // English store above starts on English. The Kurdish footer holds only blanks, which do not
    // count as written text.
    auto* editor = w.show(new ReceiptTextsEditor(
        {}, { { QStringLiteral("de"), QStringLiteral("Danke") }, { QStringLiteral("ckb"), QStringLiteral("  ") } },
        QStringLiteral("fr"),
        [&](const LocalizedText& h, const LocalizedText&) {
            ++reports;
            header = h;
        },
        &w.window));
    EXPECT_EQ(editor->language(), u"ar");
    EXPECT_TRUE(editor->hasText(QStringLiteral("de")));
    EXPECT_FALSE(editor->hasText(QStringLiteral("ckb")));
    EXPECT_FALSE(w.find<ui::KChoicePill>(QStringLiteral("receipt-language-ckb"))->property("hasText").toBool());

    click(w, QStringLiteral("receipt-language-en"));
    // Choosing a language only changes which texts are shown. A report here would pass for an edit
    // the user never made.
    EXPECT_EQ(reports, 0);
    typeInto(w.find<ui::KTextField>(QStringLiteral("header-en")), QStringLiteral("Hi"));
    w.settle();
    EXPECT_EQ(header, (LocalizedText { { QStringLiteral("en"), QStringLiteral("Hi") } }));
    EXPECT_TRUE(w.find<ui::KChoicePill>(QStringLiteral("receipt-language-en"))->property("hasText").toBool());
    // The text is removed key by key from the end, one Backspace for each letter of "Hi", so that
    // clearing is tested as typing too.
    QLineEdit* english = w.find<ui::KTextField>(QStringLiteral("header-en"))->lineEdit();
    QTest::keyClick(english, Qt::Key_End);
    QTest::keyClick(english, Qt::Key_Backspace);
    QTest::keyClick(english, Qt::Key_Backspace);
    w.settle();
    // A cleared language stays in the reported map with an empty text, while its pill loses the
    // mark for written text.
    EXPECT_EQ(header, (LocalizedText { { QStringLiteral("en"), QString() } }));
    EXPECT_FALSE(w.find<ui::KChoicePill>(QStringLiteral("receipt-language-en"))->property("hasText").toBool());

    // Typing has raised the count by now, so the language switches below are compared with this
    // value and not with 0.
    const int before = reports;
    click(w, QStringLiteral("receipt-language-de"));
    EXPECT_EQ(w.find<ui::KTextField>(QStringLiteral("footer-de"))->text(), u"Danke");
    click(w, QStringLiteral("receipt-language-ar"));
    EXPECT_EQ(reports, before);
    // At most 200 characters in both fields.
    typeInto(w.find<ui::KTextField>(QStringLiteral("header-ar")), QString(205, QLatin1Char('x')));
    EXPECT_EQ(w.find<ui::KTextField>(QStringLiteral("header-ar"))->text().size(), 200);
    // setPlainText sends no key events, so the limit must also hold for text that arrives in one
    // piece: 230 characters become 200.
    w.find<ui::KTextField>(QStringLiteral("footer-ar"))->textEdit()->setPlainText(QString(230, QLatin1Char('y')));
    EXPECT_EQ(w.find<ui::KTextField>(QStringLiteral("footer-ar"))->text().size(), 200);
}

TEST(StoreSettingsReadOnly, CashierSeesTheSummaryWithoutSave)
{
    for (const char* locale : { "en", "ar" }) {
        SettingsWindow w("CASHIER", locale, "offline", [](AppDatabase& app) {
            StoresCompanion change;
            change.taxEnabled = true;
            change.defaultTaxBp = int64_t(1500);
            change.vatNumber = std::optional<QString>(QStringLiteral("IQ-9"));
            // A header of blanks counts as not written, so the summary shows the shop's name
            // "Shop" in the header row instead.
            change.receiptHeaderI18n = LocalizedText { { QStringLiteral("ar"), QStringLiteral("  ") } };
            change.receiptFooterI18n = LocalizedText { { QStringLiteral("fr"), QStringLiteral("Merci") } };
            change.cashRoundingStep = int64_t(250);
            change.cashRoundingMode = QStringLiteral("nearest");
            change.serviceFeeEnabled = true;
            change.serviceFeeBp = int64_t(1000);
            changeStore(app, change);
        });
        StoreSettingsFrame* frame = w.show(makeStoreSettingsScreen(*w.container, nullptr, &w.window));
        EXPECT_EQ(frame->shown(), StoreSettingsFrame::Shown::readOnly);
        EXPECT_NE(w.find<QWidget>(QStringLiteral("store-owner-only")), nullptr);
        EXPECT_EQ(w.find<QWidget>(QStringLiteral("store-save")), nullptr);
        w.grab(QStringLiteral("store_settings_read_only_") + QString::fromLatin1(locale));
        // Both languages get the structure checks and a picture. The texts below are English, so
        // the Arabic round ends here.
        if (QByteArray(locale) != "en")
            continue;
        EXPECT_EQ(rowValue(w, QStringLiteral("store-header")), u"Shop");
        EXPECT_EQ(rowValue(w, QStringLiteral("store-footer-fr")), u"Merci");
        EXPECT_EQ(rowValue(w, QStringLiteral("store-phone")), u"not set");
        // Rates are stored in hundredths of a percent: 1500 reads as 15% here, and the service fee
        // of 1000 as 10 %.
        EXPECT_EQ(rowValue(w, QStringLiteral("store-tax")), u"15% · added at the till");
        EXPECT_EQ(rowValue(w, QStringLiteral("store-vat")), u"IQ-9");
        EXPECT_TRUE(rowValue(w, QStringLiteral("store-rounding")).endsWith(QStringLiteral(" · Nearest")));
        EXPECT_EQ(rowValue(w, QStringLiteral("store-service")), u"10 %");
        EXPECT_EQ(rowValue(w, QStringLiteral("store-credit-sales")), u"Off");
        EXPECT_TRUE(w.find<ui::InfoRow>(QStringLiteral("store-credit-sales"))->options().muted);
        // The summary shows the prefix as part of a sample number, not on its own.
        EXPECT_EQ(rowValue(w, QStringLiteral("store-prefix")), u"INV-000001");
    }
    // Without tables there is neither a reservations nor a service row; no rounding, no mode.
    SettingsWindow plain("CASHIER", "en", "offline", [](AppDatabase& app) {
        StoresCompanion change;
        change.businessTypeKey = QStringLiteral("SUPERMARKET");
        change.cashRoundingStep = int64_t(0);
        changeStore(app, change);
    });
    plain.show(makeStoreSettingsScreen(*plain.container, nullptr, &plain.window));
    EXPECT_EQ(plain.find<QWidget>(QStringLiteral("store-reservations")), nullptr);
    EXPECT_EQ(plain.find<QWidget>(QStringLiteral("store-service")), nullptr);
    EXPECT_EQ(rowValue(plain, QStringLiteral("store-rounding")), u"No rounding");
}

// No shop type is offered the pharmacy switch yet, so the card stays hidden everywhere; its
// write still saves the one column on its own and says so, and a repeat changes nothing.
TEST(StorePharmacySwitch, HiddenForEveryTypeAndWritesItsColumnAlone)
{
    SettingsWindow w("OWNER", "en", "cloud");
    auto* card = w.show(new PharmacyFieldsCard(*w.container, &w.window));
    // The type is changed under a card that is already open, so the card has to follow the store
    // row. Walking through the whole profile list means that a newly added type is checked as
    // well.
    for (const BusinessProfile& profile : businessProfiles()) {
        const QString type = profile.key;
        StoresCompanion change;
        change.businessTypeKey = type;
        changeStore(w.app(), change);
        w.settle();
        EXPECT_EQ(w.find<QWidget>(QStringLiteral("pharmacy-fields-card")), nullptr) << type.toStdString();
        EXPECT_FALSE(card->isVisible());
    }
    const StoreRow before = w.store();
    // Called directly because a hidden card cannot be clicked.
    card->set(true);
    w.settle();
    EXPECT_TRUE(w.store().pharmacyFieldsEnabled);
    EXPECT_EQ(w.notice(), ui::catalogueOf(card).settingsStoreSavedCloud());
    EXPECT_EQ(w.store().name, before.name);
    EXPECT_EQ(w.store().businessTypeKey, before.businessTypeKey);
    const QDateTime stamped = w.store().updatedAt;
    card->set(true);
    w.settle();
    // Even in cloud mode the repeat gives the plain notice: nothing was written, so there is
    // nothing for other devices to follow. The card must also leave its busy state on this path.
    EXPECT_EQ(w.notice(), u"Saved.");
    EXPECT_EQ(w.store().updatedAt, stamped);
    EXPECT_FALSE(card->busy());
}

} // namespace
} // namespace store_settings_screen_test
} // namespace tarlex::store_settings
