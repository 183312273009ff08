/*
 * Works out what a till's bottom bar has to show from the cart, the setup and the tables state,
 * and keeps one set of widgets in step with it. A provider change runs SummaryBar::refresh(),
 * which derives a fresh SummaryValues and hands each part its share. The cart symbol and the total
 * live on across refreshes, because each owns a RollValue that animates from the old number to the
 * new one. Widths are settled separately in fitMainRow(), after a refresh and whenever the bar or
 * its summary area is resized.
 */
#include "features/pos/view/cart/summary_bar.h"

#include "features/pos/face/pos_icons.h"
#include "features/pos/state/kitchen_pending.h"
#include "features/pos/state/pos_cart_controller.h"
#include "features/pos/state/pos_cart_ops.h"
#include "features/pos/state/table_bill_drafts.h"
#include "features/pos/view/cart/cart_motion.h"
#include "features/pos/view/cart/kitchen_pending_button.h"
#include "features/pos/view/cart/table_chip.h"
#include "ui/catalogue.h"
#include "ui/controls/app_button.h"
#include "ui/controls/money_text.h"
#include "ui/fonts.h"
#include "ui/provider_subscriber.h"
#include "ui/styled_label.h"
#include "ui/theme_scope.h"

#include <QAbstractButton>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <algorithm>

namespace tarlex::pos {

// The two flags atTable and billOnly, together with the line count, select the case, and the
// total, the caption and the button all follow from them. A table with two new lines shows the
// value of that round and a send button. The same table with an empty cart shows its open bill and
// a pay button.
SummaryValues summaryValuesOf(
    const AppLocalizations& t, const PosCart& cart, const PosSetup& setup, const PosTables& tables, bool canCheckout)
{
    SummaryValues v;
    // A table id alone is not enough: while tables are inactive the bar behaves as in a direct
    // sale.
    v.atTable = tables.active && tables.tableId.has_value();
    v.lines = int(cart.lines.size());
    // New lines take precedence over an open bill, so the first line added at a table turns the
    // bar from paying the bill to sending the round.
    v.billOnly = v.atTable && v.lines == 0 && tables.bill.has_value();

    const PosTax tillTax = setup.tax();
    // The cart to add up and the tax to add it up with are chosen as a pair. A bill is built with
    // the till's tax but totalled with billTaxOf(), and a new round is totalled with the service
    // taken out of the tax.
    PosCartPtr shown;
    PosTax tax = tillTax;
    if (v.billOnly) {
        shown = tableBillCart(tables.bill, cart, tillTax);
        tax = billTaxOf(setup);
    } else if (v.atTable) {
        // The value of the new round: no cart discount and no service fee, which come once
        // when the bill is paid.
        shown = PosCartOps::setCartDiscount(makeCart(cart), 0, 0);
        tax = tillTax.withoutService();
    } else {
        shown = makeCart(cart);
    }
    // The amounts are in minor units. The secondary amount stays unset for a total of zero, so an
    // empty cart shows one amount only.
    v.total = shown->totals(&tax).totalMinor;
    if (v.total != 0 && shown->needsSecondary())
        v.secondary = setup.secondaryOf(v.total);

    // The bill has to be tested first: the line count is 0 in that case too, and the caption would
    // otherwise call the cart empty.
    if (v.billOnly)
        v.caption = t.posTablesOnBill();
    else if (v.lines >= 1)
        v.caption = t.posItemsCount(v.lines);
    else
        v.caption = t.posCartEmpty();

    // In a direct sale the button needs both permission to check out and at least one line.
    if (!v.atTable) {
        v.buttonLabel = t.posPay();
        v.buttonIcon = pos_icons::pay.codePoint;
        v.buttonEnabled = canCheckout && v.lines >= 1;
    } else if (v.lines >= 1) {
        v.buttonLabel = t.posTablesSendShort();
        v.buttonIcon = pos_icons::send.codePoint;
        v.buttonEnabled = canCheckout;
    } else if (!v.billOnly) {
        // At a table with neither new lines nor a bill there is nothing to send or pay. The button
        // keeps the send label and icon but stays disabled, so that the first line merely enables
        // it and refreshPay() can keep the same widget.
        v.buttonLabel = t.posTablesSendShort();
        v.buttonIcon = pos_icons::send.codePoint;
        v.buttonEnabled = false;
    } else {
        // settlesHere is optional, and an unset value is not equal to false. While the answer is
        // unknown, the button therefore depends on billPayable() alone.
        v.buttonLabel = t.posTablesPay();
        v.buttonIcon = pos_icons::pay.codePoint;
        // A bill this device is known not to settle stays pressable, so that the till can
        // say why.
        v.buttonEnabled = canCheckout && (tables.billPayable() || tables.settlesHere == false);
    }
    return v;
}

// Takes the room of the other parts off the row, but never goes below 56. A row of 360 gives 360 -
// 8 - 76 = 276, or 220 with pending tickets. A row of 180 with pending tickets would leave 40, so
// the result is 56. The 8 is the spacing that build() puts in front of the button.
int summaryPayMaxWidth(int rowWidth, bool pendingTickets)
{
    return std::max(rowWidth - (pendingTickets ? 56 : 0) - 8 - 76, 56);
}

// ---- cart symbol

namespace {

// Room around the badge inside its own widget, so that its pulse is not cut off.
constexpr int kBadgeRoom = 6;

// Shared by badgeRect(), which measures the count, and by CartBadge, which draws it, so that the
// pill fits its digits.
QFont badgeFont(const QWidget* context)
{
    return ui::themeOf(context).data().numeric.withSize(12).withWeight(700).font();
}

// The count badge: a pill in the primary colour with the count written left to right.
class CartBadge final : public QWidget {
public:
    // The badge reads the count through a reference to its icon, while its Qt parent is the host.
    // The host may outlive the icon, so the icon's destructor has to delete the badge.
    CartBadge(const SummaryCartIcon& icon, QWidget* host)
        : QWidget(host)
        , m_icon(icon)
    {
        setObjectName(QStringLiteral("pos-summary-cart-badge"));
        // The badge lies above the summary area and must not take the taps meant for it.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        roll = new RollValue(*this,
            { .roll = false,
                .pulse = 1.3,
                .duration = std::chrono::milliseconds(200),
                .flashColor = ui::paletteOf(host).primaryForeground });
        // The count is already valid here, as the icon sets it in its initialiser list before it
        // makes the badge.
        roll->setValue(icon.count());
    }

