/*
 * Builds the bar at the top of the till from one set of options, together with the shift chip that
 * sits in it. The constructor stacks an optional demo bar, the bar and its border line, then fills
 * the row from the start edge; every helper parents its widgets to m_bar, so buildBar has to run
 * first. Values are read once while building, and clicks go out through the callbacks in the
 * options. After that the chip's timer renews its label as the shift runs.
 */
#include "features/pos/view/header/pos_header.h"

#include "features/pos/face/pos_icons.h"
#include "features/pos/view/header/pos_tool_button.h"
#include "features/sync/face/sync_indicator.h"
#include "ui/catalogue.h"
#include "ui/controls/app_button.h"
#include "ui/controls/avatar.h"
#include "ui/controls/state_views.h"
#include "ui/controls/sync_status_chip.h"
#include "ui/fonts.h"
#include "ui/styled_label.h"
#include "ui/theme_scope.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace tarlex::pos {

// The bounds are tested from the narrow end, so 599 is compact, 600 and 1023 are medium and 1024
// is wide. A width of 0 or less counts as compact.
PosHeaderSize posHeaderSizeFor(int width)
{
    if (width < 600)
        return PosHeaderSize::compact;
    return width < 1024 ? PosHeaderSize::medium : PosHeaderSize::wide;
}

QString shiftDurationText(const QDateTime& openedAt, const QDateTime& now)
{
    const int64_t ms = now.toUTC().toMSecsSinceEpoch() - openedAt.toUTC().toMSecsSinceEpoch();
    // The clamp also covers a `now` earlier than the opening, which would otherwise put minus
    // signs in the text. A shift of 2 h 5 min 59 s is 7559000 ms, so 125 minutes: 125 / 60 gives
    // "2" and 125 % 60 gives 5, padded to "05".
    const int64_t minutes = std::clamp<int64_t>(ms / 60000, 0, 99999);
    return QStringLiteral("%1:%2").arg(minutes / 60).arg(minutes % 60, 2, 10, QLatin1Char('0'));
}

// ---- shift indicator

namespace {

ui::StatusTone shiftTone(bool open)
{
    return open ? ui::StatusTone::ok : ui::StatusTone::warn;
}

// The full chip appears in the medium and wide bars, which are 56 high, so centring leaves 10
// above and below it.
constexpr int kShiftFullHeight = 36;

} // namespace

// The timer is a child of the chip and ends with it. It counts from the chip's construction, not
// from the shift's own minutes: with a shift opened at 10:00:30 and a chip built at 10:10:00, the
// label turns from 0:09 to 0:10 at 10:11:00.
ShiftIndicator::ShiftIndicator(ShiftIndicatorOptions options, QWidget* parent)
    : QAbstractButton(parent)
    , m_options(std::move(options))
    , m_timer(new QTimer(this))
{
    setObjectName(QStringLiteral("pos-shift-chip"));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    m_timer->setInterval(60000);
    connect(m_timer, &QTimer::timeout, this, &ShiftIndicator::tick);
    m_timer->start();
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (m_options.onTap)
            m_options.onTap();
    });
    // Fills the label before the first layout, as sizeHint measures m_label and the first tick is
    // a minute away.
    refreshTexts();
}

QString ShiftIndicator::label() const
{
    return m_label;
}

QString ShiftIndicator::tooltipText() const
{
    return toolTip();
}

// Derives label, tooltip and accessible name from the options and the current time. The accessible
// name copies the tooltip, so it has to be set after it. The label's length can change, for
// example from 9:59 to 10:00, and updateGeometry makes the layout ask for the new size hint.
void ShiftIndicator::refreshTexts()
{
    const AppLocalizations t = ui::catalogueOf(this);
    const QString dash = QStringLiteral(" \u2014 ");
    if (!m_options.openShift) {
        m_label = t.posShiftStart();
        setToolTip(t.shiftsNoneOpen() + dash + t.posShiftStart());
    } else {
        // Without a clock from the caller the system time is used.
        const QDateTime now = m_options.now ? m_options.now() : QDateTime::currentDateTimeUtc();
        // The duration's digits keep their order inside right-to-left text.
        m_label = t.posShiftOpenFor(ui::ltrIsolated(shiftDurationText(m_options.openShift->openedAt, now)));
        setToolTip(m_label + dash + t.shiftsChipHint());
    }
    setAccessibleName(toolTip());
    updateGeometry();
}

void ShiftIndicator::tick()
{
    // Without an open shift the text does not depend on the time. A hidden chip keeps its old
    // duration until the first tick after it is shown again.
    if (!m_options.openShift || !isVisible())
        return;
    refreshTexts();
    update();
}

