/*
 * Checks the state shown to customers on a separate display, from building it to sending it as
 * JSON and reading it back. buildDisplayState is lenient: it clips long texts, drops surplus lines
 * and leaves out an unsuitable logo. DisplayState::tryParse is strict and refuses the whole state
 * for one bad field. The two must agree on their limits, so that whatever the builder produces can
 * be parsed again.
 */
#include "core/pos/customer_display.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

namespace tarlex {
namespace customer_display_test {
namespace {

using json = nlohmann::ordered_json;

QString s(const char* text)
{
    return QString::fromUtf8(text);
}

// The directory that a logo file must lie in. Most tests hand it to both the builder and the
// parser.
const QString kSupport = s("/home/till/.local/share/Tarlex");

// Each id is the index of its line, which lets a test see which lines were dropped and not just
// how many.
std::vector<DisplayLine> makeLines(int count)
{
    std::vector<DisplayLine> lines;
    for (int i = 0; i < count; ++i)
        lines.push_back(DisplayLine { QString::number(i), s("Item"), s("1"), 250, 250 });
    return lines;
}

// A selling state with content in its optional parts, shared by the round-trip and strict-parse
// tests. Those index into the first line and the first two rows, so both lists must keep their
// entries. One row has an empty sign and the other "-", which covers both forms in JSON.
DisplayState sample()
{
    DisplayStateContent content;
    content.lines = makeLines(3);
    content.logoFile = kSupport + s("/logo.png");
    content.rows = { { DisplayRowKind::subtotal, s("Subtotal"), 750, s("") },
        { DisplayRowKind::discount, s("Discount"), 50, s("-") } };
    content.secondary = s("≈ $0.53");
    content.totalMinor = 700;
    return buildDisplayState(
        s("IQD"), s("ar"), DisplayMode::prices, DisplayPhase::selling, s("Corner Shop"), content, kSupport);
}

TEST(CustomerDisplay, BaseStates)
{
    DisplayStateContent content;
    content.lines = makeLines(2);
    content.totalMinor = 500;
    content.secondary = s("x");
    // Content appears only in prices mode outside the idle phase. Each pair breaks one of these
    // two conditions while the content stays filled, so the builder itself has to discard it.
    for (auto [mode, phase] :
        { std::pair { DisplayMode::logo, DisplayPhase::paying }, std::pair { DisplayMode::off, DisplayPhase::selling },
            std::pair { DisplayMode::prices, DisplayPhase::idle } }) {
        SCOPED_TRACE(testing::Message() << "mode " << static_cast<int>(mode) << ", phase " << static_cast<int>(phase));
        const DisplayState state = buildDisplayState(s("IQD"), s("en"), mode, phase, s("Shop"), content, kSupport);
        EXPECT_EQ(state.mode, mode);
        // The requested mode is kept, but the phase is reset to idle, even for logo mode with
        // paying.
        EXPECT_EQ(state.phase, DisplayPhase::idle);
        EXPECT_TRUE(state.lines.empty());
        EXPECT_TRUE(state.rows.empty());
        EXPECT_EQ(state.totalMinor, 0);
        EXPECT_EQ(state.more, 0);
        EXPECT_FALSE(state.secondary);
    }
}

TEST(CustomerDisplay, BoundsAndCuts)
{
    DisplayStateContent content;
    content.lines = makeLines(150);
    DisplayState state
        = buildDisplayState(s("IQD"), s("en"), DisplayMode::prices, DisplayPhase::selling, s("S"), content, kSupport);
    // Of 150 lines the last 100 stay, so the newest remain visible and the first id is 50. The 50
    // dropped ones are counted in more.
    ASSERT_EQ(state.lines.size(), 100u);
    EXPECT_EQ(state.more, 50);
    EXPECT_EQ(state.lines.front().id, s("50"));
    // Exactly at the limit nothing is dropped and more is 0.
    content.lines = makeLines(100);
    state = buildDisplayState(s("IQD"), s("en"), DisplayMode::prices, DisplayPhase::selling, s("S"), content);
    EXPECT_EQ(state.lines.size(), 100u);
    EXPECT_EQ(state.more, 0);

    EXPECT_EQ(shortDisplayText(QString(200, QLatin1Char('a'))), QString(200, QLatin1Char('a')));
    // The ellipsis counts toward the limit of 200, so 201 characters keep 199 and gain one.
    const QString cut = shortDisplayText(QString(201, QLatin1Char('a')));
    EXPECT_EQ(cut, QString(199, QLatin1Char('a')) + QChar(0x2026));

    // A surrogate pair across the cut is dropped whole, never split.
    const QString pair = QString::fromUcs4(U"\U0001F600", 1);
    // The pair takes units 198 and 199, and a cut after 199 units would fall between its halves.
    // Both go, which leaves 198 letters and the ellipsis.
    const QString across = QString(198, QLatin1Char('a')) + pair + s("bbb");
    const QString safe = shortDisplayText(across);
    EXPECT_EQ(safe, QString(198, QLatin1Char('a')) + QChar(0x2026));
    // One letter fewer lets the pair end at the cut: 197 + 2 + 1 is exactly 200 units, so it
    // stays.
    EXPECT_EQ(shortDisplayText(QString(197, QLatin1Char('a')) + pair + s("bbb")),
        QString(197, QLatin1Char('a')) + pair + QChar(0x2026));

    // The fields are filled by position: id, name, quantity text, unit price, total. The three
    // texts are all over 200 units, so each one has to be clipped on its own.
    DisplayLine longLine { QString(300, QLatin1Char('i')), across, QString(201, QLatin1Char('q')), 1, 2 };
    content.lines = { longLine };
    content.rows = { { DisplayRowKind::tax, across, 5, s("+") } };
    content.secondary = QString(250, QLatin1Char('s'));
    state = buildDisplayState(s("IQD"), s("en"), DisplayMode::prices, DisplayPhase::paying, across, content);
    EXPECT_EQ(state.store.name, safe);
    EXPECT_EQ(state.lines[0].id.size(), 200);
    EXPECT_EQ(state.lines[0].name, safe);
    EXPECT_EQ(state.rows[0].label, safe);
    EXPECT_EQ(state.secondary->size(), 200);
    // The parser refuses texts over 200 units instead of clipping them, so this holds only while
    // the builder clips to the same limit.
    EXPECT_TRUE(DisplayState::tryParse(json::parse(state.toJsonText()), kSupport));
}

TEST(CustomerDisplay, LogoPaths)
{
    const QString win = s("C:\\Users\\till\\AppData\\Roaming\\Tarlex");
    struct Case {
        std::optional<QString> path;
        QString dir;
        bool kept;
    };
    // "." segments and doubled slashes don't matter, and Windows paths match in either slash
    // direction and letter case. A relative path or one with ".." is refused. The "TarlexEvil"
    // case shows why a bare prefix comparison isn't enough: the match must end at a separator. The
    // directory itself is no file, and an empty directory admits nothing.
    const Case cases[] = {
        { kSupport + s("/logo.png"), kSupport, true },
        { kSupport + s("/./images//logo.png"), kSupport, true },
        { win + s("\\logo.png"), win, true },
        { s("c:/users/till/appdata/roaming/tarlex/logo.png"), win, true },
        { s("logo.png"), kSupport, false },
        { s("images/logo.png"), kSupport, false },
        { kSupport + s("/../secret.png"), kSupport, false },
        { s(""), kSupport, false },
        { std::nullopt, kSupport, false },
        { s("/etc/passwd"), kSupport, false },
        { kSupport + s("Evil/logo.png"), kSupport, false },
        { kSupport, kSupport, false },
        { kSupport + s("/logo.png"), s(""), false },
        { kSupport + s("/") + QString(1000, QLatin1Char('a')), kSupport, false },
    };
    for (const Case& c : cases) {
        // A missing path is traced as "no path" because dereferencing the empty optional would be
        // undefined.
        SCOPED_TRACE((c.path ? "\"" + c.path->toStdString() + "\"" : std::string("no path")) + " in \""
            + c.dir.toStdString() + "\"");
        EXPECT_EQ(safeLogoFile(c.path, c.dir).has_value(), c.kept);
    }

    DisplayStateContent content;
    // The builder applies the same rule, but an unsuitable path costs only the logo and not the
    // state.
    content.logoFile = s("/etc/passwd");
    EXPECT_FALSE(buildDisplayState(s("IQD"), s("en"), DisplayMode::logo, DisplayPhase::idle, s("S"), content, kSupport)
                     .store.logoFile);
}

TEST(CustomerDisplay, JsonRoundTrip)
{
    const DisplayState state = sample();
    // ordered_json keeps the order of insertion, so the key list and the dumped texts below can be
    // compared literally. Reordering the writes in toJson breaks them.
    const json j = state.toJson();
    std::vector<std::string> keys;
    for (auto it = j.begin(); it != j.end(); ++it)
        keys.push_back(it.key());
    EXPECT_EQ(keys,
        (std::vector<std::string> {
            "v", "mode", "phase", "locale", "currency", "store", "lines", "more", "rows", "totalMinor", "secondary" }));
    EXPECT_EQ(j["lines"][0].dump(), R"({"id":"0","name":"Item","qtyText":"1","unitPriceMinor":250,"totalMinor":250})");
    EXPECT_EQ(j["rows"][1].dump(), R"({"kind":"discount","label":"Discount","amountMinor":50,"sign":"-"})");
    const auto back = DisplayState::tryParse(json::parse(state.toJsonText()), kSupport);
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, state);

