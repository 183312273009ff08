/*
 * Builds two themed inputs on Qt's edits: a labelled form field with its error line, and a search
 * box with a clear button. The form field picks a line edit or a plain text edit once, in its
 * constructor, and later methods tell the two apart by which pointer is set. Three error sources
 * meet in errorShown(), and refreshFrame() turns the result into note text and style sheet, so
 * code that changes an error has to call it afterwards. Typing flows through edited(), Return
 * through submit(), focus and size changes through the event filter.
 */
#include "ui/controls/text_field.h"

#include "ui/autofocus.h"
#include "ui/catalogue.h"
#include "ui/controls/adaptive_sheet.h"
#include "ui/controls/text_field_chain.h"
#include "ui/fonts.h"
#include "ui/forms/field_note.h"
#include "ui/kit_icons.h"
#include "ui/text_direction.h"
#include "ui/theme_scope.h"

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWindow>

#include <algorithm>
#include <cmath>

namespace tarlex::ui {

namespace {

// The plain text format keeps Qt from reading a label or an error that contains markup as rich
// text.
QLabel* smallLabel(const TarlexTextStyle& style, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setFont(style.font());
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, style.color);
    label->setPalette(palette);
    return label;
}

// Returns the idle and the :focus rule in one sheet, so Qt switches the border itself. The rules
// select by widget class because a style sheet also reaches child widgets, such as a suffix, which
// must not get this frame.
QString frameSheet(const TarlexTheme& theme, const char* type, bool enabled, bool error, int vertical, int horizontal)
{
    const TarlexComponentThemes c = theme.components();
    const FieldOutline idle = c.fieldOutline(enabled, false, error);
    const FieldOutline focused = c.fieldOutline(enabled, true, error);
    const TarlexPalette& p = theme.palette();
    // The focus border is wider: the padding gives it back, so that the input is as high
    // focused as idle and a field taking or leaving the focus moves nothing below it (where
    // the text's line is higher than the input's least height, as in Arabic).
    constexpr int focusBorder = 2;
    const int idleBorder = int(std::lround(idle.width));
    // With a vertical padding of 10 and an idle border of 1 this gives 10 + 1 - 2 = 9, so border
    // and padding add up to 11 in both states.
    const int focusVertical = std::max(0, vertical + idleBorder - focusBorder);
    // The first arg() call fills %1 to %9 in one pass; the second fills the lowest markers left,
    // %10 to %12, in order. A new marker has to fit this numbering.
    return QStringLiteral("%1 { background: %2; color: %3; border: %4px solid %5; border-radius: %6px;"
                          " padding: %7px %8px; selection-background-color: %9; }"
                          " %1:focus { border: %10px solid %11; padding-top: %12px; padding-bottom: %12px; }")
        .arg(QString::fromLatin1(type), c.fieldFill().name(QColor::HexArgb),
            (enabled ? p.foreground : p.mutedForeground).name(), QString::number(idleBorder),
            idle.side.name(QColor::HexArgb), QString::number(idle.radius), QString::number(vertical),
            QString::number(horizontal), theme.selectionColor().name(QColor::HexArgb))
        .arg(QString::number(focusBorder), focused.side.name(QColor::HexArgb), QString::number(focusVertical));
}

} // namespace

// The hints only shape what an input method offers; refusing a character is left to the filter or
// the mask.
Qt::InputMethodHints keyboardHints(KeyboardType type)
{
    switch (type) {
    case KeyboardType::text:
        return Qt::ImhNone;
    case KeyboardType::multiline:
        return Qt::ImhMultiLine;
    case KeyboardType::number:
        return Qt::ImhDigitsOnly;
    case KeyboardType::decimal:
        return Qt::ImhFormattedNumbersOnly;
    case KeyboardType::phone:
        return Qt::ImhDialableCharactersOnly;
    case KeyboardType::datetime:
        return Qt::ImhDate | Qt::ImhTime | Qt::ImhPreferNumbers;
    case KeyboardType::emailAddress:
        return Qt::ImhEmailCharactersOnly | Qt::ImhNoAutoUppercase;
    case KeyboardType::url:
        return Qt::ImhUrlCharactersOnly | Qt::ImhNoAutoUppercase;
    case KeyboardType::visiblePassword:
        return Qt::ImhNoPredictiveText | Qt::ImhNoAutoUppercase | Qt::ImhPreferLatin;
    case KeyboardType::name:
        return Qt::ImhNoPredictiveText;
    }
    return Qt::ImhNone;
}

