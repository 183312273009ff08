// The lock covers the page in use and gives it back as it was: a half-filled product form and
// an open expense sheet show again after the same member's PIN with what was typed and the keys
// where they were, in English and in Arabic, whether the member menu's "Lock", Ctrl+L or the
// idle lock locked. While locked no key, click or Tab reaches what lies under the lock. Another member
// gets nothing of it but a word that it was dropped, nor an approval granted before the lock;
// and a program that ended over unsaved input says after the next start what it did not keep.

#include "journey.h"
#include "seen_texts.h"

#include "app_state/session/app_session.h"
#include "core/state/provider_container.h"
#include "data/providers/order_repository_provider.h"
#include "data/repositories/step_up_approvals.h"
#include "support/event_loop.h"
#include "ui/catalogue.h"
#include "ui/controls/adaptive_sheet.h"
#include "ui/controls/text_field.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QTest>
#include <QTimer>

#include <functional>

namespace lock_cover_journey_test {

using namespace tarlex;

const QString kOwnerPin = QStringLiteral("6058");
const QString kManagerPin = QStringLiteral("2947");

// How the lock comes: the member menu's "Lock", Ctrl+L, or the idle lock's call as its timer
// makes it.
enum class LockBy { menu, keys, idle };

std::string lockByName(LockBy by)
{
    return by == LockBy::menu ? "Menu" : by == LockBy::keys ? "Keys" : "Idle";
}

class LockCover : public journey::Journey {
protected:
    void startAsOwner(const QString& language)
    {
        startTheDemoPharmacy(language);
        ASSERT_FALSE(HasFatalFailure());
        signInWithTheKeys(0, kOwnerPin);
    }

    ui::KTextField* nameField() const
    {
        QWidget* names = find(QStringLiteral("names"), 3000);
        return names ? names->findChild<ui::KTextField*>() : nullptr;
    }
    QString fieldText(const QString& name) const
    {
        auto* field = find<ui::KTextField>(name, 3000);
        return field ? field->text() : QStringLiteral("<no field %1>").arg(name);
    }

    // A new product's name, price and cost typed into its fields; the keys stay in the cost.
    void halfFillAProduct()
    {
        startProduct(QStringLiteral("Lozenge"), QStringLiteral("1250"));
        ASSERT_FALSE(HasFatalFailure());
        click(QStringLiteral("cost"));
        type(QStringLiteral("900"));
        ASSERT_TRUE(keysWithin(QStringLiteral("cost"))) << "the keys are on " << where();
    }

    // The texts typed into the expense sheet's line edits.
    QStringList expenseTexts() const
    {
        QStringList texts;
        if (QWidget* form = find(QStringLiteral("expense-form"), 3000))
            for (const QLineEdit* edit : form->findChildren<QLineEdit*>())
                texts.push_back(edit->text());
        return texts;
    }

    void lock(LockBy by)
    {
        if (by == LockBy::idle) {
            QTimer::singleShot(0, &window(), [this] { container().notifier(app_state::sessionProvider).lock(); });
        } else if (by == LockBy::keys) {
            key(Qt::Key_L, Qt::ControlModifier);
        } else {
            click(QStringLiteral("shell-user-menu"));
            auto* menu = find<QMenu>(QStringLiteral("shell-user-menu-popup"));
            ASSERT_NE(menu, nullptr);
            QAction* entry = menu->findChild<QAction*>(QStringLiteral("menu-lock"));
            ASSERT_NE(entry, nullptr);
            clickAt(*menu, menu->actionGeometry(entry).center());
        }
        ASSERT_TRUE(reach(QStringLiteral("/lock"), 5000)) << "at " << location().toStdString();
        ASSERT_NE(find(QStringLiteral("lock-screen")), nullptr);
        test::drainEvents();
    }