    RollValue* roll = nullptr;

protected:
    void paintEvent(QPaintEvent*) override
    {
        const int count = m_icon.count();
        if (count <= 0)
            return;
        const ui::TarlexPalette& p = ui::paletteOf(this);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The pill is the widget less its room on each side. A pulse of 1.3 takes a pill 22 high
        // to 28.6, which is 3.3 more above and below and stays within the 6.
        const QRectF pill = QRectF(rect()).adjusted(kBadgeRoom, kBadgeRoom, -kBadgeRoom, -kBadgeRoom);
        const QFont font = badgeFont(this);
        // Everything is drawn relative to the box that the roll hands in. The corner radius comes
        // from the box's height, so the ends stay round at any size.
        roll->paint(painter, pill, [&](const QRectF& box) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(p.primary);
            painter.drawRoundedRect(box, box.height() / 2, box.height() / 2);
            painter.setPen(p.primaryForeground);
            painter.setFont(font);
            painter.setLayoutDirection(Qt::LeftToRight);
            painter.drawText(box, Qt::AlignCenter, QString::number(count));
        });
    }

private:
    const SummaryCartIcon& m_icon;
};

} // namespace

// Without a host the icon hosts its own badge. A host that is given must be an ancestor of this
// widget, because placeBadge() converts positions with mapTo().
SummaryCartIcon::SummaryCartIcon(int count, QWidget* badgeHost, QWidget* parent)
    : QWidget(parent)
    , m_count(count)
    , m_badgeHost(badgeHost ? badgeHost : this)
{
    setObjectName(QStringLiteral("pos-summary-cart-icon"));
    setFixedSize(48, 48);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // The badge is placed in the host's coordinates. When a widget between the icon and the host
    // moves, the icon gets no Move event of its own, which is why those widgets are watched as
    // well.
    m_badge = new CartBadge(*this, m_badgeHost);
    // The badge follows the square wherever the layouts between it and the host move it.
    for (QWidget* w = parentWidget(); w != nullptr && w != m_badgeHost; w = w->parentWidget())
        w->installEventFilter(this);
    placeBadge();
}

