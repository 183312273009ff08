#include "seen_texts.h"

#include "support/test_paths.h"
#include "ui/controls/app_button.h"
#include "ui/controls/money_text.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QGlyphRun>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QRawFont>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTextDocumentFragment>
#include <QTextLayout>

#include <algorithm>
#include <optional>

namespace tarlex::journey {

namespace {

const QStringList kLanguages { QStringLiteral("ar"), QStringLiteral("ckb"), QStringLiteral("kmr"), QStringLiteral("en"),
    QStringLiteral("de") };

bool isRtlLanguage(const QString& language)
{
    return language == u"ar" || language == u"ckb" || language == u"kmr";
}

// ---- Reading the message files ----------------------------------------------------------------

struct Node {
    enum Kind { literal, value, plural } kind = literal;
    QString text; // the literal, or the value's name
    std::vector<std::pair<QString, std::vector<Node>>> forms;
};

class TextReader {
public:
    explicit TextReader(const QString& text)
        : m_s(text)
    {
    }
    std::vector<Node> sequence(bool inForm)
    {
        std::vector<Node> nodes;
        QString literal;
        while (m_i < m_s.size()) {
            const QChar c = m_s.at(m_i);
            if (c == u'{') {
                if (!literal.isEmpty())
                    nodes.push_back({ Node::literal, std::exchange(literal, {}), {} });
                nodes.push_back(placeholder());
            } else if (c == u'}' && inForm) {
                break;
            } else {
                literal += c;
                ++m_i;
            }
        }
        if (!literal.isEmpty())
            nodes.push_back({ Node::literal, literal, {} });
        return nodes;
    }

private:
    void skipSpace()
    {
        while (m_i < m_s.size() && m_s.at(m_i).isSpace())
            ++m_i;
    }
    QString name()
    {
        const qsizetype start = m_i;
        while (m_i < m_s.size() && (m_s.at(m_i).isLetterOrNumber() || m_s.at(m_i) == u'_'))
            ++m_i;
        return m_s.mid(start, m_i - start);
    }
    Node placeholder()
    {
        ++m_i;
        skipSpace();
        Node node { Node::value, name(), {} };
        skipSpace();
        if (m_i < m_s.size() && m_s.at(m_i) == u'}') {
            ++m_i;
            return node;
        }
        ++m_i; // ","
        skipSpace();
        name(); // "plural"
        skipSpace();
        ++m_i; // ","
        node.kind = Node::plural;
        while (m_i < m_s.size()) {
            skipSpace();
            if (m_s.at(m_i) == u'}') {
                ++m_i;
                break;
            }
            const QString form = name();
            skipSpace();
            ++m_i; // "{"
            node.forms.emplace_back(form, sequence(true));
            ++m_i; // "}"
        }
        return node;
    }

