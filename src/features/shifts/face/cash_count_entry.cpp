/*
 * Shows one tile per currency above a number pad and turns pad and keyboard input into a new text
 * for the selected currency. The data goes round in a circle: an input reaches set(), which hands
 * a changed copy of the texts to the owner, and the owner answers with update(), which rebuilds
 * the tiles. Until that answer comes the tiles keep the old amounts. The selection is an index
 * into the currency list and is the one piece of entry state kept here. Tiles are replaced on
 * every rebuild, while the pad stays unless its extra key has to change.
 */
#include "features/shifts/face/cash_count_entry.h"

#include "core/money/input.h"
#include "features/shifts/face/shift_elements.h"
#include "features/shifts/state/cash_text.h"
#include "features/shifts/state/sales_env.h"
#include "l10n/gen/app_localizations.h"
#include "ui/body_swap.h"
#include "ui/catalogue.h"
#include "ui/controls/money_text.h"
#include "ui/controls/num_pad.h"
#include "ui/kept_place.h"
#include "ui/styled_label.h"
#include "ui/theme_scope.h"

#include <QAbstractButton>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QStackedLayout>
#include <QVBoxLayout>

#include <algorithm>

namespace tarlex::shifts {

namespace {

// One currency's tile: caption, amount (or "Not counted yet"), and the variance once typed.
// It never takes the keyboard focus; the entry keeps it.
class CurrencyTile final : public QAbstractButton {
public:
    // Reads all it shows from the options at construction and keeps no reference to them. A
    // changed amount therefore appears through a new tile, made by CashCountEntry::rebuild().
    CurrencyTile(const CashCountEntryOptions& options, const QString& code, bool selected, QWidget* parent)
        : QAbstractButton(parent)
    {
        setObjectName(QStringLiteral("cash-tile-") + code);
        setFocusPolicy(Qt::NoFocus);
        setCheckable(true);
        setChecked(selected);
        const AppLocalizations texts = ui::catalogueOf(parent);
        const ui::TarlexTheme& theme = ui::themeOf(parent);
        const auto textIt = options.texts.find(code);
        const QString text = textIt == options.texts.end() ? QString() : textIt->second;
        // Stays empty when no expected amounts are given or when they lack this code. The tile
        // then has no expected line, no "not counted" page and no variance line.
        std::optional<int64_t> expected;
        if (options.expected) {
            if (const auto it = options.expected->find(code); it != options.expected->end())
                expected = it->second;
        }
        std::optional<int64_t> difference;
        if (options.differences) {
            if (const auto it = options.differences->find(code); it != options.differences->end())
                difference = it->second;
        }
        // Any text counts as typed, a "0" too: an empty till is a count, an empty text is not.
        const bool typed = !text.isEmpty();
        const ui::TarlexTextStyle muted = theme.text().bodySmall.withColor(theme.palette().mutedForeground);

        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(14, 10, 14, 10);
        column->setSpacing(4);
        auto* head = new QHBoxLayout();
        QLabel* caption
            = ui::plainTextLabel(options.label + QStringLiteral(" · ") + code, theme.text().labelLarge, this);
        caption->setObjectName(QStringLiteral("cash-tile-caption"));
        // The caption's natural width is ignored, so a long label cannot widen the tile; the
        // minimum of 40 below keeps part of it in view.
        caption->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        caption->setMinimumWidth(40);
        head->addWidget(caption, 1);
        column->addLayout(head);
        if (expected) {
            // The expected amount under the caption, so that narrow tiles never cut the code.
            head = new QHBoxLayout();
            head->setSpacing(4);
            head->addWidget(ui::plainTextLabel(texts.shiftsExpected(), muted, this));
            head->addWidget(new ui::MoneyText(
                ui::MoneyTextOptions {
                    .minor = *expected, .currency = code, .size = ui::MoneySize::small, .tone = ui::MoneyTone::muted },
                this));
            head->addStretch(1);
            column->addLayout(head);
        }
        // The tile is as tall before the first key as after it, so that the pad under the tiles
        // stays where the pointer is: the amount and "not counted yet" take one slot, and the
        // variance line's room (with its hint, the tallest it gets) is kept from the start.
        auto* amountSlot = new QWidget(this);
        auto* amountStack = new QStackedLayout(amountSlot);
        auto* amount = new ui::MoneyText(ui::MoneyTextOptions { .minor = cashTextToMinor(text, code),
                                             .currency = code,
                                             .size = ui::MoneySize::title,
                                             .tone = typed ? ui::MoneyTone::normal : ui::MoneyTone::muted },
            amountSlot);
        amount->setObjectName(QStringLiteral("cash-tile-amount"));
        amountStack->addWidget(amount);
        // Without an expected amount there is no "not counted" page, and an empty entry shows its
        // amount in the muted tone instead.
        if (expected) {
            QLabel* none = ui::plainTextLabel(texts.shiftsNotCounted(),
                theme.text().titleMedium.withColor(theme.palette().mutedForeground), amountSlot);
            none->setObjectName(QStringLiteral("cash-tile-not-counted"));
            amountStack->addWidget(none);
            // The first page added to a stack is the current one, so the amount shows unless this
            // line picks the other page.
            if (!typed)
                amountStack->setCurrentWidget(none);
        }
        column->addWidget(amountSlot);
        // A stack counts only its shown page; the pages it hides keep their room, so that the
        // slot is as tall as its tallest page whichever shows.
        ui::keepPlaceWhileHidden(*amount);
        if (QWidget* none = findChild<QWidget*>(QStringLiteral("cash-tile-not-counted")))
            ui::keepPlaceWhileHidden(*none);
        if (expected) {
            auto* varianceSlot = new QWidget(this);
            auto* varianceStack = new QStackedLayout(varianceSlot);
            // The blank page comes first and so is current until there is a variance to show.
            varianceStack->addWidget(new QWidget(varianceSlot));
            // Never shown: it only holds the room, under no name that a look-up would find.
            const bool rounded = options.roundedCurrency == code;
            // The sample difference is 1 minor unit: small, so that in the rounded currency the
            // line carries its rounding hint and the room includes it.
            QWidget* room = varianceLine(varianceSlot, 1, *expected, code, rounded);
            room->setObjectName(QStringLiteral("cash-tile-variance-room"));
            for (QObject* part : room->findChildren<QObject*>())
                part->setObjectName(QString());
            varianceStack->addWidget(room);
            ui::keepPlaceWhileHidden(*room);
            // Both are needed: a difference handed in for a currency without a text is not shown.
            if (typed && difference) {
                QWidget* line = varianceLine(varianceSlot, *difference, *expected, code, rounded);
                ui::keepPlaceWhileHidden(*line);
                varianceStack->addWidget(line);
                varianceStack->setCurrentWidget(line);
            }
            column->addWidget(varianceSlot);
        }
        setAccessibleName(caption->text());
    }

