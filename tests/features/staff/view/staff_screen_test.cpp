/*
 * Drives the staff screen through its widgets over a seeded store and checks both what is shown
 * and what is written. StaffStore holds the data and the signed-in member; StaffWindow holds the
 * screen and finds visible widgets by object name. Each test creates the store before the window,
 * so the window is destroyed first, while the container it reads still exists. Clicks and keys
 * start an action, waitFor runs the event loop until its effect arrives, and the outcome is read
 * from the member's row, the notice or the tile.
 */
#include "app_state/session/app_session.h"
#include "core/security/pin_hash.h"
#include "data/db/table_access.h"
#include "data/providers/data_providers.h"
#include "data/providers/kv_repository_provider.h"
#include "data/providers/store_repository_provider.h"
#include "data/repositories/repo_support.h"
#include "features/staff/face/discount_policy_sheet.h"
#include "features/staff/flow/staff_actions.h"
#include "features/staff/view/add_member_sheet.h"
#include "features/staff/view/member_tile.h"
#include "features/staff/view/staff_screen.h"
#include "l10n/app_locale.h"
#include "l10n/l10n.h"
#include "ui/controls/app_button.h"
#include "ui/controls/confirm_challenge.h"
#include "ui/controls/confirm_dialog.h"
#include "ui/controls/notices.h"
#include "ui/controls/pin_pad.h"
#include "ui/controls/text_field.h"
#include "ui/motion.h"
#include "ui/staff/pin_entry_flow.h"
#include "ui/staff/staff_widgets.h"
#include "ui/theme_scope.h"

#include "support/event_loop.h"
#include "support/screen_grab.h"
#include "support/seeded_store.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace staff_screen_test {

namespace {

using namespace tarlex;
using namespace tarlex::staff;

// The seeded store with a staff of its own: an owner and a manager who have PINs, a cashier
// without one, a cashier who taps the name and a deactivated cashier; nobody signed in.
void seedStaff(AppDatabase& app)
{
    // Hashed once and shared by the three rows whose pin flag is true.
    const QString hash = PinHash::hash(QStringLiteral("1111"));
    struct Seed {
        const char* id;
        const char* name;
        const char* role;
        bool pin;
        bool withoutPin;
        bool active;
    };
    // "m-cashier" and "m-tap" both lack a hash, but only "m-tap" has withoutPin set, so the screen
    // can tell "No PIN yet" from "Without PIN". "m-old" keeps its hash while inactive, so a test
    // can see which of the two its badge reports.
    for (const Seed& seed : { Seed { "m-owner", "Sara", "OWNER", true, false, true },
             Seed { "m-manager", "Aso", "MANAGER", true, false, true },
             Seed { "m-cashier", "Dana", "CASHIER", false, false, true },
             Seed { "m-tap", "Hawre", "CASHIER", false, true, true },
             Seed { "m-old", "Rawa", "CASHIER", true, false, false } }) {
        MembersCompanion member = MembersCompanion::insert(QString::fromLatin1(seed.id), QStringLiteral("s1"),
            QString::fromLatin1(seed.name), QString::fromLatin1(seed.role), tarlex::testing::seededStoreTime());
        member.pinHash = seed.pin ? std::optional<QString>(hash) : std::nullopt;
        member.withoutPin = seed.withoutPin;
        member.isActive = seed.active;
        // The cloud test clears this flag on one row to get a member who belongs to the account
        // rather than to a device.
        member.pinOnly = true;
        insert(app.db(), app.members(), member);
    }
}

// Joins the seeded store with the sign-in and row lookups the tests share. The lookups read the
// repository anew on each call, so they can be polled while a write is under way.
struct StaffStore {
    // The scheduler discards each callback it is given, so nothing the container hands to it is
    // run by it.
    explicit StaffStore(const char* appMode = "offline")
        : seeded(nullptr, appMode, seedStaff, {}, state::ContainerOptions { .scheduler = [](std::function<void()>) {} })
    {
    }

    // Puts the same member into both the session and the session actor without a PIN, then lets
    // pending events run. The row must exist, so a test that empties the table has to sign in
    // first.
    void signIn(const char* id)
    {
        const std::optional<MemberRow> member = row(id);
        // A failed assertion ends signIn only; the test itself goes on with nobody newly signed
        // in.
        ASSERT_TRUE(member.has_value()) << id;
        container.notifier(app_state::sessionProvider).unlock({ member->userId, member->name, member->roleKey });
        container.read(sessionActorProvider)->set(member->userId);
        tarlex::test::drainEvents();
    }
    void signOut()
    {
        container.notifier(app_state::sessionProvider).lock();
        tarlex::test::drainEvents();
    }

    std::optional<MemberRow> row(const char* id)
    {
        return container.read(storeRepositoryProvider)->member(QString::fromLatin1(id));
    }
    std::vector<MemberRow> all() { return container.read(storeRepositoryProvider)->members(false); }
    // Finds the first row with exactly this name. Tests use it for people they add, whose ids they
    // can't know beforehand.
    std::optional<MemberRow> named(const QString& name)
    {
        for (const MemberRow& member : all()) {
            if (member.name == name) {
                return member;
            }
        }
        return std::nullopt;
    }

