// A sample shop of each trade walked page by page in each language: every page is opened in the
// language the device spoke before and the language is switched while it is open, as the user
// menu, the lock screen or the settings do; then what the window shows is looked at in both
// window sizes a shop's screen has, and grabs are left for a person to look at.

#include "data/repositories/setup_authority.h"
#include "journey.h"
#include "seen_texts.h"

#include "app_state/preferences/preferences.h"
#include "app_state/router/location.h"
#include "app_state/router/route_table.h"
#include "app_state/router/router.h"
#include "core/format/datetime.h"
#include "core/security/pin_hash.h"
#include "data/db/app_database.h"
#include "data/db/table_access.h"
#include "data/demo/demo_assets.h"
#include "data/demo/demo_seeder.h"
#include "data/providers/coupon_repository_provider.h"
#include "data/providers/data_providers.h"
#include "data/providers/kv_repository_provider.h"
#include "data/providers/order_repository_provider.h"
#include "data/providers/promotion_repository_provider.h"
#include "data/providers/reservation_repository_provider.h"
#include "data/providers/store_repository_provider.h"
#include "data/repositories/coupon_repository.h"
#include "data/repositories/kv_repository.h"
#include "data/repositories/onboarding_repository.h"
#include "data/repositories/order_repository.h"
#include "data/repositories/promotion_repository.h"
#include "data/repositories/repo_support.h"
#include "data/repositories/reservation_repository.h"
#include "data/repositories/store_repository.h"
#include "host/app_root.h"
#include "host/program.h"
#include "support/event_loop.h"
#include "support/screen_grab.h"
#include "support/settled.h"
#include "support/test_paths.h"
#include "ui/catalogue.h"
#include "ui/controls/adaptive_sheet.h"
#include "ui/controls/notices.h"
#include "ui/controls/pin_pad.h"
#include "ui/motion.h"

#include <QApplication>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QTest>

#include <algorithm>
#include <functional>
#include <string_view>
#include <tuple>

