/*
 * Checks the way from a scanned code to a product and to the record shown for it. The fixture
 * seeds a store and runs the real lookup against it; the other tests need no store and cover the
 * candidates tried for a scale label, the states of a ScanRecord, and ScanTestFlow, whose lookups
 * are answered by hand to control their order.
 */
#include "core/pos/weight_barcode.h"
#include "core/state/provider_container.h"
#include "data/db/table_access.h"
#include "data/providers/catalog_repository_provider.h"
#include "data/providers/data_providers.h"
#include "data/repositories/catalog_repository.h"
#include "features/scanner_settings/flow/scan_test_flow.h"
#include "features/scanner_settings/state/scan_record.h"
#include "support/seeded_store.h"

#include <gtest/gtest.h>

#include <memory>

namespace tarlex::scanner_settings {
namespace scan_record_test {
namespace {

using tarlex::testing::seededStoreTime;

class ScanLookupTest : public ::testing::Test {
protected:
    // The rows are chosen to compete. 2001230012342 also reads as a scale label for item 00123,
    // which would lead to p-sku, and 2000000000008 is the label of item 00000 with a zero value.
    // The last insert gives p-ean a second barcode in a separate table.
    ScanLookupTest()
    {
        product(QStringLiteral("p-ean"), QStringLiteral("Tea"), QStringLiteral("4006381333931"), std::nullopt);
        product(QStringLiteral("p-sku"), QStringLiteral("Cheese"), std::nullopt, QStringLiteral("123"));
        product(QStringLiteral("p-own2"), QStringLiteral("Own label"), QStringLiteral("2001230012342"), std::nullopt);
        product(QStringLiteral("p-zero"), QStringLiteral("Loose nuts"), QStringLiteral("2000000000008"), std::nullopt);
        AppDatabase& app = store.app();
        insert(app.db(), app.productBarcodes(),
            ProductBarcodesCompanion::insert(QStringLiteral("p-ean"), QStringLiteral("14006381333938")));
    }

    void product(const QString& id, const QString& name, std::optional<QString> barcode, std::optional<QString> sku)
    {
        AppDatabase& app = store.app();
        ProductsCompanion row
            = ProductsCompanion::insert(id, QStringLiteral("s1"), seededStoreTime(), seededStoreTime());
        row.nameI18n = LocalizedText { { QStringLiteral("en"), name } };
        row.barcode = std::move(barcode);
        row.sku = std::move(sku);
        insert(app.db(), app.products(), row);
    }

    std::optional<ScanMatch> lookup(const QString& code)
    {
        return lookupScannedCode(*store.container->read(catalogRepositoryProvider), code);
    }

