#include "features/pos/view/payment/payment_sheet.h"

#include "app_state/timer/app_timer.h"
#include "core/money/input.h"
#include "core/state/provider_container.h"
#include "features/pos/state/kitchen_pending.h"
#include "features/pos/state/payment_booking.h"
#include "features/pos/state/pos_providers.h"
#include "features/pos/view/dialogs/customer_picker.h"
#include "features/pos/view/payment/payment_form.h"
#include "features/printer_settings/face/print_outcome_notice.h"
#include "l10n/gen/app_localizations.h"
#include "platform/printing/printer_settings_store.h"
#include "ui/body_swap.h"
#include "ui/catalogue.h"
#include "ui/container_scope.h"
#include "ui/controls/adaptive_sheet.h"
#include "ui/controls/app_button.h"
#include "ui/focus_by_name.h"
#include "ui/provider_subscriber.h"
#include "ui/responsive.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QStringList>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace tarlex::pos {

namespace {

constexpr std::chrono::microseconds kPayBurstGap { 30000 };
constexpr int kPayWideFrom = 720;

QString afterSaleStepText(const AppLocalizations& texts, AfterSaleFailure failure)
{
    switch (failure) {
    case AfterSaleFailure::kitchen:
        return texts.posAfterSaleKitchen();
    case AfterSaleFailure::display:
        return texts.posAfterSaleDisplay();
    case AfterSaleFailure::cart:
        return texts.posAfterSaleCart();
    }
    return {};
}

} // namespace

ui::AppButton* paymentConfirmButton(bool busy, std::function<void()> onPressed, QWidget* parent)
{
    const AppLocalizations texts = ui::catalogueOf(parent);
    auto* button = new ui::AppButton({ .label = busy ? texts.posBooking() : texts.uiSgCompleteSale(),
                                         .onPressed = std::move(onPressed),
                                         .size = ui::AppButtonSize::pos,
                                         .busy = busy,
                                         .expand = true },
        parent);
    button->setObjectName(QStringLiteral("pos-confirm"));
    button->setFixedHeight(64);
    return button;
}

PaymentSheet::PaymentSheet(state::ProviderContainer& container, std::shared_ptr<PaymentFlow> flow, PaymentDock* dock,
    std::function<void(std::optional<SaleResult>)> finish, QWidget* parent)
    : QWidget(parent)
    , m_container(container)
    , m_timers(container.read(app_state::timerFactoryProvider))
    , m_dock(dock)
    , m_flow(std::move(flow))
{
    setObjectName(QStringLiteral("pos-payment-sheet"));
    // The sheet takes the keys where no control of it has them (its digits and F8 work there),
    // but is no Tab stop of its own: Tab came to it between its controls and showed no ring.
    setFocusPolicy(Qt::ClickFocus);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    PaymentFlowEvents events;
    events.changed = [this] { refresh(); };
    events.bookingStarted = [this] { syncDock(); };
    events.autoPrinted = [this](const PrintResult& outcome) { showPrintOutcome(this, outcome); };
    events.receiptNotPrinted = [this](const PrintResult& outcome) { receiptNotPrinted(outcome); };
    events.closed = [finish = std::move(finish)](const std::optional<SaleResult>& result) {
        if (finish) {
            finish(result);
        }
    };
    m_flow->attachSheet(std::move(events), customerPicker());
    m_subscriber = new ui::ProviderSubscriber(
        m_container, [this] { refresh(); }, this);
    m_subscriber->watch(kitchenPendingProvider);
    if (parent && parent->width() > 0) {
        m_wide = parent->width() >= kPayWideFrom;
    }
    rebuild();
    // On a compact screen the only confirm button is the docked one: it must be there from
    // the start, not only after the first change of the sheet.
    syncDock();
}

PaymentSheet::~PaymentSheet()
{
    // The payment may outlive the sheet (its owner keeps it until the till is idle again):
    // nothing of this widget is called after it has gone.
    m_flow->detachSheet();
}

