#pragma once

// Who plays a beep on this device: the system's own player with the program's WAV files
// (macOS, Linux), the Windows sound call on the WAV bytes in memory, the Android sound
// channel, or the system's click and alert sounds, each falling back to the next where the
// first cannot sound. Every platform call sits behind a function given at construction, so
// that every player runs in tests here.

#include "platform/audio/beep_sound.h"

#include <QByteArray>
#include <QString>
#include <QVariantMap>

#include <array>
#include <functional>
#include <memory>
#include <optional>

namespace tarlex {
class MonotonicClock;
enum class DevicePlatform;
} // namespace tarlex

namespace tarlex::audio {

class BeepPlayer {
public:
    virtual ~BeepPlayer() = default;
    // True when a sound was started; never waits for it to end.
    virtual bool play(BeepKind kind) = 0;
    // True when the device's sound is known to be off; false when there is no way to tell.
    virtual bool isMuted() { return false; }
};

// The system's short click and alert sounds; each answers whether it sounded.
struct SystemSounds {
    std::function<bool()> click {};
    std::function<bool()> alert {};
};

// The alert for every kind when `alert` is set, else the click for a hit and the alert for an
// unknown code.
class SystemSoundBeepPlayer final : public BeepPlayer {
public:
    SystemSoundBeepPlayer(bool alert, SystemSounds sounds);
    bool play(BeepKind kind) override;

private:
    bool m_alert;
    SystemSounds m_sounds;
};

// The primary player, and the fallback when the primary did not sound (or failed).
class FallbackBeepPlayer final : public BeepPlayer {
public:
    FallbackBeepPlayer(std::unique_ptr<BeepPlayer> primary, std::unique_ptr<BeepPlayer> fallback);
    bool play(BeepKind kind) override;
    bool isMuted() override;

private:
    std::unique_ptr<BeepPlayer> m_primary;
    std::unique_ptr<BeepPlayer> m_fallback;
};

// Hands the kind's WAV file to a sound player of the system (macOS: "/usr/bin/afplay" as a
// detached process; Linux: Qt Multimedia). A burst of additions gives one beep: a play less
// than 40 ms after the one before sounds nothing and answers true.
class FileBeepPlayer final : public BeepPlayer {
public:
    static constexpr int64_t kGuardMicros = 40'000;
    // `directory` gives the folder of the files (none: no file can be written); `start`
    // plays one file and answers whether it started.
    FileBeepPlayer(std::function<std::optional<QString>()> directory, std::function<bool(const QString& path)> start,
        const MonotonicClock& clock);
    bool play(BeepKind kind) override;

private:
    std::function<std::optional<QString>()> m_directory;
    std::function<bool(const QString&)> m_start;
    const MonotonicClock& m_clock;
    std::optional<int64_t> m_lastPlay;
};

// Plays the WAV bytes from memory with the Windows sound call (asynchronous, no default
// sound, memory: flags 7). Each kind's bytes are made once and kept for the program's life,
// since the system reads them while the sound plays.
class WindowsBeepPlayer final : public BeepPlayer {
public:
    explicit WindowsBeepPlayer(std::function<bool(const QByteArray& wav, unsigned flags)> playSound);
    bool play(BeepKind kind) override;

private:
    std::function<bool(const QByteArray&, unsigned)> m_playSound;
    std::array<std::optional<QByteArray>, 2> m_cache;
};

// Asks the Android side over the channel "tarlex/sound": "beep" with {"kind"}, and "muted".
// The channel answers none when it has no implementation or the platform failed.
using SoundChannel = std::function<std::optional<bool>(const QString& method, const QVariantMap& arguments)>;
class AndroidBeepPlayer final : public BeepPlayer {
public:
    explicit AndroidBeepPlayer(SoundChannel channel);
    bool play(BeepKind kind) override;
    bool isMuted() override;

private:
    SoundChannel m_channel;
};

// The platform services the players of each platform are made from.
struct BeepPlatform {
    SystemSounds sounds {};
    // The folder for beep files; none when there is no safe one.
    std::function<std::optional<QString>()> beepDirectory {};
    // Starts a detached process; true when it started.
    std::function<bool(const QString& program, const QStringList& arguments)> startDetached {};
    // Plays a sound file through the toolkit's sound player; unset where there is none.
    std::function<bool(const QString& path)> playSoundFile {};
    std::function<bool(const QByteArray& wav, unsigned flags)> windowsPlaySound {};
    SoundChannel androidSound {};
    const MonotonicClock* clock = nullptr;
};

// The native player of Windows or macOS; none elsewhere.
std::unique_ptr<BeepPlayer> nativeBeepPlayer(DevicePlatform platform, const BeepPlatform& services);
// The player for `platform`: Android's channel before the system click; Windows' and macOS'
// native players before the system alert; on Linux the program's own WAV files through the
// toolkit's sound player before the system click; elsewhere the system click.
std::unique_ptr<BeepPlayer> createBeepPlayer(DevicePlatform platform, const BeepPlatform& services);

} // namespace tarlex::audio
