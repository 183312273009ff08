/*
 * Shows the sheet that collects a new member's name, role, way of signing in and, for an owner,
 * discount rule, and hands them to StaffActions. next() validates the form, then either creates
 * the member at once or puts a PIN entry in place of the form; both ways end in create(). The
 * flags m_busy, m_pinStep and m_added decide which steps may still run. The outcome goes back to
 * the caller of showAddMemberSheet as the sheet's close value.
 */
#include "features/staff/view/add_member_sheet.h"

#include "core/rbac/staff_rules.h"
#include "features/staff/face/pin_sheets.h"
#include "features/staff/flow/staff_actions.h"
#include "features/staff/state/outdated_devices.h"
#include "features/staff/view/member_tile.h"
#include "l10n/labels.h"
#include "ui/body_swap.h"
#include "ui/catalogue.h"
#include "ui/controls/adaptive_sheet.h"
#include "ui/controls/app_button.h"
#include "ui/controls/text_field.h"
#include "ui/fonts.h"
#include "ui/forms/field_validation.h"
#include "ui/forms/unsaved_input.h"
#include "ui/provider_subscriber.h"
#include "ui/staff/pin_entry_flow.h"
#include "ui/staff/staff_widgets.h"
#include "ui/styled_label.h"
#include "ui/theme_scope.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

