#pragma once

// A page under a cover (the lock over the page in use) is hidden together with what it opened
// over the window, so that no key, click, wheel, shortcut or focus reaches it, and it holds its
// refreshes meanwhile: what changes under the cover (the session without its member) must not
// build it anew and lose what was typed. The held refreshes run once it is uncovered.

class QObject;
class QWidget;

namespace tarlex::ui {

// Marks `widget` with everything inside it as covered, or no longer; uncovering runs the
// refreshes its screens held meanwhile.
void setCovered(QWidget& widget, bool covered);

// Whether `object` lies inside a covered widget.
bool underCover(const QObject* object);

} // namespace tarlex::ui