namespace language_switch_walk_test {

namespace {

using namespace tarlex;
using journey::SeenTextAudit;

// The language a device spoke before each language is chosen: a switch of direction for
// most, and one within each direction.
QString previousOf(const QString& language)
{
    if (language == u"ar")
        return QStringLiteral("ckb");
    if (language == u"ckb" || language == u"kmr")
        return QStringLiteral("de");
    if (language == u"en")
        return QStringLiteral("ar");
    return QStringLiteral("en");
}

const QString kOwnerPin = QStringLiteral("6058");
const QString kManagerPin = QStringLiteral("2947");

class LanguageSwitchWalk : public journey::Journey,
                           public ::testing::WithParamInterface<std::tuple<const char*, const char*>> {
protected:
    QString language() const { return QString::fromLatin1(std::get<0>(GetParam())); }
    QString trade() const { return QString::fromLatin1(std::get<1>(GetParam())); }
    QString previous() const { return m_from.isEmpty() ? previousOf(language()) : m_from; }
    bool grabs() const { return language() == u"ar" || language() == u"ckb" || language() == u"de"; }

    // The trade's sample shop, its names in Arabic, on a device set to the previous language.
    void seedShop()
    {
        state::ProviderContainer seeder({ databasePathProvider.overrideWithValue(databasePath()),
                                            appClockProvider.overrideWithValue(journey::journeyClock()) },
            { .scheduler = [](std::function<void()>) {} });
        std::optional<DemoSeedResult> made;
        seedDemo(
            seeder.read(appDatabaseProvider), trade(), loadDemoCatalogAsset(),
            [](const QString& pin, std::function<void(std::optional<QString>)> done) { done(PinHash::hash(pin)); },
            std::nullopt, QStringLiteral("ar"), seeder.read(appClockProvider),
            [&](std::optional<DemoSeedResult> result, std::exception_ptr) { made = result; });
        ASSERT_TRUE(made && made->seeded) << "the sample shop is made";
        KvRepository& kv = *seeder.read(kvRepositoryProvider);
        // A sample shop runs in demo mode (its members' PINs are the demo's own); its contact
        // was asked for already.
        kv.write(QStringLiteral("demo.businessType"), trade());
        kv.write(QStringLiteral("demo.contactAsked"), QStringLiteral("1"));
        kv.identity().appMode().set(QStringLiteral("demo"));
        kv.preferences().locale().set(previous());
        finishStartGuide(kv, journey::journeyNow());
    }

    QString firstId(const QString& sql) const { return scalar(sql).toString(); }

    // The names the shop gave its own things.
    QStringList shopNames() const
    {
        QStringList names;
        for (const char* table :
            { "stores", "members", "customers", "customer_statuses", "employees", "expense_categories" })
            names += scalar(QStringLiteral("SELECT group_concat(name, char(31)) FROM %1").arg(QLatin1String(table)))
                         .toString()
                         .split(QChar(31), Qt::SkipEmptyParts);
        // What the staff wrote themselves: a void's reason, a ledger entry's note (the walk voids
        // a sale for the German reason "Kunde", which stands in the customer's ledger when the
        // sale was on credit).
        for (const char* written : { "SELECT group_concat(void_reason, char(31)) FROM order_voids",
                 "SELECT group_concat(note, char(31)) FROM customer_ledger_entries" })
            names += scalar(QString::fromLatin1(written)).toString().split(QChar(31), Qt::SkipEmptyParts);
        // The products' names in every language they were given in.
        names += scalar(
            QStringLiteral("SELECT group_concat(value, char(31)) FROM products, json_each(products.name_i18n)"))
                     .toString()
                     .split(QChar(31), Qt::SkipEmptyParts);
        return names;
    }

    // The owner signs in on the lock screen by name and PIN.
    void unlockOwner() { unlockMember(QStringLiteral("OWNER"), kOwnerPin); }
    // The sample shop's member of the role signs in on the lock screen by name and PIN.
    void unlockMember(const QString& role, const QString& pin)
    {
        ASSERT_TRUE(reach(QStringLiteral("/lock"))) << "at " << location().toStdString();
        // The lock screen may show while the program still writes its file at its start; the
        // member's id is waited for until the file answers, never read once and taken as none.
        QString member;
        test::processEventsUntil(
            [&] {
                member = firstId(
                    QStringLiteral("SELECT user_id FROM members WHERE role_key = '%1' AND is_active = 1 LIMIT 1")
                        .arg(role));
                return !member.isEmpty();
            },
            20000);
        // Without the member's id no tile is ever found and the whole wait below runs out.
        ASSERT_FALSE(member.isEmpty()) << "the shop's active " << role.toStdString() << " is read";
        // Under a loaded machine the lock screen may take a while to list the members and may
        // still be placing their tiles when the first click comes; the digits go to the PIN pad
        // once it has the keys, a moment after the tile was clicked. The tile is clicked again
        // while no pad has them; the digits are typed even then, into the window, which sends
        // them where its focus is.
        const QString tileName = QStringLiteral("lock-member-") + member;
        const auto padHasTheKeys = [] {
            for (QWidget* up = QApplication::focusWidget(); up != nullptr; up = up->parentWidget())
                if (dynamic_cast<ui::PinPad*>(up) != nullptr)
                    return true;
            return false;
        };
        for (int attempt = 0; attempt < 3; ++attempt) {
            if (QWidget* tile = find(tileName, 10000))
                clickAt(*tile);
            settle();
            if (test::processEventsUntil(padHasTheKeys, 10000))
                break;
        }
        type(pin);
        if (location().startsWith(QStringLiteral("/lock")))
            key(Qt::Key_Return);
        // The PIN's check is a memory-hard hash: with many walks side by side it can take long.
        const bool in
            = test::processEventsUntil([&] { return !location().startsWith(QStringLiteral("/lock")); }, 60000);
        ASSERT_TRUE(in) << role.toStdString() << " is signed in; " << lockScreenSeen(tileName).toStdString();
    }

    // What the lock screen shows and where the keys go, for a sign-in that did not happen.
    QString lockScreenSeen(const QString& tileName) const
    {
        QStringList seen;
        int tiles = 0;
        bool tile = false;
        for (QWidget* widget : window().findChildren<QWidget*>()) {
            if (!widget->isVisible())
                continue;
            const QString name = widget->objectName();
            if (name.startsWith(QStringLiteral("lock-member-")) && name != QStringLiteral("lock-member-name")) {
                ++tiles;
                tile = tile || name == tileName;
            }
            if (const auto* pad = qobject_cast<ui::PinPad*>(widget))
                seen << QStringLiteral("pad %1 with %2 digits%3")
                            .arg(name)
                            .arg(pad->entry().size())
                            .arg(pad->busy() ? QStringLiteral(", checking") : QString());
            if (name == u"pin-pause" || name == u"lock-nobody")
                seen << name;
            if (const auto* error = qobject_cast<QLabel*>(widget);
                error && name == u"pin-error" && !error->text().isEmpty())
                seen << QStringLiteral("the pad says \"%1\"").arg(error->accessibleName());
        }
        seen.prepend(QStringLiteral("%1 tiles, %2 %3")
                         .arg(tiles)
                         .arg(tileName, tile ? QStringLiteral("among them") : QStringLiteral("not")));
        const QWidget* focus = QApplication::focusWidget();
        const QWidget* active = QApplication::activeWindow();
        seen << QStringLiteral("focus on %1 %2")
                    .arg(focus ? QString::fromLatin1(focus->metaObject()->className()) : QStringLiteral("nothing"),
                        focus ? focus->objectName() : QString());
        seen << QStringLiteral("active window %1")
                    .arg(active ? QString::fromLatin1(active->metaObject()->className()) : QStringLiteral("none"));
        seen << QStringLiteral("at ") + location();
        return seen.join(QStringLiteral("; "));
    }

    // What the sample shop lacks for some pages: a voided sale, an offer on one product and a
    // coupon with one code, written by the program's own repositories as the owner.
    void addShopExtras()
    {
        const QString order = firstId(QStringLiteral("SELECT id FROM orders ORDER BY created_at DESC LIMIT 1"));
        if (!order.isEmpty())
            container().read(orderRepositoryProvider)->voidOrder(order, std::nullopt, QStringLiteral("Kunde"));
        PromotionDraft offer;
        offer.kindKey = QStringLiteral("percent");
        offer.percent = 10;
        offer.productIds = { firstId(
            QStringLiteral("SELECT id FROM products WHERE deleted_at IS NULL ORDER BY name_search LIMIT 1")) };
        container().read(promotionRepositoryProvider)->save(offer);
        PromotionDraft coupon;
        coupon.requiresCode = true;
        coupon.targetKey = QStringLiteral("invoice");
        coupon.kindKey = QStringLiteral("percent");
        coupon.percent = 5;
        const QString couponId = container().read(promotionRepositoryProvider)->save(coupon);
        container().read(couponRepositoryProvider)->addSharedCode(couponId, QStringLiteral("EID2027"));
        test::drainEvents();
    }

    // Switches the language as the settings do, and waits until the window speaks it.
    void speak(const QString& code)
    {
        container().read(app_state::preferencesProvider)->setLocale(code);
        ASSERT_TRUE(test::processEventsUntil([&] { return ui::catalogueOf(&window()).localeName() == code; }, 5000))
            << "the window speaks " << code.toStdString();
        settle();
    }
    // Waits until the window has come to rest after the last step: the page built, its data
    // read and laid out, a switch's new texts in place; fails when it never does.
    void settle()
    {
        EXPECT_TRUE(test::waitUntilSettled([this] { return location() + test::windowsShape(); },
            &container().read(appDatabaseProvider)->db().watches()))
            << "the window never comes to rest at " << location().toStdString();
    }

    // The page's location with the sample shop's ids in place of its parameters; none when the
    // shop has nothing to show there.
    QString concrete(const QString& pattern) const
    {
        static const std::pair<const char*, const char*> ids[] = {
            { "/orders/:id", "SELECT order_id FROM order_voids LIMIT 1" },
            { "/products/offers/:id/codes", "SELECT promotion_id FROM promotion_codes LIMIT 1" },
            { "/products/offers/:id", "SELECT id FROM promotions WHERE requires_code = 0 LIMIT 1" },
            { "/products/:id", "SELECT id FROM products WHERE deleted_at IS NULL ORDER BY name_search LIMIT 1" },
            { "/products/:id/edit", "SELECT id FROM products WHERE deleted_at IS NULL ORDER BY name_search LIMIT 1" },
            { "/products/:id/history",
                "SELECT id FROM products WHERE deleted_at IS NULL ORDER BY name_search LIMIT 1" },
            { "/customers/:id", "SELECT id FROM customers ORDER BY name LIMIT 1" },
            { "/shifts/:id", "SELECT id FROM cashier_shifts ORDER BY opened_at DESC LIMIT 1" },
            { "/payroll/:id", "SELECT id FROM employees ORDER BY name LIMIT 1" },
            { "/payroll/payout/:id", "SELECT id FROM salary_payouts LIMIT 1" },
        };
        if (!pattern.contains(u':'))
            return pattern;
        for (const auto& [route, sql] : ids) {
            if (pattern != QLatin1String(route))
                continue;
            const QString id = firstId(QString::fromLatin1(sql));
            if (id.isEmpty())
                return {};
            QString path = pattern;
            return path.replace(QStringLiteral(":id"), id);
        }
        return {};
    }

    // The pages this case walks: those of its trade, and its share of the pages every trade has.
    QStringList pages() const
    {
        static const QStringList skipped { QStringLiteral("/"), QStringLiteral("/start"), QStringLiteral("/welcome"),
            QStringLiteral("/setup/cloud"), QStringLiteral("/setup/store"), QStringLiteral("/lock"),
            QStringLiteral("/demo-start"), QStringLiteral("/demo/contact"), QStringLiteral("/start-guide"),
            QStringLiteral("/styleguide") };
        static const QStringList restaurant { QStringLiteral("/tables"), QStringLiteral("/tables/reservations") };
        static const QStringList pharmacy { QStringLiteral("/expiry") };
        static const QStringList trades { QStringLiteral("SUPERMARKET"), QStringLiteral("RESTAURANT"),
            QStringLiteral("PHARMACY") };
        QStringList out;
        int shared = 0;
        for (const app_state::RouteEntry& entry : app_state::routeTable()) {
            const QString& pattern = entry.pattern;
            if (skipped.contains(pattern))
                continue;
            if (restaurant.contains(pattern)) {
                if (trade() == u"RESTAURANT")
                    out.push_back(pattern);
                continue;
            }
            if (pharmacy.contains(pattern)) {
                if (trade() == u"PHARMACY")
                    out.push_back(pattern);
                continue;
            }
            // The till and the product list read differently in each trade.
            if (pattern == u"/pos" || pattern == u"/products" || pattern == u"/home"
                || shared++ % trades.size() == trades.indexOf(trade()))
                out.push_back(pattern);
        }
        return out;
    }

    // Looks at the window in both sizes.
    void look(SeenTextAudit& audit, const QString& step)
    {
        closeNotices();
        audit.check(window(), step + QStringLiteral("@1280"));
        if (grabs())
            tarlex::testing::saveScreenGrab(
                window(), QStringLiteral("language_switch_%1_%2_%3").arg(language(), trade().toLower(), step));
        window().resize(1440, 900);
        settle();
        audit.check(window(), step + QStringLiteral("@1440"));
        window().resize(1280, 800);
        settle();
    }
    // The lock screen switches through its own language sheet.
    void switchOnTheLockScreen(SeenTextAudit& audit, const QString& step)
    {
        settle();
        click(QStringLiteral("lock-language"));
        click(QStringLiteral("language-") + language());
        settle();
        look(audit, step);
    }
    // The findings, all of them also in a file beside the grabs.
    void report(const SeenTextAudit& audit, const QString& name = QStringLiteral("language_switch"))
    {
        QFile out(tarlex::testing::testOutputDir()
            + QStringLiteral("/%1_%2_%3.txt").arg(name, language(), trade().toLower()));
        if (out.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            out.write(audit.findings().join(u'\n').toUtf8());
            out.write("\n\nTo look at (direction, faces):\n");
            out.write(audit.notes().join(u'\n').toUtf8());
        }
        EXPECT_TRUE(audit.findings().isEmpty()) << audit.findings().size() << " findings:\n"
                                                << audit.report().toStdString();
        // A value out of its direction or Arabic letters in a Latin face are seen as surely.
        EXPECT_TRUE(audit.notes().isEmpty()) << audit.notes().size() << " to look at:\n"
                                             << audit.notes().join(u'\n').toStdString();
    }
    void closeNotices()
    {
        // A notice of the moment before stands over the page for a few seconds; it is not the
        // page's own text.
    }
    void hideNotices()
    {
        ui::hideNotice(&window());
        settle();
    }
    void closeSheets()
    {
        for (ui::AdaptiveSheet* sheet : window().findChildren<ui::AdaptiveSheet*>())
            sheet->close();
        settle();
    }

    // The language the device spoke before, when a case wants another than previousOf's.
    QString m_from;
};

TEST_P(LanguageSwitchWalk, EveryPageFollowsALanguageSwitchWhileItIsOpen)
{
    seedShop();
    start();
    ui::setReduceMotion(window(), true);
    ASSERT_TRUE(reach(QStringLiteral("/lock"))) << "at " << location().toStdString();

    SeenTextAudit audit(language(), previous());
    audit.ownNames(shopNames());
    switchOnTheLockScreen(audit, QStringLiteral("lock"));
    unlockOwner();
    addShopExtras();
    audit.ownNames(shopNames());

    for (const QString& pattern : pages()) {
        const QString path = concrete(pattern);
        if (path.isEmpty())
            continue;
        speak(previous());
        go(path);
        settle();
        if (app_state::Location::parse(location()).path() != path)
            continue; // the shop does not offer it (another trade's page, a cloud page)
        speak(language());
        look(audit, QString(pattern).replace(u'/', u'_').replace(u':', QString()));
        closeSheets();
    }
    report(audit);
}

// The sheets and notices a shop reaches from its pages, each opened in the language the device
// spoke before and left open over the switch.
class SheetLanguageSwitchWalk : public LanguageSwitchWalk {
protected:
    struct Opener {
        const char* step;
        const char* page;
        // Opens it as a user does, in the texts of the language shown now.
        std::function<void(const AppLocalizations&)> open;
        // What it leaves open is a notice (any sheet on the way has closed).
        bool notice = false;
    };

