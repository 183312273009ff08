#include "features/pos/view/cart/cart_line_list.h"

#include "features/pos/view/cart/cart_line_accessible.h"
#include "ui/catalogue.h"
#include "ui/controls/money_text.h"
#include "ui/controls/sheet_extent.h"
#include "ui/motion.h"
#include "ui/tarlex_palette.h"
#include "ui/theme_scope.h"

#include <QEasingCurve>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>

namespace tarlex::pos {

namespace {

constexpr double kPad = 4; // space above the first and below the last row
constexpr qint64 kEnterFull = 700;
constexpr qint64 kReduced = 150;
constexpr qint64 kLeave = 220;
constexpr qint64 kRoll = 180;
// How far the pointer moves up or down before a press on the list becomes a drag of its sheet.
constexpr double kSheetDragSlop = 8;

// What changes a line's texts or height; the rest is drawn from the row's flags.
QString signatureOf(const CartRow& row, bool canSwitch)
{
    const PosCartLine& l = row.line;
    QString s;
    s.reserve(160);
    for (auto it = l.nameI18n.begin(); it != l.nameI18n.end(); ++it)
        s += it->first + u'=' + it->second + u'|';
    const auto n = [&s](int64_t v) {
        s += QString::number(static_cast<qlonglong>(v));
        s += u',';
    };
    n(l.unitPriceMinor);
    n(l.quantityMilli);
    n(l.discountMinor);
    n(l.packQty);
    n(l.promoUnitMinor);
    n(l.stockMilli);
    n(l.piecePriceMinor.value_or(-1));
    n((l.stockTracked ? 1 : 0) | (l.priceFromLabel ? 2 : 0) | (l.unitDecimal ? 4 : 0) | (row.expired ? 8 : 0)
        | (canSwitch ? 16 : 0) | (l.pack ? 32 : 0) | (l.mid ? 64 : 0) | (l.pharmacy ? 128 : 0));
    s += l.unitKey + u'|' + l.packNameKey.value_or(QString()) + u'|' + l.packLabel.value_or(QString()) + u'|'
        + l.unitName.value_or(QString());
    if (l.pharmacy) {
        const PharmacyAttrs& p = *l.pharmacy;
        s += u'|' + p.activeIngredient.value_or(QString()) + u'|' + p.strength.value_or(QString()) + u'|'
            + p.dosageForm.value_or(QString()) + u'|' + p.location.value_or(QString()) + (p.prescription ? u'R' : u'-')
            + (p.fridge ? u'F' : u'-');
    }
    return s;
}

double eased(QEasingCurve::Type type, double t)
{
    return QEasingCurve(type).valueForProgress(std::clamp(t, 0.0, 1.0));
}

} // namespace

CartLineList::CartLineList(QWidget* parent)
    : QAbstractScrollArea(parent)
{
    setObjectName(QStringLiteral("pos-cart-lines"));
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    viewport()->setAutoFillBackground(false);
    viewport()->setMouseTracking(false);
    m_clock.start();
    m_ticker.setInterval(16);
    connect(&m_ticker, &QTimer::timeout, this, [this] { tick(); });
    connect(verticalScrollBar(), &QScrollBar::valueChanged, viewport(), qOverload<>(&QWidget::update));
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { placeLeading(); });
    installCartLineAccessibility();
}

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
        m_leading->setParent(viewport());
        m_leading->installEventFilter(this);
        m_leading->show();
    }
    relayout();
}

bool CartLineList::eventFilter(QObject* watched, QEvent* event)
{
    // The leading widget grew or shrank (the bill block opened or closed): the rows move.
    if (watched == m_leading && event->type() == QEvent::LayoutRequest)
        QTimer::singleShot(0, this, [this] { relayout(); });
    return QAbstractScrollArea::eventFilter(watched, event);
}

double CartLineList::rowsTop() const
{
    return m_leading ? m_leadingHeight : kPad;
}

void CartLineList::placeLeading()
{
    if (m_leading) {
        m_leading->setGeometry(
            0, -verticalScrollBar()->value(), viewport()->width(), static_cast<int>(std::ceil(m_leadingHeight)));
    }
}

CartLineList::~CartLineList() = default;

void CartLineList::setActions(CartLineListActions actions)
{
    const bool couldSwitch = static_cast<bool>(m_actions.switchUnit);
    m_actions = std::move(actions);
    if (couldSwitch != static_cast<bool>(m_actions.switchUnit))
        m_cache.clear();
}