    const QString& m_s;
    qsizetype m_i = 0;
};

// Every way the nodes can read, as pieces (a plural's count stays a value).
std::vector<MessageFiles::Form> spelled(const std::vector<Node>& nodes, const QSet<QString>& numbers)
{
    std::vector<MessageFiles::Form> forms { {} };
    for (const Node& node : nodes) {
        if (node.kind == Node::literal) {
            for (auto& form : forms)
                form.push_back({ node.text, {} });
        } else if (node.kind == Node::value) {
            for (auto& form : forms)
                form.push_back({ {}, node.text, numbers.contains(node.text) });
        } else {
            std::vector<MessageFiles::Form> grown;
            for (const auto& [name, inner] : node.forms) {
                for (const MessageFiles::Form& tail : spelled(inner, numbers)) {
                    for (const MessageFiles::Form& head : forms) {
                        if (grown.size() >= 64)
                            break;
                        MessageFiles::Form joined = head;
                        joined.insert(joined.end(), tail.begin(), tail.end());
                        grown.push_back(std::move(joined));
                    }
                }
            }
            forms = std::move(grown);
        }
    }
    return forms;
}

int letterCount(const QString& text)
{
    int letters = 0;
    for (const QChar c : text)
        letters += c.isLetter() ? 1 : 0;
    return letters;
}

// ---- What is shown -----------------------------------------------------------------------------

QString plainOf(const QLabel& label)
{
    const bool rich = label.textFormat() == Qt::RichText
        || (label.textFormat() == Qt::AutoText && Qt::mightBeRichText(label.text()));
    return rich ? QTextDocumentFragment::fromHtml(label.text()).toPlainText() : label.text();
}

QString describe(const QWidget& widget)
{
    QString where = QString::fromLatin1(widget.metaObject()->className());
    if (!widget.objectName().isEmpty())
        where += u' ' + widget.objectName();
    for (const QWidget* up = widget.parentWidget(); up != nullptr; up = up->parentWidget()) {
        if (!up->objectName().isEmpty() && !up->objectName().startsWith(QLatin1String("qt_"))) {
            where += QStringLiteral(" in ") + up->objectName();
            break;
        }
    }
    return where;
}

// Language choices name each language in itself, on purpose.
bool namesLanguages(const QWidget& widget)
{
    for (const QWidget* w = &widget; w != nullptr; w = w->parentWidget()) {
        const QString name = w->objectName();
        if (name.startsWith(QLatin1String("language-")) || name.contains(QLatin1String("-language-"))
            || name == QLatin1String("language-sheet"))
            return true;
    }
    return false;
}

bool isIsolate(QChar c)
{
    return c == QChar(0x2066) || c == QChar(0x2067) || c == QChar(0x2068);
}

constexpr char16_t kPop = 0x2069;

// The isolates of a text, as Unicode pairs them: where each opening isolate is closed (by the
// pop that matches it, or else by the end of the text), nested ones inside; a pop with no
// isolate open closes nothing.
std::vector<std::pair<qsizetype, qsizetype>> isolatedRuns(QStringView text)
{
    std::vector<std::pair<qsizetype, qsizetype>> runs;
    qsizetype open = -1;
    int depth = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (isIsolate(text[i])) {
            if (depth++ == 0)
                open = i;
        } else if (text[i] == kPop && depth > 0 && --depth == 0) {
            runs.emplace_back(open, i + 1);
        }
    }
    if (depth > 0)
        runs.emplace_back(open, text.size());
    return runs;
}

// Whether the whole text is one isolate: its first isolate is closed by its last character
// (or by its end).
bool wholeRun(QStringView text)
{
    const auto runs = isolatedRuns(text);
    return runs.size() == 1 && runs.front().first == 0 && runs.front().second == text.size();
}

// A text without the direction marks that do not show at its ends: the marks of the line's
// direction, and an isolate around the whole of it; an isolate that closes inside the text
// stays, it belongs to a value there.
QString unmarked(QString text)
{
    for (;;) {
        text = text.trimmed();
        while (!text.isEmpty()
            && (text.front() == QChar(0x200E) || text.front() == QChar(0x200F) || text.front() == QChar(0x061C)
                || text.front() == QChar(kPop)))
            text.remove(0, 1);
        while (!text.isEmpty()
            && (text.back() == QChar(0x200E) || text.back() == QChar(0x200F) || text.back() == QChar(0x061C)))
            text.chop(1);
        if (text.isEmpty() || !wholeRun(text))
            return text.trimmed();
        text = text.mid(1, text.back() == QChar(kPop) ? text.size() - 2 : text.size() - 1);
    }
}

bool isArabicLetter(QChar c)
{
    const ushort u = c.unicode();
    return (u >= 0x0620 && u <= 0x064A) || (u >= 0x066E && u <= 0x06D3) || u == 0x06D5 || (u >= 0x06FA && u <= 0x06FF)
        || (u >= 0x0750 && u <= 0x077F) || (u >= 0x08A0 && u <= 0x08FF) || (u >= 0xFB50 && u <= 0xFDFF)
        || (u >= 0xFE70 && u <= 0xFEFC);
}

bool isLatinLetter(QChar c)
{
    return c.isLetter() && c.script() == QChar::Script_Latin;
}

// Whether a value keeps its order inside a line of the other direction only when isolated: in
// a right-to-left line a value with Latin letters, or figures with signs or separators; in a
// left-to-right line a value with Arabic letters. A bare count keeps its order anyway.
bool needsIsolation(const QString& value, bool rtlLine)
{
    bool latin = false;
    bool arabic = false;
    bool figure = false;
    bool other = false;
    for (const QChar c : value) {
        if (isLatinLetter(c))
            latin = true;
        else if (isArabicLetter(c))
            arabic = true;
        else if (c.isDigit())
            figure = true;
        else if (!c.isSpace())
            other = true;
    }
    if (rtlLine)
        return latin || (figure && (other || arabic));
    return arabic;
}

// Isolated by the caller (one isolate around the whole value), or carrying the formatter's own
// marks (an amount's or a date's).
bool isIsolated(const QString& value)
{
    const QString trimmed = value.trimmed();
    if (!trimmed.isEmpty() && isIsolate(trimmed.front()) && wholeRun(trimmed))
        return true;
    return !trimmed.isEmpty() && (trimmed.front() == QChar(0x200E) || trimmed.front() == QChar(0x200F));
}

// The characters that stand for the isolated runs of a folded line: noncharacters, which no
// shown text holds.
constexpr char16_t kFirstRun = 0xFDD0;
constexpr int kMostRuns = 32;

bool standsForRun(QChar c)
{
    return c.unicode() >= kFirstRun && c.unicode() < kFirstRun + kMostRuns;
}

// The text with each isolated run in it folded into one character (the first kMostRuns runs;
// the rest stay as they are), the runs kept in `runs` when asked for.
QString foldRuns(const QString& text, QStringList* runs)
{
    QString folded;
    qsizetype at = 0;
    int count = 0;
    for (const auto& [from, to] : isolatedRuns(text)) {
        if (count >= kMostRuns)
            break;
        folded += QStringView(text).mid(at, from - at);
        folded += QChar(char16_t(kFirstRun + count++));
        if (runs)
            runs->push_back(text.mid(from, to - from));
        at = to;
    }
    folded += QStringView(text).mid(at);
    return folded;
}

} // namespace

