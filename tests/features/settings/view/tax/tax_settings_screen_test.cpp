/*
 * Tests the tax settings screen from the owner's edits to the saved store row, and the cashier's
 * read-only view of the same data. Each test seeds a SettingsWindow, shows the screen, acts on
 * widgets found by object name and settles before it reads the row, the notice or the router.
 * Rates are typed as percent and stored in hundredths of a percent, so 15 becomes 1500. One test
 * hands the screen a real router to check how it leaves for the product list, the others pass
 * null.
 */
#include "app_state/router/router.h"
#include "features/settings/settings_window.h"
#include "features/settings/view/store/store_settings_frame.h"
#include "features/settings/view/tax/tax_form.h"
#include "features/settings/view/tax/tax_settings_screen.h"
#include "ui/catalogue.h"
#include "ui/controls/app_button.h"
#include "ui/controls/setting_switch_row.h"
#include "ui/controls/text_field.h"

#include <QLabel>
#include <QLineEdit>

#include <gtest/gtest.h>

namespace tarlex::store_settings {
namespace tax_settings_screen_test {
namespace {

using settings_window::SettingsWindow;

// Adds products p0, p1 and so on to the store s1, each with its own rate of 500, that is 5 %. They
// are what the screen's note about products with their own rate counts.
void ownRateProducts(AppDatabase& app, int count)
{
    for (int i = 0; i < count; ++i) {
        ProductsCompanion product = ProductsCompanion::insert(QStringLiteral("p%1").arg(i), QStringLiteral("s1"),
            settings_window::seededAt(), settings_window::seededAt());
        product.taxBp = std::optional<int64_t>(500);
        insert(app.db(), app.products(), product);
    }
}

// Clearing first matters where a rate is already set: typing 16 behind a 15 would give 1516. The
// window is not settled here.
void typeInto(ui::KTextField* field, const QString& text)
{
    ASSERT_NE(field, nullptr);
    field->lineEdit()->clear();
    QTest::keyClicks(field->lineEdit(), text);
}

TEST(TaxSettingsScreen, OwnerSwitchesTaxOnWithTheExampleAndSaves)
{
    SettingsWindow w("OWNER", "en", "offline", [](AppDatabase& app) { ownRateProducts(app, 1); });
    StoreSettingsFrame* frame = w.show(makeTaxSettingsScreen(*w.container, nullptr, &w.window));
    ASSERT_EQ(frame->shown(), StoreSettingsFrame::Shown::form);
    // The rate field does not exist while tax is off, so the switch has to be clicked and the
    // window settled before anything can be typed into it.
    EXPECT_EQ(w.find<QWidget>(QStringLiteral("tax-rate")), nullptr);

    QTest::mouseClick(w.find<ui::SettingSwitchRow>(QStringLiteral("tax-enabled")), Qt::LeftButton);
    w.settle();
    // A store that never used tax starts with prices that include it.
    auto* form = w.find<TaxForm>(QStringLiteral("tax-form"));
    EXPECT_TRUE(form->values().inclusive);
    typeInto(w.find<ui::KTextField>(QStringLiteral("tax-rate")), QStringLiteral("15"));
    QLabel* example = w.find<QLabel>(QStringLiteral("tax-example"));
    ASSERT_NE(example, nullptr);
    // Both examples fit a price of 10,000. With tax included, the 15 % share is 10,000 * 15 / 115
    // = 1,304 after rounding. With tax added, the total is 10,000 + 1,500 = 11,500.
    EXPECT_TRUE(example->text().contains(QStringLiteral("1,304"))) << example->text().toStdString();
    QTest::mouseClick(w.find<QWidget>(QStringLiteral("tax-mode-exclusive")), Qt::LeftButton);
    w.settle();
    // Looked up again, so the test does not rely on the same label object living through the
    // change of mode.
    example = w.find<QLabel>(QStringLiteral("tax-example"));
    EXPECT_TRUE(example->text().contains(QStringLiteral("11,500"))) << example->text().toStdString();
    EXPECT_TRUE(example->text().contains(QChar(0x2066)));
    // One product gets the singular wording. The test with two products further down covers the
    // plural.
    EXPECT_TRUE(
        w.find<QLabel>(QStringLiteral("tax-own-rate-text"))->text().startsWith(QStringLiteral("1 product has")));
    EXPECT_NE(w.find<QWidget>(QStringLiteral("tax-show-products")), nullptr);
    typeInto(w.find<ui::KTextField>(QStringLiteral("tax-vat")), QStringLiteral("  IQ-123 "));
    w.grab(QStringLiteral("tax_settings_form_en"));

    QTest::mouseClick(w.find<ui::AppButton>(QStringLiteral("tax-save")), Qt::LeftButton);
    w.settle();
    const StoreRow row = w.store();
    EXPECT_TRUE(row.taxEnabled);
    EXPECT_EQ(row.defaultTaxBp, 1500);
    EXPECT_FALSE(row.taxInclusive);
    // The VAT number is trimmed on save, the blanks typed around it do not reach the row.
    EXPECT_EQ(row.vatNumber, std::optional<QString>(QStringLiteral("IQ-123")));
    EXPECT_EQ(w.notice(), u"Saved.");
}

TEST(TaxSettingsScreen, InvalidRateBlocksAndAFailedSaveKeepsTheForm)
{
    SettingsWindow w("OWNER", "en");
    w.show(makeTaxSettingsScreen(*w.container, nullptr, &w.window));
    QTest::mouseClick(w.find<ui::SettingSwitchRow>(QStringLiteral("tax-enabled")), Qt::LeftButton);
    w.settle();
    // Just above the upper limit of 100, and with a decimal part, so the limit is checked on the
    // exact value.
    typeInto(w.find<ui::KTextField>(QStringLiteral("tax-rate")), QStringLiteral("100.5"));
    QTest::mouseClick(w.find<ui::AppButton>(QStringLiteral("tax-save")), Qt::LeftButton);
    w.settle();
    EXPECT_EQ(w.find<ui::KTextField>(QStringLiteral("tax-rate"))->errorShown(), u"A rate between 0 and 100, e.g. 15.");
    EXPECT_FALSE(w.store().taxEnabled);

    // The member loses the right behind the screen's back: the repository refuses the write.
    update(w.app().db(), w.app().members(),
        [] {
            // Only the active flag changes. The form is already open, so the refusal comes from
            // the write and not from the screen.
            MembersCompanion change;
            change.isActive = false;
            return change;
        }(),
        QStringLiteral("\"user_id\" = ?"), { QStringLiteral("m-owner") });
    // The comma is accepted as a decimal sign. The rate passes the form's check, and so the
    // general failure notice appears instead of the message about the rate.
    typeInto(w.find<ui::KTextField>(QStringLiteral("tax-rate")), QStringLiteral("7,5"));
    QTest::mouseClick(w.find<ui::AppButton>(QStringLiteral("tax-save")), Qt::LeftButton);
    w.settle();
    EXPECT_EQ(w.notice(), u"Something went wrong. Please try again.");
    EXPECT_FALSE(w.store().taxEnabled);
    auto* form = w.find<TaxForm>(QStringLiteral("tax-form"));
    ASSERT_NE(form, nullptr);
    // The rate is kept as it was typed, with its comma, and the switch stays on although the
    // stored row still has tax off.
    EXPECT_EQ(form->values().rateText, u"7,5");
    EXPECT_TRUE(form->values().enabled);
    EXPECT_FALSE(w.find<ui::AppButton>(QStringLiteral("tax-save"))->busy());
}

// "Show them" leads to the products with their own rate; with unsaved changes it asks first.
TEST(TaxSettingsScreen, ShowThemAsksBeforeLeavingUnsavedChanges)
{
    // Tax is already on in the seed, so the rate field and the note about own rates are there
    // without a click, and the form starts with no unsaved changes.
    SettingsWindow w("OWNER", "en", "offline", [](AppDatabase& app) {
        ownRateProducts(app, 2);
        StoresCompanion tax;
        tax.taxEnabled = true;
        tax.defaultTaxBp = int64_t(1500);
        update(app.db(), app.stores(), tax, QStringLiteral("\"id\" = ?"), { QStringLiteral("s1") });
    });
    // The router starts on the tax page so that staying and leaving can be told apart by its
    // location.
    app_state::Router router({}, app_state::Location::parse(QStringLiteral("/settings/tax")));
    w.show(makeTaxSettingsScreen(*w.container, &router, &w.window));
    EXPECT_TRUE(w.find<QLabel>(QStringLiteral("tax-own-rate-text"))->text().startsWith(QStringLiteral("2 products")));
    const auto showThem = [&] {
        QTest::mouseClick(w.find<QWidget>(QStringLiteral("tax-show-products")), Qt::LeftButton);
        w.settle();
    };
    // Nothing has been edited yet, so the screen leaves at once without a question.
    showThem();
    EXPECT_EQ(router.currentLocation().toString(), u"/products?filter=ownTax");

    // The window shows the screen itself, so it is still there after the router has moved on.
    // Going back only resets the location for the second part.
    router.go(QStringLiteral("/settings/tax"));
    typeInto(w.find<ui::KTextField>(QStringLiteral("tax-rate")), QStringLiteral("16"));
    showThem();
    ASSERT_NE(w.find<QWidget>(QStringLiteral("confirm-dialog")), nullptr);
    EXPECT_EQ(w.find<QLabel>(QStringLiteral("confirm-title"))->text(), u"Discard changes?");
    QTest::mouseClick(w.find<QWidget>(QStringLiteral("confirm-cancel")), Qt::LeftButton);
    w.settle();
    EXPECT_EQ(router.currentLocation().toString(), u"/settings/tax");
    // The question comes up again, which shows that cancelling kept the unsaved 16 in the form.
    showThem();
    ASSERT_NE(w.find<QWidget>(QStringLiteral("confirm-ok")), nullptr);
    QTest::mouseClick(w.find<QWidget>(QStringLiteral("confirm-ok")), Qt::LeftButton);
    w.settle();
    EXPECT_EQ(router.currentLocation().toString(), u"/products?filter=ownTax");
    // Leaving discards the edit: the row still holds 15 % and not 1600.
    EXPECT_EQ(w.store().defaultTaxBp, 1500);
}

TEST(TaxSettingsScreen, CashierSeesTheSummaryInBothLanguages)
{
    // The cashier gets the summary in either language: the owner-only note and the VAT row are
    // there, the save button is not.
    for (const char* locale : { "en", "ar" }) {
        SettingsWindow w("CASHIER", locale, "offline", [](AppDatabase& app) {
            StoresCompanion change;
            change.taxEnabled = true;
            change.defaultTaxBp = int64_t(1500);
            change.vatNumber = std::optional<QString>(QStringLiteral("IQ-9"));
            update(app.db(), app.stores(), change, QStringLiteral("\"id\" = ?"), { QStringLiteral("s1") });
        });
        StoreSettingsFrame* frame = w.show(makeTaxSettingsScreen(*w.container, nullptr, &w.window));
        EXPECT_EQ(frame->shown(), StoreSettingsFrame::Shown::readOnly);
        EXPECT_NE(w.find<QWidget>(QStringLiteral("tax-owner-only")), nullptr);
        EXPECT_NE(w.find<QWidget>(QStringLiteral("tax-vat-row")), nullptr);
        EXPECT_EQ(w.find<QWidget>(QStringLiteral("tax-save")), nullptr);
        w.grab(QStringLiteral("tax_settings_read_only_") + QString::fromLatin1(locale));
    }
    SettingsWindow ar("OWNER", "ar", "cloud");
    ar.show(makeTaxSettingsScreen(*ar.container, nullptr, &ar.window));
    QTest::mouseClick(ar.find<ui::SettingSwitchRow>(QStringLiteral("tax-enabled")), Qt::LeftButton);
    ar.settle();
    typeInto(ar.find<ui::KTextField>(QStringLiteral("tax-rate")), QStringLiteral("15"));
    ar.grab(QStringLiteral("tax_settings_form_ar"));
    QTest::mouseClick(ar.find<ui::AppButton>(QStringLiteral("tax-save")), Qt::LeftButton);
    ar.settle();
    // The expected text is read from the form's catalogue, in the window's language. The form is
    // looked up first because the catalogue is taken from a widget. Without one the expected text
    // is empty, so a shown notice fails the comparison instead of a null pointer being used.
    EXPECT_EQ(ar.notice(),
        ar.find<QWidget>(QStringLiteral("tax-form"))
            ? ui::catalogueOf(ar.find<QWidget>(QStringLiteral("tax-form"))).settingsStoreSavedCloud()
            : QString());
}

} // namespace
} // namespace tax_settings_screen_test
} // namespace tarlex::store_settings
