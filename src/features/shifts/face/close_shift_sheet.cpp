/*
 * Leads the member through closing a shift: counting the cash, reviewing the differences with a
 * note, then the result with a report to print. The counts, the note, the flags and the stored
 * result live in the sheet, while the visible step is a body that show() builds anew from them.
 * Handlers therefore change the fields first and call show() afterwards. Closing and printing run
 * through the given actions, which closeShiftFlow() binds to one ShiftClosing. If the drawer
 * changed in the meantime, closing leads back to the count with new expected amounts.
 */
#include "features/shifts/face/close_shift_sheet.h"

#include "core/state/provider_container.h"
#include "features/printer_settings/state/printer_visuals.h"
#include "features/shifts/face/shift_elements.h"
#include "features/shifts/flow/close_shift.h"
#include "features/shifts/state/cash_text.h"
#include "features/shifts/state/sales_env.h"
#include "features/shifts/state/shift_figures.h"
#include "features/shifts/state/shift_ports.h"
#include "l10n/gen/app_localizations.h"
#include "ui/body_swap.h"
#include "ui/catalogue.h"
#include "ui/controls/adaptive_sheet.h"
#include "ui/controls/app_button.h"
#include "ui/controls/money_text.h"
#include "ui/icons.h"
#include "ui/kit_icons.h"
#include "ui/staff/staff_widgets.h"
#include "ui/styled_label.h"
#include "ui/text_direction.h"
#include "ui/theme_scope.h"

#include <QLabel>
#include <QLoggingCategory>
#include <QPlainTextEdit>
#include <QPointer>
#include <QVBoxLayout>

