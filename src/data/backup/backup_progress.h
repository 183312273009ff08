#pragma once

// How far the backup files being built have come, for the screen that shows the work: each
// build reports its share done from its workers, and the UI thread hears the mean of the builds
// under way after every change.

#include "core/subscription.h"

#include <QtGlobal>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace tarlex::backup {

class BackupBuildProgress final : public std::enable_shared_from_this<BackupBuildProgress> {
public:
    using Listener = std::function<void(std::optional<double>)>;

    // A new build, at 0; its number for the calls below. On the UI thread.
    int start();
    // The build has ended, one way or another. On the UI thread.
    void end(int build);
    // A function for the build's workers: a share f (0 to 1) of the step that runs from `from`
    // to `to` of the build is done. Callable from any thread; the news reaches the UI thread.
    std::function<void(double)> reporter(int build, double from, double to);

    // The mean share done of the builds under way; none while none runs.
    std::optional<double> value() const;
    Subscription listen(Listener listener);

private:
    void set(int build, double share);
    void notify();

    std::map<int, double> m_builds;
    int m_next = 0;
    std::map<int, Listener> m_listeners;
    int m_nextListener = 0;
};

} // namespace tarlex::backup