    QSize sizeHint() const override { return layout()->sizeHint(); }
    // Narrow sheets squeeze the tiles: the caption gives way, never the sheet.
    QSize minimumSizeHint() const override { return { 140, layout()->minimumSize().height() }; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const ui::TarlexPalette& palette = ui::paletteOf(this);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        // Drawn one pixel inside the edge on each side, because a pen is centred on its path: the
        // selected tile's pen of 2 reaches 1 outwards and still fits in the widget.
        shape.addRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 12, 12);
        if (isChecked()) {
            QColor tint = palette.primary;
            tint.setAlphaF(0.08);
            painter.fillPath(shape, tint);
            painter.setPen(QPen(palette.primary, 2));
        } else {
            painter.setPen(QPen(palette.border, 1));
        }
        painter.drawPath(shape);
    }
};

} // namespace

CashCountEntry::CashCountEntry(CashCountEntryOptions options, QWidget* parent)
    : QWidget(parent)
    , m_options(std::move(options))
{
    setObjectName(QStringLiteral("cash-count-entry"));
    // The entry itself holds the keyboard focus for its tiles, so typed digits arrive in
    // keyPressEvent() here whichever tile was clicked.
    setFocusPolicy(Qt::StrongFocus);
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(12);
    rebuild();
}

// Takes the owner's new inputs and selects the first currency the old list lacked: from EUR, USD
// to EUR, GBP, USD the selection goes to index 1, GBP. With no newcomer the index stays as it was.
// This name hides QWidget::update(), so a plain repaint request has to name the base class.
void CashCountEntry::update(CashCountEntryOptions options)
{
    const std::vector<QString> old = m_options.currencies;
    m_options = std::move(options);
    for (std::size_t i = 0; i < m_options.currencies.size(); ++i) {
        if (std::find(old.begin(), old.end(), m_options.currencies[i]) == old.end()) {
            m_selected = static_cast<int>(i);
            break;
        }
    }
    rebuild();
}

