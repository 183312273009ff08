/*
 * Shows one page at a time, the language tiles or the ways to start, and replaces the whole page
 * when something it depends on has changed. Taps and keys mostly don't touch the page itself: they
 * write to a provider or to m_tapped, and a watch, a language-change event or a direct call leads
 * to rebuild(). That method compares a key of everything the page depends on with the key last
 * built, so several triggers for one change cost one page. A way out of the screen is a route
 * string handed to m_go.
 */
#include "features/onboarding/view/welcome/welcome_screen.h"

#include "app_state/preferences/preferences.h"
#include "app_state/router/router_view.h"
#include "app_state/router/routes.h"
#include "core/state/provider_container.h"
#include "features/onboarding/state/onboarding_state.h"
#include "features/onboarding/view/frame/big_choice.h"
#include "features/onboarding/view/frame/onboarding_icons.h"
#include "features/onboarding/view/frame/onboarding_scaffold.h"
#include "platform/store_rules.h"
#include "ui/autofocus.h"
#include "ui/body_swap.h"
#include "ui/catalogue.h"
#include "ui/controls/app_button.h"
#include "ui/controls/inline_alert.h"
#include "ui/focus_by_name.h"
#include "ui/fonts.h"
#include "ui/provider_subscriber.h"
#include "ui/shell/brand_mark.h"
#include "ui/styled_label.h"
#include "ui/theme_scope.h"

#include <QAbstractButton>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <iterator>

