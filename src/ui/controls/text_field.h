#pragma once

#include "ui/forms/field_validation.h"

#include <QLineEdit>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QPlainTextEdit;
class QPointerEvent;

namespace tarlex {
class AppLocalizations;
}

namespace tarlex::ui {

class FieldNote;

// What the input's action key (Enter) does, as the field shows it.
enum class TextInputAction { platformDefault, next, done, search };

// The kind of on-screen keyboard an input asks for; on a desktop it only shapes the input
// method's hints.
enum class KeyboardType { text, multiline, number, decimal, phone, datetime, emailAddress, url, visiblePassword, name };
Qt::InputMethodHints keyboardHints(KeyboardType type);

struct KTextFieldOptions {
    QString label {};
    QString initialValue {};
    QString hint {};
    QString helperText {};
    QString errorText {};
    std::function<std::optional<QString>(const QString&)> validator {};
    std::function<void(const QString&)> onChanged {};
    std::function<void(const QString&)> onSubmitted {};
    std::optional<TextInputAction> textInputAction {};
    KeyboardType keyboardType = KeyboardType::text;
    std::optional<QString> inputMask {};
    // An input filter applied to every edit.
    const QValidator* inputFilter = nullptr;
    // Said under the field when the filter or the length limit refuses a key (a letter in an
    // amount), so that the key is not lost without a word; gone with the next edit.
    std::function<QString(const AppLocalizations&)> refusedText {};
    QStringList autofillHints {};
    bool obscureText = false;
    bool enabled = true;
    bool optional = false;
    // The value is written left to right (numbers, codes, phone numbers).
    bool ltr = false;
    bool autofocus = false;
    int maxLines = 1;
    std::optional<int> maxLength {};
    // Takes part in the chain of fields that Enter walks through.
    bool chain = true;
    std::optional<char32_t> prefixIcon {};
    // Drawn inside the input's frame at its end; the field takes it over.
    QWidget* suffix = nullptr;
    // A part of the owner's shown in the helper's line (an amount read back); the field takes
    // it over, and an error shown takes its place.
    QWidget* under = nullptr;
};

// The labelled text input of every form: the label above, the themed input frame, helper
// and error texts below, validation within its form, and the field chain (Enter moves to
// the next field, Done on the last).
class KTextField final : public QWidget, public ValidatedField {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(KTextField)

public:
    explicit KTextField(KTextFieldOptions options, QWidget* parent = nullptr);

    QString text() const;
    void setText(const QString& text);
    // The input that takes the focus: a line edit, or a plain text edit for several lines.
    QWidget* input() const;
    QLineEdit* lineEdit() const { return m_line; }
    QPlainTextEdit* textEdit() const { return m_plain; }
    QLabel* labelWidget() const { return m_label; }
    QWidget* suffix() const { return m_options.suffix; }
    int effectiveMaxLines() const { return m_options.obscureText ? 1 : m_options.maxLines; }
    TextInputAction action() const;
    // The error shown now, empty without one.
    QString errorShown() const;
    void setErrorText(const QString& error);

    bool validate() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void edited();
    void submit();
    void refreshFrame();
    void placeSuffix();

    KTextFieldOptions m_options;
    QLabel* m_label = nullptr;
    QLineEdit* m_line = nullptr;
    QPlainTextEdit* m_plain = nullptr;
    FieldNote* m_note = nullptr;
    QString m_validationError;
    QString m_refused;
    bool m_hasNext = false;
};

enum class SearchFieldSize { normal, pos };
int searchFieldHeight(SearchFieldSize size);

struct SearchFieldOptions {
    QString initialText {};
    // A pointer or touch press anywhere outside the field while it has the focus (the till
    // closes the on-screen keyboard with it).
    std::function<void(const QPointerEvent&)> onTapOutside {};
    QString hint {};
    std::function<void(const QString&)> onChanged {};
    std::function<void(const QString&)> onSubmitted {};
    std::function<void()> onCleared {};
    bool autofocus = false;
    SearchFieldSize size = SearchFieldSize::normal;
    // Whether a clear gives the field the focus; it always does when the field had it.
    bool refocus = true;
};

// A border the field draws while it is idle instead of the theme's; the focused field keeps
// the theme's focus border.
struct SearchFieldBorder {
    QColor color {};
    int width = 1;

    bool operator==(const SearchFieldBorder&) const = default;
};

// The search input of lists and the till, with a clear button while it holds text and
// Escape to clear (an empty field passes Escape on, so a sheet can close).
class SearchField final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SearchField)

public:
    explicit SearchField(SearchFieldOptions options, QWidget* parent = nullptr);

    QLineEdit* lineEdit() const { return m_line; }
    QWidget* clearButton() const { return m_clear; }
    bool clearShown() const { return !m_empty; }
    // None draws the theme's idle border.
    void setIdleBorder(std::optional<SearchFieldBorder> border);
    const std::optional<SearchFieldBorder>& idleBorder() const { return m_idleBorder; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void clear();
    void pressed(const QPointerEvent& event);

    SearchFieldOptions m_options;
    QLineEdit* m_line = nullptr;
    QWidget* m_clear = nullptr;
    std::function<void()> m_placer;
    bool m_empty = true;
    QString m_sheet;
    std::optional<SearchFieldBorder> m_idleBorder {};
};

} // namespace tarlex::ui