namespace tarlex::staff {

namespace {

constexpr int kStaffNameMaxLength = 60;

QLabel* staffSectionHeading(const QString& text, QWidget* parent)
{
    const ui::TarlexTheme& theme = ui::themeOf(parent);
    QLabel* heading = ui::plainTextLabel(
        text, theme.text().labelMedium.withWeight(700).withColor(theme.palette().foreground), parent);
    heading->setWordWrap(true);
    return heading;
}

// Roles other than these two get an empty hint, so their card shows the label without an
// explanation.
QString addMemberRoleHint(const AppLocalizations& texts, const QString& role)
{
    if (role == u"MANAGER") {
        return texts.commonRoleManagerHint();
    }
    if (role == u"CASHIER") {
        return texts.commonRoleCashierHint();
    }
    return QString();
}

} // namespace

AddMemberBody::AddMemberBody(state::ProviderContainer& container, QString actorRole, std::vector<MemberRow> members,
    ui::AdaptiveSheet* sheet, QWidget* parent)
    : QWidget(parent)
    , m_container(container)
    , m_actorRole(std::move(actorRole))
    , m_members(std::move(members))
    , m_sheet(sheet)
    , m_discount(DiscountPolicy { false, 1000, 3 })
{
    setObjectName(QStringLiteral("staff-add-body"));
    const std::vector<QString> roles = assignableRoles(m_actorRole);
    // Must be set before buildForm(), which marks the card whose role equals m_role. Without
    // assignable roles the form has no cards and CASHIER stands in as the value; StaffActions
    // still judges the request.
    m_role = roles.empty() ? QStringLiteral("CASHIER") : roles.front();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    buildForm();
    // Created after buildForm(), because refreshOldApps() fills a holder made there. The direct
    // call below shows a list that is already loaded without waiting for the next change.
    m_subscriber = new ui::ProviderSubscriber(
        container, [this] { refreshOldApps(); }, this);
    m_subscriber->watch(outdatedDevicesProvider);
    refreshOldApps();
    // The PIN step holds the PIN being typed as well as the form behind it.
    const auto values = [this] {
        return QStringList { m_name->text().trimmed(), m_role, m_withoutPin ? QStringLiteral("without") : QString(),
            m_discount.allowed() ? QStringLiteral("allowed") : QString(), m_discount.percentText(),
            m_discount.perDayText() };
    };
    // The values at opening are captured once as the default of `opened`, after the form is built,
    // so changing a field and changing it back counts as untouched. m_added turns the test off, so
    // a sheet closing after success does not count as unsaved input.
    ui::declareUnsavedInput(*this, ui::unsaved_input::staffMember,
        [this, values, opened = values()] { return !m_added && (m_pinStep || values() != opened); });
}

// The discount fields hold a reference to the controller, so they go first.
AddMemberBody::~AddMemberBody()
{
    // Left to Qt, the form would be deleted in ~QWidget, which runs after the members of this
    // class, m_discount among them, are destroyed.
    delete m_form;
}

// Builds the static parts once and leaves holders for what depends on the choices. It needs the
// column layout the constructor installed, since layout() receives the form at the end.
void AddMemberBody::buildForm()
{
    const AppLocalizations texts = ui::catalogueOf(this);
    const ui::TarlexTheme& theme = ui::themeOf(this);
    m_form = new QWidget(this);
    m_form->setObjectName(QStringLiteral("staff-add-form"));
    auto* column = new QVBoxLayout(m_form);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    m_name = new ui::KTextField({ .label = texts.staffNameLabel(),
                                    .helperText = texts.staffNameHint(),
                                    .validator = [this, texts](const QString& text) -> std::optional<QString> {
                                        if (text.trimmed().isEmpty()) {
                                            return texts.staffNameRequired();
                                        }
                                        // Names are compared with the members handed over when the
                                        // sheet opened; someone added elsewhere meanwhile is not
                                        // seen here. The active flag goes along so that
                                        // isNameTaken can tell active from deactivated members.
                                        std::vector<std::pair<bool, QString>> names;
                                        names.reserve(m_members.size());
                                        for (const MemberRow& member : m_members) {
                                            names.emplace_back(member.isActive, member.name);
                                        }
                                        if (isNameTaken(text, names)) {
                                            return texts.staffNameTaken();
                                        }
                                        return std::nullopt;
                                    },
                                    .onSubmitted = [this](const QString&) { next(); },
                                    .textInputAction = ui::TextInputAction::done,
                                    .keyboardType = ui::KeyboardType::name,
                                    .autofocus = true,
                                    .maxLength = kStaffNameMaxLength,
                                    .chain = false },
        m_form);
    m_name->setObjectName(QStringLiteral("staff-add-name"));
    column->addWidget(m_name);

    column->addSpacing(20);
    column->addWidget(staffSectionHeading(texts.staffRole(), m_form));
    column->addSpacing(8);
    for (const QString& role : assignableRoles(m_actorRole)) {
        auto* card
            = new RoleOptionCard(storeRoleLabel(texts, role), addMemberRoleHint(texts, role), role == m_role, m_form);
        card->setObjectName(QStringLiteral("staff-role-") + role.toLower());
        // refreshChoices() finds the selected card by this property, so it must hold the exact
        // role key, not the lower-case form used in the object name.
        card->setProperty("roleKey", role);
        connect(card, &QAbstractButton::clicked, this, [this, role] { chooseRole(role); });
        m_roleCards.push_back(card);
        // The card is already in the list here, so the first one gets no gap above it: three roles
        // give two gaps.
        if (m_roleCards.size() > 1) {
            column->addSpacing(8);
        }
        column->addWidget(card);
    }

    column->addSpacing(20);
    column->addWidget(staffSectionHeading(texts.staffSignIn(), m_form));
    column->addSpacing(8);
    auto* choice = new QWidget(m_form);
    choice->setObjectName(QStringLiteral("staff-sign-in"));
    auto* segments = new QHBoxLayout(choice);
    segments->setContentsMargins(0, 0, 0, 0);
    segments->setSpacing(0);
    m_withPinSegment = new SegmentButton(texts.staffWithPin(), staff_icons::pin, true, choice);
    m_withPinSegment->setObjectName(QStringLiteral("staff-sign-in-pin"));
    m_withoutPinSegment = new SegmentButton(texts.staffWithoutPin(), staff_icons::withoutPin, false, choice);
    m_withoutPinSegment->setObjectName(QStringLiteral("staff-sign-in-without-pin"));
    connect(m_withPinSegment, &QAbstractButton::clicked, this, [this] { chooseWithoutPin(false); });
    connect(m_withoutPinSegment, &QAbstractButton::clicked, this, [this] { chooseWithoutPin(true); });
    segments->addWidget(m_withPinSegment, 1);
    segments->addWidget(m_withoutPinSegment, 1);
    column->addWidget(choice);

    // Both holders start empty: refreshChoices() fills this one, refreshOldApps() the next. Their
    // top margins belong to the holders, so the spacing disappears together with a hidden note.
    m_notes = new QWidget(m_form);
    auto* notes = new QVBoxLayout(m_notes);
    notes->setContentsMargins(0, 12, 0, 0);
    notes->setSpacing(8);
    column->addWidget(m_notes);
    m_oldAppsHolder = new QWidget(m_form);
    auto* oldApps = new QVBoxLayout(m_oldAppsHolder);
    oldApps->setContentsMargins(0, 8, 0, 0);
    column->addWidget(m_oldAppsHolder);

    column->addSpacing(20);
    // The fields work directly on m_discount, from which create() takes the rule. For other roles
    // that controller stays at its starting values and is not sent.
    if (m_actorRole == u"OWNER") {
        column->addWidget(staffSectionHeading(texts.staffDiscountSection(), m_form));
        column->addSpacing(8);
        auto* fields = new DiscountPolicyFields(m_discount, {}, m_form);
        fields->setObjectName(QStringLiteral("staff-add-discount"));
        column->addWidget(fields);
    } else {
        auto* line = new QWidget(m_form);
        line->setObjectName(QStringLiteral("staff-add-discount-owner-only"));
        auto* row = new QHBoxLayout(line);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(8);
        const QColor muted = theme.palette().mutedForeground;
        QLabel* icon
            = ui::plainTextLabel(ui::iconText(staff_icons::info), theme.text().bodySmall.withColor(muted), line);
        icon->setFont(ui::iconFont(14));
        row->addWidget(icon, 0, Qt::AlignTop);
        QLabel* text
            = ui::plainTextLabel(texts.staffDiscountOwnerOnly(), theme.text().bodySmall.withColor(muted), line);
        text->setWordWrap(true);
        row->addWidget(text, 1);
        column->addWidget(line);
    }

    column->addSpacing(24);
    // The button gets a holder of its own because refreshChoices() replaces it, and the holder
    // keeps its place at the end of the form.
    m_buttonHolder = new QWidget(m_form);
    auto* button = new QVBoxLayout(m_buttonHolder);
    button->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_buttonHolder);
    layout()->addWidget(m_form);
    refreshChoices();
}

