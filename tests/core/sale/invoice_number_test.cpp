#include "core/sale/invoice_number.h"

#include <gtest/gtest.h>

#include <optional>

namespace tarlex {
namespace invoice_number_test {
namespace {

// The running number is padded to six digits but never cut; an empty device code is no
// device code, so no empty part appears between the dashes.
TEST(InvoiceNumber, PrefixDeviceAndPaddedRunningNumber)
{
    struct Case {
        const char* name;
        std::optional<QString> deviceCode;
        int64_t running;
        QString expected;
    };
    const Case cases[] = {
        { "no device", std::nullopt, 42, QStringLiteral("INV-000042") },
        { "device, seven digits", QStringLiteral("K2"), 1234567, QStringLiteral("INV-K2-1234567") },
        { "empty device code", QString(), 1, QStringLiteral("INV-000001") },
        { "exactly six digits", std::nullopt, 123456, QStringLiteral("INV-123456") },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(formatInvoiceNumber(QStringLiteral("INV"), c.deviceCode, c.running), c.expected);
    }
}

} // namespace
} // namespace invoice_number_test
} // namespace tarlex
