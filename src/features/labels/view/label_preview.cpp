/*
 * Shows one label as an image rendered on a pool thread. A change of settings or data is hashed
 * into a look; a new look raises a request counter, and a single running loop hands copies to a
 * worker, takes the image back on the application's thread and starts again until the counter is
 * met. The widget's members are touched on that thread alone, so they need no lock. The box, the
 * height and the place of the note all follow from the cell's proportions.
 */
#include "features/labels/view/label_preview.h"

#include "platform/printing/labels/label_renderer.h"
#include "platform/printing/print_layout.h"
#include "ui/catalogue.h"
#include "ui/styled_label.h"
#include "ui/tarlex_theme.h"
#include "ui/theme_scope.h"

#include <QCoreApplication>
#include <QDebug>
#include <QHash>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QResizeEvent>
#include <QThreadPool>

#include <algorithm>
#include <exception>

namespace tarlex::labels {

namespace {

// Kept free under the box even while no note is shown, so the page does not jump when one appears.
constexpr int kNoteSpace = 24;

// What a worker hands back. A null `error` means that the other fields are valid.
struct Rendered {
    QImage image;
    bool dropped = false;
    bool fallback = false;
    QString error;
};

} // namespace

// Each hash is the seed of the next, so every field counts in the result. A new setting that
// alters the image must be added here, or setLabel() takes its change for none and keeps the old
// image.
size_t labelPreviewLook(const LabelSettings& settings, const LabelData& data)
{
    const LabelCellMm cell = settings.cellMm();
    size_t seed = ::qHash(cell.width);
    seed = ::qHash(cell.height, seed);
    seed = labels::qHash(settings.content, seed);
    seed = ::qHash(int(settings.symbology), seed);
    seed = ::qHash(int(settings.design), seed);
    seed = ::qHash(settings.showDigits, seed);
    seed = ::qHash(settings.border, seed);
    return ::qHash(data.key(), seed);
}

int labelPreviewWidth(double cellWidthMm, int available)
{
    // A 40 mm cell gives 240 and an 8 mm one 60 instead of 48. `available` wins over the minimum,
    // so 50 gives 50; without a width yet (0 or less) the limit is 600.
    const int wanted = std::max(60, int(cellWidthMm * 6));
    return std::min(wanted, available > 0 ? available : 600);
}

// The look is hashed from the members, as the parameters have been moved from by then. This needs
// m_settings and m_data to be declared before m_look.
LabelPreview::LabelPreview(LabelSettings settings, LabelData data, QWidget* parent)
    : QWidget(parent)
    , m_settings(std::move(settings))
    , m_data(std::move(data))
    , m_look(labelPreviewLook(m_settings, m_data))
    , m_alive(std::make_shared<int>(0))
{
    setObjectName(QStringLiteral("label-preview"));
    const AppLocalizations l = ui::catalogueOf(parent ? static_cast<const QObject*>(parent) : this);
    setAccessibleName(l.backupImportPreview());
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    const ui::TarlexTheme& theme = ui::themeOf(parent ? parent : this);
    m_note = ui::plainTextLabel({}, theme.text().bodySmall.withColor(theme.palette().warning), this);
    m_note->setObjectName(QStringLiteral("label-preview-note"));
    m_note->setAlignment(Qt::AlignHCenter);
    m_note->setWordWrap(true);
    m_note->hide();
    // The print fonts are registered here, on the application's thread, for the worker.
    registerLabelFonts();
    render();
}

// Does not wait for a running worker: it holds its own copies, and its answer finds m_alive
// expired and touches nothing.
LabelPreview::~LabelPreview() = default;

void LabelPreview::setLabel(const LabelSettings& settings, const LabelData& data)
{
    const size_t look = labelPreviewLook(settings, data);
    m_settings = settings;
    m_data = data;
    // The new values are stored before this return, since the note and any later render read them
    // even when the image stays the same.
    if (look == m_look) {
        updateNotes();
        return;
    }
    m_look = look;
    // The cell may have new proportions while the widget keeps its size. No resize event comes
    // then, so the minimum height and the note's place are set here as well.
    updateGeometry();
    setMinimumHeight(heightForWidth(width()));
    m_note->setGeometry(0, boxRect(width()).bottom() + 4, width(), kNoteSpace);
    render();
}

void LabelPreview::render()
{
    // If requests 2 and 3 arrive while 1 renders, the loop finds 1 finished and 3 wanted, and
    // renders once more with the newest settings; 2 is never rendered.
    ++m_requested;
    if (m_running)
        return; // the running loop takes the newest request next
    m_running = true;
    renderNext();
}

void LabelPreview::renderNext()
{
    if (m_requested == m_rendered) {
        m_running = false;
        return;
    }
    const int request = m_requested;
    // Copies for the worker, as setLabel() may overwrite the members while it renders.
    const LabelSettings settings = m_settings;
    const LabelData data = m_data;
    std::weak_ptr<int> alive = m_alive;
    QPointer<LabelPreview> self(this);
    QThreadPool::globalInstance()->start([alive, self, request, settings, data] {
        auto result = std::make_shared<Rendered>();
        try {
            const RenderedLabel label = renderLabel(settings, data);
            result->image = printing::monoToImage(label.bitmap);
            result->dropped = label.barcodeDropped;
            result->fallback = label.barcodeFallback;
        } catch (const std::exception& error) {
            result->error = QString::fromUtf8(error.what());
        } catch (...) {
            result->error = QStringLiteral("?");
        }
        // Posted to the application object and not to the widget, which may be destroyed while the
        // worker runs. Whether it still exists is checked on the thread that would destroy it.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [alive, self, request, result] {
                if (!alive.lock() || !self)
                    return; // gone meanwhile: the image is released with the result
                // Tests for null, not for empty, so an exception with an empty message still
                // counts as a failure.
                if (!result->error.isNull()) {
                    // The last good image and flags stay; a later change starts again.
                    qDebug().noquote() << QStringLiteral("Etikettenvorschau: ") + result->error;
                    self->m_running = false;
                    self->m_rendered = self->m_requested;
                    return;
                }
                self->m_image = std::move(result->image);
                self->m_barcodeDropped = result->dropped;
                self->m_barcodeFallback = result->fallback;
                // The number this image was started for, not the newest one: a request that came
                // in meanwhile stays open for the renderNext() below.
                self->m_rendered = request;
                ++self->m_renders;
                self->updateNotes();
                self->update();
                self->renderNext();
            },
            Qt::QueuedConnection);
    });
}

