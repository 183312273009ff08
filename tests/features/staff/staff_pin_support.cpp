/*
 * Builds a shown window over a seeded store and drives it with synthetic keys. The constructor
 * passes seedStaff and the provider overrides to the store, then gives the window its texts, theme
 * and reduced motion before showing it. Lookups for the sheet, the pad and the notice search the
 * live widget tree on each call, so a result describes that moment only. typePin relies on pad,
 * and pad falls back on sheet.
 */
#include "staff_pin_support.h"

#include "app_state/session/app_session.h"
#include "app_state/session/unlock.h"
#include "core/security/pin_hash.h"
#include "data/db/table_access.h"
#include "data/providers/data_providers.h"
#include "data/providers/kv_repository_provider.h"
#include "data/providers/store_repository_provider.h"
#include "features/staff/flow/staff_actions.h"
#include "l10n/app_locale.h"
#include "l10n/l10n.h"
#include "ui/controls/adaptive_sheet.h"
#include "ui/controls/notices.h"
#include "ui/controls/pin_pad.h"
#include "ui/motion.h"
#include "ui/theme_scope.h"

#include "support/event_loop.h"

#include <QApplication>
#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

namespace tarlex::test {

namespace {

// The result holds the hasher, the verifier and then the caller's overrides in their given order.
std::vector<state::Override> overrides(std::vector<state::Override> extra)
{
    std::vector<state::Override> all {
        staff::staffPinHasherProvider.overrideWithValue(staff::PinHasher(
            [](const QString& pin, std::function<void(std::optional<QString>)> done) { done(PinHash::hash(pin)); })),
        app_state::pinVerifierProvider.overrideWithValue(
            app_state::PinVerifier([](const QString& pin, const QString& hash, std::function<void(bool)> done) {
                done(PinHash::verify(pin, hash));
            })),
    };
    for (state::Override& o : extra)
        all.push_back(std::move(o));
    return all;
}

void seedStaff(AppDatabase& app)
{
    const QDateTime now = testing::seededStoreTime();
    struct Seed {
        const char* id;
        const char* name;
        const char* role;
        const char* pin;
    };
    // The null pin of "tap" selects the withoutPin branch; the other rows each store a hash of
    // their own four digits.
    for (const Seed& s : { Seed { "owner", "Nour", "OWNER", "2580" }, Seed { "manager", "Karim", "MANAGER", "3690" },
             Seed { "cashier", "Lina", "CASHIER", "1470" }, Seed { "tap", "Sami", "CASHIER", nullptr } }) {
        MembersCompanion row = MembersCompanion::insert(QString::fromLatin1(s.id), QStringLiteral("s1"),
            QString::fromUtf8(s.name), QString::fromLatin1(s.role), now);
        row.isActive = true;
        if (s.pin)
            row.pinHash = std::optional<QString>(PinHash::hash(QString::fromLatin1(s.pin)));
        else
            row.withoutPin = true;
        insert(app.db(), app.members(), row);
    }
}

} // namespace

StaffWindow::StaffWindow(const QString& appMode, std::vector<state::Override> extra)
    : m_store(nullptr, appMode.toLatin1().constData(), seedStaff, overrides(std::move(extra)))
{
    const AppLocale locale = AppLocale::fromTag(QStringLiteral("en"));
    new LocalizationScope(lookupAppLocalizations(locale), &m_window);
    applyTheme(m_window, ui::TarlexTheme::forLocale(ui::TarlexSurface::light, locale));
    ui::setReduceMotion(m_window, true);
    m_window.resize(1000, 800);
    m_window.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&m_window));
    // Qt gives keyboard focus only to widgets of the active window.
    QApplication::setActiveWindow(&m_window);
    drainEvents();
}

StaffWindow::~StaffWindow()
{
    // The widgets go before the container they read.
    for (QWidget* child : m_window.findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        delete child;
}

// The lookup result is dereferenced unchecked, so the id must exist in the store, as "owner" or
// "tap" does.
MemberRow StaffWindow::member(const QString& id)
{
    return *container().read(storeRepositoryProvider)->member(id);
}

// Unlocks straight from the stored row without asking for a PIN, so it works for "tap" too.
void StaffWindow::signIn(const QString& id)
{
    app_state::unlockMember(container(), member(id));
}

ui::AdaptiveSheet* StaffWindow::sheet()
{
    drainEvents();
    for (ui::AdaptiveSheet* sheet : m_window.findChildren<ui::AdaptiveSheet*>())
        if (sheet->isVisible())
            return sheet;
    return nullptr;
}

ui::PinPad* StaffWindow::pad(QWidget* root)
{
    // The open sheet's pad before any other (the lock screen has one of its own).
    QWidget* within = root ? root : sheet();
    // With neither a root nor an open sheet, the search covers the whole window.
    if (!within)
        within = &m_window;
    for (ui::PinPad* pad : within->findChildren<ui::PinPad*>())
        if (pad->isVisible())
            return pad;
    return nullptr;
}

void StaffWindow::typePin(const QString& digits)
{
    ui::PinPad* target = pad();
    // A failed assertion leaves only this helper; the calling test runs on.
    ASSERT_NE(target, nullptr);
    // Only ASCII digits map correctly: '7' minus '0' is 7, which gives Key_7.
    for (const QChar c : digits)
        QTest::keyClick(target, Qt::Key(Qt::Key_0 + (c.unicode() - u'0')));
    if (digits.size() < 6)
        QTest::keyClick(target, Qt::Key_Return);
    drainEvents();
}

// An empty result means either that no notice is shown or that it has no label named
// "notice-message".
QString StaffWindow::notice()
{
    drainEvents();
    QWidget* pill = ui::notice_detail::shownPill(m_window);
    if (!pill)
        return {};
    auto* label = pill->findChild<QLabel*>(QStringLiteral("notice-message"));
    return label ? label->text() : QString();
}

} // namespace tarlex::test
