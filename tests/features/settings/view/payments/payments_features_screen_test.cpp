/*
 * Drives the payment settings and features screens through real mouse clicks in a test window,
 * then checks the widgets, the notice and the stored rows. A test seeds the database before the
 * window opens, shows one screen, clicks by object name and reads the store back. Widgets are
 * looked up by name again after most steps, because a choice or a save can add or remove parts of
 * the page. Taking away the owner's membership while a page is open produces the refused saves.
 * Cashier windows check the reduced view of both screens.
 */
#include "features/settings/settings_window.h"
#include "features/settings/view/features/features_screen.h"
#include "features/settings/view/payments/payment_settings_screen.h"
#include "features/settings/view/store/store_settings_frame.h"
#include "ui/catalogue.h"
#include "ui/controls/app_button.h"
#include "ui/controls/choice_pill.h"
#include "ui/controls/note_box.h"
#include "ui/controls/setting_switch_row.h"
#include "ui/controls/switch.h"
#include "ui/settings/info_row.h"

#include <QLabel>

#include <gtest/gtest.h>

namespace tarlex::store_settings {
namespace payments_features_screen_test {
namespace {

using settings_window::SettingsWindow;

// Finds the widget by object name, clicks it and lets the window settle before the caller looks
// again. The ASSERT leaves only this helper, so after a missing widget the test records a failure
// and carries on with its next line.
void click(SettingsWindow& w, const QString& name)
{
    QWidget* widget = w.find<QWidget>(name);
    ASSERT_NE(widget, nullptr) << name.toStdString();
    QTest::mouseClick(widget, Qt::LeftButton);
    w.settle();
}

// Writes straight to the row of store s1, past the screens and their checks. Fields left unset in
// the change keep their stored value: the first test sets the currency and the direction, and the
// seeded step of 250 is still there.
void changeStore(AppDatabase& app, const StoresCompanion& change)
{
    update(app.db(), app.stores(), change, QStringLiteral("\"id\" = ?"), { QStringLiteral("s1") });
}

// Collects the pills whose object name begins with the prefix and returns the rest of each name,
// so payments-step-25 becomes 25. Callers compare the whole vector, so a missing, extra or
// reordered pill fails the test.
std::vector<QString> pillNames(SettingsWindow& w, const QString& prefix)
{
    std::vector<QString> names;
    for (ui::KChoicePill* pill : w.window.findChildren<ui::KChoicePill*>()) {
        if (pill->objectName().startsWith(prefix))
            names.push_back(pill->objectName().mid(prefix.size()));
    }
    return names;
}

// Switches off the owner's membership in the database while the page is already open. The page
// keeps its owner controls, but the next save is refused, which gives the tests a failing write
// without a broken database.
void revokeOwner(SettingsWindow& w)
{
    MembersCompanion change;
    change.isActive = false;
    update(w.app().db(), w.app().members(), change, QStringLiteral("\"user_id\" = ?"), { QStringLiteral("m-owner") });
}

// The example amount is 1.39. With a step of 5 it lies between 1.35 and 1.40, so rounding up must
// show 1.40 and rounding down 1.35.
TEST(PaymentSettingsScreen, TwoDecimalStoreKeepsItsStepAndSavesNoRoundingWithTheDirection)
{
    SettingsWindow w("OWNER", "en", "offline", [](AppDatabase& app) {
        StoresCompanion change;
        change.primaryCurrencyCode = QStringLiteral("USD");
        change.cashRoundingMode = QStringLiteral("down");
        changeStore(app, change);
    });
    StoreSettingsFrame* frame = w.show(makePaymentSettingsScreen(*w.container, &w.window));
    ASSERT_EQ(frame->shown(), StoreSettingsFrame::Shown::form);
    EXPECT_EQ(pillNames(w, QStringLiteral("payments-step-")),
        (std::vector<QString> { QStringLiteral("0"), QStringLiteral("5"), QStringLiteral("10"), QStringLiteral("25"),
            QStringLiteral("50"), QStringLiteral("100"), QStringLiteral("250") }));
    EXPECT_TRUE(w.find<ui::KChoicePill>(QStringLiteral("payments-step-250"))->selected());
    EXPECT_TRUE(w.find<ui::KChoicePill>(QStringLiteral("payments-mode-down"))->selected());

    click(w, QStringLiteral("payments-step-5"));
    click(w, QStringLiteral("payments-mode-up"));
    QLabel* example = w.find<QLabel>(QStringLiteral("payments-example"));
    ASSERT_NE(example, nullptr);
    EXPECT_TRUE(example->text().contains(QStringLiteral("1.39"))) << example->text().toStdString();
    EXPECT_TRUE(example->text().contains(QStringLiteral("1.40"))) << example->text().toStdString();
    click(w, QStringLiteral("payments-mode-down"));
    // The label is fetched again after the click, so the check does not rest on a pointer to a
    // label the form may have replaced.
    example = w.find<QLabel>(QStringLiteral("payments-example"));
    EXPECT_TRUE(example->text().contains(QStringLiteral("1.35"))) << example->text().toStdString();
    w.grab(QStringLiteral("payment_settings_form_en"));

    // With step 0 there is nothing to round, so the direction pills and the example disappear. The
    // direction picked last, down, is still part of the form and is saved beside the 0.
    click(w, QStringLiteral("payments-step-0"));
    EXPECT_EQ(w.find<QWidget>(QStringLiteral("payments-mode-up")), nullptr);
    EXPECT_EQ(w.find<QWidget>(QStringLiteral("payments-example")), nullptr);
    click(w, QStringLiteral("payments-credit"));
    click(w, QStringLiteral("payments-save"));
    EXPECT_EQ(w.notice(), u"Saved.");
    // This copy is the baseline for the second save: its updatedAt is compared after the clock has
    // moved.
    const StoreRow row = w.store();
    EXPECT_EQ(row.cashRoundingStep, 0);
    EXPECT_EQ(row.cashRoundingMode, u"down");
    EXPECT_TRUE(row.creditSalesEnabled);

    // Nothing changed since: nothing is written, and it still says so.
    w.m_wall.advance(std::chrono::minutes(1));
    // The clock is one minute further on, so a write that stamped the row again would show up as a
    // different updatedAt.
    click(w, QStringLiteral("payments-save"));
    EXPECT_EQ(w.notice(), u"Saved.");
    EXPECT_EQ(w.store().updatedAt, row.updatedAt);
}

TEST(PaymentSettingsScreen, UnknownDirectionReadsAsUpAndAFailedSaveKeepsTheChoices)
{
    SettingsWindow w("OWNER", "ar", "cloud", [](AppDatabase& app) {
        StoresCompanion change;
        // This value matches none of the directions. The form falls back to up, and saving without
        // touching anything replaces the stored word with up.
        change.cashRoundingMode = QStringLiteral("sideways");
        changeStore(app, change);
    });
    w.show(makePaymentSettingsScreen(*w.container, &w.window));
    EXPECT_TRUE(w.find<ui::KChoicePill>(QStringLiteral("payments-mode-up"))->selected());
    w.grab(QStringLiteral("payment_settings_form_ar"));
    click(w, QStringLiteral("payments-save"));
    EXPECT_EQ(w.store().cashRoundingMode, u"up");
    // The expected text comes from the form's own catalogue, so the check follows the window's
    // language and needs no Arabic copy here.
    EXPECT_EQ(w.notice(), ui::catalogueOf(w.find<QWidget>(QStringLiteral("payments-form"))).settingsStoreSavedCloud());

    // From here the form and the database differ on purpose: the form holds the new step 500, the
    // store keeps 250. The form must also stop saving and free its button, or the owner could not
    // try again.
    revokeOwner(w);
    click(w, QStringLiteral("payments-step-500"));
    click(w, QStringLiteral("payments-save"));
    auto* form = w.find<PaymentForm>(QStringLiteral("payments-form"));
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(w.notice(), ui::catalogueOf(form).commonErrorGeneric());
    EXPECT_EQ(w.store().cashRoundingStep, 250);
    EXPECT_EQ(form->step(), 500);
    EXPECT_FALSE(form->saving());
    EXPECT_FALSE(w.find<ui::AppButton>(QStringLiteral("payments-save"))->busy());
}

TEST(PaymentSettingsScreen, CashierSeesCreditOffDimmedAndNoRoundingAlone)
{
    for (const char* locale : { "en", "ar" }) {
        SettingsWindow w("CASHIER", locale, "offline", [](AppDatabase& app) {
            StoresCompanion change;
            // Step 0 together with a stored direction is the case that matters: the row must read
            // No rounding, without the direction nearest behind it.
            change.cashRoundingStep = int64_t(0);
            change.cashRoundingMode = QStringLiteral("nearest");
            changeStore(app, change);
        });
        StoreSettingsFrame* frame = w.show(makePaymentSettingsScreen(*w.container, &w.window));
        EXPECT_EQ(frame->shown(), StoreSettingsFrame::Shown::readOnly);
        EXPECT_EQ(w.find<QWidget>(QStringLiteral("payments-save")), nullptr);
        auto* credit = w.find<ui::InfoRow>(QStringLiteral("payments-credit"));
        ASSERT_NE(credit, nullptr);
        EXPECT_TRUE(credit->options().muted);
        w.grab(QStringLiteral("payment_settings_read_only_") + QString::fromLatin1(locale));
        // Exact words are compared in English only. The Arabic round still checks the frame, the
        // missing save button and the muted row.
        if (QByteArray(locale) == "en") {
            EXPECT_EQ(credit->value(), u"Off");
            EXPECT_EQ(w.find<ui::InfoRow>(QStringLiteral("payments-rounding"))->value(), u"No rounding");
        }
    }
}

// Gives two customers one open sale each, in different currencies. Amounts are in the currency's
// smallest unit: 15000 IQD has no decimals and reads 15,000, while 2000 USD reads $20.00.
void seedDebts(AppDatabase& app)
{
    int entry = 0;
    for (const auto& [id, name, currency, amount] :
        { std::tuple { "c1", "Karwan", "IQD", int64_t(15000) }, std::tuple { "c2", "Dilan", "USD", int64_t(2000) } }) {
        insert(app.db(), app.customers(),
            CustomersCompanion::insert(QString::fromLatin1(id), QStringLiteral("s1"), QString::fromLatin1(name),
                settings_window::seededAt(), settings_window::seededAt()));
        insert(app.db(), app.customerLedgerEntries(),
            CustomerLedgerEntriesCompanion::insert(QStringLiteral("le-%1").arg(++entry), QStringLiteral("s1"),
                QString::fromLatin1(id), QStringLiteral("SALE"), QString::fromLatin1(currency), amount,
                settings_window::seededAt()));
    }
}

// Counts all rows of the table, whatever their state. The name is joined into the SQL text because
// a table name cannot be bound as a parameter.
int64_t rows(SettingsWindow& w, const char* table)
{
    return std::get<int64_t>(
        w.app().db().select(QStringLiteral("SELECT COUNT(*) FROM ") + QString::fromLatin1(table)).at(0).values().at(0));
}

// Clicks a switch and waits until its animation is over, so that lookups and pictures taken
// afterwards see the finished page.
void flip(SettingsWindow& w, const QString& key)
{
    auto* toggle = w.find<ui::KSwitch>(key);
    ASSERT_NE(toggle, nullptr) << key.toStdString();
    QTest::mouseClick(toggle, Qt::LeftButton);
    w.settle();
    // The switch's knob slides and the page shows the change.
    EXPECT_TRUE(test::sceneAtRest()) << "the page never came to rest";
    w.settle();
}

TEST(FeaturesScreen, CustomersOffKeepsTheDebtsAndSaysSo)
{
    SettingsWindow w("OWNER", "en", "offline", seedDebts);
    w.show(new FeaturesScreen(*w.container, &w.window));
    EXPECT_EQ(w.find<QWidget>(QStringLiteral("features-debt-note")), nullptr);
    flip(w, QStringLiteral("feature-customers"));
    EXPECT_FALSE(w.store().customersEnabled);
    EXPECT_EQ(w.notice(), u"Saved.");
    // The note can appear later than the saved notice, so the test waits for it. The result of the
    // wait is not used; the ASSERT below reports a note that did not come.
    test::processEventsUntil([&] { return w.find<QWidget>(QStringLiteral("features-debt-note")) != nullptr; });
    w.settle();
    auto* note = w.find<ui::NoteBox>(QStringLiteral("features-debt-note"));
    ASSERT_NE(note, nullptr);
    const QString text = note->options().text;
    // Both totals, each kept left to right, joined in the book's order.
    EXPECT_EQ(text.toStdString(),
        QStringLiteral(
            "2 customers have open debts (\u2066IQD\u00a015,000\u2069 + \u2066$20.00\u2069). They stay saved "
            "and come back when you turn this on.")
            .toStdString());
    EXPECT_EQ(note->options().tone, ui::StatusTone::warn);
    w.grab(QStringLiteral("features_debt_note_en"));
    // Turning the feature off is only a flag on the store; both customers and both ledger entries
    // must survive it.
    EXPECT_EQ(rows(w, "customers"), 2);
    EXPECT_EQ(rows(w, "customer_ledger_entries"), 2);

    flip(w, QStringLiteral("feature-customers"));
    EXPECT_TRUE(w.store().customersEnabled);
    EXPECT_EQ(w.find<QWidget>(QStringLiteral("features-debt-note")), nullptr);
    EXPECT_EQ(rows(w, "customers"), 2);
    EXPECT_EQ(rows(w, "customer_ledger_entries"), 2);
}

TEST(FeaturesScreen, ExpensesOffHidesTheCashierSwitchAndItsValueComesBack)
{
    SettingsWindow w("OWNER", "ar", "cloud");
    w.show(new FeaturesScreen(*w.container, &w.window));
    // The first click turns the cashier switch on. Its row then vanishes with expenses, while the
    // stored value stays true and shows again as checked when expenses return.
    flip(w, QStringLiteral("feature-cashier-expenses"));
    EXPECT_TRUE(w.store().cashierExpensesAllowed);
    EXPECT_EQ(w.notice(), ui::catalogueOf(w.find<QWidget>(QStringLiteral("features-card"))).settingsStoreSavedCloud());
    w.grab(QStringLiteral("features_screen_ar"));
    flip(w, QStringLiteral("feature-expenses"));
    EXPECT_EQ(w.find<QWidget>(QStringLiteral("feature-cashier-expenses")), nullptr);
    EXPECT_TRUE(w.store().cashierExpensesAllowed);
    flip(w, QStringLiteral("feature-expenses"));
    auto* cashier = w.find<ui::KSwitch>(QStringLiteral("feature-cashier-expenses"));
    ASSERT_NE(cashier, nullptr);
    EXPECT_TRUE(cashier->isChecked());

    // A refused write leaves the stored value showing.
    revokeOwner(w);
    // Payroll is on in the seeded store, so this click asks for off. Both the row and the switch
    // must still say on afterwards.
    flip(w, QStringLiteral("feature-payroll"));
    EXPECT_TRUE(w.store().payrollEnabled);
    ASSERT_NE(w.find<ui::KSwitch>(QStringLiteral("feature-payroll")), nullptr);
    EXPECT_TRUE(w.find<ui::KSwitch>(QStringLiteral("feature-payroll"))->isChecked());
}

TEST(FeaturesScreen, CardIsEmptyForACashier)
{
    SettingsWindow w("CASHIER", "en");
    w.show(new FeaturesScreen(*w.container, &w.window));
    EXPECT_EQ(w.find<QWidget>(QStringLiteral("features-card")), nullptr);
    EXPECT_EQ(w.find<QWidget>(QStringLiteral("feature-customers")), nullptr);
}

} // namespace
} // namespace payments_features_screen_test
} // namespace tarlex::store_settings
