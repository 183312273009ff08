/*
 * Runs a date field of three segments that is typed into or filled from the calendar. m_s holds
 * the state of the typing: keys, taps and picks pass through the date_segments functions, which
 * return a new state, and set() stores it, redraws the field and writes its text to the
 * controller. Changes made to the controller elsewhere come back through fromController().
 * refresh() draws the segments, the note and the frame from m_s, the focus and the current error.
 */
#include "ui/forms/date_field.h"

#include "ui/catalogue.h"
#include "ui/fonts.h"
#include "ui/forms/calendar.h"
#include "ui/forms/field_note.h"
#include "ui/forms/text_controller.h"
#include "ui/kit_icons.h"
#include "ui/theme_scope.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

namespace tarlex::ui {

namespace ds = date_segments;

namespace {

// No value sends the key on to the character branch of keyPressEvent(), so the keys listed here
// are never taken as typed text.
std::optional<ds::DateKey> dateKeyOf(int key)
{
    switch (key) {
    case Qt::Key_Up:
        return ds::DateKey::up;
    case Qt::Key_Down:
        return ds::DateKey::down;
    case Qt::Key_Left:
        return ds::DateKey::left;
    case Qt::Key_Right:
        return ds::DateKey::right;
    case Qt::Key_PageUp:
        return ds::DateKey::pageUp;
    case Qt::Key_PageDown:
        return ds::DateKey::pageDown;
    case Qt::Key_Home:
        return ds::DateKey::home;
    case Qt::Key_End:
        return ds::DateKey::end;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return ds::DateKey::enter;
    case Qt::Key_Backspace:
        return ds::DateKey::backspace;
    case Qt::Key_Delete:
        return ds::DateKey::deleteKey;
    default:
        return std::nullopt;
    }
}

// The character of a key that arrives without one (digit, keypad and separator keys).
QString charOf(int key)
{
    // Qt numbers the digit keys in a row from Key_0, so Key_7 gives '0' + 7, the character 7.
    if (key >= Qt::Key_0 && key <= Qt::Key_9) {
        return QString(QChar(u'0' + (key - Qt::Key_0)));
    }
    switch (key) {
    case Qt::Key_Slash:
        return QStringLiteral("/");
    case Qt::Key_Period:
        return QStringLiteral(".");
    case Qt::Key_Minus:
        return QStringLiteral("-");
    default:
        // An empty text tells keyPressEvent() that the key brings no character, and it passes the
        // event on.
        return {};
    }
}

bool desktopPlatform()
{
#if defined(Q_OS_WIN) || defined(Q_OS_MACOS) || defined(Q_OS_LINUX)
    return true;
#else
    return false;
#endif
}

QLabel* plain(const TarlexTextStyle& style, QWidget* parent)
{
    auto* label = new QLabel(parent);
    // By default a QLabel guesses the format, and a text that looks like HTML would be drawn as
    // markup.
    label->setTextFormat(Qt::PlainText);
    label->setFont(style.font());
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, style.color);
    label->setPalette(palette);
    return label;
}

} // namespace