void CartLineList::setCurrency(const QString& currency)
{
    if (currency == m_currency)
        return;
    m_currency = currency;
    m_cache.clear();
    relayout();
}

void CartLineList::setBig(bool big)
{
    if (big == m_big)
        return;
    m_big = big;
    m_cache.clear();
    relayout();
}

void CartLineList::setMotion(bool full)
{
    m_full = full;
}

CartLineStyle CartLineList::style() const
{
    return CartLineStyle(this, m_big);
}

CartLineContext CartLineList::context() const
{
    const QString tag = ui::moneyLocaleTag(this);
    return { ui::catalogueOf(this), tag, tag.section(u'-', 0, 0), m_currency, this };
}

void CartLineList::setRows(std::vector<CartRow> rows, const std::optional<QString>& currentId, bool showMark)
{
    const qint64 now = m_clock.elapsed();
    QHash<QString, Motion> motion;
    QHash<QString, Cached> cache;
    for (const CartRow& row : rows) {
        const QString& id = row.line.id;
        Motion state = m_motion.value(id);
        if (row.ghost) {
            if (state.leaveStart < 0)
                state.leaveStart = now;
        } else {
            state.leaveStart = -1;
            if (row.entering && state.enterStart < 0 && !state.known) {
                state.enterStart = now;
                state.enterFull = m_full;
            }
        }
        cache.insert(id, m_cache.value(id));
        motion.insert(id, state);
    }
    m_motion = std::move(motion);
    m_cache = std::move(cache);
    m_rows = std::move(rows);
    m_currentId = currentId;
    m_showMark = showMark;
    // Totals and counts that changed roll in.
    for (const CartRow& row : m_rows) {
        if (row.ghost)
            continue;
        Cached& entry = cached(row);
        Motion& state = m_motion[row.line.id];
        if (state.known && (entry.model.totalMinor != state.lastTotal || entry.model.count != state.lastCount)) {
            const int64_t before = entry.model.totalMinor != state.lastTotal ? state.lastTotal : state.lastCount;
            const int64_t after
                = entry.model.totalMinor != state.lastTotal ? entry.model.totalMinor : entry.model.count;
            state.rollStart = now;
            state.rollDirection = before < after ? 1 : -1;
            state.rollFull = m_full;
        }
        state.lastTotal = entry.model.totalMinor;
        state.lastCount = entry.model.count;
        state.known = true;
    }
    relayout();
    if (animating() && !m_ticker.isActive())
        m_ticker.start();
}

CartLineList::Cached& CartLineList::cached(const CartRow& row)
{
    Cached& entry = m_cache[row.line.id];
    const bool canSwitch = !row.ghost && static_cast<bool>(m_actions.switchUnit);
    const QString signature = signatureOf(row, canSwitch);
    if (entry.signature != signature || entry.width < 0) {
        entry.signature = signature;
        entry.model = cartLineModel(context(), row.line, !row.ghost && row.expired, canSwitch);
        entry.width = -1;
    }
    const double width = viewport()->width();
    if (entry.width != width) {
        entry.geometry = cartLineGeometry(entry.model, style(), width);
        entry.width = width;
        ++m_laidOut;
    }
    return entry;
}

double CartLineList::rowFraction(const CartRow& row) const
{
    const Motion state = m_motion.value(row.line.id);
    const qint64 now = m_clock.elapsed();
    if (row.ghost && state.leaveStart >= 0)
        return 1 - eased(QEasingCurve::InCubic, static_cast<double>(now - state.leaveStart) / kLeave);
    if (state.enterStart >= 0 && state.enterFull) {
        const double t = static_cast<double>(now - state.enterStart) / kEnterFull;
        return eased(QEasingCurve::OutCubic, t * kEnterFull / 220.0);
    }
    return 1;
}

double CartLineList::rowHeight(int index)
{
    const CartRow& row = m_rows[static_cast<size_t>(index)];
    return cached(row).geometry.height * rowFraction(row);
}

void CartLineList::relayout()
{
    m_leadingHeight = 0;
    if (m_leading) {
        const int width = viewport()->width();
        QLayout* layout = m_leading->layout();
        m_leadingHeight = layout && layout->hasHeightForWidth() ? layout->totalHeightForWidth(width)
                                                                : m_leading->sizeHint().height();
    }
    m_offsets.assign(m_rows.size() + 1, 0);
    double y = rowsTop();
    for (size_t i = 0; i < m_rows.size(); ++i) {
        m_offsets[i] = y;
        y += rowHeight(static_cast<int>(i));
        if (i + 1 < m_rows.size())
            y += 1; // the divider
    }
    m_offsets[m_rows.size()] = y + (m_rows.empty() && m_leading ? 0 : kPad);
    updateScrollRange();
    placeLeading();
    viewport()->update();
}

