/*
 * Drives the customer display through a fake host and a seeded in-memory shop, and checks what is
 * drawn, what the settings screen offers and what the host is told. `DisplayRig` paints the
 * display itself from hand-made states, `SettingsRig` shows the settings screen over a `Store`,
 * and the link tests have no window at all: they change settings, cart, payment or session and
 * read the host's record. Effects arrive through the event loop, so a change has to be followed by
 * a drain or a settle before it is checked. The grab tests also save pictures in light and dark,
 * Arabic and English.
 */
#include "app_state/session/app_session.h"
#include "core/money/format.h"
#include "core/state/provider_container.h"
#include "data/db/table_access.h"
#include "data/providers/data_providers.h"
#include "data/providers/kv_repository_provider.h"
#include "data/repositories/kv_repository.h"
#include "features/customer_display/state/customer_display_state.h"
#include "features/customer_display/view/customer_display_app.h"
#include "features/customer_display/view/customer_display_settings_screen.h"
#include "features/customer_display/view/customer_display_view.h"
#include "features/pos/state/pos_cart_controller.h"
#include "l10n/app_locale.h"
#include "l10n/l10n.h"
#include "platform/customer_display/customer_display_settings.h"
#include "ui/controls/app_button.h"
#include "ui/controls/notices.h"
#include "ui/controls/section_card.h"
#include "ui/motion.h"
#include "ui/settings/choice_list.h"
#include "ui/tarlex_theme.h"
#include "ui/theme_scope.h"

#include "support/event_loop.h"
#include "support/fake_customer_display_host.h"
#include "support/screen_grab.h"
#include "support/seeded_store.h"

