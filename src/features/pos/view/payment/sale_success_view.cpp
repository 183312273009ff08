/*
 * Shows the outcome of a booked sale and leads on to the next one. Each new SaleSuccessInput
 * replaces the whole content, while the countdown, the arming timer and the key state live on in
 * the view. The view is left in one of two ways: go() for the countdown, the new-sale button, a
 * click or a key, and scan() for a burst of keys ended by Return. Both share m_left, so whichever
 * comes first wins and the other does nothing. Keys arrive through an event filter on the buttons,
 * which lets onKey see them before the focused button does.
 */
#include "features/pos/view/payment/sale_success_view.h"

#include "app_state/timer/app_timer.h"
#include "features/pos/view/payment/auto_new_sale_countdown.h"
#include "features/pos/view/payment/payment_controls.h"
#include "features/printer_settings/state/printer_visuals.h"
#include "l10n/gen/app_localizations.h"
#include "ui/body_swap.h"
#include "ui/catalogue.h"
#include "ui/controls/app_button.h"
#include "ui/controls/ltr_text.h"
#include "ui/controls/money_text.h"
#include "ui/focus_by_name.h"
#include "ui/fonts.h"
#include "ui/kit_icons.h"
#include "ui/motion.h"
#include "ui/styled_label.h"
#include "ui/theme_scope.h"

#include <QEasingCurve>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <algorithm>

namespace tarlex::pos {

namespace {

constexpr int kSuccessBadge = 88;
constexpr char32_t kSuccessDueIcon = 0xE0C7; // hand-coins family: an amount still due
// 30 ms. Two keys at most this far apart count as parts of one scan; the limit itself still
// counts, one microsecond more does not.
constexpr std::chrono::microseconds kSuccessBurstGap { 30000 };

// The thin bar of the seconds left.
class SuccessCountdownBar final : public QWidget {
public:
    explicit SuccessCountdownBar(QWidget* parent)
        : QWidget(parent)
    {
        setFixedHeight(3);
    }
    // The clamp keeps the filled part inside the track whatever the caller's division gives; the
    // bar is only marked for repainting here.
    void setFraction(double fraction)
    {
        m_fraction = std::clamp(fraction, 0.0, 1.0);
        update();
    }
    double fraction() const { return m_fraction; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const ui::TarlexPalette& p = ui::paletteOf(this);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(p.muted);
        painter.drawRoundedRect(QRectF(rect()), 1.5, 1.5);
        QRectF filled = QRectF(rect());
        filled.setWidth(filled.width() * m_fraction);
        // In a right-to-left layout the bar must shrink towards the right edge. QRect::right() is
        // one less than the real edge, hence the + 1: on a bar 400 wide with a quarter left,
        // right() is 399 and the filled part runs from 300 to 400.
        if (layoutDirection() == Qt::RightToLeft) {
            filled.moveRight(rect().right() + 1);
        }
        painter.setBrush(p.primary);
        painter.drawRoundedRect(filled, 1.5, 1.5);
    }

private:
    // Full until the first refreshCountdown sets the real share.
    double m_fraction = 1;
};

// The amount-due mark of a sale on credit: a still circle, no animation.
class SuccessCreditBadge final : public QWidget {
public:
    explicit SuccessCreditBadge(QWidget* parent)
        : QWidget(parent)
    {
        setFixedSize(kSuccessBadge, kSuccessBadge);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const ui::TarlexPalette& p = ui::paletteOf(this);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(p.tint(p.warning, 0.18));
        painter.drawEllipse(QRectF(rect()));
        painter.setFont(ui::iconFont(40));
        // Text is drawn with the pen, which was switched off for the circle, so it has to be set
        // again before the icon.
        painter.setPen(p.warningForeground);
        painter.drawText(rect(), Qt::AlignCenter, ui::iconText(kSuccessDueIcon));
    }
};

// Keys that do nothing by themselves. onKey takes most keys without text as a wish to go on, so
// without this list a Shift pressed ahead of a capital letter would already start the next sale.
bool isSuccessModifier(int key)
{
    switch (key) {
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Alt:
    case Qt::Key_Meta:
    case Qt::Key_AltGr:
    case Qt::Key_CapsLock:
    case Qt::Key_NumLock:
        return true;
    default:
        return false;
    }
}

} // namespace

// Only prepares the drawing of the tick: the animation moves m_progress from 0 to 1 within 400 ms
// and each step asks for a repaint. It is started by showEvent, so no part of it runs before the
// mark is on screen.
CheckMark::CheckMark(QColor color, int size, QWidget* parent)
    : QWidget(parent)
    , m_color(std::move(color))
    , m_size(size)
{
    setFixedSize(size, size);
    m_animation = new QVariantAnimation(this);
    m_animation->setStartValue(0.0);
    m_animation->setEndValue(1.0);
    m_animation->setDuration(400);
    m_animation->setEasingCurve(QEasingCurve::OutCubic);
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_progress = value.toDouble();
        update();
    });
}

