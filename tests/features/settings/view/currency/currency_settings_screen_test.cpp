/*
 * Drives the currency settings screen, its add and rate sheets and the rate cards inside a real
 * test window backed by a database. Each test seeds that database, shows a widget, acts through
 * clicks, keys or direct method calls, and then calls settle() before looking widgets up by object
 * name. Results are checked twice where it matters: in what the widgets say and in the rows read
 * straight from the tables. Rates are stored in millionths, so 1310 typed on the keypad becomes
 * 1'310'000'000 in a row. One test leaves the screen out and calls the repositories directly as a
 * cashier.
 */
#include "data/providers/business_type_repository_provider.h"
#include "data/providers/currency_repository_provider.h"
#include "data/providers/store_repository_provider.h"
#include "data/providers/store_unit_repository_provider.h"
#include "data/providers/unit_providers.h"
#include "data/repositories/business_type_repository.h"
#include "data/repositories/store_repository.h"
#include "data/repositories/store_unit_repository.h"
#include "features/settings/settings_window.h"
#include "features/settings/state/currency/currency_catalog.h"
#include "features/settings/view/currency/currency_settings_screen.h"
#include "features/settings/view/currency/rate_card.h"
#include "features/settings/view/currency/rate_sheet.h"
#include "l10n/app_locale.h"
#include "l10n/l10n.h"
#include "ui/controls/app_button.h"
#include "ui/controls/confirm_dialog.h"
#include "ui/controls/switch.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