    // On the lock screen, the name of the shop's member of that role tapped and their PIN typed
    // into the pad that takes the keys (the way in for another member, and for anyone once the
    // lock screen has forgotten who locked).
    void signInAs(const QString& role, const QString& pin)
    {
        const QString member = scalar(
            QStringLiteral("SELECT user_id FROM members WHERE role_key = ? AND is_active = 1 LIMIT 1"), { role })
                                   .toString();
        ASSERT_FALSE(member.isEmpty()) << "no active " << role.toStdString();
        click(QStringLiteral("lock-member-") + member);
        ASSERT_TRUE(test::processEventsUntil([&] { return keysWithin(QStringLiteral("pin-") + member); }, 5000))
            << "the keys are on " << where();
        type(pin);
        if (location().startsWith(QStringLiteral("/lock")))
            key(Qt::Key_Return);
        ASSERT_TRUE(test::processEventsUntil([&] { return !location().startsWith(QStringLiteral("/lock")); }, 20000))
            << "still at " << location().toStdString();
        ASSERT_EQ(container().read(app_state::currentUserProvider)->role, role);
    }

    // The sheets of the window that are still there (shown or not).
    int sheetsLeft() const
    {
        test::drainEvents();
        return int(window().findChildren<ui::AdaptiveSheet*>().size());
    }
};

class LockCoverBy : public LockCover, public ::testing::WithParamInterface<std::tuple<const char*, LockBy>> { };

// The owner half-fills a new product and the lock comes; the owner's PIN gives the form back
// with the name, price and cost typed and the keys in the cost, where typing goes on.
TEST_P(LockCoverBy, TheSameMemberGetsTheHalfFilledProductFormBack)
{
    const auto [language, by] = GetParam();
    startAsOwner(QString::fromLatin1(language));
    ASSERT_FALSE(HasFatalFailure());
    halfFillAProduct();
    ASSERT_FALSE(HasFatalFailure());

    lock(by);
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(find(QStringLiteral("product-edit-screen"), 300), nullptr) << "the form shows beside the lock";
    grab(QStringLiteral("lock_cover_form_locked_") + QString::fromLatin1(language));
    unlockAs(QStringLiteral("owner"), kOwnerPin);

    ASSERT_TRUE(reach(QStringLiteral("/products/new"))) << "at " << location().toStdString();
    ui::KTextField* name = nameField();
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->text(), QStringLiteral("Lozenge"));
    EXPECT_EQ(fieldText(QStringLiteral("sell")), QStringLiteral("1250"));
    EXPECT_EQ(fieldText(QStringLiteral("cost")), QStringLiteral("900"));
    EXPECT_TRUE(test::processEventsUntil([&] { return keysWithin(QStringLiteral("cost")); }, 3000))
        << "the keys are on " << where();
    test::drainEvents();
    type(QStringLiteral("5"));
    EXPECT_EQ(fieldText(QStringLiteral("cost")), QStringLiteral("9005")) << "typing went to " << where();
    grab(QStringLiteral("lock_cover_form_back_") + QString::fromLatin1(language));
}

class LockCoverSheetBy : public LockCover, public ::testing::WithParamInterface<std::tuple<const char*, LockBy>> { };

// The same with the expense sheet open: it shows again over its page with its amount and
// note, the keys in the note. The sheet lies over the member menu, so the lock that comes
// while it is open is Ctrl+L's or the idle lock's.
TEST_P(LockCoverSheetBy, TheSameMemberGetsTheOpenExpenseSheetBack)
{
    const auto [language, by] = GetParam();
    startAsOwner(QString::fromLatin1(language));
    ASSERT_FALSE(HasFatalFailure());
    typeAnExpense();
    ASSERT_FALSE(HasFatalFailure());
    const QStringList typed = expenseTexts();
    ASSERT_TRUE(typed.contains(QStringLiteral("Rent"))) << typed.join(QLatin1Char('|')).toStdString();
    ASSERT_NE(by, LockBy::menu) << "the sheet lies over the member menu";

    lock(by);
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(find(QStringLiteral("expense-form"), 300), nullptr) << "the sheet shows over the lock";
    unlockAs(QStringLiteral("owner"), kOwnerPin);

    ASSERT_TRUE(reach(QStringLiteral("/expenses"))) << "at " << location().toStdString();
    ASSERT_NE(find(QStringLiteral("expense-form")), nullptr) << "the expense sheet is gone";
    EXPECT_EQ(expenseTexts(), typed);
    EXPECT_TRUE(test::processEventsUntil([&] { return keysWithin(QStringLiteral("expense-note")); }, 3000))
        << "the keys are on " << where();
    grab(QStringLiteral("lock_cover_sheet_back_") + QString::fromLatin1(language));
}