namespace tarlex::shifts {

namespace {

Q_LOGGING_CATEGORY(lcCloseSheet, "tarlex.shifts.close")

constexpr int kNoteLimit = 1000;

QLabel* stepTitle(QWidget* parent, const QString& text)
{
    QLabel* label = ui::plainTextLabel(text, ui::themeOf(parent).text().titleMedium, parent);
    label->setWordWrap(true);
    return label;
}

} // namespace

CloseShiftSheet::CloseShiftSheet(std::vector<CashExpectation> expectations, CloseSheetActions actions,
    std::function<void(bool)> finish, QWidget* parent)
    : QWidget(parent)
    , m_expectations(std::move(expectations))
    , m_actions(std::move(actions))
    , m_finish(std::move(finish))
{
    setObjectName(QStringLiteral("close-shift-sheet"));
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(0, 0, 0, 0);
    // Builds the first step at once, so the column and the moved-in members above have to be in
    // place before it.
    show(Step::count);
}

// The order of the expectations becomes the order of the tiles.
std::vector<QString> CloseShiftSheet::codes() const
{
    std::vector<QString> out;
    for (const CashExpectation& e : m_expectations)
        out.push_back(e.currencyCode);
    return out;
}

// Decides whether the review may open. A "0" is a count, while a missing or an empty text is not.
// With no expectations at all there is nothing to count and the answer is true.
bool CloseShiftSheet::allCounted() const
{
    for (const QString& code : codes()) {
        const auto it = m_texts.find(code);
        if (it == m_texts.end() || it->second.isEmpty())
            return false;
    }
    return true;
}

// Currencies not counted yet are left out and not reported as 0, which would read as a till found
// empty.
std::map<QString, int64_t> CloseShiftSheet::counted() const
{
    std::map<QString, int64_t> out;
    for (const QString& code : codes()) {
        const auto it = m_texts.find(code);
        if (it != m_texts.end() && !it->second.isEmpty())
            out[code] = cashTextToMinor(it->second, code);
    }
    return out;
}

// Worked out anew on each call, so a changed text or a replaced expectation shows at the next use
// with nothing to invalidate.
std::vector<CashCount> CloseShiftSheet::preview() const
{
    return countCash(m_expectations, counted());
}

CashCountEntryOptions CloseShiftSheet::entryOptions()
{
    std::map<QString, int64_t> expected;
    for (const CashExpectation& e : m_expectations)
        expected[e.currencyCode] = e.expectedMinor;
    std::map<QString, int64_t> differences;
    for (const CashCount& c : preview())
        differences[c.currencyCode] = c.differenceMinor;
    // A snapshot for the entry: later changes reach it when setTexts() passes new options. The
    // callbacks may hold a bare pointer to the sheet, because the entry is its descendant and dies
    // with it.
    return CashCountEntryOptions { .currencies = codes(),
        .texts = m_texts,
        .onChanged = [this](CashTexts next) { setTexts(std::move(next)); },
        .label = ui::catalogueOf(this).shiftsCounted(),
        .expected = expected,
        .differences = differences,
        .onSubmit = [this] { next(); },
        .roundedCurrency = m_actions.roundedCurrency };
}

void CloseShiftSheet::setTexts(CashTexts texts)
{
    m_texts = std::move(texts);
    // On the other steps m_entry is null and there is no entry to update.
    if (m_step != Step::count)
        return;
    // The entry does not change its own texts, so this call is what makes a typed key visible.
    m_entry->update(entryOptions());
    // The button has no callback until the last currency has its text, and loses it again when one
    // is cleared.
    if (auto* nextButton = findChild<ui::AppButton*>(QStringLiteral("shift-close-next")))
        nextButton->setOnPressed(allCounted() ? std::function<void()>([this] { next(); }) : std::function<void()>());
}

// Called by the button and also by Return in the entry, which no button state holds back. So the
// count is checked here once more.
void CloseShiftSheet::next()
{
    if (m_step == Step::count && allCounted())
        show(Step::review);
}

// Not possible while a close is running. The typed amounts are kept and fill the tiles again.
void CloseShiftSheet::back()
{
    if (m_step == Step::review && !m_closing)
        show(Step::count);
}

void CloseShiftSheet::show(Step step)
{
    // The note's text has to be saved before its field goes with the old body; reviewStep() fills
    // the new field from it.
    if (m_note)
        m_noteText = m_note->toPlainText();
    m_step = step;
    // Both pointers are cleared before the next body is built, and the step that has such a field
    // sets its own. A pointer that is set therefore belongs to the current step.
    m_entry = nullptr;
    m_note = nullptr;
    if (m_body) {
        // This often runs from the click of a button inside the old body, so don't replace it with
        // a plain delete.
        ui::retireFromLayout(*m_column, m_body);
    }
    m_body = step == Step::count ? countStep() : step == Step::review ? reviewStep() : doneStep();
    m_column->addWidget(m_body);
    m_body->show();
    if (m_entry) {
        m_entry->setFocus(Qt::OtherFocusReason);
        return;
    }
    // A step without an entry hands the keys to the button Return is meant for there: closing
    // the shift on the review, finishing after it. Left alone they fell to the sheet's close
    // button, where the next Return threw the count away and left the shift open.
    const QString target
        = step == Step::review ? QStringLiteral("shift-close-submit") : QStringLiteral("sheet-secondary");
    // The search is limited to the new body, so that a button of the same name in a retired one
    // cannot get the focus.
    if (auto* button = m_body->findChild<QWidget*>(target))
        button->setFocus(Qt::OtherFocusReason);
}

QWidget* CloseShiftSheet::countStep()
{
    const AppLocalizations texts = ui::catalogueOf(this);
    const ui::TarlexTheme& theme = ui::themeOf(this);
    auto* body = new QWidget(this);
    body->setObjectName(QStringLiteral("close-step-count"));
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    column->addWidget(stepTitle(body, texts.shiftsCountTitle()));
    QLabel* hint = ui::plainTextLabel(
        texts.shiftsCountHint(), theme.text().bodyMedium.withColor(theme.palette().mutedForeground), body);
    hint->setWordWrap(true);
    column->addWidget(hint);
    // Set when a close found other expected amounts than those shown, and kept until a close
    // succeeds.
    if (m_drawerChanged) {
        auto* note = new staff::InfoNote(
            ui::StatusTone::warn, ui::icons::triangleAlert.codePoint, texts.shiftsDrawerChanged(), body);
        note->setObjectName(QStringLiteral("shift-drawer-changed"));
        column->addWidget(note);
    }
    // Starts from the texts already typed, so coming back from the review or from a changed drawer
    // loses no count.
    m_entry = new CashCountEntry(entryOptions(), body);
    column->addWidget(m_entry);
    auto* nextButton = new ui::AppButton(ui::AppButtonOptions { .label = texts.commonNext(),
        .onPressed = allCounted() ? std::function<void()>([this] { next(); }) : std::function<void()>(),
        .size = sheetButtonSize(this) });
    nextButton->setObjectName(QStringLiteral("shift-close-next"));
    column->addWidget(sheetButtons(
        body, texts.commonCancel(),
        [this] {
            if (m_finish)
                m_finish(false);
        },
        nextButton));
    return body;
}

QWidget* CloseShiftSheet::reviewStep()
{
    const AppLocalizations texts = ui::catalogueOf(this);
    const ui::TarlexTheme& theme = ui::themeOf(this);
    auto* body = new QWidget(this);
    body->setObjectName(QStringLiteral("close-step-review"));
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    column->addWidget(stepTitle(body, texts.shiftsReviewTitle()));
    for (const CashCount& count : preview()) {
        auto* card = new QWidget(body);
        card->setObjectName(QStringLiteral("review-card-") + count.currencyCode);
        auto* rows = new QVBoxLayout(card);
        rows->setContentsMargins(0, 4, 0, 4);
        rows->setSpacing(4);
        rows->addWidget(keyValueRow(card, texts.shiftsExpected() + QStringLiteral(" · ") + count.currencyCode,
            moneyValue(card, count.expectedMinor, count.currencyCode)));
        rows->addWidget(
            keyValueRow(card, texts.shiftsCounted(), moneyValue(card, count.countedMinor, count.currencyCode, true)));
        rows->addWidget(varianceLine(card, count.differenceMinor, count.expectedMinor, count.currencyCode,
            m_actions.roundedCurrency == count.currencyCode));
        column->addWidget(card);
    }
    column->addWidget(ui::plainTextLabel(texts.commonNote(), theme.text().labelLarge, body));
    m_note = new QPlainTextEdit(body);
    m_note->setObjectName(QStringLiteral("shift-close-note"));
    m_note->setPlaceholderText(texts.shiftsNoteHint());
    m_note->setPlainText(m_noteText);
    m_note->setFixedHeight(m_note->fontMetrics().lineSpacing() * 2 + 18);
    ui::alignByTextDirection(*m_note);
    connect(m_note, &QPlainTextEdit::textChanged, this, [this] {
        const QString text = m_note->toPlainText();
        // Setting the text fires this signal again, and the second pass ends here because the text
        // is then at the limit: 1003 characters become 1000, and 1000 is not above 1000.
        if (text.size() > kNoteLimit) {
            m_note->setPlainText(text.left(kNoteLimit));
            // Replacing the text puts the cursor at the start, where further typing would go in
            // front of the note.
            m_note->moveCursor(QTextCursor::End);
        }
    });
    column->addWidget(m_note);
    // Stays from a failed close until closeNow() starts the next one.
    if (m_closeFailed) {
        auto* alert = new staff::InfoNote(
            ui::StatusTone::danger, ui::icons::circleAlert.codePoint, texts.shiftsCloseFailed(), body);
        alert->setObjectName(QStringLiteral("shift-close-failed"));
        column->addWidget(alert);
    }
    auto* close = new ui::AppButton(ui::AppButtonOptions { .label = texts.shiftsClose(),
        .onPressed = [this] { closeNow(); },
        .size = sheetButtonSize(this),
        .icon = ui::icons::check.codePoint,
        .busy = m_closing });
    close->setObjectName(QStringLiteral("shift-close-submit"));
    // Back gets no callback while a close is running, in line with the test in back().
    column->addWidget(sheetButtons(
        body, texts.commonBack(), m_closing ? std::function<void()>() : [this] { back(); }, close));
    return body;
}

// Built again whenever printing starts or ends, so it shows the stored result and the print state
// as they are at that moment.
QWidget* CloseShiftSheet::doneStep()
{
    const AppLocalizations texts = ui::catalogueOf(this);
    const ui::TarlexTheme& theme = ui::themeOf(this);
    // Uses the counts that closing returned, not the preview. An empty list counts as balanced.
    const bool balanced
        = std::all_of(m_stored.begin(), m_stored.end(), [](const ShiftCloseCount& c) { return c.varianceMinor == 0; });
    auto* body = new QWidget(this);
    body->setObjectName(QStringLiteral("close-step-done"));
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    const ui::StatusTone tone = balanced ? ui::StatusTone::ok : ui::StatusTone::warn;
    auto* badge = new ui::StatusBadge(
        tone, balanced ? texts.shiftsClosedExact() : texts.shiftsClosedDiff(), ui::statusToneIcon(tone), body);
    badge->setObjectName(balanced ? QStringLiteral("shift-closed-exact") : QStringLiteral("shift-closed-diff"));
    column->addWidget(stepTitle(body, texts.shiftsClosedTitle()));
    column->addWidget(badge, 0, Qt::AlignLeading);
    for (const ShiftCloseCount& count : m_stored) {
        // Balanced currencies get no line; the badge above already covers the case where all of
        // them are.
        if (count.varianceMinor != 0)
            column->addWidget(varianceLine(body, count.varianceMinor, count.expectedMinor, count.currencyCode, false));
    }
    // There is an outcome once a print has reported back; it stays in view while another print
    // runs.
    if (m_printed && m_actions.outcomeText) {
        QLabel* outcome = ui::plainTextLabel(
            m_actions.outcomeText(*m_printed), theme.text().bodySmall.withColor(theme.palette().mutedForeground), body);
        outcome->setObjectName(QStringLiteral("shift-print-outcome"));
        outcome->setWordWrap(true);
        column->addWidget(outcome);
    }
    auto* print = new ui::AppButton(ui::AppButtonOptions { .label = texts.shiftsPrintReport(),
        .onPressed = [this] { printNow(); },
        .size = sheetButtonSize(this),
        .icon = ui::icons::printer.codePoint,
        .busy = m_printing });
    print->setObjectName(QStringLiteral("shift-print-report"));
    column->addWidget(sheetButtons(
        body, texts.shiftsDone(),
        [this] {
            if (m_finish)
                m_finish(true);
        },
        print));
    return body;
}

// Runs the close and picks the next step from how it ends: the result when it returns, the count
// when the drawer changed, the review with an alert on any other standard exception. A second call
// during a running close does nothing.
void CloseShiftSheet::closeNow()
{
    if (m_closing || !m_actions.close)
        return;
    m_closing = true;
    m_closeFailed = false;
    // The field is still open here, and show() has not yet copied what was typed since the review
    // opened.
    if (m_note)
        m_noteText = m_note->toPlainText();
    // The sheet may be destroyed while the close runs. After the call no member may be touched
    // before this pointer has been tested, on the error paths too.
    QPointer<CloseShiftSheet> alive(this);
    try {
        // The expectations the member has seen go along with the counts, so a drawer that differs
        // from them can be told apart.
        std::vector<ShiftCloseCount> stored = m_actions.close(counted(), m_noteText, m_expectations);
        if (!alive)
            return;
        // The flag is cleared before show(), because the bodies and back() read it.
        m_closing = false;
        m_drawerChanged = false;
        m_stored = std::move(stored);
        show(Step::done);
        return;
    } catch (const DrawerChanged& changed) {
        if (!alive)
            return;
        m_closing = false;
        // The typed texts stay and are now compared with the new amounts: 100 counted against 100
        // expected becomes a difference of -20 if the drawer now expects 120. A currency new in
        // the list has no text yet, so the review stays shut until it is counted.
        m_expectations = changed.lines();
        m_drawerChanged = true;
        show(Step::count);
        return;
    } catch (const std::exception& error) {
        // The cause goes to the log, the member sees a general message. Control then falls through
        // to the failure steps below.
        qCWarning(lcCloseSheet) << "shift not closed:" << error.what();
    }
    if (!alive)
        return;
    m_closing = false;
    m_closeFailed = true;
    // The counts and the note are still there, so the member can press close again without typing
    // anything.
    show(Step::review);
}

void CloseShiftSheet::printNow()
{
    if (m_printing || !m_actions.print)
        return;
    // The flag and the busy button come before the call: if the print reports back at once, its
    // callback must find the flag set and be the last to change it.
    m_printing = true;
    show(Step::done);
    QPointer<CloseShiftSheet> alive(this);
    // Printing may end after the sheet is gone, so the callback holds a guarded pointer and not a
    // bare one.
    m_actions.print([alive](PrintResult result) {
        if (!alive)
            return;
        alive->m_printing = false;
        alive->m_printed = result;
        alive->show(Step::done);
    });
}

void showCloseShiftSheet(QWidget* context, std::vector<CashExpectation> expectations, CloseSheetActions actions,
    std::function<void(bool)> done)
{
    ui::AdaptiveSheetOptions options;
    options.title = ui::catalogueOf(context).shiftsClose();
    options.maxWidth = 560;
    // The expectations and actions are captured as copies, so the builder does not depend on this
    // call's parameters.
    options.builder = [expectations, actions](QWidget& parent, ui::AdaptiveSheet& sheet) -> QWidget* {
        QPointer<ui::AdaptiveSheet> alive(&sheet);
        return new CloseShiftSheet(
            expectations, actions,
            [alive](bool finished) {
                // The sheet may already be gone when a step reports its end.
                if (alive)
                    alive->close(QVariant(finished));
            },
            &parent);
    };
    ui::AdaptiveSheet* sheet
        = ui::showAdaptiveSheet(context, std::move(options), [done](std::optional<QVariant> value) {
              // A sheet that closes without a value counts as not finished, the same as Cancel,
              // which sends false.
              if (done)
                  done(value && value->toBool());
          });
    // Without a sheet there is nothing to report later, so the caller gets its answer here.
    if (!sheet && done)
        done(false);
}

void closeShiftFlow(QWidget* context, state::ProviderContainer& container, const SalesEnv& env,
    const ShiftFigures& figures, std::function<void(bool)> done)
{
    // Shared by the close and the print callback, so the report comes from the same object that
    // closed the shift. It lives as long as a copy of either callback does.
    const auto closing = std::make_shared<const ShiftClosing>(
        shiftPortsOf(container), figures.shift.id, env.localTerminalId, env.currencies);
    CloseSheetActions actions;
    actions.close = [closing](const std::map<QString, int64_t>& counted, const QString& note,
                        const std::vector<CashExpectation>& shown) { return closing->close(counted, note, shown); };
    actions.print = [closing](std::function<void(PrintResult)> printed) { closing->printReport(std::move(printed)); };
    QPointer<QWidget> alive(context);
    actions.outcomeText
        = [alive](const PrintResult& result) { return printOutcomeMessage(ui::catalogueOf(alive), result); };
    actions.roundedCurrency = env.roundedCashCurrency();
    // These drawer figures are the first expectations shown. They can be out of date by the time
    // of closing, which the DrawerChanged path in closeNow() handles.
    showCloseShiftSheet(context, figures.drawer, std::move(actions), std::move(done));
}

} // namespace tarlex::shifts