// A part of a shown line as the audit reads it: each isolated run (a value the program put
// into the line, between an opening isolate and its closing mark) folded into one character,
// so that a message's own text is only ever matched outside the values.
struct FoldedText {
    QString plain; // the part as shown, without the marks at its ends
    QStringList runs;
    QString folded;

    explicit FoldedText(const QString& text)
        : plain(unmarked(text))
        , folded(foldRuns(plain, &runs))
    {
    }
    // A folded piece with its runs put back.
    QString unfolded(const QString& piece) const
    {
        QString out;
        for (const QChar c : piece)
            out += standsForRun(c) ? runs.value(c.unicode() - kFirstRun) : QString(c);
        return out;
    }
};

namespace {

// How the program joins parts into one line: a name and its state, a message and a hint.
const QRegularExpression& joins()
{
    static const QRegularExpression joined(QStringLiteral(" [\u00B7\u2014] "));
    return joined;
}

// The parts of a line that messages are joined by " · " or " — " into, outside the values.
std::vector<FoldedText> piecesOf(const FoldedText& line)
{
    std::vector<FoldedText> pieces;
    const QStringList joined = line.folded.split(joins(), Qt::SkipEmptyParts);
    if (joined.size() > 1)
        for (const QString& piece : joined)
            pieces.emplace_back(line.unfolded(piece));
    return pieces;
}

// The widgets a layout places, nested layouts included.
void placedBy(const QLayout& layout, QList<QWidget*>& out)
{
    for (int i = 0; i < layout.count(); ++i) {
        QLayoutItem* item = layout.itemAt(i);
        if (!item)
            continue;
        if (QWidget* w = item->widget())
            out.push_back(w);
        else if (QLayout* inner = item->layout())
            placedBy(*inner, out);
    }
}

// A control of the program that paints one text of its own (a badge, a chip): no widgets
// inside, its text given as its accessible name, its width not left to its layout.
bool drawsItsOwnText(const QWidget& widget)
{
    if (qobject_cast<const QLabel*>(&widget) || qobject_cast<const QAbstractButton*>(&widget)
        || qobject_cast<const QAbstractScrollArea*>(&widget) || qobject_cast<const QLineEdit*>(&widget))
        return false;
    // Sized to its text (a badge, a chip), not to the room its layout gives it.
    const QSizePolicy::Policy sized = widget.sizePolicy().horizontalPolicy();
    if (widget.accessibleName().isEmpty() || widget.width() <= 0
        || (sized != QSizePolicy::Maximum && sized != QSizePolicy::Fixed)
        || !QByteArray(widget.metaObject()->className()).startsWith("tarlex::"))
        return false;
    for (const QObject* child : widget.children())
        if (child->isWidgetType())
            return false;
    return true;
}

bool insideScrolledContent(const QWidget& widget)
{
    const QWidget* parent = widget.parentWidget();
    if (!parent)
        return false;
    const auto* area = qobject_cast<const QAbstractScrollArea*>(parent->parentWidget());
    return area && area->viewport() == parent;
}

} // namespace

