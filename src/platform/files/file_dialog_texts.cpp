#include "platform/files/file_dialog_texts.h"

#include "ui/catalogue.h"

#include <QFileDialog>

namespace tarlex {

void useProgramButtonTexts(QFileDialog& dialog, const QObject* context)
{
    // A shortcut mark inside a word of a joined script draws the word in two pieces, wider than
    // the button measured it: right to left the word ran out of the button at its left edge.
    if (dialog.layoutDirection() == Qt::RightToLeft) {
        for (const QFileDialog::DialogLabel label :
            { QFileDialog::LookIn, QFileDialog::FileName, QFileDialog::FileType, QFileDialog::Accept })
            dialog.setLabelText(label, dialog.labelText(label).remove(QLatin1Char('&')));
    }
    const AppLocalizations l = ui::catalogueOf(context);
    if (dialog.acceptMode() == QFileDialog::AcceptSave)
        dialog.setLabelText(QFileDialog::Accept, l.commonSave());
    dialog.setLabelText(QFileDialog::Reject, l.commonCancel());
}

} // namespace tarlex
