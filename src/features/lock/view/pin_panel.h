#pragma once

#include "data/db/generated/store_tables.g.h"

#include <QWidget>

#include <functional>

namespace tarlex {
class AppLocalizations;
}
namespace tarlex::state {
class ProviderContainer;
}
class QLabel;
class QVBoxLayout;

namespace tarlex::ui {
class PinPad;
}

namespace tarlex::lock {

// The text of a running pause: a count of seconds up to 59, beyond that the time as m:ss
// (h:mm:ss from an hour on), embedded left to right so it reads the same in every language.
QString pauseText(const AppLocalizations& texts, int secondsLeft);

// The member's role as a badge with the role's icon.
QWidget* makeRoleBadge(const QString& roleKey, QWidget* parent);

// Where the chosen member types the PIN, or waits out a pause after repeated wrong PINs.
// The pad is made anew for each member and after each pause, so its entry starts empty.
class PinPanel final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PinPanel)

public:
    struct Options {
        MemberRow member {};
        // Checks the PIN and answers whether it was accepted.
        std::function<void(const QString& pin, std::function<void(bool)> answer)> verify {};
        // The user typed again: the wrong-PIN hint goes.
        std::function<void()> clearHint {};
    };

    PinPanel(Options options, int pauseLeft, bool hint, QWidget* parent = nullptr);

    // The attempt state changed: the hint shows or goes, a pause starts, counts down or ends.
    void setAttempts(int pauseLeft, bool hint);
    const MemberRow& member() const { return m_options.member; }
    ui::PinPad* pad() const { return m_pad; }
    QWidget* pauseNotice() const { return m_pause; }

private:
    Options m_options;
    QVBoxLayout* m_column = nullptr;
    ui::PinPad* m_pad = nullptr;
    QWidget* m_pause = nullptr;
    QLabel* m_pauseText = nullptr;
};

// The demo PINs, owner, manager and cashier in this order, and the way out of the demo.
QWidget* makeDemoPinsCard(state::ProviderContainer& container, QWidget* parent);

} // namespace tarlex::lock
