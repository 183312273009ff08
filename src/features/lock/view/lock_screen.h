#pragma once

#include "data/db/generated/store_tables.g.h"
#include "features/lock/view/lock_member_tile.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

namespace tarlex::state {
class ProviderContainer;
}

namespace tarlex::lock {

class PinPanel;
class LockClock;

// What the lock screen shows, as the session side has it now.
struct LockView {
    enum class Members { loading, error, data };
    Members members = Members::loading;
    std::vector<MemberRow> list {};
    // The wrong-PIN state shared by every PIN check of the device.
    int pauseLeft = 0;
    bool hint = false;
    // The member who last signed in during this run.
    std::optional<QString> lastUser {};
    std::optional<QString> storeName {};
    std::optional<QString> timeZone {};
    QString appMode {};
};

// What the lock screen does, through the session side.
struct LockActions {
    // How the member signs in: with a PIN, with one tap, or not at all.
    std::function<SignIn(const MemberRow&)> signIn {};
    // Checks a PIN against the member's hash on the background worker and answers whether it
    // was right; the attempts are counted by the caller of `answer` (see verify below).
    std::function<void(
        const MemberRow& member, const QString& pin, const QString& hash, std::function<void(bool)> answer)>
        checkPin {};
    // Waits until the stored attempt state has been read.
    std::function<void(std::function<void()>)> whenAttemptsLoaded {};
    // A wrong or a right PIN of the member, counted by the session side.
    std::function<void(const QString& userId)> failed {};
    std::function<void(const QString& userId)> succeeded {};
    std::function<void()> clearHint {};
    // Signs the member in (the router then leaves the lock screen).
    std::function<void(const MemberRow&)> enter {};
    std::function<void()> retryMembers {};
    std::function<void()> syncNow {};
    // Opens the forgot-PIN sheet; its answer, a member to sign in, may never come.
    std::function<void(std::function<void(const MemberRow&)>)> forgot {};
    std::function<void()> chooseLanguage {};
};

// The screen of "/lock": the members who may sign in, the PIN panel of the chosen one, the
// store clock and, in demo mode, the demo PINs. It never navigates itself: signing in sets
// the session's member and the router moves on.
class LockScreen final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(LockScreen)

public:
    LockScreen(state::ProviderContainer& container, LockActions actions, LockView view, QWidget* parent = nullptr);

    // A new state from the session side; the selection and a PIN being typed survive it.
    void setView(LockView view);
    const LockView& view() const { return m_view; }

    std::optional<QString> selectedId() const { return m_selected; }
    // The member whose PIN panel shows, after the selection has been resolved against the list.
    std::optional<MemberRow> selectedMember() const;
    bool wide() const { return m_wide; }
    PinPanel* pinPanel() const { return m_panel; }
    int gridColumns() const { return m_columns; }
    int sidePanelWidth() const;

    // The operations of the screen, also run by its tiles and buttons.
    void tap(const MemberRow& member);
    void unselect();
    void verify(const MemberRow& member, const QString& pin, std::function<void(bool)> answer);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void rebuild();
    void refreshAttempts();
    QWidget* buildWide(QWidget& parent);
    QWidget* buildNarrow(QWidget& parent);
    QWidget* buildNobody(QWidget& parent);
    QWidget* header(QWidget& parent, bool withLanguage);
    QWidget* memberGrid(QWidget& parent, int width, bool marked);
    QWidget* forgotButton(QWidget& parent);
    QWidget* languageButton(QWidget& parent);
    QWidget* pickHint(QWidget& parent);
    PinPanel* makePanel(QWidget& parent, const MemberRow& member);
    std::vector<MemberRow> usable() const;
    void enter(const MemberRow& member);

    state::ProviderContainer& m_container;
    LockActions m_actions;
    LockView m_view;
    std::optional<QString> m_selected {};
    bool m_wide = false;
    int m_columns = 1;
    int m_builtWidth = -1;
    QString m_builtShape {};
    QWidget* m_body = nullptr;
    QPointer<PinPanel> m_panel;
};

} // namespace tarlex::lock
