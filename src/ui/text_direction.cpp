/*
 * Decides which way a text runs and keeps editors aligned to it. ownTextDirection() goes by the
 * first strong letter, while lineDirection() searches the whole line for a letter of the
 * language's script. The editor functions apply the first reading at once, after each text change
 * and when the widget's layout direction changes.
 */
#include "ui/text_direction.h"

#include "ui/responsive.h"

#include <QEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextDocument>
#include <QTextOption>

#include <functional>
#include <utility>

namespace tarlex::ui {

namespace {

// Arabic letters have a class of their own, DirAL, apart from other right-to-left letters. Digits
// are in neither class, so they never settle a direction.
bool isRtlStrong(QChar::Direction d)
{
    return d == QChar::DirR || d == QChar::DirAL;
}

bool holdsStrong(QStringView text, bool rtl)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        char32_t c = text[i].unicode();
        // Joins a surrogate pair into one code point and skips its second half, so letters beyond
        // the 16-bit range are classified properly.
        if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            c = QChar::surrogateToUcs4(text[i], text[i + 1]);
            ++i;
        }
        const QChar::Direction d = QChar::direction(c);
        if (rtl ? isRtlStrong(d) : d == QChar::DirL)
            return true;
    }
    return false;
}

// Runs `apply` again when the widget's direction changes (it joins a window, the language
// changes), so that an empty field's cursor follows the language.
class DirectionChangeWatch final : public QObject {
public:
    // The widget is the parent and deletes the watch, so callers need not keep the pointer.
    DirectionChangeWatch(QWidget& widget, std::function<void()> apply)
        : QObject(&widget)
        , m_apply(std::move(apply))
    {
        widget.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::LayoutDirectionChange)
            m_apply();
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> m_apply;
};

} // namespace

Qt::LayoutDirection ownTextDirection(QStringView text, Qt::LayoutDirection fallback)
{
    // QString's own reading: the first strong letter outside isolates.
    const QString copy = text.toString();
    // isRightToLeft() also answers false for a text without letters, so a strong letter must be
    // found first; "123" gets the fallback.
    for (const QChar c : copy) {
        const QChar::Direction d = c.direction();
        if (d == QChar::DirL || isRtlStrong(d))
            return copy.isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight;
    }
    return fallback;
}

Qt::LayoutDirection lineDirection(QStringView text, Qt::LayoutDirection language)
{
    const bool rtl = language == Qt::RightToLeft;
    // The language is tried first, so a mixed line follows it: "PIN" before Kurdish words is right
    // to left here, though ownTextDirection() would say left to right.
    if (holdsStrong(text, rtl))
        return language;
    if (holdsStrong(text, !rtl))
        return rtl ? Qt::LeftToRight : Qt::RightToLeft;
    // Digits, signs and symbols alone read left to right in every language.
    return Qt::LeftToRight;
}

// The result is two characters longer, and not empty even for an empty text.
QString ownDirectionIsolated(const QString& text)
{
    return QChar(0x2068) + text + QChar(0x2069);
}

// Call once per editor: each call adds another connection and another watch.
void alignByTextDirection(QLineEdit& edit)
{
    const auto apply = [&edit] {
        const Qt::Alignment vertical = edit.alignment() & Qt::AlignVertical_Mask;
        edit.setAlignment(startAlignment(ownTextDirection(edit.text(), edit.layoutDirection())) | vertical);
    };
    apply();
    QObject::connect(&edit, &QLineEdit::textChanged, &edit, apply);
    new DirectionChangeWatch(edit, apply);
}

void alignByTextDirection(QPlainTextEdit& edit)
{
    const auto apply = [&edit] {
        QTextDocument* document = edit.document();
        const Qt::LayoutDirection direction = ownTextDirection(document->toPlainText(), edit.layoutDirection());
        QTextOption option = document->defaultTextOption();
        // Stops when nothing changes, so ordinary typing does not reset the document's option.
        if (option.textDirection() == direction && option.alignment() == startAlignment(direction))
            return;
        option.setTextDirection(direction);
        option.setAlignment(startAlignment(direction));
        document->setDefaultTextOption(option);
    };
    apply();
    QObject::connect(&edit, &QPlainTextEdit::textChanged, &edit, apply);
    new DirectionChangeWatch(edit, apply);
}

} // namespace tarlex::ui