namespace tarlex::store_settings {
namespace currency_settings_screen_test {
namespace {

using settings_window::SettingsWindow;

// Inserts the USD currency row first and then the link that ties it to store s1, which refers to
// it by code. The flag sets only the link, so USD is a known currency even when it is switched off
// for the store.
void addUsd(AppDatabase& app, bool on)
{
    insert(app.db(), app.currencies(), *catalogCurrencyRow(QStringLiteral("USD")));
    StoreCurrenciesCompanion usd = StoreCurrenciesCompanion::insert(QStringLiteral("s1"), QStringLiteral("USD"));
    usd.isActive = on;
    usd.displayOrder = int64_t(2);
    insert(app.db(), app.storeCurrencies(), usd);
}

void usdPricedProduct(AppDatabase& app)
{
    settings_window::pricedProduct(app, QStringLiteral("USD"));
}

// Returns null while no rate sheet is open. Look the sheet up again after each opening, because a
// pointer from an earlier sheet does not refer to the new one.
RateSheetBody* rateSheet(SettingsWindow& w)
{
    return w.find<RateSheetBody>(QStringLiteral("rate-sheet"));
}

// Feeds the sheet one character per input() call, as a keypad would, so the rule that a first key
// replaces a prefilled value also applies here.
void pressKeys(RateSheetBody* sheet, const QString& keys)
{
    for (const QChar key : keys)
        sheet->input(QString(key));
}

// Reads the table itself rather than what the screen shows. The oldest rate comes first, with the
// id settling equal times, so front() is the first rate in force and not the current one.
std::vector<ExchangeRateRow> rates(SettingsWindow& w)
{
    return selectRows(w.app().db(), w.app().exchangeRates(), QStringLiteral("ORDER BY effective_from, id"));
}

TEST(CurrencySettingsScreen, OwnerAddsACurrencyAndRatesItOnTheKeypad)
{
    SettingsWindow w("OWNER", "en");
    w.show(new CurrencySettingsScreen(*w.container, &w.window));
    QWidget* single = w.find<QWidget>(QStringLiteral("currencies-single"));
    ASSERT_NE(single, nullptr);
    w.grab(QStringLiteral("currency_settings_single_en"));
    w.find<CurrencySettingsScreen>(QStringLiteral("currency-settings-screen"))->add();
    w.settle();
    // USD is offered because the store does not have it yet. IQD is already the store's own
    // currency, so the add sheet must leave it out.
    auto* usd = w.find<QPushButton>(QStringLiteral("add-currency-USD"));
    ASSERT_NE(usd, nullptr);
    EXPECT_EQ(w.find<QPushButton>(QStringLiteral("add-currency-IQD")), nullptr);
    w.grab(QStringLiteral("currency_add_sheet_en"));
    QTest::mouseClick(usd, Qt::LeftButton);
    w.settle();

    // Without a rate the rate sheet opens at once.
    RateSheetBody* sheet = rateSheet(w);
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(w.notice(), u"USD added. Now set its rate.");
    // There is no earlier rate to compare with, so the jump warning has to stay off for a first
    // rate.
    EXPECT_FALSE(sheet->jump());
    pressKeys(sheet, QStringLiteral("1310"));
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    w.grab(QStringLiteral("rate_sheet_en"));
    // Return sent to the sheet itself must save just as the save() call further down does.
    QCoreApplication::sendEvent(sheet, &enter);
    w.settle();
    // The size is asserted before front() is used, since front() on an empty vector is undefined
    // behaviour.
    ASSERT_EQ(rates(w).size(), 1u);
    // 1310 IQD for one USD, times 1,000,000, gives 1'310'000'000.
    EXPECT_EQ(rates(w).front().rateMicros, 1'310'000'000);
    EXPECT_EQ(rates(w).front().setByUserId, std::optional<QString>(QStringLiteral("m-owner")));
    EXPECT_EQ(w.notice(), u"Rate saved.");
    EXPECT_NE(w.find<QWidget>(QStringLiteral("rate-card-USD")), nullptr);

    // A new rate far from the current one warns but can still be saved.
    w.find<CurrencySettingsScreen>(QStringLiteral("currency-settings-screen"))->newRate(QStringLiteral("USD"));
    w.settle();
    sheet = rateSheet(w);
    ASSERT_NE(sheet, nullptr);
    // With a rate in force the sheet opens prefilled and marked fresh. The first key then replaces
    // the text instead of extending it: typing 5 over 1310 gives 5, not 13105.
    EXPECT_TRUE(sheet->fresh());
    EXPECT_EQ(sheet->text(), u"1310");
    sheet->input(QStringLiteral("5"));
    EXPECT_EQ(sheet->text(), u"5");
    sheet->clear();
    pressKeys(sheet, QStringLiteral("1500"));
    // Going from 1310 to 1500 is a rise of about 14.5 percent and passes quietly. Going to 1600 is
    // about 22 percent and warns, so the limit must stay between these two values for the test to
    // hold.
    EXPECT_FALSE(sheet->jump());
    sheet->clear();
    pressKeys(sheet, QStringLiteral("1600"));
    EXPECT_TRUE(sheet->jump());
    EXPECT_EQ(sheet->message(), u"Very different from the previous rate (1,310) — please check.");
    w.grab(QStringLiteral("rate_sheet_jump_en"));
    // The warning does not block saving. The second save adds a row beside the first one, so the
    // earlier rate is kept as history.
    sheet->save();
    w.settle();
    EXPECT_EQ(rates(w).size(), 2u);
    w.grab(QStringLiteral("currency_settings_rated_en"));
}

TEST(CurrencySettingsScreen, ACurrencyInUseIsNotSwitchedOff)
{
    SettingsWindow w("OWNER", "ar", "offline", [](AppDatabase& app) {
        addUsd(app, true);
        usdPricedProduct(app);
    });
    auto* screen = w.show(new CurrencySettingsScreen(*w.container, &w.window));
    // The product priced in USD makes this call end in a usage note instead of a change. No
    // confirmation dialog may appear either, since there is nothing the user could confirm.
    screen->switchOff(QStringLiteral("USD"));
    w.settle();
    // Checked before value() is read, because a lookup of a missing key would not tell a missing
    // note from an empty one.
    ASSERT_TRUE(screen->usageNotes().contains(QStringLiteral("USD")));
    EXPECT_EQ(screen->usageNotes().value(QStringLiteral("USD")).products, 1);
    QWidget* note = w.find<QWidget>(QStringLiteral("currency-in-use-USD"));
    ASSERT_NE(note, nullptr);
    EXPECT_EQ(note->findChildren<QLabel*>().size(), 2);
    EXPECT_EQ(w.find<QWidget>(QStringLiteral("confirm-dialog")), nullptr);
    w.grab(QStringLiteral("currency_in_use_ar"));
    // The link is read back from the database to show that the refusal left it on. The seed
    // inserted this link, so the result has a row for front().
    const std::vector<StoreCurrencyRow> rows = selectRows(
        w.app().db(), w.app().storeCurrencies(), QStringLiteral("WHERE currency_code = ?"), { QStringLiteral("USD") });
    EXPECT_TRUE(rows.front().isActive);

    // The repository refuses the write itself with the counts the screen shows.
    try {
        // Reaching the line after this call means nothing was thrown, and ADD_FAILURE reports
        // that. An exception of another type is not caught here and fails the test as well.
        w.container->read(currencyRepositoryProvider)
            ->setStoreCurrencyActive(QStringLiteral("USD"), false, std::nullopt, false);
        ADD_FAILURE() << "switched off";
    } catch (const CurrencyInUseException& inUse) {
        EXPECT_EQ(inUse.usage().products, 1);
    }
}

TEST(CurrencySettingsScreen, CashierSeesBadgesAndMayOnlyRecordARate)
{
    for (const char* locale : { "en", "ar" }) {
        // Each locale gets its own window and seed, so the rate saved in the first pass does not
        // count in the second and both passes expect exactly one row.
        SettingsWindow w("CASHIER", locale, "offline", [](AppDatabase& app) { addUsd(app, true); });
        auto* screen = w.show(new CurrencySettingsScreen(*w.container, &w.window));
        EXPECT_NE(w.find<QWidget>(QStringLiteral("currencies-owner-only")), nullptr);
        // This rules out a switch under the trailing name, not every kind of widget.
        EXPECT_EQ(w.find<ui::KSwitch>(QStringLiteral("currency-trailing-USD")), nullptr);
        EXPECT_EQ(w.find<QWidget>(QStringLiteral("currencies-add")), nullptr);
        w.grab(QStringLiteral("currency_settings_cashier_") + QString::fromLatin1(locale));
        screen->newRate(QStringLiteral("USD"));
        w.settle();
        RateSheetBody* sheet = rateSheet(w);
        ASSERT_NE(sheet, nullptr);
        // Saving with nothing typed shows the invalid rate message in the window's language and
        // leaves the sheet open, so the same pointer can be used for the real entry below. The
        // single row at the end proves that the empty save stored nothing.
        sheet->save();
        EXPECT_EQ(
            sheet->message(), lookupAppLocalizations(AppLocale(QString::fromLatin1(locale))).onboardingRateInvalid());
        pressKeys(sheet, QStringLiteral("1320"));
        sheet->save();
        w.settle();
        EXPECT_EQ(rates(w).size(), 1u);
    }
}

// Every store settings write called directly as a cashier: recording a rate is the cashier's
// to do, everything else is refused with "forbidden" and leaves the rows as they were.
TEST(CurrencySettingsScreen, ACashiersWritesGetTheRepositorysAnswers)
{
    SettingsWindow w("CASHIER", "en", "offline", [](AppDatabase& app) {
        // The seed is chosen so that a write slipping through would show: USD starts switched off,
        // and the store owns one unit called Bunch that the rename would change.
        addUsd(app, false);
        StoreUnitsCompanion own = StoreUnitsCompanion::insert(
            QStringLiteral("u-bunch"), QStringLiteral("s1"), settings_window::seededAt(), settings_window::seededAt());
        own.name = std::optional<QString>(QStringLiteral("Bunch"));
        insert(app.db(), app.storeUnits(), own);
    });
    StoreRepository& stores = *w.container->read(storeRepositoryProvider);
    CurrencyRepository& currencies = *w.container->read(currencyRepositoryProvider);
    StoreUnitRepository& units = *w.container->read(storeUnitRepositoryProvider);
    BusinessTypeRepository& types = *w.container->read(businessTypeRepositoryProvider);
    // Turns a write into one word: "allowed" when it returns normally, otherwise the code of the
    // RepositoryException. Any other exception passes through and fails the test.
    const auto answer = [](const std::function<void()>& write) -> QString {
        try {
            write();
            return QStringLiteral("allowed");
        } catch (const RepositoryException& refused) {
            return refused.code();
        }
    };
    StoresCompanion tax;
    tax.taxEnabled = true;
    CurrenciesCompanion euro = *catalogCurrencyRow(QStringLiteral("EUR"));
    // Taken before any write, the links serve both as the argument of the list write and as the
    // baseline for the row count afterwards.
    const std::vector<StoreCurrencyRow> links = selectRows(w.app().db(), w.app().storeCurrencies());
    // Nothing runs while this table is built. The lambdas capture by reference, so the
    // repositories, tax, euro and links must stay alive until the loop has called every entry.
    const std::pair<const char*, std::function<void()>> writes[] = {
        { "rate",
            [&] {
                currencies.setRate(
                    QStringLiteral("USD"), QStringLiteral("IQD"), 1'300'000'000, QStringLiteral("m-cash"));
            } },
        { "currency on", [&] { currencies.setStoreCurrencyActive(QStringLiteral("USD"), true, std::nullopt, false); } },
        { "currency added", [&] { currencies.setStoreCurrencyActive(QStringLiteral("EUR"), true, euro, false); } },
        { "currency row", [&] { currencies.upsertCurrency(euro); } },
        { "currency list", [&] { currencies.setStoreCurrencies(QStringLiteral("s1"), links); } },
        { "store row", [&] { stores.updateStoreSettings(tax, false); } },
        { "unit created", [&] { units.createCustomUnit(false, QStringLiteral("Crate")); } },
        { "unit renamed", [&] { units.renameCustomUnit(QStringLiteral("u-bunch"), QStringLiteral("Bundle"), {}); } },
        { "unit switched", [&] { units.setUnitActive(QStringLiteral("kg"), false); } },
        { "shop type", [&] { types.change(QStringLiteral("SUPERMARKET"), false, QStringLiteral("en"), false); } },
    };
    for (const auto& [name, write] : writes) {
        SCOPED_TRACE(name);
        // Wrapping the name in QByteArray compares the characters. Comparing the two char pointers
        // directly would only test whether they point to the same address.
        EXPECT_EQ(answer(write), QByteArray(name) == "rate" ? u"allowed" : u"forbidden");
    }
    // The one rate is the single allowed write. The checks below go through the refused ones: tax
    // still off, the shop type unchanged, no EUR row, the same number of links, USD still off, and
    // one unit still named Bunch.
    EXPECT_EQ(rates(w).size(), 1u);
    EXPECT_FALSE(w.store().taxEnabled);
    EXPECT_EQ(w.store().businessTypeKey, u"RESTAURANT");
    EXPECT_FALSE(currencies.currency(QStringLiteral("EUR")).has_value());
    const std::vector<StoreCurrencyRow> after = selectRows(w.app().db(), w.app().storeCurrencies());
    ASSERT_EQ(after.size(), links.size());
    for (const StoreCurrencyRow& link : after) {
        if (link.currencyCode == u"USD") {
            EXPECT_FALSE(link.isActive);
        }
    }
    const std::vector<StoreUnitRow> rows = selectRows(w.app().db(), w.app().storeUnits());
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows.front().name, std::optional<QString>(QStringLiteral("Bunch")));
}

// Writes a rate directly, bypassing the repository, so a test can choose its id, age and author
// freely. The age counts back from the seeded time: 30h becomes 1800 minutes, or 108,000 seconds
// earlier.
void addRate(AppDatabase& app, const QString& id, int64_t micros, std::chrono::minutes ago, const char* setBy)
{
    ExchangeRatesCompanion rate = ExchangeRatesCompanion::insert(id, QStringLiteral("s1"), QStringLiteral("USD"),
        QStringLiteral("IQD"), micros, settings_window::seededAt().addSecs(-60 * ago.count()));
    rate.setByUserId = std::optional<QString>(QString::fromLatin1(setBy));
    insert(app.db(), app.exchangeRates(), rate);
}

QString labelText(SettingsWindow& w, const QString& name)
{
    auto* label = w.find<QLabel>(name);
    return label ? label->text() : QStringLiteral("<none>");
}

// The rate in force with its age and author, and the earlier rates below it, newest first.
TEST(RateCards, FreshnessAuthorAndHistory)
{
    using namespace std::chrono_literals;
    SettingsWindow w("OWNER", "en", "offline", [](AppDatabase& app) {
        addUsd(app, true);
        // The author id m-gone matches no known user, so the line below must read "Set " without "
        // by " and a name.
        addRate(app, QStringLiteral("r01"), 1'300'000'000, 5 * 24h, "m-gone");
    });
    const std::optional<QString> zone = w.store().timezone;
    auto* card = w.show(
        new RateCard(*w.container, QStringLiteral("IQD"), QStringLiteral("USD"), zone, {}, true, false, &w.window));
    auto* history = new RateHistoryCard(*w.container, QStringLiteral("IQD"), QStringLiteral("USD"), zone, &w.window);
    // The history card is added to the window's layout by hand, so both cards live in one window
    // and react to the same database writes.
    w.window.layout()->addWidget(history);
    w.settle();
    ASSERT_NE(w.find<QWidget>(QStringLiteral("rate-badge")), nullptr);
    EXPECT_EQ(w.find<QWidget>(QStringLiteral("rate-badge"))->accessibleName(), u"5 days old");
    EXPECT_TRUE(labelText(w, QStringLiteral("rate-set-line")).startsWith(QStringLiteral("Set ")));
    EXPECT_FALSE(labelText(w, QStringLiteral("rate-set-line")).contains(QStringLiteral(" by ")));
    EXPECT_FALSE(history->isVisible()) << "one rate has no history";

    // At 30 hours old this rate is newer than the one from five days ago and takes over as
    // current. It is written after the cards are shown, so they have to pick it up from the
    // database without being rebuilt.
    addRate(w.app(), QStringLiteral("r02"), 1'310'000'000, 30h, "m-owner");
    w.settle();
    EXPECT_EQ(w.find<QWidget>(QStringLiteral("rate-badge"))->accessibleName(), u"Older than a day");
    // The id m-owner resolves to the name Omar, so this time the author is part of the line.
    EXPECT_TRUE(labelText(w, QStringLiteral("rate-set-line")).startsWith(QStringLiteral("Set by Omar · ")))
        << labelText(w, QStringLiteral("rate-set-line")).toStdString();
    // 30 hours before 09:00 UTC, in the store's zone (Baghdad, UTC+3).
    EXPECT_TRUE(labelText(w, QStringLiteral("rate-set-line")).contains(QStringLiteral("06:00")));
    EXPECT_TRUE(history->isVisible());
    // Rows are numbered from zero, so two rates give rows 0 and 1 and no row 2. The current rate's
    // marker must sit in row 0, the newest.
    EXPECT_NE(w.find<QWidget>(QStringLiteral("rate-history-row-1")), nullptr);
    EXPECT_EQ(w.find<QWidget>(QStringLiteral("rate-history-row-2")), nullptr);
    ASSERT_NE(w.find<QWidget>(QStringLiteral("rate-history-current")), nullptr);
    EXPECT_TRUE(w.find<QWidget>(QStringLiteral("rate-history-row-0"))
                    ->isAncestorOf(w.find<QWidget>(QStringLiteral("rate-history-current"))));

    // Adds r03 to r20, each a minute newer than the one before: r03 is 29h57m old and r20 is
    // 29h40m old.
    for (int i = 3; i <= 20; ++i)
        addRate(w.app(), QStringLiteral("r%1").arg(i, 2, 10, QLatin1Char('0')), 1'300'000'000 + i, 30h - 1min * i,
            "m-owner");
    addRate(w.app(), QStringLiteral("r21"), 1'320'000'000, 2h, "m-owner");
    w.settle();
    EXPECT_EQ(w.find<QWidget>(QStringLiteral("rate-badge"))->accessibleName(), u"Up to date");
    EXPECT_NE(card->findChild<QWidget*>(QStringLiteral("rate-line")), nullptr);
    // There are now 21 rates, r01 to r21, but the list stops at twelve: row 11 exists and row 12
    // does not.
    EXPECT_NE(w.find<QWidget>(QStringLiteral("rate-history-row-11")), nullptr);
    EXPECT_EQ(w.find<QWidget>(QStringLiteral("rate-history-row-12")), nullptr);
}

TEST(CurrencySettingsScreen, TheSummaryNamesTheFirstOtherCurrency)
{
    SettingsWindow w("OWNER", "en");
    auto* summary = w.show(new RateSummary(*w.container, &w.window));
    EXPECT_EQ(summary->text(), u"One currency: IQD");
    // USD is added while the summary is already on screen, so the same widget has to move from one
    // currency to a missing rate and then to the rate itself.
    addUsd(w.app(), true);
    w.settle();
    EXPECT_EQ(summary->text(), u"No exchange rate set");
    w.container->read(currencyRepositoryProvider)
        ->setRate(QStringLiteral("USD"), QStringLiteral("IQD"), 1'310'000'000, QStringLiteral("m-owner"));
    w.settle();
    EXPECT_EQ(summary->text(), u"1 USD = 1,310 IQD");
}

TEST(CurrencySettingsScreen, TheAddAndRateSheetsInArabic)
{
    SettingsWindow w("OWNER", "ar");
    auto* screen = w.show(new CurrencySettingsScreen(*w.container, &w.window));
    screen->add();
    w.settle();
    auto* usd = w.find<QPushButton>(QStringLiteral("add-currency-USD"));
    ASSERT_NE(usd, nullptr);
    w.grab(QStringLiteral("currency_add_sheet_ar"));
    QTest::mouseClick(usd, Qt::LeftButton);
    w.settle();
    RateSheetBody* sheet = rateSheet(w);
    ASSERT_NE(sheet, nullptr);
    // Typed on an Arabic keyboard: ١٣١٠.
    for (const char16_t digit : { u'\u0661', u'\u0663', u'\u0661', u'\u0660' }) {
        // The key code is unknown on purpose, leaving the event's text as the only carrier of the
        // digit. The sheet must read the Arabic-Indic digits from there, and the stored rate must
        // equal the one typed as 1310.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(QChar(digit)));
        QApplication::sendEvent(sheet, &press);
    }
    w.grab(QStringLiteral("rate_sheet_ar"));
    sheet->save();
    w.settle();
    ASSERT_EQ(rates(w).size(), 1u);
    EXPECT_EQ(rates(w).front().rateMicros, 1'310'000'000);
}

} // namespace
} // namespace currency_settings_screen_test
} // namespace tarlex::store_settings
