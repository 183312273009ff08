/*
 * Shows the cart's rows and drives their motion from one clock. setRows passes the rows to the
 * model and notes per line id in m_motion when a line began to enter, leave or roll. rowPaint and
 * rowFraction turn those start times into what the delegate measures and paints, and tick has the
 * rows measured again about every 16 ms until nothing moves. The leading widget's host stands
 * beside the list when the list has a parent, so placeLeading must follow scrolls, moves and
 * relayouts.
 */
#include "features/pos/view/cart/cart_line_list.h"

#include "ui/catalogue.h"
#include "ui/controls/money_text.h"

#include <QCoreApplication>
#include <QEasingCurve>
#include <QKeyEvent>
#include <QLayout>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>
#include <cmath>

namespace tarlex::pos {

namespace {

constexpr int kCartListPad = 4; // space above the first and below the last row
// Milliseconds, like the three below: 220 to grow to full height, then 480 for the tint to fade.
constexpr qint64 kEnterFull = 700;
constexpr qint64 kReduced = 150;
constexpr qint64 kLeave = 220;
constexpr qint64 kRoll = 180;

double easedCartMotion(QEasingCurve::Type type, double t)
{
    return QEasingCurve(type).valueForProgress(std::clamp(t, 0.0, 1.0));
}

} // namespace

CartLineList::CartLineList(QWidget* parent)
    : ui::AdaptiveListView(parent)
{
    setObjectName(QStringLiteral("pos-cart-lines"));
    // One column of rows across the whole width, a divider's pixel between them.
    setLayoutRule({ .fixedForm = ui::ListForm::rows, .minRowWidth = 0, .maxColumns = 1, .gap = 1, .inset = 0 });
    setSelectionMode(NoSelection);
    viewport()->setAutoFillBackground(false);
    viewport()->setMouseTracking(false);
    m_delegate = new CartLineDelegate(*this);
    setItemDelegate(m_delegate);
    setModel(&m_model.items());
    setLeadingSpace(kCartListPad);
    setTrailingSpace(kCartListPad);
    verticalScrollBar()->setSingleStep(24);
    m_clock.start();
    m_ticker.setInterval(16);
    connect(&m_ticker, &QTimer::timeout, this, [this] { tick(); });
    connect(this, &ui::AdaptiveListView::contentScrolled, this, [this] { placeLeading(); });
}

CartLineList::~CartLineList()
{
    // The view lets go of the model before the model goes.
    setModel(nullptr);
    // The host is normally a child of the list's parent and would outlive the list; the leading
    // widget goes with it. If the parent deleted it first, the QPointer is null and this does
    // nothing.
    delete m_leadingHost;
}

// Takes ownership and deletes the widget held before. The host is made once and reused; with no
// widget, placeLeading hides it.
void CartLineList::setLeading(QWidget* widget)
{
    if (widget == m_leading)
        return;
    if (m_leading) {
        m_leading->removeEventFilter(this);
        delete m_leading;
    }
    m_leading = widget;
    if (m_leading) {
        if (!m_leadingHost) {
            m_leadingHost = new QWidget(parentWidget() ? parentWidget() : viewport());
            m_leadingHost->setObjectName(QStringLiteral("pos-cart-lines-leading"));
            m_leadingHost->installEventFilter(this);
        }
        m_leading->setParent(m_leadingHost);
        m_leading->installEventFilter(this);
        m_leading->show();
    }
    relayoutAll();
}

bool CartLineList::eventFilter(QObject* watched, QEvent* event)
{
    // The leading widget grew or shrank (the bill block opened or closed): the rows move.
    if (watched == m_leading && event->type() == QEvent::LayoutRequest)
        QTimer::singleShot(0, this, [this] { relayoutAll(); });
    // What the leading widget leaves (a press in its gaps, the wheel, a drag of the sheet) is
    // the list's, as it would be with the widget inside the viewport. The host's origin is the
    // viewport's, so positions carry over as they are.
    if (watched == m_leadingHost && m_leadingHost->parentWidget() != viewport()) {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
        case QEvent::Wheel:
            // Sent straight to the viewport; returning true keeps the event from going on to the
            // host's parent as well. A host inside the viewport needs none of this, as ignored
            // events propagate there anyway.
            QCoreApplication::sendEvent(viewport(), event);
            return true;
        default:
            break;
        }
    }
    return ui::AdaptiveListView::eventFilter(watched, event);
}