// ---- Message files -------------------------------------------------------------------------------

const MessageFiles& MessageFiles::shared()
{
    static const MessageFiles files;
    return files;
}

QJsonObject readMessages(const QString& path)
{
    QFile in(path);
    if (!in.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(in.readAll()).object();
}

QDir messageDir(const QString& language)
{
    return QDir(tarlex::testing::testDataPath(QStringLiteral("../src/l10n/messages/") + language));
}

MessageFiles::MessageFiles()
{
    // English declares each key's values and their types.
    QHash<QString, QSet<QString>> numbers;
    const QDir english = messageDir(QStringLiteral("en"));
    for (const QString& file : english.entryList({ QStringLiteral("*.json") }, QDir::Files)) {
        const QJsonObject messages = readMessages(english.filePath(file));
        for (auto it = messages.begin(); it != messages.end(); ++it) {
            if (!it.key().startsWith(u'@'))
                continue;
            const QJsonObject params = it.value().toObject().value(QStringLiteral("params")).toObject();
            for (auto p = params.begin(); p != params.end(); ++p)
                if (p.value().toString() == u"int")
                    numbers[it.key().mid(1)].insert(p.key());
        }
    }
    for (const QString& language : kLanguages) {
        QHash<QString, QString> raw;
        QHash<QString, QString> aliases;
        const QDir dir = messageDir(language);
        for (const QString& file : dir.entryList({ QStringLiteral("*.json") }, QDir::Files)) {
            const QJsonObject messages = readMessages(dir.filePath(file));
            for (auto it = messages.begin(); it != messages.end(); ++it) {
                if (it.key().startsWith(u'@'))
                    continue;
                if (it.value().isString())
                    raw.insert(it.key(), it.value().toString());
                else if (it.value().isObject())
                    aliases.insert(it.key(), it.value().toObject().value(QStringLiteral("sameAs")).toString());
            }
        }
        for (auto it = aliases.begin(); it != aliases.end(); ++it) {
            QString target = it.value();
            for (int hop = 0; hop < 8 && !raw.contains(target) && aliases.contains(target); ++hop)
                target = aliases.value(target);
            if (raw.contains(target))
                raw.insert(it.key(), raw.value(target));
        }
        QHash<QString, QString>& fixed = m_fixed[language];
        QHash<QString, std::vector<Form>>& forms = m_forms[language];
        for (auto it = raw.begin(); it != raw.end(); ++it) {
            if (!it.value().contains(u'{')) {
                if (!it.value().trimmed().isEmpty())
                    fixed.insert(it.key(), it.value());
                continue;
            }
            TextReader reader(it.value());
            forms.insert(it.key(), spelled(reader.sequence(false), numbers.value(it.key())));
        }
    }
}

const QHash<QString, QString>& MessageFiles::fixedTexts(const QString& language) const
{
    static const QHash<QString, QString> none;
    const auto found = m_fixed.constFind(language);
    return found == m_fixed.constEnd() ? none : *found;
}

const QHash<QString, std::vector<MessageFiles::Form>>& MessageFiles::forms(const QString& language) const
{
    static const QHash<QString, std::vector<Form>> none;
    const auto found = m_forms.constFind(language);
    return found == m_forms.constEnd() ? none : *found;
}

// ---- The audit ---------------------------------------------------------------------------------

// One form of a message as a pattern that finds its values in a shown line.
struct SeenTextAudit::Template {
    QString key;
    MessageFiles::Form form;
    QString longestLiteral;
    int letterTotal = 0;
    int literalTotal = 0;
    mutable std::optional<QRegularExpression> pattern;

    Template(QString k, MessageFiles::Form f)
        : key(std::move(k))
        , form(std::move(f))
    {
        for (const MessageFiles::Piece& piece : form) {
            if (piece.value.isEmpty() && piece.literal.trimmed().size() > longestLiteral.size())
                longestLiteral = piece.literal.trimmed();
            letterTotal += letterCount(piece.literal);
            literalTotal += int(piece.literal.size());
        }
    }
    int letters() const { return letterTotal; }
    // How much of a line the form's own text explains: its letters first, then all of it.
    bool explainsMoreThan(const Template& other) const
    {
        return letterTotal != other.letterTotal ? letterTotal > other.letterTotal : literalTotal > other.literalTotal;
    }
    // The values the line holds when it reads as this form: the message's own text lies outside
    // the line's isolated runs, a value is made of whatever stands in its place (a run, or text).
    std::optional<QStringList> match(const FoldedText& line) const
    {
        if (!longestLiteral.isEmpty() && !line.plain.contains(longestLiteral))
            return std::nullopt;
        if (!pattern) {
            static const QString run = QStringLiteral("[\\x{%1}-\\x{%2}]")
                                           .arg(int(kFirstRun), 0, 16)
                                           .arg(int(kFirstRun + kMostRuns - 1), 0, 16);
            QString text;
            for (const MessageFiles::Piece& piece : form) {
                if (!piece.value.isEmpty()) {
                    text += piece.number ? QStringLiteral("(-?[0-9]+)") : QStringLiteral("(.+?)");
                    continue;
                }
                // An isolate in the message's own text is one run of the line.
                for (const QChar c : foldRuns(piece.literal, nullptr))
                    text += standsForRun(c) ? run : QRegularExpression::escape(QString(c));
            }
            pattern.emplace(QRegularExpression::anchoredPattern(text), QRegularExpression::DotMatchesEverythingOption);
        }
        const QRegularExpressionMatch found = pattern->match(line.folded);
        if (!found.hasMatch())
            return std::nullopt;
        QStringList values;
        for (int i = 1; i <= found.lastCapturedIndex(); ++i)
            values.push_back(line.unfolded(found.captured(i)));
        return values;
    }
    QStringList valueNames() const
    {
        QStringList names;
        for (const MessageFiles::Piece& piece : form)
            if (!piece.value.isEmpty())
                names.push_back(piece.value);
        return names;
    }
};

struct SeenTextAudit::Seen {
    QWidget* widget = nullptr;
    QString text;
    // Drawn in the widget's own font (its face can be checked).
    bool drawn = false;
    // Seen at all: a spoken name is heard, not seen, unless the control paints it.
    bool shown = true;
};

SeenTextAudit::SeenTextAudit(const QString& language, const QString& previous)
    : m_language(language)
    , m_previous(previous)
    , m_rtl(isRtlLanguage(language))
{
    const MessageFiles& files = MessageFiles::shared();
    const QHash<QString, QString>& own = files.fixedTexts(language);
    for (const QString& text : own)
        m_ownFixed.insert(unmarked(text));
    const auto& ownForms = files.forms(language);
    for (auto it = ownForms.begin(); it != ownForms.end(); ++it)
        for (const MessageFiles::Form& form : it.value()) {
            auto made = std::make_unique<Template>(it.key(), form);
            if (made->letters() >= 2)
                m_ownForms.push_back(std::move(made));
        }
    std::stable_sort(
        m_ownForms.begin(), m_ownForms.end(), [](const auto& a, const auto& b) { return a->explainsMoreThan(*b); });
    if (previous.isEmpty() || previous == language)
        return;
    const QHash<QString, QString>& theirs = files.fixedTexts(previous);
    for (auto it = theirs.begin(); it != theirs.end(); ++it) {
        const QString text = unmarked(it.value());
        if (unmarked(own.value(it.key())) != text && !m_ownFixed.contains(text))
            m_staleFixed.insert(text, it.key());
    }
    const auto& theirForms = files.forms(previous);
    for (auto it = theirForms.begin(); it != theirForms.end(); ++it) {
        for (const MessageFiles::Form& form : it.value()) {
            auto made = std::make_unique<Template>(it.key(), form);
            if (made->letters() >= 4)
                m_staleForms.push_back(std::move(made));
        }
    }
}

SeenTextAudit::~SeenTextAudit() = default;

void SeenTextAudit::check(QWidget& window, const QString& step)
{
    QList<QWidget*> roots { &window };
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (top != &window && top->isVisible() && !top->inherits("QToolTip") && !top->inherits("QTipLabel"))
            roots.push_back(top);
    }
    std::vector<Seen> seen;
    for (QWidget* root : roots) {
        QList<QWidget*> widgets = root->findChildren<QWidget*>();
        widgets.prepend(root);
        for (QWidget* widget : widgets) {
            if (!widget->isVisible())
                continue;
            if (!namesLanguages(*widget))
                collect(*widget, seen);
            checkFit(*widget, step);
            checkPlacement(*widget, step);
        }
    }
    for (const Seen& one : seen) {
        for (const QString& text : one.text.split(u'\n', Qt::SkipEmptyParts)) {
            const FoldedText line(text);
            if (line.plain.isEmpty())
                continue;
            const std::vector<FoldedText> pieces = piecesOf(line);
            checkStale(one, line, step);
            for (const FoldedText& piece : pieces)
                checkStale(one, piece, step);
            // A message that says the whole line says its pieces too.
            if (one.shown && !checkIsolated(one, line, step))
                for (const FoldedText& piece : pieces)
                    checkIsolated(one, piece, step);
        }
        if (one.drawn)
            checkArabicFace(one, step);
    }
}

