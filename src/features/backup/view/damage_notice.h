#pragma once

// The notice of a damaged database: shown over the window while the flow says it stands,
// closed with the lock and shown again when a member signs in.

#include "core/subscription.h"
#include "features/backup/flow/damage_notice_flow.h"
#include "ui/controls/adaptive_sheet.h"

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <vector>

class QLabel;

namespace tarlex::state {
class ProviderContainer;
}

namespace tarlex::ui {
class AppButton;
}

namespace tarlex::backup {

class DamageNoticeBody final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DamageNoticeBody)

public:
    struct Actions {
        std::function<void()> restoreLatest;
        std::function<void()> restoreFromFile;
        std::function<void()> goOn;
        std::function<void()> lockForOwner;
    };

    DamageNoticeBody(Actions actions, QWidget* parent = nullptr);

    void setState(const DamageNoticeState& state);

private:
    Actions m_actions;
    QLabel* m_found = nullptr;
    QLabel* m_findings = nullptr;
    QLabel* m_copy = nullptr;
    QLabel* m_backup = nullptr;
    QLabel* m_ownerOnly = nullptr;
    QLabel* m_goOnHint = nullptr;
    ui::AppButton* m_restoreLatest = nullptr;
    ui::AppButton* m_restoreFile = nullptr;
    ui::AppButton* m_goOn = nullptr;
    ui::AppButton* m_lock = nullptr;
};

class DamageNoticeWatch final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DamageNoticeWatch)

public:
    // `go` leads to a location of the router (a restore ends on the lock screen).
    DamageNoticeWatch(QWidget& window, state::ProviderContainer& container, std::function<void(const QString&)> go);
    ~DamageNoticeWatch() override;

    // The notice while it is open.
    DamageNoticeBody* body() const { return m_body; }

private:
    void refresh();
    void restore(std::optional<QString> path);

    QWidget& m_window;
    state::ProviderContainer& m_container;
    std::function<void(const QString&)> m_go;
    DamageNoticeFlow m_flow;
    QPointer<ui::AdaptiveSheet> m_sheet;
    QPointer<DamageNoticeBody> m_body;
    std::vector<Subscription> m_subscriptions;
};

} // namespace tarlex::backup
