/*
 * Builds a keypad as a grid of buttons and hands each press to the owner's callbacks.
 * NumPad::build() makes the whole grid from the stored options, and runs again when an enabled
 * flag changes, because a key's callbacks are fixed when it is made. An empty tap callback is what
 * makes a key disabled. PadKey tells a tap from a hold with a one-shot timer and a flag that
 * swallows the click ending a hold.
 */
#include "ui/controls/num_pad.h"

#include "ui/body_swap.h"
#include "ui/catalogue.h"
#include "ui/fonts.h"
#include "ui/kit_icons.h"
#include "ui/theme_scope.h"

#include <QGridLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>

namespace tarlex::ui {

PadKey::PadKey(Look look, int height, std::function<void()> onTap, std::function<void()> onLongPress, QWidget* parent)
    : QAbstractButton(parent)
    , m_look(std::move(look))
    , m_onTap(std::move(onTap))
    , m_onLongPress(std::move(onLongPress))
{
    setFocusPolicy(Qt::NoFocus);
    setFixedHeight(height);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setMinimumWidth(40);
    setAccessibleName(m_look.label.isEmpty() ? m_look.text : m_look.label);
    // There is no separate enabled argument: build() disables a key by giving it no tap callback.
    setEnabled(static_cast<bool>(m_onTap));
    setAutoRepeat(false);
    connect(this, &QAbstractButton::clicked, this, [this] {
        // Letting go after a hold still emits clicked. Without this check, holding backspace would
        // clear the text and then also send a backspace.
        if (m_held) {
            return;
        }
        if (m_onTap) {
            m_onTap();
        }
    });
    // The timer exists only for keys with a hold action, so m_hold is null on the others and the
    // mouse handlers test it.
    if (m_onLongPress) {
        m_hold = new QTimer(this);
        m_hold->setSingleShot(true);
        m_hold->setInterval(500);
        connect(m_hold, &QTimer::timeout, this, [this] {
            m_held = true;
            m_onLongPress();
        });
    }
}

void PadKey::mousePressEvent(QMouseEvent* event)
{
    m_held = false;
    if (m_hold && isEnabled()) {
        m_hold->start();
    }
    QAbstractButton::mousePressEvent(event);
}

void PadKey::mouseReleaseEvent(QMouseEvent* event)
{
    if (m_hold) {
        m_hold->stop();
    }
    // The base class emits clicked from inside this call, so m_held may be cleared only after it;
    // cleared earlier, the click after a hold would count as a tap.
    QAbstractButton::mouseReleaseEvent(event);
    m_held = false;
}

// In a light theme plain keys share the muted fill of backspace; otherwise they use the secondary
// colour and backspace stands apart. A disabled primary key falls back to muted.
QColor PadKey::fillColor() const
{
    const TarlexPalette& p = paletteOf(this);
    if (m_look.primary) {
        return isEnabled() ? p.primary : p.muted;
    }
    if (m_look.muted) {
        return p.muted;
    }
    return p.isLight() ? p.muted : p.secondary;
}

QColor PadKey::contentColor() const
{
    const TarlexPalette& p = paletteOf(this);
    if (!isEnabled()) {
        return p.mutedForeground;
    }
    return m_look.primary ? p.primaryForeground : p.foreground;
}

void PadKey::paintEvent(QPaintEvent*)
{
    const TarlexTheme& theme = themeOf(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), 6, 6);
    painter.fillPath(shape, fillColor());
    if (isDown()) {
        painter.fillPath(shape, withAlpha(theme.palette().foreground, 0.12));
    }
    painter.setPen(contentColor());
    if (m_look.icon) {
        painter.setFont(iconFont(24));
        painter.drawText(rect(), Qt::AlignCenter, iconText(*m_look.icon));
    } else {
        TarlexTextStyle style = theme.data().numeric.withSize(24).withWeight(600);
        style.height = 1.2;
        painter.setFont(style.font());
        painter.drawText(rect(), Qt::AlignCenter, m_look.text);
    }
}

NumPad::NumPad(NumPadOptions options, QWidget* parent)
    : QWidget(parent)
    , m_options(std::move(options))
{
    setObjectName(QStringLiteral("numpad"));
    // Digits read 1, 2, 3 from the left and backspace stays at the bottom right in every language.
    setLayoutDirection(Qt::LeftToRight);
    setFocusPolicy(Qt::NoFocus);
    build();
}

// Replaces the keys, so a pointer taken from key() before a change no longer refers to a key in
// use. Setting the present value again keeps them.
void NumPad::setEnabledPad(bool enabled)
{
    if (enabled != m_options.enabled) {
        m_options.enabled = enabled;
        build();
    }
}