void PaymentSheet::receiptNotPrinted(const PrintResult& outcome)
{
    // The way on from a receipt that did not print: the printer set-up, or the system's print
    // dialog for this one receipt.
    QPointer<PaymentSheet> self(this);
    PrintOutcomeNoticeOptions options;
    options.onRetry = [self] {
        if (self)
            self->m_flow->print();
    };
    options.systemDialog = [self] {
        if (self)
            self->m_flow->printThroughDialog();
    };
    if (m_flow->canOpenPrinterSettings()) {
        options.chooseOtherPrinter = [self] {
            if (self)
                self->m_flow->openPrinterSettings();
        };
    }
    options.offerWhenCancelled = true;
    showPrintOutcome(this, outcome, options);
}

PaymentCustomerPick PaymentSheet::customerPicker()
{
    // The till's customer picker opens over this sheet; the sheet detaches it as it goes. A
    // picker put in its place (a test's) is asked first; without one the till's own opens, or
    // "choose customer" and Ctrl+D would leave a sale on credit without a way to its customer.
    return [this](const QString& currency, std::function<void(std::optional<PosCustomerRef>)> done) {
        const PaymentCustomerPicker picker = m_container.read(paymentCustomerPickerProvider);
        if (picker) {
            picker(this, currency, std::move(done));
        } else {
            showCustomerPickerIn(this, m_container, currency, std::move(done));
        }
    };
}

std::function<void()> PaymentSheet::act(FlowStep step)
{
    QPointer<PaymentSheet> self(this);
    return [self, step] {
        if (self) {
            (self->m_flow.get()->*step)();
        }
    };
}

void PaymentSheet::keyPressEvent(QKeyEvent* event)
{
    if (m_flow->result()) {
        QWidget::keyPressEvent(event);
        return;
    }
    const int key = event->key();
    const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
    // Arabic-Indic digits and the Arabic decimal separator type as ASCII digits and ".".
    const QString text = normalizeDigits(event->text());
    const bool character = !enter && !text.isEmpty() && text.at(0).unicode() >= 32;
    if (burstKey(event, enter, character) || editKey(event, character, text)) {
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

bool PaymentSheet::burstKey(QKeyEvent* event, bool enter, bool character)
{
    if (!enter && !character) {
        if (!event->isAutoRepeat()) {
            m_burst = 0;
            m_lastKeyAt.reset();
        }
        return false;
    }
    if (event->isAutoRepeat()) {
        m_lastKeyAt.reset();
        return false;
    }
    // The event's own time where the window system gives one: keys a person typed while the
    // sheet was busy arrive together, yet were typed apart.
    const PosKeyClock clock = m_container.read(posKeyClockProvider);
    const std::chrono::microseconds now = event->timestamp() > 0
        ? std::chrono::microseconds(std::chrono::milliseconds(event->timestamp()))
        : (clock ? clock() : std::chrono::microseconds(0));
    const bool fast = m_lastKeyAt && now - *m_lastKeyAt <= kPayBurstGap;
    m_lastKeyAt = now;
    if (fast) {
        ++m_burst;
    } else {
        m_burst = 1;
        m_burstStart = m_flow->session();
    }
    if (enter) {
        const bool scanned = fast && m_burst >= 2;
        m_burst = 0;
        m_lastKeyAt.reset();
        if (scanned) {
            m_flow->dropScan(m_burstStart);
        } else if (QAbstractButton* button = buttonWithTheKeys()) {
            // Tab put the keys on a control: Return presses it, as on every page. Confirming
            // instead would book the sale from "close" or "Electronic".
            button->click();
        } else if (!m_flow->busy()) {
            m_flow->confirm();
        }
        return true;
    }
    if (m_burst == 3) {
        m_flow->dropScan(m_burstStart);
        return true;
    }
    return m_burst > 3;
}

QAbstractButton* PaymentSheet::buttonWithTheKeys() const
{
    auto* button = qobject_cast<QAbstractButton*>(QApplication::focusWidget());
    if (!m_keysByTab || !button || !isAncestorOf(button) || !button->isEnabled() || !button->isVisible())
        return nullptr;
    // A check box toggles with Space; Return there is the sheet's.
    return qobject_cast<QCheckBox*>(button) ? nullptr : button;
}

bool PaymentSheet::editKey(QKeyEvent* event, bool character, const QString& text)
{
    const int key = event->key();
    if (key == Qt::Key_F8) {
        m_flow->payExact();
        return true;
    }
    if (key == Qt::Key_D && (event->modifiers() & (Qt::ControlModifier | Qt::MetaModifier)) && m_flow->creditOn()) {
        m_flow->payOnCredit();
        return true;
    }
    // Each is taken also while nothing is typed, so that it never reaches the till behind.
    SessionChange edit;
    if (key == Qt::Key_Backspace) {
        edit = [](const PaymentSession& s) { return s.backspace(); };
    } else if (key == Qt::Key_Delete) {
        edit = [](const PaymentSession& s) { return s.clearActive(); };
    } else if (character && (text == u"." || (text.at(0) >= u'0' && text.at(0) <= u'9' && text.size() == 1))) {
        edit = [text](const PaymentSession& s) { return s.input(text); };
    } else {
        return false;
    }
    if (m_flow->typing()) {
        m_flow->update(edit);
    }
    return true;
}

void PaymentSheet::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    const bool wide = width() >= kPayWideFrom;
    if (wide != m_wide) {
        m_wide = wide;
        if (!m_flow->result()) {
            // After this event: the form is rebuilt for the new width.
            QPointer<PaymentSheet> self(this);
            QTimer::singleShot(0, this, [self] {
                if (self) {
                    self->rebuild();
                }
            });
        }
    }
}

void PaymentSheet::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (m_success) {
        m_success->setFocus(Qt::OtherFocusReason);
    } else {
        setFocus(Qt::OtherFocusReason);
    }
}

