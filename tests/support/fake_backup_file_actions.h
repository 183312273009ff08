#pragma once

// The backup file dialogs without a window: a pick answers with the file a test queued
// (or a cancel), a save records what was offered and answers the outcome the test set.

#include "platform/files/backup_file_actions.h"

#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <deque>
#include <optional>
#include <vector>

namespace tarlex::test {

class FakeBackupFileActions final : public BackupFileActions {
public:
    struct SaveCall {
        QString suggestedName;
        QString path;
    };

    // The next picks answer these in turn; an empty queue answers a cancel.
    std::deque<std::optional<PickedBackupFile>> picks;

    // Queues a pick of a file with these bytes, written to a folder of the fake's own (the
    // flows read a chosen file from where it is).
    void queueFile(const QByteArray& bytes, const QString& name)
    {
        const QString path = QDir(m_files.path()).filePath(QString::number(++m_written) + QLatin1Char('-') + name);
        QFile file(path);
        if (file.open(QIODevice::WriteOnly))
            file.write(bytes);
        picks.push_back(PickedBackupFile { path, name });
    }
    BackupSaveOutcome saveOutcome = BackupSaveOutcome::saved;
    std::vector<SaveCall> saves;
    int pickCount = 0;

    void save(QWidget*, const QString& suggestedName, const QRect&, const QString& path, SaveDone done) override
    {
        saves.push_back({ suggestedName, path });
        done(saveOutcome);
    }

    void pick(QWidget*, PickDone done) override
    {
        ++pickCount;
        std::optional<PickedBackupFile> file;
        if (!picks.empty()) {
            file = std::move(picks.front());
            picks.pop_front();
        }
        done(std::move(file), nullptr);
    }

private:
    QTemporaryDir m_files;
    int m_written = 0;
};

} // namespace tarlex::test
