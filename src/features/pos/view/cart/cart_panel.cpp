/*
 * Builds the till's cart column and brings all of it up to date in one method, refresh(), to which
 * provider changes, setters, resizes and ended row animations lead. It reads the cart, lets
 * CartRowTracker compare the lines with those of the call before, and hands the results to header,
 * list and footer. The order matters: followCart() settles the mark before the list gets its rows,
 * and m_rows is set before updateBody() chooses between list and empty view. Scrolling waits for
 * the event loop, so that it meets the new rows.
 */
#include "features/pos/view/cart/cart_panel.h"

#include "core/state/provider_container.h"
#include "features/pos/face/pos_icons.h"
#include "features/pos/face/pos_paint.h"
#include "features/pos/state/kitchen_pending.h"
#include "features/pos/state/kitchen_setup.h"
#include "features/pos/state/pos_cart_controller.h"
#include "features/pos/state/pos_cart_ops.h"
#include "features/pos/state/pos_design_store.h"
#include "features/pos/state/pos_expiry.h"
#include "features/pos/state/pos_providers.h"
#include "features/pos/state/table_bill_drafts.h"
#include "features/pos/view/cart/cart_motion.h"
#include "features/pos/view/cart/cart_panel_footer.h"
#include "features/pos/view/cart/cart_panel_header.h"
#include "features/pos/view/cart/fulfillment_chooser.h"
#include "features/pos/view/cart/kitchen_pending_button.h"
#include "ui/catalogue.h"
#include "ui/controls/state_views.h"
#include "ui/fonts.h"
#include "ui/motion.h"
#include "ui/provider_subscriber.h"
#include "ui/styled_label.h"
#include "ui/tarlex_palette.h"
#include "ui/theme_scope.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace tarlex::pos {

namespace {

// A one-pixel rule across the panel.
class Divider final : public QWidget {
public:
    Divider(double alpha, QWidget* parent)
        : QWidget(parent)
        , m_alpha(alpha)
    {
        setFixedHeight(1);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), ui::withAlpha(ui::paletteOf(this).border, m_alpha));
    }

private:
    double m_alpha;
};

} // namespace

// Returns the present lines plus ghosts, copies of removed lines that stay in `leaving` until the
// list reports their end. From A, B, C to A, C the result is A, ghost B, C. Lines are told apart
// by id alone, so a changed quantity is neither an entry nor a departure. Every call becomes the
// basis for the next comparison: a second call with the same lines no longer marks them as
// entering.
std::vector<CartRow> CartRowTracker::track(const std::vector<PosCartLine>& lines, bool motion)
{
    QSet<QString> ids;
    for (const PosCartLine& line : lines)
        ids.insert(line.id);
    if (motion) {
        for (size_t i = 0; i < previous.size(); ++i) {
            if (!ids.contains(previous[i].id) && !leaving.contains(previous[i].id))
                leaving.emplace(previous[i].id, std::make_pair(static_cast<int>(i), previous[i]));
        }
    } else {
        // Without full motion, ghosts already under way go too, so removed lines vanish at once.
        leaving.clear();
    }
    for (auto it = leaving.begin(); it != leaving.end();) {
        // A line that came back loses its ghost; otherwise the same id would stand in the list
        // twice.
        if (ids.contains(it->first))
            it = leaving.erase(it);
        else
            ++it;
    }
    entering.clear();
    if (ready) {
        QSet<QString> before;
        for (const PosCartLine& line : previous)
            before.insert(line.id);
        for (const PosCartLine& line : lines) {
            if (!before.contains(line.id))
                entering.push_back(line.id);
        }
    }
    // Replaced only here, because both comparisons above need the older lines.
    previous = lines;
    std::vector<CartRow> rows;
    rows.reserve(lines.size() + leaving.size());
    for (const PosCartLine& line : lines)
        rows.push_back({ false, line, false, std::find(entering.begin(), entering.end(), line.id) != entering.end() });
    std::vector<std::pair<int, PosCartLine>> ghosts;
    for (const auto& [id, entry] : leaving)
        ghosts.push_back(entry);
    // Ghosts go in by ascending old place, so that each finds the earlier ones already there. When
    // B and C leave A, B, C, D, the rows A, D become A, B, D and then A, B, C, D; inserting C
    // first would give A, B, D, C.
    std::stable_sort(ghosts.begin(), ghosts.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [index, line] : ghosts) {
        // The cart may have shrunk since the line left, so its old place can lie past the end; the
        // ghost then goes last.
        const auto at = std::clamp(index, 0, static_cast<int>(rows.size()));
        rows.insert(rows.begin() + at, CartRow { true, line, false, false });
    }
    return rows;
}