SummaryCartIcon::~SummaryCartIcon()
{
    // The host may have been destroyed first and have taken the badge with it. The QPointer is
    // null then, and the delete does nothing.
    delete m_badge;
}

RollValue* SummaryCartIcon::badgeRoll() const
{
    // CartBadge is local to this file, so the member is a plain QWidget pointer. The cast is valid
    // because the constructor is the one place that sets it.
    return m_badge ? static_cast<CartBadge*>(m_badge.data())->roll : nullptr;
}

// The same count returns early and leaves the roll alone. Otherwise the new count must be stored
// before placeBadge(), which derives the badge's width and visibility from it.
void SummaryCartIcon::setCount(int count)
{
    if (count == m_count)
        return;
    m_count = count;
    if (RollValue* roll = badgeRoll())
        roll->setValue(count);
    placeBadge();
}

// The pill is at least 22 wide and grows with its digits plus 10. For digits 8 wide that is
// max(22, 18) = 22, so on the 48 wide square x is 48 + 6 - 22 = 32 and the pill ends at 54. In a
// right-to-left layout it starts at -6 instead.
QRect SummaryCartIcon::badgeRect() const
{
    if (m_count <= 0)
        return {};
    const int w = std::max(22, QFontMetrics(badgeFont(this)).horizontalAdvance(QString::number(m_count)) + 10);
    // Over the top end corner, 6 beyond both edges.
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const int x = rtl ? -6 : width() + 6 - w;
    return { x, -6, w, 22 };
}

void SummaryCartIcon::placeBadge()
{
    if (!m_badge)
        return;
    // On a foreign host the badge is not a child of the icon and does not vanish with it, so the
    // icon's own visibility has to be asked for. isVisibleTo() also answers correctly while the
    // host itself is not on screen yet.
    const bool shown = m_count > 0 && (m_badgeHost == this || isVisibleTo(m_badgeHost));
    if (shown) {
        // A child is clipped to its parent, so a badge on the icon itself is shifted inwards: the
        // pill at (32, -6) moves to (26, 0), flush with the corner.
        QRect badge = badgeRect();
        // Without a host of its own the badge stays inside the square.
        if (m_badgeHost == this)
            badge.translate(layoutDirection() == Qt::RightToLeft ? 6 : -6, 6);
        const QPoint at = m_badgeHost == this ? badge.topLeft() : mapTo(m_badgeHost, badge.topLeft());
        // The widget gets the room that CartBadge::paintEvent takes off again: a pill of 22 by 22
        // needs a widget of 34 by 34.
        m_badge->setGeometry(QRect(at, badge.size()).adjusted(-kBadgeRoom, -kBadgeRoom, kBadgeRoom, kBadgeRoom));
        m_badge->raise();
        // Going from 1 to 2 can leave the geometry unchanged, and then nothing but this call
        // repaints the digits.
        m_badge->update();
    }
    m_badge->setVisible(shown);
}

// The base class handles the event first, then the badge follows. Hide matters here because
// fitMainRow() hides the icon on a narrow bar.
bool SummaryCartIcon::event(QEvent* event)
{
    const bool result = QWidget::event(event);
    switch (event->type()) {
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::Show:
    case QEvent::Hide:
    case QEvent::LayoutDirectionChange:
        placeBadge();
        break;
    default:
        break;
    }
    return result;
}

// This only observes: the event goes on to the watched widget.
bool SummaryCartIcon::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Move || event->type() == QEvent::Resize || event->type() == QEvent::Show)
        placeBadge();
    return QWidget::eventFilter(watched, event);
}

