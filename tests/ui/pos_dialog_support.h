#pragma once

// A window in English or Arabic over a seeded store for the till's dialogs: the store "s1"
// selling in dinar, an owner (PIN 2580) and a cashier (PIN 1470), the real PIN hash and a
// verifier that checks it on the spot.

#include "core/state/provider_container.h"
#include "data/db/generated/store_tables.g.h"
#include "ui/controls/adaptive_sheet.h"

#include <QTemporaryDir>
#include <QWidget>

#include <memory>
#include <optional>

namespace tarlex::ui {
class PinPad;
}

namespace tarlex::test {

class TillDialogWindow {
public:
    explicit TillDialogWindow(const QString& language = QStringLiteral("en"), QSize size = QSize(1000, 800),
        std::vector<state::Override> extra = {});
    ~TillDialogWindow();

    state::ProviderContainer& container() { return *m_container; }
    QWidget& window() { return m_window; }

    // A member of the store; without a PIN it may sign in and approve without one.
    void addMember(const QString& id, const QString& name, const QString& role, const std::optional<QString>& pin);
    void deactivate(const QString& id);
    // The open sheet, none when it has closed.
    ui::AdaptiveSheet* sheet();
    template <class T = QWidget> T* find(const QString& name)
    {
        ui::AdaptiveSheet* open = sheet();
        QWidget* root = open ? static_cast<QWidget*>(open) : &m_window;
        for (T* found : root->findChildren<T*>(name))
            if (found->isVisible())
                return found;
        return nullptr;
    }
    // Clicks the visible widget of that name; false when there is none.
    bool click(const QString& name);
    ui::PinPad* pad();
    // Types the digits on the pad and, when they are fewer than six, Enter.
    void typePin(const QString& digits);
    // Escape on the open sheet.
    void dismiss();
    // Saves a grab of the window under the name and the language.
    void grab(const QString& name);

private:
    QTemporaryDir m_dir;
    QString m_language;
    std::unique_ptr<state::ProviderContainer> m_container;
    QWidget m_window;
};

} // namespace tarlex::test