// The order matters: refreshFrame() needs the input and m_note, and placeSuffix() needs the input,
// so both run near the end. The colours of label and helper are read from the theme once; only the
// frame is styled again later.
KTextField::KTextField(KTextFieldOptions options, QWidget* parent)
    : QWidget(parent)
    , m_options(std::move(options))
{
    const TarlexTheme& theme = themeOf(parent);
    const TarlexPalette& p = theme.palette();
    const AppLocalizations texts = catalogueOf(parent);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    QString label = m_options.label;
    if (m_options.optional) {
        label += u' ' + texts.commonOptional();
    }
    m_label = smallLabel(
        theme.text().labelMedium.withWeight(600).withColor(m_options.enabled ? p.foreground : p.mutedForeground), this);
    m_label->setText(label);
    m_label->setObjectName(QStringLiteral("field-label"));
    column->addWidget(m_label);
    column->addSpacing(8);

    const TarlexTextStyle textStyle = m_options.ltr ? theme.data().numeric : theme.text().bodyLarge;
    QWidget* input = nullptr;
    // An obscured field lands here whatever maxLines says, because effectiveMaxLines() then gives
    // 1; only a line edit has a password echo mode.
    if (effectiveMaxLines() == 1) {
        m_line = new QLineEdit(this);
        m_line->setText(m_options.initialValue);
        m_line->setPlaceholderText(m_options.hint);
        m_line->setEchoMode(m_options.obscureText ? QLineEdit::Password : QLineEdit::Normal);
        if (m_options.maxLength) {
            m_line->setMaxLength(*m_options.maxLength);
        }
        // setValidator() takes no ownership: the filter stays with whoever made it.
        if (m_options.inputFilter) {
            m_line->setValidator(m_options.inputFilter);
        }
        if (m_options.inputMask) {
            m_line->setInputMask(*m_options.inputMask);
        }
        if (m_options.prefixIcon) {
            auto* icon = new QAction(glyphIcon(*m_options.prefixIcon, p.mutedForeground), QString(), this);
            m_line->addAction(icon, QLineEdit::LeadingPosition);
        }
        // textEdited comes only from the user's edits, so setText() on a single-line field does
        // not reach edited().
        connect(m_line, &QLineEdit::textEdited, this, &KTextField::edited);
        if (m_options.refusedText) {
            connect(m_line, &QLineEdit::inputRejected, this, [this] {
                // Said in the language shown when the key came.
                m_refused = m_options.refusedText(catalogueOf(this));
                // A refused key leaves the text as it was, so edited() does not run and the frame
                // has to be refreshed here.
                refreshFrame();
            });
        }
        // With a validator or a mask set, QLineEdit sends this only when the text is acceptable,
        // so Return on half a value does not submit.
        connect(m_line, &QLineEdit::returnPressed, this, &KTextField::submit);
        m_line->setMinimumHeight(48);
        input = m_line;
    } else {
        m_plain = new QPlainTextEdit(this);
        m_plain->setPlainText(m_options.initialValue);
        m_plain->setPlaceholderText(m_options.hint);
        m_plain->setTabChangesFocus(true);
        const int lines = std::max(1, m_options.maxLines);
        // A line height of 24 and 3 lines give 24 * 3 + 26 = 98. The height is fixed, so longer
        // text scrolls inside the input.
        m_plain->setFixedHeight(int(textStyle.lineHeight() * lines) + 26);
        // Connected after setPlainText(), because textChanged also comes for changes made in code
        // and the initial value would be reported as an edit.
        connect(m_plain, &QPlainTextEdit::textChanged, this, &KTextField::edited);
        input = m_plain;
    }
    input->setObjectName(QStringLiteral("field-input"));
    input->setFont(textStyle.font());
    input->setEnabled(m_options.enabled);
    input->setProperty("autofillHints", m_options.autofillHints);
    Qt::InputMethodHints hints = keyboardHints(m_options.keyboardType);
    if (m_options.obscureText) {
        // Added to the hints of the keyboard type, so an obscured number field still asks for
        // digits.
        hints |= Qt::ImhHiddenText | Qt::ImhSensitiveData | Qt::ImhNoPredictiveText;
    }
    input->setInputMethodHints(hints);
    if (m_options.ltr) {
        input->setLayoutDirection(Qt::LeftToRight);
        if (m_line) {
            const bool rtl = parent && parent->layoutDirection() == Qt::RightToLeft;
            // The value reads left to right but sits on the side where the form's lines begin,
            // which is the right in a right-to-left form. AlignAbsolute stops Qt from swapping the
            // side.
            m_line->setAlignment((rtl ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignAbsolute | Qt::AlignVCenter);
        }
    } else if (m_line) {
        alignByTextDirection(*m_line);
    } else {
        alignByTextDirection(*m_plain);
    }
    input->installEventFilter(this);
    column->addWidget(input);
    if (m_options.suffix) {
        // Inside the frame, at the input's end; the text keeps clear of it.
        m_options.suffix->setParent(input);
        // setParent() hides a widget, so it has to be shown again.
        m_options.suffix->show();
    }
    QWidget* helper = m_options.under;
    if (!helper) {
        auto* label = smallLabel(theme.text().bodySmall.withColor(p.mutedForeground), this);
        label->setText(m_options.helperText);
        helper = label;
    }
    QLabel* error = smallLabel(theme.text().bodySmall.withColor(p.dangerForeground), this);
    error->setObjectName(QStringLiteral("field-error"));
    m_note = new FieldNote(*helper, *error, m_options.under || !m_options.helperText.isEmpty(), this);
    column->addWidget(m_note);
    // A field that says an error of its own while the user works (left empty, a refused key)
    // has the error's line from the start: the next field or the button below stays under the
    // pointer as the error comes with the focus leaving and goes with the fix typed.
    if (m_options.validator || m_options.refusedText) {
        m_note->keepErrorLine();
    }
    // Callers can give the focus to the field itself and the input receives it.
    setFocusProxy(input);
    setAccessibleName(label);
    refreshFrame();
    placeSuffix();
    if (m_options.autofocus) {
        autofocusSoon(*input);
    }
}

QString KTextField::text() const
{
    return m_line ? m_line->text() : m_plain->toPlainText();
}

void KTextField::setText(const QString& text)
{
    if (m_line) {
        m_line->setText(text);
    } else {
        m_plain->setPlainText(text);
    }
}

QWidget* KTextField::input() const
{
    return m_line ? static_cast<QWidget*>(m_line) : m_plain;
}

// An explicit action wins. Otherwise a single-line chained field without onSubmitted is next or
// done, by what the last focus-in found. One with its own onSubmitted gets platformDefault, so
// submit() just calls the callback and leaves the focus alone.
TextInputAction KTextField::action() const
{
    if (m_options.textInputAction) {
        return *m_options.textInputAction;
    }
    if (m_options.chain && !m_options.onSubmitted && effectiveMaxLines() == 1) {
        return m_hasNext ? TextInputAction::next : TextInputAction::done;
    }
    return TextInputAction::platformDefault;
}

// The owner's error comes first, then the validator's, then the notice of a refused key. A hidden
// message is kept and can show once the one before it is gone.
QString KTextField::errorShown() const
{
    if (!m_options.errorText.isEmpty()) {
        return m_options.errorText;
    }
    return m_validationError.isEmpty() ? m_refused : m_validationError;
}

// The text stays until the owner sets another: neither typing nor validate() clears it.
void KTextField::setErrorText(const QString& error)
{
    m_options.errorText = error;
    refreshFrame();
}

// The result speaks only for the validator: while an owner's error is on show this can still
// return true. Having no validator, or one that returns an empty string, counts as valid.
bool KTextField::validate()
{
    m_validationError.clear();
    if (m_options.validator) {
        m_validationError = m_options.validator(text()).value_or(QString());
    }
    refreshFrame();
    return m_validationError.isEmpty();
}

void KTextField::refreshFrame()
{
    const QString error = errorShown();
    m_note->setError(error);
    const TarlexTheme& theme = themeOf(this);
    QString sheet = frameSheet(
        theme, m_line ? "QLineEdit" : "QPlainTextEdit", m_options.enabled, !error.isEmpty(), m_line ? 10 : 8, 12);
    // A plain text edit keeps clear of the suffix through its padding, a line edit through the
    // text margins set in placeSuffix(). A suffix 40 wide reserves 56. The rule comes after the
    // frame's and so overrides its 12 on that side; :focus changes only the top and bottom
    // padding, so the room stays.
    if (m_plain && m_options.suffix) {
        const bool rtl = m_plain->layoutDirection() == Qt::RightToLeft;
        sheet += QStringLiteral(" QPlainTextEdit { padding-%1: %2px; }")
                     .arg(rtl ? QStringLiteral("left") : QStringLiteral("right"))
                     .arg(m_options.suffix->sizeHint().width() + 16);
    }
    input()->setStyleSheet(sheet);
}

// The suffix lies in no layout, so its place is worked out again whenever the input changes its
// size or direction. It gets at most half the input's width.
void KTextField::placeSuffix()
{
    QWidget* suffix = m_options.suffix;
    if (!suffix) {
        return;
    }
    QWidget* box = input();
    const QSize size = suffix->sizeHint().boundedTo(QSize(box->width() / 2, box->height()));
    // The end follows the input's own direction: a left-to-right value ends on the right.
    const bool rtl = box->layoutDirection() == Qt::RightToLeft;
    // In an input of 300 × 48 a suffix of 40 × 32 stands at x = 300 - 8 - 40 = 252 and y = 8;
    // right to left, at x = 8.
    const int x = rtl ? 8 : box->width() - 8 - size.width();
    const int y = m_line ? (box->height() - size.height()) / 2 : 8;
    suffix->setGeometry(x, y, size.width(), size.height());
    suffix->raise();
    const int room = size.width() + 8;
    if (m_line) {
        // The opposite side is set back to 0, so no room is left behind there when the direction
        // flips. A suffix 40 wide takes 48.
        m_line->setTextMargins(rtl ? room : 0, 0, rtl ? 0 : room, 0);
    }
}

// The validator's error and the refused-key notice are brought up to date before onChanged runs,
// so a callback that asks for errorShown() gets the answer for the new text.
void KTextField::edited()
{
    // A shown error goes away as soon as the input is fixed; a field without one does not
    // validate while the user types.
    if (!m_validationError.isEmpty()) {
        validate();
    }
    if (!m_refused.isEmpty()) {
        m_refused.clear();
        refreshFrame();
    }
    if (m_options.onChanged) {
        m_options.onChanged(text());
    }
}

// Connected to the line edit only; in a multi-line field Return adds a line.
void KTextField::submit()
{
    TextInputAction current = action();
    if (current == TextInputAction::next && m_options.chain) {
        // Looked up again instead of trusting m_hasNext, because fields can have been folded away
        // since the focus came in. Moving on does not call onSubmitted.
        if (QWidget* next = nextTextField(input())) {
            next->setFocus(Qt::TabFocusReason);
            return;
        }
        // The last field shown (the next ones folded away): Return is the form's, as on a
        // field that is done. Released here, the keys would land nowhere.
        current = TextInputAction::done;
    }
    // Done on the last field of a chain releases the focus, which closes an on-screen keyboard.
    // Without one on screen (a desktop's keyboard) the focus stays where the user types: let go,
    // it would land nowhere and Escape and the next keys would reach nothing.
    if (current == TextInputAction::done && onScreenKeyboardHeight(input()) > 0) {
        // clearFocus() delivers FocusOut at once, so the validator has run before onSubmitted is
        // called below.
        input()->clearFocus();
    }
    if (m_options.onSubmitted) {
        m_options.onSubmitted(text());
    }
}

bool KTextField::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == input()) {
        if (event->type() == QEvent::Resize || event->type() == QEvent::LayoutDirectionChange) {
            placeSuffix();
        }
        if (event->type() == QEvent::FocusIn) {
            // Kept from here so that action() needs no walk over the widgets.
            m_hasNext = nextTextField(input()) != nullptr;
        } else if (event->type() == QEvent::FocusOut && m_options.validator) {
            validate();
        }
    }
    return QWidget::eventFilter(watched, event);
}

