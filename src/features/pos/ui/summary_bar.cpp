/*
 * Works out what the till's summary bar shows and builds its widgets from that. summaryValuesOf
 * turns cart, tables and setup into total, caption and button state without touching a widget. A
 * change in a watched provider leads to rebuild, which discards the child widgets, reads the
 * providers again and lays out a new set. fitMainRow then shares the main row between the summary
 * and the pay button, and runs again on each resize of the bar or of the summary. Presses go out
 * through the callbacks in the options.
 */
#include "features/pos/ui/summary_bar.h"

#include "features/pos/state/kitchen_pending.h"
#include "features/pos/state/pos_cart_controller.h"
#include "features/pos/state/pos_cart_ops.h"
#include "features/pos/state/table_bill_drafts.h"
#include "features/pos/ui/kitchen_pending_button.h"
#include "features/pos/ui/pos_icons.h"
#include "features/pos/ui/table_chip.h"
#include "ui/catalogue.h"
#include "ui/controls/app_button.h"
#include "ui/controls/money_text.h"
#include "ui/fonts.h"
#include "ui/provider_subscriber.h"
#include "ui/styled_label.h"
#include "ui/theme_scope.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <algorithm>

namespace tarlex::pos {

// There are three cases: no table, a table with a new round in the cart, and a table with just its
// bill. The case picks the cart that is totalled, the tax applied to it, the caption and the
// button. For example, two lines at a table show the value of those two lines and a send button,
// even if the table already has a bill.
SummaryValues summaryValuesOf(
    const AppLocalizations& t, const PosCart& cart, const PosSetup& setup, const PosTables& tables, bool canCheckout)
{
    SummaryValues v;
    v.atTable = tables.active && tables.tableId.has_value();
    v.lines = int(cart.lines.size());
    // Lines in the cart take precedence over the bill: the bill is shown once the round is gone
    // from the cart.
    v.billOnly = v.atTable && v.lines == 0 && tables.bill.has_value();

    const PosTax tillTax = setup.tax();
    PosCartPtr shown;
    PosTax tax = tillTax;
    // An existing bill is totalled with the tax from billTaxOf, not with the till's tax, which
    // only goes into building its cart.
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
    v.total = shown->totals(&tax).totalMinor;
    // A zero total leaves the second currency empty, so the bar shows no approximate amount beside
    // it.
    if (v.total != 0 && shown->needsSecondary())
        v.secondary = setup.secondaryOf(v.total);

    // billOnly has to be tested first: it implies zero lines, and would otherwise be captioned as
    // an empty cart.
    if (v.billOnly)
        v.caption = t.posTablesOnBill();
    else if (v.lines >= 1)
        v.caption = t.posItemsCount(v.lines);
    else
        v.caption = t.posCartEmpty();

    if (!v.atTable) {
        v.buttonLabel = t.posPay();
        v.buttonIcon = pos_icons::pay.codePoint;
        v.buttonEnabled = canCheckout && v.lines >= 1;
    } else if (v.lines >= 1) {
        v.buttonLabel = t.posTablesSendShort();
        v.buttonIcon = pos_icons::send.codePoint;
        v.buttonEnabled = canCheckout;
    } else if (!v.billOnly) {
        v.buttonLabel = t.posTablesSendShort();
        v.buttonIcon = pos_icons::send.codePoint;
        // A table without lines or bill has nothing to send or pay. The send button stays visible
        // but disabled, whatever canCheckout says.
        v.buttonEnabled = false;
    } else {
        v.buttonLabel = t.posTablesPay();
        v.buttonIcon = pos_icons::pay.codePoint;
        // A bill this device is known not to settle stays pressable, so that the till can
        // say why.
        v.buttonEnabled = canCheckout && (tables.billPayable() || tables.settlesHere == false);
    }
    return v;
}

int summaryPayMaxWidth(int rowWidth, bool pendingTickets)
{
    // The 8 is the gap before the button, 76 is kept for the summary, and 56 more is set aside
    // while tickets are pending. A row of 360 allows 276, or 220 with pending tickets. The lower
    // bound of 56 takes over in rows too narrow for this, so the result is never negative.
    return std::max(rowWidth - (pendingTickets ? 56 : 0) - 8 - 76, 56);
}

// ---- cart symbol

SummaryCartIcon::SummaryCartIcon(int count, QWidget* parent)
    : QWidget(parent)
    , m_count(count)
{
    setObjectName(QStringLiteral("pos-summary-cart-icon"));
    setFixedSize(48, 48);
    // Clicks on the symbol must reach the summary button beneath it, which opens the cart.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

QRect SummaryCartIcon::badgeRect() const
{
    if (m_count <= 0)
        return {};
    QFont font = ui::themeOf(this).data().numeric.withSize(12).withWeight(700).font();
    // The minimum of 22 equals the badge height, so with the corner radius of 11 a narrow count
    // gives a circle and a longer one a pill.
    const int w = std::max(22, QFontMetrics(font).horizontalAdvance(QString::number(m_count)) + 10);
    // Over the top end corner, 6 beyond both edges (drawn inside this widget's own area by
    // keeping the square inset, see paintEvent).
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    // With a width of 48 and a badge of 22, left to right gives x = 32 and a right edge at 54, 6
    // beyond the square. paintEvent shifts this by -6 and 6, to x = 26 and y = 0.
    const int x = rtl ? -6 : width() + 6 - w;
    return { x, -6, w, 22 };
}

void SummaryCartIcon::paintEvent(QPaintEvent*)
{
    const ui::TarlexTheme& theme = ui::themeOf(this);
    const ui::TarlexPalette& p = theme.palette();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath square;
    square.addRoundedRect(QRectF(rect()), 12, 12);
    painter.fillPath(square, p.muted);
    painter.setPen(p.foreground);
    painter.setFont(ui::iconFont(22));
    painter.drawText(rect(), Qt::AlignCenter, ui::iconText(pos_icons::cart.codePoint));
    if (m_count <= 0)
        return;
    // The badge may stand out of the square; it is clipped to the widget, so it is drawn
    // pulled in by the 6 it reaches beyond.
    QRectF badge = QRectF(badgeRect()).translated(layoutDirection() == Qt::RightToLeft ? 6 : -6, 6);
    painter.setPen(Qt::NoPen);
    painter.setBrush(p.primary);
    painter.drawRoundedRect(badge, 11, 11);
    painter.setPen(p.primaryForeground);
    painter.setFont(theme.data().numeric.withSize(12).withWeight(700).font());
    // The count is laid out left to right even when the widget itself runs right to left.
    painter.setLayoutDirection(Qt::LeftToRight);
    painter.drawText(badge, Qt::AlignCenter, QString::number(m_count));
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
        setFocusPolicy(Qt::TabFocus);
    }

    // Called after each size change. The layout can resize the summary while the bar keeps its
    // size, which the bar's own resizeEvent would not notice.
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
        // Nothing is painted at rest, so the bar's background shows through. Pressed gives the
        // stronger tint, hover or keyboard focus the weaker.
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
    // The subscriber is a child of the bar and so goes with it; its callback can therefore capture
    // `this`.
    m_subscriber = new ui::ProviderSubscriber(
        container, [this] { rebuild(); }, this);
    m_subscriber->watch(posCartProvider);
    m_subscriber->watch(posTablesProvider);
    m_subscriber->watch(kitchenPendingProvider);
    // The first build is done here, so the accessors return widgets as soon as the constructor
    // ends.
    rebuild();
}

SummaryBar::~SummaryBar() = default;

// Replaces all child widgets, so pointers taken from payButton, cartIcon and the other accessors
// are valid only until the next rebuild. Code that keeps one across a provider change would hold a
// deleted widget.
void SummaryBar::rebuild()
{
    const ui::TarlexTheme& theme = ui::themeOf(parentWidget() ? parentWidget() : this);
    const ui::TarlexPalette& p = theme.palette();
    const AppLocalizations t = ui::catalogueOf(parentWidget() ? static_cast<QObject*>(parentWidget()) : this);
    QPalette own = palette();
    own.setColor(QPalette::Window, p.card);
    setPalette(own);

    // The old layout has to go first, because Qt refuses a second layout on a widget that still
    // has one. Deleting the direct children is enough, as each takes its own children along.
    delete layout();
    for (QWidget* child : findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        delete child;
    // These three are created only in some states, so they must not keep pointing at widgets of
    // the previous build.
    m_tableChip = nullptr;
    m_tablesButton = nullptr;
    m_pendingButton = nullptr;

    const PosCartPtr cart = m_container.read(posCartProvider);
    m_tables = m_container.read(posTablesProvider);
    // Kept as a member because fitMainRow needs it on later resizes, when the providers are not
    // read.
    m_pending = kitchenPendingTickets(m_container.read(kitchenPendingProvider));
    m_values = summaryValuesOf(t, *cart, m_options.setup, m_tables, m_options.canCheckout);

    auto* column = new QVBoxLayout(this);
    column->setSpacing(0);
    column->setContentsMargins(0, 0, 0, 0);
    auto* border = new QWidget(this);
    border->setFixedHeight(1);
    border->setAutoFillBackground(true);
    QPalette borderPalette = border->palette();
    borderPalette.setColor(QPalette::Window, p.border);
    border->setPalette(borderPalette);
    column->addWidget(border);
    auto* inner = new QVBoxLayout();
    const bool rtl = theme.direction() == Qt::RightToLeft;
    // 8 at the start, top and bottom, 12 at the end.
    inner->setContentsMargins(rtl ? 12 : 8, 8, rtl ? 8 : 12, 8);
    inner->setSpacing(4);
    column->addLayout(inner);

    if (m_tables.active) {
        auto* tableRow = new QHBoxLayout();
        tableRow->setSpacing(8);
        // The chip adds the bill's total while the cart holds a new round.
        m_tableChip = new TableChip(cartTablesOf(m_tables), m_options.onChooseTable, m_values.lines >= 1, this);
        tableRow->addWidget(m_tableChip, 1, Qt::AlignLeading);
        // Offered only while no table is chosen and at least one is open. It runs the same action
        // as the chip.
        if (!m_tables.tableId && m_tables.openCount > 0) {
            m_tablesButton = makeTablesButton(m_tables.openCount, m_options.onChooseTable, false, this);
            tableRow->addWidget(m_tablesButton);
        }
        inner->addLayout(tableRow);
    }

    m_mainRow = new QWidget(this);
    m_mainRow->setObjectName(QStringLiteral("pos-summary-main"));
    auto* row = new QHBoxLayout(m_mainRow);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    inner->addWidget(m_mainRow);

    auto* summary = new SummaryArea(m_mainRow);
    m_summary = summary;
    // The summary takes what the button leaves, however little; the cart symbol gives way below 152.
    summary->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    summary->onResized = [this] { fitMainRow(); };
    // The button has no text of its own, since its labels are child widgets, so assistive tools
    // need this name.
    summary->setAccessibleName(t.posOpenCart() + QStringLiteral(", ") + t.posItemsCount(m_values.lines));
    QObject::connect(summary, &QAbstractButton::clicked, this, [this] {
        if (m_options.onOpenCart)
            m_options.onOpenCart();
    });
    auto* body = new QHBoxLayout(summary);
    body->setContentsMargins(4, 4, 4, 4);
    body->setSpacing(0);
    m_cartIcon = new SummaryCartIcon(m_values.lines, summary);
    body->addWidget(m_cartIcon, 0, Qt::AlignVCenter);
    m_cartGap = new QWidget(summary);
    m_cartGap->setFixedWidth(12);
    m_cartGap->setAttribute(Qt::WA_TransparentForMouseEvents);
    body->addWidget(m_cartGap);
    auto* texts = new QVBoxLayout();
    texts->setSpacing(0);
    QLabel* caption
        = ui::plainTextLabel(m_values.caption, theme.text().bodySmall.withColor(p.mutedForeground), summary);
    caption->setObjectName(QStringLiteral("pos-summary-caption"));
    // Ignoring the width hint keeps a long caption from widening the summary and pushing the pay
    // button aside.
    caption->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    caption->setAttribute(Qt::WA_TransparentForMouseEvents);
    texts->addWidget(caption);
    ui::MoneyTextOptions money { .minor = m_values.total,
        .currency = m_options.setup.currency,
        .size = ui::MoneySize::title,
        .tone = ui::MoneyTone::normal };
    // The approximate amount needs both a value and a currency; with either missing, only the main
    // amount is set.
    if (m_values.secondary && m_options.setup.secondary) {
        money.approxMinor = m_values.secondary;
        money.approxCurrency = m_options.setup.secondary;
    }
    auto* total = new ui::MoneyText(money, summary);
    total->setObjectName(QStringLiteral("pos-summary-total"));
    total->setAttribute(Qt::WA_TransparentForMouseEvents);
    texts->addWidget(total);
    body->addLayout(texts, 1);
    QLabel* chevron = ui::plainTextLabel(
        ui::iconText(pos_icons::chevronUp.codePoint), theme.text().bodySmall.withColor(p.mutedForeground), summary);
    chevron->setFont(ui::iconFont(20));
    chevron->setAttribute(Qt::WA_TransparentForMouseEvents);
    body->addWidget(chevron, 0, Qt::AlignVCenter);
    row->addWidget(summary, 1);

    const bool pending = m_pending >= 1;
    if (pending) {
        row->addSpacing(8);
        m_pendingButton = new KitchenPendingButton(m_container, m_options.onPrintKitchenPending, true, m_mainRow);
        row->addWidget(m_pendingButton, 0, Qt::AlignVCenter);
    }
    row->addSpacing(8);
    // buttonEnabled reaches the button only through this callback: it stays empty when the button
    // is disabled.
    std::function<void()> press {};
    if (m_values.buttonEnabled) {
        press = [this] {
            if (m_options.onPay)
                m_options.onPay();
        };
    }
    m_pay = new ui::AppButton({ .label = m_values.buttonLabel,
                                  .onPressed = std::move(press),
                                  .variant = ui::AppButtonVariant::primary,
                                  .size = ui::AppButtonSize::pos,
                                  .icon = m_values.buttonIcon },
        m_mainRow);
    m_pay->setObjectName(QStringLiteral("pos-summary-pay"));
    row->addWidget(m_pay, 0, Qt::AlignVCenter);
    // Both sides of the row exist only now, so this is the earliest point at which they can be
    // fitted.
    fitMainRow();
}

void SummaryBar::fitMainRow()
{
    // A resize may arrive before the row and its button have been built.
    if (!m_mainRow || !m_pay)
        return;
    // A freshly built row may not have a width yet; the bar's own width stands in until the layout
    // has run.
    const int w = m_mainRow->width() > 0 ? m_mainRow->width() : width();
    m_pay->setMaximumWidth(summaryPayMaxWidth(w, m_pending >= 1));
    // The cart symbol only while the summary has room for it.
    const int summaryWidth = m_summary->width() > 0 ? m_summary->width() : w;
    // At 152 the symbol and its gap are shown, at 151 both are hidden. They switch together, or
    // the text would keep an empty 12 at its start.
    const bool symbol = summaryWidth >= 152;
    m_cartIcon->setVisible(symbol);
    m_cartGap->setVisible(symbol);
}

void SummaryBar::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    fitMainRow();
}

} // namespace tarlex::pos