// An empty code means that nothing is selected, as with an empty currency list. pressKey() and
// set() take it as the sign to do nothing.
QString CashCountEntry::selectedCode() const
{
    if (m_selected < 0 || m_selected >= static_cast<int>(m_options.currencies.size()))
        return {};
    return m_options.currencies[static_cast<std::size_t>(m_selected)];
}

QWidget* CashCountEntry::tile(const QString& code) const
{
    return findChild<QWidget*>(QStringLiteral("cash-tile-") + code);
}

void CashCountEntry::rebuild()
{
    // The list may have become shorter than the index. With an empty list the index is 0 and
    // selectedCode() still returns an empty code.
    if (m_selected >= static_cast<int>(m_options.currencies.size()))
        m_selected = 0;
    if (m_tiles) {
        // A tile's click leads here through select(), so the old tiles can be the very ones whose
        // signal is being handled. Don't replace this with a plain delete.
        ui::retireFromLayout(*m_column, m_tiles);
    }
    m_tiles = new QWidget(this);
    auto* grid = new QGridLayout(m_tiles);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(8);
    const int columns = m_options.currencies.size() > 1 ? 2 : 1;
    for (std::size_t i = 0; i < m_options.currencies.size(); ++i) {
        auto* tile = new CurrencyTile(m_options, m_options.currencies[i], static_cast<int>(i) == m_selected, m_tiles);
        // Each tile remembers its position, which stays right because a new currency list always
        // brings new tiles.
        const int index = static_cast<int>(i);
        connect(tile, &QAbstractButton::clicked, this, [this, index] { select(index); });
        // Fills the grid row by row: with two columns, index 3 lands in row 1, column 1.
        grid->addWidget(tile, index / columns, index % columns);
    }
    // Position 0 keeps the tiles above the pad, which is added at the end of the column.
    m_column->insertWidget(0, m_tiles);
    m_tiles->show();
    rebuildPad();
}

void CashCountEntry::rebuildPad()
{
    // A currency with decimal places gets a decimal key on the pad, one without them gets a double
    // zero.
    const bool decimal = minorUnitsOf(selectedCode()) >= 1;
    // Every key comes back here through update() and rebuild(). Keeping a pad that still fits
    // means the key being pressed is not replaced under the pointer.
    if (m_pad && decimal == m_padDecimal)
        return;
    m_padDecimal = decimal;
    if (m_pad) {
        ui::retireFromLayout(*m_column, m_pad);
    }
    m_pad = new ui::NumPad(ui::NumPadOptions { .onKey = [this](const QString& key) { pressKey(key); },
                               .onBackspace = [this] { backspace(); },
                               .onClear = [this] { clearSelected(); },
                               .extraKey = decimal ? ui::NumPadExtraKey::decimal : ui::NumPadExtraKey::doubleZero },
        this);
    m_pad->setObjectName(QStringLiteral("cash-pad"));
    // The keys keep their left to right order in right to left languages too.
    m_pad->setLayoutDirection(Qt::LeftToRight);
    // Keys keep their height when the tiles above grow: the sheet scrolls instead.
    m_pad->setMinimumHeight(m_pad->sizeHint().height());
    m_column->addWidget(m_pad);
    m_pad->show();
}

