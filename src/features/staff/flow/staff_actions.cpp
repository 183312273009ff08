/*
 * Carries out the changes to staff members: adding one, setting or dropping a PIN, activating or
 * deactivating, and setting the discount rule. Each action first looks up who is acting and
 * whether the rules permit it, then writes inside guarded, which turns exceptions into results,
 * and reports through answer. Where a PIN has to be hashed the write happens in the hasher's
 * callback, so the permission check runs a second time there. The two actions that follow a
 * password check need no signed-in member and write under the target member's own id. After a
 * successful write, nudge calls the collaborator's hook if one is set.
 */
#include "features/staff/flow/staff_actions.h"

#include "app_state/lock/pin_check.h"
#include "core/errors.h"
#include "core/ids.h"
#include "core/rbac/staff_rules.h"
#include "core/security/pin_hash.h"
#include "data/repositories/device_identity.h"
#include "data/repositories/kv_repository.h"
#include "data/repositories/store_repository.h"
#include "data/sync/member_writes.h"
#include "data/sync/outbox_dao.h"
#include "data/sync/session_actor.h"

#include <QLoggingCategory>

#include <algorithm>

namespace tarlex::staff {

namespace {

Q_LOGGING_CATEGORY(staffLog, "tarlex.staff")

const QString kOwner = QStringLiteral("OWNER");

// The two facts about the actor that the permission rules ask for, copied from the stored row.
struct ActingMember {
    QString userId;
    QString roleKey;
};

StaffResult refused(StaffRefusal why)
{
    return { .kind = StaffResult::Kind::refused, .refusal = why };
}

StaffResult failed(const QString& error)
{
    return { .kind = StaffResult::Kind::failed, .error = error };
}

// Leaves `kind` at its default, so that default has to mean success. The id is filled in only for
// a newly added member.
StaffResult succeeded(const QString& userId = {})
{
    return { .userId = userId };
}

// Every outcome goes through here, so failures are logged in one place and callers may pass an
// empty `done`. Refusals are expected answers and are not logged.
void answer(const StaffDone& done, const StaffResult& result)
{
    if (result.kind == StaffResult::Kind::failed)
        qCWarning(staffLog) << "staff change failed:" << result.error;
    if (done)
        done(result);
}

// The signed-in member as the members table has them now: a role changed or a member
// deactivated since the unlock counts at once.
std::optional<ActingMember> actingMember(const StaffCollaborators& with)
{
    if (!with.signedInUser)
        return std::nullopt;
    const std::optional<QString> id = with.signedInUser();
    // An empty id counts as nobody signed in, the same as no id.
    if (!id || id->isEmpty())
        return std::nullopt;
    const std::optional<MemberRow> row = with.store->member(*id);
    // A member who is missing from the table or inactive is reported as not signed in, so the
    // actions need no separate case for them.
    if (!row || !row->isActive)
        return std::nullopt;
    return ActingMember { row->userId, row->roleKey };
}

QString appModeOf(const StaffCollaborators& with)
{
    // A mode that was never stored becomes an empty text, which does not equal "cloud" and is
    // therefore handled as not cloud.
    return with.kv->identity().appMode().get().value_or(QString());
}

void nudge(const StaffCollaborators& with)
{
    if (with.nudge)
        with.nudge();
}

// ASCII, Arabic-Indic and Extended Arabic-Indic digits as ASCII, the form the lock screen
// checks; none unless 4 to 6 digits.
std::optional<QString> normalPin(const QString& pin)
{
    // size() counts UTF-16 units. Each accepted digit is exactly one unit, so for valid input this
    // equals the number of digits.
    if (pin.size() < 4 || pin.size() > 6)
        return std::nullopt;
    QString out;
    out.reserve(pin.size());
    // Each digit is moved by its distance from the zero of its own block: U+0663 is 3 above U+0660
    // and becomes '3'. One PIN typed on different keyboards thus gives the same text to hash. A
    // single other character rejects the whole PIN.
    for (const QChar c : pin) {
        const char16_t u = c.unicode();
        if (u >= u'0' && u <= u'9')
            out.append(c);
        else if (u >= 0x0660 && u <= 0x0669)
            out.append(QChar(u'0' + (u - 0x0660)));
        else if (u >= 0x06F0 && u <= 0x06F9)
            out.append(QChar(u'0' + (u - 0x06F0)));
        else
            return std::nullopt;
    }
    return out;
}

// The PIN as it will be hashed, or why it cannot be: the demo members' PINs are wrong at the
// lock screen outside demo mode, so a member given one there could never sign in.
std::optional<StaffResult> pinProblem(const StaffCollaborators& with, const QString& pin, QString& normal)
{
    // `normal` is written only when there is no problem, so callers must look at the returned
    // value before using it.
    const std::optional<QString> digits = normalPin(pin);
    if (!digits)
        return failed(QStringLiteral("Eine PIN hat 4 bis 6 Ziffern."));
    // Without a demoMode callback the app counts as outside demo mode, and demo PINs are refused.
    const bool demo = with.demoMode && with.demoMode();
    // The comparison uses the normalised digits, so a demo PIN typed in Arabic-Indic digits is
    // recognised too.
    if (!demo && app_state::isDemoPin(*digits))
        return refused(StaffRefusal::demoPin);
    normal = *digits;
    return std::nullopt;
}

// Runs a write, turning the errors it raises into the answer; a refusal of the repository's
// own check stays a refusal.
template <class F> StaffResult guarded(F&& write)
{
    // Handlers are tried from top to bottom, so the repository's refusal is picked out before the
    // general errors, which become failures carrying their message.
    try {
        return write();
    } catch (const MemberException&) {
        return refused(StaffRefusal::notAllowed);
    } catch (const TarlexError& error) {
        return failed(error.message());
    } catch (const std::exception& error) {
        return failed(QString::fromUtf8(error.what()));
    }
}

// Returns why the member may not be added, or nothing when they may. addMember calls it before
// hashing and again right before the write, so it reads the actor afresh and keeps no state.
std::optional<StaffResult> addRefusal(const StaffCollaborators& with, const NewMemberRequest& request)
{
    const std::optional<ActingMember> actor = actingMember(with);
    if (!actor)
        return refused(StaffRefusal::notSignedIn);
    if (!canAddMembers(actor->roleKey))
        return refused(StaffRefusal::notAllowed);
    const std::vector<QString> roles = assignableRoles(actor->roleKey);
    // OWNER is excluded by name, whatever assignableRoles returns, so no owner can be created
    // through this path.
    if (request.roleKey == kOwner || std::find(roles.begin(), roles.end(), request.roleKey) == roles.end())
        return refused(StaffRefusal::roleNotAssignable);
    // The discount rule is the owner's to set.
    if ((request.discountPolicy || request.ownerSetsDiscount) && !canEditDiscountPolicy(actor->roleKey, true))
        return refused(StaffRefusal::notAllowed);
    return std::nullopt;
}

// The check behind setPin and setWithoutPin. Actor and target are both read from the store on each
// call, so the repeat after hashing sees changes made in the meantime.
std::optional<StaffResult> pinRefusal(const StaffCollaborators& with, const QString& userId)
{
    const std::optional<ActingMember> actor = actingMember(with);
    if (!actor)
        return refused(StaffRefusal::notSignedIn);
    const std::optional<MemberRow> target = with.store->member(userId);
    if (!target)
        return failed(QStringLiteral("Unbekannter Mitarbeiter ") + userId);
    // The rule gets both ids as well as both roles, so it can tell a member changing their own PIN
    // from one changing somebody else's.
    if (!canSetPinFor(actor->userId, actor->roleKey, target->isActive, target->userId, target->roleKey))
        return refused(StaffRefusal::notAllowed);
    return std::nullopt;
}

// The member proved who they are with their cloud account while nobody is signed in: they
// alone, and only while active, get their own PIN written.
std::optional<StaffResult> provenRefusal(const StaffCollaborators& with, const QString& userId)
{
    const std::optional<MemberRow> target = with.store->member(userId);
    if (!target)
        return failed(QStringLiteral("Unbekannter Mitarbeiter ") + userId);
    if (!target->isActive)
        return refused(StaffRefusal::notAllowed);
    return std::nullopt;
}

// Marks and checks in the repository act for the given member during the write, and for
// whoever they acted for before once it is done.
class ActingFor {
public:
    // m_before is taken in the initialiser list, before set replaces the id in the body.
    ActingFor(SessionActor& actor, const QString& userId)
        : m_actor(actor)
        , m_before(actor.userId())
    {
        m_actor.set(userId);
    }
    // Also runs when the write throws: unwinding destroys this object before the handlers in
    // guarded answer, so the previous actor is back in either case.
    ~ActingFor()
    {
        // If nobody was acting before, the actor is cleared, so the proven member does not remain
        // the session's actor.
        if (m_before)
            m_actor.set(*m_before);
        else
            m_actor.clear();
    }
    // A copy would restore the earlier actor a second time, possibly in the middle of another
    // write.
    ActingFor(const ActingFor&) = delete;
    ActingFor& operator=(const ActingFor&) = delete;

private:
    SessionActor& m_actor;
    std::optional<QString> m_before;
};

using Check = std::function<std::optional<StaffResult>(const StaffCollaborators&)>;

// Hashes the PIN, then checks again (the session may have locked while the hash ran) and
// writes it.
void hashAndStore(
    const StaffCollaborators& with, const QString& userId, const QString& pin, bool proven, Check check, StaffDone done)
{
    // Checking first spares the hash, and gives a refusal at once, when the change is not allowed
    // anyway.
    if (std::optional<StaffResult> problem = check(with)) {
        answer(done, *problem);
        return;
    }
    QString normal;
    if (std::optional<StaffResult> problem = pinProblem(with, pin, normal)) {
        answer(done, *problem);
        return;
    }
    // The callback captures copies of the collaborators and the check, so it does not need the
    // StaffActions object that started it.
    with.hasher(normal, [with, userId, proven, check, done](std::optional<QString> hash) {
        if (!hash) {
            answer(done, failed(QStringLiteral("Die PIN konnte nicht verschl\u00FCsselt werden.")));
            return;
        }
        // This second check is the one that guards the write; the first result may be out of date
        // by now.
        if (std::optional<StaffResult> problem = check(with)) {
            answer(done, *problem);
            return;
        }
        StaffResult result = guarded([&] {
            if (proven) {
                // Lives only for this block, so the id is lent for the single write and returned
                // before nudge and answer run.
                ActingFor acting(*with.sessionActor, userId);
                with.store->setMemberPin(userId, *hash);
            } else {
                with.store->setMemberPin(userId, *hash);
            }
            return succeeded();
        });
        // Nudged only after a successful write and before the caller hears of it.
        if (result.ok())
            nudge(with);
        answer(done, result);
    });
}

// The counterpart of hashAndStore for dropping the PIN. Nothing is awaited between the check and
// the write, so one check is enough and `done` is called before this returns.
void storeWithoutPin(
    const StaffCollaborators& with, const QString& userId, bool proven, const Check& check, const StaffDone& done)
{
    if (std::optional<StaffResult> problem = check(with)) {
        answer(done, *problem);
        return;
    }
    StaffResult result = guarded([&] {
        if (proven) {
            ActingFor acting(*with.sessionActor, userId);
            with.store->setMemberWithoutPin(userId);
        } else {
            with.store->setMemberWithoutPin(userId);
        }
        return succeeded();
    });
    if (result.ok())
        nudge(with);
    answer(done, result);
}

} // namespace

DiscountPolicy defaultNewMemberPolicy()
{
    // 1000 basis points are 10 %. The limits are filled in although discounts are off, so the rule
    // already holds usable values when someone switches it on.
    return { .allowed = false, .maxPercentBp = 1000, .maxPerDay = 3 };
}

StaffActions::StaffActions(StaffCollaborators collaborators)
    : m_with(std::move(collaborators))
{
}

bool StaffActions::cloudMode() const
{
    return appModeOf(m_with) == QStringLiteral("cloud");
}

void StaffActions::addMember(const NewMemberRequest& request, StaffDone done)
{
    // The lambdas below capture this copy and not `this`, so adding can finish even if the
    // StaffActions object has gone by the time the hash arrives.
    const StaffCollaborators with = m_with;
    if (std::optional<StaffResult> problem = addRefusal(with, request)) {
        answer(done, *problem);
        return;
    }
    // At least one of the two has to be given. If both are, withoutPin wins: no hash is made and
    // the PIN is ignored.
    if (!request.pin && !request.withoutPin) {
        answer(done, failed(QStringLiteral("Eine PIN oder \u201Eohne PIN\" ist n\u00F6tig.")));
        return;
    }
    // A name made only of spaces counts as missing.
    if (request.name.trimmed().isEmpty()) {
        answer(done, failed(QStringLiteral("Ein Name ist n\u00F6tig.")));
        return;
    }
    // Looked up before the hash, so a missing store is reported without waiting; its id is then
    // carried into the write.
    const std::optional<StoreRow> store = with.store->currentStore();
    if (!store) {
        answer(done, failed(QStringLiteral("Kein Laden eingerichtet.")));
        return;
    }
    // The shared last step of both paths: called directly without a hash for sign-in without PIN,
    // or from the hasher's callback with one.
    auto create = [with, request, storeId = store->id, done](std::optional<QString> hash) {
        // The session may have locked, or the actor's role changed, while the hash ran.
        if (std::optional<StaffResult> problem = addRefusal(with, request)) {
            answer(done, *problem);
            return;
        }
        // Read once, so queueing the member, pushing the rule and the nudge all go by the same
        // mode.
        const bool cloud = appModeOf(with) == QStringLiteral("cloud");
        const QString userId = newId(*with.clock);
        StaffResult result = guarded([&] {
            NewMember member;
            member.userId = userId;
            member.storeId = storeId;
            member.name = request.name;
            member.roleKey = request.roleKey;
            // With withoutPin set the hash stays empty, so the two fields do not contradict each
            // other.
            member.pinHash = request.withoutPin ? std::nullopt : hash;
            member.withoutPin = request.withoutPin;
            member.locale = request.locale;
            // A request without a rule still stores one: discounts off, with the default limits.
            member.discountPolicy = request.discountPolicy.value_or(defaultNewMemberPolicy());
            member.queueForPush = cloud;
            // The rule is pushed only when all three hold. An owner who sets a rule in cloud mode
            // gives true; with no rule in the request the default is stored locally and this stays
            // false.
            member.pushPolicy = cloud && request.ownerSetsDiscount && request.discountPolicy.has_value();
            MemberWrites(*with.database, *with.outbox, *with.clock).create(member);
            return succeeded(userId);
        });
        if (result.ok() && cloud)
            nudge(with);
        answer(done, result);
    };
    // Nothing needs hashing here, so the member is created and `done` is called before addMember
    // returns.
    if (request.withoutPin) {
        create(std::nullopt);
        return;
    }
    QString normal;
    if (std::optional<StaffResult> problem = pinProblem(with, *request.pin, normal)) {
        answer(done, *problem);
        return;
    }
    with.hasher(normal, [create, done](std::optional<QString> hash) {
        // An empty hash means the hashing failed; stopping here prevents a member from being
        // stored with neither a PIN nor the without-PIN flag.
        if (!hash) {
            answer(done, failed(QStringLiteral("Die PIN konnte nicht verschl\u00FCsselt werden.")));
            return;
        }
        create(hash);
    });
}

void StaffActions::setPin(const QString& userId, const QString& pin, StaffDone done)
{
    // The check captures the id by value, because it runs again in the hasher's callback when the
    // caller's reference may no longer be valid.
    hashAndStore(
        m_with, userId, pin, false, [userId](const StaffCollaborators& with) { return pinRefusal(with, userId); },
        std::move(done));
}

void StaffActions::setWithoutPin(const QString& userId, StaffDone done)
{
    storeWithoutPin(
        m_with, userId, false, [userId](const StaffCollaborators& with) { return pinRefusal(with, userId); }, done);
}

void StaffActions::setPinAfterPasswordCheck(const QString& userId, const QString& pin, StaffDone done)
{
    // Passing true makes the write run under the member's own id, and provenRefusal takes the
    // place of the signed-in check. The caller must have verified the password, as nothing here
    // does.
    hashAndStore(
        m_with, userId, pin, true, [userId](const StaffCollaborators& with) { return provenRefusal(with, userId); },
        std::move(done));
}

void StaffActions::setWithoutPinAfterPasswordCheck(const QString& userId, StaffDone done)
{
    // Relies on the same earlier password check as setPinAfterPasswordCheck.
    storeWithoutPin(
        m_with, userId, true, [userId](const StaffCollaborators& with) { return provenRefusal(with, userId); }, done);
}

void StaffActions::setActive(const MemberRow& member, bool active, StaffDone done)
{
    const std::optional<ActingMember> actor = actingMember(m_with);
    if (!actor) {
        answer(done, refused(StaffRefusal::notSignedIn));
        return;
    }
    // Only the id of the passed row is used; the rule is applied to the row as stored now, so an
    // outdated list on screen cannot decide the outcome.
    const std::optional<MemberRow> target = m_with.store->member(member.userId);
    if (!target) {
        answer(done, failed(QStringLiteral("Unbekannter Mitarbeiter ") + member.userId));
        return;
    }
    const QString mode = appModeOf(m_with);
    // Here the rule also depends on the app mode and on pinOnly, unlike the PIN and discount
    // rules.
    if (!canManageMember(actor->userId, actor->roleKey, mode, target->userId, target->pinOnly, target->roleKey)) {
        answer(done, refused(StaffRefusal::notAllowed));
        return;
    }
    const bool cloud = mode == QStringLiteral("cloud");
    StaffResult result = guarded([&] {
        MemberWrites(*m_with.database, *m_with.outbox, *m_with.clock)
            .setActive(target->userId, active, cloud && target->pinOnly);
        return succeeded();
    });
    // Goes by the mode alone, so a cloud device is nudged after this change whatever pinOnly says.
    if (result.ok() && cloud)
        nudge(m_with);
    answer(done, result);
}

void StaffActions::setDiscountPolicy(const MemberRow& member, const DiscountPolicy& policy, StaffDone done)
{
    const std::optional<ActingMember> actor = actingMember(m_with);
    if (!actor) {
        answer(done, refused(StaffRefusal::notSignedIn));
        return;
    }
    // As in setActive, the stored row and not the passed one supplies the active flag that the
    // rule looks at.
    const std::optional<MemberRow> target = m_with.store->member(member.userId);
    if (!target) {
        answer(done, failed(QStringLiteral("Unbekannter Mitarbeiter ") + member.userId));
        return;
    }
    if (!canEditDiscountPolicy(actor->roleKey, target->isActive)) {
        answer(done, refused(StaffRefusal::notAllowed));
        return;
    }
    const bool cloud = cloudMode();
    StaffResult result = guarded([&] {
        // The policy is written as given, with no range check at this point, so callers pass
        // limits that have already been parsed. The last argument is the cloud flag.
        MemberWrites(*m_with.database, *m_with.outbox, *m_with.clock).setDiscountPolicy(target->userId, policy, cloud);
        return succeeded();
    });
    if (result.ok() && cloud)
        nudge(m_with);
    answer(done, result);
}

// The sheets read their StaffActions through this provider, which assembles the collaborators from
// the container.
const state::Provider<std::shared_ptr<StaffActions>> staffActionsProvider(
    [](state::Ref& ref) { return std::make_shared<StaffActions>(staffCollaborators(ref)); },
    { .name = "staffActionsProvider" });

} // namespace tarlex::staff
