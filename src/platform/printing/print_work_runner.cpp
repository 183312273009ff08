/*
 * Hands blocking work to onWorker and runs the follow-up only if its context object still exists.
 */
#include "platform/printing/print_work_runner.h"

#include "core/support/on_worker.h"

#include <QPointer>

namespace tarlex::printing {

namespace {

class PoolPrintRunner final : public PrintWorkRunner {
public:
    void run(std::function<void()> work, std::function<void()> then, QObject* context) override
    {
        // A QPointer turns null when its object is destroyed. A null context therefore also
        // suppresses `then`, while `work` runs in either case.
        QPointer<QObject> guard(context);
        onWorker(
            [work = std::move(work)] {
                work();
                return true;
            },
            [then = std::move(then), guard](bool) {
                if (guard && then) {
                    then();
                }
            });
    }
};

} // namespace

std::shared_ptr<PrintWorkRunner> workerPrintRunner()
{
    static const std::shared_ptr<PrintWorkRunner> runner = std::make_shared<PoolPrintRunner>();
    return runner;
}

} // namespace tarlex::printing
