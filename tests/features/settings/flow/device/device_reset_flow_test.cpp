/*
 * Runs the device reset against a set of recorded ports and compares the log of steps with the
 * order expected for each app mode. FakeDevice supplies the ports and the failures to inject, and
 * reset() turns the callback into a plain return value. That works because the fake calls each
 * completion before it returns, so the whole reset runs inside one call.
 */
#include "data/repositories/onboarding_repository.h"
#include "features/settings/flow/device/device_reset.h"
#include "features/settings/state/settings_ports.h"

#include <gtest/gtest.h>

#include <map>
#include <stdexcept>
#include <vector>

// The reset of a device built from the settings ports over a fake device: what runs in which
// order for each app mode, and what a failing step leaves.

namespace tarlex::settings_device {
namespace device_reset_flow_test {
namespace {

QString s(const char* text)
{
    return QString::fromUtf8(text);
}

// A step is logged before its injected failure, so the log tells which steps were tried, not which
// succeeded. The wipe request, in contrast, is kept only when the wipe works.
struct FakeDevice {
    std::optional<QString> appMode;
    std::optional<QString> invoiceSeq;
    std::vector<QString> log;
    std::optional<DeviceWipe> wiped;
    // Failures to inject.
    bool modeUnreadable = false;
    bool wipeFails = false;
    bool copiesFail = false;
    bool startAtLoginFails = false;