void SummaryCartIcon::paintEvent(QPaintEvent*)
{
    const ui::TarlexPalette& p = ui::paletteOf(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath square;
    square.addRoundedRect(QRectF(rect()), 12, 12);
    painter.fillPath(square, p.muted);
    painter.setPen(p.foreground);
    painter.setFont(ui::iconFont(22));
    painter.drawText(rect(), Qt::AlignCenter, ui::iconText(pos_icons::cart.codePoint));
}

// ---- total

SummaryTotal::SummaryTotal(const ui::MoneyTextOptions& amount, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("pos-summary-total-roll"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The roll and the layout must both exist before makeMoney(), which uses them without a check.
    m_roll = new RollValue(*this, { .roll = true, .pulse = 1.04, .duration = std::chrono::milliseconds(180) });
    makeMoney(amount);
}

SummaryTotal::~SummaryTotal() = default;

// Replaces the money text by a new one, so a pointer obtained from money() is valid only until the
// amount changes. On the first call there is nothing to delete.
void SummaryTotal::makeMoney(const ui::MoneyTextOptions& amount)
{
    m_amount = amount;
    delete m_money;
    m_money = new ui::MoneyText(amount, this);
    m_money->setObjectName(QStringLiteral("pos-summary-total"));
    m_money->setAttribute(Qt::WA_TransparentForMouseEvents);
    // The filter belongs to the single object, so each new text needs it again.
    m_money->installEventFilter(this);
    // At the start edge and as wide as the amount, so that a pulse swells around its middle.
    static_cast<QHBoxLayout*>(layout())->addWidget(m_money, 1, Qt::AlignLeading | Qt::AlignVCenter);
    m_money->show();
    // The roll is given the main amount alone; the currency and the secondary amount are not part
    // of its value.
    m_roll->setValue(amount.minor);
}

void SummaryTotal::setAmount(const ui::MoneyTextOptions& amount)
{
    // refresh() calls this on every provider change, and the comparison keeps an unrelated change
    // from rebuilding the text. Size and tone are not compared, so a change of those alone has no
    // effect.
    const bool same = amount.minor == m_amount.minor && amount.currency == m_amount.currency
        && amount.approxMinor == m_amount.approxMinor && amount.approxCurrency == m_amount.approxCurrency;
    if (!same)
        makeMoney(amount);
}

// render() sends the text a paint event that passes through this filter too. Without the
// m_rendering exception, the text would stay blank during a roll.
bool SummaryTotal::eventFilter(QObject* watched, QEvent* event)
{
    // While the roll runs the amount is drawn by this widget, moved and faded.
    if (watched == m_money && event->type() == QEvent::Paint && !m_rendering && m_roll->running())
        return true;
    return QWidget::eventFilter(watched, event);
}

void SummaryTotal::paintEvent(QPaintEvent*)
{
    // With no roll running the money text paints itself, and drawing it here as well would double
    // it.
    if (!m_roll->running() || m_money == nullptr)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF at(m_money->geometry());
    // The text's resting place goes in and its current box comes back. Only the box's corner is
    // used, since render() draws the text at its own size.
    m_roll->paint(painter, at, [&](const QRectF& box) {
        painter.save();
        painter.translate(box.topLeft());
        m_rendering = true;
        // DrawChildren without the window background leaves just the text, so no filled rectangle
        // moves along with it.
        m_money->render(&painter, QPoint(), QRegion(), QWidget::DrawChildren);
        m_rendering = false;
        painter.restore();
    });
}

// ---- bar

namespace {

// The tappable summary: rounded corners, announced as a button.
class SummaryArea final : public QAbstractButton {
public:
    explicit SummaryArea(QWidget* parent)
        : QAbstractButton(parent)
    {
        setObjectName(QStringLiteral("pos-open-cart"));
        setCursor(Qt::PointingHandCursor);
        // Focus comes by the Tab key and not by a click. A tap therefore does not leave the focus
        // highlight of paintEvent() behind.
        setFocusPolicy(Qt::TabFocus);
    }

    // The summary can change its width while the bar keeps its own, for instance when the pay
    // button gets a longer label.
    std::function<void()> onResized {};

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QAbstractButton::resizeEvent(event);
        if (onResized)
            onResized();
    }
    void paintEvent(QPaintEvent*) override
    {
        // At rest the area paints nothing and the bar's own colour shows.
        if (!isDown() && !underMouse() && !hasFocus())
            return;
        const ui::TarlexPalette& p = ui::paletteOf(this);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()), 12, 12);
        painter.fillPath(shape, ui::withAlpha(p.foreground, isDown() ? 0.1 : 0.05));
    }
};

} // namespace