    // Initialised before the constructor body runs, which the inserts there rely on.
    tarlex::testing::SeededStore store { "OWNER" };
};

TEST_F(ScanLookupTest, FindsTheProductByEachKindOfCode)
{
    struct Case {
        const char* name;
        QString code;
        std::optional<QString> productId;
        // Not compared when productId is empty; those rows just fill it in.
        ScanMatchKind kind;
    };
    // The order of matching shows in the label rows: 2001230012342 is found as a plain barcode
    // before its item code is tried, while 2001230045678 matches no barcode and falls back to item
    // number 123. For 2000000123455 no item number fits, so the zero-value label 2000000000008
    // finds p-zero, still reported as a scale label.
    const Case cases[] = {
        { "its own barcode", QStringLiteral("4006381333931"), QStringLiteral("p-ean"), ScanMatchKind::barcode },
        { "with spaces around", QStringLiteral("  4006381333931 "), QStringLiteral("p-ean"), ScanMatchKind::barcode },
        { "in Eastern Arabic-Indic digits",
            QStringLiteral("\u06F4\u06F0\u06F0\u06F6\u06F3\u06F8\u06F1\u06F3\u06F3\u06F3\u06F9\u06F3\u06F1"),
            QStringLiteral("p-ean"), ScanMatchKind::barcode },
        { "an extra barcode of a pack", QStringLiteral("14006381333938"), QStringLiteral("p-ean"),
            ScanMatchKind::packBarcode },
        { "the item number", QStringLiteral("123"), QStringLiteral("p-sku"), ScanMatchKind::sku },
        // "2", item code 00123, weight 00456, check: the item number without its zeros.
        { "a scale label of an item number", QStringLiteral("2001230045678"), QStringLiteral("p-sku"),
            ScanMatchKind::scaleLabel },
        { "a scale label that is itself a barcode", QStringLiteral("2001230012342"), QStringLiteral("p-own2"),
            ScanMatchKind::barcode },
        { "the zero-value label of an all-zero item", QStringLiteral("2000000123455"), QStringLiteral("p-zero"),
            ScanMatchKind::scaleLabel },
        { "nothing", QStringLiteral("96385074"), std::nullopt, ScanMatchKind::barcode },
        { "blank", QStringLiteral("   "), std::nullopt, ScanMatchKind::barcode },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<ScanMatch> match = lookup(c.code);
        // An assertion that stops the test, because the lines below dereference productId whenever
        // there is a match.
        ASSERT_EQ(match.has_value(), c.productId.has_value());
        if (!match)
            continue;
        EXPECT_EQ(match->product.id, *c.productId);
        EXPECT_EQ(match->kind, c.kind);
    }
}

TEST(ScaleLabelCandidates, InOrderWithoutRepeats)
{
    // The item code comes first as printed, then without leading zeros, then as a label with zero
    // value and a new check digit. For 200123000000 the digits weighted 1 and 3 in turn add up to
    // 16, so the check digit is 4.
    EXPECT_EQ(scaleLabelCandidates(*parseWeightBarcode(QStringLiteral("2001230045678"))),
        (QStringList { QStringLiteral("00123"), QStringLiteral("123"), QStringLiteral("2001230000004") }));
    // Stripping the zeros of 00000 leaves nothing, so that candidate is dropped.
    EXPECT_EQ(scaleLabelCandidates(*parseWeightBarcode(QStringLiteral("2000000123455"))),
        (QStringList { QStringLiteral("00000"), QStringLiteral("2000000000008") }))
        << "no empty candidate";
    // 51234 has no leading zeros, so the stripped form would repeat it and is left out.
    EXPECT_EQ(scaleLabelCandidates(*parseWeightBarcode(QStringLiteral("2512340045678"))),
        (QStringList { QStringLiteral("51234"), QStringLiteral("2512340000001") }));
}

TEST(ScanRecord, KeepsTheCodeAndGuessesItsKind)
{
    // A new record starts out searching. withMatch returns a changed copy and leaves the original
    // alone, which is why the same record can be resolved twice below, once to none and once to
    // found.
    const ScanRecord record = ScanRecord::of(QStringLiteral("2001230045678"), scanner::ScanSource::builtIn);
    EXPECT_EQ(record.symbology, Symbology::weightLabel);
    EXPECT_EQ(record.state, ScanLookupState::searching);
    const ScanRecord none = record.withMatch(std::nullopt);
    EXPECT_EQ(none.state, ScanLookupState::none);
    EXPECT_EQ(none.code, record.code);
    EXPECT_EQ(none.source, scanner::ScanSource::builtIn);
    const ScanRecord found = record.withMatch(ScanMatch { ProductRow {}, ScanMatchKind::sku });
    EXPECT_EQ(found.state, ScanLookupState::found);
    EXPECT_EQ(found.match->kind, ScanMatchKind::sku);
}

TEST(ScanTestFlow, OnlyTheNewestScansAnswerIsShown)
{
    // Holds each lookup's callback unanswered, so the test can reply late, out of order or after
    // the flow is gone.
    std::vector<std::pair<QString, std::function<void(std::optional<ScanMatch>)>>> asked;
    int changes = 0;
    auto flow = std::make_unique<ScanTestFlow>(
        [&asked](const QString& code, std::function<void(std::optional<ScanMatch>)> answer) {
            asked.emplace_back(code, std::move(answer));
        },
        [&changes] { ++changes; });
    flow->record(QStringLiteral("A"), scanner::ScanSource::keyboard);
    flow->record(QStringLiteral("B"), scanner::ScanSource::camera);
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(flow->current()->state, ScanLookupState::searching);
    asked[1].second(std::nullopt);
    EXPECT_EQ(flow->current()->state, ScanLookupState::none);
    // This answer carries a match; were it accepted, the state would turn to found although B is
    // the current scan.
    asked[0].second(ScanMatch {}); // the first lookup answers late
    EXPECT_EQ(flow->current()->code, QStringLiteral("B"));
    EXPECT_EQ(flow->current()->state, ScanLookupState::none);
    // One change each for recording A, recording B and B's answer; A's late answer adds none.
    EXPECT_EQ(changes, 3);
    // A lookup that answers after the screen has gone changes nothing.
    flow->record(QStringLiteral("C"), scanner::ScanSource::keyboard);
    flow.reset();
    // The callback outlives the flow inside asked, so it has to notice by itself that the flow is
    // gone. No expectation follows: the call just has to return without touching the destroyed
    // object.
    asked[2].second(ScanMatch {});

    // A failing lookup counts as no product.
    ScanTestFlow failing(
        [](const QString&, std::function<void(std::optional<ScanMatch>)>) { throw std::runtime_error("db"); }, {});
    // The lookup throws during record itself, so the state is already none on return. The empty
    // change callback must be tolerated too.
    failing.record(QStringLiteral("D"), scanner::ScanSource::keyboard);
    EXPECT_EQ(failing.current()->state, ScanLookupState::none);
}

} // namespace
} // namespace scan_record_test
} // namespace tarlex::scanner_settings