    bool sheetOpen() const
    {
        for (const ui::AdaptiveSheet* sheet : window().findChildren<ui::AdaptiveSheet*>())
            if (sheet->isVisible())
                return true;
        return find(QStringLiteral("confirm-dialog-overlay"), 0) != nullptr;
    }
    bool noticeShown() const { return find(QStringLiteral("notice-layer"), 0) != nullptr; }

    // A product of the sample shop in the till's cart, scanned by its barcode.
    void fillCart()
    {
        const QString code = firstId(QStringLiteral("SELECT barcode FROM products WHERE deleted_at IS NULL AND "
                                                    "barcode <> '' ORDER BY name_search LIMIT 1"));
        ASSERT_FALSE(code.isEmpty()) << "a product with a barcode";
        ASSERT_NE(find(QStringLiteral("pos-search")), nullptr);
        const QString before = cartCount();
        click(QStringLiteral("pos-search"));
        type(code, journey::kScannerGapMs);
        key(Qt::Key_Return);
        // The line is in the cart before anything goes on with it: a pay pressed on an empty
        // cart opens nothing.
        ASSERT_TRUE(test::processEventsUntil([&] { return cartCount() != before; }, 10000))
            << "the scan added the product; the cart says " << cartCount().toStdString();
        settle();
    }

