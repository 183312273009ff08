/*
 * Shows one printer candidate and lets the user choose paper, print a test and save. The back link
 * and header are built once, while everything below them is rebuilt by refresh() from the current
 * state of the flow. Presses go to the flow, and its onChanged callback brings control back to
 * refresh(). The view itself keeps no test, answer or save state, so a rebuild loses nothing.
 */
#include "features/printer_settings/add_printer/view/printer_candidate_view.h"

#include "features/printer_settings/add_printer/flow/printer_candidate_flow.h"
#include "features/printer_settings/add_printer/view/entry_texts.h"
#include "features/printer_settings/add_printer/view/printer_entry_tile.h"
#include "features/printer_settings/face/print_options.h"
#include "l10n/gen/app_localizations.h"
#include "ui/body_swap.h"
#include "ui/catalogue.h"
#include "ui/controls/app_button.h"
#include "ui/controls/state_views.h"
#include "ui/focus_by_name.h"
#include "ui/fonts.h"
#include "ui/responsive.h"
#include "ui/styled_label.h"
#include "ui/theme_scope.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QTimer>

namespace tarlex::printer_settings {

using namespace tarlex::printing;

namespace {

// The key becomes the object name, which tells apart banners that can stand in the block together.
ui::AppBanner* banner(ui::StatusTone tone, const QString& text, const QString& key, QWidget* parent)
{
    auto* band = new ui::AppBanner({ .tone = tone, .message = text }, parent);
    band->setObjectName(key);
    return band;
}

} // namespace

// The flow must not be null. m_keep is declared before m_flow, so the shared pointer is already
// set when the reference is taken from it.
PrinterCandidateView::PrinterCandidateView(std::shared_ptr<PrinterCandidateFlow> flow, PrinterPlatform platform,
    std::function<void()> onBack, std::function<void(const QString&)> onSwitchToA4, QWidget* parent)
    : QWidget(parent)
    , m_keep(std::move(flow))
    , m_flow(*m_keep)
    , m_platform(platform)
    , m_onBack(std::move(onBack))
    , m_onSwitchToA4(std::move(onSwitchToA4))
{
    setObjectName(QStringLiteral("printer-candidate"));
    // Must be known before refresh(), because buildButtons() chooses its direction from it.
    m_compact = ui::windowFormFactor(parent ? parent : this) == ui::FormFactor::compact;
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(16);
    const AppLocalizations l = ui::catalogueOf(parent ? static_cast<QObject*>(parent) : this);
    m_column->addWidget(makeBackLink(l.printingBackToList(), m_onBack, this));
    buildHeader(m_column);
    refresh();
    QPointer<PrinterCandidateView> self(this);
    // onChanged is a single slot, so a flow reports to one view at a time. It is set after the
    // first refresh(), and the QPointer turns a late call into nothing once the view is gone.
    m_flow.onChanged = [self] {
        if (self) {
            self->refresh();
        }
    };
}

PrinterCandidateView::~PrinterCandidateView()
{
    // The flow is shared and may outlive the view, so the callback is taken out. m_keep still
    // holds the flow here, as members are destroyed only after this body.
    m_flow.onChanged = {};
}

void PrinterCandidateView::buildHeader(QVBoxLayout* column)
{
    const ui::TarlexTheme& theme = ui::themeOf(this);
    const ui::TarlexPalette& p = theme.palette();
    const AppLocalizations l = ui::catalogueOf(this);
    // The flow must already have a transport when the view is built. The header is not part of
    // refresh(), so later flow changes do not redraw it.
    const PrinterTransport& transport = *m_flow.transport();
    auto* row = new QHBoxLayout;
    row->setSpacing(12);
    QLabel* icon = ui::plainTextLabel(
        ui::iconText(entry_texts::transportIcon(transport)), theme.text().bodyMedium.withColor(p.primary), this);
    icon->setFont(ui::iconFont(24));
    icon->setFixedSize(48, 48);
    icon->setAlignment(Qt::AlignCenter);
    icon->setObjectName(QStringLiteral("candidate-icon"));
    icon->setAutoFillBackground(false);
    // The selector with the object name keeps the background on this label alone. HexArgb writes
    // the alpha into the colour; the default name() format would drop it and give a solid box.
    icon->setStyleSheet(QStringLiteral("QLabel#candidate-icon { background: %1; border-radius: 12px; }")
                            .arg(ui::withAlpha(p.primary, 0.12).name(QColor::HexArgb)));
    row->addWidget(icon, 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    QLabel* title = ui::plainTextLabel(entry_texts::transportTitle(l, transport), theme.text().titleMedium, this);
    title->setObjectName(QStringLiteral("candidate-title"));
    title->setWordWrap(true);
    alignToStart(title, this);
    texts->addWidget(title);
    QLabel* subtitle = ui::plainTextLabel(entry_texts::transportSubtitle(l, transport, m_platform),
        theme.text().bodySmall.withColor(p.mutedForeground), this);
    subtitle->setObjectName(QStringLiteral("candidate-subtitle"));
    subtitle->setWordWrap(true);
    alignToStart(subtitle, this);
    texts->addWidget(subtitle);
    // The texts take all the width left beside the icon, which gives long titles room before they
    // wrap.
    row->addLayout(texts, 1);
    column->addLayout(row);
}

// Replaces the whole changeable part instead of updating single widgets, so what is shown cannot
// mix old and new flow state.
void PrinterCandidateView::refresh()
{
    // Created while the old block still stands and applied to the new one at the end. Focus is
    // matched by object name, so the names of the buttons have to stay the same across rebuilds.
    const ui::FocusByName focus(*this);
    if (m_dynamic) {
        // The press that led here may come from a button inside this block, through the flow and
        // onChanged, so the block is retired rather than deleted on the spot.
        ui::retireWidget(m_dynamic);
    }
    // Assigned before the build methods run, because they use m_dynamic as the parent of their
    // blocks.
    m_dynamic = new QWidget(this);
    auto* column = new QVBoxLayout(m_dynamic);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    if (m_flow.ownTest()) {
        column->addWidget(buildPaper());
    }
    column->addWidget(buildTestBlock());
    column->addWidget(buildButtons());
    m_column->addWidget(m_dynamic);
    // A child created under a parent that is already visible starts hidden, so it is shown before
    // the focus returns to it.
    m_dynamic->show();
    focus.restoreIn(*m_dynamic);
}

void PrinterCandidateView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    const bool compact = ui::windowFormFactor(this) == ui::FormFactor::compact;
    // Only a change of form factor needs new widgets. Storing the new value at once keeps further
    // resizes in the same form factor from queuing another rebuild.
    if (compact != m_compact) {
        m_compact = compact;
        // Runs after the current resize has been handled, so widgets are not replaced in the
        // middle of it. With this as the context, the call is dropped if the view is destroyed
        // first.
        QTimer::singleShot(0, this, [this] { refresh(); });
    }
}

QWidget* PrinterCandidateView::buildPaper()
{
    const ui::TarlexTheme& theme = ui::themeOf(this);
    const AppLocalizations l = ui::catalogueOf(this);
    const SavedPrinter& printer = m_flow.printer();
    auto* block = new QWidget(m_dynamic);
    block->setObjectName(QStringLiteral("candidate-paper"));
    auto* column = new QVBoxLayout(block);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    QLabel* heading = ui::plainTextLabel(l.printingPaperTitle(), theme.text().titleSmall, block);
    heading->setAccessibleDescription(QStringLiteral("heading"));
    column->addWidget(heading);
    // The picker gets the current paper and two facts about the printer: whether its kind is
    // escPos and whether its type is a4. A choice is stored in the flow, not here.
    column->addWidget(makePaperPicker(
        m_flow.paper(), printer.kind == PrinterKind::escPos, printer.type == PrinterType::a4,
        [this](PaperSize paper) { m_flow.setPaper(paper); }, block));
    return block;
}

QWidget* PrinterCandidateView::buildTestBlock()
{
    const ui::TarlexTheme& theme = ui::themeOf(this);
    const AppLocalizations l = ui::catalogueOf(this);
    auto* block = new QWidget(m_dynamic);
    block->setObjectName(QStringLiteral("candidate-test"));
    auto* column = new QVBoxLayout(block);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    // Idle and printing share the hint, so the text area keeps its form while a test runs; the two
    // results replace the hint with banners.
    switch (m_flow.test()) {
    case CandidateTest::sent:
        addSentBlock(column, block);
        break;
    case CandidateTest::failed:
        column->addWidget(banner(ui::StatusTone::danger, m_flow.failedText(l), QStringLiteral("test-failed"), block));
        break;
    case CandidateTest::idle:
    case CandidateTest::printing: {
        QLabel* hint = ui::plainTextLabel(
            m_flow.hintText(l), theme.text().bodySmall.withColor(theme.palette().mutedForeground), block);
        hint->setObjectName(QStringLiteral("test-hint"));
        hint->setWordWrap(true);
        alignToStart(hint, this);
        column->addWidget(hint);
        break;
    }
    }
    // Independent of the test result: a failed save adds its banner below the hint, the sent block
    // or the failure banner.
    if (m_flow.saveFailed()) {
        column->addWidget(banner(ui::StatusTone::danger, l.printingSaveFailed(), QStringLiteral("save-failed"), block));
    }
    return block;
}

// Adds the result of a sent test and, where it applies, the question whether the page came out.
// cameOut() has three states: no value shows Yes and No, false shows advice and the switch to A4,
// and true leaves just the banners.
void PrinterCandidateView::addSentBlock(QVBoxLayout* column, QWidget* block)
{
    const AppLocalizations l = ui::catalogueOf(this);
    column->addWidget(banner(ui::StatusTone::ok, m_flow.sentText(l), QStringLiteral("test-sent"), block));
    if (m_flow.dialogFallback()) {
        column->addWidget(
            banner(ui::StatusTone::warn, l.printingA4NetworkFail(), QStringLiteral("test-dialog-fallback"), block));
    }
    // Without the question the block ends here, after the sent banner and a possible fallback
    // warning.
    if (!m_flow.questionApplies()) {
        return;
    }
    if (!m_flow.cameOut().has_value()) {
        auto* answers = new QHBoxLayout;
        auto* yes = new ui::AppButton({ .label = l.commonYes(),
                                          .onPressed = [this] { m_flow.answerCameOut(true); },
                                          .variant = ui::AppButtonVariant::secondary },
            block);
        yes->setObjectName(QStringLiteral("test-came-out-yes"));
        auto* no = new ui::AppButton({ .label = l.commonNo(),
                                         .onPressed = [this] { m_flow.answerCameOut(false); },
                                         .variant = ui::AppButtonVariant::secondary },
            block);
        no->setObjectName(QStringLiteral("test-came-out-no"));
        answers->addWidget(yes);
        answers->addWidget(no);
        answers->addStretch(1);
        column->addLayout(answers);
    } else if (!*m_flow.cameOut()) {
        column->addWidget(
            banner(ui::StatusTone::warn, l.printingTestAskNoHint(), QStringLiteral("test-came-out-hint"), block));
        // Copied into the press handler, so the button passes the host that was known when it was
        // built. A missing host is passed as an empty string.
        const QString host = m_flow.networkHost().value_or(QString());
        auto* row = new QHBoxLayout;
        auto* toA4 = new ui::AppButton({ .label = l.printingSwitchToA4(),
                                           .onPressed =
                                               [this, host] {
                                                   if (m_onSwitchToA4) {
                                                       m_onSwitchToA4(host);
                                                   }
                                               },
                                           .icon = entry_texts::a4Icon() },
            block);
        toA4->setObjectName(QStringLiteral("switch-to-a4"));
        row->addWidget(toA4);
        row->addStretch(1);
        column->addLayout(row);
    }
}

QWidget* PrinterCandidateView::buildButtons()
{
    const AppLocalizations l = ui::catalogueOf(this);
    auto* block = new QWidget(m_dynamic);
    // Compact windows stack the test above the save button and expand both; wider ones put them
    // side by side.
    auto* row = new QBoxLayout(m_compact ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight, block);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    // The handler stays in place while the test is busy, even if testEnabled() is then false; it
    // is empty only when the flow reports neither. Both branches are spelled as std::function
    // because a lambda and an empty function have no common type otherwise.
    auto* test = new ui::AppButton({ .label = m_flow.testLabel(l),
                                       .onPressed = m_flow.testEnabled() || m_flow.testBusy()
                                           ? std::function<void()>([this] { m_flow.printTest(); })
                                           : std::function<void()> {},
                                       .variant = ui::AppButtonVariant::secondary,
                                       .busy = m_flow.testBusy(),
                                       .expand = m_compact },
        block);
    test->setObjectName(QStringLiteral("candidate-test-print"));
    // Follows the same rule as the test button, with the save state of the flow.
    auto* save = new ui::AppButton(
        { .label = m_flow.saveLabel(l),
            .onPressed = m_flow.saveEnabled() || m_flow.saveBusy() ? std::function<void()>([this] { m_flow.save(); })
                                                                   : std::function<void()> {},
            .busy = m_flow.saveBusy(),
            .expand = m_compact },
        block);
    save->setObjectName(QStringLiteral("candidate-save"));
    if (!m_compact) {
        // The leading stretch pushes both buttons to the end of the row.
        row->addStretch(1);
    }
    row->addWidget(test);
    row->addWidget(save);
    return block;
}

} // namespace tarlex::printer_settings