void PaymentSheet::refresh()
{
    if (m_flow->result() && m_success) {
        m_success->setInput(successInput());
    } else {
        rebuild();
    }
    syncDock();
}

void PaymentSheet::syncDock()
{
    if (!m_dock) {
        return;
    }
    std::optional<PaymentDock::Value> wanted;
    if (!m_flow->result()) {
        wanted = PaymentDock::Value { m_flow->busy(),
            m_flow->canConfirm() ? act(&PaymentFlow::confirm) : std::function<void()> {} };
    }
    const std::optional<PaymentDock::Value>& current = m_dock->value();
    const bool same = current.has_value() == wanted.has_value()
        && (!wanted || (current->busy == wanted->busy && bool(current->onPressed) == bool(wanted->onPressed)));
    if (same) {
        return;
    }
    // After the present frame, so that the dock never changes while the sheet is built.
    QPointer<PaymentSheet> self(this);
    QPointer<PaymentDock> dock(m_dock);
    QTimer::singleShot(0, this, [self, dock, wanted] {
        if (self && dock && !self->m_flow->closed()) {
            dock->setValue(wanted);
        }
    });
}

bool PaymentSheet::receiptPrinterSet() const
{
    // Not known yet counts as set: the way to the set-up is for a device known to have none.
    const state::AsyncValue<printing::PrinterSettings> printers = m_container.read(printing::printerSettingsProvider);
    return !printers.hasValue() || printers.value().receiptPrinter().has_value();
}