CartPanel::CartPanel(state::ProviderContainer& container, Options options, QWidget* parent)
    : QWidget(parent)
    , m_container(container)
    , m_options(std::move(options))
{
    setObjectName(QStringLiteral("pos-cart-panel"));
    // Set before the children are made, so that one looking the flag up while it is being built
    // already finds it.
    setCartBig(*this, m_options.big);
    m_layout = new QVBoxLayout(this);
    // With a handle, the 16 pixels at the top leave room for the bar that paintEvent() draws
    // there.
    m_layout->setContentsMargins(0, m_options.handle ? 16 : 0, 0, 0);
    m_layout->setSpacing(0);
    const CartActions& a = m_options.actions;
    m_header = new CartPanelHeader(
        { .chooseTable = a.chooseTable, .park = a.park, .clearCart = a.clearCart, .recall = a.recall }, this);
    m_layout->addWidget(m_header);
    m_layout->addWidget(new Divider(0.6, this));
    // How a walk-in order is served, at the start edge above the lines.
    auto* fulfillmentRow = new QWidget(this);
    fulfillmentRow->setObjectName(QStringLiteral("pos-cart-fulfillment-row"));
    auto* fulfillmentLayout = new QHBoxLayout(fulfillmentRow);
    fulfillmentLayout->setContentsMargins(12, 4, 12, 0);
    m_fulfillment = new FulfillmentChip(std::nullopt, m_options.actions.chooseFulfillment, fulfillmentRow);
    fulfillmentLayout->addWidget(m_fulfillment);
    fulfillmentLayout->addStretch(1);
    fulfillmentRow->hide();
    m_layout->addWidget(fulfillmentRow);
    m_body = new QWidget(this);
    m_bodyLayout = new QVBoxLayout(m_body);
    m_bodyLayout->setContentsMargins(0, 0, 0, 0);
    m_bodyLayout->setSpacing(4);
    m_list = new CartLineList(m_body);
    m_list->setBig(m_options.big);
    m_list->setCurrency(m_options.setup.currency);
    m_list->setSheetDrag(m_options.scrollController);
    m_list->setActions({
        .lineActions = a.lineActions,
        .editQuantity = a.editQuantity,
        .step = a.step,
        .removeLine = a.removeLine,
        .switchUnit = a.switchUnit,
        .chooseLevel = [this](const PosCartLine& line,
                           const QString& level) { m_container.notifier(posCartProvider).switchUnit(line.id, level); },
        .ghostEnded =
            [this](const QString& id) {
                // The tracker's basis no longer holds this line, so erasing the entry ends the
                // ghost for good and the refresh does not start it again.
                m_tracker.leaving.erase(id);
                refresh();
            },
    });
    m_bodyLayout->addWidget(m_list, 1);
    m_layout->addWidget(m_body, 1);
    m_layout->addWidget(new Divider(1.0, this));
    m_footer = new CartPanelFooter(container,
        { .setup = m_options.setup,
            .actions = m_options.actions,
            .big = m_options.big,
            .canCheckout = m_options.canCheckout,
            .keyHints = m_options.keyHints,
            .rateChip = m_options.rateChip },
        this);
    m_layout->addWidget(m_footer);

    m_subscriber = new ui::ProviderSubscriber(
        container, [this] { refresh(); }, this);
    m_subscriber->watch(posCartProvider);
    m_subscriber->watch(posDesignProvider);
    m_subscriber->watch(posExpiredInCartProvider);
    m_subscriber->watch(posHeldCountProvider);
    m_subscriber->watch(kitchenSetupProvider);
    m_subscriber->watch(kitchenPendingProvider);
    refresh();
    // Lines present when the panel first shows do not grow in.
    QTimer::singleShot(0, this, [this] { m_tracker.ready = true; });
}

CartPanel::~CartPanel() = default;

CartPayButton* CartPanel::payButton() const
{
    return m_footer->payButton();
}

CartCustomerDiscount* CartPanel::chips() const
{
    return m_footer->chips();
}

CartTotalsView* CartPanel::totalsView() const
{
    return m_footer->totalsView();
}

