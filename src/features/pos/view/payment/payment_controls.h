#pragma once

// The controls the payment sheet is built from. Each is a view of what the sheet hands it
// and reports taps back; none keeps state between builds or changes data by itself.

#include "core/customers/ledger.h"
#include "features/pos/state/payment_session.h"
#include "features/pos/state/pos_cart.h"
#include "features/pos/view/dialogs/pos_notice.h"
#include "ui/controls/state_views.h"

#include <QAbstractButton>
#include <QString>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace tarlex {
class AppLocalizations;
}

namespace tarlex::pos {

// The electronic providers, in the order they are offered.
const std::vector<QString>& paymentProviders();

// The currency's short symbol for text: right-to-left marks removed, a Latin symbol (or "$")
// set apart as left to right so that it reads in order inside Arabic text.
QString paymentCurrencySymbol(const QString& currency, const QString& localeTag);
// "On credit" for debt, "Cash <symbol>" when the currency is named, else the method's label.
QString paymentMethodText(const AppLocalizations& texts, const QString& method, const QString& currency,
    bool nameCurrency, const QString& localeTag);

// A framed tap target: a neutral border, or when selected an accent border (2 px) over an
// accent tint. Its children show the content and let clicks through.
class PayTapCard final : public QAbstractButton {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PayTapCard)

public:
    struct Look {
        bool selected = false;
        bool used = false; // tinted without the strong border
        bool halfBorder = false; // a half-transparent accent border
        std::optional<QColor> accent {};
        int minHeight = 48;
        double tint = 0.16;
    };
    PayTapCard(Look look, std::function<void()> onTap, QWidget* parent = nullptr);
    const Look& look() const { return m_look; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Look m_look;
};

// The rounded box of the standing and of the notices.
class PayBox final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PayBox)

public:
    PayBox(QColor background, QWidget* parent = nullptr);
    QColor background() const { return m_background; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor m_background;
};

// Cash and electronic, side by side.
QWidget* payModeTiles(bool cashSelected, bool electronicSelected, std::function<void()> onCash,
    std::function<void()> onElectronic, QWidget* parent);

// The row that opens and closes the free split.
QWidget* payOtherToggle(bool expanded, std::function<void()> onTap, QWidget* parent);

struct QuickChoicesInput {
    bool creditOn = false;
    int64_t cashTotalMinor = 0;
    QString currency;
    bool exactSelected = false;
    bool creditSelected = false;
    std::optional<QString> customerName;
    bool keyHints = false;
    bool enabled = true;
    bool compact = false;
    std::function<void()> onExact;
    std::function<void()> onCredit;
};
QWidget* paymentQuickChoices(const QuickChoicesInput& in, QWidget* parent);

// The amounts offered for the active cash tender: what it still has to cover (unless left
// out), then the likely notes above it; at most five, nothing for other tenders.
std::vector<int64_t> quickTenderAmounts(const PaymentSession& session, bool leaveOutExact);
QWidget* quickTenders(const PaymentSession& session, std::function<void(int64_t)> onPick, bool compact,
    bool leaveOutExact, QWidget* parent);

QWidget* providerChoice(const QString& chosen, std::function<void(const QString&)> onChoose, QWidget* parent);

QWidget* methodChips(const PaymentSession& session, const std::vector<QString>& cashCurrencies,
    std::function<void(const QString& method, const QString& currency)> onSelect, bool compact, bool creditOn,
    QWidget* parent);

QWidget* tenderRows(const PaymentSession& session, const std::vector<QString>& cashCurrencies,
    std::function<void(const QString&)> onActivate, std::function<void(const QString&)> onRemove, QWidget* parent);

QWidget* givenRow(const TenderEntry& tender, QWidget* parent);

// The typed amount as it reads while typed: "0" for nothing, a trailing point kept.
QWidget* tenderAmountText(const TenderEntry& tender, QWidget* parent);

struct CreditSectionInput {
    std::optional<PosCustomerRef> customer;
    std::optional<int64_t> balanceMinor;
    QString currency;
    std::optional<CreditCheck> credit;
    bool mayOverride = false;
    bool overrideSet = false;
    std::function<void()> onChooseCustomer;
    std::function<void(bool)> onOverride;
};
QWidget* creditSection(const CreditSectionInput& in, QWidget* parent);

QWidget* paymentStanding(const PaymentSession& session, bool canChangeSecondary,
    std::function<void(const QString&)> onChangeCurrency, QWidget* parent);

} // namespace tarlex::pos