    // The sample shop started and the owner signed in, with motion reduced.
    void startAsOwner()
    {
        seedShop();
        start();
        ui::setReduceMotion(window(), true);
        unlockOwner();
    }

    // Opens each in the previous language, switches while it is open and looks at it.
    void walkSheets(SeenTextAudit& audit, const std::vector<Opener>& which)
    {
        for (const Opener& opener : which) {
            const QString step = QString::fromLatin1(opener.step);
            speak(previous());
            go(QString::fromLatin1(opener.page));
            settle();
            ASSERT_EQ(app_state::Location::parse(location()).path(), QString::fromLatin1(opener.page));
            opener.open(ui::catalogueOf(&window()));
            const bool opened = test::processEventsUntil(
                [&] { return opener.notice ? noticeShown() && !sheetOpen() : sheetOpen(); }, 5000);
            EXPECT_TRUE(opened) << step.toStdString() << ": nothing opened";
            if (!opened)
                continue;
            settle();
            speak(language());
            look(audit, QStringLiteral("sheet_") + step);
            closeSheets();
            hideNotices();
        }
    }

    std::vector<Opener> openers()
    {
        return {
            { "staff_add", "/staff", [this](const AppLocalizations& t) { clickText(t.staffAdd()); } },
            { "customers_add", "/customers", [this](const AppLocalizations& t) { clickText(t.customersAdd()); } },
            { "expense_categories", "/expenses",
                [this](const AppLocalizations&) { click(QStringLiteral("manage-categories")); } },
            { "units_new", "/settings/units", [this](const AppLocalizations& t) { clickText(t.unitSettingsNew()); } },
            { "orders_range", "/orders",
                [this](const AppLocalizations&) { click(QStringLiteral("orders-range-custom")); } },
            { "till_pay", "/pos",
                [this](const AppLocalizations&) {
                    fillCart();
                    click(QStringLiteral("pos-pay"));
                } },
            // A notice with a value and an action: the customer just made.
            { "customer_created_notice", "/customers",
                [this](const AppLocalizations& t) {
                    clickText(t.customersAdd());
                    ASSERT_NE(find(QStringLiteral("form-name")), nullptr);
                    click(QStringLiteral("form-name"));
                    type(QStringLiteral("Karwan Aziz"));
                    click(QStringLiteral("form-save"));
                },
                true },
        };
    }
};

TEST_P(SheetLanguageSwitchWalk, EveryOpenSheetAndNoticeFollowsALanguageSwitch)
{
    startAsOwner();
    SeenTextAudit audit(language(), previous());
    audit.ownNames(shopNames());
    audit.lookAtValues();
    walkSheets(audit, openers());
    report(audit, QStringLiteral("language_switch_sheets"));
}

// The amounts and dates a sheet worked out, looked at after a switch from a language of the
// other direction (English to Arabic, German to Kurdish): the payment sheet with a cart, and
// the receipts' date range with its days.
TEST_P(SheetLanguageSwitchWalk, AmountsAndDatesInAnOpenSheetFollowASwitch)
{
    static const std::pair<const char*, const char*> from[]
        = { { "ar", "en" }, { "ckb", "de" }, { "kmr", "en" }, { "en", "ckb" }, { "de", "ar" } };
    for (const auto& [to, before] : from)
        if (language() == QLatin1String(to))
            m_from = QString::fromLatin1(before);
    startAsOwner();
    SeenTextAudit audit(language(), previous());
    audit.ownNames(shopNames());
    audit.lookAtValues();
    std::vector<Opener> valued;
    for (const Opener& opener : openers())
        if (opener.step == std::string_view("till_pay") || opener.step == std::string_view("orders_range"))
            valued.push_back(opener);
    ASSERT_EQ(valued.size(), 2u);
    walkSheets(audit, valued);
    report(audit, QStringLiteral("language_switch_values"));
}

// Controls of a sheet that draw a text of their own rather than a label's (a choice pill, a
// status row, a category row, a printer tile): after a switch each looks exactly as it does in
// the same sheet opened in the new language.
TEST_P(SheetLanguageSwitchWalk, ControlsThatDrawTheirOwnTextFollowASwitch)
{
    startAsOwner();
    const QString customer = firstId(QStringLiteral("SELECT id FROM customers ORDER BY name LIMIT 1"));
    ASSERT_FALSE(customer.isEmpty());
    struct Drawn {
        const char* kind;
        QString page;
        std::function<void()> open;
        const char* control;
    };
    const Drawn drawn[] = {
        { "choice pill", QStringLiteral("/customers"), [this] { clickText(ui::catalogueOf(&window()).customersAdd()); },
            "form-status-none" },
        { "status row", QStringLiteral("/customers/") + customer, [this] { click(QStringLiteral("detail-status")); },
            "status-option-none" },
        { "category row", QStringLiteral("/labels"), [this] { click(QStringLiteral("label-filter-category")); },
            "category-all" },
        { "printer tile", QStringLiteral("/settings/printer"),
            [this] { clickText(ui::catalogueOf(&window()).printingAdd()); }, "printer-type-receipt" },
    };
    for (const Drawn& one : drawn) {
        const QString control = QString::fromLatin1(one.control);
        // The control as it shows; at the size given, when the sheet around it gives it another
        // width (what the sheet does with its room is not the control's).
        const auto lookAt = [&](QSize size = {}) -> QImage {
            go(one.page);
            settle();
            one.open();
            QWidget* shown = find(control, 5000);
            if (!shown)
                return {};
            settle();
            if (size.isValid() && shown->size() != size)
                shown->resize(size);
            return shown->grab().toImage();
        };
        speak(previous());
        if (lookAt().isNull()) {
            ADD_FAILURE() << one.kind << ": " << one.control << " never showed";
            closeSheets();
            continue;
        }
        speak(language());
        // The window is made smaller and larger again, as a shop's screen may be: whatever
        // the control makes of its room is made again too.
        window().resize(1024, 768);
        settle();
        window().resize(1280, 800);
        settle();
        QWidget* switched = find(control, 2000);
        ASSERT_NE(switched, nullptr) << one.kind;
        const QImage afterSwitch = switched->grab().toImage();
        const QSize room = switched->size();
        closeSheets();
        const QImage builtNew = lookAt(room);
        closeSheets();
        const bool same = afterSwitch == builtNew;
        EXPECT_TRUE(same) << one.kind << " (" << one.control << ") does not look as it does when opened in "
                          << language().toStdString() << " after a switch from " << previous().toStdString();
        if (!same) {
            const QString name = QStringLiteral("drawn_text_%1_%2").arg(language(), control);
            afterSwitch.save(tarlex::testing::testOutputDir() + u'/' + name + QStringLiteral("_switched.png"));
            builtNew.save(tarlex::testing::testOutputDir() + u'/' + name + QStringLiteral("_opened.png"));
        }
    }
}

// States the page walk does not reach: the lock screen with two staff, the till with a cart
// while no shift is open and while one is, each looked at after a switch in both sizes.
TEST_P(SheetLanguageSwitchWalk, TheTillAndTheLockScreenFitInTheirOtherStates)
{
    seedShop();
    {
        // One of the sample shop's cashiers has left: two staff remain.
        state::ProviderContainer seeder({ databasePathProvider.overrideWithValue(databasePath()),
                                            appClockProvider.overrideWithValue(journey::journeyClock()) },
            { .scheduler = [](std::function<void()>) {} });
        StoreRepository& store = *seeder.read(storeRepositoryProvider);
        const QString leaving = firstId(
            QStringLiteral("SELECT user_id FROM members WHERE role_key = 'CASHIER' AND is_active = 1 LIMIT 1"));
        ASSERT_FALSE(leaving.isEmpty());
        const std::optional<MemberRow> row = store.member(leaving);
        ASSERT_TRUE(row.has_value());
        MembersCompanion gone;
        gone.userId = leaving;
        gone.storeId = row->storeId;
        gone.name = row->name;
        gone.roleKey = row->roleKey;
        gone.isActive = false;
        gone.updatedAt = journey::journeyNow();
        store.upsertMember(gone, SetupAuthority::actor());
    }
    ASSERT_EQ(scalar(QStringLiteral("SELECT count(*) FROM members WHERE is_active = 1")).toLongLong(), 2);
    start();
    ui::setReduceMotion(window(), true);
    ASSERT_TRUE(reach(QStringLiteral("/lock"))) << "at " << location().toStdString();
    SeenTextAudit audit(language(), previous());
    audit.ownNames(shopNames());
    switchOnTheLockScreen(audit, QStringLiteral("lock_two_staff"));
    unlockOwner();

    switchShiftsOn();

    speak(previous());
    go(QStringLiteral("/pos"));
    ASSERT_TRUE(reach(QStringLiteral("/pos")));
    settle();
    fillCart();
    speak(language());
    look(audit, QStringLiteral("till_cart_no_shift"));

    // The chip opens the shift with its sheet; the cart stays.
    click(QStringLiteral("pos-shift-chip"));
    ASSERT_NE(find(QStringLiteral("open-shift-sheet")), nullptr);
    click(QStringLiteral("shift-open-submit"));
    ASSERT_TRUE(test::processEventsUntil(
        [&] {
            return scalar(QStringLiteral("SELECT count(*) FROM cashier_shifts WHERE closed_at IS NULL")).toLongLong()
                == 1;
        },
        10000))
        << "the shift is open";
    settle();
    speak(previous());
    speak(language());
    look(audit, QStringLiteral("till_cart_shift_open"));
    report(audit, QStringLiteral("language_switch_states"));
}

INSTANTIATE_TEST_SUITE_P(Languages, SheetLanguageSwitchWalk,
    ::testing::Combine(::testing::Values("ar", "ckb", "kmr", "en", "de"), ::testing::Values("SUPERMARKET")),
    [](const ::testing::TestParamInfo<std::tuple<const char*, const char*>>& info) {
        return std::string(std::get<0>(info.param));
    });

INSTANTIATE_TEST_SUITE_P(Languages, LanguageSwitchWalk,
    ::testing::Combine(
        ::testing::Values("ar", "ckb", "kmr", "en", "de"), ::testing::Values("SUPERMARKET", "RESTAURANT", "PHARMACY")),
    [](const ::testing::TestParamInfo<std::tuple<const char*, const char*>>& info) {
        return std::string(std::get<0>(info.param)) + "_" + std::string(std::get<1>(info.param));
    });

// A restaurant's table at the till: the cart's main button says what it does with the table.
class TableLanguageSwitchWalk : public SheetLanguageSwitchWalk { };

TEST_P(TableLanguageSwitchWalk, TheTablesCartFitsAfterASwitch)
{
    seedShop();
    start();
    ui::setReduceMotion(window(), true);
    unlockOwner();
    SeenTextAudit audit(language(), previous());
    audit.ownNames(shopNames());
    speak(previous());
    go(QStringLiteral("/tables"));
    ASSERT_TRUE(reach(QStringLiteral("/tables")));
    settle();
    const QString table = firstId(QStringLiteral("SELECT id FROM restaurant_tables ORDER BY name LIMIT 1"));
    ASSERT_FALSE(table.isEmpty());
    click(QStringLiteral("plan-table-") + table);
    QWidget* atTill = find(QStringLiteral("table-order-at-till"), 3000);
    if (!atTill)
        atTill = find(QStringLiteral("open-in-till"), 3000);
    ASSERT_NE(atTill, nullptr) << "the table's sheet leads to the till";
    clickAt(*atTill);
    ASSERT_TRUE(reach(QStringLiteral("/pos")));
    settle();
    fillCart();
    speak(language());
    look(audit, QStringLiteral("till_table_cart"));
    report(audit, QStringLiteral("language_switch_table"));
}

// A booked table's card on the reservations page, and the owner's approval that a manager's
// void asks for: the card's buttons and the PIN pad in full after a switch, in both sizes.
TEST_P(TableLanguageSwitchWalk, TheReservationCardAndTheApprovalPadFitAfterASwitch)
{
    seedShop();
    start();
    ui::setReduceMotion(window(), true);
    unlockMember(QStringLiteral("MANAGER"), kManagerPin);
    SeenTextAudit audit(language(), previous());
    audit.ownNames(shopNames());

    const QString order = firstId(QStringLiteral(
        "SELECT id FROM orders WHERE id NOT IN (SELECT order_id FROM order_voids) ORDER BY created_at DESC LIMIT 1"));
    ASSERT_FALSE(order.isEmpty()) << "a sale to void";
    speak(previous());
    go(QStringLiteral("/orders/") + order);
    ASSERT_TRUE(reach(QStringLiteral("/orders/") + order));
    settle();
    click(QStringLiteral("order-void"));
    ASSERT_NE(find(QStringLiteral("void-reason")), nullptr);
    click(QStringLiteral("void-reason"));
    type(QStringLiteral("Guest returned two plates, the receipt was printed twice by mistake"));
    click(QStringLiteral("void-next"));
    ASSERT_NE(find(QStringLiteral("void-pin"), 5000), nullptr) << "the owner's PIN pad";
    settle();
    speak(language());
    look(audit, QStringLiteral("void_approval_pad"));
    closeSheets();

    // The shop takes bookings; one for a table later today.
    {
        AppDatabase& app = *container().read(appDatabaseProvider);
        StoresCompanion change;
        change.reservationsEnabled = true;
        update(app.db(), app.stores(), change, QString(), {});
    }
    ReservationDraft booking;
    booking.tableId = firstId(QStringLiteral("SELECT id FROM restaurant_tables ORDER BY name LIMIT 1"));
    booking.guestName = QStringLiteral("Karwan Aziz");
    booking.partySize = 4;
    // Later on the shop's own day, which the page shows: an hour on, or nearer its end when
    // the shop's midnight comes sooner (the machine's clock may stand in another zone).
    const QDateTime now = journey::journeyNow();
    const ZoneSetting zone = firstId(QStringLiteral("SELECT timezone FROM stores LIMIT 1"));
    const QDateTime dayEnds = endOfStoreDay(storeDayKey(now, zone), zone);
    booking.startsAt = std::min(now.addSecs(3600), std::max(now, dayEnds.addSecs(-60)));
    booking.phone = QStringLiteral("0750 123 4567");
    const QString reservation = container().read(reservationRepositoryProvider)->save(booking, std::nullopt).id;
    test::drainEvents();
    audit.ownNames({ booking.guestName });
    speak(previous());
    go(QStringLiteral("/tables/reservations"));
    ASSERT_TRUE(reach(QStringLiteral("/tables/reservations")));
    settle();
    ASSERT_NE(find(QStringLiteral("reservation-seated-") + reservation, 3000), nullptr) << "the booking's card";
    speak(language());
    ASSERT_NE(find(QStringLiteral("reservation-noshow-") + reservation, 3000), nullptr) << "the card after the switch";
    look(audit, QStringLiteral("reservation_card"));
    report(audit, QStringLiteral("language_switch_card_pad"));
}

INSTANTIATE_TEST_SUITE_P(Languages, TableLanguageSwitchWalk,
    ::testing::Combine(::testing::Values("ar", "ckb", "kmr", "en", "de"), ::testing::Values("RESTAURANT")),
    [](const ::testing::TestParamInfo<std::tuple<const char*, const char*>>& info) {
        return std::string(std::get<0>(info.param));
    });

} // namespace

} // namespace language_switch_walk_test
