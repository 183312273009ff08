#pragma once

// The account sign-up of the cloud set-up: the owner's name, the shop and its trade, an
// optional phone, e-mail and password, and folded away a referral code and where the user
// heard of the product. After a demo it starts filled in from the demo's contact. A field the
// server refused shows the server's message under it until it is edited.

#include "data/cloud/registration.h"
#include "features/onboarding/view/cloud/cloud_advanced.h"
#include "features/onboarding/view/cloud/form_keys.h"

#include <QSet>
#include <QWidget>

#include <array>
#include <memory>
#include <optional>

namespace tarlex::state {
class ProviderContainer;
}
namespace tarlex::ui {
class BusinessTypeGrid;
class AppButton;
class ExpandHeader;
class KTextField;
} // namespace tarlex::ui

namespace tarlex::onboarding {

class CloudSetupController;
class ReservationsChoice;

class SignupForm final : public QWidget {
public:
    SignupForm(state::ProviderContainer& container, std::shared_ptr<CloudSetupController> controller,
        QWidget* parent = nullptr);
    ~SignupForm() override;

    void refresh();
    void submit();
    const std::optional<QString>& sourceKey() const { return m_sourceKey; }
    const std::optional<QString>& demoId() const { return m_demoId; }
    CloudAdvancedSection* advanced() const { return m_advancedSection; }

private:
    void prefillFromDemo();
    void tidyPhone();
    void touch(const QString& field);
    void codeChanged(const QString& text);
    void buildExtra();
    void growExtra(int fromHeight);
    void pickSource();
    std::optional<QString> serverError(const QString& field) const;
    void showServerErrors();
    // The form's text fields from the top down (the referral and source fields are none until
    // their section is built).
    std::array<ui::KTextField*, 7> fieldsInOrder() const;

    state::ProviderContainer& m_container;
    std::shared_ptr<CloudSetupController> m_controller;
    CloudAdvancedFields m_advanced;
    ui::KTextField* m_name = nullptr;
    ui::KTextField* m_shop = nullptr;
    ui::KTextField* m_phone = nullptr;
    ui::KTextField* m_email = nullptr;
    ui::KTextField* m_password = nullptr;
    ui::KTextField* m_referral = nullptr;
    ui::KTextField* m_sourceNote = nullptr;
    ui::BusinessTypeGrid* m_types = nullptr;
    ReservationsChoice* m_reservations = nullptr;
    QWidget* m_alert = nullptr;
    QWidget* m_extra = nullptr;
    ui::ExpandHeader* m_more = nullptr;
    ui::AppButton* m_send = nullptr;
    ui::AppButton* m_signIn = nullptr;
    CloudAdvancedSection* m_advancedSection = nullptr;
    std::unique_ptr<RetryTicker> m_ticker;
    FormKeys m_keys;
    QString m_businessType = QStringLiteral("SUPERMARKET");
    bool m_extraOpen = false;
    // Set by a send, so that its answer is scrolled into view once it has come.
    bool m_revealAnswer = false;
    std::optional<QString> m_sourceKey;
    bool m_sourceAuto = false;
    QString m_referralText;
    QString m_sourceNoteText;
    std::optional<QString> m_demoId;
    QSet<QString> m_touched;
};

} // namespace tarlex::onboarding
