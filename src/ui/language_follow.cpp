#include "ui/language_follow.h"

#include "core/format/locales.h"
#include "l10n/message_retext.h"
#include "ui/catalogue.h"
#include "ui/controls/app_button.h"
#include "ui/fonts.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTextEdit>

namespace tarlex::ui {

namespace {

void followFaces(QWidget& root, const QString& from, const QString& to);

// Sits on the followed widget and hears the language change before the widgets under it do,
// so that a child that re-texts itself on the same event has the last word.
class LanguageFollower final : public QObject {
public:
    LanguageFollower(QWidget& root, std::function<void()> after)
        : QObject(&root)
        , m_root(&root)
        , m_language(catalogueOf(&root).localeName())
        , m_after(std::move(after))
    {
        setObjectName(QStringLiteral("language-follower"));
        root.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_root && event->type() == QEvent::LanguageChange) {
            const QString now = catalogueOf(m_root).localeName();
            if (now != m_language) {
                retextWidgets(*m_root, m_language, now);
                followFaces(*m_root, m_language, now);
                m_language = now;
                // The widgets under the root hear of the change after this returns (fonts and
                // direction may follow): what is laid out by the texts waits for them.
                if (m_after)
                    QMetaObject::invokeMethod(
                        this, [this] { m_after(); }, Qt::QueuedConnection);
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QPointer<QWidget> m_root;
    QString m_language;
    std::function<void()> m_after;
};

// Sits on a label and makes its text again when the label hears of a language change; the
// label hears of it after the followed root above it, so the text made here stands.
class TextRemaker final : public QObject {
public:
    TextRemaker(QLabel& label, std::function<QString()> make)
        : QObject(&label)
        , m_make(std::move(make))
    {
        setObjectName(QStringLiteral("text-remaker"));
        label.installEventFilter(this);
    }
    void setMake(std::function<QString()> make) { m_make = std::move(make); }
    void remake(QLabel& label) const
    {
        if (m_make)
            label.setText(m_make());
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::LanguageChange)
            if (auto* label = qobject_cast<QLabel*>(watched))
                remake(*label);
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<QString()> m_make;
};

// The text faces in the order a language's theme asks for them: the Arabic face first in the
// right-to-left languages, the Latin one first otherwise.
QStringList facesOf(const QString& language)
{
    return qtFamilyNames(isRtlLocale(languageOf(language)) ? QStringList { kFamilyArabic, kFamilySans }
                                                           : QStringList { kFamilySans, kFamilyArabic });
}

// A widget given the old direction's text faces takes the new direction's, in its own size and
// weight: a Latin text is not drawn in the Arabic face's Latin letters, nor the other way.
void followFaces(QWidget& root, const QString& from, const QString& to)
{
    const QStringList before = facesOf(from);
    const QStringList after = facesOf(to);
    if (before == after)
        return;
    QList<QWidget*> widgets = root.findChildren<QWidget*>();
    widgets.prepend(&root);
    const QString icons = qtFamilyName(kFamilyIcons);
    for (QWidget* widget : widgets) {
        if (!widget->testAttribute(Qt::WA_SetFont))
            continue;
        // A text font that also draws icon glyphs (withIconGlyphs) follows as well, and keeps
        // its icon face.
        QStringList families = widget->font().families();
        const bool glyphs = families.size() > 1 && families.back() == icons;
        if (glyphs)
            families.removeLast();
        if (families != before)
            continue;
        QFont font = widget->font();
        font.setFamilies(after);
        widget->setFont(glyphs ? withIconGlyphs(font) : font);
    }
}

const char* const kOwnText = "tarlexOwnText";

void retextOne(QWidget& widget, const MessageRetext& retext)
{
    if (widget.property(kOwnText).toBool())
        return;
    const auto said = [&](const QString& text) { return text.isEmpty() ? std::nullopt : retext.translate(text); };
    if (auto* label = qobject_cast<QLabel*>(&widget)) {
        const bool rich = label->textFormat() == Qt::RichText
            || (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(label->text()));
        if (!rich)
            if (const auto text = said(label->text()))
                label->setText(*text);
    } else if (auto* app = qobject_cast<AppButton*>(&widget)) {
        if (const auto text = said(app->options().label))
            app->setLabel(*text);
    } else if (auto* button = qobject_cast<QAbstractButton*>(&widget)) {
        if (const auto text = said(button->text()))
            button->setText(*text);
    } else if (auto* line = qobject_cast<QLineEdit*>(&widget)) {
        // What is typed is the user's; only the hint is the program's.
        if (const auto text = said(line->placeholderText()))
            line->setPlaceholderText(*text);
    } else if (auto* plain = qobject_cast<QPlainTextEdit*>(&widget)) {
        if (const auto text = said(plain->placeholderText()))
            plain->setPlaceholderText(*text);
    } else if (auto* rich = qobject_cast<QTextEdit*>(&widget)) {
        if (const auto text = said(rich->placeholderText()))
            rich->setPlaceholderText(*text);
    } else if (auto* combo = qobject_cast<QComboBox*>(&widget)) {
        for (int i = 0; i < combo->count(); ++i)
            if (const auto text = said(combo->itemText(i)))
                combo->setItemText(i, *text);
    } else if (auto* group = qobject_cast<QGroupBox*>(&widget)) {
        if (const auto text = said(group->title()))
            group->setTitle(*text);
    }
    if (const auto text = said(widget.toolTip()))
        widget.setToolTip(*text);
    if (const auto text = said(widget.accessibleName()))
        widget.setAccessibleName(*text);
    if (const auto text = said(widget.accessibleDescription()))
        widget.setAccessibleDescription(*text);
    if (const auto text = said(widget.windowTitle()))
        widget.setWindowTitle(*text);
}

} // namespace

void keepOwnText(QWidget& widget)
{
    widget.setProperty(kOwnText, true);
}

void followLanguageSwitch(QWidget& root, std::function<void()> after)
{
    new LanguageFollower(root, std::move(after));
}

void setRemadeText(QLabel& label, std::function<QString()> make)
{
    auto* remaker = label.findChild<TextRemaker*>(QStringLiteral("text-remaker"), Qt::FindDirectChildrenOnly);
    if (remaker)
        remaker->setMake(std::move(make));
    else
        remaker = new TextRemaker(label, std::move(make));
    remaker->remake(label);
}

void retextWidgets(QWidget& root, const QString& from, const QString& to)
{
    const MessageRetext* retext = MessageRetext::between(from, to);
    if (!retext)
        return;
    retextOne(root, *retext);
    for (QWidget* child : root.findChildren<QWidget*>())
        retextOne(*child, *retext);
}

} // namespace tarlex::ui
