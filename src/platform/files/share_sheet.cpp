#include "platform/files/share_sheet.h"

#include "platform/files/file_dialog_texts.h"

#include <QFileDialog>
#include <QSaveFile>

namespace tarlex {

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
    auto* dialog = new QFileDialog(context ? context->window() : nullptr);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowModality(Qt::NonModal);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    useProgramButtonTexts(*dialog, context);
    dialog->setWindowTitle(file.subject);
    dialog->setMimeTypeFilters({ file.mimeType });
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
    dialog->show();
}

const state::Provider<std::shared_ptr<ShareSheet>> shareSheetProvider(
    [](state::Ref&) -> std::shared_ptr<ShareSheet> { return std::make_shared<SaveDialogShareSheet>(); },
    { .name = "shareSheetProvider" });

} // namespace tarlex
