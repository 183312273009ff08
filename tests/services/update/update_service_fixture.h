/*
 * A test chooses what the peer serves and how the fakes answer, calls start() to build the
 * service, then drives it through checkAndWait() or installAndWait(). The service's callbacks
 * capture the fixture and read members such as busy, backupError and duringBackup when they run,
 * so a test may change these after start(). What the service does at its edges ends up in plain
 * vectors and counters to compare against. Time is split: the service's timers and clock are fake,
 * while requests and waits run on the real event loop.
 */
#pragma once

// The updater against the loopback cloud: a signed manifest and an artifact served by an
// HttpPeer, a fake installer, fake timers, and recordings of the backup, exit and states.

#include "core/release/manifest_signature.h"
#include "platform/updater/update_installer.h"
#include "services/update/update_service_impl.h"
#include "support/event_loop.h"
#include "support/fake_timers.h"
#include "support/http_peer.h"
#include "support/manifest_signer.h"

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QNetworkAccessManager>
#include <QTemporaryDir>

#include <map>

namespace tarlex::update_test {

inline QString s(const char* text)
{
    return QString::fromUtf8(text);
}

// Every operation answers its callback before returning, so the service sees the result while
// still inside its own call.
class FakeInstaller final : public updater::UpdateInstaller {
public:
    void readiness(Readiness done) override { done(ready); }
    void install(const QString& file, const QString& version, Outcome done) override
    {
        // Recorded before the callback runs, so code reached from done() already sees this call in
        // the list.
        installs.emplace_back(file, version);
        done(outcome);
    }
    void openLink(const QString& url, std::function<void(bool)> done) override
    {
        links.push_back(url);
        done(linkOpens);
    }
    bool offersLateOutcomes() const override { return late; }
    // There is one slot: a second listener replaces the first, and ending either subscription
    // empties it. The subscription holds a plain pointer to this object, which therefore has to
    // outlive it.
    Subscription onLateOutcome(Outcome listener) override
    {
        lateListener = std::move(listener);
        return Subscription([this] { lateListener = {}; });
    }

    std::optional<UpdateIssue> ready;
    updater::InstallOutcome outcome = updater::InstallHandedOver { true };
    std::vector<std::pair<QString, QString>> installs;
    std::vector<QString> links;
    bool linkOpens = true;
    bool late = false;
    // A test calls this itself to deliver an outcome after install() has already answered; it is
    // empty until the service has subscribed.
    Outcome lateListener;
};

class UpdateServiceTest : public ::testing::Test {
protected:
    UpdateServiceTest()
    {
        // The key set comes from the same signer that offer() and serveSigned() use, so their
        // signatures verify against it.
        keys = manifestKeysFromAsset(test::ManifestSigner::keyAsset({ &signer }));
        artifact = QByteArray(20000, Qt::Uninitialized);
        // Fills every byte left uninitialised above. The values run 0, 7, 14 up to 252 at index
        // 36, then 259 % 253 = 6 at index 37, and repeat only after 253 bytes, so data written at
        // a wrong offset usually changes the checksum.
        for (qsizetype i = 0; i < artifact.size(); ++i)
            artifact[i] = static_cast<char>(i * 7 % 253);
    }
    ~UpdateServiceTest() override
    {
        // The service is null when a test never called start(), as in fixtures that build the
        // updater another way. Disposing here happens while the members its callbacks use still
        // exist.
        if (service)
            service->dispose();
    }

    // Computed from the current bytes: change artifact before offer() for a matching manifest, or
    // after it for a mismatch.
    QString artifactSha() const
    {
        return QString::fromLatin1(QCryptographicHash::hash(artifact, QCryptographicHash::Sha256).toHex());
    }

    // A signed manifest offering `latest` for Windows, with the artifact on the peer.
    nlohmann::ordered_json offer(const char* latest = "2.4.0") const
    {
        // The checksum carries a signature of its own, apart from the one serveSigned() puts on
        // the whole manifest. Inner pairs that begin with a string make the JSON library build
        // objects, not arrays.
        return nlohmann::ordered_json { { "app_name", "tarlex-pos" }, { "latest_version", latest },
            { "importance", "important" }, { "release_notes", { { "en", "Faster till" }, { "ar", "أسرع" } } },
            { "download_urls", { { "windows_exe", peer.url(s("/dl/setup.exe")).toString().toStdString() } } },
            { "sha256_checksum", { { "windows", artifactSha().toStdString() } } },
            { "signatures", { { "windows", signer.signChecksum(artifactSha()).toStdString() } } },
            { "support", { { "phoneE164", "+9647501234567" } } } };
    }