bool CartPanel::headerCompact() const
{
    return m_header->compact();
}

void CartPanel::setTables(CartTables tables)
{
    m_tables = std::move(tables);
    // The serial is part of the body's key at a table, so new table data rebuilds the top of the
    // list even when the other parts of the key are equal.
    ++m_tablesSerial;
    refresh();
}

void CartPanel::setKitchenCounts(int64_t unsent, int64_t pending)
{
    m_unsent = unsent;
    m_pending = pending;
    refresh();
}

void CartPanel::setHeadCollapsed(bool collapsed)
{
    if (m_options.headCollapsed == collapsed)
        return;
    m_options.headCollapsed = collapsed;
    refresh();
}

bool CartPanel::atTable() const
{
    return m_tables.active && m_tables.tableId.has_value();
}

bool CartPanel::motion() const
{
    return m_container.read(posDesignProvider).cartMotion && !ui::reduceMotion(this);
}

// The bill stands in for the cart only while no new line exists. The first line added at the table
// turns the footer from the bill to the new round, although the bill block stays above the lines.
// Ghosts do not count here, since the cart itself is asked.
bool CartPanel::showsBill() const
{
    const PosCartPtr cart = m_container.read(posCartProvider);
    return atTable() && cart->lines.empty() && m_tables.bill.has_value();
}

void CartPanel::refresh()
{
    const PosCartPtr cart = m_container.read(posCartProvider);
    const bool full = motion();
    // Written before the children get new values, because RollValue looks this flag up at the
    // moment its value changes.
    setCartMotion(*this, full);
    m_list->setMotion(full);
    const PosTax storeTax = m_options.setup.tax();
    // `shown` and `tax` serve the footer alone. The header, the body and the list are given the
    // cart itself, so a table's bill does not turn up among the editable rows.
    PosCartPtr shown = cart;
    PosTax tax = storeTax;
    if (showsBill()) {
        shown = tableBillCart(m_tables.bill, *cart, storeTax);
        tax = billTaxOf(m_options.setup);
    } else if (atTable()) {
        // The new lines of a round carry no cart discount and no service charge.
        shown = PosCartOps::setCartDiscount(cart);
        tax = storeTax.withoutService();
    }
    const QSet<QString> expired = m_container.read(posExpiredInCartProvider);
    std::vector<CartRow> rows = m_tracker.track(cart->lines, full);
    // A ghost is not marked as expired, since its line has already left the cart.
    for (CartRow& row : rows)
        row.expired = !row.ghost && row.line.productId && expired.contains(*row.line.productId);
    // A copy is kept because updateBody() asks whether there are rows, and the list takes over the
    // original afterwards.
    m_rows = rows;
    followCart();
    updateHeader(*cart);
    updateBody(*cart);
    m_list->setRows(std::move(rows), cart->lastLineId, m_showMark, cart->tableId);
    updateFooter(*cart, *shown, tax);
    const KitchenSetup& kitchen = m_container.read(kitchenSetupProvider);
    const bool fulfillment = !atTable() && !kitchen.fulfillments.empty();
    if (fulfillment && m_fulfillment->fulfillment() != cart->fulfillment)
        m_fulfillment->setFulfillment(cart->fulfillment);
    m_fulfillment->parentWidget()->setVisible(fulfillment);
}

