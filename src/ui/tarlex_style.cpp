#include "ui/tarlex_style.h"

#include "ui/focus_ring.h"
#include "ui/fonts.h"
#include "ui/text_direction.h"
#include "ui/text_lines.h"
#include "ui/theme_scope.h"

#include <QApplication>
#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QRadioButton>
#include <QRegion>
#include <QStyleFactory>
#include <QStyleOption>
#include <QToolButton>

#include <algorithm>
#include <cmath>

namespace tarlex::ui {

namespace {

// Entries of a menu on a touch screen: the height of the program's list rows.
constexpr int kMenuEntryHeight = 40;

ButtonKind buttonKindOf(const QWidget* widget)
{
    const auto* button = qobject_cast<const QPushButton*>(widget);
    if (button == nullptr) {
        return ButtonKind::outlined;
    }
    const QString kind = button->property("tarlexButton").toString();
    if (kind == QLatin1String("filled")) {
        return ButtonKind::filled;
    }
    if (kind == QLatin1String("text") || (kind.isEmpty() && button->isFlat())) {
        return ButtonKind::text;
    }
    if (kind == QLatin1String("icon")) {
        return ButtonKind::icon;
    }
    return ButtonKind::outlined;
}

ButtonState buttonStateOf(const QStyleOption& option)
{
    return { .disabled = (option.state & QStyle::State_Enabled) == 0,
        .pressed = (option.state & (QStyle::State_Sunken | QStyle::State_On)) != 0,
        .hovered = (option.state & QStyle::State_MouseOver) != 0,
        .focused = (option.state & QStyle::State_HasFocus) != 0 };
}

ButtonColors buttonColorsFor(const QWidget* widget, const QStyleOption& option)
{
    const TarlexComponentThemes parts = themeOf(widget).components();
    return parts.buttonColors(parts.button(buttonKindOf(widget)), buttonStateOf(option));
}

void fillStyledRounded(QPainter& painter, const QRectF& rect, double radius, const QColor& fill,
    const std::optional<QColor>& side = std::nullopt, double sideWidth = 1)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(side.has_value() ? QPen(*side, sideWidth) : QPen(Qt::NoPen));
    painter.setBrush(fill.alpha() > 0 ? QBrush(fill) : QBrush(Qt::NoBrush));
    const double inset = side.has_value() ? sideWidth / 2 : 0;
    painter.drawRoundedRect(rect.adjusted(inset, inset, -inset, -inset), radius, radius);
    painter.restore();
}

// The theme's colours as a menu uses them: its words in the popover's text colour.
QPalette menuPalette(const TarlexTheme& theme)
{
    const TarlexPalette& p = theme.palette();
    QPalette palette = theme.qtPalette();
    for (const QPalette::ColorGroup group : { QPalette::Active, QPalette::Inactive }) {
        for (const QPalette::ColorRole role : { QPalette::WindowText, QPalette::Text, QPalette::ButtonText })
            palette.setColor(group, role, p.popoverForeground);
        palette.setColor(group, QPalette::Window, p.popover);
    }
    palette.setColor(QPalette::Disabled, QPalette::Window, p.popover);
    return palette;
}

// The rounded shape the menu's panel is drawn in, as the window's mask.
QRegion roundedMask(const QSize& size, double radius)
{
    QPainterPath shape;
    shape.addRoundedRect(QRectF(QPointF(0, 0), QSizeF(size)), radius, radius);
    return QRegion(shape.toFillPolygon().toPolygon());
}

// The radius of a menu's panel and of its window's mask.
constexpr double kMenuRadius = 12;
// A drop-down is a field that opens a list: as tall as the text fields beside it, its text as
// far in, and room for its chevron at the end.
constexpr int kDropDownHeight = 48;
constexpr int kDropDownInset = 14;
constexpr int kDropDownArrow = 40;

// A drop-down the style draws as a field: one that is not typed into (those keep their
// line edit's own frame).
const QStyleOptionComboBox* fieldLikeDropDown(const QStyleOption* option)
{
    const auto* box = qstyleoption_cast<const QStyleOptionComboBox*>(option);
    return box != nullptr && !box->editable ? box : nullptr;
}

} // namespace

TarlexStyle::TarlexStyle()
    : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion")))
{
}