int searchFieldHeight(SearchFieldSize size)
{
    return size == SearchFieldSize::pos ? 56 : 48;
}

SearchField::SearchField(SearchFieldOptions options, QWidget* parent)
    : QWidget(parent)
    , m_options(std::move(options))
{
    const TarlexTheme& theme = themeOf(parent);
    const TarlexPalette& p = theme.palette();
    const AppLocalizations texts = catalogueOf(parent);
    const bool pos = m_options.size == SearchFieldSize::pos;
    const int height = searchFieldHeight(m_options.size);
    const int fontSize = pos ? 18 : 16;
    TarlexTextStyle style = theme.text().bodyLarge.withSize(fontSize);
    // Gives both font sizes a line of 24: 24 / 16 = 1.5 and 24 / 18 = 1.33. The padding below
    // counts on it.
    style.height = 24.0 / fontSize;
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    m_line = new QLineEdit(m_options.initialText, this);
    m_line->setObjectName(QStringLiteral("search-input"));
    m_line->setPlaceholderText(m_options.hint.isEmpty() ? texts.commonSearch() : m_options.hint);
    m_line->setFont(style.font());
    m_line->setFixedHeight(height);
    alignByTextDirection(*m_line);
    // The vertical padding is (48 - 24) / 2 - 2 = 10, or 14 at a height of 56. The added rule
    // replaces the 12 at the sides with 40, which covers the icon and the clear button; being
    // equal on both sides, it holds in either direction.
    m_sheet = frameSheet(theme, "QLineEdit", true, false, (height - 24) / 2 - 2, 12)
        + QStringLiteral(" QLineEdit { padding-left: 40px; padding-right: 40px; }");
    m_line->setStyleSheet(m_sheet);
    row->addWidget(m_line);
    auto* icon = new QLabel(iconText(icons::search.codePoint), m_line);
    icon->setFont(iconFont(20));
    icon->setStyleSheet(QStringLiteral("color: %1; background: transparent").arg(p.mutedForeground.name()));
    icon->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* clear = new QToolButton(m_line);
    clear->setObjectName(QStringLiteral("search-clear"));
    clear->setText(iconText(icons::close.codePoint));
    clear->setFont(iconFont(20));
    clear->setToolTip(texts.uiSearchClear());
    clear->setAccessibleName(texts.uiSearchClear());
    clear->setCursor(Qt::PointingHandCursor);
    // A click leaves the focus where it is, so clear() can still tell whether the field had it.
    clear->setFocusPolicy(Qt::NoFocus);
    clear->setAutoRaise(true);
    clear->setStyleSheet(QStringLiteral("QToolButton { color: %1; border: none; background: transparent }")
                             .arg(p.mutedForeground.name()));
    m_clear = clear;
    connect(clear, &QToolButton::clicked, this, &SearchField::clear);
    m_empty = m_line->text().isEmpty();
    clear->setVisible(!m_empty);
    // The icons sit inside the frame at its start and end.
    auto place = [this, icon, clear] {
        const bool rtl = layoutDirection() == Qt::RightToLeft;
        const int h = m_line->height();
        // In a line of 300 × 48 the icon stands at x 12 and the button at x 260. Mirrored, the
        // icon moves to 300 - 35 - 1 = 264, since QRect::right() is the last pixel inside, and the
        // button to x 8.
        const QRect start(12, (h - 24) / 2, 24, 24);
        const QRect end(m_line->width() - 40, (h - 32) / 2, 32, 32);
        icon->setGeometry(rtl ? QRect(m_line->width() - start.right() - 1, start.y(), 24, 24) : start);
        clear->setGeometry(rtl ? QRect(8, end.y(), 32, 32) : end);
    };
    // Unlike textEdited below, textChanged also comes for changes made in code, so the button
    // follows clear() and a setText() from outside too.
    connect(m_line, &QLineEdit::textChanged, this, [this, clear, place](const QString& text) {
        // Flip only when emptiness changes, so typing does not relayout on every key.
        if (text.isEmpty() != m_empty) {
            m_empty = text.isEmpty();
            clear->setVisible(!m_empty);
            place();
        }
    });
    connect(m_line, &QLineEdit::textEdited, this, [this](const QString& text) {
        if (m_options.onChanged) {
            m_options.onChanged(text);
        }
    });
    connect(m_line, &QLineEdit::returnPressed, this, [this] {
        if (m_options.onSubmitted) {
            m_options.onSubmitted(m_line->text());
        }
    });
    m_line->installEventFilter(this);
    if (m_options.onTapOutside) {
        // Installed on the application because a press elsewhere in the window does not reach
        // m_line.
        qApp->installEventFilter(this);
    }
    // The first placing waits for the event loop; with `this` as context the call is dropped if
    // the field is gone by then.
    QTimer::singleShot(0, this, place);
    m_placer = place;
    setFocusProxy(m_line);
    if (m_options.autofocus) {
        autofocusSoon(*m_line);
    }
}