    const DisplayState idle = buildDisplayState(s("IQD"), s("en"), DisplayMode::off, DisplayPhase::idle, s("S"));
    const json idleJson = idle.toJson();
    // Absent values are written as null rather than left out, so the set of keys stays the same
    // for each state.
    EXPECT_TRUE(idleJson["store"]["logoFile"].is_null());
    EXPECT_TRUE(idleJson["secondary"].is_null());
    EXPECT_EQ(DisplayState::tryParse(idleJson, kSupport), idle);

    // A lone surrogate still serialises.
    DisplayState broken = state;
    // U+D800 without its partner has no valid UTF-8 form, and nlohmann's dump throws on invalid
    // UTF-8 by default. toJsonText has to replace it before that point.
    broken.store.name = QString(QChar(0xD800)) + s("x");
    EXPECT_NO_THROW(broken.toJsonText());
}

TEST(CustomerDisplay, StrictParse)
{
    const json good = sample().toJson();
    // If the unedited sample didn't parse, the refusals below would pass for the wrong reason.
    ASSERT_TRUE(DisplayState::tryParse(good, kSupport));
    // Edits a fresh copy, so the changes don't add up and each check tests a single deviation.
    auto changed = [&](auto edit) {
        json j = good;
        edit(j);
        return DisplayState::tryParse(j, kSupport).has_value();
    };
    json row = good["rows"][0];
    json line = good["lines"][0];
    EXPECT_FALSE(changed([](json& j) { j["v"] = 2; }));
    EXPECT_FALSE(changed([](json& j) { j.erase("v"); }));
    EXPECT_FALSE(changed([](json& j) { j["mode"] = "Prices"; }));
    EXPECT_FALSE(changed([](json& j) { j["phase"] = nullptr; }));
    // The list is filled with copies of a valid row, which leaves the count of nine as the only
    // reason for refusal. The 101 lines below work the same way.
    EXPECT_FALSE(changed([&](json& j) {
        j["rows"] = json::array();
        for (int i = 0; i < 9; ++i)
            j["rows"].push_back(row);
    }));
    EXPECT_FALSE(changed([&](json& j) {
        j["lines"] = json::array();
        for (int i = 0; i < 101; ++i)
            j["lines"].push_back(line);
    }));
    EXPECT_FALSE(changed([](json& j) { j["more"] = -1; }));
    EXPECT_FALSE(changed([](json& j) { j["more"] = 1.5; }));
    EXPECT_FALSE(changed([](json& j) { j["totalMinor"] = 700.5; }));
    EXPECT_FALSE(changed([](json& j) { j["totalMinor"] = "700"; }));
    // The typographic minus U+2212 is no substitute for the ASCII "-" that the discount row uses.
    EXPECT_FALSE(changed([](json& j) { j["rows"][0]["sign"] = "\u2212"; }));
    EXPECT_FALSE(changed([](json& j) { j["rows"][0].erase("sign"); }));
    EXPECT_FALSE(changed([](json& j) { j["rows"][0]["kind"] = "total"; }));
    EXPECT_FALSE(changed([](json& j) { j["lines"][0]["unitPriceMinor"] = 1.25; }));
    EXPECT_FALSE(changed([](json& j) { j["lines"][0]["name"] = std::string(201, 'n'); }));
    EXPECT_FALSE(changed([](json& j) { j["locale"] = std::string(201, 'a'); }));
    EXPECT_FALSE(changed([](json& j) { j["store"]["name"] = 5; }));
    EXPECT_FALSE(changed([](json& j) { j["store"]["logoFile"] = "relative.png"; }));
    EXPECT_FALSE(changed([](json& j) { j["store"]["logoFile"] = "/etc/passwd"; }));
    EXPECT_FALSE(changed([](json& j) { j["secondary"] = std::string(201, 's'); }));
    EXPECT_FALSE(changed([](json& j) { j.erase("lines"); }));
    EXPECT_FALSE(changed([](json& j) { j.erase("rows"); }));
    EXPECT_FALSE(changed([](json& j) { j["lines"] = json::object(); }));
    // The two optional fields may be missing as well as null, and unknown keys are ignored.
    EXPECT_TRUE(changed([](json& j) {
        j.erase("secondary");
        j["store"].erase("logoFile");
        j["extra"] = 1;
    }));
    // The version is compared by value, so 1.0 passes as 1, while fractions such as 700.5 are
    // refused for amounts.
    EXPECT_TRUE(changed([](json& j) { j["v"] = 1.0; }));
    EXPECT_FALSE(DisplayState::tryParse(json::array(), kSupport));
    // The key must be a JSON string in the exact lower-case spelling. The number of an enum value
    // isn't accepted.
    EXPECT_EQ(displayModeFromKey(json("logo")), DisplayMode::logo);
    EXPECT_FALSE(displayModeFromKey(json(2)));
    EXPECT_FALSE(displayPhaseFromKey(json("Idle")));
}

} // namespace
} // namespace customer_display_test
} // namespace tarlex
