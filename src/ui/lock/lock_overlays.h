#pragma once

// Locking closes what the member who left had open over the window before the lock screen
// shows, so that nothing of it can still write: every sheet, dialog and menu, or, when the lock
// covers the page in use to give it back as it was, the popups, menus and whatever the shell
// opened, while the sheets and dialogs the page opened stay for the cover to hide.

class QWidget;

namespace tarlex::lock {

// Closes the window's sheets (as dismissed), confirm dialogs (as cancelled), popups and
// menus, and every widget marked with the property "tarlexOverlay" (closed). With `keptPage`,
// the overlays opened from inside that page (see ui::overlaysOpenedFrom) are left open.
void closeOverlaysForLock(QWidget& window, const QWidget* keptPage = nullptr);

} // namespace tarlex::lock