std::vector<int> CartLineList::rowsInView() const
{
    std::vector<int> out;
    const double scroll = verticalScrollBar()->value();
    const double height = viewport()->height();
    for (int i = rowAt(scroll); i >= 0 && i < static_cast<int>(m_rows.size()); ++i) {
        const double top = m_offsets[static_cast<size_t>(i)] - scroll;
        if (top > height)
            break;
        if (m_offsets[static_cast<size_t>(i) + 1] - scroll <= 0 || m_rows[static_cast<size_t>(i)].ghost)
            continue;
        out.push_back(i);
    }
    return out;
}

const CartLineModel* CartLineList::modelAt(int index)
{
    if (index < 0 || index >= static_cast<int>(m_rows.size()))
        return nullptr;
    return &cached(m_rows[static_cast<size_t>(index)]).model;
}

double CartLineList::contentHeight() const
{
    return m_offsets.empty() ? 2 * kPad : m_offsets.back();
}

void CartLineList::updateScrollRange()
{
    const int range = std::max(0, static_cast<int>(std::ceil(contentHeight())) - viewport()->height());
    verticalScrollBar()->setRange(0, range);
    verticalScrollBar()->setPageStep(viewport()->height());
    verticalScrollBar()->setSingleStep(24);
}

int CartLineList::rowAt(double y) const
{
    if (m_rows.empty())
        return -1;
    const auto end = m_offsets.begin() + static_cast<std::ptrdiff_t>(m_rows.size());
    const auto it = std::upper_bound(m_offsets.begin(), end, y);
    const int index = static_cast<int>(it - m_offsets.begin()) - 1;
    return std::clamp(index, 0, static_cast<int>(m_rows.size()) - 1);
}

std::optional<QRect> CartLineList::rowRect(const QString& lineId) const
{
    for (size_t i = 0; i < m_rows.size(); ++i) {
        if (m_rows[i].line.id == lineId) {
            const double top = m_offsets[i] - verticalScrollBar()->value();
            const double bottom = m_offsets[i + 1] - verticalScrollBar()->value() - (i + 1 < m_rows.size() ? 1 : kPad);
            return QRectF(0, top, viewport()->width(), bottom - top).toAlignedRect();
        }
    }
    return std::nullopt;
}

std::optional<QRect> CartLineList::partRect(const QString& key) const
{
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    for (size_t i = 0; i < m_rows.size(); ++i) {
        if (m_rows[i].ghost || !key.endsWith(m_rows[i].line.id))
            continue;
        const auto entry = m_cache.find(m_rows[i].line.id);
        if (entry == m_cache.end() || entry->width < 0)
            continue;
        for (const CartLineHit& hit : entry->geometry.hits) {
            if (hit.key != key)
                continue;
            QRectF box = hit.box;
            if (rtl)
                box = QRectF(entry->geometry.width - box.right(), box.top(), box.width(), box.height());
            return box.translated(0, m_offsets[i] - verticalScrollBar()->value()).toAlignedRect();
        }
    }
    return std::nullopt;
}

