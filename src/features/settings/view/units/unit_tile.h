#pragma once

// One unit on the units screen: its name and short name, the decimal and custom badges, how
// many products use it, a rename button for a store's own unit, its switch, and a note when
// it is the last unit on.

#include "core/catalog/unit_text.h"

#include <QWidget>

#include <cstdint>

namespace tarlex::store_settings {

struct UnitTileShown {
    QString key;
    bool on = false;
    // The only unit on: its switch is locked and a note says why.
    bool only = false;
    // A write of this unit is under way: its switch waits.
    bool writing = false;
    int64_t used = 0;
};

class UnitTile final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(UnitTile)

public:
    UnitTile(const UnitText& texts, const UnitTileShown& shown, QWidget* parent);

Q_SIGNALS:
    void renamePressed();
    // The switch was pressed: the unit should be `switchOn`.
    void switched(bool switchOn);
};

// The header of the other units: a tap, or Space or Enter on it, opens or closes them.
class UnitsOthersHeader final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(UnitsOthersHeader)

public:
    UnitsOthersHeader(int count, bool open, QWidget* parent);

Q_SIGNALS:
    void tapped();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
};

} // namespace tarlex::store_settings
