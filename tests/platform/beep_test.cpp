#include "data/device/device_platform.h"
#include "platform/audio/beep_files.h"
#include "platform/audio/beep_player.h"
#include "platform/audio/beep_sound.h"
#include "platform/audio/platform_add_feedback.h"
#include "support/fake_monotonic_clock.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <chrono>
#include <cstdint>
#include <memory>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace tarlex::audio {
namespace beep_test {
namespace {

uint32_t u32At(const QByteArray& bytes, int at)
{
    uint32_t value = 0;
    for (int i = 3; i >= 0; --i)
        value = (value << 8) | static_cast<uint8_t>(bytes.at(at + i));
    return value;
}

uint16_t u16At(const QByteArray& bytes, int at)
{
    return static_cast<uint16_t>(static_cast<uint8_t>(bytes.at(at)) | (static_cast<uint8_t>(bytes.at(at + 1)) << 8));
}

int16_t sampleAt(const QByteArray& wav, int index)
{
    return static_cast<int16_t>(u16At(wav, kWavHeaderBytes + 2 * index));
}

TEST(BeepWav, HeaderFollowsTheRiffLayout)
{
    struct Case {
        BeepKind kind;
        int samples;
    };
    for (const Case c : { Case { BeepKind::hit, 4410 }, Case { BeepKind::unknown, 12789 } }) {
        const QByteArray wav = buildBeepWav(c.kind);
        ASSERT_EQ(wav.size(), 44 + 2 * c.samples);
        EXPECT_EQ(wav.mid(0, 4), QByteArray("RIFF"));
        EXPECT_EQ(u32At(wav, 4), static_cast<uint32_t>(wav.size() - 8));
        EXPECT_EQ(wav.mid(8, 8), QByteArray("WAVEfmt "));
        EXPECT_EQ(u32At(wav, 16), 16u);
        EXPECT_EQ(u16At(wav, 20), 1); // PCM
        EXPECT_EQ(u16At(wav, 22), 1); // mono
        EXPECT_EQ(u32At(wav, 24), 44100u);
        EXPECT_EQ(u32At(wav, 28), 88200u);
        EXPECT_EQ(u16At(wav, 32), 2);
        EXPECT_EQ(u16At(wav, 34), 16);
        EXPECT_EQ(wav.mid(36, 4), QByteArray("data"));
        EXPECT_EQ(u32At(wav, 40), static_cast<uint32_t>(2 * c.samples));
        EXPECT_EQ(buildBeepWav(c.kind), wav) << "the same bytes every time";
    }
}

TEST(BeepWav, VoicesStartSilentAndLeaveTheirGapsSilent)
{
    const QByteArray hit = buildBeepWav(BeepKind::hit);
    EXPECT_EQ(sampleAt(hit, 0), 0);
    int loudest = 0;
    for (int i = 0; i < 4410; ++i)
        loudest = std::max(loudest, std::abs(int(sampleAt(hit, i))));
    EXPECT_GT(loudest, 12000);
    EXPECT_LE(loudest, 16384);
    for (int i = 3528; i < 4410; ++i) // after 0.08 s
        EXPECT_EQ(sampleAt(hit, i), 0) << i;

    const QByteArray unknown = buildBeepWav(BeepKind::unknown);
    EXPECT_EQ(sampleAt(unknown, 0), 0);
    EXPECT_EQ(sampleAt(unknown, 7056), 0) << "the second voice starts at zero too";
    EXPECT_NE(sampleAt(unknown, 7060), 0);
    for (int i = 4851; i < 7056; ++i) // 0.11 s … 0.16 s
        EXPECT_EQ(sampleAt(unknown, i), 0) << i;
    for (int i = 11907; i < 12789; ++i) // after 0.27 s
        EXPECT_EQ(sampleAt(unknown, i), 0) << i;
}

class BeepFiles : public ::testing::Test {
protected:
    QTemporaryDir root;
    QString directory() const { return *userBeepDirectory(root.path()); }
};

TEST_F(BeepFiles, TheFolderIsTheUsersOwnAndNothingElse)
{
    const std::optional<QString> made = userBeepDirectory(root.path());
    ASSERT_TRUE(made);
    struct stat info { };
    ASSERT_EQ(::lstat(QFile::encodeName(*made).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    EXPECT_EQ(userBeepDirectory(root.path()), made) << "found again";

    // Someone else's folder, a link or an open folder is not used.
    QTemporaryDir other;
    const QString name = other.path() + QStringLiteral("/tarlex-") + QString::number(::geteuid());
    QTemporaryDir target;
    ASSERT_TRUE(QFile::link(target.path(), name));
    EXPECT_FALSE(userBeepDirectory(other.path())) << "a link";
    QFile::remove(name);
    ASSERT_TRUE(QDir().mkdir(name));
    ::chmod(QFile::encodeName(name).constData(), 0755);
    EXPECT_FALSE(userBeepDirectory(other.path())) << "open to others";
    EXPECT_FALSE(userBeepDirectory(QString()));
}

TEST_F(BeepFiles, WritesOnceAndNeverThroughAPlantedFile)
{
    const QString folder = directory();
    const std::optional<QString> hit = ensureBeepFile(folder, BeepKind::hit);
    ASSERT_TRUE(hit);
    EXPECT_EQ(*hit, folder + QStringLiteral("/tarlex_beep_hit.wav"));
    QFile file(*hit);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), buildBeepWav(BeepKind::hit));
    file.close();
    const QDateTime written = QFileInfo(*hit).lastModified();
    const ino_t inode = [&] {
        struct stat info { };
        ::lstat(QFile::encodeName(*hit).constData(), &info);
        return info.st_ino;
    }();
    ASSERT_EQ(ensureBeepFile(folder, BeepKind::hit), hit);
    struct stat again { };
    ::lstat(QFile::encodeName(*hit).constData(), &again);
    EXPECT_EQ(again.st_ino, inode) << "a sound file of the right size is reused";
    EXPECT_EQ(QFileInfo(*hit).lastModified(), written);

    // A truncated file is replaced.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write("RIFF");
    file.close();
    ASSERT_TRUE(ensureBeepFile(folder, BeepKind::hit));
    EXPECT_EQ(QFileInfo(*hit).size(), buildBeepWav(BeepKind::hit).size());

    // A link planted in place of the unknown sound is replaced, and its target is untouched.
    QTemporaryDir elsewhere;
    const QString victim = elsewhere.filePath(QStringLiteral("victim"));
    {
        QFile v(victim);
        ASSERT_TRUE(v.open(QIODevice::WriteOnly));
        v.write("keep me");
    }
    const QString unknownPath = folder + QStringLiteral("/tarlex_beep_unknown.wav");
    ASSERT_TRUE(QFile::link(victim, unknownPath));
    ASSERT_EQ(ensureBeepFile(folder, BeepKind::unknown), unknownPath);
    EXPECT_FALSE(QFileInfo(unknownPath).isSymLink());
    QFile v(victim);
    ASSERT_TRUE(v.open(QIODevice::ReadOnly));
    EXPECT_EQ(v.readAll(), QByteArray("keep me"));
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::System).size(), 2) << "no temporary file left behind";
}

