// What a caught failure says in the log: the same words whichever part caught it.
#include "core/errors.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace error_text_test {

using namespace tarlex;

TEST(ErrorText, SaysWhatEachKindOfFailureSays)
{
    // Each row holds its failure as an exception_ptr, the form in which a catch block gets one
    // from std::current_exception, so no row has to throw. A thrown int has no message to read and
    // gets the fixed German text, while a null pointer means that nothing failed and gives an
    // empty string.
    const struct {
        const char* kind;
        std::exception_ptr error;
        QString text;
    } cases[] = {
        { "our own error", std::make_exception_ptr(StateError(QStringLiteral("Schicht bereits geschlossen"))),
            QStringLiteral("Schicht bereits geschlossen") },
        { "our own error, not Latin-1", std::make_exception_ptr(StateError(QStringLiteral("لا يوجد اتصال"))),
            QStringLiteral("لا يوجد اتصال") },
        { "any other exception", std::make_exception_ptr(std::runtime_error("disk full")),
            QStringLiteral("disk full") },
        { "a throw of something else", std::make_exception_ptr(42), QStringLiteral("unbekannter Fehler") },
        { "no failure", std::exception_ptr(), QString() },
    };
    for (const auto& c : cases)
        EXPECT_EQ(errorText(c.error), c.text) << c.kind;
}

} // namespace error_text_test
