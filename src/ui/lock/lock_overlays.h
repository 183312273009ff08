#pragma once

// Locking closes every open sheet, dialog and menu of the window before the lock screen
// shows, so that nothing opened by the member who left can still write.

#include <functional>

class QWidget;

namespace tarlex::lock {

// Closes the window's sheets (as dismissed), confirm dialogs (as cancelled), popups and
// menus, and every widget marked with the property "tarlexOverlay" (closed).
void closeOverlaysForLock(QWidget& window);

} // namespace tarlex::lock