SaleSuccessInput PaymentSheet::successInput()
{
    QPointer<PaymentSheet> self(this);
    const PaymentFlow& flow = *m_flow;
    const std::optional<SaleResult>& result = flow.result();
    SaleSuccessInput in;
    in.invoiceNumber = result ? result->invoiceNumber : QString();
    in.duplicate = result && result->replayed;
    in.onCredit = flow.debt() > 0;
    in.creditMinor = flow.debt();
    in.creditCurrency = flow.request().setup.currency;
    if (flow.cart()->customer) {
        in.customerName = flow.cart()->customer->name;
    }
    in.changeMinor = flow.change();
    in.changeCurrency = flow.changeCurrency();
    in.receiptState = flow.receiptState();
    in.printOutcome = flow.printOutcome();
    in.paused = flow.receiptState() == ReceiptState::printing || flow.autoPrinting();
    try {
        in.kitchenTickets = kitchenPendingTickets(m_container.read(kitchenPendingProvider));
    } catch (const std::exception&) {
        in.kitchenTickets = 0;
    }
    if (!flow.afterSaleFailures().empty()) {
        const AppLocalizations texts = ui::catalogueOf(this);
        QStringList steps;
        for (const AfterSaleFailure failure : flow.afterSaleFailures()) {
            steps << afterSaleStepText(texts, failure);
        }
        in.afterSaleNote = texts.posAfterSaleFailed(steps.join(QStringLiteral(", ")));
    }
    in.onPrintKitchen = flow.request().onPrintKitchenPending;
    in.onPrintReceipt = act(&PaymentFlow::print);
    if (flow.canOpenPrinterSettings() && !receiptPrinterSet()) {
        in.onSetUpPrinter = [self] {
            if (self) {
                self->m_flow->openPrinterSettings();
            }
        };
    }
    in.onNewSale = [self] {
        if (self) {
            self->m_flow->close(self->m_flow->result());
        }
    };
    in.onScan = [self](const QString& code) {
        if (self) {
            self->m_flow->closeForScan(code);
        }
    };
    return in;
}

void PaymentSheet::rebuild()
{
    const bool hadFocus = hasFocus() || (m_body && m_body->isAncestorOf(focusWidget()));
    // The control Tab or a click put the keys on is made again with the new body: the keys stay
    // on it (and its ring with them) rather than falling back to the sheet at every change.
    const QString keysOn = m_body ? ui::keysNameIn(*m_body) : QString();
    // The quick amounts' place is kept within one form: another width or the free split lays
    // them out otherwise.
    const bool sameForm = m_body && m_bodyWide == m_wide && m_bodyAdvanced == m_flow->advanced();
    if (!sameForm) {
        m_quickPlace = 0;
    }
    if (m_body) {
        if (sameForm) {
            rememberQuickPlace();
        }
        // Later, not now: a rebuild can come from a tap on one of the old controls.
        ui::retireWidget(m_body);
        m_body = nullptr;
    }
    if (m_flow->result()) {
        if (!m_success) {
            m_success = new SaleSuccessView(*m_timers, m_container.read(posKeyClockProvider), successInput(), this);
            layout()->addWidget(m_success);
            m_success->show();
            m_success->setFocus(Qt::OtherFocusReason);
        }
        m_body = nullptr;
        return;
    }
    m_body = new PaymentForm(m_container, *m_flow, m_wide, bool(m_dock), m_quickPlace, this);
    m_bodyWide = m_wide;
    m_bodyAdvanced = m_flow->advanced();
    for (QWidget* control : m_body->findChildren<QWidget*>()) {
        if ((control->focusPolicy() & Qt::TabFocus) != 0) {
            control->installEventFilter(this);
        }
    }
    layout()->addWidget(m_body);
    m_body->show();
    if (!keysOn.isEmpty()) {
        keysOnSameControl(keysOn);
    } else if (hadFocus || !m_built) {
        setFocus(Qt::OtherFocusReason);
    }
    m_built = true;
}

void PaymentSheet::rememberQuickPlace()
{
    // The tallest the quick amounts were laid out in this sheet: once shown, their place stays
    // when a tender without them (a card, a split paid in full) takes the keypad.
    const auto* quick = m_body->findChild<QWidget*>(QStringLiteral("pos-quick-tenders"));
    if (quick && quick->isVisible() && quick->height() > 0) {
        m_quickPlace = std::max(m_quickPlace, quick->height());
    }
}

