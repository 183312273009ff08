/*
 * Runs one visit to the camera page, from starting the scanner to handing back a single result.
 * Codes come from camera frames, the typing sheet or a picked photo; single mode ends with the
 * first one, while multi mode collects them in the session, looks up a preview for each and waits
 * for confirm. State changes are followed by a refresh, which builds the overlay's whole model
 * anew. Two flags order it all: `m_done` is set once a result is settled, and `m_busy` while a
 * sheet, question or photo is open, so that frames and further dialogs are turned away. Every exit
 * passes through `leaveWith`.
 */
#include "platform/scanner/camera/camera_scan_page.h"

#include "core/time/monotonic_clock.h"
#include "platform/scanner/camera/scanner_overlay.h"
#include "ui/body_swap.h"
#include "ui/catalogue.h"
#include "ui/controls/adaptive_sheet.h"
#include "ui/controls/app_button.h"
#include "ui/controls/confirm_dialog.h"
#include "ui/controls/text_field.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTimer>
#include <QVBoxLayout>

#include <exception>
#include <utility>

namespace tarlex::scanner {

namespace {

QTimer* oneShot(QObject* owner, int ms)
{
    auto* timer = new QTimer(owner);
    timer->setSingleShot(true);
    timer->setInterval(ms);
    return timer;
}

// The manual code form: one left-to-right field and the button that takes its trimmed text.
QWidget* manualCodeForm(bool single, QWidget& parent, ui::AdaptiveSheet& sheet)
{
    const AppLocalizations l = ui::catalogueOf(&parent);
    auto* form = new QWidget(&parent);
    form->setObjectName(QStringLiteral("scanner-manual-form"));
    auto* column = new QVBoxLayout(form);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    // The sheet may be gone by the time a key or button reaches the form, so it is held weakly.
    QPointer<ui::AdaptiveSheet> open(&sheet);
    auto* button = new ui::AppButton({ .label = single ? l.scannerTypeCodeUse() : l.scannerManualAdd(),
                                         .variant = ui::AppButtonVariant::primary,
                                         .expand = true },
        form);
    button->setObjectName(QStringLiteral("scanner-manual-submit"));
    auto* field = new ui::KTextField(
        { .label = l.commonBarcode(), .ltr = true, .autofocus = true, .maxLength = 200, .chain = false }, form);
    field->setObjectName(QStringLiteral("scanner-manual-field"));
    // Enter comes here whatever the button's state, so blank text is refused here as well. "  4006
    // " closes the sheet with "4006"; three spaces do nothing.
    const auto submit = [open, field] {
        const QString text = field->text().trimmed();
        if (open && !text.isEmpty())
            open->close(QVariant(text));
    };
    // The button has a handler only while the trimmed text is not empty; it runs on each change
    // and once below for the empty start.
    const auto refresh = [button, field, submit] {
        button->setOnPressed(field->text().trimmed().isEmpty() ? std::function<void()>() : submit);
    };
    if (auto* line = qobject_cast<QLineEdit*>(field->input())) {
        QObject::connect(line, &QLineEdit::textChanged, button, [refresh](const QString&) { refresh(); });
        QObject::connect(line, &QLineEdit::returnPressed, button, submit);
    }
    refresh();
    column->addWidget(field);
    column->addWidget(button);
    return form;
}

} // namespace

CameraScanPage::CameraScanPage(CameraPageOptions options, CameraScanServices services,
    std::function<void(std::optional<CameraPageResult>)> leave, QWidget* parent)
    : QWidget(parent)
    , m_options(std::move(options))
    , m_services(std::move(services))
    , m_leave(std::move(leave))
    , m_outlineTimer(oneShot(this, kOutlineMs))
    , m_chipTimer(oneShot(this, kChipMs))
    , m_finishTimer(oneShot(this, kFinishMs))
{
    setObjectName(QStringLiteral("camera-scan-page"));
    setAutoFillBackground(true);
    QPalette black = palette();
    black.setColor(QPalette::Window, Qt::black);
    setPalette(black);
    setFocusPolicy(Qt::StrongFocus);
    // Single mode has no list, so a lookup or create option passed by the caller is dropped here,
    // before anything reads it.
    if (m_options.mode == ScanMode::single) {
        m_options.lookup = {};
        m_options.allowCreate = false;
    }
    if (m_services.scanners) {
        // A factory that throws is treated like a missing one: the page still opens with the
        // status unsupported, and a code can still be typed.
        try {
            m_controller = m_services.scanners();
        } catch (const std::exception&) {
            m_controller.reset();
        }
    }
    QWidget* preview = nullptr;
    if (m_controller) {
        preview = m_controller->createPreview(this);
        QPointer<CameraScanPage> self(this);
        m_controller->setOnState([self] {
            if (self)
                self->refresh();
        });
        m_controller->setOnDetect([self](const BarcodeCapture& capture) {
            if (self)
                self->onDetect(capture);
        });
    }
    // The overlay needs a widget to lay its drawing over, so an empty one stands in when there is
    // no scanner or it gives no preview.
    if (!preview) {
        preview = new QWidget(this);
        preview->setObjectName(QStringLiteral("scanner-preview"));
    }
    OverlayActions actions;
    actions.close = [this] { close(); };
    actions.torch = [this] { guard([this] { m_controller->toggleTorch(); }); };
    actions.switchCamera = [this] {
        if (!m_controller)
            return;
        guard([this] { m_controller->switchCamera(); });
        // The other camera is shown as starting without zoom, so the control goes back to 0 with
        // it.
        m_zoom = 0;
        refresh();
    };
    actions.zoom = [this](double zoom) { setZoom(zoom); };
    actions.typeCode = [this] { typeCode(); };
    actions.photo = [this] { pickPhoto(); };
    actions.retry = [this] { start(); };
    // The session does not redraw the list by itself; each of these three changes needs its own
    // refresh.
    actions.less = [this](const QString& code) {
        m_session.decrement(code);
        refresh();
    };
    actions.more = [this](const QString& code) {
        m_session.increment(code);
        refresh();
    };
    actions.remove = [this](const QString& code) {
        m_session.remove(code);
        refresh();
    };
    actions.confirm = [this] { confirm(); };
    // Without this action the overlay has nothing to call for creating a product.
    if (m_options.mode == ScanMode::multi && m_options.allowCreate)
        actions.create = [this](const QString& code) { create(code); };
    m_overlay = new ScannerOverlay(preview, std::move(actions), this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_overlay);

    connect(m_outlineTimer, &QTimer::timeout, this, [this] {
        m_outlines.clear();
        refresh();
    });
    connect(m_chipTimer, &QTimer::timeout, this, [this] {
        m_chip.reset();
        refresh();
    });
    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        connect(app, &QGuiApplication::applicationStateChanged, this,
            [this](Qt::ApplicationState state) { applicationState(state); });
    // The page lies in no layout of its parent; watching the parent's resizes keeps it covering
    // the window.
    if (parent)
        parent->installEventFilter(this);
    // Without a scanner `start` returns at once, so this refresh is the one that fills the
    // overlay.
    refresh();
    start();
}

CameraScanPage::~CameraScanPage()
{
    *m_alive = false;
    // The guarded pointers in these callbacks are still set while the page's members are being
    // destroyed, so the callbacks are taken off first; a late scanner call then finds nothing to
    // run.
    if (m_controller) {
        m_controller->setOnState({});
        m_controller->setOnDetect({});
    }
}

// Runs a scanner call only when there is a scanner and swallows its standard exceptions, so
// callers go on to their refresh either way.
template <typename F> void CameraScanPage::guard(F&& call)
{
    if (!m_controller)
        return;
    try {
        call();
    } catch (const std::exception&) {
        // A failing scanner call leaves the page as it was; the status follows the scanner.
    }
}

int64_t CameraScanPage::now() const
{
    // One stopwatch serves all pages without a clock of their own, so its times stay comparable
    // from call to call.
    static const Stopwatch fallback;
    return (m_services.clock ? *m_services.clock : static_cast<const MonotonicClock&>(fallback)).elapsedMicros();
}

CameraStatus CameraScanPage::status() const
{
    return cameraStatusOf(m_controller ? std::optional<CameraScannerState>(m_controller->state()) : std::nullopt);
}

// Tells whether the page is uncovered, so that a frame read behind a sheet or dialog does not
// count.
bool CameraScanPage::onTop() const
{
    if (!isVisible())
        return false;
    const QWidget* host = parentWidget();
    if (!host)
        return true;
    // A sheet, dialog or notice over the page is a later child of the same window.
    const QObjectList& children = host->children();
    const qsizetype self = children.indexOf(const_cast<CameraScanPage*>(this));
    // Qt keeps child widgets in stacking order, the topmost last, so only children after this one
    // can cover it. Hidden ones, separate windows and those that do not overlap the page are
    // passed over.
    for (qsizetype i = self + 1; i < children.size(); ++i) {
        const auto* widget = qobject_cast<const QWidget*>(children[i]);
        if (widget && widget->isVisible() && !widget->isWindow() && widget->geometry().intersects(geometry()))
            return false;
    }
    return true;
}

void CameraScanPage::refresh()
{
    // The constructor hooks up the scanner before it creates the overlay, so a state change can
    // come while there is none.
    if (!m_overlay)
        return;
    const AppLocalizations l = ui::catalogueOf(this);
    const CameraScanStrings& s = m_options.strings;
    const std::optional<CameraScannerState> state
        = m_controller ? std::optional<CameraScannerState>(m_controller->state()) : std::nullopt;
    OverlayModel model;
    model.mode = m_options.mode;
    // Texts given by the caller win; an empty one falls back to the catalogue, where the title
    // also depends on the mode.
    model.title
        = !s.title.isEmpty() ? s.title : (m_options.mode == ScanMode::multi ? l.scannerTitleMany() : l.scannerTitle());
    model.hint = !s.hint.isEmpty() ? s.hint : l.scannerHint();
    model.status = cameraStatusOf(state);
    if (model.status == CameraStatus::permissionDenied && !s.denied.isEmpty())
        model.statusTitle = s.denied;
    if (model.status == CameraStatus::unavailable && !s.unavailable.isEmpty())
        model.statusTitle = s.unavailable;
    model.controls = scannerControlsOf(state, m_zoom);
    model.outlines = m_outlines;
    model.chip = m_chip;
    if (m_options.mode == ScanMode::multi)
        model.lines = m_session.newestFirst();
    model.lastCode = m_session.lastCode();
    model.allowCreate = m_options.allowCreate;
    model.torchOn = s.torchOn;
    model.torchOff = s.torchOff;
    m_overlay->setModel(std::move(model));
}

void CameraScanPage::start()
{
    if (!m_controller)
        return;
    guard([this] { m_controller->start(); });
    // The zoom restarts at 0 here too, since the constructor, the retry button and the return to
    // the program all come through this method.
    m_zoom = 0;
    refresh();
}

void CameraScanPage::setZoom(double zoom)
{
    if (!m_controller)
        return;
    // Values outside the range are pulled in, so 1.4 becomes 1.0; the control shows this value
    // even when the scanner call fails.
    m_zoom = std::clamp(zoom, 0.0, 1.0);
    guard([this] { m_controller->setZoomScale(m_zoom); });
    refresh();
}

void CameraScanPage::applicationState(Qt::ApplicationState state)
{
    if (!m_controller)
        return;
    const CameraScannerState now = m_controller->state();
    // Before the scanner is initialized its first start is not settled, and a change of the
    // program's state must not start it a second time.
    if (!now.initialized)
        return;
    if (state == Qt::ApplicationActive && !now.running && !now.starting)
        start();
    else if ((state == Qt::ApplicationSuspended || state == Qt::ApplicationHidden) && now.running)
        guard([this] { m_controller->stop(); });
}

void CameraScanPage::onDetect(const BarcodeCapture& capture)
{
    // Frames are dropped, not queued, while the page is finished, busy or covered.
    if (m_done || m_busy || !onTop())
        return;
    // Read once, so all symbols of one frame are offered to the session with the same time.
    const int64_t time = now();
    QWidget* preview = m_overlay ? m_overlay->preview() : nullptr;
    const QSizeF previewSize = preview ? QSizeF(preview->size()) : QSizeF();
    const bool landscape = m_controller && m_controller->state().landscape;
    std::vector<ScanOutline> outlines;
    for (const DetectedBarcode& barcode : capture.barcodes) {
        const QString code = MultiScanSession::normalize(barcode.rawValue.value_or(QString()));
        if (code.isEmpty())
            continue;
        // Too few corners give an outline without points, but the code still counts.
        std::vector<QPointF> points = mapCornersToView(barcode.corners, capture.imageSize, landscape, previewSize);
        // The first readable symbol of the frame wins; the others are not looked at.
        if (m_options.mode == ScanMode::single) {
            outlines.push_back({ std::move(points), ScanTone::ok, true });
            finishSingle(code, std::move(outlines));
            return;
        }
        const ScanOutcome outcome = m_session.offer(code, time);
        const auto preview = m_previews.constFind(code);
        // Only a cached answer can mark a code unknown. At its first sighting the lookup has not
        // been asked yet, so the outline has the ok tone; later frames show the unknown one.
        const bool unknown = preview != m_previews.constEnd() && !preview->found;
        outlines.push_back(
            { std::move(points), unknown ? ScanTone::unknown : ScanTone::ok, outcome != ScanOutcome::ignored });
        // The session decides whether a sighting counts. An ignored one is still outlined, but
        // plays no sound and leaves the chip alone.
        if (outcome != ScanOutcome::ignored)
            counted(code);
    }
    showOutlines(std::move(outlines));
}

void CameraScanPage::showOutlines(std::vector<ScanOutline> outlines)
{
    m_outlines = std::move(outlines);
    // Each frame restarts the time, so outlines stay while symbols keep being read and vanish soon
    // after the last frame.
    m_outlineTimer->start();
    refresh();
}

void CameraScanPage::finishSingle(const QString& code, std::vector<ScanOutline> outlines)
{
    // Set before the delay, so no later frame, typed code or photo can replace this code while its
    // outline and chip are shown.
    m_done = true;
    if (m_services.playAdded)
        m_services.playAdded();
    m_outlines = std::move(outlines);
    const auto preview = m_previews.constFind(code);
    m_chip = DetectionChipData { std::nullopt, code,
        preview == m_previews.constEnd() ? std::nullopt : std::optional<ScanPreview>(*preview), 1, false };
    refresh();
    // Removes an earlier connection to this page, so one timeout runs one handler.
    m_finishTimer->disconnect(this);
    connect(m_finishTimer, &QTimer::timeout, this, [this, code] {
        if (onTop())
            leaveWith(CameraPageResult { code, std::nullopt });
    });
    m_finishTimer->start();
}

// Gives the feedback for a code the session has taken: sound, chip and lookup. Frames, typed codes
// and photos share it, and the offer to the session must come first, because the quantity is read
// from its line.
void CameraScanPage::counted(const QString& code)
{
    if (m_services.playAdded)
        m_services.playAdded();
    const auto cached = m_previews.constFind(code);
    std::optional<ScanPreview> preview;
    if (cached != m_previews.constEnd()) {
        preview = *cached;
        // The line may be new although the answer is known, for example after the code was removed
        // and scanned again, so the cached preview is put on it.
        m_session.setPreview(code, preview);
    }
    const std::optional<ScanLine> line = m_session.lineOf(code);
    m_chip = DetectionChipData { std::nullopt, code, preview, line ? line->quantity : 1, m_options.allowCreate };
    m_chipTimer->start();
    refresh();
    // Comes last because the lookup may answer at once, and its answer updates the chip set above.
    resolve(code);
}

void CameraScanPage::resolve(const QString& code)
{
    // One question per code at a time: a code with an answer or with a lookup under way is not
    // asked again.
    if (!m_options.lookup || m_previews.contains(code) || m_pending.contains(code))
        return;
    // Marked before the call, so that an answer given during the call can take the mark off again.
    m_pending.insert(code);
    std::weak_ptr<bool> alive = m_alive;
    try {
        m_options.lookup(code, [this, alive, code](std::optional<ScanPreview> answer) {
            // The answer may come after the page is deleted; the weak reference has expired then,
            // and no member may be touched.
            if (alive.expired())
                return;
            m_pending.remove(code);
            // No answer is not cached, so the next counted sighting asks again. An answer that
            // says "not found" is cached.
            if (!answer)
                return;
            m_previews.insert(code, *answer);
            m_session.setPreview(code, *answer);
            // By now the chip may show another code or a message; only the chip of this same code
            // takes the preview.
            if (m_chip && !m_chip->message && m_chip->code == code)
                m_chip = m_chip->withPreview(*answer);
            refresh();
            if (!answer->found && m_services.playUnknown)
                m_services.playUnknown();
        });
    } catch (const std::exception&) {
        // A failed lookup leaves the code without preview; a later sighting tries again.
        m_pending.remove(code);
    }
}

void CameraScanPage::message(const QString& text)
{
    m_chip = DetectionChipData { text, QString(), std::nullopt, 0, false };
    m_chipTimer->start();
    refresh();
}

void CameraScanPage::confirm()
{
    // An empty list cannot be confirmed; the page stays open.
    if (m_done || m_session.isEmpty())
        return;
    m_done = true;
    leaveWith(CameraPageResult { std::nullopt, m_session.result() });
}

void CameraScanPage::create(const QString& code)
{
    if (m_done)
        return;
    m_done = true;
    leaveWith(CameraPageResult { std::nullopt, m_session.result(code) });
}

// Leaves without the discard question and even while busy. `m_done` then makes the answer of a
// dialog still open do nothing.
void CameraScanPage::dismiss()
{
    if (!m_done)
        leaveWith(std::nullopt);
}

void CameraScanPage::close()
{
    if (m_done || m_busy)
        return;
    // Only collected codes are worth a question; single mode and an empty list close at once.
    if (m_options.mode == ScanMode::multi && m_session.isNotEmpty()) {
        const AppLocalizations l = ui::catalogueOf(this);
        m_busy = true;
        std::weak_ptr<bool> alive = m_alive;
        ui::showConfirmDialog(this,
            { .title = l.scannerDiscardTitle(),
                .confirmLabel = l.scannerDiscard(),
                .message = l.scannerDiscardBody(m_session.totalQuantity()),
                .cancelLabel = l.scannerKeepScanning(),
                .destructive = true },
            [this, alive](bool discard) {
                if (alive.expired())
                    return;
                // Released before the choice is looked at, so keeping the list lets frames count
                // again.
                m_busy = false;
                if (!discard || m_done)
                    return;
                m_done = true;
                leaveWith(std::nullopt);
            });
        return;
    }
    m_done = true;
    leaveWith(std::nullopt);
}

void CameraScanPage::typeCode()
{
    if (m_done || m_busy)
        return;
    m_busy = true;
    const AppLocalizations l = ui::catalogueOf(this);
    const bool single = m_options.mode == ScanMode::single;
    std::weak_ptr<bool> alive = m_alive;
    ui::showAdaptiveSheet(this,
        { .builder
            = [single](QWidget& parent, ui::AdaptiveSheet& sheet) { return manualCodeForm(single, parent, sheet); },
            .title = l.scannerTypeCode() },
        [this, alive, single](std::optional<QVariant> value) {
            if (alive.expired())
                return;
            m_busy = false;
            // No value means the sheet was closed without a code.
            if (!value || m_done)
                return;
            const QString code = MultiScanSession::normalize(value->toString());
            // Normalizing may leave nothing of the text, so it is checked again after the form's
            // own check.
            if (code.isEmpty())
                return;
            if (single) {
                m_done = true;
                leaveWith(CameraPageResult { code, std::nullopt });
                return;
            }
            // Unlike a camera frame, a typed code is followed up whatever the session's outcome,
            // so each entry gets its sound and chip.
            m_session.offer(code, now(), true);
            counted(code);
        });
}

void CameraScanPage::pickPhoto()
{
    if (m_done || m_busy)
        return;
    m_busy = true;
    std::weak_ptr<bool> alive = m_alive;
    // Takes the picker's answer. Every way through it on a living page clears `m_busy`; otherwise
    // the camera would stay deaf after a cancelled dialog.
    const auto chosen = [this, alive](std::optional<QString> path) {
        if (alive.expired())
            return;
        if (!path) {
            m_busy = false;
            return;
        }
        std::optional<BarcodeCapture> capture;
        bool unsupported = false;
        if (!m_controller) {
            unsupported = true;
        } else {
            // A scanner that cannot read pictures is told apart from a failed reading: the first
            // gives the "unsupported" message, the second the same message as a picture without
            // codes.
            try {
                capture = m_controller->analyzeImage(*path);
            } catch (const UnsupportedScanOperation&) {
                unsupported = true;
            } catch (const std::exception&) {
            }
        }
        m_busy = false;
        if (m_done)
            return;
        std::vector<QString> codes;
        if (capture) {
            for (const DetectedBarcode& barcode : capture->barcodes) {
                const QString code = MultiScanSession::normalize(barcode.rawValue.value_or(QString()));
                // A code printed several times in the picture counts once: A, B, A gives A, B in
                // the order found.
                if (!code.isEmpty() && std::find(codes.begin(), codes.end(), code) == codes.end())
                    codes.push_back(code);
            }
        }
        const AppLocalizations l = ui::catalogueOf(this);
        if (codes.empty()) {
            message(unsupported ? l.scannerPhotoUnsupported() : l.scannerPhotoNone());
            return;
        }
        if (m_options.mode == ScanMode::single) {
            m_done = true;
            if (m_services.playAdded)
                m_services.playAdded();
            leaveWith(CameraPageResult { codes.front(), std::nullopt });
            return;
        }
        const int64_t time = now();
        for (const QString& code : codes) {
            m_session.offer(code, time, true);
            counted(code);
        }
    };
    if (!m_services.pickImage) {
        // Without a picker, or when it throws, the answer is the same as for a cancelled dialog.
        chosen(std::nullopt);
        return;
    }
    try {
        m_services.pickImage(this, chosen);
    } catch (const std::exception&) {
        chosen(std::nullopt);
    }
}

// Ends the visit: nothing may fire any more, the scanner stops, the page is retired and the caller
// gets the result.
void CameraScanPage::leaveWith(std::optional<CameraPageResult> result)
{
    m_done = true;
    m_outlineTimer->stop();
    m_chipTimer->stop();
    m_finishTimer->stop();
    if (m_controller)
        guard([this] { m_controller->stop(); });
    // Taken out of the member, so it can run only once and no longer depends on the page, which is
    // retired before the call.
    auto leave = std::exchange(m_leave, {});
    ui::retireWidget(this);
    if (leave)
        leave(std::move(result));
}

void CameraScanPage::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        // Escape goes the way of the close button, with the same question about collected codes.
        close();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

bool CameraScanPage::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        setGeometry(parentWidget()->rect());
    // The parent's events are only watched and still reach it.
    return QWidget::eventFilter(watched, event);
}

} // namespace tarlex::scanner
