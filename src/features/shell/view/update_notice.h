#pragma once

// The update notice of the shell: the header button, the update sheet, and the start
// reminder that opens the sheet once per run for important and required updates.

#include <QAbstractButton>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace tarlex {
struct UpdateState;
}

namespace tarlex::state {
class ProviderContainer;
}

namespace tarlex::ui {
class ProviderSubscriber;
}

namespace tarlex::shell {

class ShellActions;

// Opens the update sheet; `done` receives true when the member chose to update now, false for
// later or a dismissed sheet.
void showUpdateSheet(QWidget* context, state::ProviderContainer& container, const UpdateState& state,
    std::function<void(bool)> done = {});

// The round update button of the header, with a dot that turns to the danger colour once a
// required update is overdue. Takes no space while nothing is to tell.
class UpdateHeaderButton final : public QAbstractButton {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(UpdateHeaderButton)

public:
    UpdateHeaderButton(state::ProviderContainer& container, QWidget* parent = nullptr);

    bool overdue() const { return m_overdue; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void refresh();

    state::ProviderContainer& m_container;
    ui::ProviderSubscriber* m_subscriber = nullptr;
    bool m_overdue = false;
};

// Opens the start reminder once the till is not busy and an important or required update is
// known; shows nothing itself.
class UpdateReminderHost final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(UpdateReminderHost)

public:
    UpdateReminderHost(state::ProviderContainer& container, QWidget* parent = nullptr);

private:
    void consider();
    void check();

    state::ProviderContainer& m_container;
    std::shared_ptr<ShellActions> m_actions;
    ui::ProviderSubscriber* m_subscriber = nullptr;
    bool m_scheduled = false;
};

} // namespace tarlex::shell
