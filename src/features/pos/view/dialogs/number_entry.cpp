/*
 * Keeps the text typed into a keypad entry and redraws what depends on it. Pad and keyboard keys
 * meet in key(), which asks the append rule from the options for the next text. An edit then goes
 * through restore(), which stores the text with its fresh mark, refreshes the parts and the submit
 * button, and reports the change. The free functions convert between typed decimals and whole
 * thousandths, so that quantities travel as integers. With a burst guard, the state from before a
 * burst of keys is kept so that a scan can be undone.
 */
#include "features/pos/view/dialogs/number_entry.h"

#include "core/money/js_math.h"
#include "platform/scanner/key_burst_guard.h"
#include "ui/controls/app_button.h"
#include "ui/theme_scope.h"

#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QRegularExpression>
#include <QTimer>
#include <QVBoxLayout>

namespace tarlex::pos {

namespace {

constexpr int kEntryBoxRadius = 12;
constexpr int kEntryKeyHeight = 56;
constexpr int kMaxWholeDigitsChars = 7;

const QRegularExpression& entryLeadingZeros()
{
    // The lookahead spares the last zero: "007" becomes "7" and "00" becomes "0", while "0.5"
    // stays as it is because a point follows its zero.
    static const QRegularExpression zeros(QStringLiteral("^0+(?=[0-9])"));
    return zeros;
}

// The framed value area; its border tells whether the next key replaces the value.
class NumberEntryBox final : public QWidget {
public:
    explicit NumberEntryBox(QWidget* parent)
        : QWidget(parent)
    {
        setObjectName(QStringLiteral("number-entry-display"));
    }
    void setFresh(bool fresh)
    {
        if (fresh != m_fresh) {
            m_fresh = fresh;
            update();
        }
    }
    bool fresh() const { return m_fresh; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const ui::TarlexPalette& p = ui::paletteOf(this);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        // The outline is up to two pixels wide and centred on the path, so the inset of one keeps
        // it inside the widget.
        shape.addRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), kEntryBoxRadius, kEntryBoxRadius);
        painter.fillPath(shape, p.tint(p.foreground, 0.03));
        // The primary colour marks a value that the next key replaces.
        painter.setPen(QPen(m_fresh ? p.primary : p.border, m_fresh ? 2 : 1));
        painter.drawPath(shape);
    }

private:
    bool m_fresh = false;
};

} // namespace

QString westernKey(const QString& key)
{
    if (key.size() != 1) {
        return key;
    }
    const char16_t c = key.at(0).unicode();
    if (c >= 0x0660 && c <= 0x0669) {
        // The distance from the block's own zero carries over: 0x0665 less 0x0660 is 5, which
        // gives "5".
        return QString(QChar(u'0' + (c - 0x0660)));
    }
    if (c >= 0x06F0 && c <= 0x06F9) {
        return QString(QChar(u'0' + (c - 0x06F0)));
    }
    if (c == u',' || c == 0x066B || c == 0x060C) {
        return QStringLiteral(".");
    }
    return key;
}

QString decimalTextOf(int64_t milli)
{
    const bool negative = milli < 0;
    // Negated as an unsigned number because the smallest int64_t has no positive counterpart in
    // the signed type.
    const uint64_t magnitude = negative ? 0 - static_cast<uint64_t>(milli) : static_cast<uint64_t>(milli);
    QString text = QString::number(magnitude / 1000);
    if (const uint64_t rest = magnitude % 1000; rest != 0) {
        // The padding keeps the place value: 1050 leaves a rest of 50, padded to "050" and trimmed
        // to "05", so the text is "1.05". The rest is not zero, so the trimming stops at a digit.
        QString fraction = QStringLiteral("%1").arg(rest, 3, 10, QLatin1Char('0'));
        while (fraction.endsWith(QLatin1Char('0'))) {
            fraction.chop(1);
        }
        text += QLatin1Char('.') + fraction;
    }
    return negative ? QLatin1Char('-') + text : text;
}

std::optional<int64_t> decimalMilliOf(const QString& text)
{
    const QString clean = text.trimmed();
    static const QRegularExpression shape(
        QRegularExpression::anchoredPattern(QStringLiteral("([0-9]{0,4})(?:\\.([0-9]{0,3}))?")));
    const QRegularExpressionMatch match = shape.match(clean);
    // Both halves of the pattern are optional, so the empty text and a lone point match it and
    // have to be refused here.
    if (!match.hasMatch() || clean.isEmpty() || clean == QLatin1String(".")) {
        return std::nullopt;
    }
    const int64_t whole = match.captured(1).isEmpty() ? 0 : match.captured(1).toLongLong();
    QString fraction = match.captured(2);
    // Filled up on the right to read as thousandths: for "2.5" the "5" becomes "500", and 2 * 1000
    // + 500 is 2500, with no floating point involved.
    while (fraction.size() < 3) {
        fraction += QLatin1Char('0');
    }
    return whole * 1000 + fraction.toLongLong();
}

