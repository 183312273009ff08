/*
 * Drives the customer picker as a cashier would, with real clicks and key presses, against a till
 * window that has its own container and customer store. PickerWindow is the shared harness: a test
 * seeds customers through the repository, opens the picker, acts on its rows or create form, then
 * looks at what the callback received. The picker reads the same container the seeds go into, so
 * customers added before or during a test reach its list. Work is delivered through the event
 * loop, which is why the helpers drain it before anything is checked.
 */
#include "data/providers/customer_repository_provider.h"
#include "data/repositories/customer_repository.h"
#include "data/repositories/setup_authority.h"
#include "features/pos/view/dialogs/customer_picker.h"
#include "l10n/app_locale.h"
#include "l10n/gen/app_localizations.h"
#include "ui/container_scope.h"
#include "ui/controls/adaptive_sheet.h"
#include "ui/controls/app_button.h"
#include "ui/controls/money_text.h"
#include "ui/controls/state_views.h"
#include "ui/controls/text_field.h"

#include "pos_dialog_support.h"
#include "support/event_loop.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace pos_customer_picker_test {

namespace {

using namespace tarlex;
using namespace tarlex::pos;
using tarlex::test::TillDialogWindow;

// Expected wording is looked up in the catalogue, so a changed translation does not break a test.
AppLocalizations english()
{
    return lookupAppLocalizations(AppLocale::fromTag(QStringLiteral("en")));
}

// The open() callback captures this, so the object has to outlive any picker it has opened.
struct PickerWindow {
    TillDialogWindow w;
    // Counts answers apart from their content, because chosen is empty both before an answer and
    // after a dismissal.
    int calls = 0;
    std::optional<PosCustomerRef> chosen;

