/*
 * Covers the time until the program has started: the app's name, joined after a delay by a
 * spinner, or a failure page with a retry button. Both pages are built once in the constructor,
 * and setStatus() is the one place that chooses between them. The failure page holds two sets of
 * texts in one column, one for a general failure and one for data written by a newer version, and
 * shows one set at a time. The spinner's slot starts empty, and its layout's item count tells
 * whether the spinner has been added.
 */
#include "features/frame/view/splash_screen.h"

#include "app_state/timer/app_timer.h"

#include "ui/catalogue.h"
#include "ui/controls/app_button.h"
#include "ui/controls/ltr_text.h"
#include "ui/controls/state_views.h"
#include "ui/theme_scope.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace tarlex::frame {

namespace {

QLabel* styledLabel(const QString& text, const ui::TarlexTextStyle& style, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignHCenter);
    label->setWordWrap(true);
    label->setFont(style.font());
    QPalette palette = label->palette();
    // Without a valid colour in the style, the label's palette stays as it was.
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
    m_spinner->setFixedHeight(24);
    auto* spinnerRow = new QVBoxLayout(m_spinner);
    spinnerRow->setContentsMargins(0, 0, 0, 0);
    brandColumn->addWidget(m_spinner);
    brandColumn->addStretch(1);
    // Added first, so this is index 0 and the failure page is index 1; setStatus() selects them by
    // these numbers.
    m_pages->addWidget(brand);

    auto* failedArea = new QScrollArea(this);
    failedArea->setObjectName(QStringLiteral("splash-failed"));
    failedArea->setFrameShape(QFrame::NoFrame);
    failedArea->setWidgetResizable(true);
    auto* failed = new QWidget(failedArea);
    auto* failedColumn = new QVBoxLayout(failed);
    failedColumn->setContentsMargins(24, 24, 24, 24);
    failedColumn->addStretch(1);
    auto* inner = new QWidget(failed);
    inner->setMaximumWidth(420);
    auto* column = new QVBoxLayout(inner);
    m_failedTitle = styledLabel(texts.shellStartFailed(), theme.text().titleMedium, inner);
    column->addWidget(m_failedTitle);
    // A file of a newer version: the program's own words for it, in place of the failure's.
    m_tooNewTitle = styledLabel(texts.shellStartTooNewTitle(), theme.text().titleMedium, inner);
    m_tooNewTitle->setObjectName(QStringLiteral("splash-too-new-title"));
    column->addWidget(m_tooNewTitle);
    column->addSpacing(8);
    m_failedHint
        = styledLabel(texts.shellStartFailedHint(), theme.text().bodyMedium.withColor(palette.mutedForeground), inner);
    column->addWidget(m_failedHint);
    // Empty until a failure brings the two version numbers that its sentence needs.
    m_tooNewText = styledLabel(QString(), theme.text().bodyMedium, inner);
    m_tooNewText->setObjectName(QStringLiteral("splash-too-new-text"));
    column->addWidget(m_tooNewText);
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
                                                if (m_retry)
                                                    m_retry();
                                            },
                                        .icon = 0xE145 },
        inner);
    retry->setObjectName(QStringLiteral("splash-retry"));
    column->addWidget(retry, 0, Qt::AlignHCenter);
    // Centred between stretches rather than by alignment: an aligned item gets the height of its
    // size hint, and wrapped texts taller than that were cut off at its bottom.
    auto* centred = new QHBoxLayout;
    centred->addStretch(1);
    // The large stretch gives the column nearly all the width until its maximum of 420; the rest
    // then goes to both sides. In a width of 1020 that leaves about 300 on each.
    centred->addWidget(inner, 100);
    centred->addStretch(1);
    failedColumn->addLayout(centred);
    failedColumn->addStretch(1);
    // The layout is filled before this call, as QScrollArea needs the widget's layout to be there
    // already.
    failedArea->setWidget(failed);
    m_pages->addWidget(failedArea);

    // A default status counts as running, so this shows the name and starts the spinner's delay.
    // It needs the widgets above and therefore comes last.
    setStatus({});
}

SplashScreen::~SplashScreen()
{
    // The callback captures this screen and must not run during or after its destruction.
    m_spinnerTimer->stop();
}

void SplashScreen::setStatus(const BootstrapStatus& status)
{
    if (status.failed()) {
        m_spinnerTimer->stop();
        // Looked at only within a failed status, so the error text must be set for this case too,
        // although it is not shown then. With data version 12 and a program that reads up to 9,
        // the text is built from 12 and 9.
        const bool tooNew = status.newerDataVersion.has_value();
        if (tooNew)
            m_tooNewText->setText(
                ui::catalogueOf(this).shellStartTooNewText(*status.newerDataVersion, status.readsDataVersion));
        m_error->setText(tooNew ? QString() : status.error);
        // Both sets are switched on each failure, so a retry that fails in the other way shows the
        // right one. This happens before the page is raised, so the two are not seen together.
        m_failedTitle->setVisible(!tooNew);
        m_failedHint->setVisible(!tooNew);
        m_error->setVisible(!tooNew);
        m_tooNewTitle->setVisible(tooNew);
        m_tooNewText->setVisible(tooNew);
        m_pages->setCurrentIndex(1);
        return;
    }
    // Running and done both lead here: failed() wants a stopped bootstrap and a non-empty error.
    m_pages->setCurrentIndex(0);
    // With the delay of 600 ms, further calls at 200 and 400 still give a spinner at 600. A
    // failure at 400 stops the timer, and a retry waits a full 600 again. A spinner once added
    // stays in its slot and is there at once on a retry.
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
