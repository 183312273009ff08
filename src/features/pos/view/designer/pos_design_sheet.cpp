/*
 * Opens the layout designer over the till, as a floating card in the corner beside a two-column
 * till or as a bottom sheet otherwise, and paints the frame around it. showPosDesignSheet chooses
 * the form and passes a builder, which creates the frame with the till's theme and the callbacks
 * for closing and keyboard help. The frame puts the title, the close button and a PosDesignPanel
 * into one scrolling list. The caller's `closed` also runs when no sheet could be opened.
 */
#include "features/pos/view/designer/pos_design_sheet.h"

#include "features/pos/view/designer/pos_design_panel.h"
#include "features/pos/view/keys/key_help_sheet.h"
#include "l10n/app_locale.h"
#include "ui/catalogue.h"
#include "ui/container_scope.h"
#include "ui/controls/adaptive_sheet.h"
#include "ui/elevation.h"
#include "ui/fonts.h"
#include "ui/icons.h"
#include "ui/responsive.h"
#include "ui/styled_label.h"
#include "ui/theme_scope.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace tarlex::pos {

namespace {

// Also the distance by which paintEvent lets the bottom sheet's box run past the lower edge, so
// the curves stay hidden whatever the radius.
constexpr int kFrameRadius = 12;
constexpr int kListMargin = 16;
// The system's bottom inset: none on the desktop.
constexpr int kBottomInset = 0;

// The popover's width at most, and its distances from the window's edges.
constexpr double kPopoverMaxWidth = 360;
constexpr ui::SheetCornerInsets kPopoverInsets { .top = 60, .end = 8, .bottom = 16 };
constexpr ui::SheetExtent kSheetExtent { .initial = 0.55, .least = 0.3, .most = 0.92 };
constexpr double kSheetBarrierAlpha = 0.26;
// The floating card stands above the till it previews.
constexpr double kPopoverElevation = 8;

// The scrolling list, as tall as its content asks.
class DesignList final : public QScrollArea {
public:
    explicit DesignList(QWidget* parent)
        : QScrollArea(parent)
    {
        setObjectName(QStringLiteral("pos-design-sheet"));
        setFrameShape(QFrame::NoFrame);
        // The body follows the width of the list, so long labels wrap; that is why the horizontal
        // scroll bar can be off.
        setWidgetResizable(true);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // The list and its viewport both stay unfilled, as a filled rectangle would cover the
        // rounded surface that the frame paints beneath them.
        setAutoFillBackground(false);
        viewport()->setAutoFillBackground(false);
    }
};

} // namespace

PosDesignSheetFrame::PosDesignSheetFrame(state::ProviderContainer& container, bool popover,
    const ui::TarlexTheme& tillTheme, std::function<void()> close, std::function<void()> openKeyHelp, QWidget* parent)
    : QWidget(parent)
    , m_popover(popover)
{
    // Has to come first: the theme read below and the styles the panel takes while it is built are
    // looked up through this widget.
    ui::applyTheme(*this, tillTheme);
    setObjectName(popover ? QStringLiteral("pos-design-popover") : QStringLiteral("pos-design-bottom-sheet"));
    const AppLocalizations texts = ui::catalogueOf(this);
    const ui::TarlexTheme& theme = ui::themeOf(this);

    auto* column = new QVBoxLayout(this);
    // The bottom sheet leaves a strip above the list for the handle drawn in paintEvent; the card
    // has no handle and no strip.
    column->setContentsMargins(0, popover ? 0 : kPosDesignHandleStrip, 0, 0);
    column->setSpacing(0);
    m_list = new DesignList(this);
    m_body = new QWidget(m_list);
    m_body->setObjectName(QStringLiteral("pos-design-body"));
    m_body->setAutoFillBackground(false);
    auto* body = new QVBoxLayout(m_body);
    // The sheet's top margin of 8 is counted again in paintEvent to place the handle, so the two
    // must change together.
    body->setContentsMargins(kListMargin, popover ? kListMargin : 8, kListMargin, kListMargin + kBottomInset);
    body->setSpacing(0);

    auto* top = new QHBoxLayout();
    top->setContentsMargins(0, 0, 0, 0);
    top->setSpacing(8);
    QLabel* title = ui::plainTextLabel(
        texts.posDesignTitle(), theme.text().titleLarge.withColor(theme.palette().foreground), m_body);
    title->setObjectName(QStringLiteral("pos-design-title"));
    title->setWordWrap(true);
    title->setAccessibleDescription(QStringLiteral("heading"));
    top->addWidget(title, 1);
    auto* closeButton = new QToolButton(m_body);
    closeButton->setObjectName(QStringLiteral("pos-design-close"));
    closeButton->setText(ui::iconText(ui::icons::close.codePoint));
    closeButton->setFont(ui::iconFont(20));
    closeButton->setAutoRaise(true);
    closeButton->setMinimumSize(48, 48);
    closeButton->setToolTip(texts.commonClose());
    closeButton->setAccessibleName(texts.commonClose());
    QPalette buttonPalette = closeButton->palette();
    buttonPalette.setColor(QPalette::ButtonText, theme.palette().mutedForeground);
    closeButton->setPalette(buttonPalette);
    // `close` is copied into the slot and may be empty, hence the test. With `this` as context the
    // connection ends with the frame.
    connect(closeButton, &QToolButton::clicked, this, [close] {
        if (close)
            close();
    });
    // The title may wrap to several lines; aligned to the top, the button stays level with the
    // first.
    top->addWidget(closeButton, 0, Qt::AlignTop);
    body->addLayout(top);
    body->addSpacing(8);
    // `popover` serves as the panel's `sideBySide`, so the cart width is offered only in the card
    // form.
    body->addWidget(new PosDesignPanel(container, popover, std::move(openKeyHelp), m_body));
    // Takes up spare height when the list is taller than its content, so the controls stay
    // together at the top.
    body->addStretch(1);
    m_list->setWidget(m_body);
    column->addWidget(m_list, 1);
}