#include <QDir>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace tarlex::customer_display {
namespace customer_display_screens_test {
namespace {

using platform::CustomerDisplaySettings;
using platform::DisplayScreen;
using test::FakeCustomerDisplayHost;

// Decodes as UTF-8, which the Arabic words and signs such as "≈", "−" and "×" in these tests need
// to stay whole.
QString s(const char* text)
{
    return QString::fromUtf8(text);
}

// Builds a sale whose numbers agree with each other: 2 × 1500 = 3000, 1 × 4250 = 4250 and 1.5 ×
// 1000 = 1500. Labels and product names are Arabic only for the tag "ar"; any other tag gets the
// English ones, while the phase, logo and folder go through as given.
DisplayState saleState(
    const QString& locale, DisplayPhase phase, const std::optional<QString>& logo = {}, const QString& dir = {})
{
    DisplayStateContent content;
    content.lines = {
        { s("1"), locale == u"ar" ? s("شاي أخضر") : s("Green tea"), s("2"), 1500, 3000 },
        { s("2"), locale == u"ar" ? s("بسكويت بالشوكولاتة") : s("Chocolate biscuits"), s("1"), 4250, 4250 },
        { s("3"), locale == u"ar" ? s("ماء") : s("Water"), s("1.500 kg"), 1000, 1500 },
    };
    // The subtotal is the three line totals, 3000 + 4250 + 1500 = 8750. The discount amount is
    // positive and its direction lies in the sign field; an empty sign means the row carries none.
    content.rows = { { DisplayRowKind::subtotal, locale == u"ar" ? s("المجموع الفرعي") : s("Subtotal"), 8750, s("") },
        { DisplayRowKind::discount, locale == u"ar" ? s("خصم") : s("Discount"), 500, s("-") } };
    // 8750 − 500 = 8250, written by hand, so it has to be changed together with the lines and rows
    // above.
    content.totalMinor = 8250;
    content.logoFile = logo;
    content.secondary = s("≈ $6.25");
    return buildDisplayState(s("IQD"), locale, DisplayMode::prices, phase, s("Nord Market"), content, dir);
}

// A window in one language and brightness holding one widget.
struct Window {
    // Language, theme and reduced motion are set on the window before a test adds its widget, so
    // the widget is built under them. The size is set before `show()` for the same reason: the
    // first layout already has the final width.
    Window(const QString& tag, bool dark, QSize size)
    {
        const AppLocale locale = AppLocale::fromTag(tag);
        new LocalizationScope(lookupAppLocalizations(locale), &window);
        ui::applyTheme(
            window, ui::TarlexTheme::forLocale(dark ? ui::TarlexSurface::dark : ui::TarlexSurface::light, locale));
        ui::setReduceMotion(window, true);
        layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        window.resize(size);
    }
    // Waits until the window system has really exposed the window, since before that layout and
    // painting may not have happened. The check is an EXPECT, so a failure is reported and the
    // test runs on.
    void show()
    {
        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
        settle();
    }
    // Runs several rounds because handling one event can post the next, for example a tap that
    // saves, a save that rebuilds and a rebuild that drops old widgets. Deferred deletes are sent
    // by hand, as draining the queue outside a running event loop can leave them waiting; a
    // dropped card would then still be found by `find()`.
    void settle()
    {
        for (int i = 0; i < 4; ++i) {
            test::drainEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }
    // Matches both the type and the object name and gives null when there is no such widget, which
    // the tests use to prove a card is absent. Look a widget up again after a settle that may have
    // rebuilt the screen, since the old pointer may be gone.
    template <class W> W* find(const QString& name) const { return window.findChild<W*>(name); }
    // Gives the text of the notice now showing, or an empty string when there is none. It relies
    // on a shown pill holding a label named "notice-message".
    QString notice() const
    {
        QWidget* pill = ui::notice_detail::shownPill(window);
        return pill ? pill->findChild<QLabel*>(QStringLiteral("notice-message"))->text() : QString();
    }
    QWidget window;
    // Belongs to `window`, its parent; this pointer is only for adding widgets.
    QVBoxLayout* layout = nullptr;
};

// The display window as the display process shows it, painted once.
struct DisplayRig {
    // The display starts in Arabic whatever the till speaks, until a state arrives.
    explicit DisplayRig(bool dark, QSize size = QSize(1280, 720))
        : app(dark)
    {
        // Sized before it is shown, so the first layout and paint use the size the test asked for.
        app.resize(size);
        app.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&app));
        test::drainEvents();
    }
    // The picture from `grab()` is thrown away: the call is there to force a paint at once, so
    // that `texts()` and `drew()` report on this state and not on the one before it.
    void show(const DisplayState& state)
    {
        app.setState(state);
        test::drainEvents();
        app.grab();
    }
    // Collects the drawn texts in the order the view lists them. An empty key takes all of them;
    // with a key only the texts drawn under that name are kept, so comparing the result with a
    // one-element vector also proves that the text was drawn once.
    std::vector<QString> texts(const QString& key = {}) const
    {
        std::vector<QString> out;
        for (const auto& drawn : app.view()->drawnTexts()) {
            if (key.isEmpty() || drawn.key == key)
                out.push_back(drawn.text);
        }
        return out;
    }
    // Compares whole texts, not parts: a drawn "Total 8,250" would not count as "Total".
    bool drew(const QString& text) const
    {
        const auto all = texts();
        return std::find(all.begin(), all.end(), text) != all.end();
    }
    CustomerDisplayApp app;
};

// The mode is decided before the phase: off gives "off" even while selling, and logo gives "idle"
// even at thanks. Only in prices mode does the page follow the phase.
TEST(CustomerDisplayView, PagesFollowTheModeAndPhase)
{
    struct Case {
        DisplayMode mode;
        DisplayPhase phase;
        const char* page;
    };
    const Case cases[] = {
        { DisplayMode::off, DisplayPhase::selling, "off" },
        { DisplayMode::logo, DisplayPhase::selling, "idle" },
        { DisplayMode::logo, DisplayPhase::thanks, "idle" },
        { DisplayMode::prices, DisplayPhase::idle, "idle" },
        { DisplayMode::prices, DisplayPhase::selling, "selling" },
        { DisplayMode::prices, DisplayPhase::paying, "paying" },
        { DisplayMode::prices, DisplayPhase::thanks, "thanks" },
    };
    for (const Case& c : cases) {
        const DisplayState state = buildDisplayState(s("IQD"), s("en"), c.mode, c.phase, s("Shop"));
        EXPECT_EQ(displayPageOf(state), s(c.page));
    }
    // A screen size with the layout it should give.
    struct Size {
        QSizeF size;
        SaleLayout layout;
    };
    // The expected scales fit the shorter side over 600, held between 0.6 and 1.6: 1080 / 600 =
    // 1.8 is held at 1.6, 800 / 600 stays about 1.33, 200 / 600 is raised to 0.6 and 600 / 600 is
    // 1.0. The last size also shows that being a little wider than tall is not enough for the wide
    // layout.
    for (const Size& c :
        { Size { QSizeF(1920, 1080), { true, 1.6 } }, Size { QSizeF(800, 1280), { false, 800.0 / 600 } },
            Size { QSizeF(300, 200), { true, 0.6 } }, Size { QSizeF(700, 600), { false, 1.0 } } }) {
        const SaleLayout layout = saleLayoutFor(c.size);
        EXPECT_EQ(layout.wide, c.layout.wide) << c.size.width();
        EXPECT_DOUBLE_EQ(layout.scale, c.layout.scale) << c.size.width();
    }
    // Leading spaces are skipped and the letter is made a capital. An empty name gives an empty
    // text. The last case starts with a character that takes two UTF-16 units in a QString, so
    // taking just the first unit would cut it in half.
    EXPECT_EQ(storeInitial(s("   nord")), s("N"));
    EXPECT_EQ(storeInitial(s("")), QString());
    EXPECT_EQ(storeInitial(s("𝐀bc")), s("𝐀"));
}

// Walks one display through waiting, selling, paying and thanks in that order. The steps build on
// each other: the waiting checks need a display that has had no state, and the equal-state check
// needs `selling` to be the state shown last.
TEST(CustomerDisplayView, ItemsTotalsAndThanksAreDrawnAsThePartsSay)
{
    DisplayRig rig(false);
    EXPECT_TRUE(rig.app.waiting()->isVisible());
    EXPECT_EQ(rig.app.language(), s("ar")) << "Arabic until a state names another language";
    EXPECT_EQ(rig.app.waiting()->text(), lookupAppLocalizations(AppLocale(s("ar"))).customerDisplayWaiting());
    EXPECT_EQ(rig.app.layoutDirection(), Qt::RightToLeft);

    // An English state after the Arabic start has to turn the layout direction round as well as
    // the texts.
    DisplayState selling = saleState(s("en"), DisplayPhase::selling);
    rig.show(selling);
    EXPECT_EQ(rig.app.view()->pageKey(), s("customer-display-selling"));
    EXPECT_EQ(rig.app.layoutDirection(), Qt::LeftToRight);
    EXPECT_TRUE(rig.drew(s("Total")));
    // The state carries a plain hyphen as its sign, while the drawn text has the real minus
    // character "−" in front of the amount, 500 here.
    EXPECT_TRUE(rig.drew(s("−") + formatMoney(500, s("IQD"), s("en")))) << "a discount shows the minus sign";
    EXPECT_TRUE(rig.drew(formatMoney(8750, s("IQD"), s("en")))) << "an empty sign shows no sign";
    EXPECT_EQ(rig.texts(s("customer-display-total")), std::vector<QString> { formatMoney(8250, s("IQD"), s("en")) });
    EXPECT_TRUE(rig.drew(s("≈ $6.25")));
    // The same state was shown just above, so `setState` answers false. Showing another state in
    // between would make this check fail.
    EXPECT_FALSE(rig.app.setState(selling)) << "an equal state is dropped";

    // Only the count of further items changes, the three lines stay: 5 gives "+5 more" and 1 gives
    // "+1 more".
    DisplayState more = selling;
    more.more = 5;
    rig.show(more);
    EXPECT_TRUE(rig.drew(s("+5 more")));
    more.more = 1;
    rig.show(more);
    EXPECT_TRUE(rig.drew(s("+1 more")));

    rig.show(saleState(s("en"), DisplayPhase::paying));
    EXPECT_TRUE(rig.drew(s("To pay")));

    DisplayState thanks = saleState(s("en"), DisplayPhase::thanks);
    rig.show(thanks);
    EXPECT_EQ(rig.texts(s("customer-display-thanks-text")), std::vector<QString> { s("Thank you!") });
    EXPECT_TRUE(rig.drew(formatMoney(8250, s("IQD"), s("en"))));
    // No other amount in this state is 0 (the rows hold 8750 and 500), so a drawn zero could only
    // come from the total.
    thanks.totalMinor = 0;
    rig.show(thanks);
    EXPECT_FALSE(rig.drew(formatMoney(0, s("IQD"), s("en")))) << "no total without one above 0";
}

// Puts 40 lines on a display only 600 high, more than are expected to fit, and looks for the last
// one added.
TEST(CustomerDisplayView, TheNewestOfManyLinesIsInView)
{
    DisplayRig rig(false, QSize(800, 600));
    DisplayStateContent content;
    for (int i = 1; i <= 40; ++i)
        content.lines.push_back({ QString::number(i), QStringLiteral("Item %1").arg(i), s("1"), 100, 100 });
    // 40 lines of 100 each.
    content.totalMinor = 4000;
    rig.show(buildDisplayState(s("IQD"), s("en"), DisplayMode::prices, DisplayPhase::selling, s("Shop"), content));
    // Finding "Item 40" ends the test after its edges are checked. If the loop runs out, the line
    // was not painted at all, and the failure below reports that instead of letting the test pass
    // without a check.
    for (const auto& drawn : rig.app.view()->drawnTexts()) {
        if (drawn.text == u"Item 40") {
            EXPECT_LE(drawn.rect.bottom(), rig.app.height());
            EXPECT_GE(drawn.rect.top(), 0);
            return;
        }
    }
    ADD_FAILURE() << "the last line was not drawn";
}

TEST(CustomerDisplayView, GrabsOfTheDisplay)
{
    // Removes the folder and the logo in it when it goes out of scope, so it is declared ahead of
    // the displays that draw the logo.
    QTemporaryDir dir;
    const QString logo = dir.filePath(s("logo.png"));
    {
        // A plain logo made on the spot: a white circle of 100 in the middle of a 240 × 160 blue
        // field, since 70 + 50 = 120 and 30 + 50 = 80.
        QImage image(240, 160, QImage::Format_ARGB32);
        image.fill(QColor(0x1f, 0x6f, 0xeb));
        QPainter painter(&image);
        painter.setBrush(Qt::white);
        painter.drawEllipse(QRect(70, 30, 100, 100));
        // The painter has to finish before the image is saved and before either of them is
        // destroyed.
        painter.end();
        ASSERT_TRUE(image.save(logo));
    }
    for (const bool dark : { false, true }) {
        for (const char* language : { "ar", "en" }) {
            const QString tag = s(language);
            const QString suffix = QStringLiteral("_%1_%2").arg(tag, dark ? s("dark") : s("light"));
            // A new display for each language and brightness, so each round starts from the
            // waiting page again.
            DisplayRig rig(dark);
            // No state has arrived yet, so this page is in the starting language, Arabic, in the
            // rounds named "en" as well.
            rig.app.grab();
            EXPECT_FALSE(testing::saveScreenGrab(rig.app, s("customer_display_waiting") + suffix).isEmpty());
            DisplayState idle = buildDisplayState(s("IQD"), tag, DisplayMode::logo, DisplayPhase::idle,
                s("Nord Market"), { .logoFile = logo }, dir.path());
            rig.show(idle);
            EXPECT_EQ(rig.app.view()->pageKey(), s("customer-display-idle"));
            EXPECT_FALSE(testing::saveScreenGrab(rig.app, s("customer_display_idle_logo") + suffix).isEmpty());
            // Without a logo file the page falls back to the first letter of the name; the two
            // spaces and the small n check that the tile uses the cleaned-up capital.
            rig.show(buildDisplayState(s("IQD"), tag, DisplayMode::logo, DisplayPhase::idle, s("  nord Market")));
            EXPECT_TRUE(rig.drew(s("N"))) << "the letter tile without a logo";
            rig.show(saleState(tag, DisplayPhase::selling, logo, dir.path()));
            EXPECT_FALSE(testing::saveScreenGrab(rig.app, s("customer_display_sale") + suffix).isEmpty());
            rig.show(saleState(tag, DisplayPhase::thanks, logo, dir.path()));
            EXPECT_FALSE(testing::saveScreenGrab(rig.app, s("customer_display_paid") + suffix).isEmpty());
        }
    }
    // A tall customer screen puts the total under the list.
    DisplayRig tall(false, QSize(800, 1280));
    // 800 × 1280 is one of the sizes for which the page test expects `wide` to be false.
    tall.show(saleState(s("en"), DisplayPhase::selling));
    EXPECT_FALSE(testing::saveScreenGrab(tall.app, s("customer_display_sale_tall_en_light")).isEmpty());
}

// The seeded store as a supermarket "Corner Shop", its owner signed in, and a host of the
// test's own.
struct Store {
    // The host is set first because the provider override inside `seeded` hands that same host to
    // the container; the member order below keeps this so. The container's scheduler takes the
    // functions given to it and runs none, so no scheduled work starts behind a test's back.
    explicit Store(std::shared_ptr<FakeCustomerDisplayHost> fake = std::make_shared<FakeCustomerDisplayHost>())
        : host(std::move(fake))
        , seeded(
              "OWNER", "offline",
              [](AppDatabase& app) {
                  StoresCompanion change;
                  change.name = s("Corner Shop");
                  change.businessTypeKey = s("SUPERMARKET");
                  tarlex::testing::changeSeededStore(app, change);
              },
              { platform::customerDisplayHostProvider.overrideWithValue(
                  std::shared_ptr<platform::CustomerDisplayHost>(host)) },
              state::ContainerOptions { .scheduler = [](std::function<void()>) {} })
    {
    }
    // Writes through the repository the container itself reads, then drains, so whatever listens
    // to the settings has reacted by the time this returns.
    void save(const CustomerDisplaySettings& settings)
    {
        platform::saveCustomerDisplaySettings(*container.read(kvRepositoryProvider), settings);
        test::drainEvents();
    }
    // Reads the settings back from storage and not from the screen, so a match proves that the
    // choice was really saved.
    CustomerDisplaySettings stored()
    {
        return CustomerDisplaySettings::fromJson(
            KvJson(*container.read(kvRepositoryProvider), platform::kCustomerDisplayKey).get());
    }
    // Puts one line straight into the cart: quantities are in thousandths, so 1000 is one piece
    // and the line comes to 2000. The link test later expects that total on the thanks page.
    void addToCart()
    {
        pos::PosCartLine line;
        line.id = s("l1");
        line.productId = s("p1");
        line.nameI18n = { { s("en"), s("Milk") } };
        line.unitPriceMinor = 2000;
        line.quantityMilli = 1000;
        container.notifier(pos::posCartProvider).reinsert(line, 0);
        test::drainEvents();
    }

