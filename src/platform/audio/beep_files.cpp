/*
 * Provides a private per-user folder and puts finished WAV files in it. A caller gets the folder
 * from userBeepDirectory and hands it to ensureBeepFile, which does not check the folder again. A
 * file that passes isOurPlainFile is reused; otherwise the bytes go into a temporary file that is
 * renamed over the target.
 */
#include "platform/audio/beep_files.h"

#include <QFile>

#include <cerrno>
#include <cstdio>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tarlex::audio {

namespace {

// lstat looks at a link itself, so a link fails S_ISREG even when it points to a matching file.
bool isOurPlainFile(const QByteArray& path, qint64 size)
{
    struct stat info { };
    if (::lstat(path.constData(), &info) != 0)
        return false;
    return S_ISREG(info.st_mode) && info.st_uid == ::geteuid() && info.st_size == size;
}

bool writeAll(int fd, const QByteArray& bytes)
{
    qsizetype written = 0;
    // write may take fewer bytes than asked, so each round continues after those already taken; an
    // interrupted call is simply repeated.
    while (written < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + written, static_cast<size_t>(bytes.size() - written));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        written += n;
    }
    return ::fsync(fd) == 0;
}

} // namespace

std::optional<QString> userBeepDirectory(const QString& tempRoot)
{
    if (tempRoot.isEmpty())
        return std::nullopt;
    const QString directory = tempRoot + QStringLiteral("/tarlex-") + QString::number(::geteuid());
    const QByteArray path = QFile::encodeName(directory);
    if (::mkdir(path.constData(), 0700) != 0 && errno != EEXIST)
        return std::nullopt;
    // A folder that already existed gets the same checks as a new one: mode 0750 leaves 050 under
    // the mask and is refused.
    struct stat info { };
    if (::lstat(path.constData(), &info) != 0)
        return std::nullopt;
    if (!S_ISDIR(info.st_mode) || info.st_uid != ::geteuid() || (info.st_mode & 077) != 0)
        return std::nullopt;
    return directory;
}

std::optional<QString> ensureBeepFile(const QString& directory, BeepKind kind)
{
    const QString file = directory + QStringLiteral("/tarlex_beep_") + beepKindName(kind) + QStringLiteral(".wav");
    const QByteArray target = QFile::encodeName(file);
    const QByteArray bytes = buildBeepWav(kind);
    if (isOurPlainFile(target, bytes.size()))
        return file;
    // A fresh name of our own; O_EXCL with O_NOFOLLOW refuses whatever is already there.
    for (int attempt = 0; attempt < 8; ++attempt) {
        // The temporary file shares the target's folder, so rename stays within one file system
        // and swaps the file in one step.
        const QByteArray temporary
            = target + ".tmp" + QByteArray::number(::getpid()) + '.' + QByteArray::number(attempt);
        const int fd = ::open(temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            return std::nullopt;
        }
        const bool written = writeAll(fd, bytes);
        // Closed before the results are tested, so a failed write does not leak the descriptor.
        const bool closed = ::close(fd) == 0;
        // rename replaces a planted link itself, never what it points to.
        if (!written || !closed || ::rename(temporary.constData(), target.constData()) != 0) {
            ::unlink(temporary.constData());
            return std::nullopt;
        }
        return file;
    }
    return std::nullopt;
}

} // namespace tarlex::audio