// Gives the height of the whole content, not of the part that fits; the list scrolls when it gets
// less. The layout's total includes its margins: for a card 360 wide the controls are measured at
// 360 - 2 * 16 = 328.
int PosDesignSheetFrame::heightForWidth(int width) const
{
    const int chrome = m_popover ? 0 : kPosDesignHandleStrip;
    const QLayout* body = m_body->layout();
    return chrome + (body->hasHeightForWidth() ? body->totalHeightForWidth(width) : body->totalSizeHint().height());
}

QSize PosDesignSheetFrame::sizeHint() const
{
    const int width = static_cast<int>(kPopoverMaxWidth);
    return { width, heightForWidth(width) };
}

void PosDesignSheetFrame::paintEvent(QPaintEvent*)
{
    const ui::TarlexTheme& theme = ui::themeOf(this);
    const ui::TarlexPalette& p = theme.palette();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    // The bottom sheet rounds its top corners only: its lower edge runs off the window.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, m_popover ? -0.5 : kFrameRadius);
    // In a sheet 400 high the box ends at 412, so its lower curves begin at 400 and the sides run
    // straight to the edge. The half-pixel inset centres the one-pixel outline on whole pixels and
    // keeps it sharp.
    path.addRoundedRect(box, kFrameRadius, kFrameRadius);
    painter.setClipRect(rect());
    painter.fillPath(path, p.popover);
    // The floating card keeps an edge of its own against the till around it.
    const std::optional<QColor> outline = m_popover
        ? std::optional<QColor>(theme.components().dialogOutline().value_or(p.border))
        : theme.components().dialogOutline();
    // The bottom sheet has an outline only if the theme defines one for dialogs; the card falls
    // back to the border colour.
    if (outline) {
        painter.setPen(QPen(*outline, 1));
        painter.drawPath(path);
    }
    if (!m_popover) {
        // The handle is 40 wide and 4 high. Its top is at strip + 8 - 12 - 4 = strip - 8 and its
        // bottom at strip - 4, which is 12 above the title at strip + 8.
        painter.setPen(Qt::NoPen);
        painter.setBrush(ui::withAlpha(p.mutedForeground, 0.5));
        // 12 above the title, which starts 8 into the list.
        painter.drawRoundedRect(QRectF((width() - 40) / 2.0, kPosDesignHandleStrip + 8 - 12 - 4, 40, 4), 2, 2);
    }
}

void showPosDesignSheet(QWidget* context, bool sideBySide, std::function<void()> closed)
{
    state::ProviderContainer* container = ui::containerScopeOf(context);
    if (context == nullptr || container == nullptr) {
        // Nothing can be shown, but `closed` still runs, so a caller that waits for it is not left
        // waiting.
        if (closed)
            closed();
        return;
    }
    const AppLocalizations texts = ui::catalogueOf(context);
    // Keeps the light or dark mode and the language of the calling widget. It is held by value
    // because the builder's lambda keeps a copy.
    const ui::TarlexTheme tillTheme
        = ui::TarlexTheme::till(ui::themeOf(context).isDark(), AppLocale::fromTag(texts.localeName()));
    const bool popover = sideBySide;

    ui::AdaptiveSheetOptions options;
    options.bare = true;
    if (popover) {
        options.form = ui::SheetForm::corner;
        options.maxWidth = kPopoverMaxWidth;
        options.corner = kPopoverInsets;
        // Without a tint the till stays clearly visible as the live preview.
        options.barrier = QColor(Qt::transparent);
    } else {
        options.form = ui::SheetForm::bottom;
        options.extent = kSheetExtent;
        options.barrier = ui::withAlpha(QColor(Qt::black), kSheetBarrierAlpha);
    }
    // The callbacks can run later than this function, so the till is held by a pointer that
    // becomes null when the widget is deleted.
    QPointer<QWidget> till(context);
    options.builder = ui::scopedBuilder(*container,
        [popover, tillTheme, till](state::ProviderContainer& scoped, QWidget& parent, ui::AdaptiveSheet& sheet) {
            QPointer<ui::AdaptiveSheet> open(&sheet);
            auto closeSheet = [open] {
                if (open)
                    open->close();
            };
            // The keyboard help replaces the designer.
            auto keyHelp = [open, till, container = &scoped] {
                // The designer closes before the help opens, and the help is shown on the till and
                // not on the sheet that is going away.
                if (open)
                    open->close();
                if (till)
                    showKeyHelpSheet(till.data(), *container);
            };
            return new PosDesignSheetFrame(scoped, popover, tillTheme, closeSheet, keyHelp, &parent);
        });
    // `closed` is copied and not moved into the callback, because it is needed once more below if
    // no sheet comes back. The sheet's result is ignored.
    ui::AdaptiveSheet* sheet = ui::showAdaptiveSheet(context, std::move(options), [closed](std::optional<QVariant>) {
        if (closed)
            closed();
    });
    if (sheet == nullptr) {
        if (closed)
            closed();
        return;
    }
    // On the panel that carries the card, whose parent covers the window: the shadow falls
    // outside the card and is not cut off.
    if (popover && sheet->panel() != nullptr)
        ui::applyElevation(*sheet->panel(), kPopoverElevation);
}

} // namespace tarlex::pos
