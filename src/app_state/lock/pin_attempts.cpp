/*
 * Counts wrong PINs for the device and for each member, and answers the fifth of either count with
 * a pause of 30 seconds, later 5 and then 30 minutes. build() loads both counts from the key-value
 * store and resumes a pause that was running, failed() and succeeded() change and save them, and
 * tick() counts the pause down by the second. The device's failures and the seconds left live in
 * the notifier's state, the lockouts and the members' counts beside it. save() reads that state
 * back, so it has to follow setState().
 */
#include "app_state/lock/pin_attempts.h"

#include "core/json_text.h"
#include "data/providers/kv_repository_provider.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <limits>

namespace tarlex::app_state {

namespace {

using Json = nlohmann::ordered_json;

constexpr int kMaxLockouts = 1000;
// A loaded count ends one short of the pause: a stored 9 becomes 4, and the next wrong PIN is the
// fifth that starts it.
constexpr int kMaxFailures = kPinFailuresBeforePause - 1;
// More members than any store has; a stored list beyond it is cut rather than kept growing.
constexpr std::size_t kMaxStoredMembers = 500;

// A member that is missing or no integer reads as 0; the value is clamped to [low, high].
int clampedMember(const Json& object, const char* key, int low, int high)
{
    const auto found = object.find(key);
    if (found == object.end() || !found->is_number_integer())
        return std::clamp(0, low, high);
    // The parser keeps non-negative integers as unsigned, so a huge one is compared before it is
    // narrowed: with a high of 4, 4294967297 gives 4, where a bare cast to int would leave 1.
    if (found->is_number_unsigned()) {
        const auto value = found->get<uint64_t>();
        return value > static_cast<uint64_t>(high) ? high : std::clamp(static_cast<int>(value), low, high);
    }
    const auto value = found->get<int64_t>();
    return static_cast<int>(std::clamp<int64_t>(value, low, high));
}

// Takes the number of earlier lockouts: 0 gives 30 seconds, 1 gives 300, and 2 or more stay at
// 1800.
int pauseFor(int lockouts)
{
    return kPinPauseSeconds[static_cast<std::size_t>(std::clamp(lockouts, 0, 2))];
}

} // namespace

PinAttempts::PinAttempts()
    : m_context(std::make_unique<QObject>())
{
}

PinAttempts::~PinAttempts() = default;

PinAttemptState PinAttempts::build(state::Ref& ref)
{
    // The timer has to exist before the store is read, because a stored pause starts it right
    // there.
    m_timer = ref.read(timerFactoryProvider)->createTimer();
    ref.onDispose([this] {
        if (m_timer)
            m_timer->stop();
    });
    m_lockouts = 0;
    m_members.clear();
    PinAttemptState loaded;
    try {
        std::shared_ptr<KvRepository> kv = ref.read(kvRepositoryProvider);
        if (const std::optional<QString> text = kv->read(QString::fromLatin1(kPinAttemptsKey))) {
            m_stored = true;
            const std::optional<Json> json = readJsonText(*text);
            if (json && json->is_object()) {
                m_lockouts = clampedMember(*json, "lockouts", 0, kMaxLockouts);
                // The store holds seconds left, not an end time, so the time the program was
                // closed does not shorten the pause.
                const int pause = clampedMember(*json, "pauseLeft", 0, kPinPauseSeconds.back());
                if (pause < 1) {
                    loaded = { clampedMember(*json, "failures", 0, kMaxFailures), 0, false };
                } else {
                    // A pause survives a restart of the program.
                    loaded = { 0, pause, true };
                    m_timer->start(std::chrono::seconds(1), true, [this] { tick(); });
                }
            }
        }
        if (const std::optional<QString> text = kv->read(QString::fromLatin1(kMemberPinAttemptsKey))) {
            m_membersStored = true;
            const std::optional<Json> json = readJsonText(*text);
            if (json && json->is_object()) {
                for (const auto& [userId, count] : json->items()) {
                    // Members beyond the limit are not taken into the map, and the next
                    // saveMembers() writes the map as a whole, so they leave the store too.
                    if (m_members.size() >= kMaxStoredMembers || !count.is_object())
                        continue;
                    MemberPinCount member { clampedMember(count, "failures", 0, kMaxFailures),
                        clampedMember(count, "lockouts", 0, kMaxLockouts) };
                    if (member != MemberPinCount {})
                        m_members[QString::fromStdString(userId)] = member;
                }
            }
        }
    } catch (...) {
        // A store that cannot be read leaves the in-memory count in force for this run.
    }
    // The device's count is filled in before the members are read, so it is kept even when reading
    // the members fails.
    return loaded;
}

// Either count can start the pause. A member with 4 failures keeps them when another member's
// success clears the device's count; the next wrong PIN then makes 1 for the device but 5 for the
// member, and the pause begins.
void PinAttempts::failed(const std::optional<QString>& userId)
{
    const PinAttemptState current = state();
    if (current.pauseLeft >= 1)
        return;
    const int deviceFailures = current.failures + 1;
    MemberPinCount* member = userId ? &m_members[*userId] : nullptr;
    const int memberFailures = member ? member->failures + 1 : 0;
    if (deviceFailures < kPinFailuresBeforePause && memberFailures < kPinFailuresBeforePause) {
        if (member)
            member->failures = memberFailures;
        setState({ deviceFailures, 0, true });
        save();
        saveMembers();
        return;
    }
    // The ladder goes by whichever of the device and the member has paused more often, so a
    // member's pauses keep growing whatever others did in between.
    const int seconds = pauseFor(std::max(m_lockouts, member ? member->lockouts : 0));
    // Raised after the length was chosen, so the first pause still takes the 30-second step.
    m_lockouts = std::min(m_lockouts + 1, kMaxLockouts);
    if (member) {
        // A pause brought on by the device's count alone leaves the member's count running: with 4
        // on the device and 1 for the member, the member goes to 2 and earns no lockout.
        if (memberFailures >= kPinFailuresBeforePause) {
            member->failures = 0;
            member->lockouts = std::min(member->lockouts + 1, kMaxLockouts);
        } else {
            member->failures = memberFailures;
        }
    }
    startPause(seconds);
    saveMembers();
}

// The pause ends here too if one is running: the timer stops and the state goes back to no
// failures, no pause and no hint.
void PinAttempts::succeeded(const std::optional<QString>& userId)
{
    if (m_timer)
        m_timer->stop();
    m_lockouts = 0;
    if (userId)
        m_members.erase(*userId);
    setState(PinAttemptState {});
    save();
    saveMembers();
}

// Nothing is saved, since the hint is not part of the stored value.
void PinAttempts::clearHint()
{
    const PinAttemptState current = state();
    if (!current.hint || current.pauseLeft >= 1)
        return;
    setState({ current.failures, 0, false });
}

MemberPinCount PinAttempts::memberCount(const QString& userId) const
{
    const auto found = m_members.find(userId);
    return found == m_members.end() ? MemberPinCount {} : found->second;
}

void PinAttempts::whenLoaded(const std::function<void()>& then) const
{
    if (then)
        then();
}

void PinAttempts::startPause(int seconds)
{
    setState({ 0, seconds, true });
    save();
    m_timer->stop();
    m_timer->start(std::chrono::seconds(1), true, [this] { tick(); });
}

void PinAttempts::tick()
{
    const int left = state().pauseLeft - 1;
    if (left > 0) {
        setState({ 0, left, true });
        // Writing every fifth second spares the store. A restart can therefore lengthen the pause
        // by up to 4 seconds: with 21 left, the stored value is still 25.
        if (left % 5 == 0)
            save();
        return;
    }
    m_timer->stop();
    // The lockouts stay as they are, so the next pause is a longer one until a correct PIN clears
    // them.
    setState(PinAttemptState {});
    save();
}

void PinAttempts::save()
{
    const PinAttemptState current = state();
    std::optional<QString> value;
    if (current.failures != 0 || m_lockouts != 0 || current.pauseLeft > 0) {
        Json json = Json::object();
        json["failures"] = current.failures;
        json["lockouts"] = m_lockouts;
        json["pauseLeft"] = current.pauseLeft;
        value = QString::fromStdString(json.dump());
    }
    // With all counts at zero and nothing stored, there is no entry to remove and the write is
    // skipped.
    if (!value && !m_stored)
        return;
    m_stored = value.has_value();
    try {
        ref().read(kvRepositoryProvider)->write(QString::fromLatin1(kPinAttemptsKey), value);
    } catch (...) {
        // The in-memory count stays in force for this run.
    }
}

void PinAttempts::saveMembers()
{
    // A zero count means the same as no entry, which is how memberCount() reports it, so it need
    // not be stored.
    std::erase_if(m_members, [](const auto& entry) { return entry.second == MemberPinCount {}; });
    std::optional<QString> value;
    if (!m_members.empty()) {
        Json json = Json::object();
        for (const auto& [userId, count] : m_members)
            json[userId.toStdString()] = Json { { "failures", count.failures }, { "lockouts", count.lockouts } };
        // The replace handler substitutes invalid UTF-8 in a member's id; the default would throw,
        // and this line stands outside the try block.
        value = QString::fromStdString(json.dump(-1, ' ', false, Json::error_handler_t::replace));
    }
    if (!value && !m_membersStored)
        return;
    m_membersStored = value.has_value();
    try {
        ref().read(kvRepositoryProvider)->write(QString::fromLatin1(kMemberPinAttemptsKey), value);
    } catch (...) {
        // As above.
    }
}

const state::NotifierProvider<PinAttempts> pinAttemptsProvider(
    state::ProviderOptions { .name = "pinAttemptsProvider" });

} // namespace tarlex::app_state
