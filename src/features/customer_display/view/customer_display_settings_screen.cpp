/*
 * Builds the settings page anew from the saved settings, the live display state and the screens
 * the host reported, whenever one of them changes. A pick goes through save into the settings flow
 * and comes back as a provider change that triggers rebuild, so no choice is kept in the widgets.
 * Screens and "Show now" run through host callbacks that may arrive after the page is gone, which
 * is why they hold it by QPointer. The preview draws a hidden, full-size display view into an
 * image and scales that down.
 */
#include "features/customer_display/view/customer_display_settings_screen.h"

#include "app_state/router/screen_registry.h"
#include "core/state/provider_container.h"
#include "data/providers/data_providers.h"
#include "features/customer_display/flow/display_settings_flow.h"
#include "features/customer_display/state/customer_display_state.h"
#include "features/customer_display/view/customer_display_view.h"
#include "l10n/app_locale.h"
#include "l10n/l10n.h"
#include "platform/customer_display/customer_display_settings.h"
#include "ui/body_swap.h"
#include "ui/catalogue.h"
#include "ui/controls/app_button.h"
#include "ui/controls/notices.h"
#include "ui/controls/section_card.h"
#include "ui/controls/state_views.h"
#include "ui/focus_return.h"
#include "ui/provider_subscriber.h"
#include "ui/settings/choice_list.h"
#include "ui/settings/settings_page.h"
#include "ui/styled_label.h"
#include "ui/tarlex_theme.h"
#include "ui/theme_scope.h"

#include <QFileInfo>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace tarlex::customer_display {

namespace {

// At this size saleLayoutFor picks the wide layout with scale 720 / 600 = 1.2, however narrow the
// card on the page is.
constexpr QSize kPreviewScreen(1280, 720);

// Lucide glyphs of the mode options and the cards.
constexpr char32_t kIconOff = 0xE1DC; // monitor-off
constexpr char32_t kIconPrices = 0xE17F; // tag
constexpr char32_t kIconLogo = 0xE0F6; // image
constexpr char32_t kIconPreview = 0xE0BA; // eye
constexpr char32_t kIconScreen = 0xE11D; // monitor
constexpr char32_t kIconShow = 0xE485; // monitor-play

// Decides the second argument of the host's show call: true on desktop Linux, Windows and macOS,
// false on other platforms such as Android.
bool isDesktop()
{
    const platform::HostPlatform platform = platform::currentHostPlatform();
    return platform == platform::HostPlatform::desktopLinux || platform == platform::HostPlatform::windows
        || platform == platform::HostPlatform::macos;
}

// Falls back to default-constructed settings while the provider has no value yet or its read
// throws, so the page can be built in either case.
platform::CustomerDisplaySettings settingsOf(state::ProviderContainer& container)
{
    try {
        const auto value = container.read(platform::customerDisplaySettingsProvider);
        if (const platform::CustomerDisplaySettings* settings = value.valueOrNull())
            return *settings;
    } catch (...) {
    }
    return {};
}

// When the state can't be read, the caller gets an idle state with mode off, in Arabic and IQD,
// instead of an exception; the preview and "Show now" both rely on that.
DisplayState liveStateOf(state::ProviderContainer& container)
{
    try {
        return container.read(customerDisplayStateProvider);
    } catch (...) {
        return buildDisplayState(QStringLiteral("IQD"), QStringLiteral("ar"), DisplayMode::off, DisplayPhase::idle, {});
    }
}

QLabel* mutedText(const QString& text, QWidget* parent, bool small = false)
{
    const ui::TarlexTheme& theme = ui::themeOf(parent);
    QLabel* label = ui::plainTextLabel(text,
        (small ? theme.text().bodySmall : theme.text().bodyMedium).withColor(theme.palette().mutedForeground), parent);
    label->setWordWrap(true);
    return label;
}

} // namespace

// Mode and phase are fixed to prices and selling, so the view draws a sale page even while the
// till is idle. The amounts have to agree with each other: 2 × 1500 = 3000, and 3000 + 4250 =
// 7250, so a changed line needs a changed total.
DisplayState sampleDisplayState(const AppLocalizations& texts, const DisplayState& live, const QString& appSupportDir)
{
    DisplayStateContent content;
    content.lines = {
        { QStringLiteral("s1"), texts.customerDisplaySampleItem1(), QStringLiteral("2"), 1500, 3000 },
        { QStringLiteral("s2"), texts.customerDisplaySampleItem2(), QStringLiteral("1"), 4250, 4250 },
    };
    content.logoFile = live.store.logoFile;
    content.totalMinor = 7250;
    return buildDisplayState(live.currency, live.locale, DisplayMode::prices, DisplayPhase::selling, live.store.name,
        content, appSupportDir);
}

