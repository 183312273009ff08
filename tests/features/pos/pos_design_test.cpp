/*
 * Checks the till's design value, its JSON form, the presets and default per trade, the tile and
 * cart measurements, and the provider that merges a stored design over the trade's default. The
 * plain tests call the functions directly and compare whole PosDesign values, so a change to an
 * unrelated field shows up too. The store tests go through the database: they write the key, drain
 * the event loop and read the provider again, and a read before the drain may still show the old
 * design.
 */
#include "core/json_text.h"
#include "core/profiles/business_profile.h"
#include "data/providers/kv_repository_provider.h"
#include "data/repositories/kv_repository.h"
#include "features/pos/state/pos_design.h"
#include "features/pos/state/pos_design_store.h"
#include "till_fixture.h"

#include <gtest/gtest.h>

#include <cmath>

namespace pos_design_test {

using namespace tarlex;
using namespace tarlex::pos;

namespace {

using Json = nlohmann::ordered_json;

// The reference design of most tests below. The store tests also expect it as the default while no
// store row has been added.
const PosDesign kStandard = PosDesign::of(PosPreset::standard);

TEST(PosDesign, ReadsStoredValuesKeyByKeyOverTheBase)
{
    // The last three fields differ from what an empty object gives, so the two checks below can
    // tell "base returned whole" from "object read over the base".
    const PosDesign base
        = PosDesign::of(PosPreset::list)
              .copyWith({ .catPlacement = PosCatPlacement::top, .cartMotion = false, .hideItems = true });
    // Text that is valid JSON but not an object leaves the base untouched, including its category
    // placement, cart motion and hidden items.
    for (const Json& notAnObject : { Json::array({ 1 }), Json("tile"), Json(nullptr) }) {
        SCOPED_TRACE(notAnObject.dump());
        EXPECT_EQ(PosDesign::fromJson(notAnObject, base), base);
    }
    // With an object, these three keys do not fall back to the base: when absent they become side,
    // true and false. The other keys keep the base's value.
    EXPECT_EQ(PosDesign::fromJson(Json::object(), base),
        base.copyWith({ .catPlacement = PosCatPlacement::side, .cartMotion = true, .hideItems = false }));

    struct Case {
        const char* name;
        Json json;
        PosDesignChange expected;
    };
    // Numbers are rounded first and then clamped: 7.6 becomes 8 and then 5, and 2.5 becomes 3,
    // where rounding to even would give 2, the base's own value. A wrong type or an unknown word
    // keeps the base for the keys that inherit, and gives the fixed default for catPlacement and
    // cartMotion.
    const Case cases[] = {
        { "tile 7.6 clamps", { { "tile", 7.6 } }, { .tile = 5 } },
        { "tile 2.5 rounds away from zero", { { "tile", 2.5 } }, { .tile = 3 } },
        { "tile 0", { { "tile", 0 } }, { .tile = 1 } },
        { "tile -3", { { "tile", -3 } }, { .tile = 1 } },
        { "tile as text keeps the base", { { "tile", "3" } }, { .tile = 2 } },
        { "imgSize 4", { { "imgSize", 4 } }, { .imgSize = 3 } },
        { "cart 0", { { "cart", 0 } }, { .cart = 1 } },
        { "style card", { { "style", "card" } }, { .style = PosTileStyle::card } },
        { "style grid keeps the base", { { "style", "grid" } }, { .style = PosTileStyle::row } },
        { "TOP is side", { { "catPlacement", "TOP" } }, { .catPlacement = PosCatPlacement::side } },
        { "top", { { "catPlacement", "top" } }, { .catPlacement = PosCatPlacement::top } },
        { "img as text keeps the base", { { "img", "true" } }, { .img = false } },
        { "img as 1 keeps the base", { { "img", 1 } }, { .img = false } },
        { "img true", { { "img", true } }, { .img = true } },
        { "cartMotion not a boolean", { { "cartMotion", 0 } }, { .cartMotion = true } },
        { "hideItems true", { { "hideItems", true } }, { .hideItems = true } },
    };
    // The result of reading an empty object over the base. Each case sets one key, so its
    // expectation is this design with one field changed, and a key that leaks into another field
    // fails the comparison.
    const PosDesign over
        = base.copyWith({ .catPlacement = PosCatPlacement::side, .cartMotion = true, .hideItems = false });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(PosDesign::fromJson(c.json, base), over.copyWith(c.expected));
    }
}

TEST(PosDesign, WritesEveryKeyInOrderAndReadsItBack)
{
    // Mixes values away from the pictures preset with some left as they are, so a key that was not
    // written would be filled from a different base below and break the equality.
    const PosDesign design = PosDesign::of(PosPreset::pictures)
                                 .copyWith({ .style = PosTileStyle::row,
                                     .tile = 1,
                                     .tint = false,
                                     .catPlacement = PosCatPlacement::top,
                                     .hideItems = true });
    const Json json = design.toJson();
    std::vector<std::string> keys;
    // The order can be checked because ordered_json keeps keys as they were inserted; the default
    // nlohmann type would sort them.
    for (const auto& [key, value] : json.items())
        keys.push_back(key);
    EXPECT_EQ(keys,
        (std::vector<std::string> { "v", "style", "tile", "img", "imgSize", "price", "stock", "cat", "cart", "tint",
            "catPlacement", "cartMotion", "hideItems" }));
    EXPECT_EQ(json["v"], 1);
    // Every key is written, so the base must have no influence: reading over any of the three
    // presets gives the same design back.
    for (const PosPreset base : { PosPreset::list, PosPreset::standard, PosPreset::pictures }) {
        SCOPED_TRACE(posPresetName(base).toStdString());
        EXPECT_EQ(PosDesign::fromJson(json, PosDesign::of(base)), design);
    }
    EXPECT_TRUE(design.toString().startsWith(QStringLiteral("PosDesign{\"v\":1,")));
}

TEST(PosDesign, PresetsResetsAndClampedSteps)
{
    const PosDesign pictures = PosDesign::of(PosPreset::pictures);
    // The preset is recognised without regard to category placement and cart motion, while a
    // changed tile size matches no preset.
    EXPECT_EQ(
        pictures.copyWith({ .catPlacement = PosCatPlacement::top, .cartMotion = false }).preset(), PosPreset::pictures);
    EXPECT_EQ(pictures.copyWith({ .tile = 3 }).preset(), std::nullopt);
    EXPECT_EQ(kStandard.preset(), PosPreset::standard);

    // Hidden items is a choice of its own: it survives a change of preset and a reset, and does
    // not count when a design is compared with a preset or with the default.
    const PosDesign hidden = kStandard.copyWith({ .hideItems = true });
    EXPECT_TRUE(hidden.withPreset(PosPreset::list).hideItems);
    EXPECT_EQ(hidden.withPreset(PosPreset::list).preset(), PosPreset::list);
    EXPECT_TRUE(hidden.isDefaultFor(kStandard));
    EXPECT_FALSE(hidden.copyWith({ .tile = 1 }).isDefaultFor(kStandard));
    // resetTo returns the design that still has to be stored, here only the hidden items. The next
    // check gets nullopt because nothing but the default is left.
    EXPECT_EQ(hidden.resetTo(kStandard), kStandard.copyWith({ .hideItems = true }));
    EXPECT_EQ(kStandard.copyWith({ .tile = 1 }).resetTo(kStandard), std::nullopt);

    // copyWith clamps just as reading does, so a step button can add or subtract one without
    // checking the ends: 6 gives 5, and 0 gives 1.
    EXPECT_EQ(kStandard.copyWith({ .tile = 6 }).tile, 5);
    EXPECT_EQ(kStandard.copyWith({ .cart = 0 }).cart, 1);
    EXPECT_EQ(kStandard.copyWith({ .imgSize = 9, .cat = -1 }).imgSize, 3);
}

TEST(PosDesign, PresetOfTheTrade)
{
    struct Case {
        const char* name;
        QString key;
        PosLayout layout;
        PosPreset expected;
    };
    // The search layout is decided first, then the tables layout or a food trade gives pictures,
    // and the rest get standard. The BAR row reaches pictures through its layout alone.
    const Case cases[] = {
        { "restaurant", QStringLiteral("RESTAURANT"), PosLayout::grid, PosPreset::pictures },
        { "cafe", QStringLiteral("CAFE"), PosLayout::grid, PosPreset::pictures },
        { "tables layout", QStringLiteral("BAR"), PosLayout::tables, PosPreset::pictures },
        { "search layout wins over the restaurant", QStringLiteral("RESTAURANT"), PosLayout::search, PosPreset::list },
        { "any other trade", QStringLiteral("SUPERMARKET"), PosLayout::grid, PosPreset::standard },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BusinessProfile profile;
        profile.key = c.key;
        profile.posLayout = c.layout;
        EXPECT_EQ(presetFor(profile), c.expected);
        EXPECT_EQ(defaultDesignFor(profile), PosDesign::of(c.expected));
    }
}

TEST(PosDesign, DarkTextOnlyAboveTheLuminanceLimit)
{
    EXPECT_TRUE(categoryNeedsDarkText(QColor(Qt::white)));
    EXPECT_TRUE(categoryNeedsDarkText(QColor(0xFACC15)));
    EXPECT_FALSE(categoryNeedsDarkText(QColor(Qt::black)));
    EXPECT_FALSE(categoryNeedsDarkText(QColor(0x1D4ED8)));
    // The grey whose luminance is closest to 0.18 from above and from below.
    int limit = 0;
    // Climbs from black to the first grey that takes dark text. The loop ends because white does,
    // and the limit is at least 1 because black does not, so limit - 1 below is a valid channel
    // value.
    while (!categoryNeedsDarkText(QColor(limit, limit, limit)))
        ++limit;
    // The sRGB channel made linear. For a grey all channels are equal and the weights add up to
    // one, so this is its whole luminance: 118 gives about 0.181 and 117 about 0.178, on either
    // side of 0.18.
    const auto luminance = [](int v) {
        const double c = v / 255.0;
        return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    EXPECT_GT(luminance(limit), 0.18);
    EXPECT_LE(luminance(limit - 1), 0.18);
}

TEST(PosDesignMetrics, ColumnsAndRowHeights)
{
    const PosDesign card1 = kStandard.copyWith({ .tile = 1 });
    // A width of zero still gives one column, so dividing by the column count stays defined; at
    // the other end the count stops at 10 however wide the area is.
    EXPECT_EQ(PosDesignMetrics::columnsFor(card1, 0), 1);
    EXPECT_EQ(PosDesignMetrics::columnsFor(card1, 1024), 10);
    EXPECT_EQ(PosDesignMetrics::columnsFor(card1, 5000), 10);
    EXPECT_EQ(PosDesignMetrics::columnsFor(kStandard, 1024), 6); // floor(1008 / 148)

    const auto same = [](double size) { return size; };
    const PosDesignMetrics cards = PosDesignMetrics::resolve(kStandard, same, true, 1024);
    // The 1024 wide area loses 24 at its edges, and six columns have five gaps of 8, so a tile is
    // 960 / 6 = 160 wide.
    EXPECT_DOUBLE_EQ(cards.tileWidth, (1000.0 - 5 * 8) / 6);
    const double name = 15 * 1.3;
    const double bottom = 16 * 1.3;
    // Half of the tile's inner width plus a gap: (160 - 24) / 2 + 8 = 76. The card is then 171.8
    // high with a picture and 95.8 without.
    const double picture = (cards.tileWidth - 24) / 2 + 8;
    EXPECT_DOUBLE_EQ(cards.heightWithImages, 24 + picture + name * 2 + bottom + 8 + 4);
    EXPECT_DOUBLE_EQ(cards.heightWithoutImages, 24 + name * 2 + bottom + 8 + 4);

    const PosDesign list = PosDesign::of(PosPreset::list);
    // Text is scaled to double size, which must make the row grow instead of cutting the name. The
    // list shows no pictures, so both heights agree.
    const PosDesignMetrics rows = PosDesignMetrics::resolve(
        list, [](double size) { return size * 2; }, false, 600);
    EXPECT_EQ(rows.columns, 2);
    EXPECT_DOUBLE_EQ(rows.heightWithImages, rows.heightWithoutImages);
    // The name's two lines, and under them the line of the stock and the price.
    const double rowText = 14 * 2 * 1.3 * 2 + std::max(15 * 2 * 1.3, 13 * 2 * 1.3) + 2;
    // The text wins over the minimum here: 20 + 113.8 = 133.8 against 128, and 2 more make 135.8.
    EXPECT_DOUBLE_EQ(rows.heightWithoutImages, std::max(64.0 * 2, 20 + rowText) + 2);
    EXPECT_DOUBLE_EQ(rows.stripLine(), 14 * 2 * 1.3) << "the pharmacy strip takes a line of the name's size";
}

TEST(PosDesign, CartColumnWidthByStep)
{
    struct Case {
        int cart;
        double till;
        double expected;
    };
    // The steps take 3, 6 and 8 twelfths of the till. The cap for the products comes before the
    // lower bound: at 700 the share of 466.7 is cut to 460, while at 500 the cap would give 260
    // and the bound lifts it to 300, leaving the products only 200.
    const Case cases[] = {
        { 1, 1200, 300 }, // 3/12 of 1200 is 300
        { 1, 1600, 400 },
        { 2, 1200, 600 },
        { 3, 1200, 800 },
        { 3, 900, 600 },
        { 3, 700, 460 }, // 8/12 would leave the products less than 240
        { 3, 500, 300 }, // never below 300
        { 1, 400, 300 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "cart " << c.cart << " till " << c.till);
        EXPECT_DOUBLE_EQ(posCartColumnWidth(kStandard.copyWith({ .cart = c.cart }), c.till), c.expected);
    }
}

class PosDesignStoreTest : public tarlex::test::TillFixture {
protected:
    // The first call subscribes with an empty listener and m_keep holds it, so the provider has a
    // listener between reads and follows the database while the events are drained.
    PosDesign design()
    {
        if (!m_keep.isActive())
            m_keep = container->listen(posDesignProvider, [](const auto*, const auto&) {});
        return container->read(posDesignProvider);
    }
    bool ready() { return container->read(posDesignReadyProvider); }
    KvRepository& kv() { return *container->read(kvRepositoryProvider); }

    // A member of the derived fixture, so it is destroyed before the members of TillFixture.
    state::Subscription m_keep;
};

TEST_F(PosDesignStoreTest, FollowsTheTradeUntilADesignIsStored)
{
    // Read before any event has run: a design must be available at once, even if nothing has been
    // loaded yet.
    EXPECT_EQ(design(), kStandard);
    tarlex::test::drainEvents();
    EXPECT_TRUE(ready());

    addStore([](StoresCompanion& store) { store.businessTypeKey = QStringLiteral("RESTAURANT"); });
    linkCurrency(QStringLiteral("IQD"), true, 0);
    tarlex::test::drainEvents();
    EXPECT_EQ(design(), PosDesign::of(PosPreset::pictures));

    // Only the tile is stored. The keys missing here come from the trade's default, which the
    // change of trade below makes visible.
    setKv(kPosDesignKey, QStringLiteral(R"({"v":1,"tile":5})"));
    tarlex::test::drainEvents();
    EXPECT_EQ(design(), PosDesign::of(PosPreset::pictures).copyWith({ .tile = 5 }));

    StoresCompanion patch;
    patch.businessTypeKey = QStringLiteral("SUPERMARKET");
    updateStore(patch);
    tarlex::test::drainEvents();
    EXPECT_EQ(design(), kStandard.copyWith({ .tile = 5 })) << "stored keys stay, the others follow the trade";
}

TEST_F(PosDesignStoreTest, UnreadableStoredTextCountsAsNothingStored)
{
    // Two texts parse but are no objects and one does not parse at all. In each case the default
    // applies and the provider still becomes ready, so a bad value cannot keep the till waiting.
    for (const QString& text : { QStringLiteral("[1,2]"), QStringLiteral("no json"), QStringLiteral("7") }) {
        SCOPED_TRACE(text.toStdString());
        setKv(kPosDesignKey, text);
        tarlex::test::drainEvents();
        EXPECT_EQ(design(), kStandard);
        EXPECT_TRUE(ready());
    }
}

TEST_F(PosDesignStoreTest, SaveAndResetWriteTheKey)
{
    // Called for its subscription; the provider is then already being listened to when the key is
    // written.
    design();
    const PosDesign hidden = kStandard.copyWith({ .hideItems = true });
    savePosDesign(kv(), hidden);
    tarlex::test::drainEvents();
    EXPECT_EQ(design(), hidden);
    // An ASSERT, since the next line dereferences the optional.
    ASSERT_TRUE(kv().read(kPosDesignKey));
    EXPECT_EQ(readJsonText(*kv().read(kPosDesignKey)), hidden.toJson());

    // Hidden items outlives the reset, so the key is rewritten and not removed, and the tile goes
    // back to the default.
    resetPosDesign(kv(), hidden.copyWith({ .tile = 1 }), kStandard);
    tarlex::test::drainEvents();
    EXPECT_EQ(kv().read(kPosDesignKey).has_value(), true);
    EXPECT_EQ(design(), hidden);

    // Nothing differs from the default after this reset, so the key is deleted and the design
    // follows the trade again.
    resetPosDesign(kv(), kStandard.copyWith({ .tile = 1 }), kStandard);
    tarlex::test::drainEvents();
    EXPECT_EQ(kv().read(kPosDesignKey), std::nullopt);
    EXPECT_EQ(design(), kStandard);
}

} // namespace

} // namespace pos_design_test
