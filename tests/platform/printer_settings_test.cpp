/*
 * Pins down the printer settings as plain values: their JSON form, the migration of the older flat
 * layout, the lookup of a target printer, and the operations that change them. Those operations
 * return a new value, so calls are chained and the result compared with the value before. Reading
 * is forgiving throughout: an unusable field falls back to a default, and an unusable printer or
 * reference is dropped while the rest is kept.
 */
#include "platform/printing/network_printer.h"
#include "platform/printing/printer_settings.h"

#include <gtest/gtest.h>

#include <QString>

namespace tarlex::printing {
namespace printer_settings_test {
namespace {

using Json = nlohmann::ordered_json;

Json parse(const char* text)
{
    return Json::parse(text);
}

// Builds a minimal printer. The connection follows the kind, network for escPos and system for the
// others, whatever the id says; the type keeps its default, receipt.
SavedPrinter printer(const QString& id, PrinterKind kind = PrinterKind::escPos)
{
    SavedPrinter p;
    p.id = id;
    p.kind = kind;
    p.connection = kind == PrinterKind::escPos ? PrinterConnection::network : PrinterConnection::system;
    return p;
}

TEST(SavedPrinterJson, WritesKeysInOrderAndLeavesOutEmptyOnes)
{
    SavedPrinter p = printer(QStringLiteral("network:10.0.0.5:9100"));
    p.detail = QStringLiteral("10.0.0.5");
    // Comparing the whole text also fixes the key order, which ordered_json keeps as inserted.
    // Label, paper and locale are unset and therefore absent, while numbers and switches are
    // written even at their defaults.
    EXPECT_EQ(p.toJson().dump(),
        R"({"id":"network:10.0.0.5:9100","kind":"escpos","type":"receipt","connection":"network","detail":"10.0.0.5","copies":1,"autoPrint":false,"openDrawer":false,"cut":true,"feed":4,"logo":true})");

    p.label = QStringLiteral("Bar");
    p.paper = PaperSize::roll58;
    p.locale = QStringLiteral("de");
    const Json full = p.toJson();
    EXPECT_EQ(full["label"], "Bar");
    EXPECT_EQ(full["paper"], "58");
    EXPECT_EQ(full["locale"], "de");
    // Reading back what was written gives an equal printer, so no field set here is lost on the
    // way.
    EXPECT_EQ(SavedPrinter::tryFromJson(full), p);
}

TEST(SavedPrinterJson, ReadsTolerantly)
{
    struct Case {
        const char* name;
        const char* json;
        std::function<void(const SavedPrinter&)> check;
    };
    // Numbers are handled in two ways. Copies are limited to 1 to 3, so 7 becomes 3 and 0 becomes
    // 1, while text counts as no number and gives 1. Feed must be one of a fixed set: 3 is not
    // moved to a neighbour but replaced by the default 4, and 8 is kept.
    const std::vector<Case> cases {
        { "copies above the range", R"({"id":"a","kind":"escpos","copies":7})",
            [](const SavedPrinter& p) { EXPECT_EQ(p.copies, 3); } },
        { "copies zero", R"({"id":"a","kind":"escpos","copies":0})",
            [](const SavedPrinter& p) { EXPECT_EQ(p.copies, 1); } },
        { "copies as text", R"({"id":"a","kind":"escpos","copies":"2"})",
            [](const SavedPrinter& p) { EXPECT_EQ(p.copies, 1); } },
        { "copies two", R"({"id":"a","kind":"escpos","copies":2})",
            [](const SavedPrinter& p) { EXPECT_EQ(p.copies, 2); } },
        { "feed not in the set", R"({"id":"a","kind":"escpos","feed":3})",
            [](const SavedPrinter& p) { EXPECT_EQ(p.feedLines, 4); } },
        { "feed eight", R"({"id":"a","kind":"escpos","feed":8})",
            [](const SavedPrinter& p) { EXPECT_EQ(p.feedLines, 8); } },
        { "cut null", R"({"id":"a","kind":"escpos","cut":null,"logo":false})",
            [](const SavedPrinter& p) {
                // Null counts as not given, so the cut stays at its default of true, while the
                // valid false beside it is still taken.
                EXPECT_TRUE(p.cutAfterPrint);
                EXPECT_FALSE(p.printLogo);
            } },
        { "drawer as text", R"({"id":"a","kind":"escpos","openDrawer":"true","autoPrint":true})",
            [](const SavedPrinter& p) {
                // Only a real boolean is accepted: the text "true" leaves the drawer off.
                EXPECT_FALSE(p.openDrawer);
                EXPECT_TRUE(p.autoPrint);
            } },
        { "ipp is always a sheet printer", R"({"id":"pdf:ipp:h:631","kind":"ipp","type":"receipt"})",
            [](const SavedPrinter& p) { EXPECT_EQ(p.type, PrinterType::a4); } },
        { "unknown type and connection", R"({"id":" a ","kind":"dialog","type":"roll","connection":"wifi"})",
            [](const SavedPrinter& p) {
                // The id is trimmed. The unknown type and connection fall back separately, to
                // receipt and, for this dialog printer, to system.
                EXPECT_EQ(p.id, QStringLiteral("a"));
                EXPECT_EQ(p.type, PrinterType::receipt);
                EXPECT_EQ(p.connection, PrinterConnection::system);
            } },
        { "blank texts read as none",
            R"({"id":"a","kind":"escpos","label":"  ","detail":" ","locale":"","paper":"A4"})",
            [](const SavedPrinter& p) {
                // The label is a plain string and ends up empty, while the other fields are
                // optionals and end up unset. Paper names are case-sensitive, so "A4" is not
                // recognised.
                EXPECT_EQ(p.label, QString());
                EXPECT_FALSE(p.detail);
                EXPECT_FALSE(p.locale);
                EXPECT_FALSE(p.paper);
            } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<SavedPrinter> p = SavedPrinter::tryFromJson(parse(c.json));
        ASSERT_TRUE(p);
        c.check(*p);
    }
    // Id and kind have no fallback, so without usable ones there is no printer. "escPos" fails on
    // its capital letter, a blank id counts as none, and a value that is not an object is refused.
    for (const char* bad : { R"({"id":"a","kind":"escPos"})", R"({"id":"  ","kind":"escpos"})", R"({"kind":"escpos"})",
             R"(["id"])", R"("a")" }) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(SavedPrinter::tryFromJson(parse(bad)));
    }
}

TEST(PrinterSettingsJson, DropsDuplicatesAndDanglingReferences)
{
    // Of the four entries two remain: the second "a" loses to the first, and the last has no id.
    // The role " b " is trimmed and found, "zz" names no printer, and "bar" is not a known role
    // although "a" exists. Among the stations, "off" and "receipt" are reserved words that need no
    // printer of that id, while "zz" and the number 5 are dropped.
    const PrinterSettings settings = PrinterSettings::fromJson(parse(R"({
        "v": 2,
        "printers": [
            {"id": "a", "kind": "escpos", "label": "first"},
            {"id": "a", "kind": "escpos", "label": "second"},
            {"id": "b", "kind": "dialog"},
            {"kind": "escpos"}
        ],
        "roles": {"receipt": " b ", "kitchen": "zz", "bar": "a"},
        "stations": {"grill": "a", "bar": "off", "oven": "receipt", "cold": "zz", "tea": 5}
    })"));
    ASSERT_EQ(settings.printers.size(), 2u);
    EXPECT_EQ(settings.printers[0].label, QStringLiteral("first"));
    EXPECT_EQ(settings.roles, (std::map<PrinterRole, QString> { { PrinterRole::receipt, QStringLiteral("b") } }));
    EXPECT_EQ(settings.stations,
        (std::map<QString, QString> { { QStringLiteral("grill"), QStringLiteral("a") },
            { QStringLiteral("bar"), QStringLiteral("off") }, { QStringLiteral("oven"), QStringLiteral("receipt") } }));
    // What remains after the cleaning is stable: writing and reading it again changes nothing.
    EXPECT_EQ(PrinterSettings::fromJson(settings.toJson()), settings);
}

TEST(PrinterSettingsJson, WritesVersionRolesAndOnlyPresentStations)
{
    PrinterSettings settings;
    // Roles are written even when empty, stations only when there are some.
    EXPECT_EQ(settings.toJson().dump(), R"({"v":2,"printers":[],"roles":{}})");
    // The first printer added also takes the receipt role, which is why "a" turns up under roles
    // without being assigned.
    settings
        = settings.upsert(printer(QStringLiteral("a"))).assignStation(QStringLiteral("grill"), QStringLiteral("off"));
    const Json json = settings.toJson();
    EXPECT_EQ(json["roles"].dump(), R"({"receipt":"a"})");
    EXPECT_EQ(json["stations"].dump(), R"({"grill":"off"})");
    // Nothing stored and a value of the wrong shape both read as the empty settings, not as an
    // error.
    EXPECT_EQ(PrinterSettings::fromJson(std::nullopt), PrinterSettings {});
    EXPECT_EQ(PrinterSettings::fromJson(Json::array()), PrinterSettings {});
}

// The first version is one flat object with a "mode" and no "v". Each mode becomes at most one
// saved printer.
TEST(PrinterSettingsJson, MigratesTheFirstVersion)
{
    {
        SCOPED_TRACE("network with a blank-wrapped host and a port out of range");
        // The host is trimmed, and 70000 is above the highest port, 65535, so 9100 is used. With
        // no name stored, the label is taken from the host.
        const PrinterSettings s = PrinterSettings::fromJson(
            parse(R"({"mode":"network","host":"  192.168.1.40 ","port":70000,"openDrawer":true,"copies":2})"));
        ASSERT_EQ(s.printers.size(), 1u);
        const SavedPrinter& p = s.printers[0];
        EXPECT_EQ(p.id, QStringLiteral("network:192.168.1.40:9100"));
        EXPECT_EQ(p.kind, PrinterKind::escPos);
        EXPECT_EQ(p.label, QStringLiteral("192.168.1.40"));
        EXPECT_EQ(p.detail, QStringLiteral("192.168.1.40"));
        EXPECT_TRUE(p.openDrawer);
        EXPECT_EQ(p.copies, 2);
        // The migrated printer takes the receipt role, so receipts go on printing to the same
        // place.
        EXPECT_EQ(s.roles.at(PrinterRole::receipt), p.id);
        EXPECT_TRUE(s.stations.empty());
    }
    {
        SCOPED_TRACE("network on its own port");
        const PrinterSettings s = PrinterSettings::fromJson(parse(R"({"mode":"network","host":"pr","port":9101})"));
        ASSERT_EQ(s.printers.size(), 1u);
        EXPECT_EQ(s.printers[0].id, QStringLiteral("network:pr:9101"));
        // The detail shows the port only when it differs from 9100; compare the case above, where
        // it is the bare host.
        EXPECT_EQ(s.printers[0].detail, QStringLiteral("pr:9101"));
    }
    {
        SCOPED_TRACE("direct printer");
        const PrinterSettings s = PrinterSettings::fromJson(
            parse(R"({"mode":"direct","printerUrl":"ipp://x/q","printerName":" Office ","openDrawer":true})"));
        ASSERT_EQ(s.printers.size(), 1u);
        EXPECT_EQ(s.printers[0].id, QStringLiteral("pdf:printer:ipp://x/q"));
        EXPECT_EQ(s.printers[0].kind, PrinterKind::systemPrinter);
        EXPECT_EQ(s.printers[0].label, QStringLiteral("Office"));
        // The drawer option is not carried over for a system printer, although the old settings
        // had it on.
        EXPECT_FALSE(s.printers[0].openDrawer);
    }
    {
        SCOPED_TRACE("share");
        const PrinterSettings s = PrinterSettings::fromJson(parse(R"({"mode":"share"})"));
        ASSERT_EQ(s.printers.size(), 1u);
        EXPECT_EQ(s.printers[0].id, QStringLiteral("pdf:share"));
    }
    {
        SCOPED_TRACE("system with nothing set is nothing configured");
        // A mode alone is not enough: system without options and network without a host both give
        // no printer, so such a device counts as not set up.
        EXPECT_EQ(PrinterSettings::fromJson(parse(R"({"mode":"system"})")), PrinterSettings {});
        EXPECT_EQ(PrinterSettings::fromJson(parse(R"({"mode":"network"})")), PrinterSettings {});
    }
    {
        SCOPED_TRACE("system with two copies");
        // Here the options differ from the defaults, so a dialog printer is created to hold them.
        const PrinterSettings s = PrinterSettings::fromJson(parse(R"({"mode":"system","copies":2,"paper":"58"})"));
        ASSERT_EQ(s.printers.size(), 1u);
        EXPECT_EQ(s.printers[0].id, QStringLiteral("pdf:dialog"));
        EXPECT_EQ(s.printers[0].copies, 2);
        EXPECT_EQ(s.printers[0].paper, PaperSize::roll58);
        // Migrated settings are written in the new form, so the migration is not needed again once
        // they have been saved.
        EXPECT_EQ(s.toJson()["v"], 2);
    }
}

TEST(PrinterSettingsLookup, ReceiptKitchenAndStationTargets)
{
    PrinterSettings s;
    // With no printer saved, the effective receipt printer is the built-in dialog, so callers of
    // this method always have one to print to.
    EXPECT_EQ(s.effectiveReceiptPrinter(), SavedPrinter::builtInDefault());
    EXPECT_EQ(s.effectiveReceiptPrinter().id, QStringLiteral("pdf:dialog"));
    // Only "r" gets a role, as the first printer added; "k" and "g" are merely in the list.
    s = s.upsert(printer(QStringLiteral("r")))
            .upsert(printer(QStringLiteral("k")))
            .upsert(printer(QStringLiteral("g")));
    EXPECT_EQ(s.receiptPrinter()->id, QStringLiteral("r"));
    // Unlike the receipt role, the kitchen role is not filled by itself.
    EXPECT_FALSE(s.kitchenPrinter());
    EXPECT_EQ(s.byId(std::nullopt), std::nullopt);

    struct Case {
        const char* name;
        PrinterSettings settings;
        QString station;
        bool isDefault;
        StationTarget expected;
    };
    const PrinterSettings withKitchen = s.assign(PrinterRole::kitchen, QStringLiteral("k"));
    // A station's own entry is looked at first. Without one, the default station uses the kitchen
    // printer and any other the receipt printer. The expected values are, in order: whether the
    // station is switched off, the printer, and a flag that is true for the kitchen printer or the
    // station's own and false when the receipt printer is used.
    const std::vector<Case> cases {
        { "default station falls to the kitchen printer", withKitchen, QStringLiteral("main"), true,
            { false, withKitchen.byId(QStringLiteral("k")), true } },
        { "other station falls to the receipt printer", withKitchen, QStringLiteral("bar"), false,
            { false, withKitchen.byId(QStringLiteral("r")), false } },
        { "stored receipt wins over the kitchen printer",
            withKitchen.assignStation(QStringLiteral("main"), QStringLiteral("receipt")), QStringLiteral("main"), true,
            { false, withKitchen.byId(QStringLiteral("r")), false } },
        { "own printer", withKitchen.assignStation(QStringLiteral("bar"), QStringLiteral("g")), QStringLiteral("bar"),
            false, { false, withKitchen.byId(QStringLiteral("g")), true } },
        { "off", withKitchen.assignStation(QStringLiteral("bar"), QStringLiteral("off")), QStringLiteral("bar"), false,
            { true, std::nullopt, false } },
        { "no printers at all", PrinterSettings {}, QStringLiteral("main"), true, { false, std::nullopt, false } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.settings.stationTarget(c.station, c.isDefault), c.expected);
    }
}

TEST(PrinterSettingsChanges, UpsertReplaceRemoveAssign)
{
    PrinterSettings s = PrinterSettings {}.upsert(printer(QStringLiteral("a")));
    EXPECT_EQ(s.roles.at(PrinterRole::receipt), QStringLiteral("a")) << "the first printer takes the receipt role";
    s = s.upsert(printer(QStringLiteral("b")));
    EXPECT_EQ(s.roles.at(PrinterRole::receipt), QStringLiteral("a"));
    // The flag set to true moves the receipt role to the upserted printer; without it, as in the
    // call before, "a" kept the role.
    s = s.upsert(printer(QStringLiteral("b")), true);
    EXPECT_EQ(s.roles.at(PrinterRole::receipt), QStringLiteral("b"));
    SavedPrinter renamed = printer(QStringLiteral("a"));
    renamed.label = QStringLiteral("new");
    // The same id means the same printer, so the count stays at two and the position is kept.
    s = s.upsert(renamed);
    ASSERT_EQ(s.printers.size(), 2u);
    EXPECT_EQ(s.printers[0].label, QStringLiteral("new")) << "replaced in place";

    s = s.upsert(printer(QStringLiteral("c")))
            .assign(PrinterRole::kitchen, QStringLiteral("a"))
            .assignStation(QStringLiteral("bar"), QStringLiteral("a"));
    // Pointing a role or a station at an unknown id changes nothing, so these calls cannot create
    // a dangling reference.
    EXPECT_EQ(s.assign(PrinterRole::kitchen, QStringLiteral("zz")), s);
    EXPECT_EQ(s.assignStation(QStringLiteral("bar"), QStringLiteral("zz")), s);

    // "a" becomes "c", which is already in the list: one "c" stays, in a's place.
    const PrinterSettings replaced = s.replace(QStringLiteral("a"), printer(QStringLiteral("c")));
    ASSERT_EQ(replaced.printers.size(), 2u);
    EXPECT_EQ(replaced.printers[0].id, QStringLiteral("c"));
    EXPECT_EQ(replaced.printers[1].id, QStringLiteral("b"));
    EXPECT_EQ(replaced.roles.at(PrinterRole::kitchen), QStringLiteral("c"));
    EXPECT_EQ(replaced.stations.at(QStringLiteral("bar")), QStringLiteral("c"));
    // Replacing an id that is not in the list does not add the new printer.
    EXPECT_EQ(s.replace(QStringLiteral("zz"), printer(QStringLiteral("q"))), s);

    // Removal also clears each role and station that named the printer; otherwise they would point
    // at nothing.
    const PrinterSettings removed = s.remove(QStringLiteral("a"));
    EXPECT_FALSE(removed.byId(QStringLiteral("a")));
    EXPECT_FALSE(removed.roles.contains(PrinterRole::kitchen));
    EXPECT_FALSE(removed.stations.contains(QStringLiteral("bar")));
    // Without an argument the kitchen role is cleared and the receipt role stays.
    EXPECT_FALSE(s.unassign().roles.contains(PrinterRole::kitchen));
    EXPECT_TRUE(s.unassign().roles.contains(PrinterRole::receipt));
    // The two differ in their printers, a role and a station, so the hash has to take in at least
    // one of these.
    EXPECT_NE(qHash(s), qHash(removed));
}

// A printer saved for a kitchen station becomes that station's own and nothing else: not the
// receipt printer, not even as the device's first printer, whose receipts would then come out
// in the kitchen.
TEST(PrinterSettingsChanges, APrinterSavedForAStationTakesNoRole)
{
    struct Case {
        const char* name;
        PrinterSettings before;
    };
    // As the first printer of these settings, "counter" holds the receipt role.
    const PrinterSettings counter = PrinterSettings {}.upsert(printer(QStringLiteral("counter")));
    // The last case starts with the grill station already pointing at the kitchen printer, so the
    // new printer has to take over that entry while "k" keeps its role.
    const std::vector<Case> cases {
        { "the device's first printer", PrinterSettings {} },
        { "beside the receipt printer", counter },
        { "the kitchen printer's own station",
            counter.upsert(printer(QStringLiteral("k")))
                .assign(PrinterRole::kitchen, QStringLiteral("k"))
                .assignStation(QStringLiteral("grill"), QStringLiteral("k")) },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const PrinterSettings after
            = c.before.upsertForStation(printer(QStringLiteral("grill-1")), QStringLiteral("grill"));
        EXPECT_EQ(after.roles, c.before.roles);
        // In the first case no printer has the receipt role before or after, so this compares the
        // built-in dialog with itself and shows that "grill-1" did not take its place.
        EXPECT_EQ(after.effectiveReceiptPrinter().id, c.before.effectiveReceiptPrinter().id);
        EXPECT_EQ(after.stations.at(QStringLiteral("grill")), QStringLiteral("grill-1"));
        // Asked as the default station, which would otherwise use the kitchen printer: the
        // station's own entry has to win.
        EXPECT_EQ(after.stationTarget(QStringLiteral("grill"), true).printer, after.byId(QStringLiteral("grill-1")));
        EXPECT_EQ(after.printers.size(), c.before.printers.size() + 1);
    }

    // The same printer saved again for another station is changed in place, not doubled.
    SavedPrinter renamed = printer(QStringLiteral("grill-1"));
    renamed.label = QStringLiteral("Grill");
    // After the first call the list is counter, grill-1. The second call finds that id, updates
    // the label at index 1 and only adds the bar station; the grill station keeps its entry.
    const PrinterSettings once = counter.upsertForStation(printer(QStringLiteral("grill-1")), QStringLiteral("grill"));
    const PrinterSettings twice = once.upsertForStation(renamed, QStringLiteral("bar"));
    ASSERT_EQ(twice.printers.size(), 2u);
    EXPECT_EQ(twice.printers[1].label, QStringLiteral("Grill"));
    EXPECT_EQ(twice.stations.at(QStringLiteral("grill")), QStringLiteral("grill-1"));
    EXPECT_EQ(twice.stations.at(QStringLiteral("bar")), QStringLiteral("grill-1"));
}

TEST(SavedPrinterValues, CopyWithPaperAndDrawer)
{
    SavedPrinter p = printer(QStringLiteral("a"));
    p.locale = QStringLiteral("ar");
    // copyWith applies the same limits as reading from JSON: 9 copies become 3, and a feed of 5,
    // which is not in the set, ends as 4.
    const SavedPrinter changed = p.copyWith({ .copies = 9, .feedLines = 5, .locale = QStringLiteral("de") });
    EXPECT_EQ(changed.copies, 3);
    EXPECT_EQ(changed.feedLines, 4);
    EXPECT_EQ(changed.locale, QStringLiteral("de"));
    // clearLocale wins over a locale given in the same call.
    EXPECT_FALSE(p.copyWith({ .locale = QStringLiteral("de"), .clearLocale = true }).locale);
    EXPECT_EQ(p.copyWith({ .copies = 0 }).copies, 1);

    struct Case {
        const char* name;
        PrinterKind kind;
        PrinterType type;
        std::optional<PaperSize> paper;
        int width;
        PaperSize expected;
    };
    // A receipt printer of kind escPos needs roll paper. Its own roll size wins; otherwise the
    // store width decides, 58 giving roll58 and anything else, such as 76, roll80. An A4 setting
    // is ignored there. A sheet printer is the reverse: it keeps A5 but turns roll paper into A4.
    // The dialog can print either, so a sheet size is kept even for receipts.
    const std::vector<Case> cases {
        { "roll follows a 58 mm store", PrinterKind::escPos, PrinterType::receipt, std::nullopt, 58,
            PaperSize::roll58 },
        { "roll follows any other width as 80", PrinterKind::escPos, PrinterType::receipt, std::nullopt, 76,
            PaperSize::roll80 },
        { "raster printer with a sheet size", PrinterKind::escPos, PrinterType::receipt, PaperSize::a4, 58,
            PaperSize::roll58 },
        { "own roll paper", PrinterKind::escPos, PrinterType::receipt, PaperSize::roll80, 58, PaperSize::roll80 },
        { "dialog keeps a sheet size", PrinterKind::dialog, PrinterType::receipt, PaperSize::a5, 80, PaperSize::a5 },
        { "sheet printer with roll paper", PrinterKind::ipp, PrinterType::a4, PaperSize::roll80, 80, PaperSize::a4 },
        { "sheet printer on A5", PrinterKind::dialog, PrinterType::a4, PaperSize::a5, 80, PaperSize::a5 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SavedPrinter q = printer(QStringLiteral("q"), c.kind);
        q.type = c.type;
        q.paper = c.paper;
        EXPECT_EQ(q.effectivePaper(c.width), c.expected);
    }
    // The drawer needs both the escPos kind and the receipt type: this printer fails on its type,
    // the dialog below on its kind.
    SavedPrinter sheet = printer(QStringLiteral("s"));
    sheet.type = PrinterType::a4;
    EXPECT_TRUE(printer(QStringLiteral("a")).canOpenDrawer());
    EXPECT_FALSE(sheet.canOpenDrawer());
    EXPECT_FALSE(printer(QStringLiteral("d"), PrinterKind::dialog).canOpenDrawer());
}

TEST(SavedPrinterValues, FromTransportAndAsA4Network)
{
    const NetworkPrinterTransport network(QStringLiteral("10.1.1.9"), 9101, defaultRawSender());
    const SavedPrinter raw = SavedPrinter::fromTransport(network, PrinterType::receipt);
    EXPECT_EQ(raw.id, QStringLiteral("network:10.1.1.9:9101"));
    EXPECT_EQ(raw.kind, PrinterKind::escPos);
    EXPECT_EQ(raw.detail, QStringLiteral("10.1.1.9:9101"));
    EXPECT_TRUE(raw.autoPrint);
    // Paper is left unset, so the printer follows the store width as in the cases above.
    EXPECT_FALSE(raw.paper);

    // Receipt is asked for, but IPP printers are sheet printers, so type and paper become A4
    // regardless.
    const SavedPrinter ipp
        = SavedPrinter::fromTransport(*PdfPrinterChoice::ipp(QStringLiteral("h"), 631, {}), PrinterType::receipt);
    EXPECT_EQ(ipp.kind, PrinterKind::ipp);
    EXPECT_EQ(ipp.type, PrinterType::a4);
    EXPECT_EQ(ipp.paper, PaperSize::a4);
    EXPECT_FALSE(ipp.autoPrint);
    // Printing by itself is turned on for the raw network and the named system printer, but not
    // for the dialog or IPP.
    EXPECT_FALSE(SavedPrinter::fromTransport(*PdfPrinterChoice::dialog(), PrinterType::receipt).autoPrint);
    EXPECT_TRUE(
        SavedPrinter::fromTransport(*PdfPrinterChoice::systemPrinter(QStringLiteral("q"), {}), PrinterType::receipt)
            .autoPrint);

    SavedPrinter withOptions = raw;
    withOptions.label = QStringLiteral("Front");
    withOptions.copies = 2;
    withOptions.openDrawer = true;
    // The conversion keeps the host but not the raw port: 9101 gives way to 631 for IPP. Label and
    // copies carry over, and the drawer option is switched off.
    const std::optional<SavedPrinter> a4 = withOptions.asA4Network();
    ASSERT_TRUE(a4);
    EXPECT_EQ(a4->id, QStringLiteral("pdf:ipp:10.1.1.9:631"));
    EXPECT_EQ(a4->kind, PrinterKind::ipp);
    EXPECT_EQ(a4->detail, QStringLiteral("10.1.1.9"));
    EXPECT_EQ(a4->label, QStringLiteral("Front"));
    EXPECT_EQ(a4->copies, 2);
    EXPECT_FALSE(a4->openDrawer);
    // The helper gives this printer a network connection too, so it is the "cups:" id that rules
    // out the conversion.
    EXPECT_FALSE(printer(QStringLiteral("cups:q")).asA4Network());
}

TEST(PrinterHost, ValidHostsAndAddresses)
{
    struct Case {
        const char* text;
        bool valid;
    };
    // Blanks around the text are ignored. Text made of numbers and dots has to be a full IPv4
    // address, so 256 is too large and three parts are too few. In names, a part may not be empty
    // or begin or end with a hyphen, and an underscore is refused.
    const std::vector<Case> cases {
        { "192.168.1.20", true },
        { " 10.0.0.1 ", true },
        { "192.168.1.256", false },
        { "10.0.1", false },
        { "printer-1.shop.local", true },
        { "-printer", false },
        { "printer-", false },
        { "a..b", false },
        { "", false },
        { "drucker_1", false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(isValidPrinterHost(QString::fromUtf8(c.text)), c.valid);
    }
    // A single part of a host name may have up to 63 characters, so 63 passes and 64 does not.
    EXPECT_TRUE(isValidPrinterHost(QString(63, QLatin1Char('a'))));
    EXPECT_FALSE(isValidPrinterHost(QString(64, QLatin1Char('a'))));
}

} // namespace
} // namespace printer_settings_test
} // namespace tarlex::printing