void SeenTextAudit::collect(QWidget& widget, std::vector<Seen>& seen) const
{
    const auto push = [&](const QString& text, bool drawn, bool shown = true) {
        if (!text.trimmed().isEmpty())
            seen.push_back({ &widget, text, drawn, shown });
    };
    if (auto* label = qobject_cast<QLabel*>(&widget)) {
        push(plainOf(*label), true);
    } else if (auto* app = qobject_cast<ui::AppButton*>(&widget)) {
        push(app->options().label, true);
    } else if (auto* button = qobject_cast<QAbstractButton*>(&widget)) {
        push(button->text(), true);
    } else if (auto* edit = qobject_cast<QLineEdit*>(&widget)) {
        if (edit->text().isEmpty())
            push(edit->placeholderText(), true);
    } else if (auto* money = qobject_cast<ui::MoneyText*>(&widget)) {
        push(money->firstText(), false);
        push(money->secondText(), false);
    } else if (auto* view = qobject_cast<QAbstractItemView*>(&widget)) {
        if (QAbstractItemModel* model = view->model()) {
            const int rows = std::min(model->rowCount(view->rootIndex()), 60);
            for (int row = 0; row < rows; ++row) {
                const QModelIndex index = model->index(row, 0, view->rootIndex());
                if (!view->visualRect(index).intersects(view->viewport()->rect()))
                    continue;
                push(index.data(Qt::DisplayRole).toString(), false);
                push(index.data(Qt::ToolTipRole).toString(), false);
                push(index.data(Qt::AccessibleTextRole).toString(), false, false);
            }
        }
    }
    push(widget.toolTip(), false);
    push(widget.accessibleName(), false, drawsItsOwnText(widget));
}