// Goes through the full refresh, since the role decides not just the marked card but also which
// note appears for sign-in without PIN.
void AddMemberBody::chooseRole(const QString& role)
{
    m_role = role;
    refreshChoices();
}

void AddMemberBody::chooseWithoutPin(bool withoutPin)
{
    m_withoutPin = withoutPin;
    refreshChoices();
}

// Brings cards, segments, notes and button in line with m_role and m_withoutPin. The setters of
// those two call it after changing them, so it can run any number of times.
void AddMemberBody::refreshChoices()
{
    if (m_pinStep) {
        return;
    }
    const AppLocalizations texts = ui::catalogueOf(this);
    for (RoleOptionCard* card : m_roleCards) {
        card->setChecked(card->property("roleKey").toString() == m_role);
        card->update();
    }
    m_withPinSegment->setChecked(!m_withoutPin);
    m_withoutPinSegment->setChecked(m_withoutPin);
    m_withPinSegment->update();
    m_withoutPinSegment->update();

    // Direct children only: each note is retired as a whole, and its inner labels go with it
    // instead of being retired separately.
    for (QWidget* note : m_notes->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        ui::retireWidget(note, ui::Retire::nameless);
    }
    m_notes->setVisible(m_withoutPin);
    m_oldAppsHolder->setVisible(m_withoutPin && m_hasOldApps);
    if (m_withoutPin) {
        // A manager without a PIN gets the hint and an extra warning in one note; other roles get
        // the plain hint.
        InfoNote* note = m_role == u"MANAGER"
            ? new InfoNote(ui::StatusTone::warn, staff_icons::warning,
                texts.staffWithoutPinHint() + QLatin1Char(' ') + texts.staffWithoutPinManagerWarn(), m_notes)
            : new InfoNote(ui::StatusTone::info, staff_icons::withoutPin, texts.staffWithoutPinHint(), m_notes);
        note->setObjectName(QStringLiteral("staff-add-without-pin-note"));
        m_notes->layout()->addWidget(note);
        note->show();
    }

    if (m_next) {
        ui::retireWidget(m_next, ui::Retire::nameless);
    }
    // Without PIN this button adds the member right away, with PIN it leads to the next step, so
    // label and icon differ. Passing m_busy matters when a choice changes while a request runs:
    // the new button must look busy like the one it replaces.
    m_next = new ui::AppButton({ .label = m_withoutPin ? texts.staffAddSave() : texts.staffNext(),
                                   .onPressed = [this] { next(); },
                                   .icon = m_withoutPin ? std::optional<char32_t>(staff_icons::add) : std::nullopt,
                                   .busy = m_busy,
                                   .expand = true },
        m_buttonHolder);
    m_next->setObjectName(QStringLiteral("staff-add-next"));
    m_buttonHolder->layout()->addWidget(m_next);
    m_next->show();
}

