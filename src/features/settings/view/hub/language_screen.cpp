/*
 * Shows one tappable row per offered language and writes the pick to the preferences. A row only
 * reports its tap: the callback leads to choose(), which stores the language code, and the page
 * changes later through rebuild(), started by the watched preference or by Qt's language and
 * direction events. rebuild() compares the catalogue and direction in effect with those of the
 * standing page and replaces the page only when they differ. Row names carry the language code, so
 * the keyboard focus can be found again by name in the new page.
 */
#include "features/settings/view/hub/language_screen.h"

#include "app_state/preferences/preferences.h"
#include "core/state/provider_container.h"
#include "features/settings/view/hub/hub_icons.h"
#include "l10n/gen/app_localizations.h"
#include "l10n/labels.h"
#include "l10n/locale_rules.h"
#include "ui/body_swap.h"
#include "ui/catalogue.h"
#include "ui/container_scope.h"
#include "ui/controls/section_card.h"
#include "ui/focus_by_name.h"
#include "ui/focus_ring.h"
#include "ui/fonts.h"
#include "ui/provider_subscriber.h"
#include "ui/responsive.h"
#include "ui/settings/settings_group.h"
#include "ui/settings/settings_page.h"
#include "ui/shell/display_sheets.h"
#include "ui/styled_label.h"
#include "ui/tarlex_palette.h"
#include "ui/theme_scope.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>
#include <vector>

namespace tarlex::settings_hub {

// A row is fixed once built: its texts, weight and check mark come from the arguments and are not
// updated later, so a change of language needs new rows. The parent must not be null, because its
// theme and layout direction are read here.
LanguageRow::LanguageRow(
    const AppLocale& locale, const QString& label, bool selected, std::function<void()> onTap, QWidget* parent)
    : QWidget(parent)
    , m_selected(selected)
    , m_onTap(std::move(onTap))
{
    setObjectName(QStringLiteral("language-row-") + locale.languageCode());
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setMinimumHeight(kMinHeight);
    // The tint alone is the pointer's hover too: the ring tells which language has the keys.
    ui::setFocusRingShape(*this, ui::RingBase::rounded(8));
    const ui::TarlexTheme& theme = ui::themeOf(parent);
    const ui::TarlexPalette& p = theme.palette();
    const QString native = localeNativeName(locale);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 12, 16, 12);
    row->setSpacing(12);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    m_native
        = ui::plainTextLabel(native, theme.text().titleMedium.withWeight(selected ? QFont::Bold : QFont::Medium), this);
    m_native->setObjectName(QStringLiteral("language-native"));
    const Qt::LayoutDirection own = isRtlLocale(locale) ? Qt::RightToLeft : Qt::LeftToRight;
    m_native->setLayoutDirection(own);
    // The own name stands where the page's lines start, whatever its own direction.
    const Qt::Alignment start = ui::startAlignment(parent->layoutDirection());
    // Take a right-to-left name on a left-to-right page: the label's own direction would make Qt
    // mirror a plain left alignment to the right edge. AlignAbsolute switches that mirroring off.
    m_native->setAlignment(Qt::AlignAbsolute | start | Qt::AlignVCenter);
    texts->addWidget(m_native);
    if (label != native) {
        m_label = ui::plainTextLabel(label, theme.text().bodySmall.withColor(p.mutedForeground), this);
        m_label->setObjectName(QStringLiteral("language-label"));
        texts->addWidget(m_label);
    }
    row->addLayout(texts, 1);
    if (selected) {
        m_check = new QLabel(ui::iconText(icons::check.codePoint), this);
        m_check->setObjectName(QStringLiteral("language-check"));
        m_check->setFont(ui::iconFont(24));
        QPalette palette = m_check->palette();
        palette.setColor(QPalette::WindowText, p.primary);
        m_check->setPalette(palette);
        row->addWidget(m_check);
    }
    // Assistive tools get one name for the whole row: both texts when there is a second line, else
    // the own name alone.
    setAccessibleName(m_label ? native + QStringLiteral(", ") + label : native);
}

void LanguageRow::tap()
{
    if (m_onTap)
        m_onTap();
}

void LanguageRow::paintEvent(QPaintEvent*)
{
    const ui::TarlexTheme& theme = ui::themeOf(this);
    QPainter painter(this);
    painter.setPen(Qt::NoPen);
    // The two fills can lie over each other: the selected tint first, then the hover colour. Focus
    // and pointer share one fill, so having both does not darken the row further.
    if (m_selected)
        painter.fillRect(rect(), ui::withAlpha(theme.palette().primary, 0.08));
    if (hasFocus() || underMouse())
        painter.fillRect(rect(), theme.hoverColor());
}