void SeenTextAudit::ownNames(const QStringList& names)
{
    for (const QString& name : names)
        if (!name.trimmed().isEmpty())
            m_ownNames.insert(name.trimmed());
}

void SeenTextAudit::checkStale(const Seen& seen, const FoldedText& line, const QString& step)
{
    const QString& part = line.plain;
    if (m_previous.isEmpty() || part.isEmpty() || m_ownFixed.contains(part) || m_ownNames.contains(part))
        return;
    if (const auto stale = m_staleFixed.constFind(part); stale != m_staleFixed.constEnd()) {
        add(step,
            QStringLiteral("\"%1\" (%2, %3) still shows in %4").arg(part, *stale, m_previous, describe(*seen.widget)));
        return;
    }
    for (const auto& form : m_staleForms) {
        if (!form->match(line))
            continue;
        // The same line may read as the key in the present language too.
        bool ownToo = false;
        for (const MessageFiles::Form& own : MessageFiles::shared().forms(m_language).value(form->key))
            ownToo = ownToo || Template(form->key, own).match(line).has_value();
        if (!ownToo) {
            add(step,
                QStringLiteral("\"%1\" (%2, %3) still shows in %4")
                    .arg(part, form->key, m_previous, describe(*seen.widget)));
        }
        return;
    }
}

