/*
 * Checks a member's PIN off the UI thread and enters the result in the shared PIN attempts.
 * checkMemberPin() turns the request away during a pause, otherwise passes it to
 * verifyMemberPin(), which sorts out members without a usable hash and refused demo PINs before
 * calling the replaceable verifier. The answer comes back through a callback that records first
 * and then tells the asker, if that still exists. Hashing a new PIN uses the same worker but
 * records nothing.
 */
#include "app_state/lock/pin_check.h"

#include "app_state/lock/pin_attempts.h"
#include "app_state/session/app_session.h"
#include "app_state/session/member_directory.h"
#include "core/security/pin_hash.h"
#include "core/support/on_worker.h"
#include "core/typed_text.h"
#include "data/demo/demo_members.h"
#include "data/providers/watch_stream.h"

#include <QPointer>

#include <algorithm>

namespace tarlex::app_state {

void verifyPinInBackground(const QString& pin, const QString& hash, std::function<void(bool)> done)
{
    // PIN and hash are captured by value, because the caller's strings may be gone when the worker
    // runs.
    onWorker([pin, hash] { return PinHash::verify(pin, hash); },
        [done = std::move(done)](bool ok) {
            if (done)
                done(ok);
        });
}

void hashPinInBackground(const QString& pin, std::function<void(std::optional<QString> hash)> done)
{
    // A deep copy, so that overwriting it cannot touch the caller's string.
    QString secret(pin.constData(), pin.size());
    // Takes the text by reference so that the overwriting hits the string the worker holds and not
    // a further copy; it happens after a failed hash as well.
    auto run = [](QString& text) {
        std::optional<QString> hash;
        try {
            hash = PinHash::hash(text);
        } catch (const std::exception&) {
            // A failing random source or Argon2: the caller shows its failure.
        }
        text.fill(QLatin1Char('0'));
        return hash;
    };
    onWorker([secret = std::move(secret), run]() mutable { return run(secret); },
        [done = std::move(done)](std::optional<QString> hash) {
            if (done)
                done(hash);
        });
}

const state::Provider<PinVerifier> pinVerifierProvider(
    [](state::Ref&) -> PinVerifier { return &verifyPinInBackground; }, { .name = "pinVerifierProvider" });

// A damaged hash counts as no PIN. Such a member fails each PIN check, and gets in by tapping the
// name only if the without-PIN flag is set.
bool memberHasPin(const MemberRow& member)
{
    return member.pinHash && PinHash::isWellFormed(*member.pinHash);
}

bool memberWithoutPin(const MemberRow& member)
{
    // A usable hash wins over the flag, so a member with both still has to enter the PIN.
    return member.withoutPin && !memberHasPin(member);
}

const std::vector<QString>& demoPins()
{
    // The sample shop's own members: the PINs its seeder hashes are the ones refused elsewhere.
    static const std::vector<QString> pins = [] {
        std::vector<QString> all;
        for (const DemoMember& member : demoMembers())
            all.push_back(member.pin);
        return all;
    }();
    return pins;
}

bool isDemoPin(const QString& pin)
{
    // The digits are converted first, so a demo PIN typed in another script is recognised too.
    const std::vector<QString>& pins = demoPins();
    return std::find(pins.begin(), pins.end(), latinDigits(pin)) != pins.end();
}

void verifyMemberPin(
    state::ProviderContainer& container, const MemberRow& member, const QString& pin, std::function<void(bool)> done)
{
    const QString entered = latinDigits(pin);
    const bool demo = container.read(sessionProvider).isDemo();
    // Here `done` runs before this function returns, unlike after a real check, so callers must be
    // ready for both. The test also guarantees that the hash dereferenced below is present.
    if (!memberHasPin(member) || (!demo && isDemoPin(entered))) {
        if (done)
            done(false);
        return;
    }
    container.read(pinVerifierProvider)(entered, *member.pinHash, std::move(done));
}

void checkMemberPin(state::ProviderContainer& container, const MemberRow& member, const QString& pin,
    const QObject* receiver, std::function<void(PinCheckOutcome)> done)
{
    PinAttempts& attempts = container.notifier(pinAttemptsProvider);
    QPointer<const QObject> answerTo(receiver);
    // A guarded pointer is null both when no receiver was given and when it has been destroyed;
    // the flag tells them apart, so a call without a receiver still gets its answer.
    const bool hasReceiver = receiver != nullptr;
    auto answer = [answerTo, hasReceiver, done](PinCheckOutcome outcome) {
        if (done && (!hasReceiver || answerTo))
            done(outcome);
    };
    if (attempts.state().paused()) {
        answer(PinCheckOutcome::paused);
        return;
    }
    // The outcome is recorded by the PIN attempts' own context, which lives as long as the
    // container: the screen that asked may be gone by the time the hash is done.
    QPointer<QObject> record(&attempts.context());
    // The plain pointer is valid as long as `record` is, because the PIN attempts own that context
    // object and destroy it with themselves.
    PinAttempts* recorder = &attempts;
    const QString userId = member.userId;
    verifyMemberPin(container, member, pin, [record, recorder, userId, answer](bool ok) {
        if (!record)
            return;
        // Recording comes before the answer, so the asker already sees the new count or pause. If
        // another check has started a pause meanwhile, failed() ignores this one, yet the answer
        // is still wrong.
        if (ok)
            recorder->succeeded(userId);
        else
            recorder->failed(userId);
        answer(ok ? PinCheckOutcome::correct : PinCheckOutcome::wrong);
    });
}

const state::StreamProvider<std::vector<MemberRow>> lockMembersProvider(
    [](state::Ref& ref, state::StreamSink<std::vector<MemberRow>> sink) {
        std::shared_ptr<MemberDirectory> directory = ref.watch(memberDirectoryProvider);
        keepWatch(ref, directory->watchMembers(true, streamListener(sink)), directory);
    },
    { .name = "lockMembersProvider" });

} // namespace tarlex::app_state