QSize ShiftIndicator::sizeHint() const
{
    if (m_options.compact)
        return { 44, 44 };
    const ui::TarlexTheme& theme = ui::themeOf(this);
    // The label's width in whole pixels, rounded up: a width rounded down is a fraction short of
    // the text, and the painted label loses its last letters to an ellipsis.
    const QFontMetricsF metrics(theme.text().labelLarge.font());
    const int label = int(std::ceil(metrics.horizontalAdvance(m_label)));
    // Start padding, icon, gap, label, gap, chevron and end padding: 68 plus the label. A label
    // 80.2 wide counts as 81 and gives 149. These numbers have to match the rectangles in
    // paintEvent, or the label is cut or leaves a hole.
    return { 12 + 16 + 8 + label + 4 + 16 + 12, kShiftFullHeight };
}

QSize ShiftIndicator::minimumSizeHint() const
{
    if (m_options.compact)
        return { 44, 44 };
    // The same sum with 24 left for the label, so 92; below its full width the chip shows an
    // elided label.
    return { 12 + 16 + 8 + 24 + 4 + 16 + 12, kShiftFullHeight };
}

void ShiftIndicator::paintEvent(QPaintEvent*)
{
    const ui::TarlexTheme& theme = ui::themeOf(this);
    const ui::TarlexPalette& p = theme.palette();
    const bool open = m_options.openShift.has_value();
    const ui::StatusColors colors = ui::statusColors(p, shiftTone(open));
    const char32_t icon = open ? pos_icons::shiftOpen.codePoint : pos_icons::shiftMissing.codePoint;
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (m_options.compact) {
        // A 20 by 20 box in the middle of the chip; at 44 by 44 it spans 12 to 32 both ways.
        const QRectF glyph(QPointF(width() / 2.0 - 10, height() / 2.0 - 10), QSizeF(20, 20));
        painter.setPen(colors.foreground);
        painter.setFont(ui::iconFont(20));
        painter.drawText(glyph, Qt::AlignCenter, ui::iconText(icon));
        // The dot at the icon's top end corner, 2 beyond its edges, ringed in the background.
        const double x = rtl ? glyph.left() - 2 : glyph.right() + 2 - 9;
        const QRectF dot(x, glyph.top() - 2, 9, 9);
        painter.setPen(QPen(p.background, 1.5));
        painter.setBrush(colors.foreground);
        painter.drawEllipse(dot);
        return;
    }
    // Half a pixel inwards, so that the 1-wide outline falls on whole pixels and is not cut at the
    // widget's edge. Half the height as radius makes the ends round.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(QPen(ui::withAlpha(colors.foreground, 0.45), 1));
    painter.setBrush(colors.background);
    painter.drawRoundedRect(box, box.height() / 2, box.height() / 2);
    // Back to the full colour after the translucent outline, for both icons and the label.
    painter.setPen(colors.foreground);
    // The state icon sits at the start edge and the chevron at the end edge, so they swap sides
    // right to left.
    QRectF lead(rtl ? width() - 12 - 16 : 12, height() / 2.0 - 8, 16, 16);
    QRectF trail(rtl ? 12 : width() - 12 - 16, height() / 2.0 - 8, 16, 16);
    painter.setFont(ui::iconFont(16));
    painter.drawText(lead, Qt::AlignCenter, ui::iconText(icon));
    painter.drawText(trail, Qt::AlignCenter, ui::iconText(pos_icons::chevronDown.codePoint));
    // Begins at 36 and is 68 narrower than the chip, which at the hinted width leaves exactly the
    // label's measured width.
    const QRectF text(12 + 16 + 8, 0, width() - 2 * (12 + 16) - 8 - 4, height());
    const QFont font = theme.text().labelLarge.font();
    painter.setFont(font);
    const QString shown = QFontMetrics(font).elidedText(m_label, Qt::ElideRight, int(text.width()));
    painter.drawText(text, Qt::AlignVCenter | Qt::AlignLeading | Qt::TextSingleLine, shown);
}

// ---- header

PosHeader::PosHeader(PosHeaderOptions options, QWidget* parent)
    : QWidget(parent)
    , m_options(std::move(options))
{
    setObjectName(QStringLiteral("pos-header"));
    // From here on the values come from m_options, since `options` has been moved from. Theme and
    // texts are looked up from the parent when there is one.
    const ui::TarlexTheme& theme = ui::themeOf(parent ? parent : this);
    const AppLocalizations t = ui::catalogueOf(parent ? static_cast<QObject*>(parent) : this);
    const PosHeaderSize size = m_options.size;

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    if (m_options.demoBar) {
        // The header becomes the demo bar's parent and deletes it with itself.
        m_options.demoBar->setParent(this);
        column->addWidget(m_options.demoBar);
    }
    QHBoxLayout* row = buildBar(column, theme.palette());
    // The calls below add to the row in turn, so their order is the order on screen from the start
    // edge.
    addBack(row, t, theme.direction() == Qt::RightToLeft, size == PosHeaderSize::wide);
    row->addSpacing(4);
    addMiddle(row, theme, size == PosHeaderSize::compact);
    row->addSpacing(8);
    addSyncAndMember(row, theme, size);
    addSwitches(row, t, theme.palette());
}