SummaryBar::SummaryBar(state::ProviderContainer& container, SummaryBarOptions options, QWidget* parent)
    : QWidget(parent)
    , m_container(container)
    , m_options(std::move(options))
{
    setObjectName(QStringLiteral("pos-summary-bar"));
    setAutoFillBackground(true);
    // The bar is a motion scope of its own, so its total and count roll.
    followCartMotion(*this, container);
    // The widgets must exist before the subscriber, whose callback runs refresh() on them.
    build();
    m_subscriber = new ui::ProviderSubscriber(
        container, [this] { refresh(); }, this);
    // These are the three providers that refresh() reads. Another one read there needs a watch
    // here, or its changes go unnoticed.
    m_subscriber->watch(posCartProvider);
    m_subscriber->watch(posTablesProvider);
    m_subscriber->watch(kitchenPendingProvider);
}

SummaryBar::~SummaryBar() = default;

// The widgets are made once; a change of the cart, the tables or the pending tickets only
// updates them, so that the total and the count can roll.
void SummaryBar::build()
{
    // The label colours, fonts and margins are set here alone; refresh() touches only texts,
    // figures and visibility.
    const ui::TarlexTheme& theme = ui::themeOf(parentWidget() ? parentWidget() : this);
    const ui::TarlexPalette& p = theme.palette();
    const AppLocalizations t = ui::catalogueOf(parentWidget() ? static_cast<QObject*>(parentWidget()) : this);
    QPalette own = palette();
    own.setColor(QPalette::Window, p.card);
    setPalette(own);

    const PosCartPtr cart = m_container.read(posCartProvider);
    m_tables = m_container.read(posTablesProvider);
    m_pending = kitchenPendingTickets(m_container.read(kitchenPendingProvider));
    // Worked out before the widgets are made, so that the count and the total start at the present
    // figures rather than at zero.
    m_values = summaryValuesOf(t, *cart, m_options.setup, m_tables, m_options.canCheckout);

    auto* column = new QVBoxLayout(this);
    column->setSpacing(0);
    column->setContentsMargins(0, 0, 0, 0);
    m_border = new QWidget(this);
    m_border->setFixedHeight(1);
    m_border->setAutoFillBackground(true);
    QPalette borderPalette = m_border->palette();
    borderPalette.setColor(QPalette::Window, p.border);
    m_border->setPalette(borderPalette);
    column->addWidget(m_border);
    auto* inner = new QVBoxLayout();
    const bool rtl = theme.direction() == Qt::RightToLeft;
    // 8 at the start, top and bottom, 12 at the end.
    inner->setContentsMargins(rtl ? 12 : 8, 8, rtl ? 8 : 12, 8);
    inner->setSpacing(4);
    column->addLayout(inner);

    // Stays empty here; refreshTables() fills it and decides whether it shows.
    m_tableRow = new QWidget(this);
    m_tableRow->setObjectName(QStringLiteral("pos-summary-tables"));
    auto* tableRow = new QHBoxLayout(m_tableRow);
    tableRow->setContentsMargins(0, 0, 0, 0);
    tableRow->setSpacing(8);
    inner->addWidget(m_tableRow);

    m_mainRow = new QWidget(this);
    m_mainRow->setObjectName(QStringLiteral("pos-summary-main"));
    auto* row = new QHBoxLayout(m_mainRow);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    inner->addWidget(m_mainRow);
    row->addWidget(buildSummary(theme), 1);

    // Shows itself only while tickets are owed.
    m_pendingGap = new QWidget(m_mainRow);
    m_pendingGap->setFixedWidth(8);
    row->addWidget(m_pendingGap);
    m_pendingButton = new KitchenPendingButton(m_container, m_options.onPrintKitchenPending, true, m_mainRow);
    row->addWidget(m_pendingButton, 0, Qt::AlignVCenter);
    row->addSpacing(8);
    // Must come last: refreshPay() appends the pay button to the end of the main row, behind the
    // pending button and the spacing.
    refresh();
}

