/*
 * Checks which entries the shell offers, how they are labelled, which one is selected for a path,
 * and when the lock shortcut fires. The entry tests hand shellEntriesFor a small access function
 * of their own, so the results rest on the conditions written here. The selection test works on a
 * hand-made list, and its expected numbers are positions in that list. Only the last test needs a
 * window, to see the shortcut catch keys on their way to a text field.
 */
#include "core/rbac/permissions.h"
#include "features/shell/state/shell_entries.h"
#include "features/shell/view/lock_shortcut.h"
#include "l10n/app_locale.h"
#include "l10n/gen/app_localizations.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QTest>

#include <QApplication>

#include <gtest/gtest.h>

namespace shell_controls_test {

namespace {

using namespace tarlex;
using namespace tarlex::shell;

// The last two fields stay 0 and empty, because the selection test compares only positions found
// by id and path.
ShellEntry entry(const char* id, const char* path)
{
    return { QString::fromLatin1(id), QString::fromLatin1(path), 0, QString() };
}

// A stand-in for the route access rules with the conditions the shell's table names.
bool standInAccess(
    const QString& path, const RoleKey& role, const BusinessProfile& profile, const StoreFeatures& features)
{
    if (path == u"/pos") {
        return can(role, QStringLiteral("pos.checkout"));
    }
    if (path == u"/tables") {
        return profile.modules.tables;
    }
    if (path == u"/categories") {
        return can(role, QStringLiteral("product.write"));
    }
    if (path == u"/staff") {
        return can(role, QStringLiteral("staff.manage"));
    }
    // Covers the customers page only. With customers switched off, the entry can still be offered
    // with /expenses or /payroll as its path, and those are not refused here.
    if (path == u"/customers") {
        return features.customersEnabled;
    }
    // Every other path is open, so when shifts or expiry is absent from a result, shellEntriesFor
    // itself has left it out.
    return true;
}

TEST(ShellEntries, OfferedByRoleProfileFeaturesAndFlags)
{
    // All three are switched off by name because the defaults differ: the row that passes an empty
    // set of features is expected to lead to /customers.
    const StoreFeatures none { .customersEnabled = false, .expensesEnabled = false, .payrollEnabled = false };
    struct Case {
        const char* name;
        // Filled by position in the rows: role, business profile, whether stock is dated, store
        // features, whether payroll is available on this device, and whether shifts are visible.
        ShellInputs inputs;
        QStringList ids;
        // Where the entry with the id customers leads, or empty if it is not offered. It goes to
        // the first tab that is on: customers comes before expenses, and payroll counts only where
        // the device has it.
        QString accountsPath;
    } cases[] = {
        { "a cashier in a plain shop, shifts hidden", { QStringLiteral("CASHIER"), {}, false, none, false, false },
            { "dashboard", "pos", "orders", "products", "reports", "settings" }, {} },
        { "the same with shifts visible", { QStringLiteral("CASHIER"), {}, false, none, false, true },
            { "dashboard", "pos", "orders", "products", "shifts", "reports", "settings" }, {} },
        { "an owner whose only tab is expenses",
            { QStringLiteral("OWNER"), {}, false,
                { .customersEnabled = false, .expensesEnabled = true, .payrollEnabled = false }, false, false },
            { "dashboard", "pos", "orders", "products", "categories", "customers", "reports", "staff", "settings" },
            QStringLiteral("/expenses") },
        { "only payroll, available on this device",
            { QStringLiteral("OWNER"), {}, false,
                { .customersEnabled = false, .expensesEnabled = false, .payrollEnabled = true }, true, false },
            { "dashboard", "pos", "orders", "products", "categories", "customers", "reports", "staff", "settings" },
            QStringLiteral("/payroll") },
        { "payroll switched on but not available here",
            { QStringLiteral("OWNER"), {}, false,
                { .customersEnabled = false, .expensesEnabled = false, .payrollEnabled = true }, false, false },
            { "dashboard", "pos", "orders", "products", "categories", "reports", "staff", "settings" }, {} },
        { "customers and expenses", { QStringLiteral("OWNER"), {}, false, {}, false, false },
            { "dashboard", "pos", "orders", "products", "categories", "customers", "reports", "staff", "settings" },
            QStringLiteral("/customers") },
        { "dated stock brings the expiry entry without the lots module",
            { QStringLiteral("CASHIER"), {}, true, none, false, false },
            { "dashboard", "pos", "orders", "products", "expiry", "reports", "settings" }, {} },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QStringList ids;
        QString accountsPath;
        for (const ShellEntry& e : shellEntriesFor(c.inputs, standInAccess)) {
            ids << e.id;
            if (e.id == u"customers") {
                accountsPath = e.path;
            }
        }
        // Compares whole lists, so an entry in the wrong place fails just like a missing one.
        EXPECT_EQ(ids, c.ids);
        EXPECT_EQ(accountsPath, c.accountsPath);
    }
    BusinessProfile restaurant;
    restaurant.modules.tables = true;
    const auto withTables
        = shellEntriesFor({ QStringLiteral("CASHIER"), restaurant, false, none, false, false }, standInAccess);
    // Position 2 puts the tables right after the dashboard and the till.
    EXPECT_EQ(withTables.at(2).id, QStringLiteral("tables"));
}

TEST(ShellEntries, AccountsLabelFollowsTheAccountsKey)
{
    const AppLocalizations en = lookupAppLocalizations(AppLocale::fromTag(QStringLiteral("en")));
    // The path stays /customers throughout; the label changes only with the key passed in. Note
    // that the key staff gives "Payroll".
    const ShellEntry accounts { QStringLiteral("customers"), QStringLiteral("/customers"), 0xE1A4,
        QStringLiteral("shop") };
    EXPECT_EQ(accounts.label(en, QStringLiteral("accounts")), QStringLiteral("Accounts"));
    EXPECT_EQ(accounts.label(en, QStringLiteral("expenses")), QStringLiteral("Expenses"));
    EXPECT_EQ(accounts.label(en, QStringLiteral("staff")), QStringLiteral("Payroll"));
    EXPECT_EQ(accounts.label(en, QStringLiteral("customers")), QStringLiteral("Customers"));
    // The main group has no heading, which is expressed as an empty string.
    EXPECT_EQ(shellGroupLabel(en, QStringLiteral("main")), QString());
    EXPECT_EQ(shellGroupLabel(en, QStringLiteral("manage")), QStringLiteral("Manage"));
}

TEST(SelectedShellIndex, LongestPrefixAndTheAccountsArea)
{
    // The third entry has the path /expenses on purpose: /customers/c1 and /payroll match no path
    // in the list and must still give 2, as they belong to the same area.
    const std::vector<ShellEntry> entries { entry("dashboard", "/home"), entry("products", "/products"),
        entry("customers", "/expenses"), entry("settings", "/settings"), entry("sync", "/settings/sync") };
    // A prefix has to end at a whole segment, so /products/p1/edit gives 1 but /productsx gives
    // nothing. If several fit, the longest wins: /settings/sync/issues fits entries 3 and 4 and
    // gives 4, while /settings/about fits only 3.
    struct Case {
        const char* path;
        std::optional<int> index;
    } cases[] = {
        { "/home", 0 },
        { "/products/p1/edit", 1 },
        { "/productsx", std::nullopt },
        { "/customers/c1", 2 },
        { "/payroll", 2 },
        { "/expenses", 2 },
        { "/settings/sync/issues", 4 },
        { "/settings/about", 3 },
        { "/nowhere", std::nullopt },
        { "/labels", 1 }, // printing labels is part of the products, not of the home page
        { "/labels/print", 1 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(selectedShellIndex(entries, QString::fromLatin1(c.path)), c.index);
    }
}

// Exactly one of Ctrl and Meta has to be held, with no Shift or Alt. The keypad flag is ignored,
// and repeats from a held key do not count, so one long press locks once.
TEST(LockShortcut, ControlOrCommandLOnly)
{
    struct Case {
        const char* name;
        Qt::KeyboardModifiers modifiers;
        bool repeat;
        bool locks;
    } cases[] = {
        { "Ctrl+L", Qt::ControlModifier, false, true },
        { "Command+L", Qt::MetaModifier, false, true },
        { "Ctrl+L from the keypad flag", Qt::ControlModifier | Qt::KeypadModifier, false, true },
        { "Ctrl+Shift+L", Qt::ControlModifier | Qt::ShiftModifier, false, false },
        { "Alt+L", Qt::AltModifier, false, false },
        { "Ctrl+Meta+L", Qt::ControlModifier | Qt::MetaModifier, false, false },
        { "plain L", Qt::NoModifier, false, false },
        { "held Ctrl+L repeating", Qt::ControlModifier, true, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QKeyEvent event(QEvent::KeyPress, Qt::Key_L, c.modifiers, QStringLiteral("l"), c.repeat);
        EXPECT_EQ(isLockShortcut(event), c.locks);
    }
}

// The shortcut sees keys meant for a text field and keeps them from it.
TEST(LockShortcut, LocksWhileTypingInAField)
{
    QWidget window;
    auto* field = new QLineEdit(&window);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    field->setFocus();
    int locks = 0;
    {
        // Lives only inside this block, while the window and the field go on, so the key press
        // after the block shows what its destruction undoes.
        LockShortcut shortcut([&] { ++locks; }, &window);
        // Sent to the field itself, not to the window, so the shortcut has to catch a key meant
        // for another widget.
        QTest::keyClick(field, Qt::Key_L, Qt::ControlModifier);
        // Must add nothing, which is why the count below is 1 and not 2.
        QTest::keyClick(field, Qt::Key_L, Qt::AltModifier);
        EXPECT_EQ(locks, 1);
    }
    QTest::keyClick(field, Qt::Key_L, Qt::ControlModifier);
    EXPECT_EQ(locks, 1) << "gone with the shell";
}

} // namespace

} // namespace shell_controls_test