    // Shared with the container, so a test can read its record and set its answers while the code
    // under test uses it.
    std::shared_ptr<FakeCustomerDisplayHost> host;
    tarlex::testing::SeededStore seeded;
    // Refers into `seeded`, which therefore has to be declared before it.
    state::ProviderContainer& container = *seeded.container;
};

// Shows the settings screen in a window of its own. The screen works on the store's container, so
// the store has to be created before the rig and outlive it.
struct SettingsRig {
    explicit SettingsRig(Store& store, const char* tag = "en", bool dark = false)
        : w(s(tag), dark, QSize(900, 1400))
    {
        screen = new CustomerDisplaySettingsScreen(store.container, &w.window);
        w.layout->addWidget(screen);
        w.show();
    }
    template <class W> W* find(const char* name) const { return w.find<W>(s(name)); }
    // Gives the row labels from top to bottom, the chosen one marked with " *", so one comparison
    // covers texts, order and choice: "Off *", "Prices", "Logo only". A list that is not on the
    // screen gives an empty vector.
    std::vector<QString> rowLabels(const char* list) const
    {
        std::vector<QString> labels;
        if (auto* choices = find<ui::ChoiceList>(list)) {
            for (ui::ChoiceRow* row : choices->rows())
                labels.push_back(row->label() + (row->selected() ? s(" *") : QString()));
        }
        return labels;
    }
    Window w;
    CustomerDisplaySettingsScreen* screen = nullptr;
};

// Nothing has been saved here, so the screen starts from the default settings, which are off.
TEST(CustomerDisplaySettingsScreen, OffShowsOnlyTheModesAndChoosingSavesAtOnce)
{
    Store store;
    SettingsRig rig(store);
    EXPECT_NE(rig.find<QWidget>("customer-display-mode-card"), nullptr);
    EXPECT_NE(rig.find<QWidget>("customer-display-device-only"), nullptr);
    EXPECT_EQ(rig.find<QWidget>("customer-display-preview-card"), nullptr);
    EXPECT_EQ(rig.find<QWidget>("customer-display-screen-card"), nullptr);
    EXPECT_EQ(
        rig.rowLabels("customer-display-modes"), (std::vector<QString> { s("Off *"), s("Prices"), s("Logo only") }));

    // The host reports no screens from here on. It is set before the tap, because choosing a mode
    // is what brings up the part that lists them.
    store.host->screenList = {};
    auto* modes = rig.find<ui::ChoiceList>("customer-display-modes");
    ASSERT_NE(modes, nullptr);
    // Row 1 is "Prices". No save button follows: the tap alone has to store the mode, with the
    // screen left at "auto".
    modes->rows()[1]->tap();
    rig.w.settle();
    EXPECT_EQ(store.stored(), (CustomerDisplaySettings { DisplayMode::prices, s("auto") }));
    EXPECT_NE(rig.find<QWidget>("customer-display-preview-card"), nullptr);
    EXPECT_NE(rig.find<QWidget>("customer-display-none"), nullptr) << "no second screen";
}

// The settings are saved before the screen is built, because the preview card is not there while
// the display is off.
TEST(CustomerDisplaySettingsScreen, ThePreviewShowsTheSampleUntilTheCartHasItems)
{
    Store store;
    store.save({ DisplayMode::prices, s("auto") });
    SettingsRig rig(store);
    auto* preview = rig.find<DisplayPreview>("customer-display-preview");
    ASSERT_NE(preview, nullptr);
    // A reference into the preview's view, so it is used only before the cart changes.
    const DisplayState& sample = preview->view()->state();
    ASSERT_EQ(sample.lines.size(), 2u);
    EXPECT_EQ(sample.lines[0].name, s("Tea"));
    EXPECT_EQ(sample.lines[1].name, s("Biscuits"));
    EXPECT_EQ(sample.totalMinor, 7250);
    EXPECT_EQ(sample.store.name, s("Corner Shop"));
    EXPECT_TRUE(rig.w.window.findChild<QLabel*>() != nullptr);
    // The hint is searched for among all labels by the start of its text, as no object name is
    // used for it here.
    bool sampleHint = false;
    for (QLabel* label : rig.w.window.findChildren<QLabel*>())
        sampleHint = sampleHint || label->text().startsWith(s("Example"));
    EXPECT_TRUE(sampleHint);

    store.addToCart();
    rig.w.settle();
    // Looked up again, since the change of cart may have replaced the preview.
    preview = rig.find<DisplayPreview>("customer-display-preview");
    ASSERT_NE(preview, nullptr);
    ASSERT_EQ(preview->view()->state().lines.size(), 1u);
    EXPECT_EQ(preview->view()->state().lines[0].name, s("Milk"));
    sampleHint = false;
    for (QLabel* label : rig.w.window.findChildren<QLabel*>())
        sampleHint = sampleHint || label->text().startsWith(s("Example"));
    EXPECT_FALSE(sampleHint);
}

TEST(CustomerDisplaySettingsScreen, ScreensAreListedAndAnUnknownSavedScreenShowsAsAutomatic)
{
    Store store;
    // The second screen has no known size (0 × 0), so its label below is the name alone, while the
    // first one reads "Dell · 1920×1080".
    store.host->screenList = { { s("HDMI-1"), s("Dell"), 1920, 1080 }, { s("DP-2"), s("Display 2"), 0, 0 } };
    // "DP-9" is not among the host's screens, so the automatic row has to show as chosen.
    store.save({ DisplayMode::logo, s("DP-9") });
    SettingsRig rig(store);
    EXPECT_EQ(rig.rowLabels("customer-display-screens"),
        (std::vector<QString> { s("Automatic (the first second screen) *"), s("Dell · 1920×1080"), s("Display 2") }));
    auto* list = rig.find<ui::ChoiceList>("customer-display-screens");
    ASSERT_NE(list, nullptr);
    // Row 0 is the automatic choice, so row 1 is the host's first screen. What gets stored is its
    // id "HDMI-1", not its label, and the logo mode is kept.
    list->rows()[1]->tap();
    rig.w.settle();
    EXPECT_EQ(store.stored(), (CustomerDisplaySettings { DisplayMode::logo, s("HDMI-1") }));
    EXPECT_EQ(rig.rowLabels("customer-display-screens")[1], s("Dell · 1920×1080 *"));
}

TEST(CustomerDisplaySettingsScreen, ShowNowOpensOneDisplayAndSaysWhenItFailed)
{
    auto host = std::make_shared<FakeCustomerDisplayHost>();
    // Leaves each request to open a display unanswered until `finishShow()`, which gives the test
    // time to look at the busy state.
    host->holdShows = true;
    Store store(host);
    store.save({ DisplayMode::prices, s("HDMI-1") });
    SettingsRig rig(store);
    auto* button = rig.find<ui::AppButton>("customer-display-show-now");
    ASSERT_NE(button, nullptr);
    // Called on the screen and not through the button, so it is `showNow()` itself that has to
    // turn down the second call, whatever a busy button does with taps.
    rig.screen->showNow();
    rig.screen->showNow();
    rig.w.settle();
    ASSERT_EQ(host->shows.size(), 1u) << "a second press while one runs does nothing";
    EXPECT_EQ(host->shows[0], (FakeCustomerDisplayHost::Show { s("HDMI-1"), true })) << "forced on a desktop";
    EXPECT_TRUE(rig.find<ui::AppButton>("customer-display-show-now")->busy());
    // Noted before the answer comes, so the check below can ask for exactly one new listing of the
    // screens after the display has opened.
    const int listed = host->screenRequests;
    host->finishShow(true);
    rig.w.settle();
    EXPECT_FALSE(rig.screen->busy());
    EXPECT_EQ(host->sent.size(), 1u) << "the live state goes to the opened display";
    EXPECT_EQ(host->screenRequests, listed + 1);
    EXPECT_TRUE(rig.w.notice().isEmpty());

    // The first request is over, so this one goes ahead. Its failure has to bring up the notice
    // and send nothing: `sent` stays at 1.
    rig.screen->showNow();
    host->finishShow(false);
    rig.w.settle();
    EXPECT_EQ(rig.w.notice(), s("The display couldn't be opened. Is the second screen connected?"));
    EXPECT_EQ(host->sent.size(), 1u);
}

// The mode is prices on purpose. With the display off the button would be missing anyway, and its
// absence would prove nothing about the host.
TEST(CustomerDisplaySettingsScreen, AHostThatCannotDriveADisplayOffersNoButton)
{
    Store store(std::make_shared<FakeCustomerDisplayHost>(false));
    store.save({ DisplayMode::prices, s("auto") });
    SettingsRig rig(store);
    EXPECT_NE(rig.find<QWidget>("customer-display-unsupported"), nullptr);
    EXPECT_EQ(rig.find<QWidget>("customer-display-show-now"), nullptr);
    EXPECT_EQ(store.host->screenRequests, 0);
}

TEST(CustomerDisplaySettingsScreen, GrabsOfTheSettingsWithThePreview)
{
    for (const bool dark : { false, true }) {
        for (const char* language : { "ar", "en" }) {
            // A new store in each round, so no settings carry over. It is declared before the rig
            // and so outlives it.
            Store store;
            store.host->screenList = { { s("HDMI-1"), s("Dell U2419H"), 1920, 1080 } };
            store.save({ DisplayMode::prices, s("auto") });
            SettingsRig rig(store, language, dark);
            EXPECT_FALSE(testing::saveScreenGrab(rig.w.window,
                QStringLiteral("customer_display_settings_%1_%2").arg(s(language), dark ? s("dark") : s("light")))
                             .isEmpty());
        }
    }
}

// Follows one display through a whole day's changes, and each step starts from the mode, screen
// and cart the step before it left. Moving a step changes what the later ones should expect.
TEST(CustomerDisplayLink, TheDisplayOpensMovesClosesAndGetsEveryNewState)
{
    Store store;
    store.save({ DisplayMode::off, s("auto") });
    // The subscription is held in a variable to keep the link listening to the end of the test.
    // Its callback is empty because only the effects on the host matter, and it fires at once so
    // that the saved settings are acted on without a change.
    const state::Subscription link = store.container.listen(
        customerDisplayLinkProvider, [](const bool*, const bool&) {}, { .fireImmediately = true });
    test::drainEvents();
    EXPECT_TRUE(store.host->calls.empty()) << "off: nothing opened, nothing sent";

    store.save({ DisplayMode::prices, s("auto") });
    ASSERT_FALSE(store.host->shows.empty());
    // "auto" reaches the host as no screen id at all, and the request is not forced, unlike the
    // one from the settings button.
    EXPECT_EQ(store.host->shows.back(), (FakeCustomerDisplayHost::Show { std::nullopt, false }));
    ASSERT_FALSE(store.host->sent.empty());
    EXPECT_EQ(store.host->sent.back().mode, DisplayMode::prices);

    const size_t shows = store.host->shows.size();
    store.save({ DisplayMode::logo, s("auto") });
    EXPECT_EQ(store.host->shows.size(), shows) << "prices to logo only changes the state";
    EXPECT_EQ(store.host->sent.back().mode, DisplayMode::logo);

    // Clears only the call log; `shows` and `sent` keep growing. The comparison below covers the
    // whole log, so the old display has to be hidden before the new one is shown, with no other
    // call logged.
    store.host->calls.clear();
    store.save({ DisplayMode::logo, s("HDMI-2") });
    EXPECT_EQ(store.host->calls, (std::vector<QString> { s("hide"), s("show") }));
    EXPECT_EQ(store.host->shows.back(), (FakeCustomerDisplayHost::Show { s("HDMI-2"), false }));

    // Two changes follow, so the check asks for more states than before and not for an exact
    // number.
    const size_t sent = store.host->sent.size();
    store.save({ DisplayMode::prices, s("HDMI-2") });
    store.addToCart();
    EXPECT_GT(store.host->sent.size(), sent);
    EXPECT_EQ(store.host->sent.back().phase, DisplayPhase::selling);
    ASSERT_EQ(store.host->sent.back().lines.size(), 1u);

    // The payment: paying, then thanks; the captured cart stays while the live one changes.
    const pos::PosCartPtr cart = store.container.read(pos::posCartProvider);
    // Hands over the cart as it is now; from here the display shows this one and not the live
    // cart.
    store.container.notifier(displayPaymentProvider).open(cart, pos::PosTax {});
    test::drainEvents();
    EXPECT_EQ(store.host->sent.back().phase, DisplayPhase::paying);
    // The live cart is emptied before the payment is marked as paid. The total of 2000 on the
    // thanks page can then only come from the captured cart.
    store.container.notifier(pos::posCartProvider).clear();
    store.container.notifier(displayPaymentProvider).paid();
    test::drainEvents();
    EXPECT_EQ(store.host->sent.back().phase, DisplayPhase::thanks);
    EXPECT_EQ(store.host->sent.back().totalMinor, 2000);
    // With the payment gone the display goes back to the live cart, which is empty by now, so the
    // phase is idle.
    store.container.notifier(displayPaymentProvider).close();
    test::drainEvents();
    EXPECT_EQ(store.host->sent.back().phase, DisplayPhase::idle);

    // Locking the till hides the lines.
    store.addToCart();
    // The cart was filled again just before, so idle here comes from the lock and not from an
    // empty cart.
    store.container.notifier(app_state::sessionProvider).lock();
    test::drainEvents();
    EXPECT_EQ(store.host->sent.back().phase, DisplayPhase::idle);

    const size_t hides = static_cast<size_t>(store.host->hides);
    const size_t sentBefore = store.host->sent.size();
    // Only the mode changes, the screen stays "HDMI-2": one more hide and no further state.
    store.save({ DisplayMode::off, s("HDMI-2") });
    EXPECT_EQ(static_cast<size_t>(store.host->hides), hides + 1);
    EXPECT_EQ(store.host->sent.size(), sentBefore) << "no states while off";
}

// Uses a saved prices mode and a filled cart, which open a display and send states in the test
// above. Here the call log has to stay empty, so the link must ask the host what it can do before
// it acts.
TEST(CustomerDisplayLink, AHostThatCannotDriveADisplayGetsNothing)
{
    Store store(std::make_shared<FakeCustomerDisplayHost>(false));
    store.save({ DisplayMode::prices, s("auto") });
    const state::Subscription link = store.container.listen(
        customerDisplayLinkProvider, [](const bool*, const bool&) {}, { .fireImmediately = true });
    store.addToCart();
    EXPECT_TRUE(store.host->calls.empty());
}

} // namespace
} // namespace customer_display_screens_test
} // namespace tarlex::customer_display
