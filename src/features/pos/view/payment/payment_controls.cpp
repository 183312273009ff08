#include "features/pos/view/payment/payment_controls.h"

#include "features/pos/view/payment/payment_control_parts.h"

#include "core/format/number.h"
#include "core/money/currency.h"
#include "core/money/input.h"
#include "core/sale/payment.h"
#include "core/sale/payment_methods.h"
#include "l10n/gen/app_localizations.h"
#include "l10n/labels.h"
#include "ui/catalogue.h"
#include "ui/controls/app_button.h"
#include "ui/controls/ltr_text.h"
#include "ui/controls/money_text.h"
#include "ui/controls/wrap_layout.h"
#include "ui/focus_ring.h"
#include "ui/fonts.h"
#include "ui/kind_look.h"
#include "ui/kit_icons.h"
#include "ui/styled_label.h"
#include "ui/theme_scope.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QRegularExpression>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

namespace tarlex::pos {

namespace {

constexpr char32_t kPayRemoveIcon = 0xE1B2; // x

QColor payAccent(const QWidget* context)
{
    return ui::paletteOf(context).primary;
}

} // namespace

QLabel* payIcon(char32_t icon, int size, const QColor& color, QWidget* parent)
{
    QLabel* label
        = ui::plainTextLabel(ui::iconText(icon), ui::themeOf(parent).text().bodyMedium.withColor(color), parent);
    label->setFont(ui::iconFont(size));
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    return label;
}

QLabel* payText(const QString& text, const ui::TarlexTextStyle& style, QWidget* parent)
{
    QLabel* label = ui::plainTextLabel(text, style, parent);
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    return label;
}

ui::MoneyText* payMoney(int64_t minor, const QString& currency, ui::MoneySize size, ui::MoneyTone tone, QWidget* parent,
    std::optional<QColor> color)
{
    auto* money = new ui::MoneyText(
        { .minor = minor, .currency = currency, .size = size, .tone = tone, .style = { .color = color } }, parent);
    money->setAttribute(Qt::WA_TransparentForMouseEvents);
    return money;
}

const std::vector<QString>& paymentProviders()
{
    static const std::vector<QString> providers = paymentMethodsOffered(PaymentOffer::tillProvider);
    return providers;
}

QString paymentCurrencySymbol(const QString& currency, const QString& localeTag)
{
    QString symbol = narrowCurrencySymbol(currency, localeTag);
    symbol.remove(QChar(0x200F));
    static const QRegularExpression latin(QStringLiteral("[A-Za-z$]"));
    if (latin.match(symbol).hasMatch()) {
        symbol = QChar(0x2066) + symbol + QChar(0x2069);
    }
    return symbol;
}

QString paymentMethodText(const AppLocalizations& texts, const QString& method, const QString& currency,
    bool nameCurrency, const QString& localeTag)
{
    if (method == u"debt") {
        return texts.commonPaymentDebt();
    }
    if (method == u"cash" && nameCurrency) {
        return texts.posCashIn(paymentCurrencySymbol(currency, localeTag));
    }
    return paymentMethodLabel(texts, method);
}

PayTapCard::PayTapCard(Look look, std::function<void()> onTap, QWidget* parent)
    : QAbstractButton(parent)
    , m_look(std::move(look))
{
    setCheckable(false);
    // A card that does something is a Tab stop with the ring every control shows; one that only
    // shows (the given amount) is not.
    setFocusPolicy(onTap ? Qt::StrongFocus : Qt::NoFocus);
    ui::setFocusRingShape(*this, ui::RingBase::rounded(8));
    setCursor(Qt::PointingHandCursor);
    setMinimumHeight(m_look.minHeight);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    if (onTap) {
        connect(this, &QAbstractButton::clicked, this, [onTap = std::move(onTap)] { onTap(); });
    }
}

QSize PayTapCard::sizeHint() const
{
    QSize hint = layout() ? layout()->sizeHint() : QSize(80, m_look.minHeight);
    hint.setHeight(std::max(hint.height(), m_look.minHeight));
    return hint;
}

QSize PayTapCard::minimumSizeHint() const
{
    QSize hint = layout() ? layout()->minimumSize() : QSize(40, m_look.minHeight);
    hint.setHeight(std::max(hint.height(), m_look.minHeight));
    return hint;
}

void PayTapCard::paintEvent(QPaintEvent*)
{
    const ui::TarlexPalette& p = ui::paletteOf(this);
    const QColor accent = m_look.accent.value_or(p.primary);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool strong = m_look.selected;
    const double width = strong ? 2.0 : 1.0;
    const QRectF box = QRectF(rect()).adjusted(width / 2, width / 2, -width / 2, -width / 2);
    QPainterPath shape;
    shape.addRoundedRect(box, 8, 8);
    QColor fill = p.card;
    if (m_look.selected || m_look.used) {
        fill = p.tint(accent, m_look.tint);
    } else if (isDown() || underMouse()) {
        fill = p.tint(p.foreground, 0.05);
    }
    painter.fillPath(shape, fill);
    QColor border = p.border;
    if (strong) {
        border = accent;
    } else if (m_look.halfBorder) {
        border = ui::withAlpha(accent, 0.5);
    }
    painter.setPen(QPen(border, width));
    painter.drawPath(shape);
}

PayBox::PayBox(QColor background, QWidget* parent)
    : QWidget(parent)
    , m_background(std::move(background))
{
    setMinimumHeight(56);
}

void PayBox::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), 8, 8);
    painter.fillPath(shape, m_background);
}

