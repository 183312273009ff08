#pragma once

// A station ticket printer whose answer the test sets per station: it keeps every call and
// answers only when the test says so, as the real one answers on a later turn.

#include "services/print_service/print_service.h"

#include <gtest/gtest.h>

#include <optional>
#include <utility>
#include <vector>

namespace tarlex::pos::test {

class FakeStationPrinter final : public StationTicketPrinter {
public:
    struct Call {
        std::vector<StationPrintJob> jobs;
        bool directOnly = false;
        std::optional<QString> defaultStationId;
    };

    void printStationTickets(const std::vector<StationPrintJob>& jobs, bool directOnly,
        const std::optional<QString>& defaultStationId, StationResultsDone done) override
    {
        calls.push_back(Call { jobs, directOnly, defaultStationId });
        m_waiting.push_back(std::move(done));
    }

    // Answers the oldest open call with `results`; a station left out of them got no answer.
    void reply(const StationResults& results)
    {
        ASSERT_FALSE(m_waiting.empty());
        StationResultsDone done = std::move(m_waiting.front());
        m_waiting.erase(m_waiting.begin());
        done(results);
    }
    bool waiting() const { return !m_waiting.empty(); }

    std::vector<Call> calls;

private:
    std::vector<StationResultsDone> m_waiting;
};

inline std::optional<PrintResult> outcome(PrintOutcome kind)
{
    return PrintResult::of(kind);
}

} // namespace tarlex::pos::test
