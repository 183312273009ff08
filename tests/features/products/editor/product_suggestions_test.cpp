/*
 * Checks how a scanned barcode becomes a product suggestion, from the raw code to the answer a
 * form receives. A code is normalised to a 14-digit key, the JSON catalogue is parsed into arrays,
 * and these are built into a map from key to suggestion. SuggestCatalog ties this together: the
 * first find that needs the file starts the loader, the text is decoded on a worker, and answers
 * arrive through the event loop of the object passed as context. Tests therefore turn the loop
 * before looking at an answer. HeldLoader controls when the text arrives, and the last two tests
 * go through the provider container instead.
 */
#include "features/products/editor/state/product_suggestions.h"

#include "core/catalog/units.h"
#include "core/state/provider_container.h"

#include "support/event_loop.h"

#include <QFile>
#include <QObject>

#include <gtest/gtest.h>

#include <memory>

namespace tarlex::product_editor {
namespace product_suggestions_test {
namespace {

// The literals contain Arabic text, so they must be read as UTF-8; a Latin-1 conversion would
// garble them.
QString s(const char* text)
{
    return QString::fromUtf8(text);
}

// The parts are pasted in unchecked, so a caller can produce wrong types or a wrong header on
// purpose. Without a head the text claims format version 1, which the parser accepts.
QByteArray catalogueText(const char* categories, const char* items, const char* head = nullptr)
{
    const QByteArray start = head ? QByteArray(head) : QByteArray(R"("format": "tarlex-suggest", "formatVersion": 1)");
    return "{" + start + R"(, "categories": )" + categories + R"(, "items": )" + items + "}";
}

// Items refer to a category by its position in this list: 0 is pain relief, 1 is vitamins.
const char* const kCategories = R"([{"ar": "مسكنات", "en": "Pain relief"}, {"ar": "فيتامينات", "en": "Vitamins"}])";

// Case is ignored but blanks are not, so a type with a leading space does not match.
TEST(SuggestCatalogueKey, OnlyPharmaciesLookNamesUp)
{
    EXPECT_TRUE(suggestionsFor(s("pharmacy")));
    EXPECT_TRUE(suggestionsFor(s("PHARMACY")));
    EXPECT_TRUE(suggestionsFor(s("Pharmacy")));
    EXPECT_FALSE(suggestionsFor(s("ELECTRONICS")));
    EXPECT_FALSE(suggestionsFor(s("")));
    EXPECT_FALSE(suggestionsFor(s(" pharmacy")));
}

// Codes of 8, 12, 13 or 14 digits are padded with zeros on the left once the check digit holds.
// For 9638507 the weighted sum is 86, so the eighth digit must be 4. Codes consisting only of
// zeros pass that sum and have to be refused separately.
TEST(SuggestCatalogueKey, CodesBecomeFourteenDigitGtins)
{
    struct Case {
        const char* code;
        std::optional<const char*> key;
    };
    // In an element string the prefix 01 announces a 14-digit GTIN. Those 14 digits are taken and
    // checked, and what follows them is not part of the key.
    const Case cases[] = {
        { "4006381333931", "04006381333931" }, // EAN-13
        { "04006381333931", "04006381333931" }, // the same as GTIN-14
        { "  4006381333931\t", "04006381333931" },
        { "96385074", "00000096385074" }, // EAN-8
        { "036000291452", "00036000291452" }, // UPC-A
        { "10614141000415", "10614141000415" }, // GTIN-14 of a case
        { "٤٠٠٦٣٨١٣٣٣٩٣١", "04006381333931" }, // Arabic-Indic digits
        { "۴۰۰۶۳۸۱۳۳۳۹۳۱", "04006381333931" }, // Extended Arabic-Indic digits
        { "0104006381333931", "04006381333931" }, // GS1 element string, GTIN only
        { "01040063813339311728063010LOT-7", "04006381333931" }, // with expiry and lot
        { "4006381333932", std::nullopt }, // wrong check digit
        { "ABCDEFGHIJKLM", std::nullopt },
        { "4006381333", std::nullopt }, // 10 digits
        { "00000000", std::nullopt }, // zeros only, check digit holds
        { "0100000000000000", std::nullopt }, // a GTIN of zeros in an element string
        { "400638133393", std::nullopt }, // 12 digits, wrong check digit
        { "4006381-333931", std::nullopt },
        { "01A4006381333931", std::nullopt }, // not an element string, and not digits
        { "0104006381333932", std::nullopt }, // element string with a wrong check digit
        { "", std::nullopt },
        { "   ", std::nullopt },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        const std::optional<QString> key = suggestKey(s(c.code));
        // The expected key is a C string and needs converting before the comparison, so the case
        // without a key is compared separately.
        if (c.key)
            EXPECT_EQ(key, std::optional<QString>(s(*c.key)));
        else
            EXPECT_EQ(key, std::nullopt);
    }
}

// The version has to be an integer below 2; the text "1" and the real number 1.0 are both refused.
// Both lists must be present, and items must be an array, even if they are empty.
TEST(SuggestCatalogueFile, OnlyTheNamedFormatBelowVersionTwoIsRead)
{
    struct Case {
        const char* name;
        QByteArray text;
        bool read;
    };
    const Case cases[] = {
        { "version 1", catalogueText("[]", "[]"), true },
        { "version 0", catalogueText("[]", "[]", R"("format": "tarlex-suggest", "formatVersion": 0)"), true },
        { "version 2", catalogueText("[]", "[]", R"("format": "tarlex-suggest", "formatVersion": 2)"), false },
        { "version as text", catalogueText("[]", "[]", R"("format": "tarlex-suggest", "formatVersion": "1")"), false },
        { "version as real", catalogueText("[]", "[]", R"("format": "tarlex-suggest", "formatVersion": 1.0)"), false },
        { "no version", catalogueText("[]", "[]", R"("format": "tarlex-suggest")"), false },
        { "other format", catalogueText("[]", "[]", R"("format": "suggest", "formatVersion": 1)"), false },
        { "no format", catalogueText("[]", "[]", R"("formatVersion": 1)"), false },
        { "items missing", R"({"format": "tarlex-suggest", "formatVersion": 1, "categories": []})", false },
        { "items an object", catalogueText("[]", "{}"), false },
        { "categories missing", R"({"format": "tarlex-suggest", "formatVersion": 1, "items": []})", false },
        { "an array", "[1, 2]", false },
        { "not JSON", "{\"format\": ", false },
        { "empty", "", false },
        { "nested too deep", QByteArray(5000, '['), false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(parseSuggestJson(c.text).has_value(), c.read);
    }
}

// An item is read by position: code, Arabic name, English name, category position, unit. Elements
// after the fifth are ignored. An item is skipped as a whole if it is too short or its code or
// unit is not a text, whereas a bad name or category only leaves that part empty.
TEST(SuggestCatalogueFile, ItemsAreReadByPositionAndMalformedOnesSkipped)
{
    const QByteArray text
        = catalogueText(R"([{"ar": " مسكنات ", "en": "Pain relief"}, "not an object", {"ar": "فيتامينات", "en": 7}])",
            R"([
            ["04006381333931", "باراسيتامول", "Paracetamol", 0, "tablet", "ignored", 42],
            ["00000096385074", "فيتامين سي", "   ", 2, " bottle "],
            ["00036000291452", "", "Gauze", 9, "pack"],
            ["10614141000415", "شاش", "Gauze", -1, "piece"],
            ["00012345678905", "شراب", "Syrup", 1, "bottle"],
            ["00012345678912", "أربعة", "Four", 0],
            [12345678905, "رقم", "Number", 0, "tablet"],
            ["00012345678929", "وحدة", "No unit", 0, 5],
            "not an array",
            ["04006381333931", "إيبوبروفين", "Ibuprofen", 1.0, "capsule"]
        ])");
    const std::optional<SuggestArrays> arrays = parseSuggestJson(text);
    ASSERT_TRUE(arrays.has_value());
    const SuggestionMap map = buildSuggestions(*arrays);
    // Of the ten items, four are skipped: the one with four elements, the numeric code, the
    // numeric unit and the plain string. Two of the remaining six share a key, which leaves five.
    EXPECT_EQ(map.size(), 5);

    // A later item with the same key replaces the earlier one; a category position that is
    // not an integer gives no category.
    const ProductSuggestion ibuprofen = map.value(s("04006381333931"));
    EXPECT_EQ(ibuprofen.nameAr, s("إيبوبروفين"));
    EXPECT_EQ(ibuprofen.nameEn, s("Ibuprofen"));
    EXPECT_EQ(ibuprofen.categoryAr, std::nullopt);
    EXPECT_EQ(ibuprofen.unit, s("capsule"));

    // A blank English name is none; the unit is trimmed; a category whose English name is
    // not a text has only its Arabic one.
    const ProductSuggestion vitamin = map.value(s("00000096385074"));
    EXPECT_EQ(vitamin.nameAr, s("فيتامين سي"));
    EXPECT_EQ(vitamin.nameEn, std::nullopt);
    EXPECT_EQ(vitamin.categoryAr, s("فيتامينات"));
    EXPECT_EQ(vitamin.categoryEn, std::nullopt);
    EXPECT_EQ(vitamin.unit, s("bottle"));

    // Out of range, negative: no category names.
    for (const char* key : { "00036000291452", "10614141000415" }) {
        SCOPED_TRACE(key);
        ASSERT_TRUE(map.contains(s(key)));
        EXPECT_EQ(map.value(s(key)).categoryAr, std::nullopt);
        EXPECT_EQ(map.value(s(key)).categoryEn, std::nullopt);
    }
    // An empty Arabic name is treated as no name, just like a blank English one.
    EXPECT_EQ(map.value(s("00036000291452")).nameAr, std::nullopt);

    // The element that is not an object counts as an empty category and keeps the next
    // category at its position.
    const ProductSuggestion syrup = map.value(s("00012345678905"));
    EXPECT_EQ(syrup.categoryAr, std::nullopt);
    EXPECT_EQ(syrup.categoryEn, std::nullopt);
    EXPECT_FALSE(map.contains(s("00012345678912"))); // four elements
    EXPECT_FALSE(map.contains(s("00012345678929"))); // unit not a text
}

// ---- the loaded catalogue ---------------------------------------------------------------

struct Answer {
    // Kept apart from the suggestion because an empty suggestion is a valid answer; without the
    // flag, no answer yet and nothing found would look the same.
    bool called = false;
    std::optional<ProductSuggestion> suggestion;
};

// A loader that hands its text over only when the test says so, counting its runs.
struct HeldLoader {
    int runs = 0;
    std::vector<SuggestLoadDone> pending;

