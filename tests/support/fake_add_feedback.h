#pragma once

// Counts the add feedback a test's till asks for, instead of making a sound. Give it to the
// container with addFeedbackProvider.overrideWithValue(feedback).

#include "platform/scanner/add_feedback.h"

namespace tarlex::test {

class FakeAddFeedback final : public scanner::AddFeedback {
public:
    void added() override { ++addedCount; }
    void unknown() override { ++unknownCount; }

    int addedCount = 0;
    int unknownCount = 0;
};

} // namespace tarlex::test