    explicit PickerWindow(const QString& language = QStringLiteral("en"))
        : w(language)
    {
        w.signIn(QStringLiteral("owner"));
    }
    CustomerRepository& customers() { return *w.container().read(customerRepositoryProvider); }
    // Saves a customer and returns its id. Each non-zero amount becomes an opening ledger entry in
    // its own currency: amounts 0 and 1500 write a single USD entry, and two zeros write none.
    QString add(const QString& name, const std::optional<QString>& phone, int64_t owesIqd = 0, int64_t owesUsd = 0)
    {
        CustomerDraft draft;
        draft.name = name;
        draft.phone = phone;
        const QString id = customers().saveCustomer(draft);
        for (const auto& [amount, currency] : { std::pair { owesIqd, "IQD" }, std::pair { owesUsd, "USD" } }) {
            if (amount != 0) {
                LedgerEntryDraft entry;
                entry.amountMinor = amount;
                entry.currencyCode = QString::fromLatin1(currency);
                entry.customerId = id;
                entry.typeKey = QStringLiteral("OPENING");
                customers().addLedgerEntry(entry, SetupAuthority::actor());
            }
        }
        return id;
    }
    // Can be called again after a picker has closed; calls then keeps counting and chosen holds
    // the last answer until the next one overwrites it.
    void open()
    {
        showCustomerPickerIn(
            &w.window(), w.container(), QStringLiteral("IQD"), [this](std::optional<PosCustomerRef> c) {
                ++calls;
                chosen = std::move(c);
            });
        tarlex::test::drainEvents();
    }
    // Null while no sheet is up. The helpers below use the result unchecked, so they need an open
    // picker.
    CustomerPickerBody* body() { return w.sheet() ? w.sheet()->findChild<CustomerPickerBody*>() : nullptr; }
    void search(const QString& text)
    {
        QLineEdit* field = body()->searchField()->lineEdit();
        field->setFocus();
        // Typing replaces a selection, so the new text takes the place of the old search instead
        // of being added to it.
        field->selectAll();
        // Typing an empty string would send no key at all; Backspace on the selection is what
        // clears the field.
        if (text.isEmpty())
            QTest::keyClick(field, Qt::Key_Backspace);
        else
            QTest::keyClicks(field, text);
        tarlex::test::drainEvents();
    }
    // Reads the names as a screen reader would get them, in the order the body holds its rows.
    QStringList names()
    {
        QStringList shown;
        for (CustomerPickRow* row : body()->rows())
            shown << row->accessibleName();
        return shown;
    }
    // Finds a row by its object name, which ends in the customer's id. Null when that customer is
    // not listed.
    CustomerPickRow* row(const QString& id)
    {
        return body()->findChild<CustomerPickRow*>(QStringLiteral("customer-row-") + id);
    }
};

// The till works in IQD. Amal owes 25000 IQD and gets a debt text, while Basim owes only 1500 USD
// and must get an empty one.
TEST(CustomerPicker, ListsEveryoneAndShowsDebtInTheTillCurrencyOnly)
{
    PickerWindow p;
    const QString amal = p.add(QStringLiteral("Amal"), QStringLiteral("+9647701234567"), 25000);
    const QString basim = p.add(QStringLiteral("Basim"), std::nullopt, 0, 1500);
    p.add(QStringLiteral("Dana"), QStringLiteral("0770"));
    p.open();
    ASSERT_NE(p.body(), nullptr);
    EXPECT_EQ(p.names(), (QStringList { QStringLiteral("Amal"), QStringLiteral("Basim"), QStringLiteral("Dana") }));
    EXPECT_EQ(p.row(amal)->owesText(),
        english().posCustomerOwes(ui::defaultMoneyFormat(&p.w.window(), 25000, QStringLiteral("IQD"))));
    EXPECT_EQ(p.row(basim)->owesText(), QString());
    auto* phone = p.row(amal)->findChild<QLabel*>(QStringLiteral("customer-row-phone"));
    ASSERT_NE(phone, nullptr);
    // The label groups the digits for reading; the answer checked further down still carries the
    // number as it was saved.
    EXPECT_TRUE(phone->text().contains(QStringLiteral("+964 770 123 4567"))) << phone->text().toStdString();
    // Without a phone the label is not created at all, rather than left blank.
    EXPECT_EQ(p.row(basim)->findChild<QLabel*>(QStringLiteral("customer-row-phone")), nullptr);
    p.w.grab(QStringLiteral("pos_customer_picker"));

    QTest::mouseClick(p.row(amal), Qt::LeftButton);
    tarlex::test::drainEvents();
    // One click must answer once and also take the sheet down.
    ASSERT_EQ(p.calls, 1);
    ASSERT_TRUE(p.chosen.has_value());
    EXPECT_EQ(p.chosen->id, amal);
    EXPECT_EQ(p.chosen->name, QStringLiteral("Amal"));
    EXPECT_EQ(p.chosen->phone, QStringLiteral("+9647701234567"));
    EXPECT_EQ(p.w.sheet(), nullptr);
}

// The search ignores case and matches inside a name or a phone: "hadi" finds Amal Hadi by the
// second word, and "555" finds Basim through 0770555.
TEST(CustomerPicker, SearchFollowsTheTextAndTheDatabase)
{
    PickerWindow p;
    p.add(QStringLiteral("Amal Hadi"), std::nullopt);
    p.add(QStringLiteral("Basim"), QStringLiteral("0770555"));
    p.open();
    p.search(QStringLiteral("hadi"));
    EXPECT_EQ(p.names(), QStringList { QStringLiteral("Amal Hadi") });
    p.search(QStringLiteral("555"));
    EXPECT_EQ(p.names(), QStringList { QStringLiteral("Basim") });
    // Blanks list everyone.
    p.search(QStringLiteral("   "));
    EXPECT_EQ(p.names().size(), 2);
    // A customer added elsewhere while the picker is open shows up.
    p.add(QStringLiteral("Ciwan"), std::nullopt);
    tarlex::test::drainEvents();
    EXPECT_EQ(p.names().size(), 3);
}

// The create form gets the trimmed text, but the search itself keeps its outer spaces, so going
// back restores exactly what was typed.
TEST(CustomerPicker, ANoHitSearchOffersTheCreateFormWithTheTrimmedText)
{
    PickerWindow p;
    p.add(QStringLiteral("Amal"), std::nullopt);
    p.open();
    p.search(QStringLiteral("  Zina Karim  "));
    EXPECT_TRUE(p.names().isEmpty());
    auto* empty = p.body()->findChild<ui::EmptyState*>(QStringLiteral("pos-customer-empty"));
    ASSERT_NE(empty, nullptr);
    ASSERT_NE(empty->actionButton(), nullptr);
    QTest::mouseClick(empty->actionButton(), Qt::LeftButton);
    tarlex::test::drainEvents();
    EXPECT_TRUE(p.body()->creating());
    EXPECT_EQ(p.body()->nameField()->text(), QStringLiteral("Zina Karim"));
    p.w.grab(QStringLiteral("pos_customer_picker_create"));

    // Back keeps the search as it was.
    QTest::mouseClick(p.w.sheet()->findChild<ui::AppButton*>(QStringLiteral("pos-customer-back")), Qt::LeftButton);
    tarlex::test::drainEvents();
    EXPECT_FALSE(p.body()->creating());
    EXPECT_EQ(p.body()->query(), QStringLiteral("  Zina Karim  "));
    EXPECT_EQ(p.body()->searchField()->lineEdit()->text(), QStringLiteral("  Zina Karim  "));
}

TEST(CustomerPicker, CreatingNeedsANameAndEnterTwiceMakesOneCustomer)
{
    PickerWindow p;
    p.open();
    p.body()->openCreate();
    tarlex::test::drainEvents();
    // The name is still empty, so this click has to show the required error and store no customer.
    QTest::mouseClick(p.body()->createButton(), Qt::LeftButton);
    tarlex::test::drainEvents();
    EXPECT_EQ(p.body()->nameField()->errorShown(), english().commonValidationRequired());
    EXPECT_TRUE(p.customers().customers().empty());
    // Typing clears the error.
    QTest::keyClicks(p.body()->nameField()->lineEdit(), QStringLiteral(" Hiwa "));
    tarlex::test::drainEvents();
    EXPECT_EQ(p.body()->nameField()->errorShown(), QString());
    QLineEdit* phone = p.body()->phoneField()->lineEdit();
    phone->setFocus();
    QTest::keyClicks(phone, QStringLiteral(" 0750 111 "));
    // Two quick Enters: the second reaches the form before it is gone.
    QTest::keyClick(phone, Qt::Key_Return);
    // No events are drained between the two presses. Draining here would let the first one finish
    // and the second would no longer test the guard against saving twice.
    QTest::keyClick(phone, Qt::Key_Return);
    tarlex::test::drainEvents();
    ASSERT_EQ(p.calls, 1);
    ASSERT_TRUE(p.chosen.has_value());
    EXPECT_EQ(p.chosen->name, QStringLiteral("Hiwa"));
    EXPECT_EQ(p.chosen->phone, QStringLiteral("0750 111"));
    // A customer made from this form starts with a limit of 0 and no limit currency.
    EXPECT_EQ(p.chosen->creditLimitMinor, 0);
    EXPECT_EQ(p.chosen->creditLimitCurrency, std::nullopt);
    const std::vector<CustomerWithBalance> stored = p.customers().customers();
    ASSERT_EQ(stored.size(), 1u);
    // The answer has to point at the one stored customer, not merely repeat the typed name.
    EXPECT_EQ(stored.front().customer.id, p.chosen->id);
    EXPECT_EQ(stored.front().customer.phone, QStringLiteral("0750 111"));
}

// An untouched phone field must come back as no value, not as an empty string.
TEST(CustomerPicker, AnEmptyPhoneGivesAReferenceWithoutOneAndDismissingGivesNone)
{
    PickerWindow p;
    p.open();
    p.body()->openCreate();
    QTest::keyClicks(p.body()->nameField()->lineEdit(), QStringLiteral("Sara"));
    QTest::mouseClick(p.body()->createButton(), Qt::LeftButton);
    tarlex::test::drainEvents();
    ASSERT_TRUE(p.chosen.has_value());
    EXPECT_EQ(p.chosen->phone, std::nullopt);

    // chosen still holds Sara from the first round, so it ends up empty only if the dismissal
    // really answers; the count going from 1 to 2 confirms it.
    p.open();
    p.w.sheet()->close();
    tarlex::test::drainEvents();
    EXPECT_EQ(p.calls, 2);
    EXPECT_EQ(p.chosen, std::nullopt);
}

// Opened from inside the till, the picker reads the till's container; from a widget outside
// any till it answers none at once.
TEST(CustomerPicker, FindsTheContainerOfTheTillItIsOpenedFrom)
{
    PickerWindow p;
    p.add(QStringLiteral("Amal"), std::nullopt);
    // The button sits one level below the widget that will carry the scope, so the lookup has to
    // climb through the parents.
    auto* till = new QWidget(&p.w.window());
    auto* button = new QWidget(till);
    std::vector<std::optional<PosCustomerRef>> answers;
    QWidget outside;
    showCustomerPicker(&outside, QStringLiteral("IQD"), [&](std::optional<PosCustomerRef> c) { answers.push_back(c); });
    // Checked without draining events: the answer must come from within the call itself.
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers.front(), std::nullopt);
    EXPECT_EQ(p.w.sheet(), nullptr);

