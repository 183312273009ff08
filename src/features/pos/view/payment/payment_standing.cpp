// Where the payment stands (on credit, covered with its change, or still missing) and the
// credit section of the customer it is booked on.

#include "features/pos/view/payment/payment_control_parts.h"
#include "features/pos/view/payment/payment_controls.h"
#include "l10n/gen/app_localizations.h"
#include "ui/catalogue.h"
#include "ui/controls/app_button.h"
#include "ui/controls/avatar.h"
#include "ui/controls/money_text.h"
#include "ui/kit_icons.h"
#include "ui/styled_label.h"
#include "ui/theme_scope.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace tarlex::pos {

namespace {

constexpr char32_t kStandingWarnIcon = 0xE193; // triangle-alert

// Without a customer: the warning that one is needed and the way to choose one.
void creditWithoutCustomer(const CreditSectionInput& in, QWidget* box, QVBoxLayout* column)
{
    // The box and its column come from creditSection. This part only appends to them, and the
    // return right after the call keeps the card and the limit notice out.
    const AppLocalizations texts = ui::catalogueOf(box);
    const ui::TarlexTheme& theme = ui::themeOf(box);
    auto* line = new QHBoxLayout;
    line->setSpacing(8);
    line->addWidget(payIcon(kStandingWarnIcon, 18, theme.palette().danger, box), 0, Qt::AlignTop);
    QLabel* required = payText(texts.posCustomerRequired(), theme.text().bodyMedium, box);
    required->setWordWrap(true);
    // The stretch gives the text the rest of the row, so a long translation wraps beside the icon
    // instead of widening the section.
    line->addWidget(required, 1);
    column->addLayout(line);
    // The button gets the same callback as the customer card, so the first choice and a later
    // change of customer take one path.
    auto* choose = new ui::AppButton({ .label = texts.posChooseCustomer(),
                                         .onPressed = in.onChooseCustomer,
                                         .variant = ui::AppButtonVariant::secondary,
                                         .size = ui::AppButtonSize::pos,
                                         .expand = true },
        box);
    choose->setObjectName(QStringLiteral("pos-credit-choose-customer"));
    column->addWidget(choose);
}

// The customer's card, with the balance they already owe; a tap chooses another.
QWidget* creditCustomerCard(const CreditSectionInput& in, QWidget* box)
{
    // in.customer is dereferenced here without a check, so this may be called only when a customer
    // is set; creditSection returns earlier when there is none.
    const ui::TarlexTheme& theme = ui::themeOf(box);
    auto* card = new PayTapCard({ .minHeight = 56, .tint = 0 }, in.onChooseCustomer, box);
    card->setObjectName(QStringLiteral("pos-credit-customer"));
    auto* line = new QHBoxLayout(card);
    line->setContentsMargins(12, 8, 12, 8);
    line->setSpacing(10);
    auto* avatar = new ui::KAvatar(in.customer->name, 32, false, std::nullopt, card);
    // The avatar lies on top of the card and would otherwise be the target of a tap on it. Letting
    // mouse events through keeps the whole card tappable.
    avatar->setAttribute(Qt::WA_TransparentForMouseEvents);
    line->addWidget(avatar);
    auto* names = new QVBoxLayout;
    names->setSpacing(2);
    names->addWidget(payText(in.customer->name, theme.text().bodyMedium.withWeight(QFont::DemiBold), card));
    // An unknown balance and one of zero or less both leave just the name. With balanceMinor 2500
    // the amount stands under the name in the warning colour; with 0 there is no second line.
    if (in.balanceMinor && *in.balanceMinor > 0) {
        names->addWidget(payMoney(*in.balanceMinor, in.currency, ui::MoneySize::small, ui::MoneyTone::normal, card,
            theme.palette().warningForeground));
    }
    line->addLayout(names, 1);
    // The name on screen is a child label, so the card itself needs the accessible name to be
    // announced as the customer.
    card->setAccessibleName(in.customer->name);
    return card;
}

// Over the limit: the notice, then the override for an owner or manager, else who is needed.
void creditOverLimit(const CreditSectionInput& in, QWidget* box, QVBoxLayout* column)
{
    // in.credit is dereferenced below without a check; creditSection calls this only when it is
    // set and marked as over.
    const AppLocalizations texts = ui::catalogueOf(box);
    const ui::TarlexTheme& theme = ui::themeOf(box);
    column->addWidget(new PosNotice(ui::StatusTone::warn,
        texts.posOverCreditLimit(ui::defaultMoneyFormat(box->parentWidget(), in.credit->limitMinor, in.currency),
            ui::defaultMoneyFormat(box->parentWidget(), in.credit->balanceMinor, in.currency)),
        box));
    // Without the right to override, the section ends with the text saying who is needed. No check
    // box is built, so onOverride cannot be called from here.
    if (!in.mayOverride) {
        QLabel* needs
            = payText(texts.posCreditNeedsManager(), theme.text().bodySmall.withColor(theme.palette().danger), box);
        needs->setObjectName(QStringLiteral("pos-credit-needs-manager"));
        needs->setWordWrap(true);
        column->addWidget(needs);
        return;
    }
    auto* check = new QCheckBox(texts.posOverrideCredit(), box);
    check->setObjectName(QStringLiteral("pos-credit-override"));
    // Set before the signal is connected, so showing an override that is already on does not
    // report it back as a new choice.
    check->setChecked(in.overrideSet);
    // The callback is copied because `in` is only a reference for the length of this call, while
    // the check box can be toggled long afterwards.
    const auto onOverride = in.onOverride;
    QObject::connect(check, &QCheckBox::toggled, check, [onOverride](bool on) {
        if (onOverride) {
            onOverride(on);
        }
    });
    column->addWidget(check);
}

// The frame that all three outcomes share. They carry one object name, so the box is found the
// same way whatever it shows; the "standing" property that each builder sets tells credit, covered
// and missing apart.
PayBox* standingBox(const QColor& background, QWidget* parent)
{
    auto* box = new PayBox(background, parent);
    box->setObjectName(QStringLiteral("pos-standing"));
    return box;
}

// Shows the part that is booked as debt, not the whole bill: debtMinor is formatted in the base
// currency, and icon, text and background take the warning colours. paymentStanding calls it only
// for a debt above zero.
QWidget* standingOnCredit(const Settlement& settlement, const QString& base, QWidget* parent)
{
    const AppLocalizations texts = ui::catalogueOf(parent);
    const ui::TarlexTheme& theme = ui::themeOf(parent);
    const ui::StatusColors warn = ui::statusColors(theme.palette(), ui::StatusTone::warn);
    PayBox* box = standingBox(warn.background, parent);
    auto* line = new QHBoxLayout(box);
    line->setContentsMargins(14, 8, 14, 8);
    line->setSpacing(10);
    line->addWidget(payIcon(ui::icons::bookOpen.codePoint, 18, warn.foreground, box));
    QLabel* text = payText(texts.posGoesToDebtBook(ui::defaultMoneyFormat(parent, settlement.debtMinor, base)),
        theme.text().bodyMedium.withColor(warn.foreground), box);
    text->setObjectName(QStringLiteral("pos-standing-text"));
    line->addWidget(text, 1);
    box->setProperty("standing", QStringLiteral("credit"));
    return box;
}

// The base and the secondary currency as segments: the one the change is given in.
QWidget* changeCurrencySegments(
    const PaymentSession& session, const std::function<void(const QString&)>& onChangeCurrency, QWidget* box)
{
    // session.secondary() is dereferenced in the loop, so this needs a session with a secondary
    // currency; offerCurrency in standingCovered checks that first.
    const ui::TarlexTheme& theme = ui::themeOf(box);
    auto* segments = new QWidget(box);
    segments->setObjectName(QStringLiteral("pos-change-in"));
    segments->setAccessibleName(ui::catalogueOf(box).posChangeIn());
    auto* segmentRow = new QHBoxLayout(segments);
    segmentRow->setContentsMargins(0, 0, 0, 0);
    segmentRow->setSpacing(4);
    for (const QString& code : { session.currency(), *session.secondary() }) {
        // The tap comes long after the loop has ended, so the lambda holds its own copies of the
        // code and the callback. The selected mark is read from the session once, here: a tap only
        // reports the code and does not repaint the segments itself.
        auto* segment = new PayTapCard(
            { .selected = session.changeCurrency() == code, .minHeight = 32 },
            [onChangeCurrency, code] { onChangeCurrency(code); }, segments);
        segment->setObjectName(QStringLiteral("pos-change-in-") + code);
        auto* inner = new QHBoxLayout(segment);
        inner->setContentsMargins(10, 0, 10, 0);
        inner->addWidget(payText(code, theme.text().labelLarge, segment));
        segmentRow->addWidget(segment);
    }
    return segments;
}

// Covered: the change (or "No change"), then the rounding and the change's currency.
QWidget* standingCovered(const PaymentSession& session, const Settlement& settlement, bool canChangeSecondary,
    const std::function<void(const QString&)>& onChangeCurrency, QWidget* parent)
{
    const AppLocalizations texts = ui::catalogueOf(parent);
    const ui::TarlexTheme& theme = ui::themeOf(parent);
    const ui::TarlexPalette& p = theme.palette();
    // The amount counts in minor units of the change currency, which may be the secondary one, so
    // below it is always paired with session.changeCurrency() and not with the base currency.
    // Background, wording and amount all turn on the same limit of 1: a change of 0 gives the
    // muted box with "No change", a change of 1 the green box with the amount.
    const int64_t change = session.changeInChangeCurrency();
    const ui::StatusColors ok = ui::statusColors(p, ui::StatusTone::ok);
    PayBox* box = standingBox(change >= 1 ? ok.background : p.muted, parent);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(14, 8, 14, 8);
    column->setSpacing(4);
    auto* first = new QHBoxLayout;
    QLabel* text = payText(change < 1 ? texts.posNoChange() : texts.uiSgChange(), theme.text().bodyLarge, box);
    text->setObjectName(QStringLiteral("pos-standing-text"));
    first->addWidget(text, 1);
    if (change >= 1) {
        ui::MoneyText* amount = payMoney(
            change, session.changeCurrency(), ui::MoneySize::total, ui::MoneyTone::normal, box, ok.foreground);
        amount->setObjectName(QStringLiteral("pos-standing-change"));
        first->addWidget(amount);
    }
    column->addLayout(first);
    const int64_t rounding = settlement.plan.roundingMinor;
    // The choice of currency needs all three: some change to give, the caller's permission and a
    // secondary currency. With a change of 0 it stays hidden even when the other two hold.
    const bool offerCurrency = change >= 1 && canChangeSecondary && session.secondary();
    if (rounding != 0 || offerCurrency) {
        auto* second = new QHBoxLayout;
        if (rounding != 0) {
            // The rounding is shown with its sign turned, so a roundingMinor of 2 is formatted as
            // -2. It stays in the base currency even when the change is given in the other one.
            QLabel* roundingText = payText(
                texts.moneyRoundingAmount(ui::defaultMoneyFormat(parent, -rounding, session.currency(), true)),
                theme.text().bodySmall.withColor(p.mutedForeground), box);
            roundingText->setObjectName(QStringLiteral("pay-rounding"));
            second->addWidget(roundingText);
        }
        // Added in either case, so the rounding keeps to the start of the row and the segments to
        // its end, also when only one of them is there.
        second->addStretch(1);
        if (offerCurrency) {
            second->addWidget(changeCurrencySegments(session, onChangeCurrency, box));
        }
        column->addLayout(second);
    }
    box->setProperty("standing", QStringLiteral("covered"));
    return box;
}

// The last case, reached when there is neither a debt to book nor a complete plan. It shows what
// is still due in the base currency and takes no callback, as there is nothing to choose yet.
QWidget* standingMissing(const Settlement& settlement, const QString& base, QWidget* parent)
{
    const ui::TarlexTheme& theme = ui::themeOf(parent);
    PayBox* box = standingBox(theme.palette().muted, parent);
    auto* line = new QHBoxLayout(box);
    line->setContentsMargins(14, 8, 14, 8);
    QLabel* text = payText(ui::catalogueOf(parent).posMissing(), theme.text().bodyLarge, box);
    text->setObjectName(QStringLiteral("pos-standing-text"));
    line->addWidget(text, 1);
    ui::MoneyText* missing = payMoney(
        settlement.plan.dueMinor, base, ui::MoneySize::title, ui::MoneyTone::normal, box, theme.palette().warning);
    missing->setObjectName(QStringLiteral("pos-standing-missing"));
    line->addWidget(missing);
    box->setProperty("standing", QStringLiteral("missing"));
    return box;
}

} // namespace