namespace tarlex::onboarding {

namespace {

// The two strings are read differently: the code is plain ASCII taken as Latin-1, the name is
// UTF-8 and must go through fromUtf8, or the Arabic script would come out garbled.
struct LanguageChoice {
    const char* code;
    const char* name;
};

// The order here is both the order of the tiles and the order the arrow keys step through. A code
// also ends the tile's object name, as in "welcome-language-ckb", by which stepLanguage() finds
// the tile again.
constexpr LanguageChoice kWelcomeLanguages[] = {
    { "ar", "العربية" },
    { "ckb", "کوردی (سۆرانی)" },
    { "kmr", "کوردی (بادینی)" },
    { "en", "English" },
    { "de", "Deutsch" },
};

// A language in its own name, with a check mark once chosen.
class LanguageTile final : public QAbstractButton {
public:
    // `step` moves the choice one language up (-1) or down (+1).
    LanguageTile(const QString& name, bool selected, std::function<void(int)> step, QWidget* parent)
        : QAbstractButton(parent)
        , m_step(std::move(step))
    {
        setText(name);
        setCheckable(true);
        setChecked(selected);
        // Exclusive among buttons with the same parent: choosing one tile unchecks the others, and
        // a click on the chosen tile can't uncheck it.
        setAutoExclusive(true);
        setAccessibleName(name);
        setCursor(Qt::PointingHandCursor);
        setFixedHeight(56);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

    // The tile paints itself and has no layout to derive a size from, so it names one; the height
    // agrees with the fixed height set in the constructor.
    QSize sizeHint() const override { return { 320, 56 }; }

protected:
    // The arrows choose by the languages' order, not by where the tiles stand: a tile made a
    // moment ago for the language the key before chose has not been placed yet, and fast keys
    // find no tile below it.
    void keyPressEvent(QKeyEvent* event) override
    {
        // Only bare arrows are taken. With a modifier the key goes to the base class like the
        // rest.
        if ((event->key() == Qt::Key_Down || event->key() == Qt::Key_Up) && event->modifiers() == Qt::NoModifier) {
            // The step may rebuild the page and retire this very tile, so the handler returns
            // without touching the tile again.
            m_step(event->key() == Qt::Key_Down ? 1 : -1);
            return;
        }
        QAbstractButton::keyPressEvent(event);
    }

    void paintEvent(QPaintEvent*) override
    {
        const ui::TarlexTheme& theme = ui::themeOf(this);
        const ui::TarlexPalette& p = theme.palette();
        const bool rtl = layoutDirection() == Qt::RightToLeft;
        const bool on = isChecked();
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        // One pixel in on each side: the 2 px pen of a chosen tile lies half outside its path and
        // would be cut off at the widget's edge.
        const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -1);
        shape.addRoundedRect(box, 12, 12);
        painter.fillPath(shape, on ? p.tint(p.primary, theme.isDark() ? 0.2 : 0.1) : p.card);
        painter.setPen(QPen(on ? p.primary : p.border, on ? 2 : 1));
        painter.drawPath(shape);
        // The keys' place, inside the tile: the tiles stand close together.
        if (hasFocus()) {
            // Three pixels further in than the border, so the radius shrinks by the same three,
            // from 12 to 9, and the corners stay concentric.
            QPainterPath ring;
            ring.addRoundedRect(box.adjusted(3, 3, -3, -3), 9, 9);
            painter.setPen(QPen(p.ring, 2));
            painter.drawPath(ring);
        }
        // The mark sits 16 px from the leading edge. In a tile 320 wide it starts at x = 16 from
        // left to right, and at 320 - 16 - 22 = 282 from right to left.
        const QRectF mark(rtl ? width() - 16 - 22 : 16, (height() - 22) / 2.0, 22, 22);
        if (on) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(p.primary);
            painter.drawEllipse(mark);
            painter.setPen(p.primaryForeground);
            painter.setFont(ui::iconFont(14));
            painter.drawText(mark, Qt::AlignCenter, ui::iconText(icons::check.codePoint));
        } else {
            painter.setPen(QPen(p.mutedForeground, 1.5));
            painter.setBrush(Qt::NoBrush);
            // Drawn smaller than the filled mark, so that the outer half of the 1.5 px pen stays
            // within the same 22 px box.
            painter.drawEllipse(mark.adjusted(1, 1, -1, -1));
        }
        painter.setPen(p.foreground);
        painter.setFont(theme.text().titleMedium.withWeight(on ? 700 : 500).font());
        // Both sides keep 16 + 22 + 12 = 50 px free, so one rectangle serves both directions: a
        // tile 320 wide leaves 220 for the name.
        const QRectF text(16 + 22 + 12, 0, width() - 2 * (16 + 22 + 12), height());
        // The side has already been chosen from the layout direction. Without AlignAbsolute Qt
        // would mirror it once more under a right-to-left layout and put the name on the wrong
        // side.
        painter.drawText(
            text, Qt::AlignVCenter | (rtl ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignAbsolute, this->text());
    }

private:
    std::function<void(int)> m_step;
};

// A real button that looks like a link, so it keeps focus, keyboard use and clicked(). The font
// comes from the parent's theme at the time of the call.
QPushButton* textLink(const QString& label, const QString& key, QWidget* parent)
{
    auto* link = new QPushButton(label, parent);
    link->setObjectName(key);
    link->setFlat(true);
    link->setCursor(Qt::PointingHandCursor);
    QFont font = ui::themeOf(parent).text().bodyMedium.withWeight(600).font();
    font.setUnderline(true);
    link->setFont(font);
    return link;
}

} // namespace

WelcomeScreen::WelcomeScreen(
    state::ProviderContainer& container, std::function<void(const QString&)> go, QWidget* parent)
    : QWidget(parent)
    , m_container(container)
    , m_go(std::move(go))
{
    setObjectName(QStringLiteral("welcome-screen"));
    // The page re-texts itself in a new language under the keys: a new page in its place would
    // leave the keys nowhere until it took them, and arrow keys pressed meanwhile were lost.
    setProperty(app_state::kKeptOnLanguageChange, true);
    // The layout has to exist before the first rebuild(), which adds the page to it.
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_subscriber = new ui::ProviderSubscriber(
        container, [this] { rebuild(); }, this);
    m_subscriber->watch(welcomeStepProvider);
    m_subscriber->watch(welcomeNoticeProvider);
    m_subscriber->watch(app_state::localePreferenceProvider);
    rebuild();
}

// A tap wins over the catalogue, so the chosen tile is marked before the interface has changed its
// language. Until the first tap the language on screen counts as chosen.
QString WelcomeScreen::selectedLanguage() const
{
    return m_tapped.value_or(ui::catalogueOf(this).localeName());
}

// Called freely and builds only when the key differs. After a tap on German in an English
// interface the key ends in "en/de" and the page is built with the German tile marked; once the
// catalogue follows, it ends in "de/de" and the page is built again with German texts. Whatever
// else a page comes to depend on has to enter the key, or its change won't show.
void WelcomeScreen::rebuild()
{
    const WelcomeStep step = m_container.read(welcomeStepProvider);
    const auto notice = m_container.read(welcomeNoticeProvider);
    const QString key = QString::number(int(step)) + QLatin1Char('/') + QString::number(notice ? 1 : 0)
        + QLatin1Char('/') + ui::catalogueOf(this).localeName() + QLatin1Char('/') + selectedLanguage();
    if (m_page && key == m_builtFor)
        return;
    m_builtFor = key;
    // A language chosen with the keys says the page again in that language: the keys stay on it.
    const ui::FocusByName focus(*this);
    if (m_page) {
        // The call often comes from a tile or link inside the old page, whose handler is still
        // running; deleting the page on the spot would destroy the sender under it.
        ui::retireFromLayout(*layout(), m_page);
    }
    m_page = step == WelcomeStep::language ? languageStep() : modeStep();
    layout()->addWidget(m_page);
    // A child added to a parent already on screen isn't visible at once. It is shown before the
    // focus is restored, because a hidden widget can't take the keys yet.
    m_page->show();
    focus.restoreIn(*m_page);
}

// Qt sends this event when the language changes. The catalogue's language is part of the key, so
// an event that leaves it as it was builds nothing.
void WelcomeScreen::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        rebuild();
}

