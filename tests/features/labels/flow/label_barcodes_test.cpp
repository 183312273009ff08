/*
 * Gives barcodes to products through the ports the label pages use and checks the answer against
 * the database. The codes come by callback, so a small helper starts the work, pumps events until
 * success or failure arrives and returns the outcome. The steps build on each other: first one
 * product, then the rest, so the second step can show that a given code is not replaced.
 */
#include "features/labels/flow/label_barcodes.h"
#include "features/settings/settings_store.h"

#include "core/catalog/barcode_generator.h"
#include "support/event_loop.h"

#include <gtest/gtest.h>

namespace label_barcodes_test {

namespace {

using namespace tarlex;
using namespace tarlex::labels;
using tarlex::store_settings::settings_window::seededAt;
using tarlex::store_settings::settings_window::SettingsStore;

// A product with nothing but its id, store and times, and so without a barcode.
void addProduct(SettingsStore& s, const QString& id)
{
    insert(
        s.app().db(), s.app().products(), ProductsCompanion::insert(id, QStringLiteral("s1"), seededAt(), seededAt()));
}

std::optional<QString> barcodeOf(SettingsStore& s, const QString& id)
{
    return selectRows(s.app().db(), s.app().products(), QStringLiteral("WHERE id = ?"), { id }).at(0).barcode;
}

} // namespace

// The print list's "create code" gives the one product its code, the settings' button every
// other product without one; the repair with no refused code changes nothing.
TEST(LabelBarcodes, OneProductOrAllWithoutACodeGetTheirOwnCodes)
{
    SettingsStore s("OWNER");
    for (const char* id : { "a", "b", "c" })
        addProduct(s, QString::fromLatin1(id));
    const LabelBarcodes barcodes(labelPorts(*s.container));
    // An empty list of ids asks for all products without a code. The callbacks write to locals of
    // this call, so it waits for an answer before it returns; after a failure it returns an empty
    // outcome.
    const auto generate = [&](std::optional<std::vector<QString>> ids) {
        std::optional<GenerateOutcome> given;
        bool failed = false;
        barcodes.generate(
            std::move(ids), [&](GenerateOutcome outcome) { given = std::move(outcome); },
            [&](std::exception_ptr) { failed = true; });
        EXPECT_TRUE(tarlex::test::processEventsUntil([&] { return given || failed; }));
        EXPECT_FALSE(failed);
        return given.value_or(GenerateOutcome {});
    };

    const GenerateOutcome one = generate(std::vector<QString> { QStringLiteral("b") });
    ASSERT_EQ(one.created.size(), 1u);
    EXPECT_EQ(one.created[0].first, QStringLiteral("b"));
    EXPECT_EQ(barcodeOf(s, QStringLiteral("b")), one.created[0].second);
    EXPECT_TRUE(barcode_generator::isValidEan13(one.created[0].second));
    EXPECT_FALSE(barcodeOf(s, QStringLiteral("a")).has_value());

    const GenerateOutcome rest = generate(std::nullopt);
    std::vector<QString> restIds;
    for (const auto& [id, code] : rest.created) {
        restIds.push_back(id);
        EXPECT_EQ(barcodeOf(s, id), code);
    }
    // "b" got its code in the step before, so only the other two are left, in the order of their
    // ids.
    EXPECT_EQ(restIds, (std::vector<QString> { QStringLiteral("a"), QStringLiteral("c") }));
    EXPECT_EQ(barcodeOf(s, QStringLiteral("b")), one.created[0].second) << "a given code stays";

    EXPECT_TRUE(barcodes.reconcile().empty());
}

} // namespace label_barcodes_test