int64_t runningTotalMinor(int64_t unitPriceMinor, int64_t milli)
{
    // Multiplied before dividing, so the fraction appears only once, just before rounding: 199 for
    // 1250 thousandths is 248750 / 1000, or 248.75, which rounds to 249.
    return jsRound(static_cast<double>(unitPriceMinor) * static_cast<double>(milli) / 1000.0);
}

std::optional<QString> appendDecimal(const QString& text, const QString& rawKey)
{
    const QString key = westernKey(rawKey);
    static const QRegularExpression single(QRegularExpression::anchoredPattern(QStringLiteral("[0-9.]")));
    // The pattern takes one character, so the "00" key is refused here.
    if (!single.match(key).hasMatch()) {
        return std::nullopt;
    }
    QString next;
    if (key == QLatin1String(".")) {
        if (text.contains(QLatin1Char('.'))) {
            return std::nullopt;
        }
        next = text.isEmpty() ? QStringLiteral("0.") : text + key;
    } else {
        // Typing "5" after "0" gives "05" and then "5"; a second "0" after "0" leaves a single
        // "0".
        next = text + key;
        next.remove(entryLeadingZeros());
    }
    const qsizetype point = next.indexOf(QLatin1Char('.'));
    const qsizetype whole = point < 0 ? next.size() : point;
    const qsizetype decimals = point < 0 ? 0 : next.size() - point - 1;
    // These are the limits decimalMilliOf reads, so a text accepted here does not become
    // unreadable there. "1234" refuses a further digit but still takes a point.
    if (whole > 4 || decimals > 3) {
        return std::nullopt;
    }
    return next;
}

std::optional<QString> NumberEntry::appendDigits(const QString& text, const QString& key)
{
    if (key == QLatin1String(".")) {
        return std::nullopt;
    }
    QString next = text + key;
    next.remove(entryLeadingZeros());
    // Measured once the leading zeros are gone. "123456" with the key "00" would make eight
    // characters, so the whole key is refused and not half of it taken.
    if (next.size() > kMaxWholeDigitsChars) {
        return std::nullopt;
    }
    return next;
}

// The text and the fresh mark are read from m_options, not from the parameter that was moved away,
// which relies on m_options being declared before them. An initial text that is not empty starts
// fresh; an empty one does not.
NumberEntry::NumberEntry(NumberEntryOptions options, QWidget* parent)
    : QWidget(parent)
    , m_options(std::move(options))
    , m_text(m_options.initial)
    , m_fresh(!m_options.initial.isEmpty())
{
    setObjectName(QStringLiteral("number-entry"));
    setFocusPolicy(Qt::StrongFocus);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);

    auto* box = new NumberEntryBox(this);
    m_box = box;
    auto* boxLayout = new QVBoxLayout(box);
    boxLayout->setContentsMargins(16, 12, 16, 12);
    if (m_options.display) {
        m_display = m_options.display(*box);
        if (m_display.widget) {
            boxLayout->addWidget(m_display.widget);
        }
    }
    column->addWidget(box);

    if (m_options.middle) {
        // The setter works like an edit: it ends the fresh state, redraws and reports. The part
        // may call it only once the entry is built, because refresh() needs the submit button
        // created further down.
        m_middle = m_options.middle(*this, [this](const QString& text) { set(text); });
        if (m_middle.widget) {
            column->addWidget(m_middle.widget);
        }
    }

    m_pad = new ui::NumPad({ .onKey = [this](const QString& k) { key(k); },
                               .onBackspace = [this] { back(); },
                               .onClear = [this] { clear(); },
                               .extraKey = m_options.extraKey,
                               .keyHeight = kEntryKeyHeight },
        this);
    column->addWidget(m_pad);

    if (m_options.footer) {
        m_footer = m_options.footer(*this);
        if (m_footer.widget) {
            column->addWidget(m_footer.widget);
        }
    }

    m_submit
        = new ui::AppButton({ .label = m_options.submitLabel, .size = ui::AppButtonSize::pos, .expand = true }, this);
    m_submit->setObjectName(QStringLiteral("number-entry-submit"));
    // The keyboard stays with the entry, so that typed digits keep reaching it.
    m_submit->setFocusPolicy(Qt::NoFocus);
    column->addWidget(m_submit);
    // Comes last because it touches the box, the parts and the submit button. It draws the initial
    // text without calling onChanged.
    refresh();
}