bool SeenTextAudit::checkIsolated(const Seen& seen, const FoldedText& line, const QString& step)
{
    const QString& part = line.plain;
    if (part.isEmpty() || m_ownFixed.contains(part) || m_ownNames.contains(part))
        return true;
    // The line reads as the form that explains most of it (the forms stand longest first).
    const Template* best = nullptr;
    std::optional<QStringList> values;
    for (const auto& form : m_ownForms) {
        if (!(values = form->match(line)))
            continue;
        // A value never reaches over a join of parts outside its isolates: such a line is
        // parts joined by " · " or " — ", each of them read on its own.
        if (std::any_of(values->begin(), values->end(),
                [&](const QString& value) { return foldRuns(value, nullptr).contains(joins()); }))
            continue;
        best = form.get();
        break;
    }
    if (!best)
        return false;
    const Template* form = best;
    const QStringList names = form->valueNames();
    for (int i = 0; i < values->size(); ++i) {
        const QString& value = values->at(i);
        if (needsIsolation(value, m_rtl) && !isIsolated(value)) {
            note(step,
                QStringLiteral("\"%1\" puts {%2} = \"%3\" into %4 text without isolating it (%5) in %6")
                    .arg(part, names.value(i), value,
                        m_rtl ? QStringLiteral("right-to-left") : QStringLiteral("left-to-right"), form->key,
                        describe(*seen.widget)));
        }
    }
    return true;
}

void SeenTextAudit::checkFit(QWidget& widget, const QString& step)
{
    const QString tip = widget.toolTip();
    QString cut;
    if (auto* app = qobject_cast<ui::AppButton*>(&widget)) {
        const QString label = app->options().label;
        if (app->width() > 0 && app->shownLabel() != label && tip != label)
            cut = label;
    } else if (auto* label = qobject_cast<QLabel*>(&widget)) {
        const QString text = plainOf(*label);
        const int room = label->contentsRect().width() - 2 * std::max(0, label->margin());
        if (!text.trimmed().isEmpty() && room > 0 && label->pixmap().isNull()) {
            // A label that cuts its text on purpose shows the whole of it in its tooltip.
            const bool elided = text.contains(QChar(0x2026)) && !tip.isEmpty() && tip != text;
            if (label->wordWrap()) {
                // The height for a width is the whole label's, its margins and padding included.
                if (label->heightForWidth(label->width()) > label->height() + 2)
                    cut = text;
            } else {
                int widest = 0;
                for (const QString& line : text.split(u'\n'))
                    widest = std::max(widest, label->fontMetrics().horizontalAdvance(line));
                const int lines = int(text.count(u'\n')) + 1;
                if ((widest > room + 1 && !elided)
                    || (lines > 1 && lines * label->fontMetrics().lineSpacing() > label->contentsRect().height() + 4))
                    cut = text;
            }
        }
    } else if (auto* button = qobject_cast<QAbstractButton*>(&widget)) {
        const QString text = button->text().isEmpty() ? button->accessibleName() : button->text();
        // Cut on purpose, it shows the whole text in its tooltip.
        if (!text.isEmpty() && button->width() > 0 && button->sizeHint().width() > button->width() + 1
            && !tip.contains(text))
            cut = text;
    } else if (drawsItsOwnText(widget)) {
        // A control that paints its one text asks for the width of it; given less, it cuts it.
        if (widget.sizeHint().width() > widget.width() + 1 && !tip.contains(widget.accessibleName()))
            cut = widget.accessibleName();
    }
    if (!cut.isEmpty())
        add(step,
            QStringLiteral("\"%1\" is wider than its room in %2 (%3 × %4)")
                .arg(cut, describe(widget))
                .arg(widget.width())
                .arg(widget.height()));
}

