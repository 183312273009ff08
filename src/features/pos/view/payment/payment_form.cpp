#include "features/pos/view/payment/payment_form.h"

#include "core/money/currency.h"
#include "core/state/provider_container.h"
#include "core/time/app_clock.h"
#include "data/providers/data_providers.h"
#include "features/pos/view/payment/payment_controls.h"
#include "features/pos/view/payment/payment_sheet.h"
#include "l10n/gen/app_localizations.h"
#include "ui/catalogue.h"
#include "ui/controls/app_button.h"
#include "ui/controls/money_text.h"
#include "ui/controls/num_pad.h"
#include "ui/responsive.h"
#include "ui/styled_label.h"
#include "ui/theme_scope.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QStringList>
#include <QVBoxLayout>

namespace tarlex::pos {

namespace {

constexpr char32_t kPayCloseIcon = 0xE1B2; // x

QLabel* payCaption(const QString& text, const ui::TarlexTextStyle& style, QWidget* parent)
{
    QLabel* label = ui::plainTextLabel(text, style, parent);
    label->setWordWrap(true);
    return label;
}

void addPayPart(QVBoxLayout* layout, QWidget* widget)
{
    if (widget) {
        layout->addWidget(widget);
    }
}

QWidget* payColumnBox(QWidget* parent, int spacing, QVBoxLayout*& column)
{
    auto* box = new QWidget(parent);
    column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(spacing);
    return box;
}

} // namespace

PaymentForm::PaymentForm(
    state::ProviderContainer& container, PaymentFlow& flow, bool wide, bool docked, int quickPlace, QWidget* parent)
    : QWidget(parent)
    , m_container(container)
    , m_flow(flow)
    , m_wide(wide)
    , m_docked(docked)
    , m_quickPlace(quickPlace)
{
    setObjectName(wide ? QStringLiteral("pos-pay-wide") : QStringLiteral("pos-pay-narrow"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    column->addWidget(buildHeader());
    addPayPart(column, buildBillChanged());
    if (wide) {
        buildWideColumns(column);
    } else {
        buildNarrowColumn(column);
    }
}

PaymentForm::~PaymentForm() = default;

std::function<void()> PaymentForm::act(FlowStep step)
{
    QPointer<PaymentForm> self(this);
    return [self, step] {
        if (self) {
            (self->m_flow.*step)();
        }
    };
}

// Left, the ways to pay and the notices; right, the details and the confirm button.
void PaymentForm::buildWideColumns(QVBoxLayout* column)
{
    const AppLocalizations texts = ui::catalogueOf(this);
    const ui::TarlexTheme& theme = ui::themeOf(this);
    const bool advanced = m_flow.advanced();
    auto* columns = new QHBoxLayout;
    columns->setSpacing(20);
    auto* left = new QVBoxLayout;
    left->setSpacing(12);
    auto* right = new QVBoxLayout;
    right->setSpacing(12);
    left->addWidget(buildQuickChoices());
    left->addWidget(
        payCaption(texts.posHowToPay(), theme.text().labelLarge.withColor(theme.palette().mutedForeground), this));
    left->addWidget(buildModeTiles());
    if (!advanced) {
        addPayPart(left, buildChoice());
        addPayPart(left, buildStatus());
    }
    left->addWidget(buildOtherToggle());
    if (advanced) {
        addPayPart(left, buildChoice());
        addPayPart(left, buildStatus());
    }
    left->addWidget(buildNotices());
    left->addStretch(1);
    addPayPart(right, buildDetails(false));
    right->addStretch(1);
    right->addWidget(buildConfirm());
    columns->addLayout(left, 11);
    columns->addLayout(right, 9);
    column->addLayout(columns, 1);
}

// One column; on a compact screen the confirm button sits in the dock instead.
void PaymentForm::buildNarrowColumn(QVBoxLayout* column)
{
    const bool advanced = m_flow.advanced();
    column->addWidget(buildQuickChoices());
    column->addWidget(buildModeTiles());
    auto way = [&] {
        addPayPart(column, buildChoice());
        addPayPart(column, buildStatus());
        addPayPart(column, buildDetails(true));
    };
    if (!advanced) {
        way();
    }
    column->addWidget(buildOtherToggle());
    if (advanced) {
        way();
    }
    column->addWidget(buildNotices());
    if (!m_docked) {
        column->addWidget(buildConfirm());
    }
}

QWidget* PaymentForm::buildHeader()
{
    const AppLocalizations texts = ui::catalogueOf(this);
    const ui::TarlexTheme& theme = ui::themeOf(this);
    const PaymentSession& s = m_flow.session();
    const PosSetup& setup = m_flow.request().setup;
    auto* header = new QWidget(this);
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    QLabel* title = ui::plainTextLabel(texts.posPay(), theme.text().titleLarge.withWeight(QFont::Bold), header);
    row->addWidget(title, 1);
    ui::MoneyTextOptions total {
        .minor = s.total(), .currency = setup.currency, .size = m_wide ? ui::MoneySize::total : ui::MoneySize::title
    };
    if (s.secondary() && m_flow.cart()->needsSecondary()) {
        total.approxMinor = setup.secondaryOf(s.total());
        total.approxCurrency = s.secondary();
    }
    auto* money = new ui::MoneyText(total, header);
    money->setObjectName(QStringLiteral("pos-pay-total"));
    row->addWidget(money);
    if (m_wide) {
        QPointer<PaymentForm> self(this);
        auto* close = new ui::AppButton(
            { .label = QString(),
                .onPressed = m_flow.busy() ? std::function<void()> {} : std::function<void()>([self] {
                    if (self) {
                        self->m_flow.close(self->m_flow.result());
                    }
                }),
                .variant = ui::AppButtonVariant::tertiary,
                .icon = kPayCloseIcon },
            header);
        close->setObjectName(QStringLiteral("pos-pay-close"));
        close->setToolTip(texts.commonClose());
        close->setAccessibleName(texts.commonClose());
        row->addWidget(close);
    }
    return header;
}

QWidget* PaymentForm::buildBillChanged()
{
    const std::optional<int64_t> total = m_flow.newTotal();
    if (!total) {
        return nullptr;
    }
    auto* changed = new PosNotice(ui::StatusTone::warn,
        ui::catalogueOf(this).posTablesChanged(ui::defaultMoneyFormat(this, *total, m_flow.request().setup.currency)),
        this);
    changed->setObjectName(QStringLiteral("pos-table-bill-changed"));
    return changed;
}

QWidget* PaymentForm::buildQuickChoices()
{
    const PaymentFlow& flow = m_flow;
    QuickChoicesInput quick;
    quick.creditOn = flow.creditOn();
    quick.cashTotalMinor = flow.session().cashTotalMinor();
    quick.currency = flow.request().setup.currency;
    quick.exactSelected = !flow.advanced() && flow.mode() == PayMode::cash && flow.session().isExactCash();
    quick.creditSelected = !flow.advanced() && flow.mode() == PayMode::debt;
    if (flow.cart()->customer) {
        quick.customerName = flow.cart()->customer->name;
    }
    quick.keyHints = m_wide && ui::windowFormFactor(this) == ui::FormFactor::expanded;
    quick.enabled = !flow.busy() && !flow.cart()->lines.empty();
    quick.compact = !m_wide;
    quick.onExact = act(&PaymentFlow::payExact);
    quick.onCredit = act(&PaymentFlow::payOnCredit);
    return paymentQuickChoices(quick, this);
}

QWidget* PaymentForm::buildModeTiles()
{
    QPointer<PaymentForm> self(this);
    auto choose = [self](PayMode mode) {
        return [self, mode] {
            if (self) {
                self->m_flow.chooseMode(mode);
            }
        };
    };
    const bool open = !m_flow.advanced();
    return payModeTiles(open && m_flow.mode() == PayMode::cash, open && m_flow.mode() == PayMode::electronic,
        choose(PayMode::cash), choose(PayMode::electronic), this);
}

QWidget* PaymentForm::buildOtherToggle()
{
    return payOtherToggle(m_flow.advanced(), act(&PaymentFlow::toggleAdvanced), this);
}

QWidget* PaymentForm::buildConfirm()
{
    return paymentConfirmButton(
        m_flow.busy(), m_flow.canConfirm() ? act(&PaymentFlow::confirm) : std::function<void()> {}, this);
}

QWidget* PaymentForm::buildCreditSection(QWidget* parent)
{
    QPointer<PaymentForm> self(this);
    CreditSectionInput in;
    in.customer = m_flow.cart()->customer;
    in.balanceMinor = m_flow.balance();
    in.currency = m_flow.request().setup.currency;
    in.credit = m_flow.credit();
    in.mayOverride = m_flow.mayOverride();
    in.overrideSet = m_flow.session().creditOverride();
    in.onChooseCustomer = act(&PaymentFlow::chooseCustomer);
    in.onOverride = [self](bool on) {
        if (self) {
            self->m_flow.update([on](const PaymentSession& s) { return s.withCreditOverride(on); });
        }
    };
    return creditSection(in, parent);
}

QWidget* PaymentForm::buildChoice()
{
    if (m_flow.advanced()) {
        return buildAdvancedChoice();
    }
    const std::optional<TenderEntry> active = m_flow.session().active();
    if (m_flow.mode() == PayMode::cash && active && active->isCash()) {
        return givenRow(*active, this);
    }
    return nullptr;
}

// The free split: a chip per method and currency, then a row per tender.
QWidget* PaymentForm::buildAdvancedChoice()
{
    QPointer<PaymentForm> self(this);
    const std::vector<QString> currencies = m_flow.request().setup.cashCurrencies();
    QVBoxLayout* column = nullptr;
    QWidget* box = payColumnBox(this, 8, column);
    const std::shared_ptr<AppClock> clock = m_container.read(appClockProvider);
    column->addWidget(methodChips(
        m_flow.session(), currencies,
        [self, clock](const QString& method, const QString& currency) {
            if (self) {
                self->m_flow.update([&](const PaymentSession& s) { return s.select(*clock, method, currency); });
            }
        },
        !m_wide, m_flow.creditOn(), box));
    column->addWidget(tenderRows(
        m_flow.session(), currencies,
        [self](const QString& id) {
            if (self) {
                self->m_flow.update([id](const PaymentSession& s) { return s.withActive(id); });
            }
        },
        [self](const QString& id) {
            if (self) {
                self->m_flow.update([id](const PaymentSession& s) { return s.remove(id); });
            }
        },
        box));
    return box;
}

QWidget* PaymentForm::buildStatus()
{
    if (!m_flow.advanced() && m_flow.mode() == PayMode::electronic) {
        return nullptr;
    }
    QPointer<PaymentForm> self(this);
    const PaymentSession& s = m_flow.session();
    const bool secondaryChange = s.secondary() && s.canGiveChangeIn(*s.secondary());
    QVBoxLayout* column = nullptr;
    QWidget* box = payColumnBox(this, 8, column);
    column->addWidget(paymentStanding(
        s, secondaryChange,
        [self](const QString& code) {
            if (self) {
                self->m_flow.update([code](const PaymentSession& s) { return s.withChangeCurrency(code); });
            }
        },
        box));
    const Settlement settlement = s.settlement();
    if (m_flow.advanced() && s.onCredit() && settlement.debtMinor > 0) {
        column->addWidget(buildCreditSection(box));
    }
    return box;
}

QWidget* PaymentForm::buildDetails(bool compact)
{
    if (m_flow.typing()) {
        return buildKeypad(compact);
    }
    if (m_flow.advanced()) {
        return nullptr;
    }
    switch (m_flow.mode()) {
    case PayMode::debt:
        return buildCreditSection(this);
    case PayMode::cash:
        return nullptr;
    case PayMode::electronic:
        return buildElectronic();
    }
    return nullptr;
}

// While an amount is typed: the likely notes, then the number pad.
QWidget* PaymentForm::buildKeypad(bool compact)
{
    QPointer<PaymentForm> self(this);
    const PaymentSession& s = m_flow.session();
    QVBoxLayout* column = nullptr;
    QWidget* box = payColumnBox(this, 10, column);
    if (QWidget* quick = quickTenders(
            s,
            [self](int64_t amount) {
                if (self) {
                    self->m_flow.update([amount](const PaymentSession& s) { return s.setAmount(amount); });
                }
            },
            compact, compact && !m_flow.advanced(), box)) {
        column->addWidget(quick);
    } else if (m_quickPlace > 0) {
        auto* place = new QWidget(box);
        place->setObjectName(QStringLiteral("pos-quick-place"));
        place->setFixedHeight(m_quickPlace);
        column->addWidget(place);
    }
    const std::optional<Currency> known = tryGetCurrency(s.active()->currency);
    const bool decimals = known && known->minorUnits > 0;
    // The pad's keys type only while an amount takes them.
    auto typed = [self](SessionChange edit) {
        return [self, edit = std::move(edit)] {
            if (self && self->m_flow.typing()) {
                self->m_flow.update(edit);
            }
        };
    };
    auto* pad
        = new ui::NumPad({ .onKey =
                                 [self](const QString& key) {
                                     if (self && self->m_flow.typing()) {
                                         self->m_flow.update([key](const PaymentSession& s) { return s.input(key); });
                                     }
                                 },
                             .onBackspace = typed([](const PaymentSession& s) { return s.backspace(); }),
                             .onClear = typed([](const PaymentSession& s) { return s.clearActive(); }),
                             .extraKey = decimals ? ui::NumPadExtraKey::decimal : ui::NumPadExtraKey::doubleZero,
                             .keyHeight = compact ? 48 : 56,
                             .enabled = !m_flow.busy() },
            box);
    pad->setObjectName(QStringLiteral("pos-numpad"));
    column->addWidget(pad);
    return box;
}

// An electronic payment: the provider, the question whether the customer paid, and the way
// back without a sale.
QWidget* PaymentForm::buildElectronic()
{
    QPointer<PaymentForm> self(this);
    const AppLocalizations texts = ui::catalogueOf(this);
    QVBoxLayout* column = nullptr;
    QWidget* box = payColumnBox(this, 10, column);
    column->addWidget(providerChoice(
        m_flow.provider(),
        [self](const QString& key) {
            if (self) {
                self->m_flow.chooseProvider(key);
            }
        },
        box));
    column->addWidget(payCaption(texts.posCustomerPaidQuestion(), ui::themeOf(this).text().bodyMedium, box));
    auto* back
        = new ui::AppButton({ .label = texts.posNotPaidBack(),
                                .onPressed = m_flow.busy() ? std::function<void()> {} : std::function<void()>([self] {
                                    if (self) {
                                        self->m_flow.close(std::nullopt);
                                    }
                                }),
                                .variant = ui::AppButtonVariant::secondary,
                                .size = ui::AppButtonSize::pos,
                                .expand = true },
            box);
    back->setObjectName(QStringLiteral("pos-not-paid"));
    column->addWidget(back);
    return box;
}

QWidget* PaymentForm::buildNotices()
{
    const AppLocalizations texts = ui::catalogueOf(this);
    const PaymentFlow& flow = m_flow;
    QVBoxLayout* column = nullptr;
    QWidget* box = payColumnBox(this, 8, column);
    box->setObjectName(QStringLiteral("pos-pay-notices"));
    auto add = [&](ui::StatusTone tone, const QString& text, const char* key) {
        auto* notice = new PosNotice(tone, text, box);
        notice->setObjectName(QString::fromLatin1(key));
        column->addWidget(notice);
    };
    if (flow.session().changeWithoutCash()) {
        add(ui::StatusTone::warn, texts.posChangeNeedsCash(), "pos-notice-change-needs-cash");
    }
    if (flow.scanDropped()) {
        add(ui::StatusTone::warn, texts.posScanIgnoredWhilePaying(), "pos-notice-scan-ignored");
    }
    switch (flow.failure()) {
    case PaymentFailure::none:
        break;
    case PaymentFailure::noRounds:
        add(ui::StatusTone::danger, texts.tablesSettleOnWeb(), "pos-notice-failed");
        break;
    case PaymentFailure::unknownProducts:
        if (!flow.unknownProducts().empty()) {
            const QString language = texts.localeName();
            QStringList names;
            for (const LocalizedText& name : flow.unknownProducts()) {
                names << pickI18n(name, language);
            }
            add(ui::StatusTone::danger, texts.posSaleUnknownProducts(names.join(QStringLiteral(" · "))),
                "pos-notice-failed");
            break;
        }
        [[fallthrough]];
    case PaymentFailure::failed:
        add(ui::StatusTone::danger, texts.posSaleFailed() + QStringLiteral(" — ") + texts.posSaleFailedHint(),
            "pos-notice-failed");
        break;
    }
    if (column->count() == 0) {
        box->hide();
    }
    return box;
}

} // namespace tarlex::pos