void CartLineList::paintEvent(QPaintEvent*)
{
    QPainter painter(viewport());
    const ui::TarlexPalette& palette = ui::paletteOf(this);
    const double scroll = verticalScrollBar()->value();
    const double height = viewport()->height();
    const double width = viewport()->width();
    const Qt::LayoutDirection direction = layoutDirection();
    const CartLineStyle lineStyle = style();
    const qint64 now = m_clock.elapsed();
    const QColor divider = ui::withAlpha(palette.border, 0.35);
    m_paintedRows = 0;
    if (m_rows.empty())
        return;
    for (int i = rowAt(scroll); i >= 0 && i < static_cast<int>(m_rows.size()); ++i) {
        const double top = m_offsets[static_cast<size_t>(i)] - scroll;
        if (top > height)
            break;
        const CartRow& row = m_rows[static_cast<size_t>(i)];
        Cached& entry = cached(row);
        const Motion state = m_motion.value(row.line.id);
        const double fraction = rowFraction(row);
        const double shown = entry.geometry.height * fraction;
        ++m_paintedRows;
        painter.save();
        painter.setClipRect(QRectF(0, top, width, shown));
        CartLineLook look;
        double slide = 0;
        if (row.ghost) {
            const double t = 1 - fraction;
            painter.setOpacity(1 - t);
            slide = 48 * t * (direction == Qt::RightToLeft ? -1 : 1);
        } else {
            look.current = m_currentId == row.line.id;
            look.marked = look.current && m_showMark;
            if (i == m_pressRow && m_swiping)
                look.swipe = m_swipe;
            if (state.rollStart >= 0) {
                look.rollT = static_cast<double>(now - state.rollStart) / (state.rollFull ? kRoll : kReduced);
                look.rollDirection = state.rollDirection;
                look.rollFull = state.rollFull;
            }
            if (state.enterStart >= 0) {
                const double ms = static_cast<double>(now - state.enterStart);
                const double h = state.enterFull ? 1 - std::clamp((ms - 220) / 480, 0.0, 1.0)
                                                 : 1 - std::clamp(ms / kReduced, 0.0, 1.0);
                if (h > 0)
                    painter.fillRect(QRectF(0, top, width, shown), ui::withAlpha(palette.primary, 0.12 * h));
                if (state.enterFull)
                    painter.setOpacity(fraction);
                slide = 0;
                painter.translate(0, -(1 - fraction) * 6);
            }
        }
        painter.translate(slide, 0);
        paintCartLine(painter, QPointF(0, top), entry.model, entry.geometry, lineStyle, look, palette, direction);
        painter.restore();
        if (i + 1 < static_cast<int>(m_rows.size()))
            painter.fillRect(QRectF(16, top + shown, std::max(0.0, width - 32), 1), divider);
    }
}

void CartLineList::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    relayout();
}

void CartLineList::changeEvent(QEvent* event)
{
    QAbstractScrollArea::changeEvent(event);
    if (event->type() == QEvent::LayoutDirectionChange || event->type() == QEvent::FontChange) {
        m_cache.clear();
        relayout();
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
        if (state.leaveStart >= 0 && now - state.leaveStart >= kLeave)
            ended.push_back(it.key());
    }
    relayout();
    if (!animating())
        m_ticker.stop();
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
        if (it->leaveStart >= 0)
            ended.push_back(it.key());
    }
    m_ticker.stop();
    relayout();
    for (const QString& id : ended) {
        if (m_actions.ghostEnded)
            m_actions.ghostEnded(id);
    }
}

void CartLineList::revealRow(const QString& lineId, bool alignEnd)
{
    const std::optional<QRect> box = rowRect(lineId);
    if (!box)
        return;
    QScrollBar* bar = verticalScrollBar();
    const int current = bar->value();
    int target = current;
    if (box->top() < 0 || box->bottom() > viewport()->height()) {
        target = alignEnd ? current + box->bottom() - viewport()->height() + 1 : current + box->top();
        target = std::clamp(target, bar->minimum(), bar->maximum());
    }
    if (target == current)
        return;
    if (m_reveal)
        m_reveal->stop();
    const auto duration = ui::motion(this, std::chrono::milliseconds(140));
    if (duration.count() == 0) {
        bar->setValue(target);
        return;
    }
    auto* animation = new QVariantAnimation(this);
    animation->setStartValue(current);
    animation->setEndValue(target);
    animation->setDuration(static_cast<int>(duration.count()));
    animation->setEasingCurve(QEasingCurve::OutCubic);
    connect(animation, &QVariantAnimation::valueChanged, bar, [bar](const QVariant& v) { bar->setValue(v.toInt()); });
    m_reveal = animation;
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

void CartLineList::scrollToEnd()
{
    verticalScrollBar()->setValue(verticalScrollBar()->maximum());
}

void CartLineList::setSheetDrag(ui::SheetExtentController* sheet)
{
    m_sheet = sheet;
}

void CartLineList::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const double y = event->position().y() + verticalScrollBar()->value();
    m_pressRow = y >= rowsTop() && y <= contentHeight() ? rowAt(y) : -1;
    if (m_pressRow >= 0 && m_rows[static_cast<size_t>(m_pressRow)].ghost)
        m_pressRow = -1;
    m_pressAt = event->position();
    m_swipe = 0;
    m_swiping = false;
    m_pressed = true;
    m_pressGlobalY = event->globalPosition().y();
    m_pressTime = event->timestamp();
    m_sheetDragging = false;
}