// The bar in the background colour with its bottom border, a 1-high line under the row.
QHBoxLayout* PosHeader::buildBar(QVBoxLayout* column, const ui::TarlexPalette& p)
{
    m_bar = new QWidget(this);
    m_bar->setObjectName(QStringLiteral("pos-header-bar"));
    m_bar->setFixedHeight(barHeight());
    // Without the automatic fill a plain child widget would not paint the Window colour set below;
    // the same holds for the border.
    m_bar->setAutoFillBackground(true);
    QPalette barPalette = m_bar->palette();
    barPalette.setColor(QPalette::Window, p.background);
    m_bar->setPalette(barPalette);
    column->addWidget(m_bar);
    auto* border = new QWidget(this);
    border->setFixedHeight(1);
    border->setAutoFillBackground(true);
    QPalette borderPalette = border->palette();
    borderPalette.setColor(QPalette::Window, p.border);
    border->setPalette(borderPalette);
    column->addWidget(border);

    auto* row = new QHBoxLayout(m_bar);
    row->setContentsMargins(4, 0, 4, 0);
    row->setSpacing(0);
    return row;
}

// The way back to the store: a text button on a wide till, an icon elsewhere.
void PosHeader::addBack(QHBoxLayout* row, const AppLocalizations& t, bool rtl, bool wide)
{
    // This return also guards the click handler below, which calls onBack without testing it.
    if (!m_options.onBack)
        return;
    // The arrow points to the start edge in both directions.
    const char32_t back = rtl ? ui::icons::arrowRight.codePoint : ui::icons::arrowLeft.codePoint;
    QAbstractButton* control = nullptr;
    if (wide) {
        // onPressed does nothing here, because the clicked connection below serves both kinds of
        // button; an action in both places would run twice.
        auto* text = new ui::AppButton({ .label = t.posBackToStore(),
                                           .onPressed = [] {},
                                           .variant = ui::AppButtonVariant::tertiary,
                                           .icon = back },
            m_bar);
        text->setMinimumSize(48, 48);
        control = text;
    } else {
        control = new PosToolButton({ .icon = back, .tooltip = t.posBackToStore(), .side = 48 }, m_bar);
    }
    control->setObjectName(QStringLiteral("pos-back"));
    control->setAccessibleName(t.posBackToStore());
    connect(control, &QAbstractButton::clicked, this, [this] { m_options.onBack(); });
    row->addWidget(control);
}

// The store name takes 3 shares and the rate chip 2 of the free width, the shift chip between.
void PosHeader::addMiddle(QHBoxLayout* row, const ui::TarlexTheme& theme, bool compact)
{
    auto* middle = new QHBoxLayout();
    middle->setSpacing(0);
    QLabel* name
        = ui::plainTextLabel(m_options.storeName, theme.text().titleSmall.withColor(theme.palette().foreground), m_bar);
    name->setObjectName(QStringLiteral("pos-store-name"));
    name->setWordWrap(false);
    name->setMinimumWidth(0);
    // Ignored, with a minimum width of 0, keeps a long store name from widening the bar: the
    // label's width comes from its stretch share, not from its text. With 500 to divide, name and
    // rate chip get about 300 and 200 if the chip's own size limits allow it.
    name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    middle->addWidget(name, 3);
    // showShift alone decides whether the chip appears; with it set and no open shift, the chip
    // offers to start one.
    if (m_options.showShift) {
        middle->addSpacing(12);
        middle->addWidget(new ShiftIndicator({ .openShift = m_options.openShift,
                                                 .compact = compact,
                                                 .onTap = m_options.onShiftTap,
                                                 .now = m_options.now },
                              m_bar),
            0, Qt::AlignVCenter);
    }
    if (m_options.rateChip) {
        middle->addSpacing(8);
        m_options.rateChip->setParent(m_bar);
        middle->addWidget(m_options.rateChip, 2, Qt::AlignVCenter);
    }
    // The middle is the one part of the row with a stretch, so it takes the width the other
    // controls leave and pushes the switches to the end edge.
    row->addLayout(middle, 1);
}

