/*
 * Leads a sheet through choosing an owner and getting that owner's approval, by PIN or by a single
 * tap. The step, the chosen approver, the busy flag, the wrong-PIN mark and the end of a pause
 * make up the state, and rebuild() replaces the whole body with one that fits it. A PIN goes from
 * the pad through checkPin() to the guard, whose outcome either calls approved(), puts an error on
 * the pad or starts a pause. During a pause a ticker rebuilds the body until the end time has
 * passed. Toolkit-free helpers for the mode and the countdown stand at the top, and two for the
 * enclosing sheet at the end.
 */
#include "features/orders/face/owner_approval.h"

#include "app_state/timer/app_timer.h"
#include "core/state/provider_container.h"
#include "l10n/gen/app_localizations.h"
#include "ui/body_swap.h"
#include "ui/catalogue.h"
#include "ui/controls/avatar.h"
#include "ui/controls/fitted_name.h"
#include "ui/controls/pin_pad.h"
#include "ui/controls/sheet_row.h"
#include "ui/controls/state_views.h"
#include "ui/fonts.h"
#include "ui/icons.h"
#include "ui/language_follow.h"
#include "ui/staff/staff_widgets.h"
#include "ui/styled_label.h"
#include "ui/theme_scope.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>
#include <QtGlobal>

namespace tarlex::approval {

namespace {

constexpr char32_t kApprovalShieldIcon = 0xE1FF; // shield-check
constexpr char32_t kApprovalPauseIcon = 0xE087; // clock
constexpr char32_t kApprovalTapIcon = 0xE1A0; // user-check

// These are Unicode's left-to-right isolate and the mark that closes it. They lay the countdown
// out on its own, whatever the direction of the sentence around it.
const QString kApprovalLtrOpen = QStringLiteral("\u2066");
const QString kApprovalLtrClose = QStringLiteral("\u2069");

} // namespace

// Three approvers of whom one needs a PIN give mixed; all three give pin, none gives tap.
ApproverMode approverModeOf(const std::vector<MemberRow>& approvers)
{
    std::size_t needing = 0;
    for (const MemberRow& member : approvers) {
        if (approverNeedsPin(member))
            ++needing;
    }
    // Tested first on purpose: an empty list has 0 needing out of 0 and so counts as pin. With the
    // tests the other way round it would count as tap.
    if (needing == approvers.size())
        return ApproverMode::pin;
    return needing == 0 ? ApproverMode::tap : ApproverMode::mixed;
}

// Hours appear only from 3600 seconds on: 65 gives "1:05" and 3725 gives "1:02:05". A negative
// value is shown as "0:00".
QString pauseCountdownText(int64_t seconds)
{
    const int64_t total = std::max<int64_t>(0, seconds);
    const int64_t hours = total / 3600;
    const int64_t minutes = (total % 3600) / 60;
    const auto two = [](int64_t value) { return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0')); };
    if (hours < 1)
        return QString::number(minutes) + QLatin1Char(':') + two(total % 60);
    return QString::number(hours) + QLatin1Char(':') + two(minutes) + QLatin1Char(':') + two(total % 60);
}

OwnerApprovalSteps::OwnerApprovalSteps(
    state::ProviderContainer& container, OwnerApprovalOptions options, QWidget* parent)
    : QWidget(parent)
    , m_container(container)
    , m_options(std::move(options))
    , m_now(container.read(orders::stepUpClockProvider))
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // With a single approver there is nothing to choose, so the list is skipped. None or several
    // go through rebuild(), and an empty list gets its own message there. Both ways add to the
    // layout, which therefore has to be made first.
    if (m_options.approvers.size() == 1)
        toPin(m_options.approvers.front());
    else
        rebuild();
}

OwnerApprovalSteps::~OwnerApprovalSteps()
{
    // The ticker's callback holds a bare pointer to this widget, so it has to be stopped before
    // the widget is gone.
    stopTicker();
}

// Null whenever the body has no pad, as on the list of owners, during a pause or while busy.
ui::PinPad* OwnerApprovalSteps::pinPad() const
{
    return m_pad.data();
}

// Asks the clock on each call, so a pause is over at its end time even if the ticker hasn't yet
// cleared m_pausedUntil. The end itself no longer counts as paused.
bool OwnerApprovalSteps::paused() const
{
    return m_pausedUntil && m_now() < *m_pausedUntil;
}

void OwnerApprovalSteps::setBusy(bool busy)
{
    // An unchanged value must not rebuild: a new pad would lose the digits typed so far.
    if (m_busy == busy)
        return;
    m_busy = busy;
    rebuild();
}

void OwnerApprovalSteps::name(QWidget* widget, const QString& key) const
{
    if (!key.isEmpty())
        widget->setObjectName(key);
}

// The body may be replaced from a handler of its own, such as a click on an owner's tile, so the
// old one is retired rather than deleted here.
void OwnerApprovalSteps::rebuild()
{
    if (m_body) {
        ui::retireWidget(m_body, ui::Retire::nameless);
        m_body = nullptr;
    }
    // Cleared before building, since pinStep() sets it only when it makes a pad. Otherwise
    // pinPad() could still give the pad of the old body.
    m_pad = nullptr;
    m_body = m_step == Step::approver ? approverStep() : pinStep();
    layout()->addWidget(m_body);
    // The pad takes the keys only once its body is in the layout.
    if (m_pad)
        m_pad->setFocus();
}

// The caller may supply its own row; otherwise a plain secondary button is made. When not enabled,
// either one receives an empty handler.
QWidget* OwnerApprovalSteps::backButtons(QWidget* parent, bool enabled)
{
    const QString label = ui::catalogueOf(this).commonBack();
    std::function<void()> onBack;
    if (enabled)
        onBack = [this] { back(); };
    // The key goes on the whole row when the caller made it, and on the button itself in the
    // default row.
    if (m_options.backRow) {
        QWidget* row = m_options.backRow(parent, label, std::move(onBack));
        name(row, m_options.keys.back);
        return row;
    }
    auto* row = new QWidget(parent);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 8, 0, 0);
    auto* button = new ui::AppButton(
        { .label = label, .onPressed = std::move(onBack), .variant = ui::AppButtonVariant::secondary, .expand = true },
        row);
    name(button, m_options.keys.back);
    line->addWidget(button, 1);
    return row;
}