// The tap target that opens the cart: the cart symbol, the caption over the total, the chevron.
QWidget* SummaryBar::buildSummary(const ui::TarlexTheme& theme)
{
    const ui::TarlexPalette& p = theme.palette();
    auto* summary = new SummaryArea(m_mainRow);
    m_summary = summary;
    // The summary takes what the button leaves, however little; the cart symbol gives way below 152.
    summary->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    // This can run before the pay button exists, which fitMainRow() checks for. Hiding the symbol
    // there does not change the summary's width, because its size policy ignores its content, so
    // the two do not trigger each other endlessly.
    summary->onResized = [this] { fitMainRow(); };
    QObject::connect(summary, &QAbstractButton::clicked, this, [this] {
        if (m_options.onOpenCart)
            m_options.onOpenCart();
    });
    auto* body = new QHBoxLayout(summary);
    body->setContentsMargins(4, 4, 4, 4);
    body->setSpacing(0);
    // The badge reaches 6 beyond the square, but the summary's margin is only 4. The summary could
    // cut it off, so the bar is its host.
    m_cartIcon = new SummaryCartIcon(m_values.lines, this, summary);
    body->addWidget(m_cartIcon, 0, Qt::AlignVCenter);
    m_cartGap = new QWidget(summary);
    m_cartGap->setFixedWidth(12);
    m_cartGap->setAttribute(Qt::WA_TransparentForMouseEvents);
    body->addWidget(m_cartGap);
    auto* texts = new QVBoxLayout();
    texts->setSpacing(0);
    m_caption = ui::plainTextLabel(QString(), theme.text().bodySmall.withColor(p.mutedForeground), summary);
    m_caption->setObjectName(QStringLiteral("pos-summary-caption"));
    // Ignored keeps a long caption from claiming width; it wraps within what the layout gives it.
    m_caption->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    // On a phone's width a longer caption takes a second line rather than being cut.
    m_caption->setWordWrap(true);
    // The parts of the summary let the mouse through, so that a tap on any of them presses the
    // whole area.
    m_caption->setAttribute(Qt::WA_TransparentForMouseEvents);
    texts->addWidget(m_caption);
    // Starts with the main amount only; refresh() adds the secondary one.
    m_total = new SummaryTotal(ui::MoneyTextOptions { .minor = m_values.total,
                                   .currency = m_options.setup.currency,
                                   .size = ui::MoneySize::title,
                                   .tone = ui::MoneyTone::normal },
        summary);
    texts->addWidget(m_total);
    body->addLayout(texts, 1);
    QLabel* chevron = ui::plainTextLabel(
        ui::iconText(pos_icons::chevronUp.codePoint), theme.text().bodySmall.withColor(p.mutedForeground), summary);
    chevron->setFont(ui::iconFont(20));
    chevron->setAttribute(Qt::WA_TransparentForMouseEvents);
    body->addWidget(chevron, 0, Qt::AlignVCenter);
    return summary;
}

void SummaryBar::refresh()
{
    const AppLocalizations t = ui::catalogueOf(this);
    const PosCartPtr cart = m_container.read(posCartProvider);
    m_tables = m_container.read(posTablesProvider);
    m_pending = kitchenPendingTickets(m_container.read(kitchenPendingProvider));
    m_values = summaryValuesOf(t, *cart, m_options.setup, m_tables, m_options.canCheckout);

    refreshTables();
    // The badge is merely painted, so the spoken name carries the number of lines.
    m_summary->setAccessibleName(t.posOpenCart() + QStringLiteral(", ") + t.posItemsCount(m_values.lines));
    m_caption->setText(m_values.caption);
    m_cartIcon->setCount(m_values.lines);
    ui::MoneyTextOptions money { .minor = m_values.total,
        .currency = m_options.setup.currency,
        .size = ui::MoneySize::title,
        .tone = ui::MoneyTone::normal };
    // The second amount needs both its value and its currency; without either one, both fields
    // stay unset.
    if (m_values.secondary && m_options.setup.secondary) {
        money.approxMinor = m_values.secondary;
        money.approxCurrency = m_options.setup.secondary;
    }
    m_total->setAmount(money);
    m_pendingGap->setVisible(m_pending >= 1);
    refreshPay();
    // Must follow refreshPay(), since a newly made button has no width limit yet.
    fitMainRow();
}

