/*
 * Runs the steps of adding a printer inside one widget and puts that widget in a sheet. The view
 * owns the flow, which holds the present step; whenever the flow reports a change, the old step
 * widget is retired and a new one is built from the flow's state. The controls of a step change
 * nothing themselves: they call the flow, and the change comes back through its callback. A saved
 * printer leaves by the sheet's close value, and the caller's callback receives it, or none.
 * Because the step widgets read the flow, they must be gone before it is.
 */
#include "features/printer_settings/face/add_printer_sheet.h"

#include "core/state/provider_container.h"
#include "features/printer_settings/add_printer/flow/add_printer_flow.h"
#include "features/printer_settings/add_printer/state/add_printer_providers.h"
#include "features/printer_settings/add_printer/view/a4_printer_list.h"
#include "features/printer_settings/add_printer/view/discovery_list.h"
#include "features/printer_settings/add_printer/view/entry_texts.h"
#include "features/printer_settings/add_printer/view/network_printer_fields.h"
#include "features/printer_settings/add_printer/view/printer_candidate_view.h"
#include "features/printer_settings/add_printer/view/printer_entry_tile.h"
#include "l10n/gen/app_localizations.h"
#include "platform/printing/printing_providers.h"
#include "ui/body_swap.h"
#include "ui/catalogue.h"
#include "ui/container_scope.h"
#include "ui/controls/adaptive_sheet.h"
#include "ui/focus_return.h"
#include "ui/styled_label.h"
#include "ui/theme_scope.h"

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

// Lets a SavedPrinter travel in a QVariant, which is how the sheet carries its result. The macro
// has to stand outside every namespace and before the first fromValue or value of the type.
Q_DECLARE_METATYPE(tarlex::printing::SavedPrinter)

namespace tarlex::printer_settings {

using namespace tarlex::printing;

AddPrinterFlowView::AddPrinterFlowView(state::ProviderContainer& container, std::optional<int> storeReceiptWidthMm,
    std::optional<PrinterPickHooks> hooks, std::function<void(const SavedPrinter&)> onSaved, QWidget* parent)
    : QWidget(parent)
    , m_container(container)
    , m_flow(std::make_unique<AddPrinterFlow>(addPrinterFlowParts(container, storeReceiptWidthMm, std::move(hooks))))
{
    setObjectName(QStringLiteral("add-printer-flow"));
    // The layout has to exist before the first rebuild, which adds the step through layout().
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    QPointer<AddPrinterFlowView> self(this);
    m_flow->onChanged = [self] {
        if (self) {
            self->rebuild();
        }
    };
    // Both callbacks are in place before the first step is built, so no control can reach the flow
    // while it has nobody to tell.
    m_flow->onSaved = std::move(onSaved);
    rebuild();
    // The sheet opens with the keys on its first choice, so that Return picks it at once: once
    // the sheet around it is shown (and has taken the keys itself), unless the user went on to
    // another step or a field of the step took them meanwhile.
    QTimer::singleShot(0, this, [this, opened = QPointer<QWidget>(m_step)] {
        const QWidget* now = QApplication::focusWidget();
        if (opened.isNull() || opened != m_step || (now && isAncestorOf(now)))
            return;
        if (QWidget* first = firstStepControl())
            first->setFocus(Qt::OtherFocusReason);
    });
}

// Finds where the keys should land in the present step. With a back link and a part, the part is
// searched first, so Return does not lead back by accident.
QWidget* AddPrinterFlowView::firstStepControl() const
{
    // Past the way back: the step's own part first.
    QWidget* first = m_part ? ui::firstControlIn(*m_part) : nullptr;
    // Steps without a part, such as the type choice, are searched whole. So is a step whose part
    // has no control yet, and then its back link can be the answer.
    if (first == nullptr && m_step != nullptr)
        first = ui::firstControlIn(*m_step);
    return first;
}

// Members are destroyed before the QWidget base deletes its children, so left to themselves the
// step widgets would outlive m_flow. The callback is cleared first so that nothing during the
// deletion can start a rebuild.
AddPrinterFlowView::~AddPrinterFlowView()
{
    // The step widgets, also those still waiting to go, read the flow: they go first.
    m_flow->onChanged = {};
    // Direct children only: each deletes its own descendants, and a recursive list would still
    // hold those and delete them a second time.
    qDeleteAll(findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly));
    m_step = nullptr;
}

