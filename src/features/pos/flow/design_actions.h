#pragma once

// The till designer's writes: a changed field, a preset, the reset to the trade's default and
// the customer display's mode. Each is stored at once; a save the store refuses changes
// nothing, and the designer goes on showing the stored design, which is what the till uses.

#include "features/pos/state/pos_ports.h"

namespace tarlex::pos {

class PosDesignActions final {
public:
    explicit PosDesignActions(PosPorts ports);

    // Each answers whether the store took the change.
    bool change(const PosDesignChange& change);
    bool choosePreset(PosPreset preset);
    bool reset();
    bool chooseDisplayMode(DisplayMode mode);

private:
    PosPorts m_ports;
};

} // namespace tarlex::pos
