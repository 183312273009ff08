#include "platform/files/share_sheet.h"

#include "platform/files/file_dialog.h"

#include <QMimeDatabase>
#include <QSaveFile>

namespace tarlex {

namespace {

// The file's type as the dialog offers it: named by its extension ("CSV (*.csv)"), which reads
// the same in every language. Qt names it from the system's type list, in English where that
// list has no words in the program's language ("CSV document" in German).
QString typeFilterOf(const QString& mimeType)
{
    const QMimeType type = QMimeDatabase().mimeTypeForName(mimeType);
    const QString suffix = type.preferredSuffix();
    if (!type.isValid() || suffix.isEmpty())
        return QStringLiteral("* (*)");
    return suffix.toUpper() + QStringLiteral(" (") + type.globPatterns().join(QLatin1Char(' ')) + QLatin1Char(')');
}

} // namespace

bool writeFileReplacing(const QString& path, const QByteArray& bytes)
{
    QSaveFile target(path);
    if (!target.open(QIODevice::WriteOnly))
        return false;
    if (target.write(bytes) != bytes.size()) {
        target.cancelWriting();
        return false;
    }
    return target.commit();
}

void SaveDialogShareSheet::shareFile(QWidget* context, SharedFile file, std::optional<QRect> /*origin*/, Done done)
{
    QFileDialog* dialog = makeFileDialog(context, QFileDialog::AcceptSave);
    dialog->setWindowTitle(file.subject);
    dialog->setNameFilter(typeFilterOf(file.mimeType));
    dialog->selectFile(file.fileName);
    auto answered = std::make_shared<bool>(false);
    auto bytes = std::make_shared<QByteArray>(std::move(file.bytes));
    QObject::connect(dialog, &QFileDialog::fileSelected, dialog, [answered, bytes, done](const QString& target) {
        if (*answered)
            return;
        *answered = true;
        if (target.isEmpty()) {
            done(ShareResult::dismissed);
            return;
        }
        done(writeFileReplacing(target, *bytes) ? ShareResult::saved : ShareResult::failed);
    });
    QObject::connect(dialog, &QFileDialog::rejected, dialog, [answered, done] {
        if (*answered)
            return;
        *answered = true;
        done(ShareResult::dismissed);
    });
    showFileDialog(*dialog);
}

const state::Provider<std::shared_ptr<ShareSheet>> shareSheetProvider(
    [](state::Ref&) -> std::shared_ptr<ShareSheet> { return std::make_shared<SaveDialogShareSheet>(); },
    { .name = "shareSheetProvider" });

} // namespace tarlex
