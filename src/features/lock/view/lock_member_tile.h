#pragma once

#include "data/db/generated/store_tables.g.h"

#include <QAbstractButton>

class QKeyEvent;

namespace tarlex::ui {
class MotionValue;
}

namespace tarlex::lock {

// How a member signs in on this device.
enum class SignIn { pin, tap, none };

// The columns of the lock screen's member grid for an available width: one per 252 logical
// pixels (a tile of 240 and its gap), one to three.
int lockGridColumns(int width);

// A member on the lock screen: avatar, name and how the member signs in. Disabled for a
// member who cannot sign in on this device.
class LockMemberTile final : public QAbstractButton {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(LockMemberTile)

public:
    LockMemberTile(const MemberRow& member, SignIn signIn, bool selected, QWidget* parent = nullptr);

    const MemberRow& member() const { return m_member; }
    bool selected() const { return m_selected; }
    // The fill follows over 200 ms.
    void setSelected(bool selected);
    ui::MotionValue* fillMotion() const { return m_fill; }
    QSize sizeHint() const override;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    MemberRow m_member;
    bool m_selected;
    ui::MotionValue* m_fill = nullptr;
};

} // namespace tarlex::lock