std::string languageAndLock(const ::testing::TestParamInfo<std::tuple<const char*, LockBy>>& info)
{
    return std::string(std::get<0>(info.param)) + lockByName(std::get<1>(info.param));
}

INSTANTIATE_TEST_SUITE_P(LockCover, LockCoverBy,
    ::testing::Combine(::testing::Values("en", "ar"), ::testing::Values(LockBy::menu, LockBy::keys, LockBy::idle)),
    languageAndLock);
INSTANTIATE_TEST_SUITE_P(LockCover, LockCoverSheetBy,
    ::testing::Combine(::testing::Values("en", "ar"), ::testing::Values(LockBy::keys, LockBy::idle)), languageAndLock);

// While locked, the points where the sheet and its page were drawn belong to the lock screen,
// and neither typed keys, the wheel nor Tab reach the covered page or its sheet; nothing is
// saved, and the same member finds both as they were left.
TEST_F(LockCover, WhileLockedNothingReachesTheCoveredPage)
{
    startAsOwner(QStringLiteral("en"));
    ASSERT_FALSE(HasFatalFailure());
    const QString ownerId = container().read(app_state::currentUserProvider)->userId;
    typeAnExpense();
    ASSERT_FALSE(HasFatalFailure());
    const QStringList typed = expenseTexts();
    QPointer<QWidget> form = find(QStringLiteral("expense-form"));
    QPointer<QWidget> page = find(QStringLiteral("expenses-screen"));
    ASSERT_NE(form, nullptr);
    ASSERT_NE(page, nullptr);
    // Where a person would aim at the note, the amount and the page beneath.
    std::vector<QPoint> points;
    for (const char* name : { "expense-note", "expense-form", "expenses-head" }) {
        QWidget* drawn = find(QString::fromLatin1(name), 1000);
        ASSERT_NE(drawn, nullptr) << name;
        points.push_back(drawn->mapTo(&window(), drawn->rect().center()));
    }
    const int64_t expensesBefore = scalar(QStringLiteral("SELECT COUNT(*) FROM expenses")).toLongLong();

    lock(LockBy::idle);
    ASSERT_FALSE(HasFatalFailure());
    const auto covered = [&](const QWidget* widget) {
        return widget
            && ((form && (widget == form || form->isAncestorOf(widget)))
                || (page && (widget == page || page->isAncestorOf(widget))));
    };
    for (const QPoint& point : points) {
        // What a click there lands on.
        const QWidget* under = window().childAt(point);
        EXPECT_NE(under, nullptr);
        EXPECT_FALSE(covered(under)) << "a click at " << point.x() << "," << point.y() << " reaches "
                                     << under->metaObject()->className() << " " << under->objectName().toStdString();
        wheel(window(), 3, point);
        type(QStringLiteral("zz"));
        EXPECT_FALSE(covered(QApplication::focusWidget())) << "the keys went to " << where();
    }
    for (int tab = 0; tab < 30; ++tab) {
        key(Qt::Key_Tab);
        EXPECT_FALSE(covered(QApplication::focusWidget())) << "Tab reached " << where();
    }
    test::drainEvents();
    EXPECT_TRUE(form && !form->isVisible()) << "the sheet shows over the lock, or is gone";
    EXPECT_TRUE(page && !page->isVisible()) << "the page shows beside the lock, or is gone";
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM expenses")).toLongLong(), expensesBefore)
        << "an expense was saved while locked";

    // Tab on round the lock screen to the owner's PIN pad.
    const QString pad = QStringLiteral("pin-") + ownerId;
    for (int tab = 0; tab < 40 && !keysWithin(pad); ++tab)
        key(Qt::Key_Tab);
    ASSERT_TRUE(keysWithin(pad)) << "the keys are on " << where();
    unlockAs(QStringLiteral("owner"), kOwnerPin);
    ASSERT_TRUE(reach(QStringLiteral("/expenses"))) << "at " << location().toStdString();
    ASSERT_NE(find(QStringLiteral("expense-form")), nullptr);
    EXPECT_EQ(expenseTexts(), typed) << "keys typed while locked reached the sheet";
}