void NumberEntry::key(const QString& key)
{
    const QString base = m_fresh ? QString() : m_text;
    // A fresh value counts as empty, so "5" typed over an initial "12" gives "5" and not "125". A
    // refused key changes nothing, the fresh mark included.
    const std::optional<QString> next = m_options.append ? m_options.append(base, key) : std::nullopt;
    if (next) {
        set(*next);
    }
}

void NumberEntry::back()
{
    // A fresh value is erased whole, since it was not typed digit by digit. On an empty text
    // nothing happens and no change is reported.
    if (m_fresh) {
        set(QString());
    } else if (!m_text.isEmpty()) {
        set(m_text.left(m_text.size() - 1));
    }
}

void NumberEntry::clear()
{
    set(QString());
}

void NumberEntry::submit()
{
    // Checked again here because Enter comes straight to this method, without passing through the
    // button's handler.
    if (valid() && m_options.onSubmit) {
        m_options.onSubmit(m_text);
    }
}

void NumberEntry::setText(const QString& text)
{
    set(text);
}

void NumberEntry::set(const QString& text)
{
    restore(text, false);
}

void NumberEntry::restore(const QString& text, bool fresh)
{
    m_text = text;
    m_fresh = fresh;
    // Redrawn before the report, so that a listener finds the parts already showing the new text.
    refresh();
    if (m_options.onChanged) {
        m_options.onChanged(m_text);
    }
}

void NumberEntry::refresh()
{
    // The cast holds because the constructor alone sets m_box, and to this type.
    static_cast<NumberEntryBox*>(m_box)->setFresh(m_fresh);
    for (const NumberEntryPart* part : { &m_display, &m_middle, &m_footer }) {
        if (part->update) {
            part->update(m_text);
        }
    }
    // Validity can change with each edit, so the handler is given or withdrawn on every refresh.
    if (valid()) {
        m_submit->setOnPressed([this] { submit(); });
    } else {
        m_submit->setOnPressed({});
    }
}

bool NumberEntry::valid() const
{
    // Without a check in the options, any text may be submitted, the empty one too.
    return !m_options.isValid || m_options.isValid(m_text);
}

void NumberEntry::dropScan()
{
    // Restores the fresh mark along with the text, so an untouched "12" that a scan overwrote is
    // again replaced by the next key. Nothing is restored or reported when the burst changed
    // nothing.
    if (m_beforeBurst && (m_beforeBurst->text != m_text || m_beforeBurst->fresh != m_fresh)) {
        restore(m_beforeBurst->text, m_beforeBurst->fresh);
    }
    if (m_options.onScanIgnored) {
        m_options.onScanIgnored();
    }
}

void NumberEntry::keyPressEvent(QKeyEvent* event)
{
    if (m_options.burstGuard) {
        switch (m_options.burstGuard->feed(*event)) {
        case scanner::KeyBurst::start:
            // Taken before this key is applied, because the key itself goes on to the normal
            // handling below.
            m_beforeBurst = Snapshot { m_text, m_fresh };
            break;
        case scanner::KeyBurst::scan:
        // Earlier keys of the scan have already edited the text, so they are rolled back. The
        // present key is swallowed, and with it the scanner's Enter, which would otherwise submit.
        case scanner::KeyBurst::scanEnter:
            dropScan();
            event->accept();
            return;
        case scanner::KeyBurst::drop:
            event->accept();
            return;
        // These keys are handled as usual. Should fast ones turn out to be a scan, the snapshot
        // undoes them.
        case scanner::KeyBurst::fast:
        case scanner::KeyBurst::enter:
        case scanner::KeyBurst::other:
            break;
        }
    }
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // Taken even when the value is not valid, so that it never reaches the screen behind.
        submit();
        event->accept();
        return;
    }
    if (event->key() == Qt::Key_Backspace) {
        back();
        event->accept();
        return;
    }
    const QString typed = westernKey(event->text());
    static const QRegularExpression padKey(QRegularExpression::anchoredPattern(QStringLiteral("[0-9.]")));
    // Keys without text, such as arrows and modifiers, go on to the base class. A digit or point
    // counts as handled even when the append rule refuses it.
    if (!typed.isEmpty() && padKey.match(typed).hasMatch()) {
        key(typed);
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void NumberEntry::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Only the first showing asks for the focus; later ones leave it where it is.
    if (!m_focused) {
        m_focused = true;
        // After the turn: the sheet that shows the entry takes the focus once it is built.
        QTimer::singleShot(0, this, [this] { setFocus(Qt::OtherFocusReason); });
    }
}

} // namespace tarlex::pos