TEST_F(BeepFiles, AFileOfTheSystemsPlayerSoundsOncePerBurst)
{
    FakeMonotonicClock clock;
    clock.advance(std::chrono::seconds(5));
    std::vector<QString> started;
    const QString folder = directory();
    FileBeepPlayer player([folder] { return std::optional<QString>(folder); },
        [&started](const QString& path) {
            started.push_back(path);
            return true;
        },
        clock);
    EXPECT_TRUE(player.play(BeepKind::hit));
    clock.advance(std::chrono::milliseconds(10));
    EXPECT_TRUE(player.play(BeepKind::hit)) << "within 40 ms: answered, not played";
    EXPECT_EQ(started.size(), 1u);
    clock.advance(std::chrono::milliseconds(50));
    EXPECT_TRUE(player.play(BeepKind::unknown));
    ASSERT_EQ(started.size(), 2u);
    EXPECT_EQ(started[1], folder + QStringLiteral("/tarlex_beep_unknown.wav"));

    FileBeepPlayer nowhere([] { return std::optional<QString>(); }, [](const QString&) { return true; }, clock);
    EXPECT_FALSE(nowhere.play(BeepKind::hit)) << "no safe folder: no sound";
}

struct SoundLog {
    int clicks = 0;
    int alerts = 0;
    SystemSounds sounds()
    {
        return { [this] { return ++clicks, true; }, [this] { return ++alerts, true; } };
    }
};