// Makes the table row anew, but only when the tables state or the need for the bill's total has
// changed. Going from one line to two keeps the chip, while going from none to one replaces it.
// The remembered state is empty at first, so the first call passes the comparison.
void SummaryBar::refreshTables()
{
    const bool showTotal = m_values.lines >= 1;
    const std::pair<PosTables, bool> wanted { m_tables, showTotal };
    if (m_shownTables == wanted)
        return;
    m_shownTables = wanted;
    for (QWidget* child : m_tableRow->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        delete child;
    // Both pointers refer to children just deleted and must not survive an early return.
    m_tableChip = nullptr;
    m_tablesButton = nullptr;
    m_tableRow->setVisible(m_tables.active);
    if (!m_tables.active)
        return;
    auto* tableRow = static_cast<QHBoxLayout*>(m_tableRow->layout());
    // The chip adds the bill's total while the cart holds a new round.
    m_tableChip = new TableChip(cartTablesOf(m_tables), m_options.onChooseTable, showTotal, m_tableRow);
    tableRow->addWidget(m_tableChip, 1, Qt::AlignLeading);
    // The tables button appears only in a direct sale while tables are open.
    if (!m_tables.tableId && m_tables.openCount > 0) {
        m_tablesButton = makeTablesButton(m_tables.openCount, m_options.onChooseTable, false, m_tableRow);
        tableRow->addWidget(m_tablesButton);
    }
}

void SummaryBar::refreshPay()
{
    // An empty handler is all that tells the button it is disabled, so press is filled only when
    // the button is enabled.
    std::function<void()> press {};
    if (m_values.buttonEnabled) {
        press = [this] {
            if (m_options.onPay)
                m_options.onPay();
        };
    }
    // The icon is fixed for a button's life: it is made again only when the icon changes.
    if (m_pay != nullptr && m_pay->options().icon == std::optional<char32_t>(m_values.buttonIcon)) {
        if (m_pay->options().label != m_values.buttonLabel)
            m_pay->setLabel(m_values.buttonLabel);
        m_pay->setOnPressed(std::move(press));
        return;
    }
    // Reached on the first call and when the icon changes, as when a first new line turns paying a
    // bill into sending. The new button goes to the end of the row, where the old one was.
    delete m_pay;
    m_pay = new ui::AppButton({ .label = m_values.buttonLabel,
                                  .onPressed = std::move(press),
                                  .variant = ui::AppButtonVariant::primary,
                                  .size = ui::AppButtonSize::pos,
                                  .icon = m_values.buttonIcon },
        m_mainRow);
    m_pay->setObjectName(QStringLiteral("pos-summary-pay"));
    static_cast<QHBoxLayout*>(m_mainRow->layout())->addWidget(m_pay, 0, Qt::AlignVCenter);
}

void SummaryBar::fitMainRow()
{
    if (!m_mainRow || !m_pay)
        return;
    // Falls back to the bar's width while the row has none.
    const int w = m_mainRow->width() > 0 ? m_mainRow->width() : width();
    m_pay->setMaximumWidth(summaryPayMaxWidth(w, m_pending >= 1));
    // The cart symbol only while the summary has room for it.
    const int summaryWidth = m_summary->width() > 0 ? m_summary->width() : w;
    const bool symbol = summaryWidth >= 152;
    // Hiding both parts frees 48 + 12 = 60 for the texts. The badge goes too, through the icon's
    // Hide event.
    m_cartIcon->setVisible(symbol);
    m_cartGap->setVisible(symbol);
}

void SummaryBar::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    fitMainRow();
}

} // namespace tarlex::pos