// Gets the keys that the focused child has left alone. Return and the keypad's Enter are separate
// keys in Qt, so both are tested; on the other step they go to the base class.
void WelcomeScreen::keyPressEvent(QKeyEvent* event)
{
    // Return on the languages goes on, as "Next" does.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        && m_container.read(welcomeStepProvider) == WelcomeStep::language) {
        next();
        return;
    }
    QWidget::keyPressEvent(event);
}

// Builds the page but leaves it out of the layout; rebuild() adds it. The marked tile follows
// selectedLanguage(), while the texts follow the catalogue, and for a moment after a tap the two
// can differ.
QWidget* WelcomeScreen::languageStep()
{
    const AppLocalizations l = ui::catalogueOf(this);
    const ui::TarlexTheme& theme = ui::themeOf(this);
    auto* body = new QWidget(this);
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    // The tiles share this parent and no other button does, which is what makes them one exclusive
    // group.
    auto* group = new QWidget(body);
    group->setObjectName(QStringLiteral("welcome-languages"));
    group->setAccessibleName(l.commonLanguage());
    auto* tiles = new QVBoxLayout(group);
    tiles->setContentsMargins(0, 0, 0, 0);
    tiles->setSpacing(8);
    const QString selected = selectedLanguage();
    for (const LanguageChoice& choice : kWelcomeLanguages) {
        const QString code = QString::fromLatin1(choice.code);
        auto* tile = new LanguageTile(
            QString::fromUtf8(choice.name), code == selected, [this](int step) { stepLanguage(step); }, group);
        tile->setObjectName(QStringLiteral("welcome-language-") + code);
        // clicked() comes from a press, not from setChecked() or from a neighbour being unchecked,
        // so building the page doesn't choose a language.
        connect(tile, &QAbstractButton::clicked, this, [this, code] { pickLanguage(code); });
        tiles->addWidget(tile);
        // On the first screen the keys start on the language shown.
        if (code == selected)
            ui::autofocusSoon(*tile);
    }
    column->addWidget(group);
    column->addSpacing(16);
    // The local variable hides the method of the same name, hence this->next() in the handler.
    auto* next
        = new ui::AppButton({ .label = l.commonNext(), .onPressed = [this] { this->next(); }, .expand = true }, body);
    next->setObjectName(QStringLiteral("welcome-next"));
    column->addWidget(next);
    column->addSpacing(8);
    QLabel* tagline = ui::plainTextLabel(
        l.commonAppTagline(), theme.text().bodySmall.withColor(theme.palette().mutedForeground), body);
    tagline->setAlignment(Qt::AlignHCenter);
    tagline->setWordWrap(true);
    column->addWidget(tagline);
    return new OnboardingScaffold({ .title = l.onboardingLanguageTitle(),
                                      .subtitle = l.onboardingLanguageHint(),
                                      .maxWidth = 480,
                                      .card = true,
                                      .centered = true,
                                      .header = new shell::BrandMark(64) },
        body, this);
}

