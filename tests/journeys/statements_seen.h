#pragma once

// What a connection runs while a journey watches it: the proof that a screen reads nothing on the
// interface thread's own connection is the list of its statements.

#include <sqlite3.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace tarlex::journey {

// The statements `db` runs while this lives, of those that `picks` takes (all without one), as
// written or with their bound values in place. The connection is the interface thread's, so its
// statements arrive on the thread that reads them here.
class StatementsSeen {
public:
    using Picks = std::function<bool(std::string_view sql)>;
    enum class Text { asWritten, withValues };

    explicit StatementsSeen(sqlite3* db, Picks picks = {}, Text text = Text::asWritten)
        : m_db(db)
        , m_picks(std::move(picks))
        , m_text(text)
    {
        sqlite3_trace_v2(m_db, SQLITE_TRACE_STMT, &StatementsSeen::onStatement, this);
    }
    ~StatementsSeen() { sqlite3_trace_v2(m_db, 0, nullptr, nullptr); }
    StatementsSeen(const StatementsSeen&) = delete;
    StatementsSeen& operator=(const StatementsSeen&) = delete;

    const std::vector<std::string>& statements() const { return m_statements; }
    // The statements seen that contain one of `parts`.
    std::vector<std::string> containing(const std::vector<const char*>& parts) const
    {
        std::vector<std::string> found;
        for (const std::string& sql : m_statements) {
            for (const char* part : parts) {
                if (sql.find(part) != std::string::npos) {
                    found.push_back(sql);
                    break;
                }
            }
        }
        return found;
    }

private:
    static int onStatement(unsigned, void* context, void* statement, void*)
    {
        auto* self = static_cast<StatementsSeen*>(context);
        auto* stmt = static_cast<sqlite3_stmt*>(statement);
        const char* sql = sqlite3_sql(stmt);
        if (!sql || (self->m_picks && !self->m_picks(sql)))
            return 0;
        if (self->m_text == Text::asWritten) {
            self->m_statements.emplace_back(sql);
            return 0;
        }
        char* expanded = sqlite3_expanded_sql(stmt);
        self->m_statements.emplace_back(expanded ? expanded : sql);
        sqlite3_free(expanded);
        return 0;
    }

    sqlite3* m_db;
    Picks m_picks;
    Text m_text;
    std::vector<std::string> m_statements;
};

// `statements` one a line, for a failure's message.
inline std::string described(const std::vector<std::string>& statements)
{
    std::string text;
    for (const std::string& sql : statements)
        text += "\n  " + sql;
    return text;
}

} // namespace tarlex::journey