// Another member signs in after the lock (their name tapped on the lock screen): the manager after
// the owner's half-filled product finds a fresh form, and the approval granted to the owner
// before the lock approves nothing; the owner after the manager's open expense sheet finds the
// expenses page without it, and no sheet of the manager's is left.
TEST_F(LockCover, AnotherMemberGetsNothingOfThePreviousMembersInput)
{
    startAsOwner(QStringLiteral("en"));
    ASSERT_FALSE(HasFatalFailure());
    const QString ownerId = container().read(app_state::currentUserProvider)->userId;
    halfFillAProduct();
    ASSERT_FALSE(HasFatalFailure());
    container().read(stepUpApprovalsProvider)->grant(ownerId);

    lock(LockBy::menu);
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_FALSE(container().read(stepUpApprovalsProvider)->redeem(ownerId).has_value())
        << "the owner's approval outlived the lock";
    signInAs(QStringLiteral("MANAGER"), kManagerPin);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_NE(container().read(app_state::currentUserProvider), std::nullopt);
    ASSERT_NE(container().read(app_state::currentUserProvider)->userId, ownerId);
    ASSERT_TRUE(reach(QStringLiteral("/products/new"))) << "at " << location().toStdString();
    ui::KTextField* name = nameField();
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->text(), QString()) << "the owner's product shows to the manager";
    EXPECT_EQ(fieldText(QStringLiteral("sell")), QString());
    EXPECT_NE(findText(QStringLiteral("The previous member's unsaved input in the product form was dropped.")), nullptr)
        << "the manager is not told that the owner's form was dropped";
    grab(QStringLiteral("lock_cover_other_member"));

    typeAnExpense();
    ASSERT_FALSE(HasFatalFailure());
    lock(LockBy::idle);
    ASSERT_FALSE(HasFatalFailure());
    signInAs(QStringLiteral("OWNER"), kOwnerPin);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(container().read(app_state::currentUserProvider)->userId, ownerId);
    ASSERT_TRUE(reach(QStringLiteral("/expenses"))) << "at " << location().toStdString();
    ASSERT_NE(find(QStringLiteral("expenses-screen")), nullptr);
    EXPECT_EQ(find(QStringLiteral("expense-form"), 500), nullptr) << "the manager's expense shows to the owner";
    EXPECT_EQ(sheetsLeft(), 0) << "a sheet of the manager's is still there";
    EXPECT_NE(findText(QStringLiteral("The previous member's unsaved input in the new expense was dropped.")), nullptr)
        << "the owner is not told that the manager's expense was dropped";
}

// Every sheet that holds typed input says so: another member's sign-in over the owner's
// half-filled new customer, and over a half-filled reservation, tells that member what was
// dropped; a program that ends over the new customer says after the next start that it was not
// kept. Only the product form and the expense sheet said so; these went without a word.
TEST_F(LockCover, AnotherMemberIsToldOfTheCustomerSheetDropped)
{
    startAsOwner(QStringLiteral("en"));
    ASSERT_FALSE(HasFatalFailure());
    const auto halfFillACustomer = [this] {
        go(QStringLiteral("/customers"));
        ASSERT_TRUE(reach(QStringLiteral("/customers"))) << "at " << location().toStdString();
        clickText(ui::catalogueOf(&window()).customersAdd());
        ASSERT_NE(find(QStringLiteral("form-name")), nullptr);
        click(QStringLiteral("form-name"));
        type(QStringLiteral("Karwan Aziz"));
    };
    halfFillACustomer();
    ASSERT_FALSE(HasFatalFailure());
    lock(LockBy::keys);
    ASSERT_FALSE(HasFatalFailure());
    signInAs(QStringLiteral("MANAGER"), kManagerPin);
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(find(QStringLiteral("form-name"), 500), nullptr) << "the owner's customer shows to the manager";
    EXPECT_NE(
        findText(QStringLiteral("The previous member's unsaved input in the customer form was dropped.")), nullptr)
        << "the manager is not told that the owner's customer was dropped";

    halfFillACustomer();
    ASSERT_FALSE(HasFatalFailure());
    restart();
    ASSERT_TRUE(reach(QStringLiteral("/lock"))) << "at " << location().toStdString();
    signInAs(QStringLiteral("MANAGER"), kManagerPin);
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_NE(findText(QStringLiteral("The unsaved input in the customer form was not kept when the program ended.")),
        nullptr)
        << "the start says nothing of the lost customer";
}

