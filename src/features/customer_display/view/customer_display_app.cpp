/*
 * Takes the customer's window from its waiting label to the sale view and keeps catalogue, theme
 * and language in step with the state shown. The constructor applies Arabic once without
 * animation; after that, setState drops repeats, switches the language if needed and then hands
 * the state to the view. Nothing here goes back to the waiting label once a state has been taken.
 */
#include "features/customer_display/view/customer_display_app.h"

#include "features/customer_display/view/customer_display_view.h"
#include "l10n/app_locale.h"
#include "l10n/l10n.h"
#include "l10n/locale_rules.h"
#include "ui/catalogue.h"
#include "ui/tarlex_theme.h"
#include "ui/theme_scope.h"
#include "ui/theme_transition.h"

#include <QLabel>
#include <QStackedLayout>

namespace tarlex::customer_display {

CustomerDisplayApp::CustomerDisplayApp(bool dark, QWidget* parent)
    : QWidget(parent)
    , m_dark(dark)
{
    setObjectName(QStringLiteral("customer-display-app"));
    setAutoFillBackground(true);
    auto* stack = new QStackedLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    m_waiting = new QLabel(this);
    m_waiting->setObjectName(QStringLiteral("customer-display-waiting"));
    m_waiting->setTextFormat(Qt::PlainText);
    m_waiting->setAlignment(Qt::AlignCenter);
    m_view = new CustomerDisplayView(this);
    stack->addWidget(m_waiting);
    stack->addWidget(m_view);
    stack->setCurrentWidget(m_waiting);
    // Must come before applyLanguage, which finds this scope among the direct children and swaps
    // its catalogue.
    new LocalizationScope(lookupAppLocalizations(AppLocale(QStringLiteral("ar"))), this);
    applyLanguage(QStringLiteral("ar"), false);
}

void CustomerDisplayApp::applyLanguage(const QString& language, bool animated)
{
    m_language = language;
    const AppLocale locale(language);
    if (auto* scope = findChild<LocalizationScope*>(QString(), Qt::FindDirectChildrenOnly))
        scope->setCatalogue(lookupAppLocalizations(locale));
    const ui::TarlexTheme theme = ui::TarlexTheme::till(m_dark, locale);
    if (animated)
        ui::applyThemeAnimated(*this, theme);
    else
        ui::applyTheme(*this, theme);
    QFont font = theme.defaultFont();
    font.setPixelSize(20);
    m_waiting->setFont(font);
    QPalette palette = m_waiting->palette();
    palette.setColor(QPalette::WindowText, theme.palette().mutedForeground);
    m_waiting->setPalette(palette);
    m_waiting->setText(ui::catalogueOf(this).customerDisplayWaiting());
}

bool CustomerDisplayApp::setState(const DisplayState& state)
{
    // Before the first state m_current is empty, so even a default-constructed state gets through
    // and replaces the waiting label.
    if (m_current && *m_current == state)
        return false;
    m_current = state;
    // A language the catalogue does not have keeps the one shown.
    const std::optional<QString> known = appLanguageOf(AppLocale(state.locale));
    const QString language = known ? *known : m_language;
    // The switch is animated just when the window is already visible; a language set before
    // showing is applied at once.
    if (language != m_language)
        applyLanguage(language, isVisible());
    m_view->setState(state);
    static_cast<QStackedLayout*>(layout())->setCurrentWidget(m_view);
    return true;
}

} // namespace tarlex::customer_display
