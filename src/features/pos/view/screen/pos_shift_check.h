#pragma once

// The till's check before a sale where the store works in shifts: a sale goes on only while
// the signed-in member's shift (this terminal's, on a device that has one) is open. Without
// a way here to count an opening float, a missing shift is reported and the sale stops.

#include "ui/controls/notices.h"

#include <QString>

#include <functional>

class QWidget;

namespace tarlex::state {
class ProviderContainer;
}

namespace tarlex::pos {

// `done` true when an open shift exists; otherwise `notify` gets the "No shift open" notice
// and `done` false. A shift that cannot be read counts as missing.
void ensureOpenShiftAtTill(QWidget* context, state::ProviderContainer& container,
    std::function<void(const QString&, ui::NoticeKind)> notify, std::function<void(bool)> done);

} // namespace tarlex::pos
