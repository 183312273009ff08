#pragma once

// A sheet, confirmation or other surface drawn over the window belongs to the page it was
// opened from. When the router shows another page in that page's place, what the page opened
// goes, as dismissed, together with whatever was opened from inside it; the keys go to the
// page that is shown. A surface opened from the shell around the pages stays.

#include <QPointer>
#include <QWidget>

#include <functional>
#include <vector>

namespace tarlex::ui {

// Registers `overlay` (a child of the window) as opened from `context`. `dismiss` closes it as
// Escape or a tap outside would; it is not called once the overlay has closed by itself.
void ownOverlay(QWidget& overlay, const QWidget* context, std::function<void()> dismiss);

// Whether `widget` lies on a shown overlay (a sheet, a confirmation), not on a page.
bool onShownOverlay(const QWidget* widget);

// The overlays shown over `window` that were opened from inside `page`, or from inside one of
// them, newest first.
std::vector<QPointer<QWidget>> overlaysOpenedFrom(const QWidget& window, const QWidget& page);

// Dismisses `overlay` as Escape or a tap outside would (an overlay registered with
// ownOverlay; nothing for any other widget), also while it is hidden.
void dismissOverlay(const QWidget& overlay);

// `left` has given way to `shown`: its overlays are dismissed after the present turn (one that
// closes itself with its answer while it navigates keeps that answer), and then the focus goes
// to `shown` unless it is already there. Nothing happens when `left` opened nothing.
void leavePage(const QWidget& left, QWidget& shown);

} // namespace tarlex::ui