    ui::attachContainerScope(*till, p.w.container());
    EXPECT_EQ(ui::containerScopeOf(button), &p.w.container());
    showCustomerPicker(button, QStringLiteral("IQD"), [&](std::optional<PosCustomerRef> c) { answers.push_back(c); });
    // Again nothing is drained, so the sheet and its rows have to exist as soon as the call
    // returns.
    ASSERT_NE(p.body(), nullptr);
    EXPECT_EQ(p.names(), QStringList { QStringLiteral("Amal") });
    QTest::mouseClick(p.body()->rows().front(), Qt::LeftButton);
    tarlex::test::drainEvents();
    ASSERT_EQ(answers.size(), 2u);
    ASSERT_TRUE(answers.back().has_value());
    EXPECT_EQ(answers.back()->name, QStringLiteral("Amal"));
}

TEST(CustomerPicker, ArabicGrab)
{
    PickerWindow p(QStringLiteral("ar"));
    p.add(QStringLiteral("أمل هادي"), QStringLiteral("+9647701234567"), 25000);
    p.add(QStringLiteral("باسم"), std::nullopt);
    p.open();
    // The rows speak the window's language.
    const AppLocalizations arabic = lookupAppLocalizations(AppLocale::fromTag(QStringLiteral("ar")));
    ASSERT_EQ(p.body()->rows().size(), 2u);
    // Formatting with an empty amount leaves just the fixed words, which should open the row's
    // text. The row with the debt is expected first.
    EXPECT_TRUE(p.body()->rows().front()->owesText().startsWith(arabic.posCustomerOwes(QString()).trimmed()))
        << p.body()->rows().front()->owesText().toStdString();
    p.w.grab(QStringLiteral("pos_customer_picker"));
    p.body()->openCreate();
    tarlex::test::drainEvents();
    p.w.grab(QStringLiteral("pos_customer_picker_create"));
}

} // namespace

} // namespace pos_customer_picker_test
