/*
 * Renders a widget into a pixmap and saves it as a PNG in the screens folder, which is made when
 * it is not there yet.
 */
#include "support/screen_grab.h"

#include "support/test_paths.h"

#include <QDir>
#include <QPixmap>
#include <QWidget>

namespace tarlex::testing {

QString saveScreenGrab(QWidget& widget, const QString& name)
{
    const QString dir = QDir(testOutputDir()).filePath(QStringLiteral("screens"));
    QDir().mkpath(dir);
    const QString path = QDir(dir).filePath(name + QStringLiteral(".png"));
    return widget.grab().save(path, "PNG") ? path : QString();
}

} // namespace tarlex::testing
