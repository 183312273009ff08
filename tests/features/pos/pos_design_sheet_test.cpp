/*
 * Runs the till's design sheet in both of its forms, a card beside the products and a bottom
 * sheet, and checks that each tap lands in storage and in the controls on screen. The Designer
 * class builds a till window, opens the sheet on it and reads the design back from the key-value
 * store. Tests usually store a starting design, open the sheet, click controls found by object
 * name and compare the stored result. An empty key means the default design applies, so several
 * tests check that nothing was written as carefully as they check what was. Opening needs a
 * container scope on the window, which the constructor attaches.
 */
#include "data/providers/kv_repository_provider.h"
#include "data/repositories/kv_repository.h"
#include "features/pos/state/pos_design_store.h"
#include "features/pos/view/designer/design_controls.h"
#include "features/pos/view/designer/designer_icons.h"
#include "features/pos/view/designer/pos_design_panel.h"
#include "features/pos/view/designer/pos_design_sheet.h"
#include "l10n/app_locale.h"
#include "platform/customer_display/customer_display_host.h"
#include "platform/customer_display/customer_display_settings.h"
#include "platform/scanner/scanner_settings.h"
#include "support/fake_customer_display_host.h"
#include "ui/catalogue.h"
#include "ui/container_scope.h"
#include "ui/controls/adaptive_sheet.h"
#include "ui/controls/app_button.h"
#include "ui/theme_scope.h"

#include "pos_dialog_support.h"
#include "support/event_loop.h"

#include <QAbstractButton>
#include <QFile>
#include <QGraphicsDropShadowEffect>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QRawFont>
#include <QScrollArea>
#include <QTest>

#include <gtest/gtest.h>

namespace tarlex::pos {
namespace pos_design_sheet_test {
namespace {

using designer::PresetCard;
using designer::Segments;
using designer::SwitchRow;
using tarlex::test::drainEvents;

// A device with one screen has no host that drives a display; one with two has.
std::shared_ptr<platform::CustomerDisplayHost> screensHost(int screens)
{
    return std::make_shared<tarlex::test::FakeCustomerDisplayHost>(screens > 1);
}

// The designer over a till window in one language and brightness, on a desktop with the
// given number of screens.
class Designer {
public:
    explicit Designer(const QString& language = QStringLiteral("en"), bool dark = false, int screens = 1)
        : m_till(language, QSize(1000, 800),
            { platform::customerDisplayHostProvider.overrideWithValue(screensHost(screens)) })
    {
        // showPosDesignSheet is given only a widget and finds the container through this scope;
        // without it the sheet would answer closed at once and never appear.
        ui::attachContainerScope(m_till.window(), m_till.container());
        // Only dark needs a theme of its own here; a light designer keeps the one the till window
        // came with.
        if (dark)
            ui::applyTheme(
                m_till.window(), ui::TarlexTheme::forLocale(ui::TarlexSurface::dark, AppLocale::fromTag(language)));
        drainEvents();
    }

    void open(bool sideBySide)
    {
        // The callback counts instead of setting a flag, so a sheet that answers twice on closing
        // is noticed.
        showPosDesignSheet(&m_till.window(), sideBySide, [this] { ++m_closed; });
        drainEvents();
    }

    tarlex::test::TillDialogWindow& till() { return m_till; }
    KvRepository& kv() { return *m_till.container().read(kvRepositoryProvider); }
    int closed() const { return m_closed; }
    ui::AdaptiveSheet* sheet() { return m_till.sheet(); }
    template <class T = QWidget> T* find(const QString& name) { return m_till.find<T>(name); }
    // Segment names repeat between rows: "seg-3" exists under both the picture size and the
    // category bar. The search therefore starts at the row, and gives null if either part is
    // absent.
    QWidget* inRow(const QString& row, const QString& segment)
    {
        QWidget* owner = find(row);
        return owner ? owner->findChild<QWidget*>(segment) : nullptr;
    }
    void click(QWidget* target)
    {
        // A failed assertion leaves only this helper, not the calling test. The failure is still
        // recorded, and the null target is never dereferenced.
        ASSERT_NE(target, nullptr);
        QTest::mouseClick(target, Qt::LeftButton, {}, target->rect().center());
        drainEvents();
    }
    void click(const QString& name) { click(find(name)); }