// Swaps the step widget for one that matches the flow's step. The order matters: where the keys
// are is noted before the old step is retired, and they are placed only once the new step is
// shown.
void AddPrinterFlowView::rebuild()
{
    // A step left with the keys hands them on to the next step: hidden, the old one would pass
    // them to the sheet's close button, where the next Return closes the sheet.
    const QWidget* focus = QApplication::focusWidget();
    const bool keysInStep = m_step && focus && m_step->isAncestorOf(focus);
    // The old step may be the sender of the change (a tile's press): it goes on the next turn.
    if (m_step) {
        ui::retireFromLayout(*layout(), m_step);
    }
    // The part belongs to the step just retired. Steps not built by column() set no new one, so a
    // stale pointer would send firstStepControl into the old step.
    m_part = nullptr;
    switch (m_flow->step()) {
    case AddPrinterStep::type:
        m_step = buildType();
        break;
    case AddPrinterStep::list:
        m_step = buildList();
        break;
    case AddPrinterStep::a4:
        m_step = buildA4();
        break;
    case AddPrinterStep::manualIp:
        m_step = buildManual();
        break;
    case AddPrinterStep::candidate: {
        const PrinterPlatform platform = m_container.read(printerPlatformProvider);
        m_step = new PrinterCandidateView(
            m_flow->candidateShared(), platform, [this] { m_flow->back(); },
            [this](const QString& host) { m_flow->switchToA4(host); }, this);
        break;
    }
    }
    // Marks the widget with the number of its step, so that it can be told from outside which step
    // is shown.
    m_step->setProperty("addPrinterStep", static_cast<int>(m_flow->step()));
    layout()->addWidget(m_step);
    m_step->show();
    // Keys that were outside the step, or nowhere, stay as they are: a change in the flow does not
    // pull them in.
    if (!keysInStep)
        return;
    // A field the step gave the keys itself keeps them; otherwise its first control takes them,
    // past the way back.
    const QWidget* now = QApplication::focusWidget();
    if (now && m_step->isAncestorOf(now))
        return;
    // A step with no control to take the keys leaves them on the view itself, so they still stay
    // inside the sheet.
    if (QWidget* first = firstStepControl())
        first->setFocus(Qt::OtherFocusReason);
    else
        setFocus(Qt::OtherFocusReason);
}

// Stacks an optional back link over the step's part and remembers the part for firstStepControl. A
// null link is left out together with its gap.
QWidget* AddPrinterFlowView::column(QWidget* backLink, QWidget* part)
{
    auto* holder = new QWidget(this);
    auto* column = new QVBoxLayout(holder);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    if (backLink) {
        // The link and the part were made as children of the view; under the holder they are
        // retired and deleted with their step.
        backLink->setParent(holder);
        column->addWidget(backLink);
    }
    part->setParent(holder);
    column->addWidget(part);
    m_part = part;
    // The stretch takes the spare height, so the content stays at the top.
    column->addStretch(1);
    return holder;
}

QWidget* AddPrinterFlowView::buildType()
{
    const AppLocalizations l = ui::catalogueOf(this);
    const ui::TarlexTheme& theme = ui::themeOf(this);
    auto* holder = new QWidget(this);
    holder->setObjectName(QStringLiteral("printer-type-step"));
    auto* column = new QVBoxLayout(holder);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    QLabel* heading = ui::plainTextLabel(l.printingTypeTitle(), theme.text().titleMedium, holder);
    heading->setAccessibleDescription(QStringLiteral("heading"));
    heading->setWordWrap(true);
    column->addWidget(heading);
    auto* receipt = new PrinterEntryTile(
        entry_texts::receiptIcon(), l.printingTypeReceipt(), l.printingTypeReceiptHint(),
        [this] { m_flow->chooseType(PrinterType::receipt); }, holder);
    receipt->setObjectName(QStringLiteral("printer-type-receipt"));
    column->addWidget(receipt);
    auto* a4 = new PrinterEntryTile(
        entry_texts::a4Icon(), l.printingTypeA4(), l.printingTypeA4Hint(),
        [this] { m_flow->chooseType(PrinterType::a4); }, holder);
    a4->setObjectName(QStringLiteral("printer-type-a4"));
    column->addWidget(a4);
    column->addStretch(1);
    return holder;
}

