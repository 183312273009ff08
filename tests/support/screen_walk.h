#pragma once

// Finding and pressing what a user sees, for the tests that walk through the program's screens.

#include "support/event_loop.h"

#include <QString>
#include <QWidget>

#include <functional>

namespace tarlex::test {

// The first visible widget of that name under `root()`, waited for as the event loop runs.
template <class W = QWidget> W* findVisible(const std::function<QWidget*()>& root, const QString& name)
{
    W* found = nullptr;
    processEventsUntil([&] {
        QWidget* top = root();
        if (!top)
            return false;
        for (W* candidate : top->findChildren<W*>(name)) {
            if (candidate->isVisible()) {
                found = candidate;
                return true;
            }
        }
        return false;
    });
    return found;
}

// Scrolls the visible button of that name into view, as a user would before tapping it, and
// clicks it; false when there is none. The screen may be built anew while the scroll settles
// (a provider answering meanwhile), so the button is looked up again after it.
bool clickVisible(const std::function<QWidget*()>& root, const QString& name);

} // namespace tarlex::test