// A host beside the list does not move, hide or change parent with it, so it is placed again once
// the base class has handled the event.
bool CartLineList::event(QEvent* event)
{
    const bool handled = ui::AdaptiveListView::event(event);
    switch (event->type()) {
    case QEvent::Move:
    case QEvent::Show:
    case QEvent::Hide:
    case QEvent::ParentChange:
        placeLeading();
        break;
    default:
        break;
    }
    return handled;
}

void CartLineList::placeLeading()
{
    if (!m_leadingHost)
        return;
    if (!m_leading) {
        m_leadingHost->hide();
        return;
    }
    const int scroll = verticalScrollBar()->value();
    // With 120 px of leading space and a scroll of 50, the widget sits at y -50 in a host 70 px
    // high; from a scroll of 120 on, the host has no height.
    m_leading->setGeometry(0, -scroll, viewport()->width(), leadingSpace());
    if (parentWidget() && m_leadingHost->parentWidget() != parentWidget())
        m_leadingHost->setParent(parentWidget());
    QWidget* host = m_leadingHost->parentWidget();
    // The host covers only the part of the lines' area that the widget shows, so the rows
    // below it take their own presses.
    const int shown = std::clamp(leadingSpace() - scroll, 0, viewport()->height());
    const QPoint origin = host == viewport() ? QPoint() : viewport()->mapTo(host, QPoint());
    m_leadingHost->setGeometry(QRect(origin, QSize(viewport()->width(), shown)));
    m_leadingHost->setVisible(host == viewport() || isVisibleTo(host));
    m_leadingHost->raise();
}

void CartLineList::setActions(CartLineListActions actions)
{
    const bool couldSwitch = static_cast<bool>(m_actions.switchUnit);
    m_actions = std::move(actions);
    // The model is told only whether units can be switched, not the callback itself, so its
    // context is renewed just when that flips.
    if (couldSwitch != static_cast<bool>(m_actions.switchUnit) && rowCount() > 0) {
        updateContext();
        relayoutAll();
    }
}

void CartLineList::setCurrency(const QString& currency)
{
    if (currency == m_currency)
        return;
    m_currency = currency;
    if (rowCount() > 0)
        updateContext();
    relayoutAll();
}

void CartLineList::setBig(bool big)
{
    if (big == m_big)
        return;
    m_big = big;
    // The size is no part of the cache check in geometryAt, so without this the old layouts would
    // stay in use.
    m_delegate->clear();
    relayoutAll();
}

void CartLineList::setMotion(bool full)
{
    // Read when an animation starts; those already running keep the mode they began with.
    m_full = full;
}

void CartLineList::updateContext()
{
    const QString tag = ui::moneyLocaleTag(this);
    // The third value is the tag's part before the first hyphen: de-AT gives de, and a tag without
    // one is passed whole.
    m_model.setContext({ ui::catalogueOf(this), tag, tag.section(u'-', 0, 0), m_currency, this },
        static_cast<bool>(m_actions.switchUnit));
}

// The order matters: trackMotion reads the rows before they are moved into the model,
// rollChangedTotals needs the model's new texts and the entries trackMotion made, and relayoutAll
// comes after both because row heights depend on the motion.
void CartLineList::setRows(std::vector<CartRow> rows, const std::optional<QString>& currentId, bool showMark,
    const std::optional<QString>& cart)
{
    updateContext();
    trackMotion(rows);
    m_currentId = currentId;
    m_showMark = showMark;
    m_model.setRows(cart, std::move(rows));
    selectCurrent();
    rollChangedTotals();
    relayoutAll();
    if (animating() && !m_ticker.isActive())
        m_ticker.start();
}