namespace {

// Icon and one-line label in a card; centred when it fills its room.
PayTapCard* payChip(char32_t icon, const QString& label, PayTapCard::Look look, bool centred,
    std::function<void()> onTap, QWidget* parent)
{
    auto* card = new PayTapCard(look, std::move(onTap), parent);
    const ui::TarlexTheme& theme = ui::themeOf(parent);
    const QColor content
        = (look.selected || look.used) ? look.accent.value_or(payAccent(parent)) : theme.palette().cardForeground;
    auto* row = new QHBoxLayout(card);
    row->setContentsMargins(12, 8, 12, 8);
    row->setSpacing(8);
    if (centred) {
        row->addStretch(1);
    }
    row->addWidget(payIcon(icon, 18, content, card));
    QLabel* text = payText(label, theme.text().bodyMedium.withSize(15).withColor(content), card);
    text->setTextFormat(Qt::PlainText);
    row->addWidget(text, centred ? 0 : 1);
    if (centred) {
        row->addStretch(1);
    }
    card->setAccessibleName(label);
    return card;
}

} // namespace

QWidget* payModeTiles(bool cashSelected, bool electronicSelected, std::function<void()> onCash,
    std::function<void()> onElectronic, QWidget* parent)
{
    const AppLocalizations texts = ui::catalogueOf(parent);
    auto* tiles = new QWidget(parent);
    auto* row = new QHBoxLayout(tiles);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    PayTapCard* cash = payChip(ui::icons::banknote.codePoint, paymentMethodLabel(texts, QStringLiteral("cash")),
        { .selected = cashSelected, .minHeight = 48 }, true, std::move(onCash), tiles);
    cash->setObjectName(QStringLiteral("pos-mode-cash"));
    PayTapCard* electronic = payChip(ui::icons::wallet.codePoint, texts.posElectronic(),
        { .selected = electronicSelected, .minHeight = 48 }, true, std::move(onElectronic), tiles);
    electronic->setObjectName(QStringLiteral("pos-mode-electronic"));
    row->addWidget(cash, 1);
    row->addWidget(electronic, 1);
    return tiles;
}

QWidget* payOtherToggle(bool expanded, std::function<void()> onTap, QWidget* parent)
{
    const AppLocalizations texts = ui::catalogueOf(parent);
    const ui::TarlexTheme& theme = ui::themeOf(parent);
    auto* button = new PayTapCard({ .minHeight = 48, .tint = 0 }, std::move(onTap), parent);
    button->setObjectName(QStringLiteral("pos-pay-other"));
    auto* row = new QHBoxLayout(button);
    row->setContentsMargins(12, 0, 12, 0);
    row->setSpacing(8);
    row->addWidget(payIcon(expanded ? ui::icons::chevronUp.codePoint : ui::icons::chevronDown.codePoint, 18,
        theme.palette().mutedForeground, button));
    row->addWidget(payText(texts.posPayOther(), theme.text().bodyMedium, button), 1);
    button->setAccessibleName(texts.posPayOther());
    button->setProperty("expanded", expanded);
    return button;
}

