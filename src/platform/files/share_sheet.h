#pragma once

// Offering one file to the user through the platform's share sheet. Platforms without one
// (this Linux desktop) offer a save dialog and write the file themselves.

#include "core/state/provider.h"

#include <QByteArray>
#include <QRect>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QWidget;

namespace tarlex {

struct SharedFile {
    QByteArray bytes;
    QString fileName;
    QString mimeType;
    QString subject;
};

// How a share ended: the user closed the sheet without a choice, handed the file on, the
// platform saved it where the user chose (platforms without a sheet), or it failed.
enum class ShareResult { dismissed, shared, saved, failed };

// Non-modal; answers once through its callback, also on cancel.
class ShareSheet {
public:
    using Done = std::function<void(ShareResult)>;

    virtual ~ShareSheet() = default;
    // `origin` is the rectangle on screen the sheet points to, where the platform needs one.
    virtual void shareFile(QWidget* context, SharedFile file, std::optional<QRect> origin, Done done) = 0;
};

// The Linux desktop's form: a save dialog proposing the file name; the bytes are written to
// a temporary file moved into place, so a failed write leaves any earlier file unchanged.
class SaveDialogShareSheet final : public ShareSheet {
public:
    void shareFile(QWidget* context, SharedFile file, std::optional<QRect> origin, Done done) override;
};

// Writes the bytes to `path` through a temporary file moved into place. False on failure.
bool writeFileReplacing(const QString& path, const QByteArray& bytes);

extern const state::Provider<std::shared_ptr<ShareSheet>> shareSheetProvider;

} // namespace tarlex
