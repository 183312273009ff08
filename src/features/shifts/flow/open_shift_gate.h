#pragma once

// The one gate before money is taken while the store works in shifts: it answers whether this
// till (or, on a device without a till id, this member) has an open shift and, when not,
// asks for the opening floats, opens the shift and says so. One request runs at a time
// program-wide: a second call while the first one's sheet is up gets the first one's answer.

#include "data/db/generated/shift_tables.g.h"
#include "features/shifts/state/shift_ports.h"
#include "ui/controls/notices.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace tarlex {
class ShiftRepository;
}

namespace tarlex::shifts {

// Currency code -> opening float, in the order the sheet showed the currencies.
using OpeningFloats = std::vector<std::pair<QString, int64_t>>;

// What the gate shows and says, bound by the screen that asks.
struct GatePorts {
    // The open-shift sheet with the currencies to count and those that may be added;
    // completes with the floats, or none when it was dismissed or cancelled.
    std::function<void(std::vector<QString> currencies, std::vector<QString> extra,
        std::function<void(std::optional<OpeningFloats>)> done)>
        showSheet;
    // A message of the gate ("Shift opened.", "Could not open the shift. ...").
    std::function<void(const QString& text, ui::NoticeKind kind)> notify;
    QString openedText;
    QString failedText;
};

// The open shift of the till when a till id is given, else of the member, else none (no
// read at all).
std::optional<ShiftRow> openShiftHere(
    ShiftRepository& shifts, const std::optional<QString>& terminalId, const std::optional<QString>& userId);

// `done` with true when an open shift exists for this till (or member) once the request
// completes. `context` is the screen that asks: while it lives, later calls join its request;
// once it is gone, nothing more is shown or said for it.
void ensureOpenShiftWith(QObject* context, ShiftPorts shifts, GatePorts ports, std::function<void(bool)> done);

// Whether a request is in progress for a context that still exists (for tests).
bool openShiftRequestPending();

} // namespace tarlex::shifts
