#pragma once

// Blocking calls into the operating system (the Windows spooler and serial ports) run on a
// background worker, never on the event loop; their result comes back to it whole.

#include <functional>
#include <memory>

class QObject;

namespace tarlex::printing {

class PrintWorkRunner {
public:
    virtual ~PrintWorkRunner() = default;
    // Runs `work` on a worker, then `then` on the event loop, unless `context` went meanwhile.
    // The work takes copies of its inputs and leaves its result where `then` reads it.
    virtual void run(std::function<void()> work, std::function<void()> then, QObject* context) = 0;
};

// A worker of Qt's global pool per call.
std::shared_ptr<PrintWorkRunner> workerPrintRunner();

} // namespace tarlex::printing