    // Must stay declared before container, whose initializer reads it: members are initialized in
    // the order of their declaration.
    tarlex::testing::SeededStore seeded;
    state::ProviderContainer& container = *seeded.container;
};

// Shows a StaffScreen in a plain window of a chosen language and size. It keeps a reference to the
// store, which must outlive it.
struct StaffWindow {
    explicit StaffWindow(StaffStore& store, const char* tag = "en", QSize size = QSize(1100, 860))
        : store(store)
    {
        const AppLocale locale = AppLocale::fromTag(QString::fromLatin1(tag));
        new LocalizationScope(lookupAppLocalizations(locale), &window);
        applyTheme(window, ui::TarlexTheme::forLocale(ui::TarlexSurface::light, locale));
        // The direction is set on this window only, so an Arabic case leaves the rest of the
        // application as it was.
        window.setLayoutDirection(QString::fromLatin1(tag) == u"ar" ? Qt::RightToLeft : Qt::LeftToRight);
        ui::setReduceMotion(window, true);
        screen = new StaffScreen(store.container, &window);
        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(screen);
        // Sized before it is shown, so the first visible layout already has the width under test.
        // At 420 the add action is looked for as "kpage-fab" instead of "kpage-primary".
        window.resize(size);
        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
        settle();
    }

    // Drains events, waits for the page to hold its list and drains again. The result of the wait
    // is ignored, so a screen that never gets a "staff-list" moves on when the limit of 3000 is
    // reached, and the test's own assertions decide.
    void settle()
    {
        tarlex::test::drainEvents();
        tarlex::test::processEventsUntil(
            [this] { return screen->page() && screen->page()->findChild<QWidget*>(QStringLiteral("staff-list")); },
            3000);
        tarlex::test::drainEvents();
    }
    // Looked up on each call. Tests ask again after a write instead of keeping a tile that the
    // refreshed list may have replaced.
    MemberTile* tile(const char* id) const { return screen->tileFor(QString::fromLatin1(id)); }
    // The one shown now: a closed sheet lingers hidden until the loop deletes it.
    template <class T> T* find(const char* name) const
    {
        for (T* widget : window.findChildren<T*>(QString::fromLatin1(name))) {
            if (widget->isVisible()) {
                return widget;
            }
        }
        return nullptr;
    }
    // Joins the texts of all labels in the notice with '|', so tests search it with contains()
    // instead of comparing it whole. It is empty when no notice is shown.
    QString notice() const
    {
        QWidget* pill = ui::notice_detail::shownPill(window);
        if (!pill) {
            return {};
        }
        QStringList texts;
        for (QLabel* label : pill->findChildren<QLabel*>()) {
            texts << label->text();
        }
        return texts.join(QLatin1Char('|'));
    }
    // Types a PIN into the pad that is shown now and waits for the next step.
    void typePin(const QString& pin)
    {
        // A flow left over from a closed sheet is passed over because it is hidden. If several are
        // visible, the last one found is used.
        PinEntryFlow* flow = nullptr;
        for (PinEntryFlow* shown : window.findChildren<PinEntryFlow*>()) {
            flow = shown->isVisible() ? shown : flow;
        }
        ASSERT_NE(flow, nullptr);
        ASSERT_NE(flow->pad(), nullptr);
        QTest::keyClicks(flow->pad(), pin);
        // A four-digit entry such as "4321" needs Return to end it; a six-digit one such as
        // "975310" gets none.
        if (pin.size() < 6) {
            QTest::keyClick(flow->pad(), Qt::Key_Return);
        }
        tarlex::test::drainEvents();
    }
    // Evaluates the condition once more after the final drain, so true means that it still holds
    // once pending events have run, not just that it held for a moment. The wait ends at a limit
    // of 10000.
    bool waitFor(const std::function<bool()>& done)
    {
        tarlex::test::processEventsUntil(done, 10000);
        tarlex::test::drainEvents();
        return done();
    }

