#pragma once

// What a person who reads one language sees on the program's windows, checked as that person
// would look: no text left in the language the window spoke a moment ago, no text wider than
// the room it is drawn in (unless it is cut on purpose and shown whole in its tooltip), no two
// controls of one layout lying over each other or out of their parent, every value that a
// message puts into a line of the other direction kept in its own direction, and Arabic letters
// drawn with the Arabic face on Latin screens.

#include "support/findings.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class QWidget;

namespace tarlex::journey {

// The message files of the catalogue: every key's text in each language, aliases resolved and
// plural forms spelled out, values as placeholders.
class MessageFiles {
public:
    struct Piece {
        QString literal;
        QString value; // the value's name when the piece stands for a value
        bool number = false; // the value is an integer, written in ASCII digits
    };
    using Form = std::vector<Piece>;

    static const MessageFiles& shared();

    // The value-free texts of a language, by key.
    const QHash<QString, QString>& fixedTexts(const QString& language) const;
    // The forms of the messages with values of a language, by key.
    const QHash<QString, std::vector<Form>>& forms(const QString& language) const;

private:
    MessageFiles();
    QHash<QString, QHash<QString, QString>> m_fixed;
    QHash<QString, QHash<QString, std::vector<Form>>> m_forms;
};

struct FoldedText;

class SeenTextAudit {
public:
    // `previous` is the language the window showed before the switch to `language` (empty
    // when there was none).
    SeenTextAudit(const QString& language, const QString& previous);
    ~SeenTextAudit();

    // Names the shop gave its own things (a customer status, a member, the shop): shown as
    // given, in whatever language, they are no text of the catalogue even where they read as one.
    void ownNames(const QStringList& names);

    // Looks at the program's window and every window it opened; `step` names the findings.
    void check(QWidget& window, const QString& step);
    const QStringList& findings() const { return m_findings.all(); }
    // What is seen of the direction of mixed lines and of the Arabic face: written beside the
    // grabs for a person to look at as well; the walk fails on them as on the findings.
    const QStringList& notes() const { return m_notes.all(); }
    QString report(int most = 80) const { return m_findings.report(most); }

private:
    struct Template;
    struct Seen;
    void collect(QWidget& widget, std::vector<Seen>& seen) const;
    void checkStale(const Seen& seen, const FoldedText& line, const QString& step);
    // Whether a message of the language reads as the whole line.
    bool checkIsolated(const Seen& seen, const FoldedText& line, const QString& step);
    void checkFit(QWidget& widget, const QString& step);
    void checkPlacement(QWidget& widget, const QString& step);
    void checkArabicFace(const Seen& seen, const QString& step);
    void add(const QString& step, const QString& finding) { m_findings.add(step, finding); }
    void note(const QString& step, const QString& seen) { m_notes.add(step, seen); }

    QString m_language;
    QString m_previous;
    bool m_rtl = false;
    // The previous language's texts that the present language says otherwise.
    QHash<QString, QString> m_staleFixed;
    std::vector<std::unique_ptr<Template>> m_staleForms;
    // The present language's messages with values, to find the values in a line.
    std::vector<std::unique_ptr<Template>> m_ownForms;
    QSet<QString> m_ownFixed;
    QSet<QString> m_ownNames;
    tarlex::testing::Findings m_findings;
    tarlex::testing::Findings m_notes;
};

} // namespace tarlex::journey