    // Sends the manifest exactly as given, so one altered after signing, or never signed, goes
    // through here.
    void serve(const nlohmann::ordered_json& manifest, int status = 200)
    {
        peer.route(
            "GET", "/api/v1/version.json", test::PeerAnswer::json(status, QByteArray::fromStdString(manifest.dump())));
    }
    void serveSigned(const nlohmann::ordered_json& manifest) { serve(signer.sign(manifest)); }
    void serveArtifact(test::PeerAnswer answer)
    {
        answer.contentType = "application/octet-stream";
        peer.route("GET", "/dl/setup.exe", std::move(answer));
    }
    void serveArtifact() { serveArtifact(test::PeerAnswer { .body = artifact, .ranges = true }); }

    void start(DevicePlatform platform = DevicePlatform::windows, const char* version = "2.3.0")
    {
        UpdateServiceInputs in;
        in.baseUrl = peer.url(s("/api/"));
        const UpdateTarget target { platform, s(version), s("230"), s("fp-1"), s("stable") };
        // The target is captured by value because the local is gone once start() returns.
        in.loadTarget = [target](auto done) { done(target, QString()); };
        in.network = network;
        in.installer = installer;
        in.tillBusy = [this] { return busy; };
        in.updatesDirectory = [this] { return updatesDir(); };
        // The version is recorded first, then the hook runs while the service still waits for
        // done(), which lets a test act in the middle of a backup. A null backupError reports
        // success.
        in.backUp = [this](const QString& version, std::function<void(std::exception_ptr)> done) {
            backups.push_back(version);
            if (duringBackup)
                duringBackup();
            done(backupError);
        };
        in.saveSupportContact = [this](const SupportContact& contact) { savedContacts.push_back(contact); };
        in.closeDatabase = [this] { ++databaseClosed; };
        in.readLanguage = [] { return std::optional<QString>(QStringLiteral("en")); };
        in.loadKeys = [this] { return keys; };
        in.now = [] { return QDateTime(QDate(2026, 12, 1), QTime(9, 0), Qt::UTC); };
        in.exit = [this](int code) { exitCodes.push_back(code); };
        in.timers = timers;
        in.downloadLimits = { .head = std::chrono::seconds(10), .idle = std::chrono::milliseconds(300) };
        in.log = [this](const QString& line) { logs.push_back(line); };
        service = UpdateServiceImpl::create(std::move(in));
        subscription = service->watch([this](const UpdateState& state) { states.push_back(state); });
    }

    // The ASSERT leaves only this helper, so after a timeout the calling test goes on with a
    // recorded failure.
    void checkAndWait(bool silent)
    {
        bool done = false;
        service->check(silent, [&done] { done = true; });
        ASSERT_TRUE(test::processEventsUntil([&done] { return done; }, 15000));
    }

    // Taps "update" and waits until the flow has ended (not installing any more).
    void installAndWait()
    {
        service->installNow();
        ASSERT_TRUE(test::processEventsUntil([this] { return !service->installing(); }, 15000));
    }

    // Drops neighbouring repeats only: available, available, handedOver, available gives
    // available, handedOver, available. Pass the size of states taken before a step to see that
    // step alone; a start past the end gives an empty list.
    std::vector<UpdatePhase> phasesSince(size_t from) const
    {
        std::vector<UpdatePhase> phases;
        for (size_t i = from; i < states.size(); ++i)
            if (phases.empty() || phases.back() != states[i].phase)
                phases.push_back(states[i].phase);
        return phases;
    }

    QString updatesDir() const { return dir.filePath(s("updates")); }
    // The name holds 2.4.0, so it fits only the default version of offer().
    QString packagePath() const { return QDir(updatesDir()).filePath(s("Tarlex-2.4.0-windows.exe")); }

    // Members are destroyed in reverse order: the subscription and the service go before the
    // recordings, the peer and this directory.
    QTemporaryDir dir;
    test::HttpPeer peer;
    test::ManifestSigner signer { s("release-1") };
    ManifestKeySet keys;
    QByteArray artifact;
    std::shared_ptr<QNetworkAccessManager> network = std::make_shared<QNetworkAccessManager>();
    std::shared_ptr<FakeInstaller> installer = std::make_shared<FakeInstaller>();
    std::shared_ptr<test::FakeTimerFactory> timers = std::make_shared<test::FakeTimerFactory>();
    bool busy = false;
    std::vector<QString> backups;
    std::exception_ptr backupError;
    std::function<void()> duringBackup;
    std::vector<SupportContact> savedContacts;
    int databaseClosed = 0;
    std::vector<int> exitCodes;
    std::vector<QString> logs;
    std::vector<UpdateState> states;
    std::shared_ptr<UpdateServiceImpl> service;
    Subscription subscription;
};

} // namespace tarlex::update_test
