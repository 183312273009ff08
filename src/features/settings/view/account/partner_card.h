#pragma once

// The shop's partner on the account page, shown to the owner only: the partner with call and
// WhatsApp buttons, or the one-time entry of the partner's referral code (protected by the
// account password), or the product's own support when no code may be entered. Loading
// failures stay inside the card with a retry.

#include "data/cloud/account_records.h"
#include "features/settings/view/account/account_sheets.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <exception>
#include <functional>

namespace tarlex::state {
class ProviderContainer;
}

namespace tarlex::ui {
class KTextField;
class ProviderSubscriber;
} // namespace tarlex::ui

namespace tarlex::settings_account {

// The code sheet's body: the code (upper case, at most 16 characters) and the password.
class PartnerCodeSheet final : public AccountSheetBody {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PartnerCodeSheet)

public:
    PartnerCodeSheet(state::ProviderContainer& container, ui::AdaptiveSheet& sheet, QWidget* parent);

protected:
    bool validateFields() override;
    bool send(std::function<void(std::exception_ptr)> done) override;
    QString errorText(std::exception_ptr error) const override;

private:
    ui::KTextField* m_code;
    ui::KTextField* m_password;
};

// Completes with true once the code was saved.
void showPartnerCodeSheet(const QWidget* context, SheetDone done);

class PartnerCard final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PartnerCard)

public:
    PartnerCard(state::ProviderContainer& container, QWidget* parent);
    ~PartnerCard() override;

    // What the card shows: "hidden", "loading", "error", "support", "empty" or "partner".
    QString shown() const;

private:
    void visibilityChanged();
    void partnerChanged();
    void setContent(QWidget* content, const QString& shape);
    void enterCode();
    QWidget* partnerRow(const PartnerInfo& partner, QWidget* parent);

    state::ProviderContainer& m_container;
    ui::ProviderSubscriber* m_visibility;
    // Only while the card is shown: the partner is asked for only then.
    QPointer<ui::ProviderSubscriber> m_partner;
    QWidget* m_body;
    QPointer<QWidget> m_content;
    QString m_shape = QStringLiteral("hidden");
};

} // namespace tarlex::settings_account
