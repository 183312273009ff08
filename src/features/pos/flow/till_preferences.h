#pragma once

// The till's own settings that its header and keys switch: the products hidden or shown
// (the till's design) and the receipt printer's automatic print. Each switch is saved at
// once; a save that fails is reported in the till's notice area.

namespace tarlex::pos {

class TillContext;

class TillPreferences final {
public:
    explicit TillPreferences(TillContext& till);

    void toggleHideItems();
    void toggleAutoPrint();

private:
    TillContext& m_till;
};

} // namespace tarlex::pos
