#pragma once

// The statements a connection runs while a journey watches it, as they ran with their values
// bound: what proves that a job read nothing on the interface thread's connection.

#include <sqlite3.h>

#include <string>
#include <vector>

namespace tarlex::journey {

class StatementsSeen {
public:
    explicit StatementsSeen(sqlite3* db)
        : m_db(db)
    {
        sqlite3_trace_v2(m_db, SQLITE_TRACE_STMT, &StatementsSeen::onStatement, this);
    }
    ~StatementsSeen() { sqlite3_trace_v2(m_db, 0, nullptr, nullptr); }
    StatementsSeen(const StatementsSeen&) = delete;
    StatementsSeen& operator=(const StatementsSeen&) = delete;

    const std::vector<std::string>& statements() const { return m_statements; }

private:
    static int onStatement(unsigned, void* context, void* statement, void*)
    {
        char* text = sqlite3_expanded_sql(static_cast<sqlite3_stmt*>(statement));
        if (text)
            static_cast<StatementsSeen*>(context)->m_statements.emplace_back(text);
        sqlite3_free(text);
        return 0;
    }

    sqlite3* m_db;
    std::vector<std::string> m_statements;
};

// The statements that contain one of `parts`.
inline std::vector<std::string> statementsWith(
    const std::vector<std::string>& statements, const std::vector<const char*>& parts)
{
    std::vector<std::string> found;
    for (const std::string& sql : statements) {
        for (const char* part : parts) {
            if (sql.find(part) != std::string::npos) {
                found.push_back(sql);
                break;
            }
        }
    }
    return found;
}

inline std::string described(const std::vector<std::string>& statements)
{
    std::string text;
    for (const std::string& sql : statements)
        text += "\n  " + sql;
    return text;
}

} // namespace tarlex::journey