    // The returned function points back to this object, so the HeldLoader must stay in place for
    // as long as the catalogue may call it. The tests declare it before the catalogue for that
    // reason.
    SuggestLoader loader()
    {
        return [this](SuggestLoadDone done) {
            ++runs;
            pending.push_back(std::move(done));
        };
    }
    void deliver(std::optional<QByteArray> text)
    {
        // The list is emptied before the callbacks run, so each one is called by a single
        // delivery, and a load started from within a callback would wait for the next one.
        std::vector<SuggestLoadDone> ready = std::exchange(pending, {});
        for (SuggestLoadDone& done : ready)
            done(text);
    }
};

// The callback writes through a reference, so the Answer has to outlive any find that may still
// reply.
SuggestCatalog::FindDone into(Answer& answer)
{
    return [&answer](std::optional<ProductSuggestion> suggestion) {
        answer.called = true;
        answer.suggestion = std::move(suggestion);
    };
}

// Two entries are enough to tell the results apart: the first sits in category 0, the second in
// category 1.
const QByteArray kFixture = catalogueText(kCategories,
    R"([["04006381333931", "باراسيتامول", "Paracetamol", 0, "tablet"],
        ["00000096385074", "فيتامين سي", "Vitamin C", 1, "tablet"]])");

// Both finds arrive before any text does. They must wait for the same load and still each get the
// answer for their own code, the second of which is typed in Arabic-Indic digits.
TEST(SuggestCatalog, FindsMadeWhileTheFileLoadsShareOneLoad)
{
    HeldLoader held;
    SuggestCatalog catalog(held.loader());
    QObject form;
    Answer first, second, third;
    catalog.find(s("PHARMACY"), s("4006381333931"), &form, into(first));
    catalog.find(s("pharmacy"), s("٩٦٣٨٥٠٧٤"), &form, into(second));
    EXPECT_EQ(held.runs, 1);
    EXPECT_EQ(catalog.loadState(), SuggestCatalog::LoadState::loading);
    // Turning the loop changes nothing while the loader still holds the text, so an early answer
    // would show up here.
    test::drainEvents();
    EXPECT_FALSE(first.called);

    held.deliver(kFixture);
    // The text is decoded on a worker: nothing is decided before the form's loop turns.
    EXPECT_EQ(catalog.loadState(), SuggestCatalog::LoadState::loading);
    ASSERT_TRUE(test::processEventsUntil([&] { return first.called && second.called; }, 5000));
    ASSERT_TRUE(first.suggestion.has_value());
    EXPECT_EQ(first.suggestion->nameEn, s("Paracetamol"));
    EXPECT_EQ(first.suggestion->categoryEn, s("Pain relief"));
    EXPECT_EQ(first.suggestion->categoryAr, s("مسكنات"));
    ASSERT_TRUE(second.suggestion.has_value());
    EXPECT_EQ(second.suggestion->nameAr, s("فيتامين سي"));
    EXPECT_EQ(catalog.loadState(), SuggestCatalog::LoadState::loaded);
    EXPECT_EQ(catalog.size(), 2);

    // Later finds use the map; the answer still comes after find has returned.
    catalog.find(s("pharmacy"), s("04006381333931"), &form, into(third));
    EXPECT_FALSE(third.called);
    test::drainEvents();
    ASSERT_TRUE(third.called);
    EXPECT_EQ(third.suggestion->unit, s("tablet"));
    EXPECT_EQ(held.runs, 1);
}

// A shop of another type and an invalid code can be answered without the catalogue. They still get
// a reply, an empty one, so the form is not left waiting.
TEST(SuggestCatalog, NoSuggestionWithoutAPharmacyAKeyOrAnEntry)
{
    HeldLoader held;
    SuggestCatalog catalog(held.loader());
    QObject form;
    Answer shop, badCode;
    catalog.find(s("ELECTRONICS"), s("4006381333931"), &form, into(shop));
    catalog.find(s("PHARMACY"), s("4006381333932"), &form, into(badCode));
    test::drainEvents();
    EXPECT_TRUE(shop.called);
    EXPECT_EQ(shop.suggestion, std::nullopt);
    EXPECT_TRUE(badCode.called);
    EXPECT_EQ(badCode.suggestion, std::nullopt);
    // Neither needed the file, so it is not read yet.
    EXPECT_EQ(held.runs, 0);
    EXPECT_EQ(catalog.loadState(), SuggestCatalog::LoadState::notStarted);

    Answer missing;
    // This code is valid and the shop is a pharmacy, so the file does have to be loaded before the
    // catalogue can say that it has no such entry.
    catalog.find(s("PHARMACY"), s("036000291452"), &form, into(missing));
    held.deliver(kFixture);
    ASSERT_TRUE(test::processEventsUntil([&] { return missing.called; }, 5000));
    EXPECT_EQ(missing.suggestion, std::nullopt);
}

// A failure is final for that catalogue object. The find that was waiting gets an empty answer,
// and later ones get theirs without the loader running again.
TEST(SuggestCatalog, AFailedLoadGivesNothingAndIsNotRetried)
{
    struct Case {
        const char* name;
        std::function<void(HeldLoader&)> deliver;
    };
    const Case cases[] = {
        { "unreadable", [](HeldLoader& h) { h.deliver(std::nullopt); } },
        { "not JSON", [](HeldLoader& h) { h.deliver(QByteArray("{oops")); } },
        { "wrong version",
            [](HeldLoader& h) {
                // The item itself is well formed, so the version number alone is what makes this
                // text fail.
                h.deliver(catalogueText(kCategories, R"([["04006381333931", "a", "b", 0, "tablet"]])",
                    R"("format": "tarlex-suggest", "formatVersion": 2)"));
            } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case needs its own catalogue, because the failed state would carry over to the next
        // one.
        HeldLoader held;
        SuggestCatalog catalog(held.loader());
        QObject form;
        Answer first, later;
        catalog.find(s("PHARMACY"), s("4006381333931"), &form, into(first));
        c.deliver(held);
        ASSERT_TRUE(test::processEventsUntil([&] { return first.called; }, 5000));
        EXPECT_EQ(first.suggestion, std::nullopt);
        EXPECT_EQ(catalog.loadState(), SuggestCatalog::LoadState::failed);
        catalog.find(s("PHARMACY"), s("4006381333931"), &form, into(later));
        test::drainEvents();
        EXPECT_TRUE(later.called);
        EXPECT_EQ(later.suggestion, std::nullopt);
        EXPECT_EQ(held.runs, 1);
    }
}

// The catalogue has to absorb a misbehaving loader: an exception becomes a failed load with an
// empty answer, and it must not escape from find into the form's code.
TEST(SuggestCatalog, ALoaderThatThrowsOrAnswersTwiceNeverReachesTheForm)
{
    int runs = 0;
    SuggestCatalog throwing([&runs](SuggestLoadDone) {
        ++runs;
        throw std::runtime_error("asset bundle gone");
    });
    QObject form;
    Answer answer;
    throwing.find(s("PHARMACY"), s("4006381333931"), &form, into(answer));
    test::drainEvents();
    EXPECT_TRUE(answer.called);
    EXPECT_EQ(answer.suggestion, std::nullopt);
    EXPECT_EQ(throwing.loadState(), SuggestCatalog::LoadState::failed);

    // A loader that answers at once, then again: the second answer is ignored.
    int calls = 0;
    // The loader replies while find is still running. The expectation of zero calls after find
    // returns shows that even then the form is not called back from inside its own call.
    SuggestCatalog twice([](SuggestLoadDone done) {
        done(kFixture);
        done(std::nullopt);
    });
    Answer counted;
    twice.find(s("PHARMACY"), s("4006381333931"), &form, [&](std::optional<ProductSuggestion> suggestion) {
        // Calls are counted here because an Answer could not show whether it was filled once or
        // twice.
        ++calls;
        counted.suggestion = std::move(suggestion);
    });
    EXPECT_EQ(calls, 0);
    ASSERT_TRUE(test::processEventsUntil([&] { return calls > 0; }, 5000));
    // Gives a wrong second reply the chance to arrive before the count is compared.
    test::drainEvents();
    EXPECT_EQ(calls, 1);
    ASSERT_TRUE(counted.suggestion.has_value());
    EXPECT_EQ(twice.loadState(), SuggestCatalog::LoadState::loaded);
}

// The object passed to find stands for the open form. Once it is destroyed its callback must not
// run, whether the file was still loading or the answer was already queued.
TEST(SuggestCatalog, AClosedFormHearsNothing)
{
    HeldLoader held;
    SuggestCatalog catalog(held.loader());
    Answer waiting, queued;
    auto form = std::make_unique<QObject>();
    catalog.find(s("PHARMACY"), s("4006381333931"), form.get(), into(waiting));
    form.reset();
    held.deliver(kFixture);
    // No answer will come to signal the end, so the test waits for the load state. The load itself
    // still completes, although the form that caused it is gone.
    ASSERT_TRUE(
        test::processEventsUntil([&] { return catalog.loadState() == SuggestCatalog::LoadState::loaded; }, 5000));
    test::drainEvents();
    EXPECT_FALSE(waiting.called);

    auto other = std::make_unique<QObject>();
    // The catalogue is loaded by now, so this answer is already on its way through the event loop
    // when its receiver is deleted.
    catalog.find(s("PHARMACY"), s("4006381333931"), other.get(), into(queued));
    other.reset();
    test::drainEvents();
    EXPECT_FALSE(queued.called);
}

// The loader still holds a callback into a catalogue that no longer exists. Delivering the text
// must then do nothing, and the form, which is still alive, hears nothing either.
TEST(SuggestCatalog, ACatalogueReleasedDuringItsLoadDropsTheResult)
{
    HeldLoader held;
    auto catalog = std::make_unique<SuggestCatalog>(held.loader());
    QObject form;
    Answer answer;
    catalog->find(s("PHARMACY"), s("4006381333931"), &form, into(answer));
    catalog.reset();
    held.deliver(kFixture);
    test::drainEvents();
    EXPECT_FALSE(answer.called);
}

TEST(SuggestCatalog, TheProgramsCatalogueIsCompiledInAndEveryEntryIsUsable)
{
    state::ProviderContainer container;
    const std::shared_ptr<SuggestCatalog> catalog = container.read(suggestCatalogProvider);
    // Reading the provider again yields the same object, so forms sharing a container also share
    // one loaded map.
    EXPECT_EQ(container.read(suggestCatalogProvider), catalog);
    QObject form;
    Answer answer;
    catalog->find(s("PHARMACY"), s("9520001000072"), &form, into(answer));
    ASSERT_TRUE(test::processEventsUntil([&] { return answer.called; }, 10000));
    ASSERT_TRUE(answer.suggestion.has_value());
    EXPECT_EQ(answer.suggestion->nameEn, s("Paracetamol 500 mg tablets"));
    EXPECT_TRUE(answer.suggestion->nameAr.has_value());
    EXPECT_EQ(answer.suggestion->categoryEn, s("Pain and fever"));
    EXPECT_EQ(answer.suggestion->unit, s("tablet"));

    // Every entry of the shipped file: its key is the key of its own code, it names the
    // product in both languages, sits in a category and sells in a built-in unit.
    QFile file(kSuggestCatalogResource);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const std::optional<SuggestArrays> arrays = parseSuggestJson(file.readAll());
    ASSERT_TRUE(arrays.has_value());
    const SuggestionMap map = buildSuggestions(*arrays);
    // Equal sizes mean that no item was skipped as malformed and no two items have the same key.
    EXPECT_EQ(map.size(), qsizetype(arrays->items.size()));
    EXPECT_EQ(catalog->size(), map.size());
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        SCOPED_TRACE(it.key().toStdString());
        // A key that maps to itself has 14 digits and a correct check digit; an entry stored under
        // any other form could never be found by a scan.
        EXPECT_EQ(suggestKey(it.key()), std::optional<QString>(it.key()));
        EXPECT_TRUE(it->nameAr && it->nameEn);
        EXPECT_TRUE(it->categoryAr && it->categoryEn);
        EXPECT_TRUE(isBuiltinUnit(it->unit));
    }
}

// Only the loader is replaced. Parsing, map building and lookup stay the real ones, so a fixture
// has to be a complete catalogue text.
TEST(SuggestCatalog, TestsPutAFixtureInPlaceOfTheFile)
{
    int runs = 0;
    state::ProviderContainer container({ suggestLoaderProvider.overrideWithValue([&runs](SuggestLoadDone done) {
        ++runs;
        done(kFixture);
    }) });
    QObject form;
    Answer answer;
    container.read(suggestCatalogProvider)->find(s("PHARMACY"), s("96385074"), &form, into(answer));
    ASSERT_TRUE(test::processEventsUntil([&] { return answer.called; }, 5000));
    ASSERT_TRUE(answer.suggestion.has_value());
    EXPECT_EQ(answer.suggestion->nameEn, s("Vitamin C"));
    EXPECT_EQ(runs, 1);
}

} // namespace
} // namespace product_suggestions_test
} // namespace tarlex::product_editor