// Builds the section from top to bottom out of the state in `in` and keeps none of it, so a change
// of customer, balance or override needs a new section. The returned widget belongs to `parent`,
// and everything inside belongs to the box.
QWidget* creditSection(const CreditSectionInput& in, QWidget* parent)
{
    auto* box = new QWidget(parent);
    box->setObjectName(QStringLiteral("pos-credit-section"));
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    if (!in.customer) {
        creditWithoutCustomer(in, box, column);
        return box;
    }
    column->addWidget(creditCustomerCard(in, box));
    // Credit figures that are not set count as no objection: the card stands alone, without a
    // notice or an override.
    if (in.credit && in.credit->over) {
        creditOverLimit(in, box, column);
    }
    return box;
}

// Picks one of three boxes, and the order of the tests matters. On credit with a debtMinor of 1200
// it is the credit box, even if the plan counts as complete. On credit with a debt of 0 the plan
// decides, as it does for any other payment: complete gives the covered box, otherwise the missing
// one.
QWidget* paymentStanding(const PaymentSession& session, bool canChangeSecondary,
    std::function<void(const QString&)> onChangeCurrency, QWidget* parent)
{
    // Worked out once and handed on, so the choice of the box and the amounts taken from the
    // settlement agree.
    const Settlement settlement = session.settlement();
    if (settlement.onCredit && settlement.debtMinor > 0) {
        return standingOnCredit(settlement, session.currency(), parent);
    }
    if (settlement.plan.complete) {
        return standingCovered(session, settlement, canChangeSecondary, onChangeCurrency, parent);
    }
    return standingMissing(settlement, session.currency(), parent);
}

} // namespace tarlex::pos