void TarlexStyle::drawPrimitive(
    PrimitiveElement element, const QStyleOption* option, QPainter* painter, const QWidget* widget) const
{
    const TarlexTheme& theme = themeOf(widget);
    const TarlexPalette& p = theme.palette();
    const QRectF box = QRectF(option->rect);
    switch (element) {
    case PE_PanelButtonCommand: {
        const ButtonColors colors = buttonColorsFor(widget, *option);
        fillStyledRounded(*painter, box, 6, colors.fill, colors.borderSide);
        if (colors.overlay.alpha() > 0) {
            fillStyledRounded(*painter, box, 6, colors.overlay);
        }
        return;
    }
    case PE_FrameFocusRect:
        // The focus ring overlay draws keyboard focus, only in keyboard mode.
        return;
    case PE_PanelLineEdit:
    case PE_FrameLineEdit: {
        const bool enabled = (option->state & State_Enabled) != 0;
        const bool focused = (option->state & State_HasFocus) != 0;
        const bool error = widget != nullptr && widget->property("tarlexError").toBool();
        const FieldOutline outline = theme.components().fieldOutline(enabled, focused, error);
        if (element == PE_PanelLineEdit) {
            fillStyledRounded(*painter, box, outline.radius, theme.components().fieldFill());
        }
        fillStyledRounded(*painter, box, outline.radius, Qt::transparent, outline.side, outline.width);
        return;
    }
    case PE_IndicatorCheckBox: {
        const bool checked = (option->state & (State_On | State_NoChange)) != 0;
        const QRectF mark = box.adjusted(1, 1, -1, -1);
        if (checked) {
            fillStyledRounded(*painter, mark, 4, p.primary);
            painter->save();
            painter->setRenderHint(QPainter::Antialiasing);
            painter->setPen(QPen(p.primaryForeground, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            if ((option->state & State_NoChange) != 0) {
                painter->drawLine(
                    QPointF(mark.left() + 4, mark.center().y()), QPointF(mark.right() - 4, mark.center().y()));
            } else {
                QPainterPath tick;
                tick.moveTo(mark.left() + mark.width() * 0.22, mark.top() + mark.height() * 0.52);
                tick.lineTo(mark.left() + mark.width() * 0.42, mark.top() + mark.height() * 0.72);
                tick.lineTo(mark.left() + mark.width() * 0.78, mark.top() + mark.height() * 0.30);
                painter->drawPath(tick);
            }
            painter->restore();
        } else {
            fillStyledRounded(*painter, mark, 4, Qt::transparent, p.mutedForeground, 1.5);
        }
        return;
    }
    case PE_IndicatorRadioButton: {
        const bool on = (option->state & State_On) != 0;
        const QColor colour = on ? p.primary : p.mutedForeground;
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        const QRectF ring = box.adjusted(1.5, 1.5, -1.5, -1.5);
        painter->setPen(QPen(colour, 1.5));
        painter->setBrush(Qt::NoBrush);
        painter->drawEllipse(ring);
        if (on) {
            painter->setPen(Qt::NoPen);
            painter->setBrush(colour);
            const double r = ring.width() * 0.25;
            painter->drawEllipse(ring.center(), r, r);
        }
        painter->restore();
        return;
    }
    case PE_PanelTipLabel:
        fillStyledRounded(*painter, box, 6, theme.scheme().inverseSurface);
        return;
    case PE_PanelMenu:
    case PE_FrameMenu:
        fillStyledRounded(*painter, box, kMenuRadius, p.popover, p.border);
        return;
    default:
        QProxyStyle::drawPrimitive(element, option, painter, widget);
    }
}

void TarlexStyle::drawControl(
    ControlElement element, const QStyleOption* option, QPainter* painter, const QWidget* widget) const
{
    const TarlexTheme& theme = themeOf(widget);
    const TarlexPalette& p = theme.palette();
    switch (element) {
    case CE_PushButtonBevel:
        drawPrimitive(PE_PanelButtonCommand, option, painter, widget);
        return;
    case CE_PushButtonLabel:
        if (const auto* button = qstyleoption_cast<const QStyleOptionButton*>(option)) {
            QStyleOptionButton copy(*button);
            const ButtonColors colors = buttonColorsFor(widget, *option);
            // Disabled text keeps its own colour instead of Qt's disabled role.
            copy.palette.setColor(QPalette::Active, QPalette::ButtonText, colors.content);
            copy.palette.setColor(QPalette::Inactive, QPalette::ButtonText, colors.content);
            copy.palette.setColor(QPalette::Disabled, QPalette::ButtonText, colors.content);
            copy.state &= ~State_HasFocus;
            if (copy.direction == Qt::RightToLeft && !copy.icon.isNull() && !copy.text.isEmpty()
                && !(copy.features & QStyleOptionButton::HasMenu)) {
                drawRightToLeftIconLabel(copy, *painter, widget);
                return;
            }
            QProxyStyle::drawControl(element, &copy, painter, widget);
            return;
        }
        break;
    case CE_ProgressBarGroove: {
        fillStyledRounded(*painter, QRectF(option->rect), 2, p.muted);
        return;
    }
    case CE_ProgressBarContents:
        if (const auto* bar = qstyleoption_cast<const QStyleOptionProgressBar*>(option)) {
            const qint64 range = static_cast<qint64>(bar->maximum) - bar->minimum;
            const double share = range > 0
                ? std::clamp(static_cast<double>(bar->progress - bar->minimum) / static_cast<double>(range), 0.0, 1.0)
                : 0.0;
            QRectF filled = QRectF(option->rect);
            filled.setWidth(filled.width() * share);
            filled = QStyle::visualRect(bar->direction, option->rect, filled.toAlignedRect());
            if (share > 0) {
                fillStyledRounded(*painter, filled, 2, p.primary);
            }
            return;
        }
        break;
    case CE_ShapedFrame:
        // A plain panel frame is one of the page's cards, not the platform's grey box; frames
        // of scroll areas and other subclasses keep their own look.
        if (const auto* frame = qstyleoption_cast<const QStyleOptionFrame*>(option); frame != nullptr
            && frame->frameShape == QFrame::StyledPanel && widget != nullptr
            && widget->metaObject() == &QFrame::staticMetaObject) {
            fillStyledRounded(*painter, QRectF(option->rect), 12, p.card, p.border);
            return;
        }
        break;
    case CE_MenuItem:
        // A menu is a window of its own and takes none of the page's palette: its entries are
        // written in the colours of the theme it was opened from, whatever the theme is now.
        if (const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option)) {
            QStyleOptionMenuItem copy(*item);
            copy.palette = menuPalette(theme);
            QProxyStyle::drawControl(element, &copy, painter, widget);
            return;
        }
        break;
    case CE_ScrollBarSlider: {
        const QRectF thumb = QRectF(option->rect).adjusted(0.5, 0.5, -0.5, -0.5);
        fillStyledRounded(*painter, thumb, 3, withAlpha(p.mutedForeground, 0.45));
        return;
    }
    case CE_ScrollBarAddLine:
    case CE_ScrollBarSubLine:
    case CE_ScrollBarAddPage:
    case CE_ScrollBarSubPage:
        return;
    default:
        break;
    }
    QProxyStyle::drawControl(element, option, painter, widget);
}

void TarlexStyle::drawComplexControl(
    ComplexControl control, const QStyleOptionComplex* option, QPainter* painter, const QWidget* widget) const
{
    if (control == CC_ComboBox) {
        if (const QStyleOptionComboBox* box = fieldLikeDropDown(option)) {
            const TarlexTheme& theme = themeOf(widget);
            const bool enabled = (box->state & State_Enabled) != 0;
            const bool focused = (box->state & State_HasFocus) != 0;
            const bool error = widget != nullptr && widget->property("tarlexError").toBool();
            const FieldOutline outline = theme.components().fieldOutline(enabled, focused, error);
            const QRectF frame = QRectF(box->rect);
            fillStyledRounded(*painter, frame, outline.radius, theme.components().fieldFill());
            fillStyledRounded(*painter, frame, outline.radius, Qt::transparent, outline.side, outline.width);
            const QRectF arrow = QRectF(subControlRect(CC_ComboBox, box, SC_ComboBoxArrow, widget));
            const QPointF middle = arrow.center();
            painter->save();
            painter->setRenderHint(QPainter::Antialiasing);
            painter->setPen(QPen(enabled ? theme.palette().mutedForeground : theme.disabledColor(), 1.75, Qt::SolidLine,
                Qt::RoundCap, Qt::RoundJoin));
            painter->setBrush(Qt::NoBrush);
            const QPointF chevron[]
                = { middle + QPointF(-5, -2.5), middle + QPointF(0, 2.5), middle + QPointF(5, -2.5) };
            painter->drawPolyline(chevron, 3);
            painter->restore();
            return;
        }
    }
    if (control == CC_ScrollBar) {
        if (const auto* bar = qstyleoption_cast<const QStyleOptionSlider*>(option)) {
            QStyleOptionSlider slider(*bar);
            slider.rect = subControlRect(CC_ScrollBar, bar, SC_ScrollBarSlider, widget);
            drawControl(CE_ScrollBarSlider, &slider, painter, widget);
            return;
        }
    }
    QProxyStyle::drawComplexControl(control, option, painter, widget);
}

QRect TarlexStyle::subControlRect(
    ComplexControl control, const QStyleOptionComplex* option, SubControl subControl, const QWidget* widget) const
{
    if (control == CC_ScrollBar) {
        if (const auto* bar = qstyleoption_cast<const QStyleOptionSlider*>(option)) {
            // No arrow buttons: the groove is the whole bar and the thumb moves along it.
            const QRect whole = bar->rect;
            const bool horizontal = bar->orientation == Qt::Horizontal;
            const int length = horizontal ? whole.width() : whole.height();
            const qint64 range = static_cast<qint64>(bar->maximum) - bar->minimum;
            const int thumb = range > 0 ? std::max(24,
                                  static_cast<int>(static_cast<qint64>(length) * bar->pageStep
                                      / std::max<qint64>(1, range + bar->pageStep)))
                                        : length;
            const int clampedThumb = std::min(thumb, length);
            const int position = sliderPositionFromValue(
                bar->minimum, bar->maximum, bar->sliderPosition, length - clampedThumb, bar->upsideDown);
            const QRect slider = horizontal ? QRect(whole.left() + position, whole.top(), clampedThumb, whole.height())
                                            : QRect(whole.left(), whole.top() + position, whole.width(), clampedThumb);
            switch (subControl) {
            case SC_ScrollBarGroove:
                return whole;
            case SC_ScrollBarSlider:
                return visualRect(bar->direction, whole, slider);
            case SC_ScrollBarAddLine:
            case SC_ScrollBarSubLine:
                return {};
            case SC_ScrollBarSubPage:
                return visualRect(bar->direction, whole,
                    horizontal ? QRect(whole.left(), whole.top(), position, whole.height())
                               : QRect(whole.left(), whole.top(), whole.width(), position));
            case SC_ScrollBarAddPage:
                return visualRect(bar->direction, whole,
                    horizontal
                        ? QRect(slider.right() + 1, whole.top(), whole.right() - slider.right(), whole.height())
                        : QRect(whole.left(), slider.bottom() + 1, whole.width(), whole.bottom() - slider.bottom()));
            default:
                break;
            }
        }
    }
    if (control == CC_ComboBox) {
        if (const QStyleOptionComboBox* box = fieldLikeDropDown(option)) {
            const QRect whole = box->rect;
            switch (subControl) {
            case SC_ComboBoxFrame:
                return whole;
            case SC_ComboBoxArrow:
                return visualRect(box->direction, whole,
                    QRect(whole.right() + 1 - kDropDownArrow, whole.top(), kDropDownArrow, whole.height()));
            case SC_ComboBoxEditField:
                return visualRect(box->direction, whole,
                    QRect(whole.left() + kDropDownInset, whole.top() + 2,
                        std::max(0, whole.width() - kDropDownInset - kDropDownArrow), std::max(0, whole.height() - 4)));
            default:
                break;
            }
        }
    }
    return QProxyStyle::subControlRect(control, option, subControl, widget);
}

int TarlexStyle::pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const
{
    switch (metric) {
    case PM_ScrollBarExtent:
        return 6;
    case PM_ScrollBarSliderMin:
        return 24;
    case PM_IndicatorWidth:
    case PM_IndicatorHeight:
    case PM_ExclusiveIndicatorWidth:
    case PM_ExclusiveIndicatorHeight:
        return 18;
    case PM_ButtonIconSize:
        return 20;
    case PM_DefaultFrameWidth:
        if (qobject_cast<const QPushButton*>(widget) != nullptr) {
            return 0;
        }
        break;
    default:
        break;
    }
    return QProxyStyle::pixelMetric(metric, option, widget);
}

int TarlexStyle::styleHint(
    StyleHint hint, const QStyleOption* option, const QWidget* widget, QStyleHintReturn* returnData) const
{
    switch (hint) {
    case SH_Widget_Animate:
    case SH_Widget_Animation_Duration:
        // Controls change state at once.
        return 0;
    case SH_ToolTip_WakeUpDelay:
        return 500;
    case SH_ScrollBar_Transient:
        return 0;
    default:
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
}

QSize TarlexStyle::sizeFromContents(
    ContentsType type, const QStyleOption* option, const QSize& size, const QWidget* widget) const
{
    if (type == CT_PushButton) {
        const TarlexComponentThemes parts = themeOf(widget).components();
        const ButtonStyle style = parts.button(buttonKindOf(widget));
        const QSize content(size.width() + 2 * style.horizontalPadding, size.height());
        return content.expandedTo(style.minimumSize);
    }
    if (type == CT_ComboBox && fieldLikeDropDown(option) != nullptr) {
        // `size` is the widest entry's text (and icon): the field's inset, chevron and frame
        // around it.
        return { size.width() + kDropDownInset + kDropDownArrow, std::max(kDropDownHeight, size.height() + 20) };
    }
    if (type == CT_MenuItem) {
        QSize item = QProxyStyle::sizeFromContents(type, option, size, widget);
        const auto* entry = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
        if (entry && entry->menuItemType != QStyleOptionMenuItem::Separator)
            item.setHeight(std::max(item.height(), kMenuEntryHeight));
        return item;
    }
    return QProxyStyle::sizeFromContents(type, option, size, widget);
}

void TarlexStyle::polish(QWidget* widget)
{
    QProxyStyle::polish(widget);
    // Qt's menus take the desktop's small menu font, beside pages whose text is larger.
    if (auto* menu = qobject_cast<QMenu*>(widget)) {
        if (!menu->testAttribute(Qt::WA_SetFont))
            menu->setFont(themeOf(menu).text().bodyMedium.font());
        // Its own palette for what the style does not draw (a widget entry, the window behind
        // the panel), and its square window cut to the panel's rounded corners, which a
        // window without a compositor cannot show through.
        // A menu outside any themed part (Qt makes one to colour a drop-down's list) keeps the
        // application's palette, which follows the window's theme.
        if (!menu->testAttribute(Qt::WA_SetPalette) && themeScopeOf(menu) != nullptr)
            menu->setPalette(menuPalette(themeOf(menu)));
        // The offscreen platform shows no window and refuses masks, with a warning for each.
        if (QGuiApplication::platformName() != QLatin1String("offscreen"))
            menu->installEventFilter(this);
    }
    // A plain tool button (a sheet's close, a field's copy or drop-down), check box or radio
    // button shows nothing of its own when it has the keys: it takes the window's ring.
    const QMetaObject* kind = widget->metaObject();
    if (!focusRingShapeOf(*widget)
        && (kind == &QToolButton::staticMetaObject || kind == &QCheckBox::staticMetaObject
            || kind == &QRadioButton::staticMetaObject))
        setFocusRingShape(*widget, RingBase::rounded(8));
}

void TarlexStyle::unpolish(QWidget* widget)
{
    if (auto* menu = qobject_cast<QMenu*>(widget)) {
        menu->removeEventFilter(this);
        menu->clearMask();
    }
    QProxyStyle::unpolish(widget);
}

bool TarlexStyle::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Resize) {
        if (auto* menu = qobject_cast<QMenu*>(watched))
            menu->setMask(roundedMask(menu->size(), kMenuRadius));
    }
    return QProxyStyle::eventFilter(watched, event);
}