void LabelPreview::updateNotes()
{
    const AppLocalizations l = ui::catalogueOf(this);
    QString note;
    // A dropped barcode outranks the fallback. The fallback note also asks the current settings,
    // as the flag belongs to the last finished render and the barcode may have been switched off
    // since.
    if (m_barcodeDropped)
        note = l.labelsBarcodeUnprintable();
    else if (m_barcodeFallback && m_settings.content.barcode)
        note = l.labelsBarcodeFallback();
    m_note->setText(note);
    m_note->setVisible(!note.isEmpty());
}

QRect LabelPreview::boxRect(int width) const
{
    const LabelCellMm cell = m_settings.cellMm();
    const int boxWidth = labelPreviewWidth(cell.width, width);
    // A 40 × 30 mm cell in a width of 300 gives a box of 240 × 180 that starts at x = 30. The
    // lower bounds keep a cell without size from dividing by zero or giving an empty box.
    const int boxHeight = std::max(1, int(boxWidth * cell.height / std::max(1.0, cell.width)));
    return QRect((width - boxWidth) / 2, 0, boxWidth, boxHeight);
}

int LabelPreview::heightForWidth(int width) const
{
    return boxRect(width).height() + kNoteSpace + 8;
}

QSize LabelPreview::sizeHint() const
{
    const int width = labelPreviewWidth(m_settings.cellMm().width, 600);
    return { width, heightForWidth(width) };
}

void LabelPreview::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    const QRect box = boxRect(width());
    m_note->setGeometry(0, box.bottom() + 4, width(), kNoteSpace);
    // Keeps a layout from squeezing the widget below the height its new width needs.
    setMinimumHeight(heightForWidth(width()));
}

void LabelPreview::paintEvent(QPaintEvent*)
{
    const ui::TarlexPalette& palette = ui::themeOf(this).palette();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRect box = boxRect(width());
    QPainterPath path;
    // The half pixel puts the 1 wide border in the middle of a pixel row, so it is drawn sharp.
    path.addRoundedRect(QRectF(box).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
    painter.fillPath(path, Qt::white);
    if (!m_image.isNull()) {
        painter.save();
        // The clip keeps the image inside the round corners. It is undone before the border is
        // drawn, which would otherwise lose its outer half.
        painter.setClipPath(path);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(QRectF(box).adjusted(2, 2, -2, -2), m_image);
        painter.restore();
    }
    painter.setPen(QPen(palette.border, 1));
    painter.drawPath(path);
}

} // namespace tarlex::labels
