#include "platform/files/file_dialog.h"

#include "platform/files/file_dialog_texts.h"

#include <QAbstractItemView>
#include <QDir>
#include <QStandardPaths>

namespace tarlex {

namespace {

// The places on the side panel ("Computer", the home folder) are names the dialog cut off in
// a wider script: the panel keeps room for the widest of them.
void fitSidePanel(QFileDialog& dialog)
{
    auto* side = dialog.findChild<QAbstractItemView*>(QStringLiteral("sidebar"));
    if (side == nullptr || side->model() == nullptr)
        return;
    side->ensurePolished();
    const int names = side->sizeHintForColumn(0);
    if (names <= 0)
        return;
    constexpr int slack = 8;
    side->setMinimumWidth(
        std::max(side->minimumWidth(), names + 2 * side->style()->pixelMetric(QStyle::PM_DefaultFrameWidth) + slack));
}

} // namespace

QString fileDialogStartFolder()
{
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (!documents.isEmpty() && documents != QDir::homePath() && QDir(documents).exists())
        return documents;
    return QDir::homePath();
}

QFileDialog* makeFileDialog(QWidget* context, QFileDialog::AcceptMode mode)
{
    QWidget* parent = context ? context->window() : nullptr;
    auto* dialog = new QFileDialog(parent);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowModality(Qt::NonModal);
    dialog->setAcceptMode(mode);
    dialog->setDirectory(fileDialogStartFolder());
    useProgramButtonTexts(*dialog, context);
    fitSidePanel(*dialog);
    return dialog;
}

void showFileDialog(QFileDialog& dialog)
{
    dialog.show();
    // Its own window takes the keys: without a window manager to hand them over (a till's
    // kiosk session), Return and Escape went on to the program's window behind it.
    dialog.raise();
    dialog.activateWindow();
}

} // namespace tarlex
