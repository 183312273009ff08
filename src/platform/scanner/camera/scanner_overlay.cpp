/*
 * Turns one model into the widgets of the scan page. setModel stores the model, then rebuild
 * discards the top bar, tools and list and makes new ones from it, while the camera area, its
 * black cover and the outline layer stay for the overlay's life. place sets geometry and stacking
 * afterwards; a resize that does not cross the compact height goes straight there. Buttons and
 * slider get their callbacks when they are built, whereas a pinch is handled by the overlay
 * itself, which keeps the starting zoom across rebuilds.
 */
#include "platform/scanner/camera/scanner_overlay.h"

#include "platform/scanner/camera/camera_widgets.h"
#include "platform/scanner/camera/detection_chip.h"
#include "platform/scanner/camera/scan_list_panel.h"
#include "ui/body_swap.h"
#include "ui/catalogue.h"

#include <QAccessible>
#include <QGestureEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPinchGesture>
#include <QSlider>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <utility>

namespace tarlex::scanner {

namespace {

// Starting counts as live, so the page shows the viewfinder instead of the status view, and no
// black cover, while the camera is still opening.
bool live(CameraStatus status)
{
    return status == CameraStatus::running || status == CameraStatus::starting;
}

// A gradient band behind the top bar or the bottom tools.
class GradientBand final : public QWidget {
public:
    GradientBand(bool top, QWidget* parent)
        : QWidget(parent)
        , m_top(top)
    {
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        QLinearGradient gradient(0, 0, 0, height());
        // The dark end lies at the outer edge: the top band starts at alpha 178 at y 0 and fades
        // to nothing at its lower edge, the bottom band runs the other way and ends at 153.
        const QColor dark(0, 0, 0, m_top ? 178 : 153);
        gradient.setColorAt(m_top ? 0 : 1, dark);
        gradient.setColorAt(m_top ? 1 : 0, QColor(0, 0, 0, 0));
        painter.fillRect(rect(), gradient);
    }

private:
    bool m_top;
};

// The four corner brackets of the viewfinder.
class CornersView final : public QWidget {
public:
    CornersView(bool bright, QWidget* parent)
        : QWidget(parent)
        , m_bright(bright)
    {
        setObjectName(QStringLiteral("scanner-corners"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setProperty("bright", bright);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        if (width() <= 0 || height() <= 0)
            return;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // A fifth of the shorter side, at most 40: an area of 300 by 150 gets arms of 30, one of
        // 300 by 400 gets 40.
        const double arm = std::min(0.2 * std::min(width(), height()), 40.0);
        const double r = 16;
        painter.setPen(QPen(QColor(255, 255, 255, m_bright ? 230 : 77), 4, Qt::SolidLine, Qt::RoundCap));
        // The inset of 2 is half the pen width, so the outer half of the stroke is not clipped at
        // the widget's edge.
        const QRectF area = QRectF(rect()).adjusted(2, 2, -2, -2);
        // The signs sx and sy point from the corner into the area. With the top left at (2, 2) and
        // an arm of 40 the path runs from (2, 42) to (2, 18), curves to (18, 2) with the corner as
        // control point and ends at (42, 2).
        const auto corner = [&](QPointF at, double sx, double sy) {
            QPainterPath path;
            path.moveTo(at + QPointF(0, sy * arm));
            path.lineTo(at + QPointF(0, sy * r));
            path.quadTo(at, at + QPointF(sx * r, 0));
            path.lineTo(at + QPointF(sx * arm, 0));
            painter.drawPath(path);
        };
        corner(area.topLeft(), 1, 1);
        corner(area.topRight(), -1, 1);
        corner(area.bottomLeft(), 1, -1);
        corner(area.bottomRight(), -1, -1);
    }

private:
    bool m_bright;
};

// The outlines of the detected symbols; touches pass through.
class OutlineView final : public QWidget {
public:
    explicit OutlineView(QWidget* parent)
        : QWidget(parent)
    {
        setObjectName(QStringLiteral("scanner-outlines"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    void setOutlines(std::vector<ScanOutline> outlines)
    {
        // rebuild passes the outlines on with each new model, so an unchanged list must not cost a
        // repaint over the preview.
        if (outlines == m_outlines)
            return;
        m_outlines = std::move(outlines);
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The points are drawn untransformed and so have to be in the coordinates of the camera
        // area already.
        for (const ScanOutline& outline : m_outlines) {
            // Fewer than three points enclose no area, so such an outline is skipped.
            if (outline.points.size() < 3)
                continue;
            const QColor color = QColor::fromRgba(outline.tone == ScanTone::ok ? 0xFF22C55E : 0xFFF59E0B);
            QPolygonF polygon;
            for (const QPointF& p : outline.points)
                polygon << p;
            QColor fill = color;
            // A fresh outline stands out by a denser fill and a thicker line; its colour depends
            // on the tone alone.
            fill.setAlphaF(outline.fresh ? 0.38 : 0.16);
            painter.setBrush(fill);
            QPen pen(color, outline.fresh ? 5 : 3);
            pen.setJoinStyle(Qt::RoundJoin);
            painter.setPen(pen);
            painter.drawPolygon(polygon);
        }
    }

private:
    std::vector<ScanOutline> m_outlines;
};

// Opaque black layer that hides the preview while the camera is not live. A plain child widget
// does not paint its palette background, hence the auto fill.
class Blackout final : public QWidget {
public:
    explicit Blackout(QWidget* parent)
        : QWidget(parent)
    {
        setObjectName(QStringLiteral("scanner-blackout"));
        setAutoFillBackground(true);
        QPalette p = palette();
        p.setColor(QPalette::Window, Qt::black);
        setPalette(p);
    }
};

// A pill with a dark translucent fill behind its children.
class Pill final : public QWidget {
public:
    explicit Pill(QWidget* parent)
        : QWidget(parent)
    {
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        // A radius of half the height makes both ends semicircles whatever the height of the
        // content.
        path.addRoundedRect(QRectF(rect()), height() / 2.0, height() / 2.0);
        painter.fillPath(path, QColor(0, 0, 0, 140));
    }
};

} // namespace

// Doubling the finger distance adds half of the zoom range: base 0.2 with scale 2 gives 0.7, while
// scale 0.5 gives -0.05, which is clamped to 0.
double pinchZoom(double base, double scale)
{
    return std::clamp(base + (scale - 1.0) * 0.5, 0.0, 1.0);
}

// Rounding to thousandths keeps binary fractions from piling up over repeated steps, so 0.2 plus
// 0.1 gives 0.3 and not a value slightly above it. At the ends the step is cut short: 0.95 plus
// 0.1 gives 1.
double zoomStep(double zoom, double delta)
{
    return std::clamp(std::round((zoom + delta) * 1000.0) / 1000.0, 0.0, 1.0);
}

// The cover and the outlines are created as children of m_camera inside the initialiser list, so
// m_camera must stay declared before them in the class. The preview may be null.
ScannerOverlay::ScannerOverlay(QWidget* preview, OverlayActions actions, QWidget* parent)
    : QWidget(parent)
    , m_actions(std::move(actions))
    , m_camera(new QWidget(this))
    , m_preview(preview)
    , m_cover(new Blackout(m_camera))
    , m_outlines(new OutlineView(m_camera))
{
    setObjectName(QStringLiteral("scanner-overlay"));
    m_camera->setObjectName(QStringLiteral("scanner-camera-area"));
    m_camera->setAutoFillBackground(true);
    QPalette black = m_camera->palette();
    black.setColor(QPalette::Window, Qt::black);
    m_camera->setPalette(black);
    if (m_preview) {
        // The camera area becomes the preview's parent and deletes it with itself. Lowering it
        // puts it beneath the cover and the outlines, which were created earlier.
        m_preview->setParent(m_camera);
        m_preview->lower();
    }
    grabGesture(Qt::PinchGesture);
    // Builds from the default model, single mode with a starting camera, so that there is a chrome
    // before the first setModel.
    rebuild();
}

void ScannerOverlay::setModel(OverlayModel model)
{
    m_model = std::move(model);
    rebuild();
}

bool ScannerOverlay::event(QEvent* event)
{
    if (event->type() == QEvent::Gesture) {
        auto* gestures = static_cast<QGestureEvent*>(event);
        if (auto* pinch = static_cast<QPinchGesture*>(gestures->gesture(Qt::PinchGesture))) {
            // The first event of a pinch only records the zoom it starts from. Later events apply
            // the total scale since that start to the recorded base, not to the current zoom, so
            // the steps do not compound when the model's zoom changes during the gesture.
            if (m_model.status == CameraStatus::running && m_model.controls.zoom && m_actions.zoom) {
                if (pinch->state() == Qt::GestureStarted)
                    m_pinchBase = *m_model.controls.zoom;
                else
                    m_actions.zoom(pinchZoom(m_pinchBase, pinch->totalScaleFactor()));
            }
            // The pinch is accepted even when zoom is unavailable, so it is not offered to a
            // parent widget.
            gestures->accept(pinch);
            return true;
        }
    }
    return QWidget::event(event);
}

void ScannerOverlay::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Crossing the compact height changes which widgets exist, such as the tool captions, and
    // needs a rebuild; any other size change only moves them.
    if (compact() != m_wasCompact)
        rebuild();
    else
        place();
}

void ScannerOverlay::rebuild()
{
    m_wasCompact = compact();
    if (m_chrome) {
        ui::retireWidget(m_chrome);
    }
    if (m_panel) {
        ui::retireWidget(m_panel);
        // Single mode builds no new panel, and both place and listPanel rely on null meaning there
        // is none. m_chrome needs no such reset because it is assigned again below in every mode.
        m_panel = nullptr;
    }
    m_cover->setVisible(!live(m_model.status));
    auto* outlines = static_cast<OutlineView*>(m_outlines);
    // Any status but running passes an empty list, which wipes old outlines so that they do not
    // linger over the black cover.
    outlines->setOutlines(m_model.status == CameraStatus::running ? m_model.outlines : std::vector<ScanOutline> {});
    m_chrome = buildChrome(m_camera);
    if (m_model.mode == ScanMode::multi) {
        // The same strict comparison as in place: a square overlay has its list below the camera.
        const bool side = width() > height();
        // The values are matched by position, so their order must follow the fields of
        // ScanListInput. Without allowCreate the panel receives an empty create function.
        ScanListInput input { m_model.lines, m_model.lastCode, m_model.allowCreate, m_model.status, side,
            m_actions.typeCode, m_actions.less, m_actions.more, m_actions.remove, m_actions.confirm,
            m_model.allowCreate ? m_actions.create : std::function<void(const QString&)>() };
        m_panel = new ScanListPanel(std::move(input), this);
    }
    // Geometry comes first so that the new widgets appear in their final position. They need an
    // explicit show because children added to an already visible parent stay hidden.
    place();
    m_chrome->show();
    if (m_panel)
        m_panel->show();
}

void ScannerOverlay::place()
{
    const QRect all = rect();
    QRect camera = all;
    if (m_panel) {
        if (all.width() > all.height()) {
            // The panel takes 42 percent of the width within 300 to 420, and the camera gets the
            // rest: a width of 800 gives 336, 600 is raised to 300 and 1200 is cut to 420.
            const int panel = std::clamp(static_cast<int>(all.width() * 0.42), 300, 420);
            // In a right-to-left layout the panel moves to the left edge and the camera starts
            // where it ends.
            const bool rtl = layoutDirection() == Qt::RightToLeft;
            camera = QRect(rtl ? panel : 0, 0, all.width() - panel, all.height());
            m_panel->setGeometry(rtl ? 0 : all.width() - panel, 0, panel, all.height());
        } else {
            const int panel = std::clamp(static_cast<int>(all.height() * 0.42), 250, 440);
            camera = QRect(0, 0, all.width(), all.height() - panel);
            m_panel->setGeometry(0, all.height() - panel, all.width(), panel);
        }
    }
    m_camera->setGeometry(camera);
    // The layers are children of the camera area, so they are placed from its own origin and not
    // from its position in the overlay.
    const QRect inside(QPoint(0, 0), camera.size());
    if (m_preview)
        m_preview->setGeometry(inside);
    m_cover->setGeometry(inside);
    m_outlines->setGeometry(inside);
    if (m_chrome)
        m_chrome->setGeometry(inside);
    // The order of these calls is the stacking: the cover hides the preview, the outlines lie
    // above the cover, and the chrome comes last so that its buttons stay on top.
    m_cover->raise();
    m_outlines->raise();
    if (m_chrome)
        m_chrome->raise();
}

// Builds the layer above the camera: the bar is there in every status, and beneath it come either
// viewfinder and tools or the status view.
QWidget* ScannerOverlay::buildChrome(QWidget* parent)
{
    const AppLocalizations l = ui::catalogueOf(this);
    auto* chrome = new QWidget(parent);
    chrome->setObjectName(QStringLiteral("scanner-chrome"));
    auto* column = new QVBoxLayout(chrome);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // Top bar: close, title, torch.
    auto* top = new GradientBand(true, chrome);
    auto* bar = new QHBoxLayout(top);
    bar->setContentsMargins(12, 12, 12, 24);
    bar->setSpacing(12);
    auto* close = new RoundIconButton(
        { .icon = camera_icons::close, .label = l.commonClose(), .onPressed = m_actions.close }, top);
    close->setObjectName(QStringLiteral("scanner-close"));
    bar->addWidget(close);
    QLabel* title = makeCameraText(m_model.title, Qt::white, 18, 600, top);
    title->setObjectName(QStringLiteral("scanner-title"));
    // Ignoring the text's own width lets a long title be squeezed instead of widening the bar and
    // pushing the torch button out.
    title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    bar->addWidget(title, 1);
    if (m_model.controls.torch && m_model.status == CameraStatus::running) {
        const bool on = *m_model.controls.torch;
        // The label names what a press will do, not the present state. A text from the model wins
        // over the catalogue's.
        const QString label = on ? (m_model.torchOff.isEmpty() ? l.scannerTorchOff() : m_model.torchOff)
                                 : (m_model.torchOn.isEmpty() ? l.scannerTorchOn() : m_model.torchOn);
        auto* torch = new RoundIconButton({ .icon = on ? camera_icons::torchOff : camera_icons::torchOn,
                                              .label = label,
                                              .active = on,
                                              .toggle = true,
                                              .onPressed = m_actions.torch },
            top);
        torch->setObjectName(QStringLiteral("scanner-torch"));
        bar->addWidget(torch);
    }
    column->addWidget(top);

    const bool cameraLive = live(m_model.status);
    if (cameraLive) {
        auto* finder = new QWidget(chrome);
        finder->setObjectName(QStringLiteral("scanner-viewfinder"));
        auto* finderLayout = new QGridLayout(finder);
        finderLayout->setContentsMargins(24, 8, 24, 8);
        // Corners and chip share one grid cell, so the chip floats over the top of the viewfinder
        // without making it smaller.
        finderLayout->addWidget(new CornersView(m_model.status == CameraStatus::running, finder), 0, 0);
        if (m_model.chip) {
            auto* chip = new DetectionChip(*m_model.chip, m_actions.create, finder);
            finderLayout->addWidget(chip, 0, 0, Qt::AlignTop | Qt::AlignHCenter);
        }
        column->addWidget(finder, 1);
        column->addWidget(buildBottom(chrome));
    } else {
        // Emphasis is withheld only when a multi scan already has lines; single mode and an empty
        // list keep it.
        const bool emphasis = !(m_model.mode == ScanMode::multi && !m_model.lines.empty());
        auto* status = new CameraStatusView({ m_model.status, m_model.statusTitle, m_model.chip, emphasis,
                                                m_actions.retry, m_actions.typeCode, m_actions.create },
            chrome);
        column->addWidget(status, 1);
    }
    return chrome;
}

QWidget* ScannerOverlay::buildBottom(QWidget* parent)
{
    const AppLocalizations l = ui::catalogueOf(this);
    const bool small = compact();
    auto* band = new GradientBand(false, parent);
    band->setObjectName(QStringLiteral("scanner-bottom"));
    auto* column = new QVBoxLayout(band);
    column->setContentsMargins(16, 24, 16, 16);
    column->setSpacing(12);

    // A chip takes the place of the hint, and multi mode shows no hint at all.
    if (m_model.mode == ScanMode::single && !m_model.chip) {
        auto* hintPill = new Pill(band);
        hintPill->setObjectName(QStringLiteral("scanner-hint"));
        auto* hintLayout = new QHBoxLayout(hintPill);
        hintLayout->setContentsMargins(16, 8, 16, 8);
        QLabel* hint = makeCameraText(m_model.hint, Qt::white, 14, 500, hintPill);
        hint->setWordWrap(true);
        hint->setAlignment(Qt::AlignCenter);
        // Leaves room for two lines of text: a line spacing of 17 gives a limit of 36, and longer
        // hints are cut off there.
        hint->setMaximumHeight(2 * hint->fontMetrics().lineSpacing() + 2);
        hintLayout->addWidget(hint);
        column->addWidget(hintPill, 0, Qt::AlignHCenter);
    }

    QWidget* zoom = nullptr;
    if (m_model.controls.zoom && m_model.status == CameraStatus::running) {
        const double current = std::clamp(*m_model.controls.zoom, 0.0, 1.0);
        auto* pill = new Pill(band);
        pill->setObjectName(QStringLiteral("scanner-zoom"));
        pill->setMaximumWidth(small ? 280 : 360);
        auto* row = new QHBoxLayout(pill);
        row->setContentsMargins(6, 4, 6, 4);
        // Copied so that the handlers below need no access to the overlay. The current value is
        // fixed at build time too: from 0.5, each press of the closer button asks for 0.6 until a
        // new model rebuilds the row.
        auto zoomTo = m_actions.zoom;
        auto* wider = new RoundIconButton({ .icon = camera_icons::zoomOut,
                                              .label = l.scannerZoomOut(),
                                              .diameter = 36,
                                              .onPressed =
                                                  [zoomTo, current] {
                                                      if (zoomTo)
                                                          zoomTo(zoomStep(current, -0.1));
                                                  } },
            pill);
        wider->setObjectName(QStringLiteral("scanner-zoom-out"));
        row->addWidget(wider);
        auto* slider = new QSlider(Qt::Horizontal, pill);
        slider->setObjectName(QStringLiteral("scanner-zoom-slider"));
        slider->setRange(0, 100);
        // Set before valueChanged is connected; otherwise each rebuild would report the slider's
        // initial value as if the user had moved it.
        slider->setValue(static_cast<int>(std::lround(current * 100)));
        slider->setAccessibleName(
            l.scannerZoom() + QLatin1Char(' ') + QString::number(std::lround(current * 100)) + QStringLiteral(" %"));
        connect(slider, &QSlider::valueChanged, slider, [zoomTo](int value) {
            if (zoomTo)
                zoomTo(value / 100.0);
        });
        row->addWidget(slider, 1);
        auto* closer = new RoundIconButton({ .icon = camera_icons::zoomIn,
                                               .label = l.scannerZoomIn(),
                                               .diameter = 36,
                                               .onPressed =
                                                   [zoomTo, current] {
                                                       if (zoomTo)
                                                           zoomTo(zoomStep(current, 0.1));
                                                   } },
            pill);
        closer->setObjectName(QStringLiteral("scanner-zoom-in"));
        row->addWidget(closer);
        zoom = pill;
    }

    auto* tools = new QHBoxLayout;
    tools->setSpacing(16);
    tools->addStretch(1);
    // In a compact overlay the zoom shares the row with the tools to save height; otherwise it
    // gets a line of its own above them.
    if (small && zoom)
        tools->addWidget(zoom, 1);
    // Adds one button to the row, with a caption beneath unless compact. The button has the label
    // in both cases, and the object names of button and caption derive from the holder's.
    const auto tool = [&](char32_t icon, const QString& label, std::function<void()> act, const QString& name) {
        auto* holder = new QWidget(band);
        holder->setObjectName(name);
        auto* stack = new QVBoxLayout(holder);
        stack->setContentsMargins(0, 0, 0, 0);
        stack->setSpacing(4);
        auto* button = new RoundIconButton({ .icon = icon, .label = label, .onPressed = std::move(act) }, holder);
        button->setObjectName(name + QStringLiteral("-button"));
        stack->addWidget(button, 0, Qt::AlignHCenter);
        if (!small) {
            QLabel* text = makeCameraText(label, Qt::white, 12, 500, holder);
            text->setObjectName(name + QStringLiteral("-label"));
            text->setAlignment(Qt::AlignCenter);
            stack->addWidget(text);
        }
        tools->addWidget(holder);
    };
    tool(camera_icons::keyboard, l.scannerTypeCode(), m_actions.typeCode, QStringLiteral("scanner-type-code"));
    if (m_model.controls.canPickPhoto)
        tool(camera_icons::photo, l.scannerFromPhoto(), m_actions.photo, QStringLiteral("scanner-photo"));
    // Switching needs a running camera, whereas typing a code and picking a photo are offered
    // while it is still starting.
    if (m_model.controls.canSwitchCamera && m_model.status == CameraStatus::running)
        tool(camera_icons::switchCamera, l.scannerSwitchCamera(), m_actions.switchCamera,
            QStringLiteral("scanner-switch"));
    tools->addStretch(1);
    if (!small && zoom)
        column->addWidget(zoom, 0, Qt::AlignHCenter);
    column->addLayout(tools);
    return band;
}

} // namespace tarlex::scanner
