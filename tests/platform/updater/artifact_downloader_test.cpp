/*
 * Runs the artifact downloader against a local HTTP peer with scripted answers and checks the
 * files, checksum, progress and errors it leaves behind. A download grows in a partial file beside
 * the target, and on success only the target remains. Tests plant or leave such a part, set the
 * peer's answer, then call the fixture's fetch, which blocks by running the event loop until the
 * completion callback has fired. The last test covers the parser for the Content-Range header by
 * itself.
 */
#include "platform/updater/artifact_downloader.h"

#include "core/release/artifact_checksum.h"
#include "support/event_loop.h"
#include "support/http_peer.h"

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QFile>
#include <QNetworkAccessManager>
#include <QTemporaryDir>

namespace tarlex::updater {
namespace artifact_downloader_test {
namespace {

using test::HttpPeer;
using test::PeerAnswer;

// The pattern repeats after 251 bytes, and neither 1000 nor 2000 is a multiple of that. Data
// joined at the wrong offset therefore differs: byte 0 is 7, while byte 1000 is 236.
QByteArray artifactBytes(qsizetype size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (qsizetype i = 0; i < size; ++i)
        bytes[i] = static_cast<char>((i * 131 + 7) % 251);
    return bytes;
}

// Lower-case hex, as toHex gives it; the comparison with the reported checksum is sensitive to
// case.
QString sha256Of(const QByteArray& bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

// The folder must exist already, since opening a file does not create it. An older file is cut to
// nothing first, and the bytes are flushed when the file object goes out of scope, before the
// caller starts a download. A failed assertion leaves only this helper, not the test that called
// it.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

QByteArray readFile(const QString& path)
{
    // A missing file reads as empty, so tests that care about absence ask QFile::exists instead.
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Flattens the outcome for comparison: the kind is "download" for a DownloadException, "other" for
// another TarlexError, and empty when no error came.
struct Fetched {
    std::optional<DownloadedArtifact> artifact;
    QString error;
    QString errorKind;
    std::vector<std::pair<int64_t, std::optional<int64_t>>> progress;
};

class ArtifactDownload : public ::testing::Test {
protected:
    Fetched fetch(const QUrl& url, ArtifactDownloader::Limits limits = {})
    {
        // A new downloader for every call: what a later call knows about an earlier attempt can
        // only come from the part on disk.
        ArtifactDownloader downloader(m_network, limits);
        Fetched fetched;
        bool done = false;
        downloader.fetch(
            url, target(),
            [&fetched](
                int64_t received, std::optional<int64_t> total) { fetched.progress.emplace_back(received, total); },
            [&](std::optional<DownloadedArtifact> artifact, std::exception_ptr error) {
                fetched.artifact = artifact;
                if (error) {
                    try {
                        // An exception_ptr can be examined only by throwing it again. Handlers are
                        // tried in order, so the one for DownloadException has to stand before the
                        // general one.
                        std::rethrow_exception(error);
                    } catch (const DownloadException& e) {
                        fetched.error = e.message();
                        fetched.errorKind = QStringLiteral("download");
                    } catch (const TarlexError& e) {
                        fetched.error = e.message();
                        fetched.errorKind = QStringLiteral("other");
                    }
                }
                // Set last, after the result has been stored, because the wait below ends on this
                // flag.
                done = true;
            });
        // Waits longer than the 10 seconds that tests set as their largest limit, so the
        // downloader's own time-out fires before this one.
        EXPECT_TRUE(test::processEventsUntil([&done] { return done; }, 15000));
        return fetched;
    }

    // The updates folder does not exist at first. Tests that plant a part create it; the stall
    // test does not, and relies on the downloader to do so.
    QString target() const { return m_dir.filePath(QStringLiteral("updates/Tarlex-2.4.0-windows.exe")); }
    QString partial() const { return ArtifactDownloader::partialPath(target()); }

    QTemporaryDir m_dir;
    std::shared_ptr<QNetworkAccessManager> m_network = std::make_shared<QNetworkAccessManager>();
    HttpPeer m_peer;
    const QByteArray m_bytes = artifactBytes(5000);
};

TEST_F(ArtifactDownload, ResumesAPartialFileWithARange)
{
    m_peer.answer(PeerAnswer { .contentType = "application/octet-stream", .body = m_bytes, .ranges = true });
    QDir().mkpath(m_dir.filePath(QStringLiteral("updates")));
    writeFile(partial(), m_bytes.left(1000));

    const Fetched fetched = fetch(m_peer.url(QStringLiteral("/dl/setup.exe")));
    ASSERT_TRUE(fetched.artifact) << fetched.error.toStdString();
    // The part holds bytes 0 to 999, so the request starts at 1000 and leaves the end open.
    EXPECT_EQ(m_peer.requests().at(0).headers.at("range"), QByteArray("bytes=1000-"));
    EXPECT_EQ(readFile(target()), m_bytes);
    EXPECT_FALSE(QFile::exists(partial()));
    EXPECT_EQ(fetched.artifact->sha256, sha256Of(m_bytes)) << "the bytes already there count into the checksum";
    ASSERT_FALSE(fetched.progress.empty());
    // Progress starts at the resume point, not at 0. The extra parentheses keep the commas of the
    // template arguments from splitting the macro's arguments.
    EXPECT_EQ(fetched.progress.front(), (std::pair<int64_t, std::optional<int64_t>>(1000, 5000)));
    EXPECT_EQ(fetched.progress.back(), (std::pair<int64_t, std::optional<int64_t>>(5000, 5000)));
}

TEST_F(ArtifactDownload, StartsOverWhenTheServerDoesNotContinueThePart)
{
    struct Case {
        const char* name;
        PeerAnswer answer;
        qsizetype partialSize;
        int requests;
    };
    const std::vector<Case> cases {
        // A server without ranges sends the whole file: the part is overwritten from byte 0.
        { "200 to a range request", PeerAnswer { .contentType = "application/octet-stream", .body = m_bytes }, 1000,
            1 },
        // A part longer than the file: 416, then one whole download without a range.
        { "416", PeerAnswer { .contentType = "application/octet-stream", .body = m_bytes, .ranges = true }, 6000, 2 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_peer.answer(c.answer);
        // The peer collects requests over all cases, so only the difference belongs to this one.
        const size_t before = m_peer.requests().size();
        QDir().mkpath(m_dir.filePath(QStringLiteral("updates")));
        // The filler differs from the real content, so any byte of the old part that survives
        // shows up in the comparison.
        writeFile(partial(), QByteArray(c.partialSize, 'x'));
        const Fetched fetched = fetch(m_peer.url(QStringLiteral("/dl/setup.exe")));
        ASSERT_TRUE(fetched.artifact) << fetched.error.toStdString();
        EXPECT_EQ(readFile(target()), m_bytes);
        EXPECT_EQ(fetched.artifact->sha256, sha256Of(m_bytes));
        ASSERT_EQ(m_peer.requests().size() - before, static_cast<size_t>(c.requests));
        // With one request, that request carried the range. With two, the last one is the restart
        // and must have none, or it would be refused in the same way again.
        EXPECT_EQ(m_peer.requests().back().headers.count("range"), c.requests == 2 ? 0u : 1u);
    }
}

TEST_F(ArtifactDownload, AnUnknownTotalIsTheResumePointPlusTheLength)
{
    // The peer withholds the total, so it has to be worked out: 1000 bytes on disk plus the 4000
    // still to be sent make 5000.
    m_peer.answer(PeerAnswer {
        .contentType = "application/octet-stream", .body = m_bytes, .ranges = true, .unknownTotal = true });
    QDir().mkpath(m_dir.filePath(QStringLiteral("updates")));
    writeFile(partial(), m_bytes.left(1000));
    const Fetched fetched = fetch(m_peer.url(QStringLiteral("/dl/setup.exe")));
    ASSERT_TRUE(fetched.artifact) << fetched.error.toStdString();
    EXPECT_EQ(fetched.progress.front(), (std::pair<int64_t, std::optional<int64_t>>(1000, 5000)));
    EXPECT_EQ(readFile(target()), m_bytes);
}

TEST_F(ArtifactDownload, AStalledDownloadKeepsItsPartAndTheNextCallResumes)
{
    // Answers are used in turn: the first goes quiet after 2000 bytes, the second honours ranges.
    m_peer.answers({ PeerAnswer { .contentType = "application/octet-stream", .body = m_bytes, .stallAfter = 2000 },
        PeerAnswer { .contentType = "application/octet-stream", .body = m_bytes, .ranges = true } });
    // The head arrives, so its 10 seconds do not matter; the short idle limit ends the wait for
    // more body.
    const Fetched stalled = fetch(m_peer.url(QStringLiteral("/dl/setup.exe")),
        { .head = std::chrono::seconds(10), .idle = std::chrono::milliseconds(300) });
    EXPECT_FALSE(stalled.artifact);
    EXPECT_EQ(stalled.errorKind, QStringLiteral("download"));
    EXPECT_EQ(stalled.error, QStringLiteral("Verbindung eingeschlafen"));
    // Everything received before the stall is on disk, which is what the next request builds on.
    EXPECT_EQ(readFile(partial()), m_bytes.left(2000));
    EXPECT_FALSE(QFile::exists(target()));

    const Fetched resumed = fetch(m_peer.url(QStringLiteral("/dl/setup.exe")));
    ASSERT_TRUE(resumed.artifact) << resumed.error.toStdString();
    EXPECT_EQ(m_peer.requests().back().headers.at("range"), QByteArray("bytes=2000-"));
    EXPECT_EQ(readFile(target()), m_bytes);
    EXPECT_EQ(resumed.artifact->sha256, sha256Of(m_bytes));
}

TEST_F(ArtifactDownload, Failures)
{
    struct Case {
        const char* name;
        PeerAnswer answer;
        const char* error;
        const char* kind;
    };
    const std::vector<Case> cases {
        { "unexpected status", PeerAnswer::json(404, "{}"), "HTTP 404", "download" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_peer.answer(c.answer);
        const Fetched fetched = fetch(m_peer.url(QStringLiteral("/dl/setup.exe")),
            { .head = std::chrono::seconds(10), .idle = std::chrono::milliseconds(300) });
        EXPECT_FALSE(fetched.artifact);
        EXPECT_EQ(fetched.errorKind, QString::fromLatin1(c.kind));
        EXPECT_EQ(fetched.error, QString::fromLatin1(c.error));
        EXPECT_FALSE(QFile::exists(target()));
    }
    // A range that ends short of the total it names: the part is kept for the next attempt.
    QDir().mkpath(m_dir.filePath(QStringLiteral("updates")));
    writeFile(partial(), m_bytes.left(1000));
    // The part's 1000 bytes and the 4000 sent here reach 5000, while the header names 6000. The
    // response itself is complete, so only the comparison with the named total reveals the gap.
    m_peer.answer(PeerAnswer { .status = 206,
        .contentType = "application/octet-stream",
        .headers = { "Content-Range: bytes 1000-4999/6000" },
        .body = m_bytes.mid(1000) });
    const Fetched shortOfTotal = fetch(m_peer.url(QStringLiteral("/dl/setup.exe")));
    EXPECT_EQ(shortOfTotal.error, QStringLiteral("unvollständig: 5000 von 6000 Bytes"));
    EXPECT_EQ(readFile(partial()), m_bytes);
    EXPECT_FALSE(QFile::exists(target()));
    // Without this the following download would begin from the leftover part.
    QFile::remove(partial());

    // Nobody answering the head: the time-out is not a download failure of the body.
    m_peer.answer(PeerAnswer { .kind = PeerAnswer::Kind::silent });
    // The limits are swapped compared with the stall test: now the one for the head is short and
    // has to fire.
    const Fetched silent = fetch(m_peer.url(QStringLiteral("/dl/setup.exe")),
        { .head = std::chrono::milliseconds(300), .idle = std::chrono::seconds(10) });
    EXPECT_EQ(silent.errorKind, QStringLiteral("other"));
    // Plain http to a host other than this machine is refused before any request.
    const Fetched insecure = fetch(QUrl(QStringLiteral("http://cdn.example.com/setup.exe")));
    EXPECT_EQ(insecure.errorKind, QStringLiteral("download"));
    EXPECT_TRUE(insecure.error.startsWith(QStringLiteral("Unsichere Adresse")));
}

TEST(ContentRange, Parsing)
{
    using R = std::optional<ContentRange>;
    EXPECT_EQ(parseContentRange(QStringLiteral("bytes 1000-4999/5000")), (R(ContentRange { 1000, 5000 })));
    // Surplus spaces are accepted. A star for the total is a valid answer with an unknown size,
    // which is different from a header that cannot be parsed.
    EXPECT_EQ(parseContentRange(QStringLiteral("  bytes   0-9/*  ")), (R(ContentRange { 0, std::nullopt })));
    // In turn: no start position, as sent with a 416; a unit other than bytes; no total; and a
    // start that is not a number.
    for (const char* bad : { "bytes */5000", "items 0-9/10", "bytes 0-9", "bytes a-9/10" }) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(parseContentRange(QString::fromLatin1(bad)));
    }
    // A response without the header is treated like an unreadable one.
    EXPECT_FALSE(parseContentRange(std::nullopt));
}

} // namespace
} // namespace artifact_downloader_test
} // namespace tarlex::updater
