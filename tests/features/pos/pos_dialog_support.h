#pragma once

// A window for the till's dialogs over the seeded store "s1", a supermarket selling in dinar
// in Baghdad's time, its staff an owner Nour (PIN 2580) and a cashier Lina (PIN 1470) with
// real PIN hashes and a verifier that checks them on the spot, the catalogue and theme of one
// language, and helpers that press the keypad, type on the keyboard and enter PINs the way a
// cashier does.

#include "core/state/provider_container.h"
#include "data/db/generated/store_tables.g.h"
#include "support/seeded_store.h"
#include "ui/controls/adaptive_sheet.h"

#include <QSize>
#include <QString>
#include <QWidget>

#include <chrono>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <vector>

namespace tarlex::ui {
class PinPad;
}

namespace tarlex::pos {
class NumberEntry;
}

namespace tarlex::test {

class TillDialogWindow {
public:
    explicit TillDialogWindow(const QString& language = QStringLiteral("en"), QSize size = QSize(1000, 800),
        std::vector<state::Override> extra = {});
    ~TillDialogWindow();
    TillDialogWindow(const TillDialogWindow&) = delete;
    TillDialogWindow& operator=(const TillDialogWindow&) = delete;

    state::ProviderContainer& container() { return *m_store.container; }
    QWidget& window() { return m_window; }

    // A member of the store; without a PIN it may sign in and approve without one.
    void addMember(const QString& id, const QString& name, const QString& role, const std::optional<QString>& pin);
    void deactivate(const QString& id);
    MemberRow member(const QString& id);
    void signIn(const QString& id);

    // The open sheet, none when it has closed.
    ui::AdaptiveSheet* sheet();
    // The visible widget of that name in the open sheet (in the window when none is open).
    template <class T = QWidget> T* find(const QString& name)
    {
        QWidget* root = searchRoot();
        for (T* found : root->findChildren<T*>(name))
            if (found->isVisible())
                return found;
        return nullptr;
    }
    // Clicks the visible widget of that name; false when there is none.
    bool click(const QString& name);
    // Escape on the open sheet.
    void dismiss();

    ui::PinPad* pad();
    // Types the digits on the pad and, when they are fewer than six, Enter.
    void typePin(const QString& digits);

    // The keypad entry of the open sheet.
    pos::NumberEntry* entry();
    // Presses the on-screen keys one after the other: "0".."9", "00", ".", "back".
    void press(std::initializer_list<const char*> keys);
    // Types the text on the keyboard into whatever has the focus, one key a character.
    void type(const QString& text);
    void key(Qt::Key key);
    // The value the entry's figure shows.
    QString figure();

    // Dialogs opened from now on are drawn in the dark theme.
    void useDarkTheme();
    // Saves a grab of the window under the name and the language.
    void grab(const QString& name);

    // A key clock for the scanner guards that the test moves on by hand.
    std::chrono::microseconds now() const { return m_now; }
    void advance(std::chrono::milliseconds step) { m_now += step; }
    std::function<std::chrono::microseconds()> keyClock();

private:
    QWidget* searchRoot();

    QString m_language;
    testing::SeededStore m_store;
    QWidget m_window;
    std::chrono::microseconds m_now { 1'000'000 };
};

} // namespace tarlex::test
