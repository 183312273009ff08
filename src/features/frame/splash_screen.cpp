/*
 * Shows the app's name while the program starts, and a page with the error and a retry button when
 * the start has failed. The constructor builds both pages once into a stacked layout; setStatus()
 * then only switches between them and fills in the error text. The spinner is not built with its
 * page: a timer adds it to an empty slot when the wait lasts long enough. That slot's layout
 * doubles as the record of whether the spinner is there.
 */
#include "features/frame/splash_screen.h"

#include "app_state/timer/app_timer.h"

#include "ui/catalogue.h"
#include "ui/controls/app_button.h"
#include "ui/controls/ltr_text.h"
#include "ui/controls/state_views.h"
#include "ui/theme_scope.h"

#include <QLabel>
#include <QScrollArea>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace tarlex::frame {

namespace {

QLabel* styledLabel(const QString& text, const ui::TarlexTextStyle& style, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    // Texts are shown as they are, so a "<" in one is not read as markup.
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignHCenter);
    label->setWordWrap(true);
    label->setFont(style.font());
    QPalette palette = label->palette();
    // A style without a valid colour leaves the label the one it already has.
    if (style.color.isValid())
        palette.setColor(QPalette::WindowText, style.color);
    label->setPalette(palette);
    return label;
}

} // namespace

SplashScreen::SplashScreen(app_state::TimerFactory& timers, QWidget* parent)
    : QWidget(parent)
    , m_spinnerTimer(timers.createTimer())
{
    setObjectName(QStringLiteral("splash-screen"));
    const QObject* context = parent ? static_cast<const QObject*>(parent) : this;
    const AppLocalizations texts = ui::catalogueOf(context);
    const ui::TarlexTheme& theme = ui::themeOf(parent ? parent : this);
    const ui::TarlexPalette& palette = ui::paletteOf(parent ? parent : this);

    m_pages = new QStackedLayout(this);

    auto* brand = new QWidget(this);
    brand->setObjectName(QStringLiteral("splash-brand"));
    auto* brandColumn = new QVBoxLayout(brand);
    brandColumn->addStretch(1);
    brandColumn->addWidget(styledLabel(texts.commonAppNameShort(), theme.text().titleLarge, brand));
    brandColumn->addSpacing(24);
    m_spinner = new QWidget(brand);
    m_spinner->setObjectName(QStringLiteral("splash-spinner-slot"));
    // The height is fixed while the slot is still empty, so the name does not jump when the
    // spinner arrives.
    m_spinner->setFixedHeight(24);
    auto* spinnerRow = new QVBoxLayout(m_spinner);
    spinnerRow->setContentsMargins(0, 0, 0, 0);
    brandColumn->addWidget(m_spinner);
    brandColumn->addStretch(1);
    m_pages->addWidget(brand);

    auto* failedArea = new QScrollArea(this);
    failedArea->setObjectName(QStringLiteral("splash-failed"));
    failedArea->setFrameShape(QFrame::NoFrame);
    // The content fills the viewport, so its stretches can centre it; in a window too low for it,
    // it scrolls.
    failedArea->setWidgetResizable(true);
    auto* failed = new QWidget(failedArea);
    auto* failedColumn = new QVBoxLayout(failed);
    failedColumn->setContentsMargins(24, 24, 24, 24);
    failedColumn->addStretch(1);
    auto* inner = new QWidget(failed);
    inner->setMaximumWidth(420);
    auto* column = new QVBoxLayout(inner);
    column->addWidget(styledLabel(texts.shellStartFailed(), theme.text().titleMedium, inner));
    column->addSpacing(8);
    column->addWidget(
        styledLabel(texts.shellStartFailedHint(), theme.text().bodyMedium.withColor(palette.mutedForeground), inner));
    column->addSpacing(12);
    auto* error = new ui::LtrText(QString(),
        { .style = theme.text().bodySmall.withColor(palette.mutedForeground), .maxLines = 3, .elide = true }, inner);
    error->setObjectName(QStringLiteral("splash-error"));
    m_error = error;
    column->addWidget(error);
    column->addSpacing(24);
    auto* retry = new ui::AppButton({ .label = texts.commonRetry(),
                                        .onPressed =
                                            [this] {
                                                // m_retry is read at the press, so it may be set
                                                // after construction, and a press without one does
                                                // nothing.
                                                if (m_retry)
                                                    m_retry();
                                            },
                                        .icon = 0xE145 },
        inner);
    retry->setObjectName(QStringLiteral("splash-retry"));
    column->addWidget(retry, 0, Qt::AlignHCenter);
    failedColumn->addWidget(inner, 0, Qt::AlignHCenter);
    failedColumn->addStretch(1);
    failedArea->setWidget(failed);
    m_pages->addWidget(failedArea);

    // Comes last, as setStatus() uses m_pages, m_spinner and m_error.
    setStatus({});
}

SplashScreen::~SplashScreen()
{
    // The timer's callback uses this screen, so it must not fire once the screen is going away.
    m_spinnerTimer->stop();
}

void SplashScreen::setStatus(const BootstrapStatus& status)
{
    if (status.failed()) {
        // Drops a spinner that is still due, so that a later retry waits the full delay again.
        m_spinnerTimer->stop();
        m_error->setText(status.error);
        m_pages->setCurrentIndex(1);
        return;
    }
    m_pages->setCurrentIndex(0);
    // Repeated calls neither restart a running delay nor add a second spinner: the first test
    // covers one already shown, the second one still due.
    if (m_spinner->layout()->count() == 0 && !m_spinnerTimer->isActive()) {
        // A fast start shows no spinner at all.
        m_spinnerTimer->start(std::chrono::milliseconds(kSpinnerDelayMs), false, [this] {
            auto* spinner = new ui::LoadingView(QString(), std::chrono::milliseconds(0), m_spinner);
            spinner->setObjectName(QStringLiteral("splash-spinner"));
            m_spinner->layout()->addWidget(spinner);
        });
    }
}

bool SplashScreen::spinnerShown() const
{
    return m_spinner->layout()->count() > 0;
}

} // namespace tarlex::frame