void SeenTextAudit::checkPlacement(QWidget& widget, const QString& step)
{
    // Two controls that one layout places side by side must not lie over each other.
    if (QLayout* layout = widget.layout()) {
        QList<QWidget*> placed;
        placedBy(*layout, placed);
        QList<QWidget*> shown;
        for (QWidget* w : placed)
            if (w->isVisible() && !w->isWindow() && w->width() > 0 && w->height() > 0)
                shown.push_back(w);
        for (int i = 0; i < shown.size(); ++i) {
            for (int j = i + 1; j < shown.size(); ++j) {
                const QRect both = shown[i]->geometry().intersected(shown[j]->geometry());
                if (both.width() > 2 && both.height() > 2)
                    add(step, describe(*shown[i]) + QStringLiteral(" lies over ") + describe(*shown[j]));
            }
        }
    }
    // A control cut by its parent's edge: the part outside is not drawn.
    QWidget* parent = widget.parentWidget();
    if (!parent || widget.isWindow() || insideScrolledContent(widget) || qobject_cast<QScrollBar*>(&widget))
        return;
    if (widget.width() <= 0 || widget.height() <= 0 || parent->width() <= 0 || parent->height() <= 0)
        return;
    const QRect outer = parent->rect().adjusted(-1, -1, 1, 1);
    if (!outer.contains(widget.geometry())) {
        const QRect g = widget.geometry();
        add(step,
            describe(widget)
                + QStringLiteral(" reaches out of its parent (%1,%2 %3×%4 in %5×%6)")
                      .arg(g.x())
                      .arg(g.y())
                      .arg(g.width())
                      .arg(g.height())
                      .arg(parent->width())
                      .arg(parent->height()));
    }
}

void SeenTextAudit::checkArabicFace(const Seen& seen, const QString& step)
{
    // Where the text has Arabic letters, the glyphs come from an Arabic face of the program.
    const QString& text = seen.text;
    qsizetype start = -1;
    for (qsizetype i = 0; i <= text.size(); ++i) {
        const bool arabic = i < text.size() && isArabicLetter(text.at(i));
        if (arabic && start < 0)
            start = i;
        if (arabic || start < 0)
            continue;
        QTextLayout layout(text, seen.widget->font());
        QTextOption option;
        option.setTextDirection(seen.widget->layoutDirection());
        layout.setTextOption(option);
        layout.beginLayout();
        layout.createLine();
        layout.endLayout();
        for (const QGlyphRun& run : layout.glyphRuns(int(start), int(i - start))) {
            const QString family = run.rawFont().familyName();
            if (family != QLatin1String("Noto Kufi Arabic")) {
                note(step,
                    QStringLiteral("\"%1\" is drawn with %2, not the Arabic face, in %3")
                        .arg(text.mid(start, i - start), family, describe(*seen.widget)));
                return;
            }
        }
        return;
    }
}

} // namespace tarlex::journey