    StaffStore& store;
    QWidget window;
    StaffScreen* screen = nullptr;
};

void retype(ui::KTextField* field, const QString& text)
{
    field->lineEdit()->selectAll();
    // Typing replaces the selection, but an empty text has no keys to press and would leave the
    // old content in place. Backspace removes the selection instead.
    if (text.isEmpty()) {
        QTest::keyClick(field->lineEdit(), Qt::Key_Backspace);
    } else {
        QTest::keyClicks(field->lineEdit(), text);
    }
}

// Writes the entries in menu order, each with a trailing space, so "remove-pin deactivate " checks
// the content and the order in one comparison. An empty menu gives an empty string.
std::string entriesOf(const MemberTile& tile)
{
    std::string text;
    for (const MemberAction action : tile.menuEntries()) {
        text += action == MemberAction::removePin ? "remove-pin "
            : action == MemberAction::deactivate  ? "deactivate "
                                                  : "reactivate ";
    }
    return text;
}

// Checks which controls each row offers to an owner, a manager, a cashier and nobody. The table is
// the rule book: a change to the staff rules should show up as a changed row here.
TEST(StaffScreen, ControlsFollowTheStaffRulesOfTheSignedInMember)
{
    struct Row {
        const char* id;
        // Labels are compared as shown in English, the window's default language.
        const char* button; // the main button's label, "" for none
        const char* menu;
        bool discountLine;
        bool discountTappable;
    };
    struct Case {
        const char* name;
        const char* actor; // nullptr: nobody signed in
        bool addAction;
        std::vector<Row> rows;
    };
    // Nobody can deactivate themselves: the signed-in member's own row has at most "remove-pin ".
    // "m-tap" already signs in without a PIN and so lacks that entry, while "m-cashier" has it
    // although no PIN is set yet, since choosing it still turns on sign-in without a PIN. A
    // manager gets no controls on the owner's row, and only the owner can tap discount lines.
    const std::vector<Case> cases = {
        { "owner", "m-owner", true,
            { { "m-owner", "Change PIN", "remove-pin ", true, true },
                { "m-manager", "Change PIN", "remove-pin deactivate ", true, true },
                { "m-cashier", "Set PIN", "remove-pin deactivate ", true, true },
                { "m-tap", "Set PIN", "deactivate ", true, true }, { "m-old", "Reactivate", "", false, false } } },
        { "manager", "m-manager", true,
            { { "m-owner", "", "", true, false }, { "m-manager", "Change PIN", "remove-pin ", true, false },
                { "m-cashier", "Set PIN", "remove-pin deactivate ", true, false },
                { "m-tap", "Set PIN", "deactivate ", true, false }, { "m-old", "Reactivate", "", false, false } } },
        { "cashier", "m-cashier", false,
            { { "m-owner", "", "", true, false }, { "m-manager", "", "", true, false },
                { "m-cashier", "Set PIN", "remove-pin ", true, false }, { "m-tap", "", "", true, false },
                { "m-old", "", "", false, false } } },
        { "nobody", nullptr, false,
            { { "m-owner", "", "", true, false }, { "m-cashier", "", "", true, false },
                { "m-old", "", "", false, false } } },
    };
    // One store and one window serve all the cases, so each sign-in also has to reach a screen
    // that is already open.
    StaffStore store;
    StaffWindow shown(store);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.actor) {
            store.signIn(c.actor);
        } else {
            // Comes after the cashier's case, so the controls of the last signed-in member must
            // disappear again.
            store.signOut();
        }
        shown.settle();
        EXPECT_EQ(shown.find<QPushButton>("kpage-primary") != nullptr, c.addAction);
        for (const Row& row : c.rows) {
            SCOPED_TRACE(row.id);
            MemberTile* tile = shown.tile(row.id);
            ASSERT_NE(tile, nullptr);
            // A missing button counts as an empty label; Qt treats a null and an empty string as
            // equal here.
            EXPECT_EQ(tile->mainButton() ? tile->mainButton()->text() : QString(), QString::fromLatin1(row.button));
            EXPECT_EQ(entriesOf(*tile), row.menu);
            // The button that opens the menu must exist exactly when the menu has entries, so no
            // row offers an empty menu.
            EXPECT_EQ(tile->moreButton() != nullptr, !std::string(row.menu).empty());
            EXPECT_EQ(tile->discountLine() != nullptr, row.discountLine);
            // Inactive rows have no discount line, so there is nothing to ask about tapping.
            if (tile->discountLine()) {
                EXPECT_EQ(tile->discountLine()->tappable(), row.discountTappable);
            }
            // The mark for "you" belongs on the signed-in member's row alone, and on no row when
            // nobody is signed in.
            EXPECT_EQ(tile->findChild<QLabel*>(QStringLiteral("member-you")) != nullptr,
                c.actor && std::string(c.actor) == row.id);
        }
    }
}

// Checks how the five seeded members are grouped and what their badges and rule lines say. No row
// is seeded with a discount rule, so the texts ending in "(default)" come from the role: no limit
// for owner and manager, 10% twice a day for a cashier.
TEST(StaffScreen, GroupsBadgesAndDiscountLines)
{
    StaffStore store;
    store.signIn("m-owner");
    StaffWindow shown(store);
    QWidget* active = shown.find<QWidget>("staff-active");
    QWidget* inactive = shown.find<QWidget>("staff-inactive");
    ASSERT_NE(active, nullptr);
    ASSERT_NE(inactive, nullptr);
    EXPECT_EQ(shown.find<QLabel>("staff-active-title")->text(), QStringLiteral("Who can sign in"));
    EXPECT_EQ(shown.find<QLabel>("staff-inactive-title")->text(), QStringLiteral("Deactivated accounts"));
    struct Case {
        const char* id;
        bool inActiveGroup;
        const char* role;
        const char* pin;
        const char* discount;
    };
    // "m-old" has a stored PIN, yet its badge must read "Deactivated": being inactive takes
    // precedence. It also has no rule line, which the empty last field stands for.
    for (const Case& c : { Case { "m-owner", true, "Owner", "PIN set", "Discount without limit (default)" },
             Case { "m-manager", true, "Manager", "PIN set", "Discount without limit (default)" },
             Case { "m-cashier", true, "Cashier", "No PIN yet", "Discount up to 10% · 2 times a day (default)" },
             Case { "m-tap", true, "Cashier", "Without PIN", "Discount up to 10% · 2 times a day (default)" },
             Case { "m-old", false, "Cashier", "Deactivated", "" } }) {
        SCOPED_TRACE(c.id);
        MemberTile* tile = shown.tile(c.id);
        ASSERT_NE(tile, nullptr);
        EXPECT_TRUE((c.inActiveGroup ? active : inactive)->isAncestorOf(tile));
        EXPECT_EQ(tile->findChild<QWidget*>(QStringLiteral("member-role-badge"))->accessibleName(),
            QString::fromLatin1(c.role));
        EXPECT_EQ(tile->findChild<QWidget*>(QStringLiteral("member-pin-badge"))->accessibleName(),
            QString::fromLatin1(c.pin));
        // Read as UTF-8 because the cashier's text contains a middle dot, which fromLatin1 would
        // turn into two characters.
        EXPECT_EQ(tile->discountLine() ? tile->discountLine()->text() : QString(), QString::fromUtf8(c.discount));
        // A deactivated member is shown faded.
        EXPECT_EQ(tile->avatar()->graphicsEffect() != nullptr, !c.inActiveGroup);
    }
}