// m_sheet stays the untouched base, so a new border replaces the last one instead of adding to it,
// and none brings the theme's back.
void SearchField::setIdleBorder(std::optional<SearchFieldBorder> border)
{
    if (border == m_idleBorder) {
        return;
    }
    m_idleBorder = std::move(border);
    // The focus rule is more specific than this one, so focus still draws its own border.
    m_line->setStyleSheet(m_idleBorder ? m_sheet
                + QStringLiteral(" QLineEdit { border: %1px solid %2; }")
                      .arg(QString::number(m_idleBorder->width), m_idleBorder->color.name(QColor::HexArgb))
                                       : m_sheet);
}

void SearchField::clear()
{
    // Read first, because the callbacks below may move the focus.
    const bool hadFocus = m_line->hasFocus();
    m_line->clear();
    // QLineEdit::clear() does not send textEdited, so onChanged is called by hand.
    if (m_options.onChanged) {
        m_options.onChanged(QString());
    }
    if (m_options.onCleared) {
        m_options.onCleared();
    }
    if (m_options.refocus || hadFocus) {
        m_line->setFocus(Qt::OtherFocusReason);
    }
}

// Relies on eventFilter() having checked that onTapOutside is set. The clear button lies within
// the line edit's rectangle, so pressing it counts as inside.
void SearchField::pressed(const QPointerEvent& event)
{
    if (!m_line->hasFocus() || event.points().isEmpty()) {
        return;
    }
    const QPoint global = event.points().first().globalPosition().toPoint();
    if (!m_line->rect().contains(m_line->mapFromGlobal(global))) {
        m_options.onTapOutside(event);
    }
}

bool SearchField::eventFilter(QObject* watched, QEvent* event)
{
    // Presses are seen as the window receives them, once each and before the press moves the
    // focus, so "while it has the focus" means the focus the user saw when pressing.
    if (m_options.onTapOutside && watched == static_cast<QObject*>(window()->windowHandle())
        && (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::TouchBegin)) {
        // Both event types let through here derive from QPointerEvent, which makes the cast valid.
        pressed(*static_cast<const QPointerEvent*>(event));
    }
    if (watched == m_line) {
        if (event->type() == QEvent::Resize && m_placer) {
            m_placer();
        }
        if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape
            && !m_line->text().isEmpty()) {
            // The key is consumed, so one Escape clears the text and only the next one can close a
            // sheet.
            clear();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace tarlex::ui
