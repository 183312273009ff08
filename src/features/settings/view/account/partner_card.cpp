/*
 * Shows one of several small views in a card, chosen from two provider values, and holds the sheet
 * that sends a partner code. Visibility comes first: while it is true, a second subscriber follows
 * the partner itself, and partnerChanged() turns the current value into a shape string plus a
 * widget for setContent(). The shape is the card's memory of what is on screen, so a notification
 * that changes nothing leaves the widgets alone. A saved code is not written into the card;
 * enterCode() invalidates the provider and the card redraws from what is loaded next.
 */
#include "features/settings/view/account/partner_card.h"

#include "app_state/session/app_session.h"
#include "core/state/provider_container.h"
#include "data/cloud/device_api.h"
#include "features/customers/face/customer_links.h"
#include "features/customers/state/accounts_features.h"
#include "features/onboarding/state/signup_checks.h"
#include "features/settings/view/account/account_parts.h"
#include "l10n/gen/app_localizations.h"
#include "platform/store_rules.h"
#include "services/account/account_partner.h"
#include "services/account/account_texts.h"
#include "ui/body_swap.h"
#include "ui/catalogue.h"
#include "ui/controls/app_button.h"
#include "ui/controls/avatar.h"
#include "ui/controls/notices.h"
#include "ui/controls/section_card.h"
#include "ui/controls/text_field.h"
#include "ui/fonts.h"
#include "ui/forms/unsaved_input.h"
#include "ui/icons.h"
#include "ui/kit_icons.h"
#include "ui/motion.h"
#include "ui/provider_subscriber.h"
#include "ui/styled_label.h"
#include "ui/tarlex_theme.h"
#include "ui/theme_scope.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>
#include <QVBoxLayout>

#include <chrono>

