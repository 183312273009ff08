#pragma once

// The platform's open dialog for one picture file (JPEG, PNG or WebP). It only names the
// chosen file; reading and checking it is the caller's.

#include "core/state/provider.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class QWidget;

namespace tarlex {

// The one type group the dialog offers.
struct ImageFileTypes {
    QString label = QStringLiteral("JPG, PNG, WebP");
    QStringList mimeTypes { QStringLiteral("image/jpeg"), QStringLiteral("image/png"), QStringLiteral("image/webp") };
    // macOS uniform type identifiers.
    QStringList typeIdentifiers { QStringLiteral("public.jpeg"), QStringLiteral("public.png"),
        QStringLiteral("org.webmproject.webp") };
    QStringList extensions { QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("png"),
        QStringLiteral("webp") };
};

class ImageFileDialog {
public:
    // The chosen file's path, or none when the dialog was closed without a choice.
    using Done = std::function<void(const std::optional<QString>& file)>;
    virtual ~ImageFileDialog() = default;
    // Non-modal; answers once through `done`.
    virtual void open(QWidget* context, const ImageFileTypes& types, Done done) = 0;
};

class PlatformImageFileDialog final : public ImageFileDialog {
public:
    void open(QWidget* context, const ImageFileTypes& types, Done done) override;
};

extern const state::Provider<std::shared_ptr<ImageFileDialog>> imageFileDialogProvider;

} // namespace tarlex