// In cloud mode a member who is not pin_only can't be deactivated from this list, and the question
// for one who can speaks of all the shop's devices.
TEST(StaffScreen, CloudModeKeepsMembersOfTheAccountAndSaysSoWhenDeactivating)
{
    StaffStore store("cloud");
    // A manager of the cloud account, not made on a device as a PIN user.
    AppDatabase& app = *store.container.read(appDatabaseProvider);
    // Changed by plain SQL before the window exists, so the screen's first read already sees it.
    app.db().execute(QStringLiteral("UPDATE members SET pin_only = 0 WHERE user_id = 'm-manager'"));
    store.signIn("m-owner");
    StaffWindow shown(store);
    // In offline mode the same row also offers "deactivate "; here only the PIN entry is left.
    EXPECT_EQ(entriesOf(*shown.tile("m-manager")), "remove-pin ");
    EXPECT_EQ(shown.tile("m-manager")->mainButton()->text(), QStringLiteral("Change PIN"));
    shown.tile("m-cashier")->chooseMenuEntry(MemberAction::deactivate);
    tarlex::test::drainEvents();
    auto* message = shown.find<QLabel>("confirm-message");
    ASSERT_NE(message, nullptr);
    EXPECT_EQ(
        message->text(), QStringLiteral("Dana can no longer sign in on any device of the shop. All their sales stay."));
    // Cancelling must leave the row as it was, which the check of isActive below confirms.
    QTest::mouseClick(shown.find<QPushButton>("confirm-cancel"), Qt::LeftButton);
    tarlex::test::drainEvents();
    EXPECT_TRUE(store.row("m-cashier")->isActive);
}

// With no members the empty view carries the only add button, so the page's own button must be
// gone.
TEST(StaffScreen, EmptyListOffersTheFirstPersonInsteadOfThePageAction)
{
    StaffStore store;
    store.signIn("m-owner");
    AppDatabase& app = *store.container.read(appDatabaseProvider);
    // Runs after signIn, which needs the owner's row, and before the window is built, so the first
    // read finds nobody.
    app.db().execute(QStringLiteral("DELETE FROM members"));
    StaffWindow shown(store);
    // settle() waits for a "staff-list", which is not the view expected here, so this test waits
    // for the empty view itself.
    tarlex::test::processEventsUntil([&] { return shown.find<QWidget>("staff-empty") != nullptr; }, 3000);
    auto* empty = shown.find<ui::EmptyState>("staff-empty");
    ASSERT_NE(empty, nullptr);
    ASSERT_NE(empty->actionButton(), nullptr);
    EXPECT_EQ(empty->actionButton()->text(), QStringLiteral("Add a person"));
    EXPECT_EQ(shown.find<QPushButton>("kpage-primary"), nullptr);
}

// Adds "Karwan" through the sheet as the given member; with a PIN the pad takes it twice.
void addKarwan(StaffWindow& shown, bool withoutPin, const char* role = nullptr)
{
    // Opens the sheet directly, not through the page's button. That lets a cashier, who is shown
    // no such button, get as far as the refusal.
    shown.screen->startAdd();
    tarlex::test::drainEvents();
    auto* body = shown.find<AddMemberBody>("staff-add-body");
    ASSERT_NE(body, nullptr);
    // The spaces around the name are deliberate: callers look for the name without them, so this
    // also checks that it is trimmed before it is saved.
    QTest::keyClicks(body->nameField()->lineEdit(), QStringLiteral("  Karwan "));
    // Without a role the sheet keeps its preselected one.
    if (role) {
        body->chooseRole(QString::fromLatin1(role));
    }
    if (withoutPin) {
        QTest::mouseClick(shown.find<QAbstractButton>("staff-sign-in-without-pin"), Qt::LeftButton);
        tarlex::test::drainEvents();
    }
    // Leads to the PIN step, or, when sign-in without a PIN is chosen, tries to add the member at
    // once.
    QTest::mouseClick(shown.find<QPushButton>("staff-add-next"), Qt::LeftButton);
    tarlex::test::drainEvents();
}

// Follows the whole path with a PIN: name, PIN, repeated PIN, stored row, notice and new tile.
TEST(StaffAdd, OwnerAddsACashierWithAPin)
{
    StaffStore store;
    store.signIn("m-owner");
    StaffWindow shown(store);
    addKarwan(shown, false);
    auto* body = shown.find<AddMemberBody>("staff-add-body");
    ASSERT_NE(body, nullptr);
    ASSERT_TRUE(body->pinStep());
    // The first entry chooses the PIN and the second repeats it; the row is written only after
    // both.
    shown.typePin(QStringLiteral("2580"));
    shown.typePin(QStringLiteral("2580"));
    ASSERT_TRUE(shown.waitFor([&] { return store.named(QStringLiteral("Karwan")).has_value(); }));
    const MemberRow added = *store.named(QStringLiteral("Karwan"));
    EXPECT_EQ(added.roleKey, QStringLiteral("CASHIER"));
    EXPECT_TRUE(added.isActive);
    ASSERT_TRUE(added.pinHash.has_value());
    // Verified against the hash, since the row doesn't hold the digits themselves.
    EXPECT_TRUE(PinHash::verify(QStringLiteral("2580"), *added.pinHash));
    // The owner's discount section started switched off.
    EXPECT_EQ(added.discountPolicy, (DiscountPolicy { false, 1000, 3 }));
    // Waited for separately, because the notice may appear later than the row.
    EXPECT_TRUE(shown.waitFor([&] {
        return shown.notice().contains(QStringLiteral("Karwan can now sign in with their PIN."));
    })) << shown.notice().toStdString();
    // Uses the id the store gave the new member, which proves that the open list has taken in the
    // new row.
    EXPECT_NE(shown.tile(added.userId.toLatin1().constData()), nullptr);
}