// Only the submit key heeds this flag; the other extra keys follow the pad's own enabled state.
void NumPad::setExtraEnabled(bool enabled)
{
    if (enabled != m_extraEnabled) {
        m_extraEnabled = enabled;
        build();
    }
}

PadKey* NumPad::key(const QString& name) const
{
    return findChild<PadKey*>(name, Qt::FindDirectChildrenOnly);
}

// Gives four rows of three. The cast relies on build() having installed a grid, which the
// constructor sees to.
QList<QList<QWidget*>> NumPad::rows() const
{
    auto* grid = static_cast<QGridLayout*>(layout());
    QList<QList<QWidget*>> rows;
    for (int r = 0; r < grid->rowCount(); ++r) {
        QList<QWidget*> row;
        for (int c = 0; c < grid->columnCount(); ++c) {
            QLayoutItem* item = grid->itemAtPosition(r, c);
            row << (item ? item->widget() : nullptr);
        }
        rows << row;
    }
    return rows;
}

void NumPad::build()
{
    // The old keys are retired first because the new ones take the same object names, by which
    // key() finds them.
    retireChildren(*this, Retire::nameless);
    // A widget holds one layout at a time, so the old grid must go before the new one is attached.
    // On the first call this deletes null, which does nothing.
    delete layout();
    const AppLocalizations texts = catalogueOf(this);
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(8);
    const bool on = m_options.enabled;
    const int h = m_options.keyHeight;
    auto digit = [&](const QString& d, int row, int column) {
        std::function<void()> tap;
        // When the pad is off or nobody listens, tap stays empty and the key comes out disabled.
        if (on && m_options.onKey) {
            tap = [this, d] { m_options.onKey(d); };
        }
        auto* key = new PadKey({ .text = d }, h, tap, {}, this);
        key->setObjectName(QStringLiteral("numpad-") + d);
        grid->addWidget(key, row, column);
    };
    for (int i = 1; i <= 9; ++i) {
        // Counting from zero gives the cell: 6 becomes 5, so row 5 / 3 = 1 and column 5 % 3 = 2,
        // the right end of the second row.
        digit(QString::number(i), (i - 1) / 3, (i - 1) % 3);
    }
    std::function<void()> extraTap;
    PadKey::Look extra;
    switch (m_options.extraKey) {
    case NumPadExtraKey::doubleZero:
        extra = { .text = QStringLiteral("00") };
        if (on && m_options.onKey) {
            extraTap = [this] { m_options.onKey(QStringLiteral("00")); };
        }
        break;
    case NumPadExtraKey::decimal:
        extra = { .text = QStringLiteral("."), .label = texts.uiNumPadDecimal() };
        if (on && m_options.onKey) {
            extraTap = [this] { m_options.onKey(QStringLiteral(".")); };
        }
        break;
    case NumPadExtraKey::submit:
        extra = { .icon = icons::check.codePoint, .label = texts.commonConfirm(), .primary = true };
        if (on && m_extraEnabled && m_options.onExtra) {
            extraTap = m_options.onExtra;
        }
        break;
    case NumPadExtraKey::none:
        break;
    }
    if (m_options.extraKey == NumPadExtraKey::none) {
        // A plain widget of key height fills the cell. rows() returns it like a key, while
        // key("numpad-extra") finds nothing.
        auto* empty = new QWidget(this);
        empty->setFixedHeight(h);
        empty->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        grid->addWidget(empty, 3, 0);
    } else {
        auto* key = new PadKey(extra, h, extraTap, {}, this);
        key->setObjectName(QStringLiteral("numpad-extra"));
        grid->addWidget(key, 3, 0);
    }
    digit(QStringLiteral("0"), 3, 1);
    std::function<void()> back;
    std::function<void()> clear;
    if (on) {
        back = m_options.onBackspace;
        clear = m_options.onClear;
    }
    // On an enabled pad without onBackspace, a tap that does nothing keeps the key enabled, so
    // holding it can still clear. On a disabled pad both callbacks are empty.
    auto* backspace
        = new PadKey({ .icon = icons::backspace.codePoint, .label = texts.uiNumPadBackspace(), .muted = true }, h,
            back ? back : (on ? std::function<void()>([] {}) : std::function<void()>()), clear, this);
    backspace->setObjectName(QStringLiteral("numpad-backspace"));
    grid->addWidget(backspace, 3, 2);
    for (int c = 0; c < 3; ++c) {
        grid->setColumnStretch(c, 1);
    }
}

} // namespace tarlex::ui