// Runs on each change of the device list, also while the with-PIN segment is chosen. The note is
// prepared then but stays hidden until sign-in without PIN is selected.
void AddMemberBody::refreshOldApps()
{
    if (m_pinStep || !m_oldAppsHolder) {
        return;
    }
    for (QWidget* note : m_oldAppsHolder->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        ui::retireWidget(note, ui::Retire::nameless);
    }
    const state::AsyncValue<std::vector<OutdatedDevice>> devices = m_container.read(outdatedDevicesProvider);
    // While the list is loading or has failed there are no devices and so no warning. Only the
    // devices are filled in and the block stays none, so old devices bring a warning here but do
    // not stop the form.
    const WithoutPinCheck check { devices.hasValue() ? devices.value() : std::vector<OutdatedDevice> {} };
    const std::optional<QString> warning = check.warning(ui::catalogueOf(this), layoutDirection() == Qt::RightToLeft);
    if (warning) {
        auto* note = new InfoNote(ui::StatusTone::warn, staff_icons::warning, *warning, m_oldAppsHolder);
        note->setObjectName(QStringLiteral("staff-add-old-apps"));
        m_oldAppsHolder->layout()->addWidget(note);
        note->show();
    }
    // Remembered so that refreshChoices() can show or hide the holder without reading the provider
    // again.
    m_hasOldApps = warning.has_value();
    m_oldAppsHolder->setVisible(m_withoutPin && m_hasOldApps);
}

void AddMemberBody::next()
{
    // The Enter key in the name field and the button both arrive here, so the guard cannot rely on
    // the button being busy.
    if (m_busy || m_pinStep || m_added) {
        return;
    }
    if (!ui::validateForm(*m_form)) {
        return;
    }
    if (m_withoutPin) {
        create(std::nullopt, {});
        return;
    }
    showPinStep();
}

void AddMemberBody::showPinStep()
{
    // Set first, because from here on refreshChoices() and refreshOldApps() must leave the hidden
    // form alone and next() must not open a second PIN entry.
    m_pinStep = true;
    const QString name = m_name->text().trimmed();
    // The form stays (hidden) so that the discount controller's fields keep their owner.
    m_form->hide();
    m_pinFlow = new PinEntryFlow(
        name, true,
        [this](const QString& pin, PinEntryAnswer answer) {
            // The PIN entry learns just whether the PIN was accepted, without a text of its own;
            // create() already shows the notice for a refusal or failure.
            create(pin, [answer](bool accepted) { answer(accepted, std::nullopt); });
        },
        this);
    m_pinFlow->setObjectName(QStringLiteral("staff-add-pin"));
    layout()->addWidget(m_pinFlow);
    m_pinFlow->show();
}

