#pragma once

// The sheet that adds a member from the staff screen: a free name, a role below the actor's
// own, the way the member signs in (a PIN typed twice, or tapping the name) and, for owners,
// the member's discount rule.

#include "data/db/generated/store_tables.g.h"
#include "features/staff/face/discount_policy_sheet.h"
#include "ui/controls/adaptive_sheet.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

namespace tarlex::state {
class ProviderContainer;
}

namespace tarlex::ui {
class AppButton;
class KTextField;
class ProviderSubscriber;
} // namespace tarlex::ui

namespace tarlex::staff {

class InfoNote;
class PinEntryFlow;
class RoleOptionCard;
class SegmentButton;

struct AddedMember {
    QString name;
    bool withoutPin = false;
    bool operator==(const AddedMember&) const = default;
};

class AddMemberBody final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AddMemberBody)

public:
    AddMemberBody(state::ProviderContainer& container, QString actorRole, std::vector<MemberRow> members,
        ui::AdaptiveSheet* sheet, QWidget* parent = nullptr);
    ~AddMemberBody() override;

    const QString& role() const { return m_role; }
    bool withoutPin() const { return m_withoutPin; }
    bool pinStep() const { return m_pinStep; }
    bool busy() const { return m_busy; }
    ui::KTextField* nameField() const { return m_name; }
    DiscountPolicyController& discount() { return m_discount; }
    std::vector<RoleOptionCard*> roleCards() const { return m_roleCards; }
    PinEntryFlow* pinFlow() const { return m_pinFlow; }

    void chooseRole(const QString& role);
    void chooseWithoutPin(bool withoutPin);
    // The main button: validates, then adds without PIN or moves on to the PIN.
    void next();

private:
    void buildForm();
    void refreshChoices();
    void refreshOldApps();
    void showPinStep();
    void create(const std::optional<QString>& pin, std::function<void(bool)> answer);

    state::ProviderContainer& m_container;
    QString m_actorRole;
    std::vector<MemberRow> m_members;
    QPointer<ui::AdaptiveSheet> m_sheet;
    QString m_role;
    bool m_withoutPin = false;
    bool m_pinStep = false;
    bool m_busy = false;
    bool m_hasOldApps = false;
    bool m_added = false;
    DiscountPolicyController m_discount;
    QWidget* m_form = nullptr;
    ui::KTextField* m_name = nullptr;
    std::vector<RoleOptionCard*> m_roleCards;
    SegmentButton* m_withPinSegment = nullptr;
    SegmentButton* m_withoutPinSegment = nullptr;
    QWidget* m_notes = nullptr;
    QWidget* m_oldAppsHolder = nullptr;
    QWidget* m_buttonHolder = nullptr;
    ui::AppButton* m_next = nullptr;
    PinEntryFlow* m_pinFlow = nullptr;
    ui::ProviderSubscriber* m_subscriber = nullptr;
};

// Opens the sheet; `done` gets the trimmed name and the sign-in choice of the member added,
// or none when the sheet was dismissed.
void showAddMemberSheet(QWidget* context, state::ProviderContainer& container, const QString& actorRole,
    const std::vector<MemberRow>& members, std::function<void(std::optional<AddedMember>)> done);

} // namespace tarlex::staff