void CartLineList::selectCurrent()
{
    // The cart's current line is the selected item to screen readers; the rows paint it themselves.
    const int row = m_currentId ? m_model.rowOf(*m_currentId) : -1;
    const QModelIndex index
        = row >= 0 && !rows()[static_cast<size_t>(row)].ghost ? m_model.items().index(row) : QModelIndex();
    const QModelIndexList selected = selectionModel()->selectedIndexes();
    if (selected.size() == (index.isValid() ? 1 : 0) && (!index.isValid() || selected.front() == index))
        return;
    if (index.isValid())
        selectionModel()->select(index, QItemSelectionModel::ClearAndSelect);
    else
        selectionModel()->clearSelection();
}

// Builds a new table from the rows given, so lines no longer listed lose their motion and last
// totals.
void CartLineList::trackMotion(const std::vector<CartRow>& rows)
{
    const qint64 now = m_clock.elapsed();
    QHash<QString, Motion> motion;
    for (const CartRow& row : rows) {
        const QString& id = row.line.id;
        Motion state = m_motion.value(id);
        if (row.ghost) {
            // Only the first call that sees the ghost sets the time; later setRows calls do not
            // restart its fade.
            if (state.leaveStart < 0)
                state.leaveStart = now;
        } else {
            // A ghost that is a live line again stops leaving. If it was shown before, known is
            // still set, so it does not grow in a second time.
            state.leaveStart = -1;
            if (row.entering && state.enterStart < 0 && !state.known) {
                state.enterStart = now;
                state.enterFull = m_full;
            }
        }
        motion.insert(id, state);
    }
    m_motion = std::move(motion);
}

void CartLineList::rollChangedTotals()
{
    // Totals and counts that changed roll in.
    const qint64 now = m_clock.elapsed();
    for (int i = 0; i < rowCount(); ++i) {
        const CartRow& row = rows()[static_cast<size_t>(i)];
        if (row.ghost)
            continue;
        const CartLineModel& texts = m_model.textsAt(i);
        Motion& state = m_motion[row.line.id];
        if (state.known && (texts.totalMinor != state.lastTotal || texts.count != state.lastCount)) {
            // The total decides the direction when it changed, else the count: a total going from
            // 500 to 750 gives 1, an equal total with the count going from 3 to 2 gives -1.
            const bool total = texts.totalMinor != state.lastTotal;
            const int64_t before = total ? state.lastTotal : state.lastCount;
            const int64_t after = total ? texts.totalMinor : texts.count;
            state.rollStart = now;
            state.rollDirection = before < after ? 1 : -1;
            state.rollFull = m_full;
        }
        state.lastTotal = texts.totalMinor;
        state.lastCount = texts.count;
        state.known = true;
    }
}

double CartLineList::rowFraction(const CartRow& row) const
{
    const Motion state = m_motion.value(row.line.id);
    const qint64 now = m_clock.elapsed();
    // At 110 of 220 ms the eased progress is 0.5 cubed, 0.125, so the ghost still has 0.875 of its
    // height; the closing speeds up towards the end.
    if (row.ghost && state.leaveStart >= 0)
        return 1 - easedCartMotion(QEasingCurve::InCubic, static_cast<double>(now - state.leaveStart) / kLeave);
    if (state.enterStart >= 0 && state.enterFull) {
        const double t = static_cast<double>(now - state.enterStart) / kEnterFull;
        // kEnterFull cancels out: the progress is the elapsed time over 220, so the row has its
        // full height after 220 ms while its tint runs on to 700. At 110 ms OutCubic gives 0.875.
        return easedCartMotion(QEasingCurve::OutCubic, t * kEnterFull / 220.0);
    }
    return 1;
}