QWidget* AddPrinterFlowView::buildList()
{
    const AppLocalizations l = ui::catalogueOf(this);
    // With hooks the flow starts at the device list, so there is no type step to go back to and no
    // link is made.
    QWidget* back = m_flow->hasHooks() ? nullptr
                                       : makeBackLink(
                                           l.commonBack(), [this] { m_flow->backToType(); }, this);
    auto* list = new DiscoveryList(
        m_flow->discovery(), m_container.read(printerPlatformProvider),
        [this](TransportPtr transport) { m_flow->pick(std::move(transport)); }, [this] { m_flow->showManual(); }, this);
    return column(back, list);
}

QWidget* AddPrinterFlowView::buildA4()
{
    const AppLocalizations l = ui::catalogueOf(this);
    // This link leads to the type choice, while the one in the manual step calls back() and leaves
    // the target to the flow.
    QWidget* back = makeBackLink(
        l.commonBack(), [this] { m_flow->backToType(); }, this);
    A4ListParts parts;
    parts.platform = m_container.read(printerPlatformProvider);
    parts.registry = m_flow->registry();
    parts.backend = m_container.read(printBackendProvider);
    parts.scan = m_container.read(a4ScanProvider);
    parts.onPick = [this](TransportPtr transport) { m_flow->pick(std::move(transport)); };
    parts.onManual = [this] { m_flow->showManual(); };
    return column(back, new A4PrinterList(std::move(parts), this));
}

QWidget* AddPrinterFlowView::buildManual()
{
    const AppLocalizations l = ui::catalogueOf(this);
    QWidget* back = makeBackLink(
        l.printingBackToList(), [this] { m_flow->back(); }, this);
    // The host starts empty, but the port comes from the flow.
    auto* fields = new NetworkPrinterFields(
        QString(), m_flow->manualPort(), [this](const QString& host, int port) { m_flow->manual(host, port); }, this);
    return column(back, fields);
}

namespace {

// Shared by both ways of opening the sheet; they differ in title, receipt width and hooks.
ui::AdaptiveSheet* openFlowSheet(const QWidget* context, const QString& title, std::optional<int> width,
    std::optional<PrinterPickHooks> hooks, std::function<void(std::optional<SavedPrinter>)> done)
{
    ui::AdaptiveSheetOptions options;
    options.title = title;
    options.maxWidth = 600;
    // The builder keeps its own copies of the width and hooks and copies them again into the view,
    // so it does not use them up when it runs.
    options.builder = ui::scopedBuilder(context,
        [width, hooks](state::ProviderContainer& container, QWidget& parent, ui::AdaptiveSheet& sheet) -> QWidget* {
            // The flow's save callback may come when the sheet is already gone; the guarded
            // pointer is then null and the close is skipped.
            QPointer<ui::AdaptiveSheet> closing(&sheet);
            return new AddPrinterFlowView(
                container, width, hooks,
                [closing](const SavedPrinter& printer) {
                    if (closing) {
                        closing->close(QVariant::fromValue(printer));
                    }
                },
                &parent);
        });
    return ui::showAdaptiveSheet(context, std::move(options), [done = std::move(done)](std::optional<QVariant> value) {
        if (!done) {
            return;
        }
        // A dismissed sheet has no value, and a value of another type counts the same: the caller
        // gets none in both cases.
        if (value && value->canConvert<SavedPrinter>()) {
            done(value->value<SavedPrinter>());
        } else {
            done(std::nullopt);
        }
    });
}

} // namespace

ui::AdaptiveSheet* showAddPrinterSheet(const QWidget* context, std::optional<int> storeReceiptWidthMm,
    std::function<void(std::optional<SavedPrinter>)> done, std::optional<PrinterPickHooks> hooks)
{
    return openFlowSheet(
        context, ui::catalogueOf(context).printingAdd(), storeReceiptWidthMm, std::move(hooks), std::move(done));
}

ui::AdaptiveSheet* showPrinterPickSheet(const QWidget* context, const QString& title, PrinterPickHooks hooks,
    std::function<void(std::optional<SavedPrinter>)> done)
{
    // No store receipt width is handed on here; the flow gets none.
    return openFlowSheet(context, title, std::nullopt, std::move(hooks), std::move(done));
}

} // namespace tarlex::printer_settings