TEST_F(LockCover, AnotherMemberIsToldOfTheReservationDropped)
{
    startTheRestaurantWithReservations(QStringLiteral("en"));
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_NE(openANewReservation(), nullptr);
    click(QStringLiteral("reservation-name"));
    type(QStringLiteral("Ali"));
    lock(LockBy::keys);
    ASSERT_FALSE(HasFatalFailure());
    signInAs(QStringLiteral("MANAGER"), kManagerPin);
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(find(QStringLiteral("reservation-name"), 500), nullptr) << "the owner's booking shows to the manager";
    EXPECT_NE(findText(QStringLiteral("The previous member's unsaved input in the reservation was dropped.")), nullptr)
        << "the manager is not told that the owner's booking was dropped";
}

// The other sheets and settings pages that hold typed input say so too: each is opened in the
// restaurant, typed into, and another member's sign-in over it tells that member what was
// dropped. They used to go without a word.
class LockCoverInput : public LockCover {
protected:
    QString firstId(const char* table) const
    {
        return scalar(QStringLiteral("SELECT id FROM %1 WHERE deleted_at IS NULL ORDER BY id LIMIT 1")
                          .arg(QString::fromLatin1(table)))
            .toString();
    }

    // The first customer's page.
    void openACustomer()
    {
        const QString customer = firstId("customers");
        ASSERT_FALSE(customer.isEmpty()) << "the restaurant has no customer";
        go(QStringLiteral("/customers/") + customer);
        ASSERT_TRUE(reach(QStringLiteral("/customers/") + customer)) << "at " << location().toStdString();
    }

    void chooseFromMenu(const QString& button, const QString& entry)
    {
        click(button);
        QMenu* menu = nullptr;
        ASSERT_TRUE(test::processEventsUntil(
            [&] {
                for (QMenu* shown : window().findChildren<QMenu*>())
                    if (shown->isVisible())
                        menu = shown;
                return menu != nullptr;
            },
            3000))
            << "no menu opened from " << button.toStdString();
        QAction* action = menu->findChild<QAction*>(entry);
        ASSERT_NE(action, nullptr) << entry.toStdString();
        clickAt(*menu, menu->actionGeometry(action).center());
    }

    void typeInto(const QString& field, const QString& text)
    {
        ASSERT_NE(find(field), nullptr) << field.toStdString();
        click(field);
        type(text);
    }

    // A child named `name` of the cashier's tile on the staff page.
    QWidget* onTheCashiersTile(const QString& name)
    {
        const QString cashier
            = scalar(QStringLiteral("SELECT user_id FROM members WHERE role_key = 'CASHIER' ORDER BY name LIMIT 1"))
                  .toString();
        go(QStringLiteral("/staff"));
        if (!reach(QStringLiteral("/staff")) || cashier.isEmpty())
            return nullptr;
        QWidget* tile = find(QStringLiteral("member-") + cashier);
        return tile ? tile->findChild<QWidget*>(name) : nullptr;
    }

    void halfFillTheGiveSheet()
    {
        openACustomer();
        ASSERT_FALSE(HasFatalFailure());
        click(QStringLiteral("action-give"));
        typeInto(QStringLiteral("give-note"), QStringLiteral("Two boxes"));
    }
};