bool PaymentSheet::eventFilter(QObject* watched, QEvent* event)
{
    // Whether Tab put the keys where they are: a click on a tile followed by the amount and
    // Return confirms, as it always did. The keys given back after a rebuild change nothing.
    if (event->type() == QEvent::FocusIn) {
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason) {
            m_keysByTab = true;
        } else if (reason == Qt::MouseFocusReason) {
            m_keysByTab = false;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void PaymentSheet::keysOnSameControl(const QString& name)
{
    // The old body is still a child until it is deleted: the control of that name that shows
    // is the new one. A control that went with the change (a removed tender) leaves the keys
    // on the sheet, whose keys then still work.
    for (QWidget* again : m_body->findChildren<QWidget*>(name)) {
        if (again->isVisibleTo(this) && again->isEnabled() && (again->focusPolicy() & Qt::TabFocus) != 0) {
            again->setFocus(Qt::OtherFocusReason);
            return;
        }
    }
    setFocus(Qt::OtherFocusReason);
}

namespace {

// The confirm button in a bottom sheet's fixed action area, following the dock.
class PaymentDockButton final : public QWidget {
public:
    PaymentDockButton(PaymentDock& dock, QWidget* parent)
        : QWidget(parent)
        , m_dock(&dock)
    {
        setObjectName(QStringLiteral("pos-dock"));
        auto* row = new QVBoxLayout(this);
        row->setContentsMargins(0, 0, 0, 0);
        QObject::connect(&dock, &PaymentDock::changed, this, [this] { rebuild(); });
        rebuild();
    }

private:
    void rebuild()
    {
        if (m_button) {
            ui::retireWidget(m_button);
            m_button = nullptr;
        }
        if (!m_dock || !m_dock->value()) {
            setVisible(false);
            return;
        }
        m_button = paymentConfirmButton(m_dock->value()->busy, m_dock->value()->onPressed, this);
        layout()->addWidget(m_button);
        setVisible(true);
    }

    QPointer<PaymentDock> m_dock;
    QWidget* m_button = nullptr;
};

} // namespace

void showPaymentSheet(QWidget* context, state::ProviderContainer& container, std::shared_ptr<PaymentFlow> payment,
    std::function<void(std::optional<SaleResult>)> done)
{
    if (!payment) {
        if (done) {
            done(std::nullopt);
        }
        return;
    }
    struct Shared {
        std::optional<SaleResult> result;
        bool answered = false;
        std::shared_ptr<PaymentDock> dock;
    };
    auto shared = std::make_shared<Shared>();
    const bool compact = ui::windowFormFactor(context) == ui::FormFactor::compact;
    if (compact) {
        shared->dock = std::make_shared<PaymentDock>();
    }
    const QWidget* window = context ? context->window() : nullptr;
    ui::AdaptiveSheetOptions options;
    options.maxWidth = window && window->width() >= 900 ? 920 : 560;
    // A booking under way (waiting for the write lock) ends the sheet itself.
    options.holdOpen = [payment] { return payment->busy(); };
    options.builder = [&container, payment, shared](QWidget& parent, ui::AdaptiveSheet& sheet) -> QWidget* {
        QPointer<ui::AdaptiveSheet> shown(&sheet);
        auto* content = new PaymentSheet(
            container, payment, shared->dock.get(),
            [shared, shown](std::optional<SaleResult> result) {
                shared->result = std::move(result);
                if (shown) {
                    shown->close(QVariant(true));
                }
            },
            &parent);
        return content;
    };
    if (shared->dock) {
        options.actions.push_back([shared](QWidget& parent, ui::AdaptiveSheet&) -> QWidget* {
            return new PaymentDockButton(*shared->dock, &parent);
        });
    }
    auto answer = [shared, payment, done](std::optional<QVariant>) {
        if (shared->answered) {
            return;
        }
        shared->answered = true;
        // A dismissed sheet still hands over a sale it has booked.
        if (!shared->result) {
            shared->result = payment->result();
        }
        if (done) {
            done(shared->result);
        }
    };
    ui::AdaptiveSheet* sheet = ui::showAdaptiveSheet(context, std::move(options), answer);
    if (!sheet) {
        answer(std::nullopt);
    }
}

void showPaymentSheet(
    QWidget* context, std::shared_ptr<PaymentFlow> payment, std::function<void(std::optional<SaleResult>)> done)
{
    state::ProviderContainer* container = ui::containerScopeOf(context);
    if (!container) {
        if (done) {
            done(std::nullopt);
        }
        return;
    }
    showPaymentSheet(context, *container, std::move(payment), std::move(done));
}

} // namespace tarlex::pos
