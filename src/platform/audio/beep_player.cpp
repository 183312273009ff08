/*
 * Picks and runs the way a beep is sounded. createBeepPlayer wires the given platform functions
 * into players, often as a primary with a fallback. The answer of play steers that chain: false or
 * a std::exception from the primary hands the beep to the fallback, while true ends it. Players
 * therefore report a missing function or a failed start as false instead of treating it as an
 * error.
 */
#include "platform/audio/beep_player.h"

#include "core/time/monotonic_clock.h"
#include "data/device/device_platform.h"
#include "platform/audio/beep_files.h"

#include <exception>
#include <utility>

namespace tarlex::audio {

namespace {

// Turns a std::exception into "did not sound"; anything else that is thrown passes through.
template <typename F> bool soundedWithout(F&& call)
{
    try {
        return call();
    } catch (const std::exception&) {
        return false;
    }
}

// The slot in WindowsBeepPlayer's two-element cache; a kind other than hit shares slot 1.
size_t beepIndex(BeepKind kind)
{
    return kind == BeepKind::hit ? 0 : 1;
}

} // namespace

SystemSoundBeepPlayer::SystemSoundBeepPlayer(bool alert, SystemSounds sounds)
    : m_alert(alert)
    , m_sounds(std::move(sounds))
{
}

bool SystemSoundBeepPlayer::play(BeepKind kind)
{
    const std::function<bool()>& sound = (m_alert || kind == BeepKind::unknown) ? m_sounds.alert : m_sounds.click;
    return sound && soundedWithout(sound);
}

FallbackBeepPlayer::FallbackBeepPlayer(std::unique_ptr<BeepPlayer> primary, std::unique_ptr<BeepPlayer> fallback)
    : m_primary(std::move(primary))
    , m_fallback(std::move(fallback))
{
}

bool FallbackBeepPlayer::play(BeepKind kind)
{
    if (m_primary && soundedWithout([&] { return m_primary->play(kind); }))
        return true;
    return m_fallback && soundedWithout([&] { return m_fallback->play(kind); });
}

// Only the primary is asked. One that is absent or throws reads as not muted, so the caller gets
// no false report of silence.
bool FallbackBeepPlayer::isMuted()
{
    return m_primary && soundedWithout([&] { return m_primary->isMuted(); });
}

FileBeepPlayer::FileBeepPlayer(std::function<std::optional<QString>()> directory,
    std::function<bool(const QString& path)> start, const MonotonicClock& clock)
    : m_directory(std::move(directory))
    , m_start(std::move(start))
    , m_clock(clock)
{
}

bool FileBeepPlayer::play(BeepKind kind)
{
    // The guard needs a clock that does not follow changes of the wall time. With the last play at
    // 100,000, a call at 139,999 is skipped and one at 140,000 sounds.
    const int64_t now = m_clock.elapsedMicros();
    // A skipped beep answers true, since false would make a FallbackBeepPlayer sound its fallback
    // in the middle of the burst. It leaves m_lastPlay alone, so a steady stream of calls still
    // beeps again once the 40 ms are over.
    if (m_lastPlay && now >= *m_lastPlay && now - *m_lastPlay < kGuardMicros)
        return true;
    m_lastPlay = now;
    return soundedWithout([&] {
        const std::optional<QString> directory = m_directory ? m_directory() : std::nullopt;
        if (!directory || !m_start)
            return false;
        const std::optional<QString> file = ensureBeepFile(*directory, kind);
        return file && m_start(*file);
    });
}

WindowsBeepPlayer::WindowsBeepPlayer(std::function<bool(const QByteArray& wav, unsigned flags)> playSound)
    : m_playSound(std::move(playSound))
{
}

bool WindowsBeepPlayer::play(BeepKind kind)
{
    return soundedWithout([&] {
        // A reference into the cache, not a copy: an asynchronous sound reads these bytes after
        // play has returned, so they must stay in place as long as it may run.
        std::optional<QByteArray>& cached = m_cache[beepIndex(kind)];
        if (!cached)
            cached = buildBeepWav(kind);
        // SND_ASYNC | SND_NODEFAULT | SND_MEMORY
        constexpr unsigned kFlags = 0x0001 | 0x0002 | 0x0004;
        return m_playSound && m_playSound(*cached, kFlags);
    });
}

AndroidBeepPlayer::AndroidBeepPlayer(SoundChannel channel)
    : m_channel(std::move(channel))
{
}

bool AndroidBeepPlayer::play(BeepKind kind)
{
    if (!m_channel)
        return false;
    // No answer from the channel counts as false, which lets the fallback sound. Exceptions are
    // not caught here but by the FallbackBeepPlayer that createBeepPlayer puts around this player.
    return m_channel(QStringLiteral("beep"), { { QStringLiteral("kind"), beepKindName(kind) } }).value_or(false);
}

bool AndroidBeepPlayer::isMuted()
{
    if (!m_channel)
        return false;
    return m_channel(QStringLiteral("muted"), {}).value_or(false);
}

std::unique_ptr<BeepPlayer> nativeBeepPlayer(DevicePlatform platform, const BeepPlatform& services)
{
    switch (platform) {
    case DevicePlatform::windows:
        return std::make_unique<WindowsBeepPlayer>(services.windowsPlaySound);
    case DevicePlatform::macos: {
        // FileBeepPlayer keeps a reference to the clock, so it cannot be made without one, and the
        // clock must outlive the player.
        if (!services.clock)
            return nullptr;
        // Copied so that the lambda, which lives on in the player, does not depend on the caller's
        // services object.
        auto start = services.startDetached;
        return std::make_unique<FileBeepPlayer>(
            services.beepDirectory,
            [start](const QString& path) {
                return start && start(QStringLiteral("/usr/bin/afplay"), QStringList { path });
            },
            *services.clock);
    }
    default:
        return nullptr;
    }
}

std::unique_ptr<BeepPlayer> createBeepPlayer(DevicePlatform platform, const BeepPlatform& services)
{
    switch (platform) {
    case DevicePlatform::android:
        return std::make_unique<FallbackBeepPlayer>(std::make_unique<AndroidBeepPlayer>(services.androidSound),
            std::make_unique<SystemSoundBeepPlayer>(false, services.sounds));
    case DevicePlatform::windows:
    case DevicePlatform::macos: {
        auto alert = std::make_unique<SystemSoundBeepPlayer>(true, services.sounds);
        // On macOS without a clock there is no native player; alert has not been moved from then
        // and is returned alone.
        if (std::unique_ptr<BeepPlayer> native = nativeBeepPlayer(platform, services))
            return std::make_unique<FallbackBeepPlayer>(std::move(native), std::move(alert));
        return alert;
    }
    case DevicePlatform::linux:
        // A Linux desktop has no click sound of its own: the program's WAV files play
        // through the toolkit's sound player instead.
        if (services.playSoundFile && services.clock) {
            return std::make_unique<FallbackBeepPlayer>(
                std::make_unique<FileBeepPlayer>(services.beepDirectory, services.playSoundFile, *services.clock),
                std::make_unique<SystemSoundBeepPlayer>(false, services.sounds));
        }
        return std::make_unique<SystemSoundBeepPlayer>(false, services.sounds);
    case DevicePlatform::ios:
    case DevicePlatform::web:
        break;
    }
    return std::make_unique<SystemSoundBeepPlayer>(false, services.sounds);
}

} // namespace tarlex::audio