TEST_F(LockCoverInput, AnotherMemberIsToldOfEverySheetDropped)
{
    struct Case {
        const char* what;
        std::function<void()> fill;
        QString (AppLocalizations::*dropped)() const;
    };
    const Case cases[] = {
        { "debt given", [this] { halfFillTheGiveSheet(); }, &AppLocalizations::lockInputDroppedDebtGiven },
        { "debt correction",
            [this] {
                openACustomer();
                ASSERT_FALSE(HasFatalFailure());
                chooseFromMenu(QStringLiteral("customer-menu"), QStringLiteral("menu-correction"));
                ASSERT_FALSE(HasFatalFailure());
                typeInto(QStringLiteral("correction-reason"), QStringLiteral("Counted again"));
            },
            &AppLocalizations::lockInputDroppedDebtCorrection },
        { "employee",
            [this] {
                go(QStringLiteral("/payroll"));
                ASSERT_TRUE(reach(QStringLiteral("/payroll")));
                click(QStringLiteral("kpage-primary"));
                typeInto(QStringLiteral("employee-name"), QStringLiteral("Dara"));
            },
            &AppLocalizations::lockInputDroppedEmployee },
        { "payroll entry",
            [this] {
                const QString employee = firstId("employees");
                ASSERT_FALSE(employee.isEmpty()) << "the restaurant has no employee";
                go(QStringLiteral("/payroll"));
                ASSERT_TRUE(reach(QStringLiteral("/payroll")));
                click(QStringLiteral("payroll-add-entry"));
                click(QStringLiteral("pick-") + employee);
                typeInto(QStringLiteral("entry-reason"), QStringLiteral("Early"));
            },
            &AppLocalizations::lockInputDroppedPayrollEntry },
        { "staff member",
            [this] {
                go(QStringLiteral("/staff"));
                ASSERT_TRUE(reach(QStringLiteral("/staff")));
                click(QStringLiteral("kpage-primary"));
                typeInto(QStringLiteral("staff-add-name"), QStringLiteral("Shirin"));
            },
            &AppLocalizations::lockInputDroppedStaffMember },
        { "table",
            [this] {
                ASSERT_NE(openANewTablesSheet(), nullptr);
                typeInto(QStringLiteral("table-name"), QStringLiteral("9"));
            },
            &AppLocalizations::lockInputDroppedTable },
        { "category",
            [this] {
                go(QStringLiteral("/categories"));
                ASSERT_TRUE(reach(QStringLiteral("/categories")));
                click(QStringLiteral("kpage-primary"));
                ASSERT_NE(find(QStringLiteral("category-form")), nullptr);
                ASSERT_TRUE(test::processEventsUntil([&] { return keysWithin(QStringLiteral("category-form")); }, 3000))
                    << "the keys are on " << where();
                type(QStringLiteral("Soups"));
            },
            &AppLocalizations::lockInputDroppedCategory },
        { "shop settings",
            [this] {
                go(QStringLiteral("/settings/store"));
                ASSERT_TRUE(reach(QStringLiteral("/settings/store")));
                typeInto(QStringLiteral("store-name"), QStringLiteral(" Two"));
            },
            &AppLocalizations::lockInputDroppedStoreSettings },
        { "printer",
            [this] {
                go(QStringLiteral("/settings/printer"));
                ASSERT_TRUE(reach(QStringLiteral("/settings/printer")));
                clickText(ui::catalogueOf(&window()).printingAdd());
                click(QStringLiteral("printer-type-receipt"));
                click(QStringLiteral("printer-manual-ip"));
                typeInto(QStringLiteral("printer-host"), QStringLiteral("10.0.0.7"));
            },
            &AppLocalizations::lockInputDroppedPrinter },
        { "discount rule",
            [this] {
                QWidget* line = onTheCashiersTile(QStringLiteral("member-discount"));
                ASSERT_NE(line, nullptr);
                clickAt(*line);
                click(QStringLiteral("discount-allowed"));
            },
            &AppLocalizations::lockInputDroppedDiscountRule },
        { "PIN",
            [this] {
                QWidget* setPin = onTheCashiersTile(QStringLiteral("member-set-pin"));
                ASSERT_NE(setPin, nullptr);
                clickAt(*setPin);
                ASSERT_NE(find(QStringLiteral("set-pin-flow")), nullptr);
                ASSERT_TRUE(test::processEventsUntil([&] { return keysWithin(QStringLiteral("set-pin-flow")); }, 3000))
                    << "the keys are on " << where();
                type(QStringLiteral("58"));
            },
            &AppLocalizations::lockInputDroppedPin },
        { "unit",
            [this] {
                go(QStringLiteral("/settings/units"));
                ASSERT_TRUE(reach(QStringLiteral("/settings/units")));
                click(QStringLiteral("kpage-primary"));
                typeInto(QStringLiteral("unit-name"), QStringLiteral("Tray"));
            },
            &AppLocalizations::lockInputDroppedUnit },
    };
    startTheDemoShop(QStringLiteral("RESTAURANT"), QStringLiteral("en"));
    ASSERT_FALSE(HasFatalFailure());
    signInWithTheKeys(0, kOwnerPin);
    ASSERT_FALSE(HasFatalFailure());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.fill();
        ASSERT_FALSE(HasFatalFailure());
        lock(LockBy::keys);
        ASSERT_FALSE(HasFatalFailure());
        signInAs(QStringLiteral("MANAGER"), kManagerPin);
        ASSERT_FALSE(HasFatalFailure());
        const QString told = (ui::catalogueOf(&window()).*(c.dropped))();
        EXPECT_NE(findText(told, 3000), nullptr) << "the manager is not told \"" << told.toStdString() << "\"";
        EXPECT_EQ(sheetsLeft(), 0) << "a sheet of the owner's is still there";
        // Back to the owner, over the manager's page, which holds nothing.
        lock(LockBy::keys);
        ASSERT_FALSE(HasFatalFailure());
        signInAs(QStringLiteral("OWNER"), kOwnerPin);
        ASSERT_FALSE(HasFatalFailure());
    }
}