namespace tarlex::settings_account {

namespace {

// The skeleton, the round icons and the avatar share this size, so the leading element keeps its
// place when one view gives way to another.
constexpr int kPartnerAvatar = 44;
constexpr int kPartnerCodeMaxLength = 16;

// The placeholder while the partner loads for the first time: a circle and two bars.
class PartnerSkeleton final : public QWidget {
public:
    explicit PartnerSkeleton(QWidget* parent)
        : QWidget(parent)
    {
        setObjectName(QStringLiteral("partner-card-loading"));
        // The skeleton has no text of its own, so the loading state reaches assistive technology
        // through this name.
        setAccessibleName(ui::catalogueOf(parent).commonLoading());
        setFixedHeight(kPartnerAvatar);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(ui::paletteOf(this).muted);
        const bool rtl = layoutDirection() == Qt::RightToLeft;
        // Takes x from the leading edge and mirrors it for right-to-left, because QPainter does
        // not follow the layout direction by itself. With a widget 300 wide, the circle at 0 lands
        // at 300 - 0 - 44 = 256, and the 140 wide bar at 56 lands at 300 - 56 - 140 = 104.
        const auto place = [&](int x, int width) { return rtl ? this->width() - x - width : x; };
        painter.drawEllipse(QRectF(place(0, kPartnerAvatar), 0, kPartnerAvatar, kPartnerAvatar));
        // Both bars start 12 pixels after the circle, as the texts do in partnerRow(). They cover
        // 8 to 20 and 26 to 38, which leaves 6 pixels below within the height of 44.
        painter.drawRoundedRect(QRectF(place(kPartnerAvatar + 12, 140), 8, 140, 12), 6, 6);
        painter.drawRoundedRect(QRectF(place(kPartnerAvatar + 12, 200), 26, 200, 12), 6, 6);
    }
};

QLabel* partnerLabel(const QString& text, const ui::TarlexTextStyle& style, QWidget* parent)
{
    QLabel* label = ui::plainTextLabel(text, style, parent);
    label->setWordWrap(true);
    return label;
}

// A round icon as the leading element of a row.
QLabel* partnerRoundIcon(char32_t glyph, QWidget* parent)
{
    const ui::TarlexPalette& palette = ui::paletteOf(parent);
    QLabel* icon = ui::plainTextLabel(ui::iconText(glyph), ui::themeOf(parent).text().bodyMedium, parent);
    icon->setFont(ui::iconFont(22));
    icon->setAlignment(Qt::AlignCenter);
    icon->setFixedSize(kPartnerAvatar, kPartnerAvatar);
    // Half of 44 is a radius of 22, which turns the square label into a circle. The size is fixed
    // above; a label that could grow would lose that form.
    icon->setStyleSheet(QStringLiteral("QLabel { background: %1; color: %2; border-radius: %3px; }")
                            .arg(palette.muted.name(), palette.mutedForeground.name())
                            .arg(kPartnerAvatar / 2));
    return icon;
}

// The layout comes back through the reference, so a caller passes a null pointer and then adds its
// widgets to it. The returned widget belongs to the parent, and children meant for the column
// should be created with that widget as their parent.
QWidget* partnerColumn(QWidget* parent, QVBoxLayout*& layout, int spacing)
{
    auto* widget = new QWidget(parent);
    layout = new QVBoxLayout(widget);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    return widget;
}

// Prefers the exception that made the provider fail, since partnerUnreachable() tells failures
// apart by their type. Without a cause the provider error itself is wrapped, so the result is not
// null.
std::exception_ptr partnerCause(const state::ProviderError& error)
{
    return error.cause() ? error.cause() : std::make_exception_ptr(error);
}

// An exception_ptr can be inspected only by throwing it again, so the type is found through the
// catch clauses. Network and timeout failures give true; other kinds, other exception types and a
// null pointer give false, and nothing escapes to the caller.
bool partnerUnreachable(std::exception_ptr error)
{
    try {
        if (error)
            std::rethrow_exception(error);
    } catch (const DeviceApiException& failure) {
        return failure.kind() == DeviceApiErrorKind::network || failure.kind() == DeviceApiErrorKind::timeout;
    } catch (...) {
    }
    return false;
}

// The phone's digits alone, for the chat address.
QString phoneDigitsOf(const QString& phone)
{
    // Keeps ASCII digits and drops the rest, including the plus sign and digits of other scripts:
    // "+49 170-12" becomes "4917012".
    QString digits;
    for (const QChar c : phone)
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            digits.append(c);
    return digits;
}

} // namespace

// The fields are added in reading order, between the hint and the error note. Validation in the
// fields covers only what can be known here; whether the code exists is learned from the answer,
// and errorText() words that case.
PartnerCodeSheet::PartnerCodeSheet(state::ProviderContainer& container, ui::AdaptiveSheet& sheet, QWidget* parent)
    : AccountSheetBody(container, sheet, parent)
{
    setObjectName(QStringLiteral("partner-sheet"));
    const AppLocalizations l = ui::catalogueOf(parent);
    const ui::TarlexTheme& theme = ui::themeOf(parent);
    column()->addWidget(partnerLabel(
        l.partnerCardSheetHint(), theme.text().bodySmall.withColor(theme.palette().mutedForeground), this));
    auto* filter = new onboarding::ReferralCodeFilter(this);
    m_code = new ui::KTextField({ .label = l.signupExtraReferralCode(),
                                    .hint = QStringLiteral("KX7-P4Q"),
                                    .helperText = l.signupExtraReferralHelp(),
                                    .validator = [this](const QString& text) -> std::optional<QString> {
                                        // A code of blanks alone counts as missing, in line with
                                        // send(), which trims the text before sending it.
                                        if (text.trimmed().isEmpty())
                                            return ui::catalogueOf(this).partnerCardCodeRequired();
                                        return std::nullopt;
                                    },
                                    .textInputAction = ui::TextInputAction::next,
                                    .inputFilter = filter,
                                    .ltr = true,
                                    .autofocus = true,
                                    .maxLength = kPartnerCodeMaxLength },
        this);
    m_code->setObjectName(QStringLiteral("partner-code"));
    column()->addWidget(m_code);
    // The reveal button is made before the field because it is handed over as the field's suffix.
    QToolButton* reveal = secrets()->makeReveal(QStringLiteral("partner-password-reveal"), this);
    m_password
        = new ui::KTextField({ .label = l.partnerCardSheetPassword(),
                                 .validator = [this](const QString& text) { return accountPasswordError(this, text); },
                                 .onSubmitted = [this](const QString&) { submit(); },
                                 .textInputAction = ui::TextInputAction::done,
                                 .keyboardType = ui::KeyboardType::visiblePassword,
                                 .autofillHints = { QStringLiteral("password") },
                                 .obscureText = true,
                                 .ltr = true,
                                 .suffix = reveal },
            this);
    m_password->setObjectName(QStringLiteral("partner-password"));
    secrets()->add(m_password);
    column()->addWidget(m_password);
    addErrorNote(QStringLiteral("partner-sheet-error"));
    // The two fields are judged differently: blanks in the code field do not count as input, while
    // a single blank in the password field does, because a password is taken exactly as typed.
    ui::declareUnsavedInput(*this, ui::unsaved_input::partnerCode,
        [this] { return !m_code->text().trimmed().isEmpty() || !m_password->text().isEmpty(); });
}

bool PartnerCodeSheet::validateFields()
{
    // Both fields are validated before the results are joined. With the calls inside the &&
    // expression, a bad code would skip the password and its message would appear only on the next
    // attempt.
    const bool code = m_code->validate();
    const bool password = m_password->validate();
    return code && password;
}

// Returns false when nobody is signed in; in that case nothing is sent and done is not called.
// With true, done follows with the answer: a null pointer for success, or the failure as an
// exception for errorText().
bool PartnerCodeSheet::send(std::function<void(std::exception_ptr)> done)
{
    const std::optional<app_state::SessionUser> user = m_container.read(app_state::sessionProvider).user;
    if (!user)
        return false;
    // The code goes out trimmed and the password untouched. The partner inside a successful answer
    // is not used here, since the card loads it again through its provider.
    m_container.read(deviceApiProvider)
        ->setAccountPartner(user->userId, m_code->text().trimmed(), m_password->text(),
            [done = std::move(done)](const DeviceApiAnswer<std::optional<PartnerInfo>>& answer) {
                if (const auto* failure = std::get_if<DeviceApiException>(&answer))
                    done(std::make_exception_ptr(*failure));
                else
                    done(nullptr);
            });
    return true;
}

// Rethrows to reach the failure's type, as partnerUnreachable() does. Codes that concern the
// partner get their own texts; a null pointer, another exception, a missing code or an unlisted
// one all fall through to the account error text at the end.
QString PartnerCodeSheet::errorText(std::exception_ptr error) const
{
    const AppLocalizations l = ui::catalogueOf(this);
    try {
        if (error)
            std::rethrow_exception(error);
    } catch (const DeviceApiException& failure) {
        const QString code = failure.error().value_or(QString());
        if (code == QLatin1String("referral_unknown"))
            return l.signupExtraReferralUnknown();
        if (code == QLatin1String("partner_already_set"))
            return l.partnerCardAlreadySet();
        // Two different refusals share one text.
        if (code == QLatin1String("role_not_allowed") || code == QLatin1String("other_organization"))
            return l.partnerCardOwnerOnly();
    } catch (...) {
    }
    return accountErrorText(l, error);
}

void showPartnerCodeSheet(const QWidget* context, SheetDone done)
{
    const AppLocalizations l = ui::catalogueOf(context);
    // The body is made by the factory from the container and sheet passed to it, so the lambda
    // captures nothing and does not depend on the context widget living on.
    showAccountSheet(context,
        { .title = l.partnerCardSheetTitle(),
            .primaryLabel = l.partnerCardSheetSave(),
            .primaryKey = QStringLiteral("partner-sheet-save"),
            .make = [](state::ProviderContainer& container, ui::AdaptiveSheet& sheet, QWidget& parent)
                -> AccountSheetBody* { return new PartnerCodeSheet(container, sheet, &parent); } },
        std::move(done));
}

// m_body and its layout must exist before visibilityChanged() runs, as setContent() adds the views
// there. The direct call at the end draws the first state instead of waiting for a change, and it
// is also what creates the partner subscriber when the card may be seen.
PartnerCard::PartnerCard(state::ProviderContainer& container, QWidget* parent)
    : QWidget(parent)
    , m_container(container)
{
    setObjectName(QStringLiteral("partner-card"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_body = new QWidget(this);
    auto* bodyLayout = new QVBoxLayout(m_body);
    bodyLayout->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(new ui::SectionCard({ .title = ui::catalogueOf(parent).partnerCardTitle() }, m_body, this));
    m_visibility = new ui::ProviderSubscriber(
        container, [this] { visibilityChanged(); }, this);
    m_visibility->watch(partnerCardVisibleProvider);
    visibilityChanged();
}

PartnerCard::~PartnerCard() = default;

// Gives the part of the shape before the first colon: "error:offline" becomes "error", and
// "empty", having no colon, is returned whole. A colon inside a partner's name does no harm,
// because the one after "partner" comes first.
QString PartnerCard::shown() const
{
    const int colon = m_shape.indexOf(QLatin1Char(':'));
    return colon < 0 ? m_shape : m_shape.left(colon);
}

// Runs once from the constructor and again on each visibility notification, so it has to cope with
// a state it has already set up.
void PartnerCard::visibilityChanged()
{
    const bool visible = m_container.read(partnerCardVisibleProvider);
    if (!visible) {
        // Nothing is asked for a member who does not see the card.
        delete m_partner.data();
        // The deletion has cleared the QPointer, so partnerChanged() now returns at once and a
        // later showing makes a new subscriber. Resetting the shape matters as well: the next view
        // then differs from it and gets built.
        setContent(nullptr, QStringLiteral("hidden"));
        setVisible(false);
        return;
    }
    // The card is made visible before its content is chosen, because setContent() fades only when
    // isVisible() is true.
    setVisible(true);
    // A repeated notification keeps the existing subscriber; a second one would run
    // partnerChanged() twice for each change.
    if (!m_partner) {
        m_partner = new ui::ProviderSubscriber(
            m_container, [this] { partnerChanged(); }, this);
        m_partner->watch(accountPartnerProvider);
    }
    partnerChanged();
}

void PartnerCard::partnerChanged()
{
    // While the card is hidden there is no subscriber, and leaving here keeps the partner provider
    // unread.
    if (!m_partner)
        return;
    const AppLocalizations l = ui::catalogueOf(this);
    const ui::TarlexTheme& theme = ui::themeOf(this);
    const state::AsyncValue<AccountPartner> value = m_container.read(accountPartnerProvider);
    // A value at hand stays on screen through a reload and a failed one.
    if (const AccountPartner* partner = value.valueOrNull()) {
        if (partner->partner) {
            // The store rules belong in the shape because partnerRow() leaves out the buttons
            // under them. Everything the row displays has to be part of this string; a field
            // missing from it could change without the row being redrawn.
            const bool storeRules = m_container.read(platform::appStoreRulesProvider);
            const QString shape = QStringLiteral("partner:%1|%2|%3")
                                      .arg(partner->partner->name, partner->partner->phoneE164.value_or(QString()))
                                      .arg(storeRules);
            if (shape != m_shape)
                setContent(partnerRow(*partner->partner, m_body), shape);
            return;
        }
        // Reached only without a partner, so an existing partner is shown whatever canSet says.
        if (!partner->canSet) {
            if (m_shape == QLatin1String("support"))
                return;
            auto* row = new QWidget(m_body);
            row->setObjectName(QStringLiteral("partner-card-support"));
            auto* line = new QHBoxLayout(row);
            line->setContentsMargins(0, 0, 0, 0);
            line->setSpacing(12);
            line->addWidget(partnerRoundIcon(ui::icons::phone.codePoint, row));
            QVBoxLayout* texts = nullptr;
            QWidget* textColumn = partnerColumn(row, texts, 2);
            texts->addWidget(
                partnerLabel(l.partnerCardSupport(), theme.text().bodyMedium.withWeight(QFont::Medium), textColumn));
            texts->addWidget(partnerLabel(l.partnerCardSupportHint(),
                theme.text().bodySmall.withColor(theme.palette().mutedForeground), textColumn));
            line->addWidget(textColumn, 1);
            setContent(row, QStringLiteral("support"));
            return;
        }
        if (m_shape == QLatin1String("empty"))
            return;
        QVBoxLayout* rows = nullptr;
        QWidget* empty = partnerColumn(m_body, rows, 12);
        empty->setObjectName(QStringLiteral("partner-card-empty"));
        rows->addWidget(partnerLabel(l.partnerCardEmpty(), theme.text().bodyMedium, empty));
        QPointer<PartnerCard> self(this);
        auto* enter = new ui::AppButton({ .label = l.partnerCardEnter(),
                                            .onPressed =
                                                [self] {
                                                    if (self)
                                                        self->enterCode();
                                                },
                                            .variant = ui::AppButtonVariant::secondary },
            empty);
        enter->setObjectName(QStringLiteral("partner-enter-code"));
        rows->addWidget(enter, 0, Qt::AlignLeading);
        setContent(empty, QStringLiteral("empty"));
        return;
    }
    // There is no value at this point. A state that is neither loading nor failed is drawn as
    // loading too, which guarantees an error to dereference below.
    if (value.isLoading() || !value.error()) {
        if (m_shape != QLatin1String("loading"))
            setContent(new PartnerSkeleton(m_body), QStringLiteral("loading"));
        return;
    }
    const bool offline = partnerUnreachable(partnerCause(*value.error()));
    // The reason is part of the shape: going from offline to another failure redraws the box,
    // while the same failure twice leaves it as it is. shown() reports "error" for both.
    const QString shape = offline ? QStringLiteral("error:offline") : QStringLiteral("error:failed");
    if (shape == m_shape)
        return;
    auto* box = new QWidget(m_body);
    box->setObjectName(QStringLiteral("partner-card-error"));
    auto* line = new QHBoxLayout(box);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(12);
    line->addWidget(partnerRoundIcon(offline ? ui::icons::wifiOff.codePoint : ui::icons::circleAlert.codePoint, box));
    QLabel* text = partnerLabel(offline ? l.partnerCardOffline() : l.partnerCardFailed(),
        theme.text().bodyMedium.withColor(theme.palette().mutedForeground), box);
    text->setObjectName(QStringLiteral("partner-card-error-text"));
    line->addWidget(text, 1);
    // The handler needs only the container, so it captures that and not the card. The container
    // must outlive the card in any case, since m_container is a reference.
    state::ProviderContainer* container = &m_container;
    auto* retry = new ui::AppButton({ .label = l.partnerCardRetry(),
                                        .onPressed = [container] { container->invalidate(accountPartnerProvider); },
                                        .variant = ui::AppButtonVariant::secondary,
                                        .icon = ui::icons::refresh.codePoint },
        box);
    retry->setObjectName(QStringLiteral("partner-card-retry"));
    line->addWidget(retry, 0, Qt::AlignVCenter);
    setContent(box, shape);
}

QWidget* PartnerCard::partnerRow(const PartnerInfo& partner, QWidget* parent)
{
    const AppLocalizations l = ui::catalogueOf(parent);
    const ui::TarlexTheme& theme = ui::themeOf(parent);
    const bool storeRules = m_container.read(platform::appStoreRulesProvider);
    QVBoxLayout* rows = nullptr;
    QWidget* set = partnerColumn(parent, rows, 12);
    set->setObjectName(QStringLiteral("partner-card-set"));
    // The row layout has no parent yet; addLayout() below hands it to the column, and the same
    // goes for the buttons.
    auto* line = new QHBoxLayout;
    line->setSpacing(12);
    line->addWidget(new ui::KAvatar(partner.name, kPartnerAvatar, false, std::nullopt, set));
    QVBoxLayout* texts = nullptr;
    QWidget* textColumn = partnerColumn(set, texts, 2);
    // One line, so that a Latin name in right-to-left text still starts at the leading edge.
    QLabel* name = ui::plainTextLabel(partner.name, theme.text().bodyMedium.withWeight(QFont::Medium), textColumn);
    name->setObjectName(QStringLiteral("partner-name"));
    texts->addWidget(name);
    texts->addWidget(partnerLabel(storeRules ? l.partnerCardSetIos() : l.partnerCardSet(),
        theme.text().bodySmall.withColor(theme.palette().mutedForeground), textColumn));
    line->addWidget(textColumn, 1);
    rows->addLayout(line);
    const QString phone = partner.phoneE164.value_or(QString());
    // Without a phone number neither button has anything to open, and under the store rules both
    // are left out even when a number is known.
    if (!storeRules && !phone.isEmpty()) {
        state::ProviderContainer* container = &m_container;
        auto* buttons = new QHBoxLayout;
        buttons->setSpacing(8);
        auto* call = new ui::AppButton({ .label = l.partnerCardCall(),
                                           .onPressed =
                                               [container, phone] {
                                                   // The number goes to the dialler as stored.
                                                   container->read(customers::customerLinksProvider)->call(phone);
                                               },
                                           .variant = ui::AppButtonVariant::secondary,
                                           .icon = ui::icons::phone.codePoint },
            set);
        call->setObjectName(QStringLiteral("partner-call"));
        // The digits are worked out when the row is built. They cannot go stale, because a new
        // number changes the shape and so brings a new row.
        auto* whatsapp
            = new ui::AppButton({ .label = l.partnerCardWhatsapp(),
                                    .onPressed =
                                        [container, digits = phoneDigitsOf(phone)] {
                                            container->read(customers::customerLinksProvider)->whatsapp(digits);
                                        },
                                    .variant = ui::AppButtonVariant::secondary,
                                    .icon = ui::icons::smartphone.codePoint },
                set);
        whatsapp->setObjectName(QStringLiteral("partner-whatsapp"));
        buttons->addWidget(call);
        buttons->addWidget(whatsapp);
        buttons->addStretch(1);
        rows->addLayout(buttons);
    }
    return set;
}

// Expects content that is already a child of m_body, or null to leave the card empty. Callers
// compare shapes before building a widget; this method replaces the old content without checking.
void PartnerCard::setContent(QWidget* content, const QString& shape)
{
    m_shape = shape;
    if (m_content) {
        // The old content may hold the very button whose click led here, as with retry, so it is
        // handed over for retiring and not deleted on the spot.
        ui::retireWidget(m_content, ui::Retire::detached);
    }
    m_content = content;
    if (!content)
        return;
    m_body->layout()->addWidget(content);
    // No fade when motion is reduced to zero or while the card is not on screen, as during
    // construction.
    const std::chrono::milliseconds fade = ui::motion(this, std::chrono::milliseconds(180));
    if (fade.count() > 0 && isVisible())
        ui::fadeOpacity(*content, 0, 1, fade);
}

void PartnerCard::enterCode()
{
    QPointer<PartnerCard> self(this);
    // The sheet can outlive the card, hence the guarded pointer. A missing result counts the same
    // as false: nothing is reloaded and no notice appears.
    showPartnerCodeSheet(this, [self](std::optional<bool> saved) {
        if (!self || !saved.value_or(false))
            return;
        self->m_container.invalidate(accountPartnerProvider);
        ui::showNotice(self, ui::catalogueOf(self).partnerCardSaved(), ui::NoticeKind::success);
    });
}

} // namespace tarlex::settings_account
