#pragma once

#include "support/findings.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

class QWidget;

namespace language_audit {

// Looks at everything a window shows, its sheets, dialogs and notices included, as a person
// who reads one language would: every text the catalogue's own for that language, the layout
// in that language's direction, every amount in that language's money form, and no label
// cut short. Findings are collected so that one run lists them all.
class LanguageAudit {
public:
    explicit LanguageAudit(const QString& language);

    const QString& language() const { return m_language; }
    // Checks what `window` and the windows it opened show now; `step` names the findings.
    void check(QWidget& window, const QString& step);
    const QStringList& findings() const { return m_findings.all(); }
    // The findings as one text for a failure message, the first `most` of them.
    QString report(int most = 60) const { return m_findings.report(most); }

private:
    void checkWidget(QWidget& widget, const QString& step);
    void checkText(QWidget& widget, const QString& text, const QString& step);
    void checkCut(QWidget& widget, const QString& step);
    void add(const QString& step, const QString& finding) { m_findings.add(step, finding); }

    QString m_language;
    bool m_rtl = false;
    // Other languages' catalogue texts that this language says otherwise, with the language
    // they belong to: none of them may show.
    QHash<QString, QString> m_foreign;
    // Money forms of the other languages for the shop's currencies.
    QStringList m_foreignMoney;
    tarlex::testing::Findings m_findings;
};

// Every fixed (value-free) catalogue text of a language, by key, as the message files hold it.
QHash<QString, QString> catalogueTexts(const QString& language);

} // namespace language_audit