// Switches between the two roles and checks that the note follows the choice, then adds a manager
// with a rule of the owner's making.
TEST(StaffAdd, OwnerMayAddAManagerAndChoosesTheRule)
{
    StaffStore store;
    store.signIn("m-owner");
    StaffWindow shown(store);
    shown.screen->startAdd();
    tarlex::test::drainEvents();
    auto* body = shown.find<AddMemberBody>("staff-add-body");
    ASSERT_NE(body, nullptr);
    // An owner may give two roles; the first card is the cashier and is already selected when the
    // sheet opens.
    ASSERT_EQ(body->roleCards().size(), 2u);
    EXPECT_TRUE(body->roleCards()[0]->selected());
    EXPECT_EQ(body->role(), QStringLiteral("CASHIER"));
    QTest::keyClicks(body->nameField()->lineEdit(), QStringLiteral("Karwan"));
    QTest::mouseClick(body->roleCards()[1], Qt::LeftButton);
    EXPECT_EQ(body->role(), QStringLiteral("MANAGER"));
    QTest::mouseClick(shown.find<QAbstractButton>("staff-sign-in-without-pin"), Qt::LeftButton);
    tarlex::test::drainEvents();
    // Without PIN for a manager warns with both texts; a cashier gets the plain hint.
    auto* note = shown.find<InfoNote>("staff-add-without-pin-note");
    ASSERT_NE(note, nullptr);
    EXPECT_EQ(note->tone(), ui::StatusTone::warn);
    // Only the closing sentence is compared, the one that tells of the extra risk with a manager.
    EXPECT_TRUE(note->text().endsWith(QStringLiteral("Without a PIN anyone at the device can do that as them.")));
    QTest::mouseClick(body->roleCards()[0], Qt::LeftButton);
    tarlex::test::drainEvents();
    // Fetched again after the role change, since the note found before may no longer be the one
    // shown.
    note = shown.find<InfoNote>("staff-add-without-pin-note");
    ASSERT_NE(note, nullptr);
    EXPECT_EQ(note->tone(), ui::StatusTone::info);
    // Back to the manager, because that is the role the saved row is checked for.
    QTest::mouseClick(body->roleCards()[1], Qt::LeftButton);
    tarlex::test::drainEvents();
    QTest::mouseClick(shown.find<QAbstractButton>("discount-allowed"), Qt::LeftButton);
    tarlex::test::drainEvents();
    // A comma is accepted as the decimal sign. The rule stores hundredths of a percent, so "12,5"
    // becomes 1250.
    retype(shown.find<ui::KTextField>("discount-percent"), QStringLiteral("12,5"));
    // Clearing the count means no daily limit, which is stored as nullopt and not as zero.
    retype(shown.find<ui::KTextField>("discount-per-day"), QString());
    QTest::mouseClick(shown.find<QPushButton>("staff-add-next"), Qt::LeftButton);
    ASSERT_TRUE(shown.waitFor([&] { return store.named(QStringLiteral("Karwan")).has_value(); }));
    const MemberRow added = *store.named(QStringLiteral("Karwan"));
    EXPECT_EQ(added.roleKey, QStringLiteral("MANAGER"));
    EXPECT_TRUE(added.withoutPin);
    // Both a missing hash and an empty one count as having no PIN.
    EXPECT_FALSE(added.pinHash.has_value() && !added.pinHash->isEmpty());
    EXPECT_EQ(added.discountPolicy, (DiscountPolicy { true, 1250, std::nullopt }));
    EXPECT_TRUE(shown.waitFor([&] {
        return shown.notice().contains(QStringLiteral("Karwan is added — they sign in by tapping their name."));
    }));
}

// A manager may add cashiers only and can't set a discount rule, so the sheet shows one role card
// and a note in place of the rule fields.
TEST(StaffAdd, ManagerAddsACashierOnceWithTheDefaultRule)
{
    StaffStore store;
    store.signIn("m-manager");
    StaffWindow shown(store);
    shown.screen->startAdd();
    tarlex::test::drainEvents();
    auto* body = shown.find<AddMemberBody>("staff-add-body");
    ASSERT_NE(body, nullptr);
    ASSERT_EQ(body->roleCards().size(), 1u);
    EXPECT_EQ(body->role(), QStringLiteral("CASHIER"));
    EXPECT_NE(shown.find<QWidget>("staff-add-discount-owner-only"), nullptr);
    EXPECT_EQ(shown.find<QWidget>("staff-add-discount"), nullptr);
    QTest::keyClicks(body->nameField()->lineEdit(), QStringLiteral("Karwan"));
    QTest::mouseClick(shown.find<QAbstractButton>("staff-sign-in-without-pin"), Qt::LeftButton);
    tarlex::test::drainEvents();
    auto* next = shown.find<ui::AppButton>("staff-add-next");
    ASSERT_NE(next, nullptr);
    // Without a PIN step to follow, the button names the final action.
    EXPECT_EQ(next->text(), QStringLiteral("Add person"));
    // Two quick presses make one member.
    body->next();
    // This call arrives with no event handling in between, so the first one must already have
    // marked the sheet as busy or otherwise blocked a second write.
    body->next();
    ASSERT_TRUE(shown.waitFor([&] { return store.named(QStringLiteral("Karwan")).has_value(); }));
    // Rows are counted because named() stops at the first match and would miss a duplicate.
    int karwans = 0;
    for (const MemberRow& member : store.all()) {
        karwans += member.name == u"Karwan" ? 1 : 0;
    }
    EXPECT_EQ(karwans, 1);
    const MemberRow added = *store.named(QStringLiteral("Karwan"));
    EXPECT_EQ(added.roleKey, QStringLiteral("CASHIER"));
    // Equals the rule stored when an owner leaves the discount switch off: not allowed, with 10%
    // and 3 a day kept as values.
    EXPECT_EQ(added.discountPolicy, (DiscountPolicy { false, 1000, 3 }));
    EXPECT_TRUE(shown.waitFor([&] { return shown.notice().contains(QStringLiteral("Karwan is added")); }));
}