// Tells an add from a move of the current line by comparing the cart with what the last call saw.
// A changed flashSerial is an add and hides the mark; a changed lastLineId alone is a move and
// shows it. The first call only records both values, so opening a panel on a filled cart neither
// marks nor scrolls. The values are stored before the branches, so an add is not taken for a move
// at the next refresh.
void CartPanel::followCart()
{
    const PosCartPtr cart = m_container.read(posCartProvider);
    const bool hadValue = m_flashSerial.has_value();
    const bool flashed = hadValue && *m_flashSerial != cart->flashSerial;
    const std::optional<QString> previousId = m_lastLineId;
    m_lastLineId = cart->lastLineId;
    m_flashSerial = cart->flashSerial;
    if (flashed) {
        // An add: the mark goes; an add at the end of the list brings the end into view.
        m_showMark = false;
        const PosCartLine* last = cart->lastLine();
        // An add that raises a line further up leaves the scroll position alone.
        if (last && cart->lastLineId && last->id == *cart->lastLineId) {
            QPointer<CartLineList> list = m_list;
            // refresh() hands the list its rows only after this method, so scrolling now would
            // measure the old ones. The guarded pointer covers a list deleted before the timer
            // fires.
            QTimer::singleShot(0, this, [list] {
                if (list && list->isVisible())
                    list->scrollToEnd();
            });
        }
        return;
    }
    if (hadValue && cart->lastLineId && cart->lastLineId != previousId) {
        m_showMark = true;
        int index = -1;
        for (size_t i = 0; i < cart->lines.size(); ++i) {
            if (cart->lines[i].id == *cart->lastLineId)
                index = static_cast<int>(i);
        }
        // The direction of travel picks the edge: going from index 2 to 5 passes true, from 5 to 2
        // passes false. An index of -1, on either side, counts as downwards.
        const bool alignEnd = index >= m_lastRevealIndex || index < 0 || m_lastRevealIndex < 0;
        m_lastRevealIndex = index;
        QPointer<CartLineList> list = m_list;
        const QString id = *cart->lastLineId;
        const int count = static_cast<int>(cart->lines.size());
        QTimer::singleShot(0, this, [list, id, alignEnd, index, count] {
            if (!list || !list->isVisible())
                return;
            if (const std::optional<QRect> row = list->rowRect(id);
                row && row->bottom() >= 0 && row->top() <= list->viewport()->height()) {
                list->revealRow(id, alignEnd);
                return;
            }
            // Off screen: jump near it by proportion, then bring it in.
            QScrollBar* bar = list->verticalScrollBar();
            // With a maximum of 1000 and 11 lines, index 5 jumps to 1000 * 5 / 10 = 500. The lower
            // bound of 1 avoids a division by zero for a single line, and the clamp catches an
            // index of -1. Rows differ in height, so this is only an estimate and revealRow() does
            // the rest.
            bar->setValue(std::clamp(bar->maximum() * index / std::max(1, count - 1), bar->minimum(), bar->maximum()));
            list->revealRow(id, alignEnd);
        });
    }
}

void CartPanel::updateHeader(const PosCart& cart)
{
    const int64_t held = [&] {
        const auto value = m_container.read(posHeldCountProvider);
        // Until the provider has a value, the header is told that no carts are held.
        return value.hasValue() ? value.value() : int64_t { 0 };
    }();
    m_header->setCart(cart, { .tables = m_tables, .tablesSerial = m_tablesSerial, .held = held, .width = width() });
}

// Builds the widget that scrolls above a table's lines: the bill block if there is a bill, then
// either the column titles for a wide body or, without rows, the notice and the empty state. The
// caller must have checked that tableName is set, because the title reads it unconditionally.
QWidget* CartPanel::buildTableTop(bool withRows)
{
    const AppLocalizations l = ui::catalogueOf(this);
    auto* top = new QWidget(m_list->viewport());
    top->setObjectName(QStringLiteral("pos-table-top"));
    auto* layout = new QVBoxLayout(top);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    if (m_tables.bill) {
        auto* billBox = new QWidget(top);
        auto* billLayout = new QVBoxLayout(billBox);
        billLayout->setContentsMargins(12, 8, 12, 0);
        billLayout->addWidget(new TableBillBlock(
            *m_tables.bill, m_billOpen,
            [this] {
                m_billOpen = !m_billOpen;
                m_bodyKey.clear();
                // The refresh replaces the very block whose callback is running, so it waits for
                // the next turn of the event loop.
                QTimer::singleShot(0, this, [this] { refresh(); });
            },
            m_options.actions.billLineTap, billBox));
        layout->addWidget(billBox);
        // Below the bill block a small gap before whatever follows.
        layout->addSpacing(4);
    }
    // Ghosts count as rows, so the empty state appears only after the last removed line has
    // finished leaving.
    if (withRows) {
        if (m_body->width() >= 480) {
            m_columns = new CartTableHeader(m_options.big, top);
            layout->addWidget(m_columns);
        }
        return top;
    }
    if (m_tables.bill && !m_tables.settlesHere) {
        QLabel* notice = ui::plainTextLabel(l.tablesSettleOnWeb(),
            ui::themeOf(this).text().bodySmall.withColor(
                ui::statusColors(ui::paletteOf(this), ui::StatusTone::info).foreground),
            top);
        notice->setObjectName(QStringLiteral("pos-table-settle-on-web"));
        notice->setWordWrap(true);
        notice->setContentsMargins(12, 4, 12, 4);
        layout->addWidget(notice);
    }
    const QString title = l.tablesTableName(*m_tables.tableName);
    auto* empty = new ui::EmptyState({ .icon = pos_icons::tables.codePoint,
                                         .title = l.posTablesEmptyTitle(title),
                                         .message = l.posTablesEmptyHint(),
                                         .actionLabel = l.posFindProduct(),
                                         .actionIcon = pos_icons::search.codePoint,
                                         .onAction = m_options.actions.findProduct,
                                         .compact = true },
        top);
    empty->setObjectName(QStringLiteral("pos-table-empty"));
    layout->addWidget(empty);
    return top;
}