// A width below 1 means the size is unknown. A screen named "HDMI-1" of 1920 by 1080 becomes
// "HDMI-1 · 1920×1080".
QString screenChoiceLabel(const platform::DisplayScreen& screen)
{
    if (screen.width < 1)
        return screen.name;
    return screen.name + QStringLiteral(" · ") + QString::number(screen.width) + u'×' + QString::number(screen.height);
}

DisplayPreview::DisplayPreview(QWidget* parent)
    : QWidget(parent)
    , m_view(new CustomerDisplayView(this))
{
    setObjectName(QStringLiteral("customer-display-preview"));
    m_view->resize(kPreviewScreen);
    // The explicit hide keeps the view from appearing at its full size on top of the preview when
    // the parent is shown; it is drawn through render instead.
    m_view->hide();
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

// The view's own update paints nothing here because it is hidden, so the preview has to ask for
// its own repaint.
void DisplayPreview::setState(const DisplayState& state)
{
    m_view->setState(state);
    update();
}

// Renders the view at full size first and scales the finished picture, so fonts and wrapping match
// a real screen of that size instead of being laid out again for the small frame.
void DisplayPreview::paintEvent(QPaintEvent*)
{
    QImage screen(kPreviewScreen, QImage::Format_ARGB32_Premultiplied);
    // A new QImage starts with undefined pixels, so it is cleared before anything is drawn into
    // it.
    screen.fill(Qt::transparent);
    m_view->render(&screen);
    QPainter painter(this);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    QRectF frame(rect());
    // Fits a 16 : 9 frame by width first and by height if that is too tall, keeping the top left
    // corner. A widget of 640 × 500 gives 640 × 360; one of 640 × 270 would need a height of 360,
    // so the frame becomes 480 × 270.
    const double height = frame.width() * 9.0 / 16.0;
    if (height <= frame.height())
        frame.setHeight(height);
    else
        frame.setWidth(frame.height() * 16.0 / 9.0);
    QPainterPath clip;
    clip.addRoundedRect(frame, 12, 12);
    painter.setClipPath(clip);
    painter.drawImage(frame, screen);
}

// The host is read once and kept, and may be null; the settings and the live state are read again
// at each rebuild.
CustomerDisplaySettingsScreen::CustomerDisplaySettingsScreen(state::ProviderContainer& container, QWidget* parent)
    : QWidget(parent)
    , m_container(container)
    , m_host(container.read(platform::customerDisplayHostProvider))
{
    setObjectName(QStringLiteral("customer-display-settings"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // Has to exist before loadScreens, whose callback calls scheduleRefresh on it.
    m_subscriber = new ui::ProviderSubscriber(
        container, [this] { rebuild(); }, this);
    m_subscriber->watch(platform::customerDisplaySettingsProvider);
    m_subscriber->watch(customerDisplayStateProvider);
    loadScreens();
    rebuild();
}

ui::SettingsPage* CustomerDisplaySettingsScreen::page() const
{
    return m_page;
}

// Asks the host for its screens. Without a supported host m_screens stays empty, which does not
// leave the page loading, since screenCard tests for support before it looks at the list.
void CustomerDisplaySettingsScreen::loadScreens()
{
    if (!m_host || !m_host->isSupported())
        return;
    QPointer<CustomerDisplaySettingsScreen> self(this);
    m_host->screens([self](std::vector<platform::DisplayScreen> list) {
        // The answer may come after the page was closed; the QPointer is null then and the list is
        // dropped.
        if (!self)
            return;
        self->m_screens = std::move(list);
        self->m_subscriber->scheduleRefresh();
    });
}

// The mode card passes a mode and no screen, the screen card a screen id and no mode. The page is
// not rebuilt from here: the watched settings provider does that when its value changes. A change
// that returns false is shown as an error notice.
void CustomerDisplaySettingsScreen::save(const std::optional<DisplayMode>& mode, const std::optional<QString>& display)
{
    const platform::CustomerDisplaySettings current = settingsOf(m_container);
    if (!DisplaySettingsFlow(displaySettingsPorts(m_container)).change(current, mode, display))
        ui::showNotice(this, ui::catalogueOf(this).startGuideSaveFailed(), ui::NoticeKind::error);
}

// Runs in a chain: open the display, send it the live state, then finish. m_busy turns away a
// second tap until finish has run, and the rebuild right after setting it puts the button into its
// busy look.
void CustomerDisplaySettingsScreen::showNow()
{
    if (m_busy || !m_host)
        return;
    m_busy = true;
    rebuild();
    const platform::CustomerDisplaySettings settings = settingsOf(m_container);
    std::optional<QString> screen;
    // The automatic choice goes to the host as no screen at all, not as its settings value.
    if (settings.display != platform::kCustomerDisplayAuto)
        screen = settings.display;
    QPointer<CustomerDisplaySettingsScreen> self(this);
    state::ProviderContainer* container = &m_container;
    // The callback holds its own reference, so the host is still there for send when the page and
    // its m_host are gone.
    const std::shared_ptr<platform::CustomerDisplayHost> host = m_host;
    const auto finish = [self](bool opened) {
        if (!self)
            return;
        // Cleared before the rebuild, because the new button takes its busy look from this flag.
        // The screens are asked for again as well; until the answer comes, the page keeps showing
        // the earlier list.
        self->m_busy = false;
        self->loadScreens();
        self->rebuild();
        if (!opened)
            ui::showNotice(self, ui::catalogueOf(self).customerDisplayNotShown(), ui::NoticeKind::warning);
    };
    // The state is sent after the display has opened, and success is reported from the callback of
    // send. With the page closed in between, the state still goes out and just the page's part of
    // finish is skipped.
    host->show(screen, isDesktop(), [host, container, self, finish](bool opened) {
        if (!opened) {
            finish(false);
            return;
        }
        // The page may be gone by now; the container lives as long as the program.
        host->send(liveStateOf(*container), [finish] { finish(true); });
    });
}

// Replaces the whole page instead of patching it. The order matters: the keys' place is taken from
// the old page while it is still in the tree, and handed on once the new page stands in the
// layout.
void CustomerDisplaySettingsScreen::rebuild()
{
    const AppLocalizations l = ui::catalogueOf(this);
    // A mode picked with Space builds the page anew: the keys stay on that mode.
    const ui::KeysAcrossRebuild keys(*this, m_page);
    auto* page = new ui::SettingsPage(
        { .title = l.customerDisplayTitle(),
            .subtitle = l.customerDisplayHint(),
            .children = [this](QWidget& parent, const ui::KPageLayout&) { return sections(parent); },
            .storageKey = QStringLiteral("customer-display-settings") },
        this);
    if (m_page) {
        // Out of the tree at once, deleted later: the tap that asked for it may still run in it.
        ui::retireWidget(m_page, ui::Retire::detached);
    }
    m_page = page;
    layout()->addWidget(page);
    keys.handOn(*page);
}

// With mode off, the page is just the mode card and the footer; the preview and the screen choice
// have nothing to act on then.
std::vector<QWidget*> CustomerDisplaySettingsScreen::sections(QWidget& parent)
{
    const AppLocalizations l = ui::catalogueOf(this);
    std::vector<QWidget*> result { modeCard(parent, l) };
    if (settingsOf(m_container).mode != DisplayMode::off) {
        result.push_back(previewCard(parent, l));
        result.push_back(screenCard(parent, l));
    }
    QLabel* footer = mutedText(l.customerDisplayDeviceOnly(), &parent, true);
    footer->setObjectName(QStringLiteral("customer-display-device-only"));
    footer->setAlignment(Qt::AlignHCenter);
    result.push_back(footer);
    return result;
}

QWidget* CustomerDisplaySettingsScreen::modeCard(QWidget& parent, const AppLocalizations& l)
{
    std::vector<ui::ChoiceOption<DisplayMode>> options {
        { DisplayMode::off, platform::customerDisplayModeLabel(l, DisplayMode::off), kIconOff },
        { DisplayMode::prices, platform::customerDisplayModeLabel(l, DisplayMode::prices), kIconPrices },
        { DisplayMode::logo, platform::customerDisplayModeLabel(l, DisplayMode::logo), kIconLogo },
    };
    ui::ChoiceList* list = ui::makeChoiceList<DisplayMode>(
        QString(), std::move(options), settingsOf(m_container).mode,
        [this](const DisplayMode& mode) { save(mode, std::nullopt); }, &parent);
    list->setObjectName(QStringLiteral("customer-display-modes"));
    auto* card = new ui::SectionCard({ .title = l.customerDisplayModeTitle(), .icon = kIconScreen }, list, &parent);
    card->setObjectName(QStringLiteral("customer-display-mode-card"));
    return card;
}

QWidget* CustomerDisplaySettingsScreen::previewCard(QWidget& parent, const AppLocalizations& l)
{
    const platform::CustomerDisplaySettings settings = settingsOf(m_container);
    const DisplayState live = liveStateOf(m_container);
    // The sample stands in when prices are chosen but the live state has no sale to show. Prices
    // with a live selling phase shows the live state; prices with an idle till, or with a live
    // state that is still in another mode, shows the sample; the logo mode shows the live state in
    // any case.
    const bool sample = settings.mode == DisplayMode::prices
        && !(live.mode == DisplayMode::prices && live.phase != DisplayPhase::idle);
    // The folder of the database file, used for the sample state; it stays empty if the path can't
    // be read, and the preview is still built.
    QString supportDir;
    try {
        supportDir = QFileInfo(m_container.read(databasePathProvider)).absolutePath();
    } catch (...) {
    }
    auto* preview = new DisplayPreview(&parent);
    // The till's look in the page's language, as the customer will see it.
    const ui::TarlexTheme& pageTheme = ui::themeOf(&parent);
    ui::applyTheme(*preview->view(), ui::TarlexTheme::till(pageTheme.isDark(), AppLocale(live.locale)));
    // Set on the view itself, because its painter mirrors every rectangle by this direction.
    preview->view()->setLayoutDirection(pageTheme.direction());
    preview->setState(sample ? sampleDisplayState(l, live, supportDir) : live);
    auto* card = new ui::SectionCard({ .title = l.backupImportPreview(),
                                         .subtitle = sample ? l.customerDisplayPreviewSample() : QString(),
                                         .icon = kIconPreview },
        preview, &parent);
    card->setObjectName(QStringLiteral("customer-display-preview-card"));
    return card;
}

// The body is one of four: unsupported, still loading, no screen found, or the list of screens.
// The last three also get the "Show now" button and its hint, so the display can be tried before
// any screen is listed.
QWidget* CustomerDisplaySettingsScreen::screenCard(QWidget& parent, const AppLocalizations& l)
{
    auto* body = new QWidget(&parent);
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    if (!m_host || !m_host->isSupported()) {
        QLabel* text = mutedText(l.customerDisplayUnsupported(), body);
        text->setObjectName(QStringLiteral("customer-display-unsupported"));
        column->addWidget(text);
    } else {
        // No value means the host has not answered yet; an empty list means it answered and found
        // nothing.
        if (!m_screens) {
            column->addWidget(new ui::LoadingView({}, std::chrono::milliseconds(0), body));
        } else if (m_screens->empty()) {
            const bool android = platform::currentHostPlatform() == platform::HostPlatform::android;
            QLabel* text = mutedText(android ? l.customerDisplayNoneAndroid() : l.customerDisplayNoneDesktop(), body);
            text->setObjectName(QStringLiteral("customer-display-none"));
            column->addWidget(text);
        } else {
            std::vector<ui::ChoiceOption<QString>> options { { platform::kCustomerDisplayAuto,
                l.customerDisplayAuto() } };
            for (const platform::DisplayScreen& screen : *m_screens)
                options.push_back({ screen.id, screenChoiceLabel(screen) });
            const QString saved = settingsOf(m_container).display;
            // The search skips the automatic entry at the front. A saved screen that is not
            // connected now shows the automatic choice as selected, while the saved id stays as it
            // is until the user picks something. This has to be worked out before options is moved
            // into the list.
            const bool listed = std::any_of(options.begin() + 1, options.end(),
                [&](const ui::ChoiceOption<QString>& option) { return option.value == saved; });
            ui::ChoiceList* list = ui::makeChoiceList<QString>(
                QString(), std::move(options), listed ? saved : platform::kCustomerDisplayAuto,
                [this](const QString& id) { save(std::nullopt, id); }, body);
            list->setObjectName(QStringLiteral("customer-display-screens"));
            column->addWidget(list);
        }
        auto* button = new ui::AppButton({ .label = l.customerDisplayShowNow(),
                                             .onPressed = [this] { showNow(); },
                                             .variant = ui::AppButtonVariant::secondary,
                                             .icon = kIconShow,
                                             .busy = m_busy },
            body);
        button->setObjectName(QStringLiteral("customer-display-show-now"));
        column->addWidget(button, 0, Qt::AlignLeading);
        QLabel* hint = mutedText(l.customerDisplayAutoOpenHint(), body, true);
        hint->setObjectName(QStringLiteral("customer-display-auto-open"));
        column->addWidget(hint);
    }
    auto* card = new ui::SectionCard({ .title = l.customerDisplayScreenTitle(), .icon = kIconScreen }, body, &parent);
    card->setObjectName(QStringLiteral("customer-display-screen-card"));
    return card;
}

// Each request makes a new page owned by the given parent; the page keeps a reference to the
// request's container, which must outlive it.
void registerCustomerDisplaySettingsScreen(app_state::ScreenRegistry& registry)
{
    registry.add(QStringLiteral("CustomerDisplaySettingsScreen"),
        [](const app_state::ScreenRequest& request, QWidget& parent) -> QWidget* {
            return new CustomerDisplaySettingsScreen(request.container, &parent);
        });
}

} // namespace tarlex::customer_display