// Reports the new text and leaves m_options.texts untouched; the change becomes visible when the
// owner passes it back through update(). The other currencies' texts go along unchanged.
void CashCountEntry::set(const QString& text)
{
    const QString code = selectedCode();
    if (code.isEmpty())
        return;
    CashTexts copy = m_options.texts;
    copy[code] = text;
    if (m_options.onChanged)
        m_options.onChanged(std::move(copy));
}

void CashCountEntry::pressKey(const QString& key)
{
    const QString code = selectedCode();
    if (code.isEmpty())
        return;
    const auto it = m_options.texts.find(code);
    const QString text = it == m_options.texts.end() ? QString() : it->second;
    // No value means that the key does not fit the text, given the currency's decimal places. The
    // text then stays and the owner hears nothing.
    if (const std::optional<QString> next = appendCashKey(text, key, minorUnitsOf(code)))
        set(*next);
}

void CashCountEntry::backspace()
{
    // A currency without a text is treated as an empty one. With nothing selected, set() drops the
    // result.
    const auto it = m_options.texts.find(selectedCode());
    set(backspaceCash(it == m_options.texts.end() ? QString() : it->second));
}

// Stores an empty text and does not remove the entry, so readers have to treat an empty text and a
// missing one alike.
void CashCountEntry::clearSelected()
{
    set(QString());
}

void CashCountEntry::select(int index)
{
    // A repeated or out of range choice is dropped before the costly rebuild.
    if (index < 0 || index >= static_cast<int>(m_options.currencies.size()) || index == m_selected)
        return;
    m_selected = index;
    // The rebuild moves the highlight and also swaps the pad if the newly selected currency needs
    // the other extra key.
    rebuild();
}

// Goes round at both ends. The remainder of a negative number is negative in C++, so the count is
// added and the remainder taken again: with 3 currencies, from index 0 by -1, it is -1, then 2.
// The count must not be 0, which keyPressEvent() ensures by asking for two currencies.
void CashCountEntry::move(int step)
{
    const int count = static_cast<int>(m_options.currencies.size());
    select(((m_selected + step) % count + count) % count);
}

bool CashCountEntry::event(QEvent* event)
{
    // Tab moves between currencies before Qt takes it for the focus chain.
    if (event->type() == QEvent::KeyPress && m_options.currencies.size() >= 2) {
        auto* key = static_cast<QKeyEvent*>(event);
        // With a single currency this branch is not reached, and Tab moves the focus on as usual.
        if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) {
            keyPressEvent(key);
            return true;
        }
    }
    return QWidget::event(event);
}

void CashCountEntry::keyPressEvent(QKeyEvent* event)
{
    const int count = static_cast<int>(m_options.currencies.size());
    const bool shift = event->modifiers().testFlag(Qt::ShiftModifier);
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // The key is accepted even without a submit callback, so Return here does not travel on to
        // a parent widget.
        if (m_options.onSubmit)
            m_options.onSubmit();
        event->accept();
        return;
    case Qt::Key_Backspace:
        backspace();
        event->accept();
        return;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Down:
    case Qt::Key_Up:
        // Leaves the switch for the base class at the end, which lets the parent have the key.
        if (count < 2)
            break;
        // Shift turns every one of these keys backwards, Down included. The condition takes in all
        // three tests before the choice between -1 and 1.
        move(event->key() == Qt::Key_Up || event->key() == Qt::Key_Backtab || shift ? -1 : 1);
        event->accept();
        return;
    default: {
        // An Arabic or Persian keyboard's digits count as the digits they are.
        const QString text = normalizeDigits(event->text());
        // The length is tested first, because keys such as Shift carry no text and text[0] would
        // then read past the end.
        const bool digit = text.size() == 1 && text[0] >= QLatin1Char('0') && text[0] <= QLatin1Char('9');
        if (digit || text == QStringLiteral(".") || text == QStringLiteral(",")) {
            pressKey(text);
            event->accept();
            return;
        }
        break;
    }
    }
    QWidget::keyPressEvent(event);
}

void CashCountEntry::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Takes the focus on the first show and not on later ones, so that showing the entry again
    // does not pull the focus from another field.
    if (!m_focused) {
        m_focused = true;
        setFocus(Qt::OtherFocusReason);
    }
}

} // namespace tarlex::shifts