// A program that ends over the half-filled give sheet says after the next start what it did
// not keep, by its name.
TEST_F(LockCoverInput, AnEndOverTheGiveSheetSaysItWasNotKept)
{
    startTheDemoShop(QStringLiteral("RESTAURANT"), QStringLiteral("en"));
    ASSERT_FALSE(HasFatalFailure());
    signInWithTheKeys(0, kOwnerPin);
    ASSERT_FALSE(HasFatalFailure());
    halfFillTheGiveSheet();
    ASSERT_FALSE(HasFatalFailure());
    restart();
    ASSERT_TRUE(reach(QStringLiteral("/lock"))) << "at " << location().toStdString();
    signInWithTheKeys(0, kOwnerPin);
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_NE(
        findText(QStringLiteral("The unsaved input in the amount given was not kept when the program ended.")), nullptr)
        << "the start says nothing of the lost debt";
}

// The language changes on the lock screen while the lock covers a half-filled product form or
// the open expense sheet: the owner gets both back with what was typed and the keys where they
// were, now in Arabic, with no text left in English.
TEST_F(LockCover, ALanguageSwitchOnTheLockScreenKeepsWhatItCovers)
{
    struct Case {
        const char* what;
        std::function<void()> fill;
        const char* path;
        const char* keys;
    };
    const Case cases[] = {
        { "product form", [this] { halfFillAProduct(); }, "/products/new", "cost" },
        { "expense sheet", [this] { typeAnExpense(); }, "/expenses", "expense-note" },
    };
    startAsOwner(QStringLiteral("en"));
    ASSERT_FALSE(HasFatalFailure());
    QString language = QStringLiteral("en");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.fill();
        ASSERT_FALSE(HasFatalFailure());
        const auto typedTexts = [&] {
            QStringList texts = expenseTexts();
            if (QString(QString::fromLatin1(c.path)) == QStringLiteral("/products/new")) {
                // The name in each language the form asks for, in no fixed order: the language
                // spoken comes first.
                texts.clear();
                if (QWidget* names = find(QStringLiteral("names"), 3000))
                    for (const ui::KTextField* field : names->findChildren<ui::KTextField*>())
                        texts.push_back(field->text());
                texts.sort();
                texts.push_back(fieldText(QStringLiteral("sell")));
                texts.push_back(fieldText(QStringLiteral("cost")));
            }
            return texts;
        };
        const QStringList typed = typedTexts();
        lock(LockBy::keys);
        ASSERT_FALSE(HasFatalFailure());

        const QString previous = language;
        language = previous == QStringLiteral("en") ? QStringLiteral("ar") : QStringLiteral("en");
        click(QStringLiteral("lock-language"));
        click(QStringLiteral("language-") + language);
        ASSERT_TRUE(
            test::processEventsUntil([&] { return ui::catalogueOf(&window()).localeName() == language; }, 5000));
        EXPECT_EQ(find(QStringLiteral("product-edit-screen"), 300), nullptr) << "the form shows beside the lock";
        EXPECT_EQ(find(QStringLiteral("expense-form"), 300), nullptr) << "the sheet shows over the lock";
        signInAs(QStringLiteral("OWNER"), kOwnerPin);
        ASSERT_FALSE(HasFatalFailure());

        ASSERT_TRUE(reach(QString::fromLatin1(c.path))) << "at " << location().toStdString();
        EXPECT_EQ(typedTexts(), typed);
        EXPECT_TRUE(test::processEventsUntil([&] { return keysWithin(QString::fromLatin1(c.keys)); }, 3000))
            << "the keys are on " << where();
        EXPECT_EQ(window().layoutDirection(), language == QStringLiteral("ar") ? Qt::RightToLeft : Qt::LeftToRight);
        journey::SeenTextAudit audit(language, previous);
        audit.ownNames(typed);
        audit.check(window(), QString::fromLatin1(c.what));
        const QStringList stale = audit.findings().filter(QStringLiteral("still shows"));
        EXPECT_TRUE(stale.isEmpty()) << stale.join(u'\n').toStdString();
        grab(QStringLiteral("lock_cover_language_") + QString::fromLatin1(c.keys));
        // What the case left open goes, so that the next starts from a page of its own.
        if (QString(QString::fromLatin1(c.path)) == QStringLiteral("/products/new"))
            click(QStringLiteral("form-save"));
    }
}