CartRowPaint CartLineList::rowPaint(int index) const
{
    CartRowPaint paint;
    const CartRow* row = m_model.rowAt(index);
    if (!row)
        return paint;
    paint.fraction = rowFraction(*row);
    if (row->ghost)
        return paint;
    const Motion state = m_motion.value(row->line.id);
    const qint64 now = m_clock.elapsed();
    CartLineLook& look = paint.look;
    look.current = m_currentId == row->line.id;
    look.marked = look.current && m_showMark;
    if (index == m_pressRow && m_swiping)
        look.swipe = m_swipe;
    if (state.rollStart >= 0) {
        look.rollT = static_cast<double>(now - state.rollStart) / (state.rollFull ? kRoll : kReduced);
        look.rollDirection = state.rollDirection;
        look.rollFull = state.rollFull;
    }
    if (state.enterStart >= 0) {
        const double ms = static_cast<double>(now - state.enterStart);
        paint.entering = true;
        paint.enterFull = state.enterFull;
        // Full motion holds the tint for 220 ms and then fades it: at 460 ms, (460 - 220) / 480 is
        // 0.5, so half is left. Reduced motion fades from the start and is at half after 75 ms.
        paint.highlight
            = state.enterFull ? 1 - std::clamp((ms - 220) / 480, 0.0, 1.0) : 1 - std::clamp(ms / kReduced, 0.0, 1.0);
    }
    return paint;
}

void CartLineList::relayoutAll()
{
    int leadingHeight = kCartListPad;
    if (m_leading) {
        const int width = viewport()->width();
        QLayout* layout = m_leading->layout();
        leadingHeight = layout && layout->hasHeightForWidth() ? layout->totalHeightForWidth(width)
                                                              : m_leading->sizeHint().height();
    }
    setLeadingSpace(leadingHeight);
    setTrailingSpace(rowCount() == 0 && m_leading ? 0 : kCartListPad);
    remeasure();
    placeLeading();
}

std::vector<int> CartLineList::rowsInView() const
{
    std::vector<int> out;
    const auto [first, count] = itemsInView();
    for (int i = first; i < first + count; ++i) {
        if (!rows()[static_cast<size_t>(i)].ghost)
            out.push_back(i);
    }
    return out;
}

const CartLineModel* CartLineList::modelAt(int index) const
{
    if (index < 0 || index >= rowCount())
        return nullptr;
    return &m_model.textsAt(index);
}

// Does not tell whether `y` is on a row: above the first row it gives 0 and below the last one the
// last, so mousePressEvent checks the range first.
int CartLineList::rowAtOffset(double y) const
{
    const int count = rowCount();
    if (count == 0)
        return -1;
    // The last row whose top is at or above `y`.
    int low = 0;
    int high = count - 1;
    while (low < high) {
        // Rounded up so that the search ends: with low 0 and high 1, rounding down would give 0
        // and set low to 0 for ever. With tops 4, 65 and 126 and y 64.5, row 1 starts too low,
        // high becomes 0, and row 0 takes the divider under it.
        const int middle = (low + high + 1) / 2;
        if (contentRect(middle).top() <= y)
            low = middle;
        else
            high = middle - 1;
    }
    return low;
}

std::optional<QRect> CartLineList::rowRect(const QString& lineId) const
{
    const int row = m_model.rowOf(lineId);
    if (row < 0)
        return std::nullopt;
    const QRectF box = contentRect(row);
    return QRectF(0, box.top() - verticalScrollBar()->value(), viewport()->width(), box.height()).toAlignedRect();
}

std::optional<QRect> CartLineList::partRect(const QString& key) const
{
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    for (int i = 0; i < rowCount(); ++i) {
        const CartRow& row = rows()[static_cast<size_t>(i)];
        // Only a quick filter: a key ending in 12 also ends in 2, so the whole key is compared
        // below.
        if (row.ghost || !key.endsWith(row.line.id))
            continue;
        const CartLineGeometry* geometry = m_delegate->laidOut(row.line.id);
        if (!geometry)
            continue;
        for (const CartLineHit& hit : geometry->hits) {
            if (hit.key != key)
                continue;
            QRectF box = hit.box;
            // Boxes are kept left to right; at width 400 a box from 300 to 340 is mirrored to 60
            // to 100.
            if (rtl)
                box = QRectF(geometry->width - box.right(), box.top(), box.width(), box.height());
            return box.translated(0, contentRect(i).top() - verticalScrollBar()->value()).toAlignedRect();
        }
    }
    return std::nullopt;
}

