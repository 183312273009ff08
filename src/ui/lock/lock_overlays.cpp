/*
 * Dismisses what is open over a window in a fixed order: the active popups, visible menus, confirm
 * dialogs, sheets, then the remaining marked overlays. Each kind is ended in its own way, so
 * whoever opened it gets the usual dismissal. The last three steps spare overlays that belong to
 * the kept page.
 */
#include "ui/lock/lock_overlays.h"

#include "ui/controls/adaptive_sheet.h"
#include "ui/page_overlays.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QPointer>
#include <QWidget>

#include <algorithm>
#include <vector>

namespace tarlex::lock {

namespace {

// Guarded pointers, because closing one widget can delete others still in the list; callers test
// each before use.
template <class T> std::vector<QPointer<T>> childrenOf(QWidget& window)
{
    std::vector<QPointer<T>> out;
    for (T* child : window.findChildren<T*>())
        out.emplace_back(child);
    return out;
}

} // namespace

void closeOverlaysForLock(QWidget& window, const QWidget* keptPage)
{
    // Popups first (menus, pickers): they hold the input grab.
    for (int guard = 0; guard < 32; ++guard) {
        // Closing one popup can uncover another, so the question is asked again; the bound ends
        // the loop if a popup refuses to close.
        QWidget* popup = QApplication::activePopupWidget();
        if (!popup)
            break;
        popup->close();
    }
    for (const QPointer<QMenu>& menu : childrenOf<QMenu>(window)) {
        if (menu && menu->isVisible())
            menu->close();
    }
    // What the kept page opened, and what was opened from inside that, stays.
    const std::vector<QPointer<QWidget>> kept
        = keptPage ? ui::overlaysOpenedFrom(window, *keptPage) : std::vector<QPointer<QWidget>>();
    // True for a kept overlay itself and for anything nested inside one.
    const auto keptOverlay = [&kept](const QWidget* widget) {
        return std::any_of(kept.begin(), kept.end(), [widget](const QPointer<QWidget>& overlay) {
            return overlay && (overlay == widget || overlay->isAncestorOf(widget));
        });
    };
    // A confirm dialog answers "cancel" to Escape; its caller then sees no confirmation.
    for (const QPointer<QWidget>& overlay : childrenOf<QWidget>(window)) {
        if (!overlay || overlay->objectName() != QStringLiteral("confirm-dialog-overlay") || keptOverlay(overlay))
            continue;
        // sendEvent() delivers synchronously, so the event can live on the stack and the dialog
        // has handled it before the loop goes on.
        QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QCoreApplication::sendEvent(overlay.data(), &escape);
    }
    for (const QPointer<ui::AdaptiveSheet>& sheet : childrenOf<ui::AdaptiveSheet>(window)) {
        if (sheet && !keptOverlay(sheet))
            sheet->close(std::nullopt);
    }
    // Gathered afresh, after the dialogs and sheets have had their own way of closing.
    for (const QPointer<QWidget>& overlay : childrenOf<QWidget>(window)) {
        if (overlay && overlay->property("tarlexOverlay").toBool() && !keptOverlay(overlay))
            overlay->close();
    }
}

} // namespace tarlex::lock