void TarlexStyle::drawRightToLeftIconLabel(
    const QStyleOptionButton& button, QPainter& painter, const QWidget* widget) const
{
    // Qt places the word to the left of the icon but asks for it aligned to the right, which a
    // right-to-left line reads as its start, the button's far left: the word ran out of the
    // button there (Open and Cancel of the file dialog). The icon and the word are centred as
    // one here, the icon on the start side, and the word measured in the face it is drawn in.
    QRect content = button.rect;
    if (button.state & (State_On | State_Sunken))
        content.translate(proxy()->pixelMetric(PM_ButtonShiftHorizontal, &button, widget),
            proxy()->pixelMetric(PM_ButtonShiftVertical, &button, widget));
    const QIcon::Mode mode = !(button.state & State_Enabled) ? QIcon::Disabled
        : (button.state & State_HasFocus)                    ? QIcon::Active
                                                             : QIcon::Normal;
    const QIcon::State state = (button.state & State_On) ? QIcon::On : QIcon::Off;
    const QPixmap pixmap = button.icon.pixmap(button.iconSize, painter.device()->devicePixelRatio(), mode, state);
    const QSize iconSize = pixmap.deviceIndependentSize().toSize();
    constexpr int spacing = 4;
    const QFontMetrics metrics(fontForText(painter.font(), button.text));
    const int flags = Qt::AlignVCenter | Qt::TextShowMnemonic
        | (proxy()->styleHint(SH_UnderlineShortcut, &button, widget) ? 0 : Qt::TextHideMnemonic);
    const int textWidth = std::min(metrics.boundingRect(content, flags, button.text).width(),
        std::max(0, content.width() - iconSize.width() - spacing));
    const int left = content.x() + (content.width() - (textWidth + spacing + iconSize.width())) / 2;
    const QRect iconRect(left + textWidth + spacing, content.y() + (content.height() - iconSize.height()) / 2,
        iconSize.width(), iconSize.height());
    painter.drawPixmap(iconRect, pixmap);
    const QRect textRect(left, content.y(), textWidth, content.height());
    proxy()->drawItemText(&painter, textRect, flags | Qt::AlignLeft | Qt::AlignAbsolute, button.palette,
        button.state & State_Enabled, button.text, QPalette::ButtonText);
}

