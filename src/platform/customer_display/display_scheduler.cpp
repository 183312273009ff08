/*
 * Turns each wait into a single-shot Qt timer, so tasks run only while the event loop of the
 * context's thread is running.
 */
#include "platform/customer_display/display_scheduler.h"

#include <QObject>
#include <QTimer>

namespace tarlex::platform {

namespace {

class QtDisplayScheduler final : public DisplayScheduler {
public:
    void after(std::chrono::milliseconds delay, QObject* context, std::function<void()> task) override
    {
        QTimer::singleShot(delay, context, std::move(task));
    }
};

} // namespace

std::shared_ptr<DisplayScheduler> qtDisplayScheduler()
{
    // The scheduler holds no state, so one instance serves every caller.
    static const std::shared_ptr<DisplayScheduler> scheduler = std::make_shared<QtDisplayScheduler>();
    return scheduler;
}

} // namespace tarlex::platform