QWidget* OwnerApprovalSteps::approverStep()
{
    const AppLocalizations texts = ui::catalogueOf(this);
    const ui::TarlexTheme& theme = ui::themeOf(this);
    auto* body = new QWidget(this);
    name(body, m_options.keys.approverStep);
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    // Even with nobody to choose, the back button below is added, so the sheet can still be left.
    if (m_options.approvers.empty()) {
        auto* empty = new ui::EmptyState(ui::EmptyState::Options { .icon = kApprovalShieldIcon,
                                             .title = m_options.noOwnerTitle,
                                             .message = m_options.noOwnerMessage,
                                             .compact = true },
            body);
        name(empty, m_options.keys.noOwner);
        column->addWidget(empty);
    } else {
        column->addWidget(ui::plainTextLabel(texts.ordersVoidChooseOwner(), theme.text().titleSmall, body));
        const bool rtl = layoutDirection() == Qt::RightToLeft;
        for (const MemberRow& approver : m_options.approvers) {
            // The arrow points onwards in reading direction, which is left in a right-to-left
            // layout.
            auto* forward
                = new QLabel(ui::iconText(rtl ? ui::icons::chevronLeft.codePoint : ui::icons::chevronRight.codePoint));
            forward->setFont(ui::iconFont(20));
            auto* tile = new pos::SheetRow(
                { .leading = new ui::KAvatar(approver.name, 36), .title = approver.name, .trailing = forward }, body);
            tile->setObjectName(m_options.keys.ownerPrefix + approver.userId);
            // The row is captured by value, so the handler doesn't depend on the loop's reference.
            connect(tile, &QAbstractButton::clicked, this, [this, approver] { toPin(approver); });
            column->addWidget(tile);
        }
    }
    column->addWidget(backButtons(body, true));
    return body;
}

