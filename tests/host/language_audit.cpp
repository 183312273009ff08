/*
 * Audits live widgets against what one language may show. The constructor reads the message
 * catalogues and derives two tables: fixed texts that belong to other languages, and currency
 * signs that other languages use. check() then collects the windows, goes through their visible
 * widgets and passes those outside the language choices to checkWidget, which picks the strings by
 * widget type for checkText and ends with checkCut. Findings pile up over successive calls under
 * the caller's step name, so one audit can follow a walk through many screens. Nothing here fails
 * a test; the caller has to look at the findings.
 */
#include "language_audit.h"

#include "core/money/format.h"
#include "l10n/app_locale.h"
#include "l10n/locale_rules.h"
#include "support/test_paths.h"
#include "ui/controls/adaptive_sheet.h"
#include "ui/controls/app_button.h"
#include "ui/controls/money_text.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QTextDocumentFragment>
#include <QWidget>

namespace language_audit {

namespace {

// The order matters in one place: when several languages share a foreign text, the last one listed
// here is the one a finding names.
const QStringList kLanguages { QStringLiteral("ar"), QStringLiteral("ckb"), QStringLiteral("kmr"), QStringLiteral("en"),
    QStringLiteral("de") };

// Direction marks and spaces do not tell two money forms apart.
QString bare(QString text)
{
    // By default \s covers only ASCII spaces, so the no-break spaces are listed by their code
    // points.
    static const QRegularExpression marks(QStringLiteral("[\\x{200E}\\x{200F}\\x{061C}\\x{00A0}\\x{202F}\\s]"));
    return text.remove(marks);
}

// The currency sign of a language's money form: the formatted amount without its digits.
QString moneySign(const QString& currency, const QString& language)
{
    // The number alone: its separators stand between figures, a sign's dots do not.
    static const QRegularExpression figures(QStringLiteral(
        "[0-9\\x{0660}-\\x{0669}\\x{06F0}-\\x{06F9}]([0-9\\x{0660}-\\x{0669}\\x{06F0}-\\x{06F9},.\\x{066B}\\x{066C}]*"
        "[0-9\\x{0660}-\\x{0669}\\x{06F0}-\\x{06F9}])?"));
    // The amount is large so that grouping separators appear. The pattern removes everything from
    // the first digit to the last in one piece: a form such as "$1,234,567" would leave "$", while
    // dots inside a sign stay because no digits enclose them.
    QString sign = tarlex::formatMoney(123'456'700, currency, language);
    sign.replace(figures, QString());
    return bare(sign);
}

bool hasFigure(const QString& text)
{
    // Covers Western, Arabic-Indic and extended Arabic-Indic digits, since amounts may be written
    // with any of them.
    static const QRegularExpression figure(QStringLiteral("[0-9\\x{0660}-\\x{0669}\\x{06F0}-\\x{06F9}]"));
    return figure.match(text).hasMatch();
}

// Language choices name each language in itself, on purpose.
bool inOwnLanguage(const QWidget& widget)
{
    // Starts at the widget itself and climbs, so a label inside a choice is exempt too.
    // "language-de" and "welcome-language-de" match; "lock-language" does not, as no hyphen
    // follows, and is audited like other widgets.
    for (const QWidget* w = &widget; w != nullptr; w = w->parentWidget()) {
        const QString name = w->objectName();
        if (name.startsWith(QLatin1String("language-")) || name.contains(QLatin1String("-language-")))
            return true;
    }
    return false;
}

QString describe(const QWidget& widget)
{
    const QString name = widget.objectName();
    QString where = QString::fromLatin1(widget.metaObject()->className());
    if (!name.isEmpty())
        where += u' ' + name;
    // Names the nearest ancestor that has an object name, skipping the "qt_" names that Qt gives
    // its internal widgets, which would not help to find the place.
    for (const QWidget* up = widget.parentWidget(); up != nullptr; up = up->parentWidget()) {
        if (!up->objectName().isEmpty() && !up->objectName().startsWith(QLatin1String("qt_"))) {
            where += QStringLiteral(" in ") + up->objectName();
            break;
        }
    }
    return where;
}

QString plain(const QLabel& label)
{
    // Follows QLabel's own rule for automatic format. With the tags left in, a text would neither
    // match the catalogue nor have its true width.
    const bool rich = label.textFormat() == Qt::RichText
        || (label.textFormat() == Qt::AutoText && Qt::mightBeRichText(label.text()));
    return rich ? QTextDocumentFragment::fromHtml(label.text()).toPlainText() : label.text();
}

} // namespace

QHash<QString, QString> catalogueTexts(const QString& language)
{
    QHash<QString, QString> texts;
    const QDir dir(tarlex::testing::testDataPath(QStringLiteral("../src/l10n/messages/") + language));
    for (const QString& file : dir.entryList({ QStringLiteral("*.json") }, QDir::Files)) {
        QFile in(dir.filePath(file));
        if (!in.open(QIODevice::ReadOnly))
            continue;
        // A file that is not valid JSON gives an empty object and so adds no texts.
        const QJsonObject messages = QJsonDocument::fromJson(in.readAll()).object();
        for (auto it = messages.begin(); it != messages.end(); ++it) {
            const QString text = it.value().toString();
            // Keys with "@" are not messages. A text with "{" has a value filled in before it is
            // shown, so it could not be compared word for word. A value that is not a string reads
            // as empty and drops out here as well.
            if (!it.key().startsWith(u'@') && !text.isEmpty() && !text.contains(u'{'))
                texts.insert(it.key(), text);
        }
    }
    return texts;
}

LanguageAudit::LanguageAudit(const QString& language)
    : m_language(language)
    , m_rtl(tarlex::isRtlLocale(tarlex::AppLocale::fromTag(language)))
{
    // A text of another language for a message that this language says otherwise.
    const QHash<QString, QString> own = catalogueTexts(language);
    QSet<QString> ownTexts;
    for (const QString& text : own)
        ownTexts.insert(text);
    for (const QString& other : kLanguages) {
        if (other == language)
            continue;
        const QHash<QString, QString> theirs = catalogueTexts(other);
        for (auto it = theirs.begin(); it != theirs.end(); ++it) {
            const auto mine = own.constFind(it.key());
            // A text is foreign if this language has the same key, words it differently and does
            // not use that wording under another key. Without the last condition, a word that two
            // languages share for different messages would be reported where it is right.
            if (mine != own.constEnd() && *mine != *it && !ownTexts.contains(*it))
                m_foreign.insert(*it, other);
        }
    }
    for (const QString& currency : { QStringLiteral("IQD"), QStringLiteral("USD") }) {
        const QString sign = moneySign(currency, language);
        for (const QString& other : kLanguages) {
            const QString foreign = moneySign(currency, other);
            // A sign contained in this language's own sign is left out, since it would match
            // correct amounts: with "US$" as the own sign, "$" cannot count as foreign. This also
            // drops the language's own entry in the loop.
            if (!foreign.isEmpty() && !sign.contains(foreign) && !m_foreignMoney.contains(foreign))
                m_foreignMoney.push_back(foreign);
        }
    }
}

void LanguageAudit::check(QWidget& window, const QString& step)
{
    QList<QWidget*> roots { &window };
    for (QWidget* top : QApplication::topLevelWidgets()) {
        // Other top-level windows count only if they have a parent widget, as dialogs do;
        // unrelated windows without one are left alone.
        if (top != &window && top->isVisible() && top->parentWidget() != nullptr)
            roots.push_back(top);
    }
    const Qt::LayoutDirection direction = m_rtl ? Qt::RightToLeft : Qt::LeftToRight;
    for (QWidget* root : roots) {
        QList<QWidget*> widgets = root->findChildren<QWidget*>();
        widgets.prepend(root);
        for (QWidget* widget : widgets) {
            if (!widget->isVisible())
                continue;
            // Qt passes the layout direction on to child widgets but not to children that are
            // windows, so a dialog can differ from the window that opened it. The direction is
            // therefore compared at these outer widgets.
            const bool overlay = widget == root || qobject_cast<tarlex::ui::AdaptiveSheet*>(widget) != nullptr
                || qobject_cast<QDialog*>(widget) != nullptr;
            if (overlay && widget->layoutDirection() != direction)
                add(step,
                    describe(*widget) + QStringLiteral(" is laid out ")
                        + (widget->layoutDirection() == Qt::RightToLeft ? QStringLiteral("right to left")
                                                                        : QStringLiteral("left to right")));
            // Language choices are spared the text checks only; their direction has been checked
            // above.
            if (!inOwnLanguage(*widget))
                checkWidget(*widget, step);
        }
    }
}

void LanguageAudit::checkWidget(QWidget& widget, const QString& step)
{
    if (auto* label = qobject_cast<QLabel*>(&widget)) {
        checkText(widget, plain(*label), step);
    } else if (auto* app = qobject_cast<tarlex::ui::AppButton*>(&widget)) {
        // Takes the full label from the options and not the one on show, which may be shortened. A
        // foreign text is thus recognised even where it is cut. AppButton must be tried before the
        // general button case for this.
        checkText(widget, app->options().label, step);
    } else if (auto* button = qobject_cast<QAbstractButton*>(&widget)) {
        checkText(widget, button->text(), step);
    } else if (auto* edit = qobject_cast<QLineEdit*>(&widget)) {
        checkText(widget, edit->placeholderText(), step);
    } else if (auto* money = qobject_cast<tarlex::ui::MoneyText*>(&widget)) {
        checkText(widget, money->firstText(), step);
        checkText(widget, money->secondText(), step);
    }
    // These two are read for all widget types, so a picture or a plain container with a foreign
    // tooltip is found too.
    checkText(widget, widget.accessibleName(), step);
    checkText(widget, widget.toolTip(), step);
    checkCut(widget, step);
}

void LanguageAudit::checkText(QWidget& widget, const QString& text, const QString& step)
{
    const QString shown = text.trimmed();
    if (shown.isEmpty())
        return;
    // The whole trimmed text must equal a catalogue text; a foreign word inside a longer sentence
    // does not match.
    if (const auto other = m_foreign.constFind(shown); other != m_foreign.constEnd())
        add(step,
            QStringLiteral("\"") + shown + QStringLiteral("\" (") + *other + QStringLiteral(") in ")
                + describe(widget));
    // A currency sign without a figure is no amount, so a bare sign or code passes.
    if (!hasFigure(shown))
        return;
    // The foreign signs were stored through bare() as well; both sides must be stripped alike or a
    // space would hide a match.
    const QString plainText = bare(shown);
    static const QRegularExpression code(QStringLiteral("^[A-Z]{3}$"));
    // Stripped, the rate reads "1USD=1,530IQD": no digit follows either code, so it passes. "IQD
    // 1,530" becomes "IQD1,530" and is found. Signs that are not three capital letters match
    // anywhere in the text.
    for (const QString& foreign : m_foreignMoney) {
        // A currency code also names a currency beside a rate ("1 USD = 1,530 IQD"); only
        // a code that leads a figure is a money form.
        const bool found = code.match(foreign).hasMatch() ? QRegularExpression(QRegularExpression::escape(foreign)
                               + QStringLiteral("[0-9\\x{0660}-\\x{0669}\\x{06F0}-\\x{06F9}]"))
                                                                .match(plainText)
                                                                .hasMatch()
                                                          : plainText.contains(foreign);
        if (found) {
            add(step,
                QStringLiteral("amount \"") + shown + QStringLiteral("\" not in the ") + m_language
                    + QStringLiteral(" money form, in ") + describe(widget));
            // One finding per text is enough, even if several foreign signs fit.
            break;
        }
    }
}

void LanguageAudit::checkCut(QWidget& widget, const QString& step)
{
    QString cut;
    if (auto* app = qobject_cast<tarlex::ui::AppButton*>(&widget)) {
        // A width of zero means the button has not been laid out, so its shown label says nothing
        // yet.
        if (app->width() > 0 && app->shownLabel() != app->options().label)
            cut = app->options().label;
    } else if (auto* label = qobject_cast<QLabel*>(&widget)) {
        const QString text = plain(*label);
        const int room = label->contentsRect().width();
        // A text with line breaks is skipped because the width measured below takes the text as
        // one line.
        if (!text.isEmpty() && !text.contains(u'\n') && room > 0) {
            // A wrapping label runs out of height, a single line runs out of width. The slack of
            // two pixels and one pixel keeps rounding from being reported.
            if (label->wordWrap()) {
                if (label->heightForWidth(label->width()) > label->height() + 2)
                    cut = text;
            } else if (label->fontMetrics().horizontalAdvance(text) > room + 1) {
                cut = text;
            }
        }
    } else if (auto* button = qobject_cast<QAbstractButton*>(&widget)) {
        // The size hint includes padding and icon, so it is compared with the full width. At width
        // 120, a hint of 121 passes and 122 is reported.
        if (!button->text().isEmpty() && button->width() > 0 && button->sizeHint().width() > button->width() + 1)
            cut = button->text();
    }
    if (cut.isEmpty())
        return;
    add(step, QStringLiteral("\"") + cut + QStringLiteral("\" is cut short in ") + describe(widget));
}

} // namespace language_audit