void CheckMark::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // With reduced motion the tick stands complete at once; a running animation is stopped first,
    // or its next step would overwrite the full progress.
    if (ui::reduceMotion(this)) {
        m_animation->stop();
        m_progress = 1;
        update();
    } else if (m_animation->state() != QAbstractAnimation::Running && m_progress == 0) {
        m_animation->start();
    }
}

void CheckMark::paintEvent(QPaintEvent*)
{
    const ui::TarlexPalette& p = ui::paletteOf(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(p.tint(m_color, 0.18));
    painter.drawEllipse(QRectF(0, 0, m_size, m_size));
    // The tick's corners are fractions of the size, so it scales with the mark: at 88 it starts at
    // about (24.6, 45.8), turns at (38.7, 59.0) and ends at (64.2, 31.7).
    const double w = m_size;
    QPainterPath path;
    path.moveTo(0.28 * w, 0.52 * w);
    path.lineTo(0.44 * w, 0.67 * w);
    path.lineTo(0.73 * w, 0.36 * w);
    QPen pen(m_color, 0.08 * w, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    const double length = path.length() * m_progress;
    // At progress 0 only the circle is drawn; a stroke of no length could still leave a dot
    // because of the round caps.
    if (length <= 0) {
        return;
    }
    // The stroke grows along the path: the part up to the drawn length.
    const double fraction = std::min(1.0, length / path.length());
    QPainterPath drawn;
    drawn.moveTo(path.pointAtPercent(0));
    const int steps = 48;
    // The part to draw is rebuilt from 48 short lines. At half progress the fraction is 0.5, so
    // step 24 lies at 0.25 of the path and step 48 at 0.5. The cap at 1.0 keeps the argument
    // within the range that pointAtPercent accepts.
    for (int i = 1; i <= steps; ++i) {
        drawn.lineTo(path.pointAtPercent(std::min(1.0, fraction * i / steps)));
    }
    painter.drawPath(drawn);
}

SaleSuccessView::SaleSuccessView(
    app_state::TimerFactory& timers, SaleKeyClock keyClock, SaleSuccessInput input, QWidget* parent)
    : QWidget(parent)
    , m_timers(timers)
    , m_keyClock(std::move(keyClock))
    , m_input(std::move(input))
{
    setObjectName(QStringLiteral("pos-success"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    // The countdown has to exist before rebuild(), which ends by reading it through
    // refreshCountdown. It is made once here and not in rebuild(), so new input does not begin the
    // seconds anew.
    m_countdown = new AutoNewSaleCountdown(
        m_timers, [this] { go(); }, this);
    m_countdown->setPaused(m_input.paused);
    m_countdown->start();
    connect(m_countdown, &AutoNewSaleCountdown::changed, this, [this] { refreshCountdown(); });
    // Until this timer fires, a click on the view's own area or a stray key does not leave the
    // view. The buttons and a scanner's burst do not ask for m_armed and work from the start.
    m_armTimer = m_timers.createTimer();
    m_armTimer->start(kArmDelay, false, [this] { m_armed = true; });
    rebuild();
    // Return and Space are left to the focused button, so with the focus here Return goes on to
    // the next sale.
    if (m_newSale) {
        m_newSale->setFocus(Qt::OtherFocusReason);
    }
}

SaleSuccessView::~SaleSuccessView()
{
    // The timer's callback writes to this view, so the timer goes before the rest is torn down.
    m_armTimer.reset();
}

void SaleSuccessView::setInput(SaleSuccessInput input)
{
    // The buttons are made again: the keys stay on the one of the same name ("Print receipt"
    // while it prints), else on the new-sale button.
    const QString keysOn = m_content ? ui::keysNameIn(*m_content) : QString();
    // The name of the focused button has to be read before this point, as rebuild() retires the
    // old content.
    m_input = std::move(input);
    m_countdown->setPaused(m_input.paused);
    rebuild();
    // None of the view's own controls had the keys, so the focus stays where it is and is not
    // pulled in by an update.
    if (keysOn.isEmpty()) {
        return;
    }
    for (QWidget* again : m_content->findChildren<QWidget*>(keysOn)) {
        // The button of the same name may be back in a state where it cannot take the keys. Then
        // the loop passes over it and the new-sale button gets them.
        if (again->isEnabled() && (again->focusPolicy() & Qt::TabFocus) != 0) {
            again->setFocus(Qt::OtherFocusReason);
            return;
        }
    }
    if (m_newSale) {
        m_newSale->setFocus(Qt::OtherFocusReason);
    }
}

// An event filter runs before the widget's own handling, so onKey can take a key away from a
// focused button, such as the Return that ends a scan.
void SaleSuccessView::watchKeys(QWidget* widget)
{
    widget->installEventFilter(this);
}

void SaleSuccessView::rebuild()
{
    // Later, not now: a rebuild can come from a press of one of the old buttons.
    if (m_content) {
        ui::retireWidget(m_content);
    }
    // Both pointers lead into the content that was just retired. They are cleared so that nothing
    // reaches the old button or bar while the new ones are being built.
    m_newSale = nullptr;
    m_bar = nullptr;
    m_content = new QWidget(this);
    layout()->addWidget(m_content);
    auto* column = new QVBoxLayout(m_content);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(12);
    column->setAlignment(Qt::AlignHCenter);
    buildBadge(column);
    buildHeadline(column);
    buildChangeLine(column);
    if (m_input.afterSaleNote) {
        auto* note = new PosNotice(ui::StatusTone::warn, *m_input.afterSaleNote, m_content);
        note->setObjectName(QStringLiteral("pos-success-after-sale"));
        note->setMaximumWidth(420);
        column->addWidget(note, 0, Qt::AlignHCenter);
    }
    column->addWidget(buildActions(), 0, Qt::AlignHCenter);
    column->addStretch(1);
    // Focus given to the view itself lands on the new-sale button. The proxy must be set after
    // each rebuild because the button is a new one.
    setFocusProxy(m_newSale);
    // A child added to a parent that is already visible stays hidden until it is shown, which is
    // the case for each rebuild after the first.
    m_content->show();
    // The new button has a plain label and the new bar is full, so both are brought to the
    // countdown's present state at once instead of at its next change.
    refreshCountdown();
}

// The tick of a paid sale, the amount-due mark of one on credit.
void SaleSuccessView::buildBadge(QVBoxLayout* column)
{
    if (m_input.onCredit) {
        auto* badge = new SuccessCreditBadge(m_content);
        badge->setObjectName(QStringLiteral("pos-success-credit-badge"));
        column->addWidget(badge, 0, Qt::AlignHCenter);
        return;
    }
    auto* mark = new CheckMark(ui::themeOf(this).palette().success, kSuccessBadge, m_content);
    mark->setObjectName(QStringLiteral("pos-success-check"));
    column->addWidget(mark, 0, Qt::AlignHCenter);
}

// The title, the customer and the debt of a sale on credit, and the invoice number.
void SaleSuccessView::buildHeadline(QVBoxLayout* column)
{
    const AppLocalizations texts = ui::catalogueOf(this);
    const ui::TarlexTheme& theme = ui::themeOf(this);
    QLabel* title = ui::plainTextLabel(m_input.onCredit ? texts.posBookedOnCredit() : texts.posPaid(),
        theme.text().headlineSmall.withWeight(QFont::Bold), m_content);
    title->setObjectName(QStringLiteral("pos-success-title"));
    title->setAlignment(Qt::AlignCenter);
    column->addWidget(title);
    // The name and the debt come as a pair: a credit sale without a customer name shows neither,
    // only the title and the invoice number.
    if (m_input.onCredit && m_input.customerName) {
        QLabel* name = ui::plainTextLabel(*m_input.customerName, theme.text().titleMedium, m_content);
        name->setObjectName(QStringLiteral("pos-success-customer"));
        name->setAlignment(Qt::AlignCenter);
        column->addWidget(name);
        auto* debt = new ui::MoneyText({ .minor = m_input.creditMinor,
                                           .currency = m_input.creditCurrency,
                                           .size = ui::MoneySize::large,
                                           .tone = ui::MoneyTone::negative },
            m_content);
        debt->setObjectName(QStringLiteral("pos-success-credit"));
        column->addWidget(debt, 0, Qt::AlignHCenter);
    }
    auto* invoice = new ui::LtrText(m_input.invoiceNumber,
        { .style = theme.text().bodyMedium.withColor(theme.palette().mutedForeground) }, m_content);
    invoice->setObjectName(QStringLiteral("pos-success-invoice"));
    invoice->setAlignment(Qt::AlignCenter);
    column->addWidget(invoice);
}

// "Already recorded" for a sale sent again; else the change, unless a credit sale has none.
void SaleSuccessView::buildChangeLine(QVBoxLayout* column)
{
    const AppLocalizations texts = ui::catalogueOf(this);
    const ui::TarlexTheme& theme = ui::themeOf(this);
    // A sale sent again shows no amount at all, so its change does not look like money to hand out
    // a second time.
    if (m_input.duplicate) {
        QLabel* duplicate = ui::plainTextLabel(
            texts.posSaleDuplicate(), theme.text().bodyMedium.withColor(theme.palette().warningForeground), m_content);
        duplicate->setObjectName(QStringLiteral("pos-success-duplicate"));
        duplicate->setAlignment(Qt::AlignCenter);
        column->addWidget(duplicate);
        return;
    }
    // On credit with a change of 0 the line is left out, while a paid sale with 0 goes on to "No
    // change". On credit with a change of 500 the amount is shown as for any other sale.
    if (m_input.onCredit && m_input.changeMinor <= 0) {
        return;
    }
    if (m_input.changeMinor < 1) {
        QLabel* none = ui::plainTextLabel(texts.posNoChange(), theme.text().titleMedium, m_content);
        none->setObjectName(QStringLiteral("pos-success-no-change"));
        none->setAlignment(Qt::AlignCenter);
        column->addWidget(none);
        return;
    }
    QLabel* label = ui::plainTextLabel(texts.uiSgChange(), theme.text().titleMedium, m_content);
    label->setAlignment(Qt::AlignCenter);
    column->addWidget(label);
    auto* change = new ui::MoneyText({ .minor = m_input.changeMinor,
                                         .currency = m_input.changeCurrency,
                                         .size = ui::MoneySize::large,
                                         .style = { .size = 56, .weight = QFont::Bold } },
        m_content);
    change->setObjectName(QStringLiteral("pos-success-change"));
    column->addWidget(change, 0, Qt::AlignHCenter);
}

// The new-sale button with its countdown bar, the receipt's button and status, and the
// kitchen's button while tickets wait.
QWidget* SaleSuccessView::buildActions()
{
    const AppLocalizations texts = ui::catalogueOf(this);
    auto* actions = new QWidget(m_content);
    actions->setMaximumWidth(420);
    actions->setMinimumWidth(std::min(420, 280));
    auto* block = new QVBoxLayout(actions);
    block->setContentsMargins(0, 8, 0, 0);
    block->setSpacing(10);
    m_newSale = new ui::AppButton(
        { .label = texts.homeNewSale(), .onPressed = [this] { go(); }, .size = ui::AppButtonSize::pos, .expand = true },
        actions);
    m_newSale->setObjectName(QStringLiteral("pos-success-new-sale"));
    block->addWidget(m_newSale);
    auto* bar = new SuccessCountdownBar(actions);
    bar->setObjectName(QStringLiteral("pos-success-countdown"));
    // Kept as a plain widget and cast back in refreshCountdown, so nothing but a
    // SuccessCountdownBar may be stored here.
    m_bar = bar;
    block->addWidget(bar);
    auto* print = new ui::AppButton({ .label = texts.posPrintReceipt(),
                                        .onPressed =
                                            [this] {
                                                // Stopped before printing starts, or the countdown
                                                // could run out and leave the view before the
                                                // print's status can be read.
                                                m_countdown->cancel();
                                                if (m_input.onPrintReceipt) {
                                                    m_input.onPrintReceipt();
                                                }
                                            },
                                        .variant = ui::AppButtonVariant::secondary,
                                        .size = ui::AppButtonSize::pos,
                                        .icon = ui::icons::printer.codePoint,
                                        .busy = m_input.receiptState == ReceiptState::printing,
                                        .expand = true },
        actions);
    print->setObjectName(QStringLiteral("pos-success-print"));
    block->addWidget(print);
    // There is no status line before the first print, and then no empty row is added either.
    if (QLabel* status = buildReceiptStatus(actions)) {
        block->addWidget(status);
    }
    // Stays when the notice about the missing printer has gone.
    if (m_input.onSetUpPrinter) {
        auto* setUp = new ui::AppButton({ .label = texts.startGuideDonePrinter(),
                                            .onPressed =
                                                [this] {
                                                    m_countdown->cancel();
                                                    // The press reads m_input as it is at that moment,
                                                    // which may be newer than the input the button was
                                                    // built from, so the callback is checked again.
                                                    if (m_input.onSetUpPrinter) {
                                                        m_input.onSetUpPrinter();
                                                    }
                                                },
                                            .variant = ui::AppButtonVariant::tertiary,
                                            .icon = ui::icons::settings.codePoint,
                                            .expand = true },
            actions);
        setUp->setObjectName(QStringLiteral("pos-success-printer-setup"));
        block->addWidget(setUp);
    }
    // With no tickets waiting the button is not built. Pressing it stops the countdown first, as
    // the other two side actions do.
    if (m_input.kitchenTickets > 0) {
        auto* kitchen = new ui::AppButton({ .label = texts.posTablesPrintKitchen(),
                                              .onPressed =
                                                  [this] {
                                                      m_countdown->cancel();
                                                      if (m_input.onPrintKitchen) {
                                                          m_input.onPrintKitchen();
                                                      }
                                                  },
                                              .variant = ui::AppButtonVariant::secondary,
                                              .size = ui::AppButtonSize::pos,
                                              .expand = true },
            actions);
        kitchen->setObjectName(QStringLiteral("pos-success-kitchen"));
        block->addWidget(kitchen);
    }
    // Every button takes the keys by Tab; the view hears the keys on each of them (Tab stops the
    // countdown, the scanner's burst starts the next sale, Escape leaves).
    for (ui::AppButton* button : actions->findChildren<ui::AppButton*>()) {
        // This has to stay behind the last button: one added after the loop would not be watched,
        // and its keys would pass the countdown and the burst by.
        watchKeys(button);
    }
    return actions;
}

// "Printing receipt…" while a print runs, then what became of the last one.
QLabel* SaleSuccessView::buildReceiptStatus(QWidget* parent)
{
    // Answers a label for a running print or for a finished one whose outcome is known, and null
    // for everything else. The caller must therefore expect null.
    const AppLocalizations texts = ui::catalogueOf(this);
    const ui::TarlexTheme& theme = ui::themeOf(this);
    const ui::TarlexPalette& p = theme.palette();
    QLabel* status = nullptr;
    if (m_input.receiptState == ReceiptState::printing) {
        status = ui::plainTextLabel(texts.posPrinting(), theme.text().bodySmall.withColor(p.mutedForeground), parent);
    } else if (m_input.receiptState == ReceiptState::done && m_input.printOutcome) {
        const PrintOutcome outcome = m_input.printOutcome->outcome;
        // The warning colour is the default for every outcome that is neither a success nor a
        // failure; printed and shared turn it to success, failed to danger.
        QColor color = p.warningForeground;
        if (outcome == PrintOutcome::printed || outcome == PrintOutcome::shared) {
            color = p.successForeground;
        } else if (outcome == PrintOutcome::failed) {
            color = p.danger;
        }
        // Works on a copy, because the failure is dropped for each outcome except failed. The
        // message then names no cause for a print that did not fail, and m_input keeps its own
        // value.
        PrintResult shown = *m_input.printOutcome;
        if (outcome != PrintOutcome::failed) {
            shown.failure = std::nullopt;
        }
        status = ui::plainTextLabel(printOutcomeMessage(texts, shown), theme.text().bodySmall.withColor(color), parent);
        status->setWordWrap(true);
    } else {
        return nullptr;
    }
    status->setObjectName(QStringLiteral("pos-success-receipt-status"));
    status->setAlignment(Qt::AlignCenter);
    return status;
}

// Brings the label and the bar in line with the countdown, both on each of its changes and at the
// end of a rebuild. While it runs with 3 seconds left of 10, the label ends in " · 3" and the bar
// is filled to 0.3; once it has stopped, the label is plain and the bar hidden.
void SaleSuccessView::refreshCountdown()
{
    const AppLocalizations texts = ui::catalogueOf(this);
    const bool running = m_countdown->running();
    if (m_newSale) {
        m_newSale->setLabel(running
                ? texts.homeNewSale() + QStringLiteral(" · ") + QString::number(m_countdown->remaining())
                : texts.homeNewSale());
    }
    if (m_bar) {
        m_bar->setVisible(running);
        // The cast comes before the division so that the share keeps its fraction.
        static_cast<SuccessCountdownBar*>(m_bar)->setFraction(
            static_cast<double>(m_countdown->remaining()) / m_countdown->total());
    }
}

// The one way on without a scanned code. Several triggers can come close together, such as a press
// just as the countdown runs out, so only the first call gets through and onNewSale is called at
// most once.
void SaleSuccessView::go()
{
    if (m_left) {
        return;
    }
    // Set before the countdown is cancelled and the callback runs, so a call that comes back into
    // go() or scan() meanwhile does nothing.
    m_left = true;
    m_countdown->cancel();
    if (m_input.onNewSale) {
        m_input.onNewSale();
    }
}

// The counterpart of go() for a scanned code: it takes the same m_left and calls onScan in place
// of onNewSale, so one view never triggers both.
void SaleSuccessView::scan(const QString& code)
{
    if (m_left) {
        return;
    }
    m_left = true;
    m_countdown->cancel();
    if (m_input.onScan) {
        m_input.onScan(code);
    }
}

bool SaleSuccessView::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        // True swallows the key before the button sees it. A scan's closing Return would otherwise
        // also press the focused button.
        if (onKey(static_cast<QKeyEvent*>(event))) {
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void SaleSuccessView::mousePressEvent(QMouseEvent* event)
{
    // Presses on the buttons are handled there; this is for the area around them, and only after
    // the arming delay.
    if (m_armed) {
        go();
    }
    QWidget::mousePressEvent(event);
}

// Feeds the key to the burst detection first and only then decides whether it leaves the view.
// True means the key was used up here, false that the focused button should get it.
bool SaleSuccessView::onKey(QKeyEvent* event)
{
    if (m_left) {
        return false;
    }
    const int key = event->key();
    const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
    // The limit of 32 leaves out control characters such as Tab (9) and Escape (27), which also
    // come with a text.
    const bool character = !event->text().isEmpty() && event->text().at(0).unicode() >= 32;
    // The wedge listens from the start, armed or not.
    if (!event->isAutoRepeat() && (character || enter)) {
        const std::chrono::microseconds now = m_keyClock ? m_keyClock() : std::chrono::microseconds(0);
        const bool fast = m_lastKeyAt && now - *m_lastKeyAt <= kSuccessBurstGap;
        m_lastKeyAt = now;
        if (enter) {
            const QString code = m_burst;
            // At least three quick characters and a quick Return make a scan. With 4, 7, 1, 1 the
            // first 4 starts the burst, the next three raise m_fastKeys to 3, and Return hands on
            // "4711". With 4, 7 and Return it is only 1, so the Return goes to the focused button.
            const bool burst = fast && m_fastKeys >= 2;
            // Cleared whether it was a scan or not. With the last time gone too, the next key
            // starts a new burst however soon it follows.
            m_burst.clear();
            m_fastKeys = 0;
            m_lastKeyAt.reset();
            if (burst && !code.isEmpty()) {
                scan(code);
                return true;
            }
        } else {
            if (fast) {
                ++m_fastKeys;
                m_burst += event->text();
            } else {
                // After a longer pause the key counts as the first of a new burst and what was
                // gathered before is dropped.
                m_fastKeys = 0;
                m_burst = event->text();
            }
        }
    }
    if (!m_armed || event->isAutoRepeat()) {
        return false;
    }
    if (enter || key == Qt::Key_Space) {
        return false;
    }
    // Moving the focus shows that someone is choosing a button, so the countdown stops for good;
    // the key itself passes on and still moves the focus.
    if (key == Qt::Key_Tab || key == Qt::Key_Backtab || key == Qt::Key_Up || key == Qt::Key_Down || key == Qt::Key_Left
        || key == Qt::Key_Right) {
        m_countdown->cancel();
        return false;
    }
    // A character may be the first of a scan, so it must not leave the view on its own.
    if (character || isSuccessModifier(key)) {
        return false;
    }
    // What remains are keys such as Escape or a function key. They start the next sale and are
    // swallowed, so the focused button does not act on them as well.
    go();
    return true;
}

} // namespace tarlex::pos