    // The ports capture this, so the device has to outlive the reset that uses them.
    store_settings::SettingsPorts ports()
    {
        store_settings::SettingsPorts out;
        out.appMode = [this] {
            if (modeUnreadable)
                throw std::runtime_error("database disk image is malformed");
            return appMode;
        };
        out.resetDemo = [this] { log.push_back(s("resetDemo")); };
        // Completes at once. If done were not called, the steps after it would never run and
        // reset() would report a missing answer.
        out.stopSync = [this](std::function<void()> done) {
            log.push_back(s("stopSync"));
            done();
        };
        out.invoiceSequence = [this] { return invoiceSeq; };
        out.wipeOnWorker = [this](DeviceWipe wipe, std::function<void(std::exception_ptr)> done) {
            log.push_back(s("wipe"));
            if (wipeFails) {
                // The wipe reports its failure through the callback, as work on another thread has
                // to; the file and login steps below throw directly.
                done(std::make_exception_ptr(std::runtime_error("database or disk is full")));
                return;
            }
            wiped = std::move(wipe);
            done(nullptr);
        };
        out.deleteBackupFiles = [this] {
            log.push_back(s("backupFiles"));
            if (copiesFail)
                throw std::runtime_error("permission denied");
        };
        out.deleteUpdateCopies = [this] { log.push_back(s("updateCopies")); };
        out.stopStartAtLogin = [this] {
            log.push_back(s("startAtLogin"));
            if (startAtLoginFails)
                throw std::runtime_error("no autostart folder");
        };
        out.backToWelcome = [this] { log.push_back(s("welcome")); };
        out.sayAccountDeleted = [this] { log.push_back(s("accountDeleted")); };
        return out;
    }
};

// The two flags are kept apart, so a callback that brings both a result and an error, or neither,
// does not pass for a normal answer.
struct Answer {
    bool done = false;
    bool error = false;
};

Answer reset(FakeDevice& device)
{
    std::optional<Answer> answer;
    resetDevice(device.ports(), [&](std::optional<DeviceResetResult> result, std::exception_ptr error) {
        answer = Answer { result.has_value(), error != nullptr };
    });
    EXPECT_TRUE(answer) << "every reset answers";
    // Falls back to an answer with both flags false, which matches no expected case, so the caller
    // fails too without reading an empty optional.
    return answer.value_or(Answer {});
}

// By the app mode: the demo only leaves its sample shop; a cloud device stops and settles sync
// before the wipe; an offline one wipes at once. What lies beside the database is deleted only
// after a wipe that worked, and failures there never stop the reset.
TEST(DeviceResetFromPorts, EachModeRunsItsStepsAndAFailedWipeGoesNoFurther)
{
    const std::vector<QString> offlineSteps { s("wipe"), s("backupFiles"), s("updateCopies"), s("startAtLogin"),
        s("welcome") };
    // The cloud steps are the offline ones with stopSync in front, so a change to the shared order
    // is made in one place.
    std::vector<QString> cloudSteps { s("stopSync") };
    cloudSteps.insert(cloudSteps.end(), offlineSteps.begin(), offlineSteps.end());
    struct Case {
        const char* name;
        std::optional<QString> mode;
        bool wipeFails;
        bool sideFails;
        Answer answer;
        std::vector<QString> log;
    };
    // Each row holds the mode, whether the wipe fails, whether the side steps fail, the expected
    // answer and the expected log. A missing mode is expected to run like offline. Failing side
    // steps still give the full log and a success, while a failed wipe ends the log at "wipe".
    const Case cases[] = {
        { "the demo", s("demo"), false, false, { true, false }, { s("resetDemo") } },
        { "offline", s("offline"), false, false, { true, false }, offlineSteps },
        { "no app mode", std::nullopt, false, false, { true, false }, offlineSteps },
        { "cloud", s("cloud"), false, false, { true, false }, cloudSteps },
        { "copies and start at login fail", s("offline"), false, true, { true, false }, offlineSteps },
        { "the wipe fails", s("offline"), true, false, { false, true }, { s("wipe") } },
        { "the wipe fails in the cloud", s("cloud"), true, false, { false, true }, { s("stopSync"), s("wipe") } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeDevice device;
        device.appMode = c.mode;
        device.wipeFails = c.wipeFails;
        device.copiesFail = c.sideFails;
        device.startAtLoginFails = c.sideFails;
        const Answer answer = reset(device);
        EXPECT_EQ(answer.done, c.answer.done);
        EXPECT_EQ(answer.error, c.answer.error);
        EXPECT_EQ(device.log, c.log);
    }

    FakeDevice unreadable;
    unreadable.modeUnreadable = true;
    const Answer answer = reset(unreadable);
    // The exception thrown by the mode port must arrive in the callback and not escape from
    // resetDevice.
    EXPECT_TRUE(answer.error);
    EXPECT_TRUE(unreadable.log.empty()) << "nothing is touched when the mode cannot be read";
}

// The wipe keeps the device's own settings and writes the invoice sequence back, so that the
// next shop on this device does not repeat an invoice number.
TEST(DeviceResetFromPorts, TheWipeKeepsTheDeviceKeysAndWritesTheInvoiceSequenceBack)
{
    for (const std::optional<QString>& seq : { std::optional<QString>(s("1041")), std::optional<QString>() }) {
        SCOPED_TRACE(seq.value_or(s("no sequence")).toStdString());
        FakeDevice device;
        device.appMode = s("offline");
        device.invoiceSeq = seq;
        reset(device);
        // Set only by a wipe that worked, so this also guards the dereferences below.
        ASSERT_TRUE(device.wiped);
        EXPECT_EQ(device.wiped->keep, defaultWipeKeep());
        if (seq) {
            // With "1041" stored, the map holds the single entry invoiceSeq = "1041". The extra
            // parentheses keep the commas inside the braces from splitting the macro's arguments.
            EXPECT_EQ(device.wiped->writeBack, (std::map<QString, QString> { { s("invoiceSeq"), *seq } }));
        } else {
            // Without a sequence no entry may be written, not even an empty one.
            EXPECT_TRUE(device.wiped->writeBack.empty());
        }
    }
}

TEST(DeviceResetFromPorts, AfterTheAccountIsDeletedTheWelcomeSaysWhyOnlyWhenTheWipeWorked)
{
    for (const bool wipeFails : { false, true }) {
        SCOPED_TRACE(wipeFails ? "the wipe fails" : "the wipe works");
        FakeDevice device;
        device.appMode = s("cloud");
        device.wipeFails = wipeFails;
        std::vector<bool> errors;
        // Each call of the callback adds an entry, so the comparison below also checks that it is
        // called exactly once.
        wipeDeviceAfterAccountDeletion(device.ports(), [&](std::exception_ptr error) { errors.push_back(!!error); });
        EXPECT_EQ(errors, std::vector<bool> { wipeFails });
        ASSERT_FALSE(device.log.empty());
        EXPECT_EQ(device.log.front(), s("stopSync"));
        // When the wipe fails, "wipe" must be the last step, so the account is not announced as
        // deleted. When it works, the announcement comes after everything else.
        EXPECT_EQ(device.log.back(), wipeFails ? s("wipe") : s("accountDeleted"));
    }
}

} // namespace
} // namespace device_reset_flow_test
} // namespace tarlex::settings_device
