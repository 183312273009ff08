/*
 * Checks how units are split into an active and an other section, which answer a switch gets, and
 * how the units screen behaves on top of a real table of store units. The first test calls the
 * pure functions with hand-made rows. The others open a SettingsWindow for a role and a locale,
 * show a UnitsScreen in it, drive it through its own methods or simulated input, and settle before
 * they look up widgets by object name. Results are read back from the widgets and from the store
 * units table, and pictures are grabbed on the way.
 */
#include "features/settings/face/unit_create_sheet.h"
#include "features/settings/settings_window.h"
#include "features/settings/state/units/units_view.h"
#include "features/settings/view/units/units_screen.h"
#include "l10n/app_locale.h"
#include "l10n/l10n.h"
#include "l10n/labels.h"
#include "ui/controls/app_button.h"
#include "ui/controls/text_field.h"

#include <QLineEdit>

#include <gtest/gtest.h>

namespace tarlex::store_settings {
namespace units_screen_test {
namespace {

using settings_window::SettingsWindow;

// The order counts as well as the content, because the active section is compared with this list
// element by element.
const std::vector<QString> kSupermarketUnits { QStringLiteral("piece"), QStringLiteral("kg"), QStringLiteral("g"),
    QStringLiteral("liter"), QStringLiteral("ml"), QStringLiteral("pack"), QStringLiteral("dozen"),
    QStringLiteral("tray"), QStringLiteral("bag"), QStringLiteral("bottle") };

TEST(UnitsView, SectionsAndIntents)
{
    // Without rows of the store and without use counts, the active section is the given list
    // unchanged. The 29 others and these ten make 39 entries together.
    const UnitSections plain = unitSections(kSupermarketUnits, {}, {});
    EXPECT_EQ(plain.active, kSupermarketUnits);
    EXPECT_EQ(plain.others.size(), 29u);

    // The unit "hour" is not in the supermarket list, so only its count of 12 can bring it into
    // the active section. The unit "kg" is in the list and in use, which sets it against the row
    // that switches it off.
    const QHash<QString, int64_t> used { { QStringLiteral("hour"), 12 }, { QStringLiteral("kg"), 3 } };
    // A row names either a built-in unit by its key, as here, or a unit of the store's own by a
    // name, as the next two do. The rows are passed below with the newer one before the older one.
    StoreUnitRef off { QStringLiteral("s1-unit-kg"), QStringLiteral("kg"), std::nullopt, true, false, 1 };
    StoreUnitRef older { QStringLiteral("u-a"), std::nullopt, QStringLiteral("Bunch"), false, true, 5 };
    StoreUnitRef newer { QStringLiteral("u-b"), std::nullopt, QStringLiteral("Crate"), false, false, 9 };
    const UnitSections mixed = unitSections(kSupermarketUnits, { off, newer, older }, used);
    // Units that are active through use follow the given list, and the store's own units come
    // after them. That puts "hour" last but one and "u-a" last. Built-in units appear by key, own
    // units by row id.
    EXPECT_EQ(mixed.active.at(mixed.active.size() - 2), u"hour");
    EXPECT_EQ(mixed.active.back(), u"u-a");
    // The store's own row outweighs both the given list and the count of 3: "kg" leaves the active
    // section although it is still in use.
    EXPECT_EQ(std::count(mixed.active.begin(), mixed.active.end(), QStringLiteral("kg")), 0);
    EXPECT_EQ(mixed.others.back(), u"u-b");

    // Switching off a unit with a count, here 12, needs a confirmation, while "g" has no count and
    // is saved at once. Switching on never asks in this table, even for "kg" with its count of 3.
    EXPECT_EQ(toggleIntent(QStringLiteral("hour"), false, mixed, used), ToggleIntent::confirm);
    EXPECT_EQ(toggleIntent(QStringLiteral("g"), false, mixed, used), ToggleIntent::save);
    EXPECT_EQ(toggleIntent(QStringLiteral("kg"), true, mixed, used), ToggleIntent::save);
    // The only active unit cannot be switched off, whatever its count; "piece" has none here and
    // is locked all the same.
    const UnitSections one { { QStringLiteral("piece") }, {} };
    EXPECT_EQ(toggleIntent(QStringLiteral("piece"), false, one, used), ToggleIntent::locked);
}

TEST(UnitsScreen, OwnerCreatesAndRenamesAUnitOfTheStoresOwn)
{
    SettingsWindow w("OWNER", "en");
    auto* screen = w.show(new UnitsScreen(*w.container, &w.window));
    EXPECT_NE(w.find<QWidget>(QStringLiteral("units-yours")), nullptr);
    w.grab(QStringLiteral("units_screen_en"));
    screen->newUnit();
    w.settle();
    auto* name = w.find<ui::KTextField>(QStringLiteral("unit-name"));
    ASSERT_NE(name, nullptr);
    // The blanks around the name are ignored in the comparison, so this is the built-in "kg" and
    // is refused. The sheet stays open with its error, which is why the same field can be used
    // again below.
    QTest::keyClicks(name->lineEdit(), QStringLiteral("  kg "));
    QTest::mouseClick(w.find<ui::AppButton>(QStringLiteral("unit-save")), Qt::LeftButton);
    w.settle();
    EXPECT_EQ(name->errorShown(), u"A unit with this name already exists.");
    // Key clicks add to the text that is there, so the refused name has to go first.
    name->lineEdit()->clear();
    // The stored name loses its outer blanks, and the inner run of blanks and tab becomes one
    // space.
    QTest::keyClicks(name->lineEdit(), QStringLiteral("  Big \t  bunch "));
    w.grab(QStringLiteral("unit_sheet_new_en"));
    QTest::mouseClick(w.find<ui::AppButton>(QStringLiteral("unit-save")), Qt::LeftButton);
    w.settle();
    std::vector<StoreUnitRow> rows = selectRows(w.app().db(), w.app().storeUnits());
    // One row also proves that the refused "kg" wrote nothing. The assertion stops the test before
    // front() could be called on an empty vector.
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows.front().name, std::optional<QString>(QStringLiteral("Big bunch")));
    // The sheet closes with its animation.
    EXPECT_TRUE(test::processEventsUntil([&] {
        w.settle();
        return w.find<QWidget>(QStringLiteral("unit-form")) == nullptr;
    }));
    // The row's id names its widget on the screen and is what rename() expects, so it is kept past
    // the next query.
    const QString id = rows.front().id;
    EXPECT_NE(w.find<QWidget>(QStringLiteral("unit-") + id), nullptr);