// Needs m_approver, which toPin() sets before it switches to this step. The branches are tried in
// order: a tap for an owner without a PIN, a running pause, the busy view, and the pad last. An
// owner without a PIN falls through to the busy view while the approval is being carried out.
QWidget* OwnerApprovalSteps::pinStep()
{
    const AppLocalizations texts = ui::catalogueOf(this);
    const ui::TarlexTheme& theme = ui::themeOf(this);
    const MemberRow& approver = *m_approver;
    auto* body = new QWidget(this);
    name(body, m_options.keys.pinStep);
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    auto* header = new QHBoxLayout();
    header->setSpacing(12);
    header->addWidget(new ui::KAvatar(approver.name, 40, false, std::nullopt, body));
    QLabel* title = ui::plainTextLabel(m_options.pinTitle, theme.text().titleMedium, body);
    title->setWordWrap(true);
    header->addWidget(title, 1);
    column->addLayout(header);
    if (!approverNeedsPin(approver) && !m_busy) {
        // One tap approves: no PIN is asked and the guard has no part in it.
        column->addWidget(new staff::InfoNote(
            ui::StatusTone::info, kApprovalTapIcon, texts.staffApproveNoPinHint(approver.name), body));
        auto* tap = new ui::AppButton({ .label = texts.staffApproveAs(approver.name),
                                          .onPressed =
                                              [this] {
                                                  // Tested again at the press, since the state can
                                                  // have changed after the button was built.
                                                  if (m_approver && !m_busy && m_options.approved)
                                                      m_options.approved(*m_approver, ApprovalProof::tap);
                                              },
                                          .variant = m_options.tapVariant,
                                          .expand = true },
            body);
        name(tap, m_options.keys.tap);
        column->addWidget(tap);
    } else if (paused()) {
        auto* note = new staff::InfoNote(ui::StatusTone::info, kApprovalPauseIcon, pauseText(), body);
        name(note, m_options.keys.paused);
        column->addWidget(note);
    } else if (m_busy) {
        auto* loading = new ui::LoadingView({}, std::chrono::milliseconds(0), body);
        name(loading, m_options.keys.busy);
        column->addWidget(loading);
    } else {
        ui::PinPadOptions options;
        options.title = texts.ordersVoidOwnerPin(approver.name);
        // The mark outlives a rebuild, so a pad that returns after a pause still says that the
        // last PIN was wrong.
        options.error = m_wrongPin ? texts.uiPinWrong() : QString();
        options.minLength = 4;
        options.maxLength = 6;
        options.onChanged = [this](const QString&) {
            // The first change after a wrong PIN removes the text; later digits find the mark
            // cleared and leave the pad alone.
            if (m_wrongPin) {
                m_wrongPin = false;
                if (m_pad)
                    m_pad->setError(QString());
            }
        };
        options.onSubmit
            = [this](const QString& pin, std::function<void(bool)> answer) { checkPin(pin, std::move(answer)); };
        m_pad = new ui::PinPad(std::move(options), body);
        name(m_pad, m_options.keys.pad);
        column->addWidget(m_pad);
    }
    // The reason as the member typed it, in two lines at most above the pad: a longer one is
    // cut with the whole of it in the tooltip. It is theirs, not a message of the program.
    const ui::TarlexTextStyle reminderStyle = theme.text().bodySmall.withColor(theme.palette().mutedForeground);
    auto* reminder = new ui::FittedName(m_options.reminder, reminderStyle.font(), 2, body);
    // FittedName is given only a font here, so the muted colour of the style has to reach it
    // through the palette.
    QPalette reminderPalette = reminder->palette();
    reminderPalette.setColor(QPalette::WindowText, reminderStyle.color);
    reminder->setPalette(reminderPalette);
    reminder->setForegroundRole(QPalette::WindowText);
    name(reminder, m_options.keys.reminder);
    ui::keepOwnText(*reminder);
    reminder->setAlignment(Qt::AlignCenter);
    column->addWidget(reminder);
    // Leaving is held off while busy; back() makes the same test for calls that don't come from
    // this button.
    column->addWidget(backButtons(body, !m_busy));
    return body;
}