KDateField::KDateField(KDateFieldOptions options, QWidget* parent)
    : QWidget(parent)
    , m_options(std::move(options))
{
    const TarlexTheme& theme = themeOf(parent);
    const TarlexPalette& p = theme.palette();
    const AppLocalizations texts = catalogueOf(parent);
    setFocusPolicy(Qt::StrongFocus);
    setObjectName(QStringLiteral("KDateField"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    QLabel* label = plain(theme.text().labelMedium.withWeight(600).withColor(p.foreground), this);
    label->setText(m_options.label + u' ' + texts.commonOptional());
    column->addWidget(label);
    column->addSpacing(8);

    m_frame = new QWidget(this);
    m_frame->setObjectName(QStringLiteral("date-frame"));
    // A plain QWidget paints the background and border of a style sheet only with this attribute,
    // and refresh() draws the frame that way.
    m_frame->setAttribute(Qt::WA_StyledBackground);
    m_frame->setMinimumHeight(48);
    auto* row = new QHBoxLayout(m_frame);
    row->setContentsMargins(8, 4, 4, 4);
    row->setSpacing(0);
    static constexpr const char* names[] = { "date-day", "date-month", "date-year" };
    const QString accessible[] = { texts.dateFieldDay(), texts.dateFieldMonth(), texts.dateFieldYear() };
    for (int i = 0; i < 3; ++i) {
        if (i > 0) {
            QLabel* dot = plain(theme.text().bodyLarge.withColor(p.mutedForeground), m_frame);
            dot->setText(QStringLiteral("."));
            row->addWidget(dot);
        }
        m_segments[i] = plain(theme.data().numeric, m_frame);
        m_segments[i]->setObjectName(QString::fromLatin1(names[i]));
        m_segments[i]->setAlignment(Qt::AlignCenter);
        m_segments[i]->setMinimumWidth(i == 2 ? 44 : 28);
        m_segments[i]->setContentsMargins(4, 2, 4, 2);
        m_segments[i]->setAccessibleName(accessible[i]);
        // The filter sees a press on a label first and knows from it which segment was hit.
        m_segments[i]->installEventFilter(this);
        row->addWidget(m_segments[i]);
    }
    row->addStretch(1);
    m_calendarButton = new QToolButton(m_frame);
    m_calendarButton->setObjectName(QStringLiteral("date-calendar"));
    m_calendarButton->setText(iconText(icons::calendar.codePoint));
    m_calendarButton->setFont(iconFont(20));
    m_calendarButton->setToolTip(texts.dateFieldOpenCalendar());
    m_calendarButton->setAccessibleName(texts.dateFieldOpenCalendar());
    // If the button took the focus, the field would lose it at the click, and focusOutEvent()
    // would commit and validate before the calendar is open.
    m_calendarButton->setFocusPolicy(Qt::NoFocus);
    m_calendarButton->setAutoRaise(true);
    m_calendarButton->setMinimumSize(40, 40);
    connect(m_calendarButton, &QToolButton::clicked, this, &KDateField::openCalendar);
    row->addWidget(m_calendarButton);
    column->addWidget(m_frame);

    QLabel* helper = plain(theme.text().bodySmall.withColor(p.mutedForeground), this);
    helper->setText(m_options.helperText);
    helper->setWordWrap(true);
    QLabel* error = plain(theme.text().bodySmall.withColor(p.dangerForeground), this);
    error->setObjectName(QStringLiteral("field-error"));
    error->setWordWrap(true);
    m_note = new FieldNote(*helper, *error, !m_options.helperText.isEmpty(), this);
    column->addWidget(m_note);
    // A day that does not read as one is said as the focus leaves: its line is there before,
    // so that what lies below stays under the pointer.
    if (m_options.validator) {
        m_note->keepErrorLine();
    }
    setAccessibleName(m_options.label);
    // Stands last because it ends in refresh(), which uses the segments, the frame and m_note made
    // above.
    setController(m_options.controller);
}

// May be called again with another controller or with null. The state is read anew from the
// controller's text, or from an empty text when there is none, so typing not yet written is
// dropped.
void KDateField::setController(TextController* controller)
{
    if (m_controller) {
        // Without this, later changes of the old controller would still reach fromController().
        disconnect(m_controller, nullptr, this, nullptr);
    }
    m_controller = controller;
    m_s = ds::fromValue(m_controller ? m_controller->text() : QString());
    if (m_controller) {
        connect(m_controller, &TextController::textChanged, this, &KDateField::fromController);
    }
    refresh();
}

// Gives the text as drawn, so an empty segment answers with its placeholder.
QString KDateField::segmentText(int index) const
{
    return m_segments[index]->text();
}

// An error given in the options goes before the validator's message and hides it.
QString KDateField::errorShown() const
{
    return m_options.errorText.isEmpty() ? m_validationError : m_options.errorText;
}

// Judges the controller's text, or an empty text without a controller; no message from the
// validator means valid. The result speaks for the validator alone: an errorText from the options
// is shown but does not turn it false.
bool KDateField::validate()
{
    m_validationError.clear();
    if (m_options.validator) {
        m_validationError = m_options.validator(m_controller ? m_controller->text() : QString()).value_or(QString());
    }
    refresh();
    return m_validationError.isEmpty();
}

void KDateField::set(const ds::DateSegState& state)
{
    m_s = state;
    refresh();
    const QString text = ds::toValue(state);
    // A state that stands for the same text ends here, with no write, no validation and no
    // onChanged. The same holds for a field without a controller.
    if (!m_controller || text == m_controller->text()) {
        return;
    }
    // The write comes back as textChanged, and the flag makes fromController() ignore this echo.
    m_writing = true;
    m_controller->setText(text);
    m_writing = false;
    // A message already shown is judged again at each change, so that it goes away once the value
    // is right. A field without one is not judged while it is being typed in.
    if (!m_validationError.isEmpty()) {
        validate();
    }
    // Called after the controller has the new text, so that the callback finds both in step.
    if (m_options.onChanged) {
        m_options.onChanged(text);
    }
}

void KDateField::fromController()
{
    if (m_writing || !m_controller) {
        return;
    }
    // When the state already stands for this text it is kept as it is, active segment and typing
    // buffer included.
    if (m_controller->text() != ds::toValue(m_s)) {
        m_s = ds::fromValue(m_controller->text());
        refresh();
    }
}

// Reads m_s and the controller's side without changing either, so the focus handlers and set() can
// call it freely, even twice in a row.
void KDateField::refresh()
{
    const TarlexTheme& theme = themeOf(this);
    const TarlexPalette& p = theme.palette();
    const AppLocalizations texts = catalogueOf(this);
    const QString values[] = { m_s.d, m_s.m, m_s.y };
    const QString placeholders[]
        = { texts.dateFieldDayShort(), texts.dateFieldMonthShort(), texts.dateFieldYearShort() };
    const bool focused = hasFocus();
    for (int i = 0; i < 3; ++i) {
        const bool empty = values[i].isEmpty();
        m_segments[i]->setText(empty ? placeholders[i] : values[i]);
        m_segments[i]->setFont(empty ? theme.text().bodyLarge.font() : theme.data().numeric.font());
        const QColor color = empty ? p.mutedForeground : p.foreground;
        // The tint marks where the next key goes, so it needs the focus as well as the active
        // segment. HexArgb keeps the alpha, which the default colour name would drop.
        const QString fill = focused && m_s.active == i ? withAlpha(p.primary, 0.15).name(QColor::HexArgb)
                                                        : QStringLiteral("transparent");
        m_segments[i]->setStyleSheet(
            QStringLiteral("QLabel { color: %1; background: %2; border-radius: 6px; }").arg(color.name(), fill));
    }
    const QString error = errorShown();
    m_note->setError(error);
    const FieldOutline outline = theme.components().fieldOutline(true, focused, !error.isEmpty());
    // The selector names the frame, or the border would also be drawn around the labels and the
    // button inside it.
    m_frame->setStyleSheet(
        QStringLiteral("#date-frame { background: %1; border: %2px solid %3; border-radius: %4px; }")
            .arg(theme.components().fieldFill().name(QColor::HexArgb), QString::number(outline.width),
                outline.side.name(QColor::HexArgb), QString::number(outline.radius)));
}

void KDateField::keyPressEvent(QKeyEvent* event)
{
    const Qt::KeyboardModifiers mods = event->modifiers();
    const bool ctrl = mods & Qt::ControlModifier;
    const bool alt = mods & Qt::AltModifier;
    // Has to stand before the modifier test below, which would pass Alt+Down on to the base class.
    if (alt && !ctrl && event->key() == Qt::Key_Down) {
        openCalendar();
        return;
    }
    // Ctrl and Alt together (AltGr) count as no modifier, so that characters typed with it arrive.
    if ((mods & Qt::MetaModifier) || (ctrl != alt)) {
        QWidget::keyPressEvent(event);
        return;
    }
    // Taken before the character branch, where a space would count as a printable character.
    if (event->key() == Qt::Key_Space) {
        openCalendar();
        return;
    }
    ds::KeyResult result;
    if (const auto key = dateKeyOf(event->key())) {
        result = ds::onDateKey(m_s, *key, layoutDirection() == Qt::RightToLeft, m_options.today);
    } else {
        // The event's own text comes first, as it follows the keyboard layout; charOf() steps in
        // when that text is empty or begins with a control character.
        QString character = event->text();
        if (character.isEmpty() || !character[0].isPrint()) {
            character = charOf(event->key());
        }
        if (character.isEmpty()) {
            QWidget::keyPressEvent(event);
            return;
        }
        result = ds::onDateChar(m_s, character);
    }
    // An unhandled key goes to the base class, and the state in the result is dropped with it.
    if (!result.handled) {
        QWidget::keyPressEvent(event);
        return;
    }
    set(result.state);
    // The new state has been stored by now, so onSubmitted gets the text as this key left it.
    // Without a handler the focus moves to the next widget, as with Tab.
    if (result.effect == ds::KeyEffect::accept) {
        if (m_options.onSubmitted) {
            m_options.onSubmitted(m_controller ? m_controller->text() : QString());
        } else {
            focusNextPrevChild(true);
        }
    }
    event->accept();
}

void KDateField::focusInEvent(QFocusEvent* event)
{
    QWidget::focusInEvent(event);
    refresh();
}

void KDateField::focusOutEvent(QFocusEvent* event)
{
    QWidget::focusOutEvent(event);
    // Typing still in progress is committed first, so that validate() below judges the finished
    // text.
    if (!m_s.buf.isEmpty() || m_s.freeMode()) {
        set(ds::commit(m_s));
    }
    // openCalendar() raises the flag before the sheet opens, so the focus lost to the sheet does
    // not bring up an error while the user is still choosing.
    if (!m_calendarOpen) {
        validate();
    }
    refresh();
}

void KDateField::tapSegment(int index)
{
    set(ds::focusSeg(m_s, index));
    // Comes after the state is set, so the refresh() in focusInEvent() already tints the tapped
    // segment.
    setFocus(Qt::MouseFocusReason);
    // A value in the options decides; without one, a tap opens the calendar where
    // desktopPlatform() is false.
    if (m_options.calendarOnTap.value_or(!desktopPlatform())) {
        openCalendar();
    }
}

void KDateField::mousePressEvent(QMouseEvent* event)
{
    // A press beside the segments counts as a tap on the active one, so the place of typing does
    // not move.
    tapSegment(m_s.active);
    QWidget::mousePressEvent(event);
}

bool KDateField::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonPress) {
        for (int i = 0; i < 3; ++i) {
            if (watched == m_segments[i]) {
                tapSegment(i);
                // Stops the press here; passed on, it could climb from the label to
                // mousePressEvent() and count as a second tap.
                return true;
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

void KDateField::openCalendar()
{
    // One calendar at a time: the flag stays up until the callback below runs, which
    // showDateCalendar() also sees to when no sheet could open.
    if (m_calendarOpen) {
        return;
    }
    m_calendarOpen = true;
    // A committed copy gives the calendar its month and selected day; m_s itself is not changed
    // here.
    const ds::DateSegState c = ds::commit(m_s);
    // One filled segment is enough for the clear button, even when the three do not make up a day.
    const bool clearable = !c.d.isEmpty() || !c.m.isEmpty() || !c.y.isEmpty();
    // The field may be destroyed while the sheet is open, and the callback then finds null and
    // does nothing.
    QPointer<KDateField> self(this);
    showDateCalendar(this, clearable, ds::calendarMonth(c, m_options.today), ds::toDayKey(c), m_options.today,
        [self](std::optional<QString> result) {
            if (!self) {
                return;
            }
            // Lowered before the focus returns, so that the next time the field loses it, the
            // value is validated again.
            self->m_calendarOpen = false;
            // No result means dismissed and leaves the value alone; an empty text resets all
            // segments, and a day key fills them.
            if (result) {
                self->set(result->isEmpty() ? ds::DateSegState {} : ds::fromDayKey(*result, self->m_s.active));
            }
            self->setFocus(Qt::OtherFocusReason);
        });
}

} // namespace tarlex::ui