// The program ends over a half-filled product form, locked or not: after the next start, the
// first unlock says that the form's unsaved input was not kept, and the start after that says
// nothing.
class LockCoverEnd : public LockCover, public ::testing::WithParamInterface<bool> { };

TEST_P(LockCoverEnd, AnEndSaysWhatItDidNotKeep)
{
    const bool lockedFirst = GetParam();
    startAsOwner(QStringLiteral("en"));
    ASSERT_FALSE(HasFatalFailure());
    halfFillAProduct();
    ASSERT_FALSE(HasFatalFailure());
    if (lockedFirst) {
        lock(LockBy::menu);
        ASSERT_FALSE(HasFatalFailure());
    }

    restart();
    const QString lost = QStringLiteral("The unsaved input in the product form was not kept when the program ended.");
    ASSERT_TRUE(reach(QStringLiteral("/lock"))) << "at " << location().toStdString();
    signInWithTheKeys(0, kOwnerPin);
    EXPECT_NE(findText(lost), nullptr) << "the start says nothing of the lost form";
    grab(QStringLiteral("lock_cover_lost_after_restart_") + QString::fromLatin1(lockedFirst ? "locked" : "open"));

    restart();
    ASSERT_TRUE(reach(QStringLiteral("/lock"))) << "at " << location().toStdString();
    signInWithTheKeys(0, kOwnerPin);
    ASSERT_FALSE(location().startsWith(QStringLiteral("/lock")));
    EXPECT_EQ(findText(lost, 1500), nullptr) << "said again after the next start";
}

INSTANTIATE_TEST_SUITE_P(LockCover, LockCoverEnd, ::testing::Bool(),
    [](const ::testing::TestParamInfo<bool>& info) { return std::string(info.param ? "Locked" : "Open"); });

} // namespace lock_cover_journey_test
