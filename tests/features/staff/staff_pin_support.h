#pragma once

// The seeded store in a window for the PIN sheets and the forgot-PIN sheet, with a staff of
// its own (an owner, a manager and two cashiers) and nobody signed in, the real PIN hash (run
// at once, not on a worker) and a verifier that checks the hash on the spot.

#include "app_state/lock/pin_check.h"
#include "core/state/provider_container.h"
#include "data/db/generated/store_tables.g.h"
#include "support/seeded_store.h"

#include <QWidget>

#include <memory>
#include <optional>

class QLabel;

namespace tarlex::ui {
class AdaptiveSheet;
class PinPad;
} // namespace tarlex::ui

namespace tarlex::test {

class StaffWindow {
public:
    explicit StaffWindow(const QString& appMode = QStringLiteral("offline"), std::vector<state::Override> extra = {});
    ~StaffWindow();

    state::ProviderContainer& container() { return *m_store.container; }
    QWidget& window() { return m_window; }

    MemberRow member(const QString& id);
    void signIn(const QString& id);
    // The sheet open in the window, none when it has closed.
    ui::AdaptiveSheet* sheet();
    // The visible PIN pad inside `root` (by default the open sheet, else the window).
    ui::PinPad* pad(QWidget* root = nullptr);
    // Types the digits and, when they are fewer than six, Enter.
    void typePin(const QString& digits);
    // The text of the notice shown now, empty when none.
    QString notice();

private:
    testing::SeededStore m_store;
    QWidget m_window;
};

} // namespace tarlex::test
