/*
 * Checks, without a window or a store, how stored device text is decoded, when taking away a
 * member's PIN is blocked, and how the device list reads in English and Arabic. The first two
 * tests run tables of cases through a single call each, and SCOPED_TRACE names the row that
 * failed. The last one builds a check by hand, so its texts are tested apart from the blocking
 * rule.
 */
#include "features/staff/state/outdated_devices.h"

#include "l10n/app_locale.h"
#include "l10n/gen/app_localizations.h"
#include "l10n/l10n.h"

#include <gtest/gtest.h>

namespace outdated_devices_test {

namespace {

using namespace tarlex;
using staff::OutdatedDevice;

// No test here verifies a PIN against this value; it only makes pinHash present.
const QString kHash = QStringLiteral("$argon2id$v=19$m=19456,t=2,p=1$c2FsdHNhbHQ$aGFzaGhhc2hoYXNoaGFzaA");

OutdatedDevice device(std::optional<QString> name, std::optional<QString> version)
{
    return { .deviceName = std::move(name), .appVersion = std::move(version) };
}

// The id doubles as the name. withoutPin is left at its default, so a member without a PIN is
// marked here by the missing hash alone.
MemberRow memberRow(const QString& id, const QString& role, bool hasPin, bool active = true)
{
    MemberRow row;
    row.userId = id;
    row.name = id;
    row.roleKey = role;
    row.isActive = active;
    if (hasPin)
        row.pinHash = kHash;
    return row;
}

TEST(OutdatedDevices, DecodeKeepsWhatCanBeReadAndSkipsTheRest)
{
    struct Case {
        const char* name;
        std::optional<QString> text;
        std::vector<OutdatedDevice> devices;
    };
    // Text that is not a JSON list gives an empty result, while a bad element inside a good list
    // costs only itself. Fields are judged separately too: with a deviceName of 7 and an
    // appVersion of 12, the name is dropped and the version becomes "12".
    const std::vector<Case> cases {
        { "no entry", std::nullopt, {} },
        { "empty text", QString(), {} },
        { "an empty list", QStringLiteral("[]"), {} },
        { "not JSON", QStringLiteral("[{"), {} },
        { "not a list", QStringLiteral("{\"deviceName\":\"Till\"}"), {} },
        { "name and version", QStringLiteral("[{\"deviceName\":\" Till 2 \",\"appVersion\":\"1.4.0\"}]"),
            { device(QStringLiteral("Till 2"), QStringLiteral("1.4.0")) } },
        { "build metadata is cut and a blank name dropped",
            QStringLiteral("[{\"deviceName\":\"  \",\"appVersion\":\" 1.3.9+build.7\"}]"),
            { device(std::nullopt, QStringLiteral("1.3.9")) } },
        { "only a name", QStringLiteral("[{\"deviceName\":\"Kitchen\"}]"), { device(QStringLiteral("Kitchen"), {}) } },
        { "a name that is no text and a numeric version", QStringLiteral("[{\"deviceName\":7,\"appVersion\":12}]"),
            { device(std::nullopt, QStringLiteral("12")) } },
        { "elements that are not objects are skipped", QStringLiteral("[1,\"x\",null,{\"deviceName\":\"Bar\"},[]]"),
            { device(QStringLiteral("Bar"), {}) } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(staff::decodeOutdatedDevices(c.text), c.devices);
    }
}

TEST(OutdatedDevices, TheCheckBlocksWhenTheOwnerOrEveryPinHolderWouldBeShutOut)
{
    const std::vector<OutdatedDevice> one { device(QStringLiteral("Till"), {}) };
    const std::vector<MemberRow> staff {
        memberRow(QStringLiteral("owner"), QStringLiteral("OWNER"), true),
        memberRow(QStringLiteral("cashier"), QStringLiteral("CASHIER"), true),
        memberRow(QStringLiteral("tap"), QStringLiteral("CASHIER"), false),
    };
    // The manager has a PIN but is inactive, which leaves the cashier as the only active PIN
    // holder.
    const std::vector<MemberRow> lonely {
        memberRow(QStringLiteral("cashier"), QStringLiteral("CASHIER"), true),
        memberRow(QStringLiteral("other"), QStringLiteral("MANAGER"), true, false),
    };
    struct Case {
        const char* name;
        std::vector<OutdatedDevice> devices;
        std::vector<MemberRow> members;
        QString userId;
        std::optional<WithoutPinBlock> block;
    };
    // The same cashier is allowed with the first staff list, where the owner keeps a PIN, and
    // blocked with the second. The owner is blocked even though the cashier there has a PIN as
    // well.
    const std::vector<Case> cases {
        { "no outdated devices", {}, staff, QStringLiteral("owner"), std::nullopt },
        { "the owner with a PIN", one, staff, QStringLiteral("owner"), WithoutPinBlock::owner },
        { "a cashier while the owner keeps a PIN", one, staff, QStringLiteral("cashier"), std::nullopt },
        { "the last PIN holder (a deactivated one does not count)", one, lonely, QStringLiteral("cashier"),
            WithoutPinBlock::nobody },
        { "a member without PIN is never blocked", one, staff, QStringLiteral("tap"), std::nullopt },
        { "an unknown member", one, staff, QStringLiteral("ghost"), std::nullopt },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const staff::WithoutPinCheck check = staff::withoutPinCheckFor(c.devices, c.members, c.userId);
        EXPECT_EQ(check.block, c.block);
        // The devices come back unchanged whether or not there is a block, so a warning can still
        // name them.
        EXPECT_EQ(check.devices, c.devices);
    }
}

TEST(OutdatedDevices, TheDeviceListIsolatesNamesAndFollowsTheDirection)
{
    // One device has both parts and the other has neither, which covers the full form and the
    // fallback name.
    const staff::WithoutPinCheck check { .devices
        = { device(QStringLiteral("Till"), QStringLiteral("1.2.0")), device(std::nullopt, std::nullopt) },
        .block = WithoutPinBlock::nobody };
    const AppLocalizations en = lookupAppLocalizations(AppLocale::fromTag(QStringLiteral("en")));
    const AppLocalizations ar = lookupAppLocalizations(AppLocale::fromTag(QStringLiteral("ar")));
    // U+2068 isolates the name by its own first strong character, U+2066 forces the version left
    // to right, and U+2069 closes each. Without them, right-to-left text around the list could
    // reorder its parts.
    const QString till = QStringLiteral("\u2068Till\u2069 (\u20661.2.0\u2069)");
    EXPECT_EQ(check.deviceList(en, false), till + QStringLiteral(", \u2068Unnamed device\u2069"));
    // The Arabic list is joined with U+060C instead of a comma, and a device without a version
    // gets no brackets.
    EXPECT_EQ(
        check.deviceList(ar, true), till + QStringLiteral("\u060C \u2068") + ar.staffUnnamedDevice() + QChar(0x2069));
    EXPECT_EQ(check.warning(en, false), en.staffWithoutPinOldAppWarn(check.deviceList(en, false)));
    EXPECT_EQ(check.blockText(en, false), en.staffUpdateAppsFirstNobody(check.deviceList(en, false)));
    // No devices means no warning, and devices without a block mean no block text.
    EXPECT_FALSE(staff::WithoutPinCheck {}.warning(en, false).has_value());
    EXPECT_FALSE(staff::WithoutPinCheck { .devices = check.devices }.blockText(en, false).has_value());
}

} // namespace

} // namespace outdated_devices_test
