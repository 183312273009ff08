/*
 * Asks the user for one existing picture and answers with its path. The call returns at once; the
 * answer comes from whichever dialog signal fires first, and the file itself is not opened.
 */
#include "platform/files/image_file_dialog.h"

#include "platform/files/file_dialog.h"

namespace tarlex {

void PlatformImageFileDialog::open(QWidget* context, const ImageFileTypes& types, Done done)
{
    QFileDialog* dialog = makeFileDialog(context, QFileDialog::AcceptOpen);
    dialog->setFileMode(QFileDialog::ExistingFile);
    QStringList patterns;
    for (const QString& extension : types.extensions)
        patterns << QStringLiteral("*.") + extension;
    // The default types give "JPG, PNG, WebP (*.jpg *.jpeg *.png *.webp)"; of `types` only the
    // label and the extensions are used.
    dialog->setNameFilter(types.label + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')'));
    auto answered = std::make_shared<bool>(false);
    QObject::connect(dialog, &QFileDialog::fileSelected, dialog, [answered, done](const QString& chosen) {
        if (*answered)
            return;
        *answered = true;
        // An empty path counts as no choice, just like closing the dialog.
        done(chosen.isEmpty() ? std::nullopt : std::optional<QString>(chosen));
    });
    QObject::connect(dialog, &QFileDialog::rejected, dialog, [answered, done] {
        if (*answered)
            return;
        *answered = true;
        done(std::nullopt);
    });
    showFileDialog(*dialog);
}

const state::Provider<std::shared_ptr<ImageFileDialog>> imageFileDialogProvider(
    [](state::Ref&) -> std::shared_ptr<ImageFileDialog> { return std::make_shared<PlatformImageFileDialog>(); },
    { .name = "imageFileDialogProvider" });

} // namespace tarlex
