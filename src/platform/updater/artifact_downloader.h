#pragma once

// Fetches one update package into "<target>.part" beside the target and resumes an
// interrupted download with a range request, so that a flaky connection does not start a
// large installer over. The partial file is the only memory between attempts.

#include "core/errors.h"

#include <QString>
#include <QUrl>

#include <chrono>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>

class QNetworkAccessManager;

namespace tarlex::updater {

// A failure of the download itself; the partial file is kept for the next attempt.
class DownloadException : public TarlexError {
public:
    using TarlexError::TarlexError;
    // "DownloadException: " and the message.
    QString toString() const { return QStringLiteral("DownloadException: ") + message(); }
};

struct ContentRange {
    int64_t start = 0;
    std::optional<int64_t> total;
    bool operator==(const ContentRange&) const = default;
};

// "bytes <start>-<end>/<total or *>"; none for a missing or other value.
std::optional<ContentRange> parseContentRange(const std::optional<QString>& value);

struct DownloadedArtifact {
    QString path;
    // The SHA-256 of the whole file, computed while it was written (a resumed download hashes
    // the bytes it already had first).
    QString sha256;
};

struct DownloadLimits {
    // Waiting for the response head.
    std::chrono::milliseconds head { 30000 };
    // Waiting for the next chunk of the body.
    std::chrono::milliseconds idle { 60000 };
};

class ArtifactDownloader {
public:
    using Limits = DownloadLimits;
    // Bytes of the whole file so far and the expected total, when known.
    using Progress = std::function<void(int64_t received, std::optional<int64_t> total)>;
    // Exactly one of the two is set.
    using Done = std::function<void(std::optional<DownloadedArtifact> artifact, std::exception_ptr error)>;

    explicit ArtifactDownloader(std::shared_ptr<QNetworkAccessManager> network, Limits limits = {});

    // Answers once, on the caller's thread, through `done`.
    void fetch(const QUrl& url, const QString& targetPath, Progress progress, Done done);

    static QString partialPath(const QString& targetPath) { return targetPath + QStringLiteral(".part"); }

private:
    std::shared_ptr<QNetworkAccessManager> m_network;
    Limits m_limits;
};

} // namespace tarlex::updater