// The sync state while sync is on, then the member: the avatar beyond a compact till and the
// name beside it on a wide one.
void PosHeader::addSyncAndMember(QHBoxLayout* row, const ui::TarlexTheme& theme, PosHeaderSize size)
{
    const bool wide = size == PosHeaderSize::wide;
    if (m_options.syncStatus && m_options.syncStatus->enabled) {
        const SyncStatus& s = *m_options.syncStatus;
        auto* chip = new ui::SyncStatusChip({ .indicator = syncIndicatorOf(s),
                                                .pending = int(s.pending),
                                                .rejected = int(s.rejected),
                                                .compact = !wide },
            m_bar);
        chip->setObjectName(QStringLiteral("pos-sync"));
        row->addWidget(chip, 0, Qt::AlignVCenter);
        row->addSpacing(4);
    }
    // Comes after the sync chip, so a compact till still shows the sync state, but no member.
    if (size == PosHeaderSize::compact)
        return;
    auto* avatar = new ui::KAvatar(m_options.user.name, 32, false, std::nullopt, m_bar);
    avatar->setObjectName(QStringLiteral("pos-member-avatar"));
    row->addWidget(avatar, 0, Qt::AlignVCenter);
    if (!wide)
        return;
    row->addSpacing(8);
    QLabel* member = ui::plainTextLabel(
        m_options.user.name, theme.text().bodySmall.withColor(theme.palette().mutedForeground), m_bar);
    member->setObjectName(QStringLiteral("pos-member-name"));
    member->setMaximumWidth(160);
    // The label has to exist first, since its own font measures the name. Eliding to the label's
    // maximum width ends a long name in an ellipsis instead of a hard cut.
    const QFontMetrics metrics(member->font());
    member->setText(metrics.elidedText(m_options.user.name, Qt::ElideRight, 160));
    row->addWidget(member, 0, Qt::AlignVCenter);
}

// The till's switches (sound, automatic printing, full screen), the designer and the lock.
void PosHeader::addSwitches(QHBoxLayout* row, const AppLocalizations& t, const ui::TarlexPalette& p)
{
    // The click handler holds its own copy of the action, because the reference is not kept beyond
    // this call. An empty action leaves a button that does nothing when clicked.
    auto addButton = [&](PosToolButtonOptions o, const char* key, const std::function<void()>& action) {
        auto* button = new PosToolButton(std::move(o), m_bar);
        button->setObjectName(QString::fromLatin1(key));
        connect(button, &QAbstractButton::clicked, this, [action] {
            if (action)
                action();
        });
        row->addWidget(button, 0, Qt::AlignVCenter);
        return button;
    };
    // A switch without a value is left out. With one, its icon and selection show the value given
    // at build time, and a click just calls the action.
    if (m_options.soundOn) {
        const bool on = *m_options.soundOn;
        addButton({ .icon = pos_icons::soundOff.codePoint,
                      .iconOn = pos_icons::soundOn.codePoint,
                      .tooltip = on ? t.posSoundOn() : t.posSoundOff(),
                      .toggle = true,
                      .selected = on },
            "pos-sound", m_options.onToggleSound);
    }
    if (m_options.autoPrint) {
        const bool on = *m_options.autoPrint;
        addButton({ .icon = pos_icons::autoPrintOff.codePoint,
                      .iconOn = pos_icons::autoPrintOn.codePoint,
                      .tooltip = t.posAutoPrintToggle(),
                      .toggle = true,
                      .selected = on,
                      .color = p.mutedForeground,
                      .colorOn = p.primary },
            "pos-auto-print", m_options.onToggleAutoPrint);
    }
    // Unlike the two switches above, this one needs its action as well as its value.
    if (m_options.fullScreen && m_options.onToggleFullScreen) {
        const bool on = *m_options.fullScreen;
        addButton({ .icon = pos_icons::fullScreenOff.codePoint,
                      .iconOn = pos_icons::fullScreenOn.codePoint,
                      .tooltip = on ? t.posExitFullscreen() : t.posFullscreen(),
                      .toggle = true,
                      .selected = on },
            "pos-fullscreen", m_options.onToggleFullScreen);
    }
    addButton({ .icon = pos_icons::design.codePoint, .tooltip = t.posDesignTitle() }, "pos-design", m_options.onDesign);
    addButton({ .icon = pos_icons::lock.codePoint, .tooltip = t.posLock() }, "pos-lock", m_options.onLock);
}

// Reads the size class alone, so buildBar can call it while the bar is being set up. The border
// line adds 1 below this height.
int PosHeader::barHeight() const
{
    return m_options.size == PosHeaderSize::compact ? 48 : 56;
}

} // namespace tarlex::pos
