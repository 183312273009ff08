#pragma once

// A window for the till's dialogs: a store selling in dinar over a database of its own, three
// members (an owner and two cashiers), the catalogue and theme of one language, and helpers
// that press the keypad and type on the keyboard the way a cashier does.

#include "core/state/provider_container.h"
#include "data/db/generated/store_tables.g.h"

#include <QString>
#include <QTemporaryDir>
#include <QWidget>

#include <chrono>
#include <memory>

namespace tarlex::ui {
class AdaptiveSheet;
}

namespace tarlex::pos {
class NumberEntry;
}

namespace tarlex::test {

class PosDialogWindow {
public:
    explicit PosDialogWindow(const QString& language = QStringLiteral("en"), QSize size = QSize(1000, 800));
    ~PosDialogWindow();
    PosDialogWindow(const PosDialogWindow&) = delete;
    PosDialogWindow& operator=(const PosDialogWindow&) = delete;

    state::ProviderContainer& container() { return *m_container; }
    QWidget& window() { return m_window; }

    MemberRow member(const QString& id);
    void signIn(const QString& id);

    // The sheet open in the window, none once it has closed.
    ui::AdaptiveSheet* sheet();
    // The keypad entry of the open sheet.
    pos::NumberEntry* entry();
    // Presses the on-screen keys one after the other: "0".."9", "00", ".", "back".
    void press(std::initializer_list<const char*> keys);
    // Types the text on the keyboard into whatever has the focus, one key a character.
    void type(const QString& text);
    void key(Qt::Key key);
    // The value the entry's figure shows.
    QString figure();
    // Saves a grab of the window under `name`.
    void grab(const QString& name);

    // A key clock for the scanner guards that the test moves on by hand.
    std::chrono::microseconds now() const { return m_now; }
    void advance(std::chrono::milliseconds step) { m_now += step; }
    std::function<std::chrono::microseconds()> keyClock();

private:
    QTemporaryDir m_dir;
    std::unique_ptr<state::ProviderContainer> m_container;
    QWidget m_window;
    std::chrono::microseconds m_now { 1'000'000 };
};

} // namespace tarlex::test
