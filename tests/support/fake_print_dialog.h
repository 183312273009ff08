#pragma once

// The system's print dialog without a window: records each document it was opened for and
// answers the choice the test set (none: cancelled) on the next turn.

#include "platform/printing/print_dialog.h"

#include <QTimer>

#include <optional>
#include <vector>

namespace tarlex::test {

class FakePrintDialog final : public printing::PrintDialog {
public:
    explicit FakePrintDialog(std::optional<printing::PrintChoice> choice = std::nullopt)
        : choice(std::move(choice))
    {
    }
    void choose(const QString& title, const printing::PdfPageFormat&, Done done) override
    {
        titles.push_back(title);
        QTimer::singleShot(0, [answer = choice, done = std::move(done)] { done(answer); });
    }

    std::optional<printing::PrintChoice> choice;
    std::vector<QString> titles;
};

} // namespace tarlex::test
