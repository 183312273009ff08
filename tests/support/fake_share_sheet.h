#pragma once

// The share sheet without a window: records each file offered and answers the result the
// test set, at once or when the test releases it.

#include "platform/files/share_sheet.h"

#include <optional>
#include <vector>

namespace tarlex::test {

class FakeShareSheet final : public ShareSheet {
public:
    struct Offer {
        SharedFile file;
        std::optional<QRect> origin;
    };

    ShareResult result = ShareResult::saved;
    bool answerAtOnce = true; // otherwise the answer waits for release()
    std::vector<Offer> offers;

    void shareFile(QWidget*, SharedFile file, std::optional<QRect> origin, Done done) override
    {
        offers.push_back({ std::move(file), origin });
        if (answerAtOnce)
            done(result);
        else
            m_pending = std::move(done);
    }

    // Answers the waiting share, if any.
    void release()
    {
        if (!m_pending)
            return;
        Done done = std::move(m_pending);
        m_pending = {};
        done(result);
    }

private:
    Done m_pending;
};

} // namespace tarlex::test