// The sheet itself opens for a cashier, so the refusal has to come when the member is to be added.
// The number of rows is compared as well as the name, to catch a row written under any name.
TEST(StaffAdd, CashierIsRefusedAndNothingIsWritten)
{
    StaffStore store;
    store.signIn("m-cashier");
    StaffWindow shown(store);
    const size_t before = store.all().size();
    // Without a PIN the press on the button goes straight to the attempt to add, with no pad in
    // between.
    addKarwan(shown, true);
    // The refusal is told on screen; the sheet stays for another try or a dismissal.
    EXPECT_TRUE(shown.waitFor([&] { return !shown.notice().isEmpty(); }));
    EXPECT_EQ(store.all().size(), before);
    EXPECT_FALSE(store.named(QStringLiteral("Karwan")).has_value());
    auto* body = shown.find<AddMemberBody>("staff-add-body");
    ASSERT_NE(body, nullptr);
    // A sheet left busy would ignore the second attempt below, and that check would then pass
    // without testing anything.
    EXPECT_FALSE(body->busy());
    // Giving the new member a higher role than the cashier's own is refused the same way.
    body->chooseRole(QStringLiteral("MANAGER"));
    // Calls the step directly, with the name from the first attempt still in the field.
    body->next();
    tarlex::test::drainEvents();
    EXPECT_EQ(store.all().size(), before);
}

// Runs several texts through the same open name field, so each must also clear or replace the
// error of the one before.
TEST(StaffAdd, NameChecks)
{
    StaffStore store;
    store.signIn("m-owner");
    StaffWindow shown(store);
    shown.screen->startAdd();
    tarlex::test::drainEvents();
    auto* body = shown.find<AddMemberBody>("staff-add-body");
    ASSERT_NE(body, nullptr);
    struct Case {
        const char* name;
        const char* text;
        const char* error;
    };
    // " sara " clashes with the seeded owner because spaces and letter case are ignored. The name
    // of a deactivated member may be used again.
    for (const Case& c : { Case { "blank", "   ", "Please enter a name." },
             Case { "an active member in other letter case", " sara ",
                 "This name already exists — add the family name, for example." },
             Case { "a deactivated member's name", "Rawa", "" }, Case { "a new name", "Karwan Ali", "" } }) {
        SCOPED_TRACE(c.name);
        retype(body->nameField(), QString::fromUtf8(c.text));
        // An empty expected error stands for a valid name, so one field of the table drives both
        // checks.
        EXPECT_EQ(body->nameField()->validate(), std::string(c.error).empty());
        EXPECT_EQ(body->nameField()->errorShown(), QString::fromUtf8(c.error));
    }
    // One character more than the field takes: 61 are typed and 60 remain.
    retype(body->nameField(), QString(61, QLatin1Char('a')));
    EXPECT_EQ(body->nameField()->text().size(), 60);
    // A blank name never moves on to the PIN.
    retype(body->nameField(), QString());
    body->next();
    EXPECT_FALSE(body->pinStep());
}

// Sets a first PIN and then changes it through the same button, whose label must follow the stored
// row.
TEST(StaffPins, SetAndChangeAPinFromTheList)
{
    StaffStore store;
    store.signIn("m-manager");
    StaffWindow shown(store);
    MemberTile* dana = shown.tile("m-cashier");
    ASSERT_NE(dana, nullptr);
    ASSERT_EQ(dana->mainButton()->text(), QStringLiteral("Set PIN"));
    QTest::mouseClick(dana->mainButton(), Qt::LeftButton);
    tarlex::test::drainEvents();
    shown.typePin(QStringLiteral("4321"));
    shown.typePin(QStringLiteral("4321"));
    // The member starts without a hash, so its mere presence shows that the first PIN was saved.
    ASSERT_TRUE(shown.waitFor([&] {
        const auto row = store.row("m-cashier");
        return row && row->pinHash && !row->pinHash->isEmpty();
    }));
    EXPECT_TRUE(PinHash::verify(QStringLiteral("4321"), *store.row("m-cashier")->pinHash));
    EXPECT_TRUE(shown.waitFor([&] { return shown.notice().contains(QStringLiteral("PIN for Dana saved.")); }));

    // The row follows the change and now offers to change the PIN.
    ASSERT_TRUE(shown.waitFor([&] {
        // The tile is looked up in each round because the refreshed list may have built a new one.
        MemberTile* tile = shown.tile("m-cashier");
        return tile && tile->mainButton() && tile->mainButton()->text() == u"Change PIN";
    }));
    QTest::mouseClick(shown.tile("m-cashier")->mainButton(), Qt::LeftButton);
    tarlex::test::drainEvents();
    shown.typePin(QStringLiteral("975310"));
    shown.typePin(QStringLiteral("975310"));
    // A hash exists already, so presence proves nothing this time; the wait ends only when the new
    // PIN matches.
    ASSERT_TRUE(shown.waitFor([&] {
        return PinHash::verify(QStringLiteral("975310"), store.row("m-cashier")->pinHash.value_or(QString()));
    }));
    // The old PIN must stop working once the new one is saved.
    EXPECT_FALSE(PinHash::verify(QStringLiteral("4321"), *store.row("m-cashier")->pinHash));
}