void CartLineList::paintEvent(QPaintEvent*)
{
    m_paintedRows = 0;
    if (rowCount() == 0)
        return;
    QPainter painter(viewport());
    const double scroll = verticalScrollBar()->value();
    const auto [first, count] = itemsInView();
    for (int i = first; i < first + count; ++i) {
        m_delegate->paintRow(painter, i, contentRect(i).top() - scroll);
        ++m_paintedRows;
    }
}

void CartLineList::resizeEvent(QResizeEvent* event)
{
    ui::AdaptiveListView::resizeEvent(event);
    relayoutAll();
}

void CartLineList::changeEvent(QEvent* event)
{
    ui::AdaptiveListView::changeEvent(event);
    if (event->type() == QEvent::LayoutDirectionChange || event->type() == QEvent::FontChange) {
        m_delegate->clear();
        if (rowCount() > 0)
            updateContext();
        relayoutAll();
    }
}

void CartLineList::keyPressEvent(QKeyEvent* event)
{
    // The rows take the keys that move along them; the rest (a scanner's digits, the till's
    // own keys) go on to the screen.
    switch (event->key()) {
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
        ui::AdaptiveListView::keyPressEvent(event);
        return;
    default:
        // An ignored key event goes on to the parent widget. Home and End are passed on this way
        // too.
        event->ignore();
    }
}

bool CartLineList::animating() const
{
    const qint64 now = m_clock.elapsed();
    for (const Motion& state : m_motion) {
        if (state.leaveStart >= 0 && now - state.leaveStart < kLeave + 16)
            return true;
        if (state.enterStart >= 0 && now - state.enterStart < (state.enterFull ? kEnterFull : kReduced))
            return true;
        if (state.rollStart >= 0 && now - state.rollStart < (state.rollFull ? kRoll : kReduced))
            return true;
    }
    return false;
}

void CartLineList::tick()
{
    const qint64 now = m_clock.elapsed();
    std::vector<QString> ended;
    for (auto it = m_motion.begin(); it != m_motion.end(); ++it) {
        Motion& state = it.value();
        if (state.enterStart >= 0 && now - state.enterStart >= (state.enterFull ? kEnterFull : kReduced))
            state.enterStart = -1;
        if (state.rollStart >= 0 && now - state.rollStart >= (state.rollFull ? kRoll : kReduced))
            state.rollStart = -1;
        // leaveStart stays set: with -1, rowFraction would give 1 and the ghost would spring back
        // to full height. An id can therefore be reported again on a later tick until setRows
        // drops its row.
        if (state.leaveStart >= 0 && now - state.leaveStart >= kLeave)
            ended.push_back(it.key());
    }
    relayoutAll();
    // Stopped before the callbacks, since a setRows made from ghostEnded may start it again.
    if (!animating())
        m_ticker.stop();
    // The ids are collected first because ghostEnded may lead to setRows, which replaces m_motion
    // and would break a loop over it.
    for (const QString& id : ended) {
        if (m_actions.ghostEnded)
            m_actions.ghostEnded(id);
    }
}

void CartLineList::finishAnimations()
{
    std::vector<QString> ended;
    for (auto it = m_motion.begin(); it != m_motion.end(); ++it) {
        it->enterStart = -1;
        it->rollStart = -1;
        // Reported without waiting for the fade to run out; the ghost's row stays until the rows
        // are set again without it.
        if (it->leaveStart >= 0)
            ended.push_back(it.key());
    }
    m_ticker.stop();
    relayoutAll();
    for (const QString& id : ended) {
        if (m_actions.ghostEnded)
            m_actions.ghostEnded(id);
    }
}

} // namespace tarlex::pos