TEST(BeepPlayers, EachPlatformFallsBackToTheSystemSounds)
{
    FakeMonotonicClock clock;
    {
        // Android without an implementation of the channel: click for a hit, alert otherwise.
        SoundLog log;
        BeepPlatform services { .sounds = log.sounds(),
            .androidSound = [](const QString&, const QVariantMap&) { return std::optional<bool>(); } };
        const auto player = createBeepPlayer(DevicePlatform::android, services);
        EXPECT_TRUE(player->play(BeepKind::hit));
        EXPECT_TRUE(player->play(BeepKind::unknown));
        EXPECT_EQ(log.clicks, 1);
        EXPECT_EQ(log.alerts, 1);
        EXPECT_FALSE(player->isMuted());
    }
    {
        // Android's channel plays and tells a silent device.
        SoundLog log;
        std::vector<QVariantMap> beeps;
        BeepPlatform services { .sounds = log.sounds(),
            .androidSound = [&beeps](const QString& method, const QVariantMap& arguments) {
                if (method == QStringLiteral("muted"))
                    return std::optional<bool>(true);
                beeps.push_back(arguments);
                return std::optional<bool>(true);
            } };
        const auto player = createBeepPlayer(DevicePlatform::android, services);
        EXPECT_TRUE(player->play(BeepKind::unknown));
        ASSERT_EQ(beeps.size(), 1u);
        EXPECT_EQ(beeps[0].value(QStringLiteral("kind")).toString(), QStringLiteral("unknown"));
        EXPECT_TRUE(player->isMuted());
        EXPECT_EQ(log.clicks + log.alerts, 0);
    }
    {
        // Windows: the bytes from memory with flags 7; a failing call falls back to the alert.
        SoundLog log;
        std::vector<std::pair<QByteArray, unsigned>> calls;
        bool works = true;
        BeepPlatform services { .sounds = log.sounds(), .windowsPlaySound = [&](const QByteArray& wav, unsigned flags) {
                                   calls.emplace_back(wav, flags);
                                   return works;
                               } };
        const auto player = createBeepPlayer(DevicePlatform::windows, services);
        EXPECT_TRUE(player->play(BeepKind::hit));
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0].first, buildBeepWav(BeepKind::hit));
        EXPECT_EQ(calls[0].second, 7u);
        works = false;
        EXPECT_TRUE(player->play(BeepKind::hit));
        EXPECT_EQ(log.alerts, 1) << "Windows falls back to the alert for every kind";
    }
    {
        // macOS: afplay with the file, detached.
        SoundLog log;
        QTemporaryDir root;
        std::vector<std::pair<QString, QStringList>> processes;
        BeepPlatform services { .sounds = log.sounds(),
            .beepDirectory = [&root] { return userBeepDirectory(root.path()); },
            .startDetached =
                [&processes](const QString& program, const QStringList& arguments) {
                    processes.emplace_back(program, arguments);
                    return true;
                },
            .clock = &clock };
        const auto player = createBeepPlayer(DevicePlatform::macos, services);
        EXPECT_TRUE(player->play(BeepKind::hit));
        ASSERT_EQ(processes.size(), 1u);
        EXPECT_EQ(processes[0].first, QStringLiteral("/usr/bin/afplay"));
        EXPECT_TRUE(processes[0].second.at(0).endsWith(QStringLiteral("/tarlex_beep_hit.wav")));
    }
    {
        // Linux: the program's file through the toolkit's player, the click when that fails.
        SoundLog log;
        QTemporaryDir root;
        std::vector<QString> files;
        bool works = true;
        BeepPlatform services { .sounds = log.sounds(),
            .beepDirectory = [&root] { return userBeepDirectory(root.path()); },
            .playSoundFile =
                [&](const QString& path) {
                    files.push_back(path);
                    return works;
                },
            .clock = &clock };
        const auto player = createBeepPlayer(DevicePlatform::linux, services);
        EXPECT_TRUE(player->play(BeepKind::hit));
        EXPECT_EQ(files.size(), 1u);
        works = false;
        clock.advance(std::chrono::seconds(1));
        EXPECT_TRUE(player->play(BeepKind::hit));
        EXPECT_EQ(log.clicks, 1);
    }
}

class RecordingPlayer final : public BeepPlayer {
public:
    bool play(BeepKind kind) override
    {
        kinds.push_back(kind);
        return true;
    }
    std::vector<BeepKind> kinds;
};

TEST(PlatformAddFeedback, TheSwitchSilencesEverythingButTheSample)
{
    auto player = std::make_shared<RecordingPlayer>();
    bool on = true;
    int medium = 0;
    int heavy = 0;
    PlatformAddFeedback feedback(player, [&on] { return on; }, { [&medium] { ++medium; }, [&heavy] { ++heavy; } });
    feedback.added();
    feedback.unknown();
    EXPECT_EQ(player->kinds, (std::vector<BeepKind> { BeepKind::hit, BeepKind::unknown }));
    EXPECT_EQ(medium, 1);
    EXPECT_EQ(heavy, 1);
    on = false;
    feedback.added();
    feedback.unknown();
    EXPECT_EQ(player->kinds.size(), 2u);
    EXPECT_EQ(medium + heavy, 2);
    EXPECT_TRUE(feedback.sample());
    EXPECT_EQ(player->kinds.back(), BeepKind::hit);
    EXPECT_FALSE(feedback.soundMuted());
}

} // namespace
} // namespace beep_test
} // namespace tarlex::audio
