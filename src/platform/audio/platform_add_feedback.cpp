#include "platform/audio/platform_add_feedback.h"

#include "core/time/monotonic_clock.h"
#include "data/device/device_platform.h"
#include "platform/audio/beep_files.h"
#include "platform/scanner/scanner_settings.h"

#include <QApplication>
#include <QAudioDevice>
#include <QDeadlineTimer>
#include <QHash>
#include <QMediaDevices>
#include <QPointer>
#include <QProcess>
#include <QSoundEffect>
#include <QStandardPaths>
#include <QThread>
#include <QUrl>

#include <exception>
#include <utility>

namespace tarlex::audio {

PlatformAddFeedback::PlatformAddFeedback(
    std::shared_ptr<BeepPlayer> player, std::function<bool()> feedbackOn, Haptics haptics)
    : m_player(std::move(player))
    , m_feedbackOn(std::move(feedbackOn))
    , m_haptics(std::move(haptics))
{
}

bool PlatformAddFeedback::on() const
{
    return !m_feedbackOn || m_feedbackOn();
}

void PlatformAddFeedback::added()
{
    if (!on())
        return;
    try {
        if (m_haptics.medium)
            m_haptics.medium();
    } catch (const std::exception&) {
    }
    if (m_player)
        m_player->play(BeepKind::hit);
}

void PlatformAddFeedback::unknown()
{
    if (!on())
        return;
    try {
        if (m_haptics.heavy)
            m_haptics.heavy();
    } catch (const std::exception&) {
    }
    if (m_player)
        m_player->play(BeepKind::unknown);
}

bool PlatformAddFeedback::sample()
{
    return m_player && m_player->play(BeepKind::hit);
}

bool PlatformAddFeedback::soundMuted()
{
    return m_player && m_player->isMuted();
}

namespace {

using Effects = QHash<QString, QPointer<QSoundEffect>>;

// Effects are kept loaded per file; they belong to the application and end with it.
Effects& loadedEffects()
{
    static Effects effects;
    return effects;
}

// Qt Multimedia's sample cache waits at exit for its loading thread while holding the lock that
// thread needs to finish a load, so a program that ends while a beep is still loading never
// ends. Before the application goes, the loads under way are given up to two seconds to end.
void settleLoadingEffects()
{
    const QDeadlineTimer deadline(2000);
    auto loading = [] {
        for (const QPointer<QSoundEffect>& effect : std::as_const(loadedEffects())) {
            if (effect && effect->status() == QSoundEffect::Loading)
                return true;
        }
        return false;
    };
    while (loading() && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(2);
    }
}

} // namespace

bool playSoundFileWithQt(const QString& path)
{
    QCoreApplication* application = QCoreApplication::instance();
    if (!application)
        return false;
    // Without a sound output (a machine without audio, a test run) nothing is loaded at all.
    static const bool canPlay = !QMediaDevices::audioOutputs().isEmpty();
    if (!canPlay)
        return false;
    Effects& effects = loadedEffects();
    if (effects.isEmpty())
        QObject::connect(application, &QCoreApplication::aboutToQuit, application, &settleLoadingEffects);
    QPointer<QSoundEffect>& effect = effects[path];
    if (!effect) {
        effect = new QSoundEffect(application);
        effect->setSource(QUrl::fromLocalFile(path));
    }
    if (effect->status() == QSoundEffect::Error)
        return false;
    effect->play();
    return true;
}

const state::Provider<std::shared_ptr<BeepPlayer>> beepPlayerProvider(
    [](state::Ref&) -> std::shared_ptr<BeepPlayer> {
        static const Stopwatch clock;
        BeepPlatform services;
        services.clock = &clock;
        services.sounds.alert = [] {
            QApplication::beep();
            return true;
        };
        services.beepDirectory
            = [] { return userBeepDirectory(QStandardPaths::writableLocation(QStandardPaths::TempLocation)); };
        services.startDetached = [](const QString& program, const QStringList& arguments) {
            return QProcess::startDetached(program, arguments);
        };
        services.playSoundFile = &playSoundFileWithQt;
        return std::shared_ptr<BeepPlayer>(createBeepPlayer(currentDevicePlatform(), services));
    },
    { .name = "beepPlayerProvider" });

} // namespace tarlex::audio