// Starts clean for the given owner: the wrong-PIN mark, ticker and pause of the one before are
// dropped. m_step has to be set before pauseFor(), which rebuilds only on the PIN step.
void OwnerApprovalSteps::toPin(const MemberRow& approver)
{
    m_approver = approver;
    m_wrongPin = false;
    m_step = Step::pin;
    // A pause shown for another owner is not this one's; the guard says whether one runs for
    // this owner (or for the whole device) before the pad is offered.
    stopTicker();
    m_pausedUntil.reset();
    std::chrono::milliseconds left { 0 };
    // An owner who needs no PIN is not held up by a pause, so the guard isn't asked.
    if (approverNeedsPin(approver) && m_options.guard)
        left = m_options.guard->pauseFor(approver.userId);
    if (left > std::chrono::milliseconds(0)) {
        pauseFor(left);
        // pauseFor() has already rebuilt the body; going on would build it twice.
        return;
    }
    rebuild();
}

void OwnerApprovalSteps::back()
{
    if (m_busy)
        return;
    // With one approver the list was never shown, so back leaves the approval altogether; with two
    // or more it returns to the list.
    const bool toList = m_step == Step::pin && m_options.approvers.size() >= 2;
    m_approver.reset();
    m_wrongPin = false;
    stopTicker();
    m_pausedUntil.reset();
    if (!toList) {
        if (m_options.leave)
            m_options.leave(); // may delete this widget
        return;
    }
    m_step = Step::approver;
    rebuild();
}

// Hands the PIN to the guard and deals with the outcome later, when this widget may be gone. Each
// path, refusals and errors included, calls answer, so the pad isn't left waiting.
void OwnerApprovalSteps::checkPin(const QString& pin, std::function<void(bool)> answer)
{
    if (!m_approver || !m_approver->pinHash || m_approver->pinHash->isEmpty() || paused() || m_busy || !m_options.guard
        || !m_options.checkPin) {
        answer(false);
        return;
    }
    // A copy, because m_approver can change or vanish while the check runs.
    const MemberRow approver = *m_approver;
    // The guard counts the outcome even when this sheet is gone before the hash is done; the
    // answer comes only while the sheet lives and still shows the same owner.
    orders::StepUpCheck check
        = [checkPin = m_options.checkPin, approver, pin](
              std::function<void(std::optional<bool>)> right) { checkPin(approver, pin, std::move(right)); };
    // Becomes null when the widget is destroyed, which the callbacks test before they touch it.
    QPointer<OwnerApprovalSteps> self(this);
    // Compares the user, not just whether the widget lives: an outcome for one owner must not be
    // shown on, or approve for, another chosen meanwhile.
    auto current = [self, approver] { return self && self->m_approver && self->m_approver->userId == approver.userId; };
    m_options.guard->attempt(
        approver.userId, std::move(check),
        [self, current, approver, answer](const orders::StepUpOutcome& outcome) {
            if (!current()) {
                answer(false);
                return;
            }
            if (std::holds_alternative<orders::StepUpOk>(outcome)) {
                // The pad is answered first and approved() is called last, since the caller's code
                // may close the sheet; nothing of the widget is used afterwards.
                answer(true);
                if (self->m_options.approved)
                    self->m_options.approved(approver, ApprovalProof::pin);
                return;
            }
            // Set before pauseFor(), so that the text is there when the pad comes back. Without a
            // pause the existing pad gets the error directly and no rebuild is needed.
            self->m_wrongPin = true;
            answer(false);
            if (const auto* paused = std::get_if<orders::StepUpPaused>(&outcome)) {
                self->pauseFor(paused->left);
            } else if (self->m_pad) {
                self->m_pad->setError(ui::catalogueOf(self.data()).uiPinWrong());
            }
        },
        [self, current, answer](std::exception_ptr error) {
            try {
                // Rethrowing is the way to see what an exception_ptr holds. The second catch takes
                // what isn't a std::exception, so nothing escapes from the callback.
                std::rethrow_exception(error);
            } catch (const std::exception& e) {
                qWarning("Owner approval: the PIN attempt failed: %s", e.what());
            } catch (...) {
                qWarning("Owner approval: the PIN attempt failed");
            }
            // The PIN wasn't found wrong here, the attempt failed, so m_wrongPin stays untouched
            // and the pad shows a general error.
            answer(false);
            if (current() && self->m_pad)
                self->m_pad->setError(ui::catalogueOf(self.data()).commonErrorGeneric());
        });
}

