#pragma once

// The page "Staff and PINs": every member, active and deactivated, with the controls the
// signed-in member may use on each. Every change goes through StaffActions, which judges it
// again, and ends with a notice.

#include "data/db/generated/store_tables.g.h"
#include "features/staff/view/member_tile.h"
#include "ui/controls/sliver_page.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <vector>

namespace tarlex::state {
class ProviderContainer;
}

namespace tarlex::app_state {
class ScreenRegistry;
}

namespace tarlex::ui {
class ProviderSubscriber;
}

namespace tarlex::staff {

class StaffScreen final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(StaffScreen)

public:
    explicit StaffScreen(state::ProviderContainer& container, QWidget* parent = nullptr);

    ui::KSliverPage* page() const { return m_page; }
    MemberTile* tileFor(const QString& userId) const;

    // The flows the page starts, public so that tests can start them as a tap would.
    void startAdd();
    void startSetPin(const MemberRow& member);
    void startDiscount(const MemberRow& member);
    void runAction(const MemberRow& member, MemberAction action);

private:
    struct Actor {
        QString userId;
        QString role;
        QString appMode;
        bool cloud() const { return appMode == u"cloud"; }
    };
    Actor actor() const;
    std::vector<MemberRow> members() const;
    // Changes the tiles of changed members in place while the page's shape holds (the same
    // members in the same groups and order, the same rights); else lays the page out again.
    void refresh();
    QString shape() const;
    bool refreshTiles();
    void rebuild();
    MemberTile* tile(const MemberRow& member, const Actor& who, bool compact, QWidget* parent);
    QWidget* body(QWidget& parent, bool compact);
    QWidget* group(QWidget& parent, const QString& title, const QString& key, const std::vector<MemberRow>& members,
        const Actor& actor, bool compact);
    void startWithoutPin(const MemberRow& member);
    void startDeactivate(const MemberRow& member);
    void reactivate(const MemberRow& member);
    // Shows a success notice while the page is still shown.
    void tell(const QString& message) const;

    state::ProviderContainer& m_container;
    ui::ProviderSubscriber* m_subscriber = nullptr;
    QPointer<ui::KSliverPage> m_page;
    QString m_shape;
    // The members the tiles show, in the page's order, and the form they were made for.
    std::vector<MemberRow> m_shown;
    bool m_compact = false;
};

// Registers the page for the route "/staff".
void registerStaffScreen(app_state::ScreenRegistry& registry);

} // namespace tarlex::staff