// Sends the form's values as one request. `answer` is empty when there is no PIN step; otherwise
// it tells the PIN entry how the attempt ended, and a failed attempt leaves the sheet open for
// another try.
void AddMemberBody::create(const std::optional<QString>& pin, std::function<void(bool)> answer)
{
    if (m_busy || m_added) {
        // Even a call that is turned away gets an answer, so the PIN entry is not left waiting.
        if (answer) {
            answer(false);
        }
        return;
    }
    // Set before addMember(), which may call back at once when no PIN has to be hashed. Set
    // afterwards, it would overwrite the callback's reset and leave the sheet busy for good.
    m_busy = true;
    if (m_next) {
        m_next->setBusy(true);
    }
    const bool owner = m_actorRole == u"OWNER";
    NewMemberRequest request;
    // StaffActions refuses a rule from anyone but an owner, so others send none and the member
    // gets the default rule.
    request.discountPolicy = owner ? std::optional<DiscountPolicy>(m_discount.value()) : std::nullopt;
    request.locale = ui::catalogueOf(this).localeName();
    request.name = m_name->text().trimmed();
    request.ownerSetsDiscount = owner;
    request.pin = pin;
    request.roleKey = m_role;
    request.withoutPin = m_withoutPin;
    // Copied now, so the caller is told the name and sign-in way that were sent, whatever the
    // fields hold when the answer arrives.
    const AddedMember added { request.name, request.withoutPin };
    QPointer<AddMemberBody> body(this);
    const std::shared_ptr<StaffActions> actions = m_container.read(staffActionsProvider);
    actions->addMember(request, [body, added, answer = std::move(answer)](const StaffResult& result) {
        // Hashing runs on a worker thread, so the sheet may be gone by now. The PIN entry is a
        // child of this body and went with it, which leaves nobody to answer.
        if (!body) {
            return;
        }
        body->m_busy = false;
        if (body->m_next) {
            body->m_next->setBusy(false);
        }
        if (!result.ok()) {
            showStaffOutcomeNotice(body, result);
            if (answer) {
                answer(false);
            }
            return;
        }
        // The sheet goes at the next turn of the loop; until then nothing adds the member again.
        body->m_added = true;
        if (answer) {
            answer(true);
        }
        if (body->m_sheet) {
            // The keys and types must match what showAddMemberSheet() reads back; a misspelt key
            // would give an empty name or false there without an error.
            body->m_sheet->close(QVariant(QVariantMap {
                { QStringLiteral("name"), added.name }, { QStringLiteral("withoutPin"), added.withoutPin } }));
        }
    });
}

// Opens the sheet and turns its close value into an AddedMember. The container is captured by
// reference and has to outlive the sheet, while role and members are copied.
void showAddMemberSheet(QWidget* context, state::ProviderContainer& container, const QString& actorRole,
    const std::vector<MemberRow>& members, std::function<void(std::optional<AddedMember>)> done)
{
    const AppLocalizations texts = ui::catalogueOf(context);
    ui::AdaptiveSheetOptions options;
    options.title = texts.staffAdd();
    options.maxWidth = 480;
    options.builder = [&container, actorRole, members](QWidget& parent, ui::AdaptiveSheet& sheet) -> QWidget* {
        return new AddMemberBody(container, actorRole, members, &sheet, &parent);
    };
    ui::AdaptiveSheet* sheet
        = ui::showAdaptiveSheet(context, std::move(options), [done](std::optional<QVariant> value) {
              if (!done) {
                  return;
              }
              // Closing without a value, as when the user dismisses the sheet, is reported as
              // none: no member to announce.
              if (!value) {
                  done(std::nullopt);
                  return;
              }
              const QVariantMap map = value->toMap();
              done(AddedMember {
                  map.value(QStringLiteral("name")).toString(), map.value(QStringLiteral("withoutPin")).toBool() });
          });
    // When no sheet could be opened, the close handler has nothing to report, so the caller is
    // told here. This is why the handler above copies `done` instead of moving it.
    if (!sheet && done) {
        done(std::nullopt);
    }
}

} // namespace tarlex::staff