QWidget* paymentQuickChoices(const QuickChoicesInput& in, QWidget* parent)
{
    const AppLocalizations texts = ui::catalogueOf(parent);
    const ui::TarlexTheme& theme = ui::themeOf(parent);
    const ui::TarlexPalette& p = theme.palette();
    auto* choices = new QWidget(parent);
    auto* row = new QHBoxLayout(choices);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    auto choice = [&](const QString& key, char32_t icon, const QString& title, QWidget* second, const QString& hint,
                      bool selected, std::optional<QColor> accent, std::function<void()> action) {
        auto* card = new PayTapCard({ .selected = selected, .accent = accent, .minHeight = in.compact ? 56 : 64 },
            in.enabled ? std::move(action) : std::function<void()> {}, choices);
        card->setObjectName(key);
        card->setEnabled(in.enabled);
        auto* line = new QHBoxLayout(card);
        line->setContentsMargins(12, 8, 12, 8);
        line->setSpacing(10);
        line->addWidget(payIcon(icon, 20, accent.value_or(p.primary), card));
        auto* column = new QVBoxLayout;
        column->setSpacing(2);
        column->addWidget(
            payText(title, theme.text().titleSmall.withSize(in.compact ? 15 : 16).withWeight(QFont::DemiBold), card));
        if (second) {
            second->setParent(card);
            second->setAttribute(Qt::WA_TransparentForMouseEvents);
            column->addWidget(second);
        }
        line->addLayout(column, 1);
        if (in.keyHints && !hint.isEmpty()) {
            QLabel* cap = payText(hint, theme.text().labelSmall.withColor(p.mutedForeground), card);
            cap->setObjectName(key + QStringLiteral("-hint"));
            line->addWidget(cap);
        }
        card->setAccessibleName(title);
        row->addWidget(card, 1);
    };
    choice(QStringLiteral("pos-pay-exact"), ui::icons::banknote.codePoint, texts.posPayExact(),
        payMoney(in.cashTotalMinor, in.currency, ui::MoneySize::small, ui::MoneyTone::muted, nullptr),
        QStringLiteral("F8"), in.exactSelected, std::nullopt, in.onExact);
    if (in.creditOn) {
        QWidget* second = nullptr;
        if (in.customerName) {
            second = payText(*in.customerName, theme.text().bodySmall.withColor(p.warningForeground), nullptr);
        } else if (!in.creditSelected) {
            second = payText(texts.posChooseCustomer(), theme.text().bodySmall.withColor(p.mutedForeground), nullptr);
        }
        choice(QStringLiteral("pos-pay-credit"), ui::icons::bookOpen.codePoint, texts.commonPaymentDebt(), second,
            QStringLiteral("Ctrl+D"), in.creditSelected, p.warning, in.onCredit);
    }
    return choices;
}

std::vector<int64_t> quickTenderAmounts(const PaymentSession& session, bool leaveOutExact)
{
    const std::optional<TenderEntry> active = session.active();
    if (!active || !active->isCash()) {
        return {};
    }
    const int64_t needed = session.neededFrom(*active);
    if (needed <= 0) {
        return {};
    }
    std::vector<int64_t> amounts;
    if (!leaveOutExact) {
        amounts.push_back(needed);
    }
    for (const int64_t amount : ::tarlex::quickTenders(needed, active->currency)) {
        if (amount > needed && std::find(amounts.begin(), amounts.end(), amount) == amounts.end()) {
            amounts.push_back(amount);
        }
    }
    if (amounts.size() > 5) {
        amounts.resize(5);
    }
    return amounts;
}

QWidget* quickTenders(const PaymentSession& session, std::function<void(int64_t)> onPick, bool compact,
    bool leaveOutExact, QWidget* parent)
{
    const std::vector<int64_t> amounts = quickTenderAmounts(session, leaveOutExact);
    if (amounts.empty()) {
        return nullptr;
    }
    const AppLocalizations texts = ui::catalogueOf(parent);
    const TenderEntry active = *session.active();
    const int64_t needed = session.neededFrom(active);
    const int64_t typed = PaymentSession::amountOf(active);
    auto* box = new QWidget(parent);
    box->setObjectName(QStringLiteral("pos-quick-tenders"));
    auto* flow = new ui::WrapLayout(box, 8, 8, Qt::AlignLeading);
    for (size_t i = 0; i < amounts.size(); ++i) {
        const int64_t amount = amounts[i];
        QString label = ui::defaultMoneyFormat(parent, amount, active.currency);
        if (i == 0 && amount == needed && !leaveOutExact) {
            label = texts.posExact() + QStringLiteral(" · ") + label;
        }
        auto* button = new PayTapCard(
            { .used = amount == typed, .minHeight = 48 }, [onPick, amount] { onPick(amount); }, box);
        button->setObjectName(QStringLiteral("pos-quick-tender-%1").arg(amount));
        auto* line = new QHBoxLayout(button);
        line->setContentsMargins(14, 0, 14, 0);
        line->addWidget(payText(label, ui::themeOf(parent).text().bodyMedium, button));
        button->setAccessibleName(label);
        flow->addWidget(button);
    }
    if (compact) {
        box->setMaximumHeight(48);
    }
    return box;
}

