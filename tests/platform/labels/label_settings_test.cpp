/*
 * Checks how label settings are read, written, copied and stored. Reading is lenient: a missing or
 * unusable member falls back on its own to a default, so one bad value doesn't cost the others.
 * Writing gives JSON with a fixed key order that reads back to equal settings. The last test
 * follows a change through the database: an update goes into the key-value repository, and the
 * settings provider then passes the new value to its listener.
 */
#include "core/state/provider_container.h"
#include "data/providers/data_providers.h"
#include "data/providers/kv_repository_provider.h"
#include "data/repositories/kv_repository.h"
#include "platform/printing/labels/label_settings.h"
#include "platform/printing/labels/label_settings_store.h"
#include "support/event_loop.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <limits>

namespace tarlex::labels {
namespace label_settings_test {
namespace {

using Json = nlohmann::ordered_json;
using printing::PrinterConnection;
using printing::PrinterKind;
using printing::SavedPrinter;

// Sets the label and the connection too, so comparing a printer after a copy covers more than its
// id and kind.
SavedPrinter rawPrinter()
{
    SavedPrinter p;
    p.id = QStringLiteral("network:10.0.0.9:9100");
    p.kind = PrinterKind::escPos;
    p.label = QStringLiteral("Labels");
    p.connection = PrinterConnection::network;
    return p;
}

LabelSettings read(const char* text)
{
    return LabelSettings::fromJson(Json::parse(text));
}

TEST(LabelSettings, NothingStoredGivesTheDefaults)
{
    // Stands for no stored value, JSON of the wrong type (an array, a string) and an object
    // without members. None of them throws; they give the same result as default-constructed
    // settings.
    for (const std::optional<Json>& stored : { std::optional<Json>(), std::optional<Json>(Json::array()),
             std::optional<Json>(Json("x")), std::optional<Json>(Json::object()) }) {
        const LabelSettings s = LabelSettings::fromJson(stored);
        EXPECT_EQ(s.language, LabelLanguage::tspl);
        EXPECT_FALSE(s.printer);
        EXPECT_EQ(s.widthMm, 40);
        EXPECT_EQ(s.heightMm, 30);
        EXPECT_EQ(s.gapMm, 2);
        EXPECT_EQ(s.density, 8);
        EXPECT_FALSE(s.rotate180);
        EXPECT_EQ(s.columns, 1);
        EXPECT_FALSE(s.sheet);
        EXPECT_EQ(s.content, (LabelContent { true, true, true, false, false, false }));
        EXPECT_EQ(s.nameLocale, QStringLiteral("store"));
        EXPECT_EQ(s.symbology, LabelSymbology::auto_);
        EXPECT_EQ(s.design, LabelDesign::classic);
        EXPECT_TRUE(s.showDigits);
        EXPECT_FALSE(s.border);
        EXPECT_EQ(s, LabelSettings());
    }
}

TEST(LabelSettings, NumbersAreRoundedToATenthAndClamped)
{
    struct Case {
        const char* json;
        double width;
        double height;
        double gap;
        int density;
    };
    // A number out of range goes to the nearest limit, so 12.34 gives 15 and 500 gives 120, while
    // a value of another type gives the default. The density shows the difference: 0 is clamped to
    // 1, but true gives 8, so a boolean isn't read as the number 1. Rounding comes to a tenth,
    // with 2.45 going up to 2.5.
    const Case cases[] = {
        { R"({"widthMm":12.34})", 15, 30, 2, 8 },
        { R"({"widthMm":40.06})", 40.1, 30, 2, 8 },
        { R"({"widthMm":"40"})", 40, 30, 2, 8 },
        { R"({"widthMm":500,"heightMm":5,"gapMm":-3})", 120, 10, 0, 8 },
        { R"({"heightMm":250.0,"gapMm":11})", 40, 200, 10, 8 },
        { R"({"gapMm":2.45})", 40, 30, 2.5, 8 },
        { R"({"density":7.6})", 40, 30, 2, 8 },
        { R"({"density":0})", 40, 30, 2, 1 },
        { R"({"density":20})", 40, 30, 2, 15 },
        { R"({"density":true})", 40, 30, 2, 8 },
        { R"({"density":12})", 40, 30, 2, 12 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        const LabelSettings s = read(c.json);
        EXPECT_DOUBLE_EQ(s.widthMm, c.width);
        EXPECT_DOUBLE_EQ(s.heightMm, c.height);
        EXPECT_DOUBLE_EQ(s.gapMm, c.gap);
        EXPECT_EQ(s.density, c.density);
    }
    // JSON text has no notation for infinity or NaN, so the object is built directly instead of
    // through read(). Infinity gives the default width of 40, not the upper limit of 120: a value
    // that isn't finite is discarded before any clamping.
    Json infinite = Json::object();
    infinite["widthMm"] = std::numeric_limits<double>::infinity();
    infinite["heightMm"] = std::numeric_limits<double>::quiet_NaN();
    EXPECT_EQ(LabelSettings::fromJson(infinite).widthMm, 40);
    EXPECT_EQ(LabelSettings::fromJson(infinite).heightMm, 30);
}

TEST(LabelSettings, EnumerationsColumnsAndLocalesFallBackMemberByMember)
{
    // A known sheet overrides the stored language and forces PDF. An unknown sheet is dropped
    // first and so has no such effect: a4_5x5 leaves escpos in place.
    EXPECT_EQ(read(R"({"sheet":"a4_4x10","language":"tspl"})").language, LabelLanguage::pdf);
    EXPECT_EQ(read(R"({"sheet":"a4_4x10","language":"tspl"})").sheet, LabelSheet::a4_4x10);
    EXPECT_EQ(read(R"({"sheet":"a4_5x5","language":"escpos"})").sheet, std::nullopt);
    EXPECT_EQ(read(R"({"sheet":"a4_5x5","language":"escpos"})").language, LabelLanguage::escpos);
    EXPECT_EQ(read(R"({"language":"zpl"})").language, LabelLanguage::tspl);
    EXPECT_EQ(read(R"({"language":1})").language, LabelLanguage::tspl);
    // Columns aren't clamped as the sizes are: 4 gives 1, not the highest accepted count of 3, and
    // the string "2" isn't converted.
    for (const char* columns : { R"({"columns":4})", R"({"columns":0})", R"({"columns":"2"})" }) {
        EXPECT_EQ(read(columns).columns, 1) << columns;
    }
    EXPECT_EQ(read(R"({"columns":2})").columns, 2);
    EXPECT_EQ(read(R"({"columns":3})").columns, 3);
    EXPECT_EQ(read(R"({"nameLocale":"de"})").nameLocale, QStringLiteral("store"));
    EXPECT_EQ(read(R"({"nameLocale":"ar"})").nameLocale, QStringLiteral("ar"));
    // Names match by exact case, so "EAN13" isn't recognised and gives the automatic choice.
    EXPECT_EQ(read(R"({"symbology":"EAN13","design":"big"})").symbology, LabelSymbology::auto_);
    EXPECT_EQ(read(R"({"symbology":"qr","design":"shelf"})").design, LabelDesign::shelf);
    EXPECT_EQ(read(R"({"symbology":"qr"})").symbology, LabelSymbology::qr);
    // Flags accept only JSON booleans. The string "true" and the number 1 leave these two off, and
    // below a 0 leaves showDigits at its default of on.
    EXPECT_FALSE(read(R"({"rotate180":"true","border":1})").rotate180);
    EXPECT_FALSE(read(R"({"rotate180":"true","border":1})").border);
    EXPECT_TRUE(read(R"({"rotate180":true,"border":true})").border);
    EXPECT_FALSE(read(R"({"showDigits":false})").showDigits);
    EXPECT_TRUE(read(R"({"showDigits":0})").showDigits);
    // An unknown kind discards the whole printer, although its id could be read.
    EXPECT_FALSE(read(R"({"printer":{"id":"x","kind":"laser"}})").printer);
    // Content falls back member by member as well: "yes" is no boolean, so store keeps its default
    // of false, while pack and name take their stored values and the absent ones keep theirs.
    EXPECT_EQ(read(R"({"content":{"store":"yes","pack":true,"name":false}})").content,
        (LabelContent { false, true, true, false, true, false }));
    EXPECT_EQ(read(R"({"content":[true]})").content, LabelContent());
}

TEST(LabelSettings, JsonKeepsTheStoredKeyOrderAndRoundTrips)
{
    const LabelSettings plain;
    const Json json = plain.toJson();
    std::vector<std::string> keys;
    // The ordered JSON type keeps insertion order, so this walk sees the keys as toJson added
    // them. The printer and sheet keys are absent because neither is set.
    for (auto it = json.begin(); it != json.end(); ++it) {
        keys.push_back(it.key());
    }
    EXPECT_EQ(keys,
        (std::vector<std::string> { "language", "widthMm", "heightMm", "gapMm", "density", "rotate180", "columns",
            "content", "nameLocale", "symbology", "design", "showDigits", "border" }));
    // The sizes have to stay floating-point even when whole, as 40 and 2 are here, while the
    // density is written as an integer.
    EXPECT_TRUE(json["widthMm"].is_number_float());
    EXPECT_TRUE(json["gapMm"].is_number_float());
    EXPECT_TRUE(json["density"].is_number_integer());
    EXPECT_EQ(json["content"].dump(),
        R"({"name":true,"price":true,"barcode":true,"store":false,"pack":false,"expiry":false})");
    EXPECT_EQ(json["symbology"], "auto");

    // The members set here differ from their defaults, so one that toJson or fromJson skipped
    // would come back as the default and break the equality.
    const LabelSettings changed = plain.copyWith({ .language = LabelLanguage::escpos,
        .widthMm = 50.5,
        .heightMm = 25,
        .gapMm = 0,
        .density = 12,
        .rotate180 = true,
        .columns = 3,
        .content = LabelContent { false, true, true, true, true, true },
        .nameLocale = QStringLiteral("en"),
        .symbology = LabelSymbology::ean13,
        .design = LabelDesign::bigPrice,
        .showDigits = false,
        .border = true });
    EXPECT_EQ(LabelSettings::fromJson(changed.toJson()), changed);
    EXPECT_EQ(qHash(LabelSettings::fromJson(changed.toJson())), qHash(changed));

    const LabelSettings withAll = changed.copyWith({ .printer = rawPrinter(), .sheet = LabelSheet::a4_3x8 });
    const Json full = withAll.toJson();
    // Walks to the key at a position; the index must be below the number of keys. The printer goes
    // second, and the sheet follows the columns at index 8.
    auto keyAt = [&full](size_t index) { return std::next(full.begin(), static_cast<std::ptrdiff_t>(index)).key(); };
    EXPECT_EQ(keyAt(1), "printer");
    EXPECT_EQ(keyAt(8), "sheet");
    EXPECT_EQ(full["sheet"], "a4_3x8");
}

TEST(LabelSettings, ClearFlagsWinOverAGivenPrinterOrSheet)
{
    const LabelSettings s = LabelSettings().copyWith({ .printer = rawPrinter(), .sheet = LabelSheet::a4_3x8 });
    EXPECT_EQ(s.printer, rawPrinter());
    // A member left unset in the change means keep, as the last check shows for the sheet, so
    // removing a value needs a flag of its own. The flag also beats a value given in the same
    // call.
    EXPECT_FALSE(s.copyWith({ .printer = rawPrinter(), .clearPrinter = true }).printer);
    EXPECT_FALSE(s.copyWith({ .sheet = LabelSheet::a4_4x10, .clearSheet = true }).sheet);
    EXPECT_EQ(s.copyWith({ .clearPrinter = true }).sheet, LabelSheet::a4_3x8);
}

TEST(LabelSettings, CellIsTheSheetsOrTheRollsSize)
{
    const LabelSettings roll = LabelSettings().copyWith({ .widthMm = 58, .heightMm = 40 });
    EXPECT_EQ(roll.cellMm(), (LabelCellMm { 58, 40 }));
    // With a sheet the cell comes from its geometry, and the stored 58 x 40 mm is ignored.
    EXPECT_EQ(roll.copyWith({ .sheet = LabelSheet::a4_3x8 }).cellMm(), (LabelCellMm { 63.5, 33.9 }));
    EXPECT_EQ(roll.copyWith({ .sheet = LabelSheet::a4_4x10 }).cellMm(), (LabelCellMm { 45.7, 25.4 }));
    const LabelSheetGeometry& small = sheetGeometry(LabelSheet::a4_4x10);
    EXPECT_EQ(small.columns * small.rows, 40);
    // The pitch runs from one cell's left edge to the next, so 48.3 less the 45.7 mm cell leaves
    // 2.6 mm between columns. The top margin is half of what ten 25.4 mm rows leave of an A4 page:
    // (297 - 254) / 2 = 21.5.
    EXPECT_DOUBLE_EQ(small.pitchXMm, 48.3);
    EXPECT_DOUBLE_EQ(small.marginTopMm, 21.5);
}

TEST(LabelSettingsStore, SavedChangesReachTheProviderAndBadValuesReadAsDefaults)
{
    // Declared before the container so that it is destroyed after it; the directory has to outlast
    // the database opened inside.
    QTemporaryDir dir;
    auto container = std::make_unique<state::ProviderContainer>(
        std::vector<state::Override> {
            databasePathProvider.overrideWithValue(dir.filePath(QStringLiteral("t.sqlite"))) },
        state::ContainerOptions { .scheduler = [](std::function<void()>) {} });
    std::vector<double> widths;
    state::Subscription sub = container->listen(
        labelSettingsProvider,
        [&](const state::AsyncValue<LabelSettings>*, const state::AsyncValue<LabelSettings>& next) {
            // The provider may still be loading and have no value to give, so only states that
            // carry settings are recorded.
            if (const LabelSettings* settings = next.valueOrNull()) {
                widths.push_back(settings->widthMm);
            }
        },
        state::ListenOptions { .fireImmediately = true });
    test::drainEvents();
    const std::shared_ptr<KvRepository> kv = container->read(kvRepositoryProvider);

    updateLabelSettings(*kv, [](LabelSettings s) { return s.copyWith({ .widthMm = 50 }); });
    test::drainEvents();
    // The height is computed from the stored width: 50 / 2 = 25. Had the update started from the
    // defaults, it would be 20.
    const LabelSettings saved
        = updateLabelSettings(*kv, [](LabelSettings s) { return s.copyWith({ .heightMm = s.widthMm / 2 }); });
    test::drainEvents();
    EXPECT_EQ(saved.heightMm, 25) << "each update starts from the one before";
    EXPECT_EQ(loadLabelSettings(*kv), saved);
    ASSERT_FALSE(widths.empty());
    // Only the first and last widths are checked, which leaves open how many notifications arrive
    // in between.
    EXPECT_EQ(widths.front(), 40);
    EXPECT_EQ(widths.back(), 50);

    // Writes behind the back of updateLabelSettings. The unparsable text must reach the listener
    // as default settings, with the width back at 40, and not as an error.
    kv->write(QStringLiteral("labelSettings"), QStringLiteral("{not json"));
    test::drainEvents();
    EXPECT_EQ(widths.back(), 40);
    EXPECT_EQ(loadLabelSettings(*kv), LabelSettings());
}

} // namespace
} // namespace label_settings_test
} // namespace tarlex::labels
