// A till registered with the cloud: it signs in through the cloud set-up, sells while the
// server cannot take its changes, and after the program is closed and started again it sends
// what waited on its own, with no one at the till.

#include "journey.h"

#include "data/cloud/server_url.h"
#include "support/event_loop.h"
#include "support/loopback_cloud.h"

namespace cloud_device_journey_test {

using namespace tarlex;

class CloudDevice : public journey::Journey {
protected:
    CloudDevice()
    {
        cloud.sendReference();
        cloud.addAccount({ QStringLiteral("sam@example.com"), QStringLiteral("pass word"), QStringLiteral("u9"),
            QStringLiteral("Sam"), { { QStringLiteral("a"), QStringLiteral("Branch A") } } });
    }
    std::vector<state::Override> theCloud() { return { serverBaseUrlProvider.overrideWithValue(cloud.url()) }; }
    qlonglong waiting()
    {
        return scalar(QStringLiteral("SELECT COUNT(*) FROM outbox WHERE kind = 'orders' AND rejected_reason IS NULL"))
            .toLongLong();
    }

    test::LoopbackCloud cloud;
};

TEST_F(CloudDevice, ARestartedDeviceSendsTheSalesThatWaitedOnItsOwn)
{
    start(theCloud());
    ASSERT_NO_FATAL_FAILURE(openCloudSignIn(QStringLiteral("en")));
    click(QStringLiteral("cloud-email"));
    type(QStringLiteral("sam@example.com"));
    click(QStringLiteral("cloud-password"));
    type(QStringLiteral("pass word"));
    click(QStringLiteral("cloud-sign-in"));
    ASSERT_NE(find(QStringLiteral("pin-setup-first"), 30000), nullptr) << "at " << location().toStdString();
    type(QStringLiteral("1357"));
    key(Qt::Key_Return);
    ASSERT_NE(find(QStringLiteral("pin-setup-repeat")), nullptr);
    type(QStringLiteral("1357"));
    key(Qt::Key_Return);
    // Signing in to a shop that exists already leads home, with no start guide.
    ASSERT_TRUE(reach(QStringLiteral("/home"), 30000)) << "at " << location().toStdString();

    // The server cannot take changes for now: the sale waits on the device.
    cloud.fault(test::LoopbackCloud::Fault::badGateway, QByteArrayLiteral("/api/v1/sync/push"), 1000);
    addProduct(QStringLiteral("Tea"), QStringLiteral("2500"), QStringLiteral("1234567890128"), journey::kScannerGapMs);
    sellAtTill(QStringLiteral("1234567890128"), QStringLiteral("5000"));
    const QString orderId = scalar(QStringLiteral("SELECT id FROM orders")).toString();
    ASSERT_FALSE(orderId.isEmpty());
    ASSERT_GE(waiting(), 1) << "the sale waits to be sent";
    EXPECT_EQ(cloud.timesStored(QStringLiteral("orders"), orderId), 0);

    stop();
    cloud.clearFaults();
    start(theCloud());
    ASSERT_TRUE(reach(QStringLiteral("/lock")));
    // Nobody signs in or presses anything: the device sends on its own.
    EXPECT_TRUE(test::processEventsUntil(
        [&] { return cloud.timesStored(QStringLiteral("orders"), orderId) == 1 && waiting() == 0; }, 60000))
        << "the waiting sale reached the server after the restart";
}

} // namespace cloud_device_journey_test