// The warning depends on whom it concerns: the members themselves are addressed as "you", a
// manager's text adds what the role may do, and a cashier gets the short form.
TEST(StaffPins, SignInWithoutPinWarnsByWhoItIs)
{
    struct Case {
        const char* name;
        const char* actor;
        const char* target;
        const char* message;
    };
    const Case cases[] = {
        { "the owner themself", "m-owner", "m-owner",
            "Without a PIN anyone at this device can sign in as you — and approve discounts and voids just by tapping "
            "your name." },
        { "a manager", "m-owner", "m-manager",
            "Aso will sign in by tapping their name. Anyone at this device can then sign in as Aso. A manager can "
            "change products, prices and staff. Without a PIN anyone at the device can do that as them." },
        { "a cashier", "m-manager", "m-cashier",
            "Dana will sign in by tapping their name. Anyone at this device can then sign in as Dana." },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case changes its target's row for good, so each starts from a fresh store.
        StaffStore store;
        store.signIn(c.actor);
        StaffWindow shown(store);
        shown.tile(c.target)->chooseMenuEntry(MemberAction::removePin);
        tarlex::test::drainEvents();
        auto* message = shown.find<QLabel>("confirm-message");
        ASSERT_NE(message, nullptr);
        EXPECT_EQ(message->text(), QString::fromUtf8(c.message));
        // Confirmed with one press; unlike deactivating, this step asks for no sum.
        QTest::mouseClick(shown.find<QPushButton>("confirm-ok"), Qt::LeftButton);
        ASSERT_TRUE(shown.waitFor([&] { return store.row(c.target)->withoutPin; }));
        // The switch and the hash must change together: a member marked as without a PIN may not
        // keep a usable old one.
        EXPECT_FALSE(store.row(c.target)->pinHash.has_value() && !store.row(c.target)->pinHash->isEmpty());
        EXPECT_TRUE(
            shown.waitFor([&] { return shown.notice().contains(QStringLiteral("now signs in without a PIN.")); }));
    }
}

// Takes one member through both directions. Deactivating asks for a sum first, while reactivating
// happens on a single press, as it takes nothing away.
TEST(StaffMembers, DeactivateNeedsTheSumAndReactivateBringsTheMemberBack)
{
    StaffStore store;
    store.signIn("m-owner");
    StaffWindow shown(store);
    shown.tile("m-cashier")->chooseMenuEntry(MemberAction::deactivate);
    tarlex::test::drainEvents();
    auto* challenge = shown.find<ui::ConfirmChallenge>("confirm-challenge");
    ASSERT_NE(challenge, nullptr);
    EXPECT_EQ(shown.find<QLabel>("confirm-message")->text(),
        QStringLiteral("Dana can no longer sign in on this device. All their sales stay."));
    // Without the sum the confirm button does nothing.
    QTest::mouseClick(shown.find<QPushButton>("confirm-ok"), Qt::LeftButton);
    tarlex::test::drainEvents();
    EXPECT_TRUE(store.row("m-cashier")->isActive);
    // The two numbers are read from the widget, so the test doesn't depend on which ones are
    // asked. With 3 and 4 it types "7".
    const auto [a, b] = challenge->task();
    QTest::keyClicks(challenge->input(), QString::number(a + b));
    QTest::mouseClick(shown.find<QPushButton>("confirm-ok"), Qt::LeftButton);
    ASSERT_TRUE(shown.waitFor([&] { return !store.row("m-cashier")->isActive; }));
    EXPECT_TRUE(shown.waitFor([&] { return shown.notice().contains(QStringLiteral("Dana is deactivated.")); }));
    ASSERT_TRUE(shown.waitFor([&] {
        MemberTile* tile = shown.tile("m-cashier");
        // Being in the inactive group shows that the list has been rebuilt, so the main button
        // pressed next is the one that reactivates.
        return tile && shown.find<QWidget>("staff-inactive")->isAncestorOf(tile);
    }));
    QTest::mouseClick(shown.tile("m-cashier")->mainButton(), Qt::LeftButton);
    ASSERT_TRUE(shown.waitFor([&] { return store.row("m-cashier")->isActive; }));
    EXPECT_TRUE(shown.waitFor([&] { return shown.notice().contains(QStringLiteral("Dana is active again.")); }));
}