void OwnerApprovalSteps::pauseFor(std::chrono::milliseconds left)
{
    if (left <= std::chrono::milliseconds(0))
        return;
    // The end is kept as a point in time in milliseconds: 30 s from a clock reading of 1,000,000
    // gives 1,030,000. Ticks only refresh the text, so a late one doesn't lengthen the pause.
    m_pausedUntil = m_now() + left.count();
    stopTicker();
    m_ticker = m_container.read(app_state::timerFactoryProvider)->createTimer();
    m_ticker->start(std::chrono::seconds(1), true, [this] { tick(); });
    if (m_step == Step::pin)
        rebuild();
}

void OwnerApprovalSteps::tick()
{
    if (!paused()) {
        // The pause is over: the pad comes back, the wrong-PIN text with it until a digit.
        stopTicker();
        m_pausedUntil.reset();
    }
    // While paused this renews the countdown; after the pause it brings back the pad.
    if (m_step == Step::pin)
        rebuild();
}

// Does nothing without a ticker, so callers needn't ask first.
void OwnerApprovalSteps::stopTicker()
{
    if (m_ticker) {
        m_ticker->stop();
        m_ticker.reset();
    }
}

QString OwnerApprovalSteps::pauseText() const
{
    if (!paused())
        return {};
    const AppLocalizations texts = ui::catalogueOf(this);
    // Whole seconds rounded up, so that a pause of 30 s that has just begun reads 30 and the
    // last second before the pad returns reads 1.
    const int64_t leftMs = std::max<int64_t>(0, *m_pausedUntil - m_now());
    // 29,001 ms gives 30 and a single millisecond gives 1, while exactly 30,000 stays 30.
    const int64_t seconds = (leftMs + 999) / 1000;
    // The rounded value decides the form: 59,500 ms left counts as 60 and reads "1:00", and from
    // 59 down the sentence gets the bare number of seconds.
    if (seconds >= 60)
        return texts.ordersVoidPausedFor(kApprovalLtrOpen + pauseCountdownText(seconds) + kApprovalLtrClose);
    return texts.ordersVoidPaused(seconds);
}

// No steps widget means that the sheet is still at its reason.
SheetStep sheetStepOf(const OwnerApprovalSteps* steps)
{
    if (!steps)
        return SheetStep::reason;
    return steps->step() == OwnerApprovalSteps::Step::approver ? SheetStep::approver : SheetStep::pin;
}

// Updates the caller's own pointer, which may be null for the first body. The sheet must already
// have a layout, and the new body goes to its end.
void swapSheetBody(QWidget& sheet, QWidget*& current, QWidget* next)
{
    if (current)
        ui::retireWidget(current, ui::Retire::nameless);
    current = next;
    sheet.layout()->addWidget(current);
}

} // namespace tarlex::approval