void TarlexStyle::drawItemText(QPainter* painter, const QRect& rect, int flags, const QPalette& palette, bool enabled,
    const QString& text, QPalette::ColorRole textRole) const
{
    const auto* widget = dynamic_cast<const QWidget*>(painter->device());
    Qt::LayoutDirection language = widget ? widget->layoutDirection() : painter->layoutDirection();
    if (language == Qt::LayoutDirectionAuto)
        language = QGuiApplication::layoutDirection();
    // A label guesses the direction from the first letter and aligns by that guess; the line
    // belongs to the language, so its alignment is the label's own read in that direction.
    Qt::Alignment alignment = Qt::Alignment::fromInt(flags & int(Qt::AlignHorizontal_Mask | Qt::AlignAbsolute));
    Qt::LayoutDirection side = language;
    if (const auto* label = qobject_cast<const QLabel*>(widget)) {
        alignment = label->alignment();
        // A label turned left to right for the order of its value ("1 USD = 1,530 IQD") still
        // starts where the lines around it start, unless it names its side.
        if (!(alignment & Qt::AlignAbsolute) && label->parentWidget())
            side = label->parentWidget()->layoutDirection();
    }
    alignment = QStyle::visualAlignment(side, alignment) & (Qt::AlignHorizontal_Mask | Qt::AlignAbsolute);
    if (!(alignment & Qt::AlignAbsolute) && (alignment & (Qt::AlignLeft | Qt::AlignRight)))
        alignment |= Qt::AlignAbsolute;
    int adjusted
        = flags & ~(Qt::TextForceLeftToRight | Qt::TextForceRightToLeft | Qt::AlignHorizontal_Mask | Qt::AlignAbsolute);
    adjusted |= int(alignment);
    adjusted |= lineDirection(text, language) == Qt::RightToLeft ? Qt::TextForceRightToLeft : Qt::TextForceLeftToRight;
    const QFont font = painter->font();
    const QFont shaped = fontForText(font, text);
    if (shaped != font)
        painter->setFont(shaped);
    const bool wrapped = adjusted & (Qt::TextWordWrap | Qt::TextWrapAnywhere);
    // A label asks for tabs to be expanded whatever its text holds.
    const bool plain = !(adjusted & (Qt::TextShowMnemonic | Qt::TextHideMnemonic))
        && !((adjusted & Qt::TextExpandTabs) && text.contains(QLatin1Char('\t')));
    const bool rightToLeft = adjusted & Qt::TextForceRightToLeft;
    const bool disabledDrawnOwnWay
        = !enabled && (proxy()->styleHint(SH_EtchDisabledText) != 0 || proxy()->styleHint(SH_DitherDisabledText) != 0);
    if (wrapped && plain && rightToLeft && !disabledDrawnOwnWay && !text.isEmpty()) {
        // Qt's wrapped right-to-left lines keep the space they were broken at on their start
        // side; the lines are laid out here instead, the same lines in the same box.
        const QPen pen = painter->pen();
        if (textRole != QPalette::NoRole)
            painter->setPen(QPen(palette.brush(textRole), pen.widthF()));
        drawWrappedText(*painter, rect, adjusted, text, Qt::RightToLeft);
        painter->setPen(pen);
    } else {
        QProxyStyle::drawItemText(painter, rect, adjusted, palette, enabled, text, textRole);
    }
    if (shaped != font)
        painter->setFont(font);
}

void installTarlexStyle(QApplication& application)
{
    application.setStyle(new TarlexStyle);
}

} // namespace tarlex::ui
