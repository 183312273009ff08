#include "platform/scanner/camera/camera_scan.h"

#include "core/state/provider_container.h"
#include "core/time/monotonic_clock.h"
#include "platform/scanner/add_feedback.h"
#include "platform/scanner/camera/qt_camera_scanner.h"
#include "ui/catalogue.h"
#include "ui/page_overlays.h"

#include <QFileDialog>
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
    QWidget* window = context ? context->window() : nullptr;
    const AppLocalizations l = ui::catalogueOf(context);
    auto* dialog = new QFileDialog(window, l.scannerFromPhoto(), QString(),
        QStringLiteral("Images (*.jpg *.jpeg *.png *.webp *.heic *.bmp *.gif)"));
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    auto answer = std::make_shared<std::function<void(std::optional<QString>)>>(std::move(chosen));
    QObject::connect(dialog, &QFileDialog::fileSelected, dialog, [answer](const QString& path) {
        if (auto f = std::exchange(*answer, {}))
            f(path);
    });
    QObject::connect(dialog, &QDialog::finished, dialog, [answer](int) {
        if (auto f = std::exchange(*answer, {}))
            f(std::nullopt);
    });
    dialog->open();
}

} // namespace tarlex::scanner