QWidget* providerChoice(const QString& chosen, std::function<void(const QString&)> onChoose, QWidget* parent)
{
    const AppLocalizations texts = ui::catalogueOf(parent);
    auto* grid = new QWidget(parent);
    auto* column = new QVBoxLayout(grid);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    const std::vector<QString>& keys = paymentProviders();
    for (size_t i = 0; i < keys.size(); i += 2) {
        auto* row = new QHBoxLayout;
        row->setSpacing(8);
        for (size_t j = i; j < std::min(keys.size(), i + 2); ++j) {
            const QString key = keys[j];
            const bool mine = key == chosen;
            PayTapCard* chip = payChip(
                ui::paymentMethodGlyph(key), paymentMethodLabel(texts, key),
                { .selected = mine, .used = mine, .tint = 0.18 }, true, [onChoose, key] { onChoose(key); }, grid);
            chip->setObjectName(QStringLiteral("pos-provider-") + key);
            row->addWidget(chip, 1);
        }
        column->addLayout(row);
    }
    return grid;
}

QWidget* methodChips(const PaymentSession& session, const std::vector<QString>& cashCurrencies,
    std::function<void(const QString&, const QString&)> onSelect, bool compact, bool creditOn, QWidget* parent)
{
    const AppLocalizations texts = ui::catalogueOf(parent);
    const QString tag = ui::moneyLocaleTag(parent);
    const bool nameCurrency = cashCurrencies.size() > 1;
    std::vector<std::pair<QString, QString>> chips;
    for (const QString& currency : cashCurrencies) {
        chips.emplace_back(QStringLiteral("cash"), currency);
    }
    for (const QString& provider : paymentProviders()) {
        chips.emplace_back(provider, session.currency());
    }
    if (creditOn) {
        chips.emplace_back(QStringLiteral("debt"), session.currency());
    }
    const std::optional<TenderEntry> active = session.active();
    auto matches = [](const TenderEntry& t, const QString& method, const QString& currency) {
        return t.method == method && (method == u"debt" || t.currency == currency);
    };
    auto* box = new QWidget(parent);
    box->setObjectName(QStringLiteral("pos-method-chips"));
    QLayout* layout = nullptr;
    if (compact) {
        auto* row = new QHBoxLayout(box);
        row->setSpacing(8);
        layout = row;
    } else {
        layout = new ui::WrapLayout(box, 8, 8, Qt::AlignLeading);
    }
    layout->setContentsMargins(0, 0, 0, 0);
    for (const auto& [method, currency] : chips) {
        const bool used = std::any_of(session.tenders().begin(), session.tenders().end(),
            [&](const TenderEntry& t) { return matches(t, method, currency); });
        const bool isActive = active && matches(*active, method, currency);
        PayTapCard* chip = payChip(
            ui::paymentMethodGlyph(method), paymentMethodText(texts, method, currency, nameCurrency, tag),
            { .selected = isActive, .used = used, .halfBorder = used, .tint = 0.18 }, false,
            [onSelect, method, currency] { onSelect(method, currency); }, box);
        chip->setObjectName(QStringLiteral("pos-method-%1-%2").arg(method, currency));
        layout->addWidget(chip);
    }
    return box;
}

QWidget* tenderAmountText(const TenderEntry& tender, QWidget* parent)
{
    const ui::TarlexTheme& theme = ui::themeOf(parent);
    if (tender.input.isEmpty() || tender.input.endsWith(QLatin1Char('.'))) {
        const bool empty = tender.input.isEmpty();
        auto* text = new ui::LtrText(empty ? QStringLiteral("0") : tender.input,
            { .style = theme.text()
                           .headlineSmall.withSize(24)
                           .withWeight(QFont::Bold)
                           .withColor(empty ? theme.palette().mutedForeground : theme.palette().foreground) },
            parent);
        text->setObjectName(QStringLiteral("pos-tender-amount"));
        text->setAttribute(Qt::WA_TransparentForMouseEvents);
        return text;
    }
    ui::MoneyText* money = payMoney(moneyInputToMinor(tender.input, tender.currency), tender.currency,
        ui::MoneySize::title, ui::MoneyTone::normal, parent);
    money->setObjectName(QStringLiteral("pos-tender-amount"));
    return money;
}

