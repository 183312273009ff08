/*
 * Runs delayed tasks on QTimer::singleShot, with the context object deciding the thread and
 * cancelling the task by its destruction; one instance, made on first use, is shared.
 */
#include "platform/printing/print_scheduler.h"

#include <QTimer>

namespace tarlex::printing {

namespace {

class QtPrintScheduler final : public PrintScheduler {
public:
    void after(std::chrono::milliseconds delay, QObject* context, std::function<void()> task) override
    {
        QTimer::singleShot(delay, context, std::move(task));
    }
};

} // namespace

std::shared_ptr<PrintScheduler> qtPrintScheduler()
{
    static const std::shared_ptr<PrintScheduler> scheduler = std::make_shared<QtPrintScheduler>();
    return scheduler;
}

} // namespace tarlex::printing