// Rebuilds the body's widgets only when a key of the conditions they depend on changes, since
// refresh() runs at every cart change and rebuilding would discard widgets in use. Without a table
// the serial is replaced by -1, so table data arriving then has no effect here. Rows and cart
// lines are separate parts of the key: when the last line leaves with motion, the column titles go
// first, while the list stays for the ghost; once that ends, the empty view comes.
void CartPanel::updateBody(const PosCart& cart)
{
    const AppLocalizations l = ui::catalogueOf(this);
    const bool table = atTable() && m_tables.tableName;
    const bool hasRows = !m_rows.empty();
    const bool wide = m_body->width() >= 480;
    const QString key = QStringLiteral("%1|%2|%3|%4|%5")
                            .arg(table ? m_tablesSerial : -1)
                            .arg(hasRows)
                            .arg(!cart.lines.empty())
                            .arg(wide)
                            .arg(m_billOpen);
    if (key == m_bodyKey)
        return;
    m_bodyKey = key;
    delete m_empty;
    m_empty = nullptr;
    m_columns = nullptr; // owned by the list's leading widget or deleted below
    // Only direct children are the standing titles made below; those inside the list's leading
    // widget have another parent and are left to it.
    for (CartTableHeader* header : m_body->findChildren<CartTableHeader*>(QString(), Qt::FindDirectChildrenOnly))
        delete header;
    m_list->setLeading(nullptr);
    if (table) {
        // At a table the bill, its notice and the column titles scroll with the new lines.
        m_list->setLeading(buildTableTop(hasRows));
        m_list->show();
        return;
    }
    if (!hasRows) {
        QWidget* empty = nullptr;
        // The caller's own empty view is built with the body as parent and deleted at the next
        // rebuild like the built-in one, so the factory must return a fresh widget each time.
        if (m_options.emptyView) {
            empty = m_options.emptyView(m_body);
        } else {
            empty = new ui::EmptyState({ .icon = pos_icons::emptyCart.codePoint,
                                           .title = l.posCartEmpty(),
                                           .message = l.posCartEmptyHint(),
                                           .actionLabel = l.posFindProduct(),
                                           .actionIcon = pos_icons::search.codePoint,
                                           .onAction = m_options.actions.findProduct },
                m_body);
            empty->setObjectName(QStringLiteral("pos-cart-empty"));
        }
        // The list is hidden, not deleted, and takes its rows as usual, so the next line only
        // needs to show it again.
        m_empty = empty;
        m_bodyLayout->insertWidget(0, empty, 1);
        m_list->hide();
        return;
    }
    m_list->show();
    if (wide && !cart.lines.empty()) {
        // Without a table the column titles stand still above the scrolling lines.
        m_columns = new CartTableHeader(m_options.big, m_body);
        m_bodyLayout->insertWidget(0, m_columns);
    }
}

void CartPanel::updateFooter(const PosCart& cart, const PosCart& shown, const PosTax& tax)
{
    m_footer->setCart(cart, shown, tax,
        { .atTable = atTable(),
            .showsBill = showsBill(),
            .billPayable = m_tables.billPayable,
            .headCollapsed = m_options.headCollapsed,
            .unsent = m_unsent,
            .width = width() });
}

void CartPanel::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The header's compact form and the column titles depend on the width.
    QTimer::singleShot(0, this, [this] { refresh(); });
}

void CartPanel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const ui::TarlexPalette& palette = ui::paletteOf(this);
    painter.fillRect(rect(), palette.card);
    if (m_options.handle) {
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(palette.border);
        // Centred: in a panel 400 wide the bar runs from 180 to 220, and from 8 to 12 down, inside
        // the top margin set in the constructor.
        painter.drawRoundedRect(QRectF((width() - 40) / 2.0, 8, 40, 4), 2, 2);
    }
}

} // namespace tarlex::pos