QWidget* tenderRows(const PaymentSession& session, const std::vector<QString>& cashCurrencies,
    std::function<void(const QString&)> onActivate, std::function<void(const QString&)> onRemove, QWidget* parent)
{
    const AppLocalizations texts = ui::catalogueOf(parent);
    const ui::TarlexTheme& theme = ui::themeOf(parent);
    const QString tag = ui::moneyLocaleTag(parent);
    const bool nameCurrency = cashCurrencies.size() > 1;
    const Settlement settlement = session.settlement();
    auto* box = new QWidget(parent);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    for (const TenderEntry& tender : session.tenders()) {
        const QString id = tender.id;
        auto* row = new PayTapCard(
            { .selected = session.activeId() == tender.id, .minHeight = 56, .tint = 0 },
            [onActivate, id] { onActivate(id); }, box);
        row->setObjectName(QStringLiteral("pos-tender-") + tender.method + QLatin1Char('-') + tender.currency);
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(12, 6, 6, 6);
        line->setSpacing(10);
        line->addWidget(payIcon(ui::paymentMethodGlyph(tender.method), 18, theme.palette().mutedForeground, row));
        auto* labels = new QVBoxLayout;
        labels->setSpacing(2);
        labels->addWidget(payText(
            paymentMethodText(texts, tender.method, tender.currency, nameCurrency, tag), theme.text().bodyMedium, row));
        const int64_t typed = PaymentSession::amountOf(tender);
        if (!tender.isDebt() && tender.currency != session.currency() && typed > 0) {
            // The tender's worth as the settlement counts it: alone, as cash, against nothing.
            const int64_t base
                = settle(0, { Tender { QStringLiteral("cash"), tender.currency, typed } }, session.context())
                      .plan.paidMinor;
            QLabel* equals = payText(texts.posEquals(ui::defaultMoneyFormat(parent, base, session.currency())),
                theme.text().bodySmall.withColor(theme.palette().mutedForeground), row);
            equals->setObjectName(QStringLiteral("pos-tender-equals"));
            labels->addWidget(equals);
        }
        line->addLayout(labels, 1);
        if (tender.isDebt()) {
            line->addWidget(payMoney(settlement.debtMinor, session.currency(), ui::MoneySize::title,
                settlement.debtMinor > 0 ? ui::MoneyTone::negative : ui::MoneyTone::muted, row));
        } else {
            line->addWidget(tenderAmountText(tender, row));
        }
        auto* remove = new ui::AppButton({ .label = QString(),
                                             .onPressed = [onRemove, id] { onRemove(id); },
                                             .variant = ui::AppButtonVariant::tertiary,
                                             .icon = kPayRemoveIcon },
            row);
        remove->setObjectName(QStringLiteral("pos-tender-remove"));
        remove->setToolTip(texts.posRemovePayment());
        remove->setAccessibleName(texts.posRemovePayment());
        line->addWidget(remove);
        column->addWidget(row);
    }
    if (session.tenders().size() == 1) {
        // The second tender's row has its place from the start: adding it moves neither the
        // pad nor "Complete" away from the pointer on its way there.
        auto* place = new QWidget(box);
        place->setObjectName(QStringLiteral("pos-tender-place"));
        place->setFixedHeight(column->itemAt(0)->widget()->sizeHint().height());
        column->addWidget(place);
    }
    return box;
}

QWidget* givenRow(const TenderEntry& tender, QWidget* parent)
{
    const AppLocalizations texts = ui::catalogueOf(parent);
    const ui::TarlexTheme& theme = ui::themeOf(parent);
    auto* row = new PayTapCard({ .selected = true, .minHeight = 56, .tint = 0 }, {}, parent);
    row->setObjectName(QStringLiteral("pos-given"));
    row->setCursor(Qt::ArrowCursor);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(12, 6, 12, 6);
    line->setSpacing(10);
    line->addWidget(payIcon(ui::icons::banknote.codePoint, 18, theme.palette().mutedForeground, row));
    line->addWidget(payText(texts.posGiven(), theme.text().bodyMedium, row), 1);
    line->addWidget(tenderAmountText(tender, row));
    row->setAccessibleName(texts.posGiven());
    return row;
}

} // namespace tarlex::pos
