#pragma once

// What a look over the screens found: each fault listed once, at the first step that shows it.

#include <QSet>
#include <QString>
#include <QStringList>

namespace tarlex::testing {

class Findings {
public:
    void add(const QString& step, const QString& finding)
    {
        if (m_seen.contains(finding))
            return;
        m_seen.insert(finding);
        m_all.push_back(step + QStringLiteral(": ") + finding);
    }
    const QStringList& all() const { return m_all; }
    // The first `most` of them, one a line, and how many more there are.
    QString report(int most) const
    {
        QStringList shown = m_all.mid(0, most);
        if (m_all.size() > most)
            shown.push_back(QStringLiteral("… and %1 more").arg(m_all.size() - most));
        return shown.join(u'\n');
    }

private:
    QSet<QString> m_seen;
    QStringList m_all;
};

} // namespace tarlex::testing