    screen->rename(id);
    w.settle();
    // The field has to be looked up again, because the earlier pointer belongs to the first sheet,
    // which has closed.
    name = w.find<ui::KTextField>(QStringLiteral("unit-name"));
    ASSERT_NE(name, nullptr);
    EXPECT_NE(w.find<QWidget>(QStringLiteral("unit-decimal-fixed")), nullptr);
    name->lineEdit()->clear();
    QTest::keyClicks(name->lineEdit(), QStringLiteral("Bunch"));
    w.grab(QStringLiteral("unit_sheet_rename_en"));
    QTest::mouseClick(w.find<ui::AppButton>(QStringLiteral("unit-save")), Qt::LeftButton);
    w.settle();
    // The vector is a snapshot from before the renaming, so the table is read once more.
    rows = selectRows(w.app().db(), w.app().storeUnits());
    EXPECT_EQ(rows.front().name, std::optional<QString>(QStringLiteral("Bunch")));
}

// The sheet's name rules: English on screen and an Arabic store compare the built-in names of
// both languages and no other; the limit of 50 own units comes after the name rules.
TEST(UnitsScreen, TheSheetsNameRulesAndTheLimit)
{
    SettingsWindow w("OWNER", "en");
    auto* screen = w.show(new UnitsScreen(*w.container, &w.window));
    const AppLocalizations ar = lookupAppLocalizations(AppLocale(QStringLiteral("ar")));
    const AppLocalizations de = lookupAppLocalizations(AppLocale(QStringLiteral("de")));
    const QString required = QStringLiteral("Enter a name for the unit.");
    const QString tooLong = QStringLiteral("The name is too long — 24 characters at most.");
    const QString taken = QStringLiteral("A unit with this name already exists.");
    // The sheet's answer to one name: its field error, or "saved".
    const auto attempt = [&](const QString& typed) -> QString {
        // Each attempt opens a sheet of its own, which relies on the wait at the end of the
        // previous attempt.
        screen->newUnit();
        w.settle();
        auto* name = w.find<ui::KTextField>(QStringLiteral("unit-name"));
        if (!name)
            return QStringLiteral("<no sheet>");
        // setText replaces the whole content at once and also takes the invisible direction marks
        // that one of the cases uses.
        name->lineEdit()->setText(typed);
        QTest::mouseClick(w.find<ui::AppButton>(QStringLiteral("unit-save")), Qt::LeftButton);
        w.settle();
        auto* form = w.find<UnitForm>(QStringLiteral("unit-form"));
        // A sheet may be gone already or still be closing, so both states have to be told apart
        // from a refusal. An error at the field is reported before one of the whole form.
        const QString answer = !form        ? QStringLiteral("<closed>")
            : !form->fieldError().isEmpty() ? form->fieldError()
            : !form->formError().isEmpty()  ? form->formError()
                                            : QStringLiteral("saved");
        // Only a refused sheet stays open and must be closed by hand; a saved one closes by
        // itself.
        const bool closing = answer == u"saved" || answer == u"<closed>";
        if (!closing && w.find<QWidget>(QStringLiteral("sheet-close")))
            QTest::mouseClick(w.find<QWidget>(QStringLiteral("sheet-close")), Qt::LeftButton);
        // Lookups go by object name, so the next attempt could find this sheet's widgets if they
        // were still there.
        test::processEventsUntil([&] {
            w.settle();
            return w.find<QWidget>(QStringLiteral("unit-form")) == nullptr;
        });
        return closing ? QStringLiteral("saved") : answer;
    };
    // The cases share one database and build on each other. The 24 small x are saved, so the 24
    // capital X at the end are taken, which shows that case does not count. A name of 25
    // characters is one too long, and a name made only of direction marks counts as empty. The
    // German label is free although the Arabic one is not.
    const std::pair<QString, QString> cases[] = {
        { QStringLiteral("   "), required },
        { QString(QChar(0x200F)) + QChar(0x2066) + QChar(0x2069), required },
        { QString(25, QLatin1Char('x')), tooLong },
        { QStringLiteral("KG"), taken },
        { QStringLiteral(" Kilogram "), taken },
        { unitLabel(ar, QStringLiteral("piece")), taken },
        { QString(24, QLatin1Char('x')), QStringLiteral("saved") },
        { unitLabel(de, QStringLiteral("piece")), QStringLiteral("saved") },
        { QStringLiteral("XXXXXXXXXXXXXXXXXXXXXXXX"), taken },
    };
    for (const auto& [typed, expected] : cases)
        EXPECT_EQ(attempt(typed), expected) << typed.toStdString();
    // The two rows are the 24 small x and the German label; none of the refused names was written.
    EXPECT_EQ(selectRows(w.app().db(), w.app().storeUnits()).size(), 2u);

    // The indices 2 to 49 add 48 rows to the two that were saved, which makes exactly 50.
    for (int i = 2; i < 50; ++i) {
        StoreUnitsCompanion own = StoreUnitsCompanion::insert(QStringLiteral("u-%1").arg(i), QStringLiteral("s1"),
            settings_window::seededAt(), settings_window::seededAt());
        own.name = std::optional<QString>(QStringLiteral("Own %1").arg(i));
        // Every second row is switched off, so the limit below is seen to count inactive units
        // too.
        own.isActive = i % 2 == 0;
        insert(w.app().db(), w.app().storeUnits(), own);
    }
    w.settle();
    EXPECT_EQ(attempt(QStringLiteral("   ")), required);
    // This name is free and passes the name rules, so the limit is the first thing that can refuse
    // it.
    EXPECT_EQ(attempt(QStringLiteral("Bunch")),
        QStringLiteral("You have reached 50 own units. Rename one you no longer need."));
    EXPECT_EQ(selectRows(w.app().db(), w.app().storeUnits()).size(), 50u);
}

TEST(UnitsScreen, SwitchingOffAUsedUnitAsksFirst)
{
    // The product is put in by the callback that the window is built with. Its unit key is what
    // makes "plate" a unit in use.
    SettingsWindow w("OWNER", "ar", "offline", [](AppDatabase& app) {
        ProductsCompanion product = ProductsCompanion::insert(
            QStringLiteral("p1"), QStringLiteral("s1"), settings_window::seededAt(), settings_window::seededAt());
        product.unitKey = QStringLiteral("plate");
        insert(app.db(), app.products(), product);
    });
    auto* screen = w.show(new UnitsScreen(*w.container, &w.window));
    screen->setOthersOpen(true);
    w.settle();
    w.grab(QStringLiteral("units_screen_ar"));
    screen->toggle(QStringLiteral("plate"), false);
    w.settle();
    EXPECT_NE(w.find<QWidget>(QStringLiteral("confirm-dialog")), nullptr);
    // The table is still empty while the dialog is open: nothing is written before the question is
    // answered.
    EXPECT_TRUE(selectRows(w.app().db(), w.app().storeUnits()).empty());
}

TEST(UnitsScreen, CashierIsRefused)
{
    SettingsWindow w("CASHIER", "en");
    w.show(new UnitsScreen(*w.container, &w.window));
    // A cashier gets the refusal in place of the list, so both the presence of one and the absence
    // of the other are checked.
    EXPECT_NE(w.find<QWidget>(QStringLiteral("units-forbidden")), nullptr);
    EXPECT_EQ(w.find<QWidget>(QStringLiteral("units-yours")), nullptr);
}

TEST(UnitsScreen, TheUnitSheetInArabicAndTheCashiersView)
{
    SettingsWindow w("OWNER", "ar");
    auto* screen = w.show(new UnitsScreen(*w.container, &w.window));
    screen->newUnit();
    w.settle();
    auto* name = w.find<ui::KTextField>(QStringLiteral("unit-name"));
    ASSERT_NE(name, nullptr);
    // QTest::keyClicks turns each character into Latin-1 and would lose the Arabic letters, so the
    // text goes straight into the field.
    name->lineEdit()->insert(QStringLiteral("طبق العائلة"));
    w.grab(QStringLiteral("unit_sheet_new_ar"));
    QTest::mouseClick(w.find<ui::AppButton>(QStringLiteral("unit-save")), Qt::LeftButton);
    w.settle();
    const std::vector<StoreUnitRow> rows = selectRows(w.app().db(), w.app().storeUnits());
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows.front().name, std::optional<QString>(QStringLiteral("طبق العائلة")));
    // The first sheet must be gone before the rename sheet opens, hence an assertion that ends the
    // test here.
    ASSERT_TRUE(test::processEventsUntil([&] {
        w.settle();
        return w.find<QWidget>(QStringLiteral("unit-form")) == nullptr;
    }));
    screen->rename(rows.front().id);
    w.settle();
    ASSERT_NE(w.find<QWidget>(QStringLiteral("unit-decimal-fixed")), nullptr);
    w.grab(QStringLiteral("unit_sheet_rename_ar"));

    // Each locale gets a window of its own, and its tag ends the picture's name, so the two grabs
    // do not overwrite each other.
    for (const char* locale : { "en", "ar" }) {
        SettingsWindow cashier("CASHIER", locale);
        cashier.show(new UnitsScreen(*cashier.container, &cashier.window));
        EXPECT_NE(cashier.find<QWidget>(QStringLiteral("units-forbidden")), nullptr);
        cashier.grab(QStringLiteral("units_screen_cashier_") + QString::fromLatin1(locale));
    }
}

} // namespace
} // namespace units_screen_test
} // namespace tarlex::store_settings
