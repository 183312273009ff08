#include "features/backup/flow/damage_notice_flow.h"
#include "features/backup/state/backup_ports.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <stdexcept>

namespace tarlex::backup {
namespace damage_notice_flow_test {
namespace {

QString s(const char* text)
{
    return QString::fromUtf8(text);
}

DatabaseHealth damaged()
{
    DatabaseHealth health;
    health.damage.emplace();
    health.damage->findings = QStringList { s("page 3: btreeInitPage() returns error code 11") };
    return health;
}

// The live file as the flow sees it through its ports: its health, its write hold, the
// device's backups and who is signed in, each a plain field the test sets.
struct FakeDevice {
    std::optional<DatabaseHealth> health = damaged();
    std::optional<QString> hold = QString::fromUtf8(kDamagedWriteHold);
    std::optional<DeviceBackup> latest;
    std::optional<QString> role;
    // Members: some, none, or a read that fails.
    enum class Members { some, none, unreadable } members = Members::some;
    int rechecks = 0;
    int locks = 0;

    BackupPorts ports()
    {
        BackupPorts out;
        out.health = [this] { return health; };
        out.recheckHealth = [this] { ++rechecks; };
        out.writesHeld = [this] { return hold.has_value(); };
        out.holdWrites = [this](const QString& reason) { hold = reason; };
        out.releaseWrites = [this] { hold.reset(); };
        out.latestDeviceBackup = [this] { return latest; };
        out.signedInRole = [this] { return role; };
        out.withoutMembers = [this] {
            if (members == Members::unreadable)
                throw std::runtime_error("no such table: members");
            return members == Members::none;
        };
        out.lock = [this] { ++locks; };
        return out;
    }
};

// Who may lift the hold, by who is signed in and what the members' table says. A table that
// cannot be read counts as one that may hold an owner: nobody but the owner decides then.
TEST(DamageNoticeFlowPortsTest, OnlyTheOwnerOrADeviceWithoutMembersLiftsTheHold)
{
    using Members = FakeDevice::Members;
    struct Case {
        const char* name;
        std::optional<QString> role;
        Members members;
        bool shown;
        bool decides;
    };
    const Case cases[] = {
        { "nobody signed in, members exist", std::nullopt, Members::some, false, false },
        { "nobody signed in, no members", std::nullopt, Members::none, true, true },
        { "nobody signed in, members unreadable", std::nullopt, Members::unreadable, false, false },
        { "a cashier", s("CASHIER"), Members::some, true, false },
        { "a manager, members unreadable", s("MANAGER"), Members::unreadable, true, false },
        { "the owner", s("OWNER"), Members::some, true, true },
        { "the owner, members unreadable", s("OWNER"), Members::unreadable, true, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeDevice device;
        device.role = c.role;
        device.members = c.members;
        DamageNoticeFlow flow(device.ports());
        EXPECT_EQ(flow.shouldShow(), c.shown);
        EXPECT_EQ(flow.state().mayDecide, c.decides);
        EXPECT_EQ(flow.restoreStarting(), c.decides);
        EXPECT_EQ(device.hold.has_value(), !c.decides) << "the hold is lifted only by one who decides";
        if (c.decides) {
            EXPECT_FALSE(flow.shouldShow()) << "writes resumed: the notice is gone";
        } else {
            EXPECT_FALSE(flow.goOn());
            EXPECT_EQ(device.hold, QString::fromUtf8(kDamagedWriteHold)) << "the hold stays as it was";
        }
    }
}

TEST(DamageNoticeFlowPortsTest, ASoundOrUncheckedFileShowsNothing)
{
    FakeDevice device;
    device.role = s("OWNER");
    DamageNoticeFlow flow(device.ports());
    device.health = std::nullopt;
    EXPECT_FALSE(flow.shouldShow()) << "the check still runs";
    device.health = DatabaseHealth {};
    EXPECT_FALSE(flow.shouldShow()) << "the check found nothing";
    device.health = damaged();
    device.hold.reset();
    EXPECT_FALSE(flow.shouldShow()) << "damaged, but the owner already went on";
}

// A restore that failed or was cancelled puts the hold back with the damaged file's reason;
// one that replaced the data has the file checked again instead of trusting it.
TEST(DamageNoticeFlowPortsTest, ARestoreHoldsAgainOnFailureAndIsCheckedAfterSuccess)
{
    FakeDevice device;
    device.role = s("OWNER");
    DamageNoticeFlow flow(device.ports());

    ASSERT_TRUE(flow.restoreStarting());
    EXPECT_FALSE(device.hold);
    flow.restoreEnded(false);
    EXPECT_EQ(device.hold, QString::fromUtf8(kDamagedWriteHold));
    EXPECT_EQ(device.rechecks, 0);

    ASSERT_TRUE(flow.restoreStarting());
    flow.restoreEnded(true);
    EXPECT_EQ(device.rechecks, 1);
    EXPECT_FALSE(device.hold) << "the new check decides whether the hold returns";

    flow.lockForOwner();
    EXPECT_EQ(device.locks, 1);
}

// The latest backup is offered only when its file is there and holds something.
TEST(DamageNoticeFlowPortsTest, TheLatestBackupIsOfferedOnlyWhenItsFileCanBeRead)
{
    QTemporaryDir dir;
    const QString full = dir.filePath(s("full.tarlexbackup"));
    const QString empty = dir.filePath(s("empty.tarlexbackup"));
    {
        QFile out(full);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write("PK\x03\x04");
        QFile none(empty);
        ASSERT_TRUE(none.open(QIODevice::WriteOnly));
    }
    struct Case {
        const char* name;
        std::optional<QString> path;
        std::optional<QString> offered;
    };
    const Case cases[] = {
        { "no backup", std::nullopt, std::nullopt },
        { "a readable file", full, full },
        { "an empty file", empty, std::nullopt },
        { "a file gone", dir.filePath(s("gone.tarlexbackup")), std::nullopt },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeDevice device;
        if (c.path) {
            device.latest.emplace();
            device.latest->path = *c.path;
        }
        DamageNoticeFlow flow(device.ports());
        EXPECT_EQ(flow.state().latestBackup.has_value(), c.path.has_value());
        EXPECT_EQ(flow.latestBackupPath(), c.offered);
    }
}

} // namespace
} // namespace damage_notice_flow_test
} // namespace tarlex::backup
