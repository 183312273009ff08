/*
 * Draws and drives the two editable cells of the grid, one built on a line edit and one on a combo
 * box. Both look at a key press first and pass navigation to the hub, while new data leaves
 * through the callback and comes back through refresh(), which alone changes m_value after
 * construction. The hub also holds the pending focus request, which a cell picks up on the
 * requested signal or just after it is first shown. The hub is held by a QPointer and tested
 * before use, so a cell can outlive it.
 */
#include "features/quick_list/view/quick_cells.h"

#include "core/js_string.h"
#include "ui/tarlex_palette.h"
#include "ui/tarlex_theme.h"
#include "ui/theme_scope.h"
#include "ui/typography.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>

namespace tarlex::quick_list {

namespace {

constexpr double kRadius = 6;

void paintBox(QWidget& widget, const CellDecoration& decoration)
{
    QPainter painter(&widget);
    painter.setRenderHint(QPainter::Antialiasing);
    // A pen is centred on its path, so the path moves in by half the width: 1 for a border of 2,
    // 0.5 for a border of 1. Without it the outer half of the line would be cut off at the
    // widget's edge.
    const double inset = decoration.width / 2.0;
    QPainterPath path;
    path.addRoundedRect(QRectF(widget.rect()).adjusted(inset, inset, -inset, -inset), kRadius, kRadius);
    painter.fillPath(path, decoration.fill);
    painter.setPen(QPen(decoration.border, decoration.width));
    painter.drawPath(path);
}

bool layoutRightToLeft(const QWidget& cell)
{
    // The parent is asked because applyOptions() may force the cell itself to left-to-right, which
    // says nothing about the order of the cells around it.
    const QWidget* around = cell.parentWidget() ? cell.parentWidget() : &cell;
    return around->layoutDirection() == Qt::RightToLeft;
}

bool isEnter(int key)
{
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

} // namespace

QColor tintOver(const QColor& under, const QColor& colour, double amount)
{
    // Adding 0.5 before the cut to int rounds to the nearest value: 255 towards 0 at 0.14 is
    // 219.3, then 219.8, so 219. The result is opaque, as the alpha of both colours is ignored.
    const auto mix = [amount](int a, int b) { return int(a + (b - a) * amount + 0.5); };
    return QColor(mix(under.red(), colour.red()), mix(under.green(), colour.green()), mix(under.blue(), colour.blue()));
}

// Fill and border are chosen separately, each by the first state that applies. A changed cell with
// an issue therefore keeps its tinted fill under a danger border, and a disabled cell can still
// show an issue.
CellDecoration quickCellDecoration(
    const ui::TarlexPalette& palette, bool changed, bool issue, bool focused, bool enabled, bool required)
{
    CellDecoration out;
    if (!enabled)
        out.fill = palette.muted;
    else if (changed)
        out.fill = tintOver(palette.card, palette.primary, 0.14);
    else
        out.fill = palette.card;
    if (issue)
        out.border = palette.danger;
    else if (focused)
        out.border = palette.ring;
    else if (required)
        out.border = palette.warning;
    else if (changed)
        out.border = tintOver(palette.card, palette.primary, 0.6);
    else
        out.border = palette.border;
    out.width = issue || focused || required ? 2 : 1;
    return out;
}

// ---- Text cell ---------------------------------------------------------------------------

QuickTextCell::QuickTextCell(QuickHub* hub, QString key, QuickField field, QString value, Commit commit,
    TextCellOptions options, QWidget* parent)
    : QLineEdit(parent)
    , m_hub(hub)
    , m_key(std::move(key))
    , m_field(field)
    , m_value(std::move(value))
    , m_commit(std::move(commit))
    , m_options(std::move(options))
{
    // The key "p1" with the field barcode gives "cell-p1-barcode".
    setObjectName(QStringLiteral("cell-") + m_key + QLatin1Char('-') + fieldName(m_field));
    setFrame(false);
    setFixedHeight(kCellHeight);
    setTextMargins(8, 0, 8, 0);
    setText(m_value);
    showBeginning();
    applyOptions();
    if (m_hub)
        connect(m_hub, &QuickHub::requested, this, &QuickTextCell::onRequest);
}

void QuickTextCell::showBeginning()
{
    // A line edit shows the part of its text around the cursor, which setText puts at the end:
    // a name longer than its cell would read from the middle. Only the cell being typed in
    // follows its cursor.
    if (!hasFocus())
        setCursorPosition(0);
}

QuickTextCell::~QuickTextCell()
{
    // A cell that goes away with the keyboard (scrolled away, filtered out, a reload) keeps
    // what was typed: it is committed on the next turn, when the rows are settled again.
    if (m_hub && (hasFocus() || m_hub->focusedText() == this)) {
        const QString trimmed = jsTrim(text());
        // The callback and the text are copied into the lambda because the cell no longer exists
        // when it runs. The hub is the timer's context, so the commit is dropped if the hub goes
        // first.
        if (trimmed != m_value && m_commit)
            QTimer::singleShot(0, m_hub.data(), [commit = m_commit, trimmed] { commit(trimmed); });
    }
    if (m_hub)
        m_hub->focusLost(this);
}

// Runs again on every refresh, so each option must also undo its earlier setting, as
// unsetLayoutDirection() does for a cell that is no longer forced to left-to-right.
void QuickTextCell::applyOptions()
{
    setPlaceholderText(m_options.hint);
    setAccessibleName(m_options.label);
    setEnabled(m_options.enabled);
    const ui::TarlexTheme& theme = ui::themeOf(this);
    ui::TarlexTextStyle style = theme.text().bodyMedium;
    if (m_options.numeric || m_options.leftToRight)
        style = ui::tarlexNumericStyle(style);
    setFont(style.font());
    if (m_options.leftToRight)
        setLayoutDirection(Qt::LeftToRight);
    else
        unsetLayoutDirection();
    // AlignLeading follows the cell's own direction: the right edge in a right-to-left grid, but
    // the left edge when leftToRight is set.
    setAlignment((m_options.centred ? Qt::AlignHCenter : Qt::AlignLeading) | Qt::AlignVCenter);
    setInputMethodHints(m_options.numeric ? Qt::ImhFormattedNumbersOnly : Qt::ImhNone);
    QPalette colours = palette();
    colours.setColor(QPalette::PlaceholderText, theme.palette().mutedForeground);
    // The line edit paints over the box drawn in paintEvent(), so its own background must let that
    // box show through.
    colours.setColor(QPalette::Base, Qt::transparent);
    setPalette(colours);
    QWidget::update();
}

void QuickTextCell::refresh(const QString& value, const TextCellOptions& options)
{
    m_options = options;
    // Comes before m_value changes: Qt takes the focus from a widget that gets disabled, and the
    // commit in focusOutEvent() then still compares with the earlier value.
    applyOptions();
    const QString old = m_value;
    m_value = value;
    // When the cell's own commit comes back as the new value, the text already matches, and
    // setting it again would lose the cursor and the selection.
    if (value == old || value == text())
        return;
    // With "5" stored and "6" being typed, an outside change to "7" leaves "6" in the cell.
    // m_value is already "7", so the next commit compares "6" with that.
    if (hasFocus() && text() != old)
        return; // the user is typing: the typed text stays
    setText(value);
    showBeginning();
}

void QuickTextCell::commit()
{
    // The cell shows the trimmed text even when nothing is handed out: " 12 " over a stored "12"
    // becomes "12" without a callback. m_value stays as it is here and follows through refresh().
    const QString trimmed = jsTrim(text());
    if (trimmed != text())
        setText(trimmed);
    if (trimmed != m_value && m_commit)
        m_commit(trimmed);
}

void QuickTextCell::report(NavKey nav)
{
    // The text is handed over before the hub is asked to move, so navigation starts after the
    // callback has run.
    commit();
    if (m_hub)
        m_hub->navigate(m_key, m_field, nav);
}

// Two directions matter here: that of the text tells which end an arrow points to, that of the
// layout which neighbour lies there. In a left-to-right cell of a right-to-left grid, Left at
// position 0 leaves the cell and gives next, as the following cell is on the left.
std::optional<NavKey> QuickTextCell::edgeMove(int key) const
{
    const bool layoutRtl = layoutRightToLeft(*this);
    const bool textRtl = layoutRtl && !m_options.leftToRight;
    const int length = int(text().size());
    // An empty or fully selected text is left at once. Since focusInEvent() selects everything,
    // arrows pressed one after another walk through the cells; with a partial selection the key
    // stays with the line edit.
    const bool allSelected
        = length == 0 || (hasSelectedText() && selectionStart() == 0 && selectedText().size() == length);
    bool leaves = allSelected;
    if (!leaves && !hasSelectedText()) {
        const bool towardsEnd = (key == Qt::Key_Right) != textRtl;
        leaves = towardsEnd ? cursorPosition() == length : cursorPosition() == 0;
    }
    if (!leaves)
        return std::nullopt;
    const bool forward = (key == Qt::Key_Right) != layoutRtl;
    return forward ? NavKey::next : NavKey::prev;
}

bool QuickTextCell::event(QEvent* event)
{
    // Tab moves between cells of the grid, not along the widgets' focus chain.
    if (event->type() == QEvent::KeyPress) {
        // Tab must be caught here because QWidget::event() uses it to change the focus before
        // keyPressEvent() would see it. Shift+Tab may arrive as Backtab or as Tab with Shift, so
        // both are read as back.
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) {
            const bool back = key->key() == Qt::Key_Backtab || key->modifiers().testFlag(Qt::ShiftModifier);
            report(back ? NavKey::prev : NavKey::next);
            event->accept();
            return true;
        }
    }
    return QLineEdit::event(event);
}

void QuickTextCell::keyPressEvent(QKeyEvent* event)
{
    const int key = event->key();
    const bool shift = event->modifiers().testFlag(Qt::ShiftModifier);
    if (isEnter(key)) {
        report(shift ? NavKey::shiftEnter : NavKey::enter);
        event->accept();
        return;
    }
    if (key == Qt::Key_Down || key == Qt::Key_Up) {
        report(key == Qt::Key_Down ? NavKey::arrowDown : NavKey::arrowUp);
        event->accept();
        return;
    }
    if (key == Qt::Key_Left || key == Qt::Key_Right) {
        if (const std::optional<NavKey> move = edgeMove(key)) {
            report(*move);
            event->accept();
            return;
        }
        QLineEdit::keyPressEvent(event);
        return;
    }
    // Drops what was typed and returns to the last value received. Accepting the event keeps
    // Escape from reaching the parent widgets, where a dialog would close.
    if (key == Qt::Key_Escape) {
        setText(m_value);
        selectAll();
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void QuickTextCell::focusInEvent(QFocusEvent* event)
{
    QLineEdit::focusInEvent(event);
    if (m_hub)
        m_hub->focusGained(CellAddress { m_key, m_field }, this);
    // Selects for every focus reason, so typing replaces the old value and edgeMove() lets the
    // first arrow leave.
    selectAll();
    QWidget::update();
}

void QuickTextCell::focusOutEvent(QFocusEvent* event)
{
    QLineEdit::focusOutEvent(event);
    if (m_hub)
        m_hub->focusLost(this);
    // Also reached when the window loses activation, so switching to another window commits too.
    // The cursor can go back to the start afterwards because the cell no longer has the focus.
    commit();
    showBeginning();
    QWidget::update();
}

void QuickTextCell::paintEvent(QPaintEvent* event)
{
    // Looks at the shown text, not at m_value, so the required mark goes with the first character
    // typed.
    const bool required = m_options.required && text().isEmpty();
    paintBox(*this,
        quickCellDecoration(
            ui::themeOf(this).palette(), m_options.changed, m_options.issue, hasFocus(), m_options.enabled, required));
    // A disabled cell shows only its box, with neither text nor hint.
    if (m_options.enabled)
        QLineEdit::paintEvent(event);
}

void QuickTextCell::showEvent(QShowEvent* event)
{
    QLineEdit::showEvent(event);
    if (!m_checked) {
        // A request made before this cell existed is served once it is laid out.
        m_checked = true;
        QTimer::singleShot(0, this, &QuickTextCell::onRequest);
    }
}

void QuickTextCell::onRequest()
{
    if (!m_hub || !m_hub->request() || *m_hub->request() != CellAddress { m_key, m_field })
        return;
    // Cleared before the focus moves, so the request is served once. A disabled cell uses it up as
    // well, without taking the focus.
    m_hub->clearRequest();
    if (!m_options.enabled)
        return;
    setFocus(Qt::OtherFocusReason);
    selectAll();
}

// ---- Choice cell -------------------------------------------------------------------------

QuickPickCell::QuickPickCell(QuickHub* hub, QString key, QuickField field, QString value, Choices choices, Pick pick,
    PickCellOptions options, QWidget* parent)
    : QComboBox(parent)
    , m_hub(hub)
    , m_key(std::move(key))
    , m_field(field)
    , m_value(std::move(value))
    , m_pick(std::move(pick))
    , m_options(std::move(options))
{
    setObjectName(QStringLiteral("cell-") + m_key + QLatin1Char('-') + fieldName(m_field));
    setFixedHeight(kCellHeight);
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(m_options.label);
    fill(choices);
    connect(this, &QComboBox::activated, this, [this](int index) {
        // An index is valid for m_choices because fill() adds the items in the same order. Signals
        // during a refill are ignored, as they are no choice of the user.
        if (m_filling || index < 0 || size_t(index) >= m_choices.size())
            return;
        choose(m_choices[size_t(index)].first);
    });
    if (m_hub)
        connect(m_hub, &QuickHub::requested, this, &QuickPickCell::onRequest);
}

QuickPickCell::~QuickPickCell() = default;

void QuickPickCell::fill(const Choices& choices)
{
    m_filling = true;
    // The items are rebuilt only when the list differs, but the value is shown again either way,
    // since it may have changed alone.
    if (choices != m_choices) {
        m_choices = choices;
        clear();
        for (const auto& [key, label] : m_choices)
            addItem(label, key);
    }
    showValue();
    m_filling = false;
}

void QuickPickCell::showValue()
{
    int shown = -1;
    int empty = -1;
    for (size_t i = 0; i < m_choices.size(); ++i) {
        if (m_choices[i].first == m_value)
            shown = int(i);
        if (m_choices[i].first.isEmpty())
            empty = int(i);
    }
    // A value without a matching choice falls back to the choice with the empty key, if there is
    // one. Otherwise the index is -1 and the cell shows no text.
    setCurrentIndex(shown >= 0 ? shown : empty);
}

void QuickPickCell::refresh(const QString& value, const Choices& choices, const PickCellOptions& options)
{
    // Must be set before fill(), which selects the item by m_value.
    m_value = value;
    m_options = options;
    setAccessibleName(m_options.label);
    fill(choices);
    QWidget::update();
}

void QuickPickCell::choose(const QString& key)
{
    // Picking the current key again calls nothing and only puts the display back in line with
    // m_value. For another key m_value stays unchanged until refresh() brings the new one.
    if (key == m_value) {
        showValue();
        return;
    }
    if (m_pick)
        m_pick(key);
}

bool QuickPickCell::event(QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) {
            const bool back = key->key() == Qt::Key_Backtab || key->modifiers().testFlag(Qt::ShiftModifier);
            // Nothing is committed first, unlike in the text cell: a choice goes to the callback
            // as soon as it is made.
            if (m_hub)
                m_hub->navigate(m_key, m_field, back ? NavKey::prev : NavKey::next);
            event->accept();
            return true;
        }
    }
    return QComboBox::event(event);
}

// A combo box would change its selection on the arrow keys, so moving through the grid would alter
// data. They navigate instead, with Left and Right swapped in a right-to-left layout; other keys,
// such as those that open the list, stay with QComboBox.
void QuickPickCell::keyPressEvent(QKeyEvent* event)
{
    std::optional<NavKey> nav;
    const bool rtl = layoutRightToLeft(*this);
    switch (event->key()) {
    case Qt::Key_Down:
        nav = NavKey::arrowDown;
        break;
    case Qt::Key_Up:
        nav = NavKey::arrowUp;
        break;
    case Qt::Key_Right:
        nav = rtl ? NavKey::prev : NavKey::next;
        break;
    case Qt::Key_Left:
        nav = rtl ? NavKey::next : NavKey::prev;
        break;
    default:
        break;
    }
    if (!nav) {
        QComboBox::keyPressEvent(event);
        return;
    }
    if (m_hub)
        m_hub->navigate(m_key, m_field, *nav);
    event->accept();
}

void QuickPickCell::focusInEvent(QFocusEvent* event)
{
    QComboBox::focusInEvent(event);
    // The null pointer stands in for the text cell, as there is no typed text to point to here.
    if (m_hub)
        m_hub->focusGained(CellAddress { m_key, m_field }, nullptr);
    QWidget::update();
}

void QuickPickCell::focusOutEvent(QFocusEvent* event)
{
    QComboBox::focusOutEvent(event);
    if (m_hub)
        m_hub->focusLost(nullptr);
    QWidget::update();
}

void QuickPickCell::paintEvent(QPaintEvent*)
{
    const ui::TarlexTheme& theme = ui::themeOf(this);
    // The painter inside paintBox() has ended when this returns; a widget can have only one active
    // painter, so the next one must be created after it.
    paintBox(*this, quickCellDecoration(theme.palette(), m_options.changed, m_options.issue, hasFocus()));
    QPainter painter(this);
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const QRect inner = rect().adjusted(10, 0, -10, 0);
    const int arrow = 10;
    // Keeps the arrow's 10 pixels and a gap of 6 free at the end edge: a cell 200 wide has 180
    // inside the margins and 164 for the text, beyond which it is elided.
    QRect text = inner.adjusted(rtl ? arrow + 6 : 0, 0, rtl ? 0 : -(arrow + 6), 0);
    painter.setFont(theme.text().bodyMedium.font());
    painter.setPen(theme.palette().foreground);
    // The side is already chosen from the direction, and AlignAbsolute keeps Qt from mirroring it
    // a second time.
    painter.drawText(text, Qt::AlignVCenter | (rtl ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignAbsolute,
        painter.fontMetrics().elidedText(currentText(), Qt::ElideRight, text.width()));
    // The drop-down arrow at the end edge.
    const int cx = rtl ? inner.left() + arrow / 2 : inner.right() - arrow / 2;
    const int cy = height() / 2;
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(theme.palette().mutedForeground, 1.5));
    painter.drawPolyline(QPolygonF({ QPointF(cx - 4, cy - 2), QPointF(cx, cy + 2), QPointF(cx + 4, cy - 2) }));
}

void QuickPickCell::showEvent(QShowEvent* event)
{
    QComboBox::showEvent(event);
    if (!m_checked) {
        m_checked = true;
        // Waits for the next turn of the event loop, and is dropped if the cell is destroyed
        // before that. Later requests arrive through the hub's signal, so one check is enough.
        QTimer::singleShot(0, this, &QuickPickCell::onRequest);
    }
}

void QuickPickCell::onRequest()
{
    if (!m_hub || !m_hub->request() || *m_hub->request() != CellAddress { m_key, m_field })
        return;
    m_hub->clearRequest();
    setFocus(Qt::OtherFocusReason);
}

} // namespace tarlex::quick_list