void CartLineList::mouseMoveEvent(QMouseEvent* event)
{
    if (m_sheet && m_pressed && !m_swiping && !m_sheetDragging) {
        // Vertically in the window's terms: the list itself moves while the sheet changes.
        const double dy = event->globalPosition().y() - m_pressGlobalY;
        const double dx = event->position().x() - m_pressAt.x();
        if (std::abs(dy) > kSheetDragSlop && std::abs(dy) > std::abs(dx)) {
            // A vertical drag: no tap and no swipe any more; the sheet follows from the press on.
            m_sheetDragging = true;
            m_pressRow = -1;
            if (m_reveal)
                m_reveal->stop();
            m_dragScroll = verticalScrollBar()->value();
            m_sheet->beginDrag(m_pressGlobalY, m_pressTime);
        }
    }
    if (m_sheetDragging) {
        dragSheet(*event);
        return;
    }
    if (m_pressRow < 0)
        return;
    // Only a move from the end edge towards the start removes.
    const double dx = event->position().x() - m_pressAt.x();
    const double towardsStart = layoutDirection() == Qt::RightToLeft ? dx : -dx;
    if (!m_swiping && towardsStart > 12 && std::abs(dx) > std::abs(event->position().y() - m_pressAt.y()))
        m_swiping = true;
    if (m_swiping) {
        m_swipe = std::max(0.0, towardsStart);
        viewport()->update();
    }
}

void CartLineList::dragSheet(const QMouseEvent& event)
{
    if (!m_sheet)
        return;
    QScrollBar* bar = verticalScrollBar();
    const double delta = m_sheet->dragListTo(event.globalPosition().y(), event.timestamp(), m_dragScroll);
    m_dragScroll = std::clamp(m_dragScroll + delta, 0.0, static_cast<double>(bar->maximum()));
    bar->setValue(static_cast<int>(std::lround(m_dragScroll)));
}

void CartLineList::mouseReleaseEvent(QMouseEvent* event)
{
    m_pressed = false;
    if (m_sheetDragging) {
        m_sheetDragging = false;
        m_pressRow = -1;
        if (m_sheet) {
            dragSheet(*event);
            // May dismiss the sheet, which then goes at the end of this turn.
            m_sheet->endDrag(event->timestamp(), m_dragScroll);
        }
        return;
    }
    const int index = m_pressRow;
    m_pressRow = -1;
    if (index < 0 || index >= static_cast<int>(m_rows.size()))
        return;
    if (m_swiping) {
        const bool remove = m_swipe > viewport()->width() * 0.35;
        m_swiping = false;
        m_swipe = 0;
        viewport()->update();
        if (remove && m_actions.removeLine)
            m_actions.removeLine(m_rows[static_cast<size_t>(index)].line);
        return;
    }
    handleTap(index, event->position());
}

void CartLineList::handleTap(int index, const QPointF& at)
{
    const CartRow row = m_rows[static_cast<size_t>(index)];
    const Cached& entry = cached(row);
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const QPointF local(rtl ? entry.geometry.width - at.x() : at.x(),
        at.y() + verticalScrollBar()->value() - m_offsets[static_cast<size_t>(index)]);
    const auto& hits = entry.geometry.hits;
    for (auto hit = hits.rbegin(); hit != hits.rend(); ++hit) {
        // The boxes are kept left to right; the point is mirrored into them instead.
        if (!hit->box.contains(local))
            continue;
        const QRectF box = rtl
            ? QRectF(entry.geometry.width - hit->box.right(), hit->box.top(), hit->box.width(), hit->box.height())
            : hit->box;
        switch (hit->part) {
        case CartLinePart::less:
            if (m_actions.step)
                m_actions.step(row.line, -1);
            return;
        case CartLinePart::more:
            if (m_actions.step)
                m_actions.step(row.line, 1);
            return;
        case CartLinePart::qty:
        case CartLinePart::decimal:
        case CartLinePart::weigh:
            if (m_actions.editQuantity)
                m_actions.editQuantity(row.line);
            return;
        case CartLinePart::unit:
            if (m_actions.switchUnit)
                m_actions.switchUnit(row.line);
            return;
        case CartLinePart::levels: {
            const QRect chip = box.translated(0, m_offsets[static_cast<size_t>(index)] - verticalScrollBar()->value())
                                   .toAlignedRect();
            const auto choose = m_actions.chooseLevel;
            const PosCartLine line = row.line;
            openLevelMenu(viewport(), chip, ui::catalogueOf(this), line, [choose, line](const QString& level) {
                if (choose)
                    choose(line, level);
            });
            return;
        }
        case CartLinePart::row:
            if (m_actions.lineActions)
                m_actions.lineActions(row.line);
            return;
        }
    }
}

} // namespace tarlex::pos