// Saves two rules in a row through the sheet that the row opens, checking each time that the line
// in the list follows.
TEST(StaffDiscount, OwnerEditsARuleFromTheRow)
{
    StaffStore store;
    store.signIn("m-owner");
    StaffWindow shown(store);
    QTest::mouseClick(shown.tile("m-cashier")->discountLine(), Qt::LeftButton);
    tarlex::test::drainEvents();
    auto* body = shown.find<DiscountPolicyBody>("discount-sheet-body");
    ASSERT_NE(body, nullptr);
    retype(body->fields()->percentField(), QStringLiteral("12,5"));
    // A count of one has its own wording, "once a day", which the line is checked for below.
    retype(body->fields()->perDayField(), QStringLiteral("1"));
    QTest::mouseClick(body->saveButton(), Qt::LeftButton);
    // No rule is seeded, so the first one to appear is the one just saved.
    ASSERT_TRUE(shown.waitFor([&] { return store.row("m-cashier")->discountPolicy.has_value(); }));
    EXPECT_EQ(store.row("m-cashier")->discountPolicy, (DiscountPolicy { true, 1250, 1 }));
    EXPECT_TRUE(
        shown.waitFor([&] { return shown.notice().contains(QStringLiteral("Discount rule for Dana saved.")); }));
    EXPECT_TRUE(shown.waitFor([&] {
        MemberTile* tile = shown.tile("m-cashier");
        return tile && tile->discountLine()->text() == QStringLiteral("Discount up to 12.5% · once a day");
    }));
    // A zero count reads as no discounts at all.
    QTest::mouseClick(shown.tile("m-cashier")->discountLine(), Qt::LeftButton);
    tarlex::test::drainEvents();
    // The sheet opened anew has its own body; the pointer from the first one must not be used any
    // more.
    body = shown.find<DiscountPolicyBody>("discount-sheet-body");
    ASSERT_NE(body, nullptr);
    // The stored 1250 comes back as "12.5", with a point in English although it was typed with a
    // comma.
    EXPECT_EQ(body->fields()->percentField()->text(), QStringLiteral("12.5"));
    retype(body->fields()->perDayField(), QStringLiteral("0"));
    QTest::mouseClick(body->saveButton(), Qt::LeftButton);
    EXPECT_TRUE(shown.waitFor([&] {
        MemberTile* tile = shown.tile("m-cashier");
        return tile && tile->discountLine()->text() == QStringLiteral("No discounts");
    }));
}

// A row's rule line takes one line wherever the row has the room and wraps only where it
// has not; the page's add button is as wide as its label and shows it whole on one line.
TEST(StaffScreen, RuleLinesAndTheAddButtonKeepTheirTextWhole)
{
    struct Case {
        const char* name;
        const char* tag;
        QSize size;
        bool wide;
    };
    // The two wide cases demand a single line in both directions; the narrow one allows wrapping.
    for (const Case& c :
        { Case { "english, wide", "en", QSize(1100, 860), true }, Case { "arabic, wide", "ar", QSize(1100, 860), true },
            Case { "arabic, narrow", "ar", QSize(420, 900), false } }) {
        SCOPED_TRACE(c.name);
        StaffStore store;
        store.signIn("m-owner");
        StaffWindow shown(store, c.tag, c.size);
        // "m-old" is left out because an inactive row has no rule line.
        for (const char* id : { "m-owner", "m-manager", "m-cashier", "m-tap" }) {
            SCOPED_TRACE(id);
            ASSERT_NE(shown.tile(id), nullptr);
            DiscountPolicyLine* line = shown.tile(id)->discountLine();
            ASSERT_NE(line, nullptr);
            auto* text = line->findChild<QLabel*>(QStringLiteral("discount-line-text"));
            ASSERT_NE(text, nullptr);
            const QFontMetrics metrics = text->fontMetrics();
            // The label has room when its width is at least that of its whole text set on one
            // line.
            const bool room = text->width() >= metrics.horizontalAdvance(text->text());
            if (c.wide) {
                EXPECT_TRUE(room) << text->width() << " for " << metrics.horizontalAdvance(text->text());
            }
            if (room) {
                // Less than two line spacings means one line: with a spacing of 20, any height
                // below 40 passes. This catches text that wraps although it would fit.
                EXPECT_LT(text->heightForWidth(text->width()), 2 * metrics.lineSpacing()) << "laid out on one line";
            } else {
                // Wrapping is accepted only when the layout really gave the line less than the
                // width it asks for.
                EXPECT_LT(line->width(), line->sizeHint().width());
            }
            // Wrapped or not, every line it needs in the width it has is shown.
            EXPECT_GE(text->height(), std::min(text->heightForWidth(text->width()), text->maximumHeight()));
        }
        auto* add = shown.find<ui::AppButton>(c.wide ? "kpage-primary" : "kpage-fab");
        ASSERT_NE(add, nullptr);
        EXPECT_GE(add->width(), add->sizeHint().width());
        // A shortened label would differ from the one in the options.
        EXPECT_EQ(add->shownLabel(), add->options().label);
        // Checks the size hint itself, since the width check above would also pass with a hint too
        // small for the label. It must cover the text plus the padding on both sides.
        EXPECT_GE(add->sizeHint().width(),
            add->fontMetrics().horizontalAdvance(add->options().label)
                + 2 * ui::appButtonPadding(ui::AppButtonSize::normal));
    }
}

// Saves pictures of the screen for viewing. Their content is not compared; the test fails only if
// the tile is missing, the Arabic title is wrong or no picture is reported as saved.
TEST(StaffScreen, GrabsInArabicAndEnglish)
{
    for (const auto& [tag, size] : { std::pair { "en", QSize(1100, 860) }, std::pair { "ar", QSize(1100, 860) },
             std::pair { "ar", QSize(420, 900) } }) {
        SCOPED_TRACE(tag);
        StaffStore store;
        store.signIn("m-owner");
        StaffWindow shown(store, tag, size);
        ASSERT_NE(shown.tile("m-cashier"), nullptr);
        if (QString::fromLatin1(tag) == u"ar") {
            // Compared with the looked-up Arabic text, which shows that the screen really uses
            // that language.
            EXPECT_EQ(shown.find<QLabel>("staff-active-title")->text(),
                lookupAppLocalizations(AppLocale::fromTag(QStringLiteral("ar"))).staffListTitle());
        }
        // The width is part of the name because Arabic is grabbed at two sizes: "staff-ar-1100"
        // and "staff-ar-420" would otherwise share one name.
        const QString name = QStringLiteral("staff-%1-%2").arg(QString::fromLatin1(tag)).arg(size.width());
        EXPECT_FALSE(tarlex::testing::saveScreenGrab(shown.window, name).isEmpty());
    }
}

} // namespace

} // namespace staff_screen_test