QWidget* WelcomeScreen::modeStep()
{
    const AppLocalizations l = ui::catalogueOf(this);
    auto* body = new QWidget(this);
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    if (m_container.read(welcomeNoticeProvider) == WelcomeNotice::accountDeleted) {
        auto* alert = new ui::InlineAlert({ .tone = ui::StatusTone::ok, .message = l.accountDeleted() }, body);
        alert->setObjectName(QStringLiteral("welcome-account-deleted"));
        column->addWidget(alert);
    }
    auto* create = new BigChoice({ .primary = true,
                                     .icon = icons::userPlus.codePoint,
                                     .title = l.onboardingCreateAccount(),
                                     .subtitle = l.onboardingCreateAccountHintNeutral(),
                                     .onTap = [this] { openCloud(true); } },
        body);
    create->setObjectName(QStringLiteral("welcome-create-account"));
    column->addWidget(create);
    // The keys go on from the language step: they start on the first way in.
    ui::autofocusSoon(*create);
    auto* signIn = new BigChoice({ .icon = icons::logIn.codePoint,
                                     .title = l.onboardingHaveAccount(),
                                     .subtitle = l.onboardingHaveAccountHint(),
                                     .onTap = [this] { openCloud(false); } },
        body);
    signIn->setObjectName(QStringLiteral("welcome-sign-in"));
    column->addWidget(signIn);
    column->addSpacing(8);
    auto* links = new QVBoxLayout();
    links->setSpacing(4);
    QPushButton* demo = textLink(l.onboardingDemoLink(), QStringLiteral("welcome-demo-link"), body);
    connect(demo, &QPushButton::clicked, this, [this] {
        // The notice lives outside this screen; left set, it would be shown again on a return
        // here.
        m_container.notifier(welcomeNoticeProvider).set(std::nullopt);
        m_go(app_state::Routes::demoStart().toString());
    });
    links->addWidget(demo, 0, Qt::AlignHCenter);
    // Under app-store rules a shop needs an account; elsewhere (every desktop) a shop on this
    // device alone is offered too.
    if (!m_container.read(platform::appStoreRulesProvider)) {
        QPushButton* offline = textLink(l.onboardingOfflineLink(), QStringLiteral("welcome-offline-link"), body);
        connect(offline, &QPushButton::clicked, this, [this] { m_go(app_state::Routes::setupStore().toString()); });
        links->addWidget(offline, 0, Qt::AlignHCenter);
    }
    column->addLayout(links);
    // Back only sets the step. The watch on that provider then leads to rebuild(), with no route
    // involved.
    return new OnboardingScaffold(
        { .title = l.onboardingStartTitle(),
            .subtitle = l.onboardingStartSubtitle(),
            .onBack = [this] { m_container.notifier(welcomeStepProvider).set(WelcomeStep::language); },
            .maxWidth = 520,
            .card = false,
            .centered = true,
            .header = new shell::BrandMark(56) },
        body, this);
}

// The order matters: m_tapped is set and the page rebuilt first, so the mark moves at once, and
// then the choice is saved as the locale preference.
void WelcomeScreen::pickLanguage(const QString& code)
{
    m_tapped = code;
    rebuild();
    m_container.read(app_state::preferencesProvider)->setLocale(code);
}

// Moves without wrapping: Down on "en", index 3, gives 4, "de"; another Down is clamped to 4 and
// returns before anything is saved or rebuilt.
void WelcomeScreen::stepLanguage(int step)
{
    const QString selected = selectedLanguage();
    const auto at = std::find_if(std::begin(kWelcomeLanguages), std::end(kWelcomeLanguages),
        [&](const LanguageChoice& choice) { return selected == QLatin1String(choice.code); });
    const int count = int(std::size(kWelcomeLanguages));
    // A language that isn't in the table counts as the first row.
    const int index = at == std::end(kWelcomeLanguages) ? 0 : int(at - std::begin(kWelcomeLanguages));
    const int next = std::clamp(index + step, 0, count - 1);
    if (next == index)
        return;
    const QString code = QString::fromLatin1(kWelcomeLanguages[next].code);
    pickLanguage(code);
    // Looked up only now, because pickLanguage() may have replaced the page and a tile found
    // earlier would belong to the old one.
    if (auto* tile = findChild<QWidget*>(QStringLiteral("welcome-language-") + code))
        tile->setFocus(step > 0 ? Qt::TabFocusReason : Qt::BacktabFocusReason);
}

void WelcomeScreen::next()
{
    // After this step a language is always saved; a saved one is never overwritten here.
    if (!localeSaved(m_container))
        m_container.read(app_state::preferencesProvider)->setLocale(ui::catalogueOf(this).localeName());
    // Setting the step is what turns the page, through the watch.
    m_container.notifier(welcomeStepProvider).set(WelcomeStep::mode);
}

// Both ways lead to the same route; cloudEntryProvider carries which one was chosen, so it is set
// before m_go is called.
void WelcomeScreen::openCloud(bool signUp)
{
    m_container.notifier(welcomeNoticeProvider).set(std::nullopt);
    m_container.notifier(cloudEntryProvider).set(signUp ? CloudEntry::signUp : CloudEntry::signIn);
    m_go(app_state::Routes::setupCloud().toString());
}

} // namespace tarlex::onboarding