void LanguageRow::mouseReleaseEvent(QMouseEvent* event)
{
    // Qt sends the release to the widget that was pressed, even when the pointer has left it, so
    // the position is checked: dragging off the row cancels the tap. Nothing of the row is used
    // after tap(), since the choice can have its page replaced.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        tap();
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

void LanguageRow::keyPressEvent(QKeyEvent* event)
{
    // Key_Return is the main key and Key_Enter the one on the keypad. Other keys go to the base
    // class, which leaves them to the parent widgets.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space) {
        tap();
        return;
    }
    QWidget::keyPressEvent(event);
}

LanguageScreen::LanguageScreen(state::ProviderContainer& container, QWidget* parent)
    : QWidget(parent)
    , m_container(container)
{
    setObjectName(QStringLiteral("language-screen"));
    ui::attachContainerScope(*this, container);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_subscriber = new ui::ProviderSubscriber(
        container, [this] { rebuild(); }, this);
    m_subscriber->watch(app_state::localePreferenceProvider);
    rebuild();
}

LanguageScreen::~LanguageScreen() = default;

void LanguageScreen::choose(const QString& languageCode)
{
    // Only the preference is written here. The page follows through the subscription and the
    // change events, so this has no rebuild of its own.
    m_container.read(app_state::preferencesProvider)->setLocale(languageCode);
}

void LanguageScreen::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // Other changes, such as a font or palette change, leave the page standing. Both events can
    // arrive for one switch; rebuild() drops the one that finds nothing new.
    if (event->type() == QEvent::LanguageChange || event->type() == QEvent::LayoutDirectionChange)
        rebuild();
}

void LanguageScreen::rebuild()
{
    const AppLocalizations l = ui::catalogueOf(this);
    // A switch reaches the page three times (the preference, the language and the direction):
    // the page built in that language and direction already stands, and building it again under
    // the user's hand lets the keys fall away from the line just picked.
    if (m_page && m_builtLanguage == l.localeName() && m_builtDirection == layoutDirection())
        return;
    // These are the two values the guard above compares, so they must be recorded with each build;
    // a stale pair would suppress a needed build or repeat a finished one.
    m_builtLanguage = l.localeName();
    m_builtDirection = layoutDirection();
    // The keys stay on the line of the same language in the new build.
    const QString keys = ui::keysNameIn(*this);
    if (m_page) {
        ui::retireWidget(m_page, ui::Retire::detached);
    }
    m_page = new ui::SettingsPage(
        { .title = l.settingsHubLanguage(),
            .subtitle = l.settingsLanguageSubtitle(),
            .children =
                [this](QWidget& parent, const ui::KPageLayout&) {
                    const AppLocalizations texts = ui::catalogueOf(&parent);
                    // The mark follows the catalogue in use, not the stored preference, so it
                    // shows the language the page is really written in. Both sides are lower-cased
                    // before they are compared.
                    const QString current = AppLocale::fromTag(texts.localeName()).languageCode().toLower();
                    auto* column = new QWidget(&parent);
                    auto* rows = new QVBoxLayout(column);
                    rows->setContentsMargins(0, 0, 0, 0);
                    rows->setSpacing(0);
                    bool first = true;
                    std::vector<LanguageRow*> made;
                    for (const char* tag : shell::languageChoiceTags()) {
                        const AppLocale locale = AppLocale::fromTag(QString::fromLatin1(tag));
                        // A divider goes before each row but the first, so none stands at the top
                        // or bottom edge of the card.
                        if (!first)
                            rows->addWidget(new ui::SettingsDivider(0, column));
                        first = false;
                        const QString code = locale.languageCode();
                        made.push_back(new LanguageRow(
                            locale, languageName(texts, locale), code.toLower() == current,
                            [this, code] { choose(code); }, column));
                        rows->addWidget(made.back());
                    }
                    // One height for every row: an Arabic-script name's face is taller than a Latin
                    // one's, and a row whose name needs no second line in the page's language is
                    // shorter still; the list looked ragged.
                    int tallest = LanguageRow::kMinHeight;
                    // Two passes, since the tallest row is known only when all are made. With size
                    // hints of 64, 80 and 70 the start value 72 rises to 80 and each row gets 80;
                    // with none above 72 they all stay at 72.
                    for (const LanguageRow* row : made)
                        tallest = std::max(tallest, row->sizeHint().height());
                    for (LanguageRow* row : made)
                        row->setMinimumHeight(tallest);
                    auto* card = new ui::SectionCard({ .padding = QMargins() }, column, &parent);
                    card->setObjectName(QStringLiteral("language-card"));
                    return std::vector<QWidget*> { card };
                },
            .storageKey = QStringLiteral("language-screen") },
        this);
    layout()->addWidget(m_page);
    // The name was read before the old page was retired, and it is looked up only now that the new
    // rows exist.
    ui::keysBackByName(*m_page, keys);
}

} // namespace tarlex::settings_hub
