#include "platform/scanner/camera/camera_scan.h"

#include "core/state/provider_container.h"
#include "core/time/monotonic_clock.h"
#include "platform/files/image_file_dialog.h"
#include "platform/scanner/add_feedback.h"
#include "platform/scanner/camera/qt_camera_scanner.h"
#include "ui/catalogue.h"
#include "ui/page_overlays.h"

#include <QPointer>
#include <QWidget>

#include <memory>
#include <utility>

namespace tarlex::scanner {

namespace {

CameraScanPage* openCameraPage(QWidget* context, const CameraScanServices& services, CameraPageOptions options,
    std::function<void(std::optional<CameraPageResult>)> leave)
{
    if (!context || !context->window())
        return nullptr;
    QWidget* window = context->window();
    auto* page = new CameraScanPage(std::move(options), services, std::move(leave), window);
    // The page covers the window but belongs to the page it was opened from: when the router
    // shows another page (the lock screen after the idle minutes, say), the camera goes too.
    ui::ownOverlay(*page, context, [guarded = QPointer<CameraScanPage>(page)] {
        if (guarded)
            guarded->dismiss();
    });
    page->setGeometry(window->rect());
    page->raise();
    page->show();
    page->setFocus(Qt::OtherFocusReason);
    return page;
}

} // namespace

const state::Provider<CameraScanServices> cameraScanServicesProvider(
    [](state::Ref& ref) {
        static const Stopwatch clock;
        state::ProviderContainer* container = &ref.container();
        CameraScanServices services;
        services.scanners = qtCameraScannerFactory();
        services.available = &qtCameraAvailable;
        services.clock = &clock;
        services.pickImage = &pickImageWithDialog;
        services.playAdded = [container] { playScanFeedback(*container); };
        services.playUnknown = [container] { playUnknownFeedback(*container); };
        return services;
    },
    { .name = "cameraScanServicesProvider" });

CameraScanPage* scanWithCamera(QWidget* context, const CameraScanServices& services, CameraScanStrings strings,
    std::function<void(std::optional<QString>)> done)
{
    return openCameraPage(context, services, { std::move(strings), ScanMode::single, {}, false },
        [done = std::move(done)](std::optional<CameraPageResult> result) {
            if (done)
                done(result ? result->code : std::nullopt);
        });
}

CameraScanPage* scanManyWithCamera(QWidget* context, const CameraScanServices& services, bool allowCreate,
    ScanLookup lookup, CameraScanStrings strings, std::function<void(std::optional<MultiScanResult>)> done)
{
    return openCameraPage(context, services, { std::move(strings), ScanMode::multi, std::move(lookup), allowCreate },
        [done = std::move(done)](std::optional<CameraPageResult> result) {
            if (done)
                done(result ? result->multi : std::nullopt);
        });
}

void pickImageWithDialog(QWidget* context, std::function<void(std::optional<QString>)> chosen)
{
    // The program's one open dialog: in the user's folder, the type group in the program's
    // language, taking the keys. Qt's bare dialog opened in whatever folder the program was
    // started from, its group named in English.
    ImageFileTypes types {
        .label = ui::catalogueOf(context).scannerPhotoFileType(),
        .mimeTypes = { QStringLiteral("image/*") },
        .typeIdentifiers = { QStringLiteral("public.image") },
        .extensions = { QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("png"), QStringLiteral("webp"),
            QStringLiteral("heic"), QStringLiteral("bmp"), QStringLiteral("gif") },
    };
    PlatformImageFileDialog().open(context, types, [chosen = std::move(chosen)](const std::optional<QString>& file) {
        if (chosen)
            chosen(file);
    });
}

} // namespace tarlex::scanner