    // Goes through the same store the sheet uses and then drains events, so a sheet that is
    // already open has caught up on return.
    void store(const PosDesign& design)
    {
        savePosDesign(kv(), design);
        drainEvents();
    }
    // What the key holds now, over the standard design; none when nothing is stored.
    std::optional<PosDesign> stored()
    {
        const std::optional<nlohmann::ordered_json> json = KvJson(kv(), kPosDesignKey).get();
        if (!json)
            return std::nullopt;
        return PosDesign::fromJson(*json, defaults());
    }
    // The design in force while nothing is stored, read from the container because it depends on
    // the store and is not a constant.
    PosDesign defaults() { return m_till.container().read(posDefaultDesignProvider); }

private:
    tarlex::test::TillDialogWindow m_till;
    int m_closed = 0;
};

// The name becomes part of the test's name, so it has to be unique and made of letters and digits.
struct FormCase {
    const char* name;
    const char* language;
    bool dark;
    bool sideBySide;
};

class PosDesignSheetForms : public ::testing::TestWithParam<FormCase> { };

// Covers the placement, theme, reading direction and rows of one form, then closes it with its own
// button.
TEST_P(PosDesignSheetForms, StandsWhereItsFormSaysWithTheTillThemeAndEveryRow)
{
    const FormCase& c = GetParam();
    // Two screens, because the customer display row in the list below is absent with one.
    Designer designer(QString::fromLatin1(c.language), c.dark, 2);
    designer.open(c.sideBySide);
    ui::AdaptiveSheet* sheet = designer.sheet();
    ASSERT_NE(sheet, nullptr);
    const QRect panel = sheet->panelGeometry();
    const QSize window = designer.till().window().size();
    const bool rtl = QString::fromLatin1(c.language) == QStringLiteral("ar");
    if (c.sideBySide) {
        EXPECT_LE(panel.width(), 360);
        EXPECT_EQ(panel.top(), 60);
        // QRect::right() is the last pixel inside, hence the extra 1: in a window 1000 wide a card
        // ending at pixel 991 leaves 1000 - 991 - 1 = 8. In Arabic the end is the left side, so
        // left() is the gap itself.
        EXPECT_EQ(rtl ? panel.left() : window.width() - panel.right() - 1, 8) << "the end corner";
        // In a window 800 high the card must end by 784; it may be shorter than that.
        EXPECT_LE(panel.bottom() + 1, window.height() - 16);
        EXPECT_NE(designer.find(QStringLiteral("pos-design-popover")), nullptr);
    } else {
        // 55 percent of the height: 440 in a window 800 high, flush with the bottom edge.
        EXPECT_EQ(panel.height(), qRound(window.height() * 0.55));
        EXPECT_EQ(panel.bottom() + 1, window.height());
        EXPECT_NE(designer.find(QStringLiteral("pos-design-bottom-sheet")), nullptr);
    }
    QWidget* list = designer.find(QStringLiteral("pos-design-sheet"));
    ASSERT_NE(list, nullptr);
    // Taken from the list inside the sheet, not from the window, to show that the till's theme
    // reaches the sheet's content.
    const ui::TarlexTheme& theme = ui::themeOf(list);
    EXPECT_TRUE(theme.data().till);
    EXPECT_EQ(theme.isDark(), c.dark);
    EXPECT_EQ(list->layoutDirection(), rtl ? Qt::RightToLeft : Qt::LeftToRight);

    // Every row of this form, and the cart width only beside the products.
    for (const char* key : { "pos-preset-list", "pos-preset-standard", "pos-preset-pictures", "pos-design-style",
             "pos-design-smaller", "pos-design-bigger", "pos-design-pictures", "pos-design-picture-size",
             "pos-design-price", "pos-design-stock", "pos-design-tint", "pos-design-category-placement",
             "pos-design-category-bar", "pos-design-cart-motion", "pos-design-hide-items", "pos-design-add-sound",
             "pos-design-customer-display", "pos-design-key-help", "pos-design-reset", "pos-design-close" }) {
        SCOPED_TRACE(key);
        EXPECT_NE(designer.find(QString::fromLatin1(key)), nullptr);
    }
    EXPECT_EQ(designer.find(QStringLiteral("pos-design-custom")), nullptr) << "the default is a preset";
    // Compares presence with the form, so it fails both when the row is missing beside the
    // products and when it turns up in the bottom sheet.
    EXPECT_EQ(designer.find(QStringLiteral("pos-design-cart-width")) != nullptr, c.sideBySide);

    const AppLocalizations texts = ui::catalogueOf(&designer.till().window());
    auto* smaller = designer.find<QAbstractButton>(QStringLiteral("pos-design-smaller"));
    ASSERT_NE(smaller, nullptr);
    EXPECT_EQ(smaller->toolTip(), texts.posDesignSmaller());
    auto* dots = designer.find(QStringLiteral("pos-design-size-dots"));
    ASSERT_NE(dots, nullptr);
    // Nothing is stored, so the dots describe the default design, whose size step is 3.
    EXPECT_EQ(dots->accessibleName(), texts.posDesignSizeLabel(QStringLiteral("3")));
    designer.till().grab(QStringLiteral("pos-design-")
        + (c.sideBySide ? QStringLiteral("popover") : QStringLiteral("sheet"))
        + (c.dark ? QStringLiteral("-dark") : QStringLiteral("-light")));

    designer.click(QStringLiteral("pos-design-close"));
    EXPECT_EQ(designer.sheet(), nullptr);
    EXPECT_EQ(designer.closed(), 1);
}

// Each form runs in both languages and in both brightnesses, though not in every combination of
// the three. The lambda puts the case name in the test name in place of an index.
INSTANTIATE_TEST_SUITE_P(Forms, PosDesignSheetForms,
    ::testing::Values(FormCase { "PopoverEnglishLight", "en", false, true },
        FormCase { "PopoverArabicDark", "ar", true, true }, FormCase { "SheetEnglishDark", "en", true, false },
        FormCase { "SheetArabicLight", "ar", false, false }, FormCase { "PopoverArabicLight", "ar", false, true },
        FormCase { "SheetEnglishLight", "en", false, false }),
    [](const ::testing::TestParamInfo<FormCase>& info) { return std::string(info.param.name); });

TEST(PosDesignSheet, ThePopoverCastsAShadowAndTheBottomSheetNone)
{
    for (const bool sideBySide : { true, false }) {
        SCOPED_TRACE(sideBySide ? "popover" : "bottom sheet");
        // Built anew for each form, so the second pass does not inherit a sheet or a stored design
        // from the first.
        Designer designer;
        designer.open(sideBySide);
        ui::AdaptiveSheet* sheet = designer.sheet();
        ASSERT_NE(sheet, nullptr);
        // The cast gives null both for no effect and for an effect of another kind, so the bottom
        // sheet check rules out a drop shadow only.
        auto* shadow = qobject_cast<QGraphicsDropShadowEffect*>(sheet->panel()->graphicsEffect());
        if (!sideBySide) {
            EXPECT_EQ(shadow, nullptr);
            continue;
        }
        ASSERT_NE(shadow, nullptr);
        EXPECT_DOUBLE_EQ(shadow->blurRadius(), 24);
        EXPECT_EQ(shadow->offset(), QPointF(0, 4));
        // Beside the card the till shows through darkened; further off it is untouched.
        const QImage window = designer.till().window().grab().toImage();
        const QRect card = sheet->panelGeometry();
        // In English the card stands at the right end, so its left side faces the till. Three
        // pixels out lies within the 24 pixel blur; 80 pixels out is well beyond it.
        const QColor under(window.pixel(card.left() - 3, card.center().y()));
        const QColor clear(window.pixel(card.left() - 80, card.center().y()));
        EXPECT_LT(under.lightness(), clear.lightness());
    }
}

// A preset replaces the look of the tiles but not the three choices about how the till is laid out
// and behaves: category placement, cart motion and hidden items.
TEST(PosDesignSheet, ACustomDesignShowsTheBadgeAndAPresetKeepsPlacementMotionAndHiddenItems)
{
    for (const char* language : { "en", "ar" }) {
        SCOPED_TRACE(language);
        Designer designer(QString::fromLatin1(language));
        // Size 5 is what makes this design match no preset. The other three values differ from the
        // standard ones so that losing any of them shows up after the tap.
        const PosDesign custom
            = PosDesign::of(PosPreset::standard)
                  .copyWith(
                      { .tile = 5, .catPlacement = PosCatPlacement::top, .cartMotion = false, .hideItems = true });
        designer.store(custom);
        designer.open(true);
        const AppLocalizations texts = ui::catalogueOf(&designer.till().window());
        EXPECT_NE(designer.find(QStringLiteral("pos-design-custom")), nullptr);
        auto* hint = designer.find<QLabel>(QStringLiteral("pos-design-hint"));
        ASSERT_NE(hint, nullptr);
        EXPECT_EQ(hint->text(), texts.posDesignCustomHint());
        for (const char* card : { "pos-preset-list", "pos-preset-standard", "pos-preset-pictures" }) {
            SCOPED_TRACE(card);
            auto* preset = designer.find<PresetCard>(QString::fromLatin1(card));
            ASSERT_NE(preset, nullptr);
            EXPECT_FALSE(preset->selected());
        }

        designer.click(QStringLiteral("pos-preset-list"));
        // The size is left out on purpose: the 5 must give way to the list preset's own value.
        const PosDesign expected
            = PosDesign::of(PosPreset::list)
                  .copyWith({ .catPlacement = PosCatPlacement::top, .cartMotion = false, .hideItems = true });
        EXPECT_EQ(designer.stored(), expected);
        // The badge goes although three kept fields still differ from the plain preset, so those
        // fields do not count when a design is matched to one.
        EXPECT_EQ(designer.find(QStringLiteral("pos-design-custom")), nullptr);
        EXPECT_TRUE(designer.find<PresetCard>(QStringLiteral("pos-preset-list"))->selected());
        // The label was looked up before the tap, so it must be updated in place; rebuilding the
        // sheet would leave this pointer dangling.
        EXPECT_EQ(hint->text(), texts.posDesignPresetListHint());
    }
}

// Sizes run from 1 to 5, and the button that would step past an end is disabled.
TEST(PosDesignSheet, TheSizeStepsStopAtOneAndFive)
{
    struct Case {
        const char* name;
        int tile;
        bool smaller;
        bool bigger;
    };
    for (const Case& c :
        { Case { "smallest", 1, false, true }, Case { "middle", 3, true, true }, Case { "biggest", 5, true, false } }) {
        SCOPED_TRACE(c.name);
        Designer designer;
        designer.store(PosDesign::of(PosPreset::standard).copyWith({ .tile = c.tile }));
        designer.open(false);
        auto* smaller = designer.find<QAbstractButton>(QStringLiteral("pos-design-smaller"));
        auto* bigger = designer.find<QAbstractButton>(QStringLiteral("pos-design-bigger"));
        ASSERT_NE(smaller, nullptr);
        ASSERT_NE(bigger, nullptr);
        EXPECT_EQ(smaller->isEnabled(), c.smaller);
        EXPECT_EQ(bigger->isEnabled(), c.bigger);
        // A press of a disabled end does nothing; the other one moves one step.
        designer.click(c.bigger ? static_cast<QWidget*>(bigger) : smaller);
        // Bigger is pressed where it can be: 1 becomes 2 and 3 becomes 4. At 5 the press goes to
        // smaller instead and gives 4.
        EXPECT_EQ(designer.stored()->tile, c.tile + (c.bigger ? 1 : -1));
        // Puts the tested size back, so the second press starts from it and not from the result of
        // the first.
        designer.store(PosDesign::of(PosPreset::standard).copyWith({ .tile = c.tile }));
        designer.click(c.bigger ? static_cast<QWidget*>(smaller) : bigger);
        // Now the other button: 3 becomes 2, while 1 and 5 stay put because the button pressed is
        // the disabled one.
        EXPECT_EQ(designer.stored()->tile, c.tile + (c.smaller && c.bigger ? -1 : 0));
    }
}

TEST(PosDesignSheet, WithPicturesOffThePictureSizeIsFadedAndTakesNoTaps)
{
    Designer designer;
    designer.store(PosDesign::of(PosPreset::standard).copyWith({ .img = false }));
    designer.open(true);
    auto* sizes = designer.find<Segments>(QStringLiteral("pos-design-picture-size"));
    ASSERT_NE(sizes, nullptr);
    EXPECT_FALSE(sizes->isEnabled());
    EXPECT_DOUBLE_EQ(sizes->opacity(), 0.5);
    // A click on a segment inside the disabled row must leave the size at 1.
    designer.click(designer.inRow(QStringLiteral("pos-design-picture-size"), QStringLiteral("seg-3")));
    EXPECT_EQ(designer.stored()->imgSize, 1);

    // Pictures back on: the sizes answer, and the chosen one takes no tap.
    designer.click(QStringLiteral("pos-design-pictures"));
    EXPECT_TRUE(designer.stored()->img);
    // The same row object is checked again, so switching pictures on has to update it in place.
    EXPECT_TRUE(sizes->isEnabled());
    EXPECT_DOUBLE_EQ(sizes->opacity(), 1.0);
    designer.click(designer.inRow(QStringLiteral("pos-design-picture-size"), QStringLiteral("seg-3")));
    EXPECT_EQ(designer.stored()->imgSize, 3);
    EXPECT_EQ(sizes->selected(), 3);
    // Emptying the key brings back the default, whose picture size is 1. The next tap is on that
    // selected segment, and with the key empty even a write of the same value would be seen.
    designer.kv().write(kPosDesignKey, std::nullopt);
    drainEvents();
    designer.click(designer.inRow(QStringLiteral("pos-design-picture-size"), QStringLiteral("seg-1")));
    EXPECT_FALSE(designer.stored().has_value()) << "the selected segment writes nothing";
    // No product has a picture yet, which the switch says.
    auto* pictures = designer.find<SwitchRow>(QStringLiteral("pos-design-pictures"));
    ASSERT_NE(pictures, nullptr);
    EXPECT_TRUE(pictures->subtitleShown());
}

TEST(PosDesignSheet, TheCustomerDisplayRowNeedsASecondScreenAndSavesTheModeAlone)
{
    for (const int screens : { 1, 2 }) {
        SCOPED_TRACE(screens);
        Designer designer(QStringLiteral("en"), false, screens);
        // A screen name is saved along with the mode, so the test can tell whether changing the
        // mode overwrites the rest of the settings.
        platform::saveCustomerDisplaySettings(designer.kv(), { DisplayMode::off, QStringLiteral("HDMI-2") });
        designer.open(true);
        auto* modes = designer.find<Segments>(QStringLiteral("pos-design-customer-display"));
        // With one screen the row is not built at all, so there is nothing further to click.
        if (screens < 2) {
            EXPECT_EQ(modes, nullptr);
            continue;
        }
        ASSERT_NE(modes, nullptr);
        // The segments are numbered by the enum's own values, which is why the mode can be
        // compared after a plain cast.
        EXPECT_EQ(modes->selected(), static_cast<int>(DisplayMode::off));
        designer.click(designer.inRow(QStringLiteral("pos-design-customer-display"), QStringLiteral("seg-prices")));
        const auto settings
            = platform::CustomerDisplaySettings::fromJson(KvJson(designer.kv(), platform::kCustomerDisplayKey).get());
        // Only the mode may change: off becomes prices and the screen stays HDMI-2.
        EXPECT_EQ(settings, (platform::CustomerDisplaySettings { DisplayMode::prices, QStringLiteral("HDMI-2") }));
        EXPECT_EQ(modes->selected(), static_cast<int>(DisplayMode::prices));
    }
}

// Hidden products do not count as a change of design. They neither enable the button nor get lost
// on reset, so a size of 4 with hidden products resets to the standard design with hideItems still
// on.
TEST(PosDesignSheet, ResetIsOffForTheDefaultAndKeepsHiddenProducts)
{
    struct Case {
        const char* name;
        PosDesign design;
        bool enabled;
        // What the key should hold after the press, none meaning it was emptied. Not looked at
        // where the button is disabled.
        std::optional<PosDesign> afterReset;
    };
    const PosDesign standard = PosDesign::of(PosPreset::standard);
    const Case cases[] = {
        { "the default", standard, false, std::nullopt },
        { "the default with hidden products", standard.copyWith({ .hideItems = true }), false, std::nullopt },
        { "another size", standard.copyWith({ .tile = 4 }), true, std::nullopt },
        { "another size with hidden products", standard.copyWith({ .tile = 4, .hideItems = true }), true,
            standard.copyWith({ .hideItems = true }) },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Designer designer;
        designer.store(c.design);
        designer.open(false);
        auto* reset = designer.find<ui::AppButton>(QStringLiteral("pos-design-reset"));
        ASSERT_NE(reset, nullptr);
        EXPECT_EQ(reset->isEnabled(), c.enabled);
        if (!c.enabled)
            continue;
        designer.click(reset);
        EXPECT_EQ(designer.stored(), c.afterReset);
        // Reads the live design as well as the key, since the till follows the provider and must
        // give the same answer when nothing is stored.
        EXPECT_EQ(designer.till().container().read(posDesignProvider).hideItems, c.design.hideItems);
        EXPECT_FALSE(reset->isEnabled());
    }
}

TEST(PosDesignSheet, HidingProductsIsStoredAtOnceAndTheTillFollows)
{
    for (const char* language : { "en", "ar" }) {
        SCOPED_TRACE(language);
        Designer designer(QString::fromLatin1(language), true);
        designer.open(false);
        std::vector<bool> hidden;
        // Collects each new value the till would receive, so a repeated or missing notification
        // shows as a list of the wrong length.
        const state::Subscription sub = designer.till().container().listen(
            posDesignProvider, [&](const PosDesign*, const PosDesign& next) { hidden.push_back(next.hideItems); });
        auto* row = designer.find<SwitchRow>(QStringLiteral("pos-design-hide-items"));
        ASSERT_NE(row, nullptr);
        // Clicks directly instead of through designer.click(), which drains events; the next check
        // must see the write before the event loop runs.
        QTest::mouseClick(row, Qt::LeftButton, {}, row->rect().center());
        ASSERT_TRUE(designer.stored().has_value()) << "written in the tap itself";
        EXPECT_TRUE(designer.stored()->hideItems);
        drainEvents();
        EXPECT_EQ(hidden, std::vector<bool> { true });
        EXPECT_TRUE(row->value());
        designer.click(row);
        // Switching back writes false and leaves the key filled, even though that equals the
        // default again.
        EXPECT_FALSE(designer.stored()->hideItems);
        EXPECT_FALSE(row->value());
    }
}

// Each case makes one change in a fresh designer, then checks that the intended field moved and
// that fields outside the table did not.
TEST(PosDesignSheet, EachControlWritesItsOwnField)
{
    struct Case {
        const char* name;
        const char* row;
        const char* segment; // none for a switch row
        // Tells whether the tapped field left its standard value.
        std::function<bool(const PosDesign&)> changed;
    };
    const Case cases[] = {
        { "style", "pos-design-style", "seg-row", [](const PosDesign& d) { return d.style == PosTileStyle::row; } },
        { "price", "pos-design-price", nullptr, [](const PosDesign& d) { return !d.price; } },
        { "stock", "pos-design-stock", nullptr, [](const PosDesign& d) { return !d.stock; } },
        { "tint", "pos-design-tint", nullptr, [](const PosDesign& d) { return !d.tint; } },
        { "placement", "pos-design-category-placement", "seg-top",
            [](const PosDesign& d) { return d.catPlacement == PosCatPlacement::top; } },
        { "category bar", "pos-design-category-bar", "seg-3", [](const PosDesign& d) { return d.cat == 3; } },
        { "cart motion", "pos-design-cart-motion", nullptr, [](const PosDesign& d) { return !d.cartMotion; } },
        { "cart width", "pos-design-cart-width", "seg-2", [](const PosDesign& d) { return d.cart == 2; } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Designer designer;
        // The final comparison is made against the standard preset, so it means something only if
        // the untouched default is that same design.
        ASSERT_EQ(designer.defaults(), PosDesign::of(PosPreset::standard)) << "the store sells general goods";
        // The card form is needed for the cart width row, which the bottom sheet does not have.
        designer.open(true);
        const QString row = QString::fromLatin1(c.row);
        designer.click(c.segment ? designer.inRow(row, QString::fromLatin1(c.segment)) : designer.find(row));
        const std::optional<PosDesign> stored = designer.stored();
        ASSERT_TRUE(stored.has_value());
        EXPECT_TRUE(c.changed(*stored));
        // Nothing else moved.
        EXPECT_EQ(stored->copyWith({ .style = PosTileStyle::card,
                      .price = true,
                      .stock = true,
                      .cat = 2,
                      .cart = 1,
                      .tint = true,
                      .catPlacement = PosCatPlacement::side,
                      .cartMotion = true }),
            PosDesign::of(PosPreset::standard));
    }
}

TEST(PosDesignSheet, TheSoundSwitchFollowsTheScannerSettingAndLeavesTheDesignAlone)
{
    Designer designer;
    designer.open(false);
    auto* row = designer.find<SwitchRow>(QStringLiteral("pos-design-add-sound"));
    ASSERT_NE(row, nullptr);
    // The starting value is read, not assumed, so the test holds whichever way the setting begins.
    const bool before = designer.till().container().read(scanner::addSoundOnProvider);
    EXPECT_EQ(row->value(), before);
    designer.click(row);
    EXPECT_EQ(designer.till().container().read(scanner::addSoundOnProvider), !before);
    EXPECT_EQ(row->value(), !before);
    // The sound belongs to the scanner settings; a design stored here would mean the switch had
    // also written to the wrong place.
    EXPECT_FALSE(designer.stored().has_value());
    designer.click(row);
    EXPECT_EQ(row->value(), before);
}

// The designer must be gone, and have answered its callback, by the time the key help is up.
TEST(PosDesignSheet, TheKeyboardButtonClosesTheDesignerAndOpensTheKeyHelp)
{
    Designer designer;
    designer.open(true);
    designer.click(QStringLiteral("pos-design-key-help"));
    EXPECT_EQ(designer.closed(), 1);
    EXPECT_NE(designer.find(QStringLiteral("pos-key-help")), nullptr);
    EXPECT_EQ(designer.find(QStringLiteral("pos-design-sheet")), nullptr);
}

// Changes are written as they are made, so leaving without the close button must not undo them,
// and each way out answers exactly once.
TEST(PosDesignSheet, ClosingByTapOutsideOrEscapeAnswersOnceAndKeepsTheChanges)
{
    for (const bool sideBySide : { true, false }) {
        SCOPED_TRACE(sideBySide);
        Designer designer;
        designer.open(sideBySide);
        // Turns the price off before closing, which gives the last check something to find in the
        // store.
        designer.click(QStringLiteral("pos-design-price"));
        if (sideBySide) {
            // The barrier is clear, and a tap on the till beside the card closes it.
            QTest::mouseClick(designer.sheet(), Qt::LeftButton, {}, QPoint(100, 400));
        } else {
            designer.till().dismiss();
        }
        drainEvents();
        EXPECT_EQ(designer.sheet(), nullptr);
        EXPECT_EQ(designer.closed(), 1);
        EXPECT_FALSE(designer.stored()->price);
    }
}

// A widget outside any till has no design to edit. The callback still has to run, and before the
// call returns, or a caller waiting for the close would wait forever.
TEST(PosDesignSheet, WithoutTheTillsContainerItAnswersAtOnce)
{
    QWidget lone;
    int closed = 0;
    showPosDesignSheet(&lone, true, [&] { ++closed; });
    EXPECT_EQ(closed, 1);
}

// Checks each icon twice: its code point against the font's published name table, and the font
// file itself for a glyph at that point.
TEST(PosDesignSheet, TheIconsAreGlyphsOfTheFont)
{
    QFile map(QStringLiteral(":/fonts/lucide/codepoints.json"));
    ASSERT_TRUE(map.open(QIODevice::ReadOnly));
    const QJsonObject codePoints = QJsonDocument::fromJson(map.readAll()).object();
    const QRawFont font(QStringLiteral(":/fonts/lucide/lucide.ttf"), 20);
    for (const ui::TarlexIcon& icon : designer_icons::all) {
        SCOPED_TRACE(icon.glyphName);
        // A name absent from the table reads as -1, which no code point equals, so a misspelt name
        // fails here.
        EXPECT_EQ(codePoints.value(QString::fromLatin1(icon.glyphName)).toInt(-1), static_cast<int>(icon.codePoint));
        EXPECT_TRUE(font.supportsCharacter(icon.codePoint));
    }
}

} // namespace
} // namespace pos_design_sheet_test
} // namespace tarlex::pos
