/*
 * Draws customer statuses and lets the user choose one, with the layout worked out by hand for
 * both reading directions. A colour key goes through toneOf to a text and a tint colour of the
 * current theme; chips, dots and swatches do this lookup while painting. Measuring, shortening and
 * painting share the same fixed widths (margins, dot, gaps, check or chevron), so a change to one
 * of these numbers has to be made in all three places. Choices travel outward through callbacks:
 * an option row reports its id to the list, the list closes the sheet with it, and the sheet's
 * result reaches the caller. Nothing here writes to the store.
 */
#include "features/customers/face/status_views.h"

#include "core/customers/customer_status.h"
#include "data/repositories/customer_status_models.h"
#include "ui/catalogue.h"
#include "ui/controls/adaptive_sheet.h"
#include "ui/controls/wrap_layout.h"
#include "ui/fonts.h"
#include "ui/kit_icons.h"
#include "ui/styled_label.h"
#include "ui/theme_scope.h"

#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <memory>

namespace tarlex::ui {

namespace {

// Shaped Arabic text can draw a little wider than its measured advance; a name cut by
// too little room loses its last letter.
constexpr int kNameSlack = 6;

// fromRgba keeps the alpha byte, which the QColor constructor taking a QRgb would drop in favour
// of full opacity.
QColor argb(uint32_t value)
{
    return QColor::fromRgba(value);
}

// Looks the theme up on each call instead of keeping a tone, so code that asks while painting gets
// the colours of the theme in force at that moment.
tarlex::StatusTone toneOf(const QWidget* context, const QString& colorKey)
{
    return statusTone(colorKey, themeOf(context).isDark());
}

// Both the measuring and the painting of the chip take their font from here; a different weight in
// one of them would make names overflow or be cut too early.
TarlexTextStyle chipStyle(const QWidget* widget)
{
    return themeOf(widget).text().labelLarge.withWeight(600);
}
TarlexTextStyle smallMuted(const QWidget* widget)
{
    const TarlexTheme& theme = themeOf(widget);
    return theme.text().bodySmall.withColor(theme.palette().mutedForeground);
}

// One row of the status choices: dot, name and, when selected, the check mark. The name is the
// button's text, which a language switch reaches.
class StatusOptionRow final : public QAbstractButton {
public:
    StatusOptionRow(const QString& label, std::optional<QColor> dot, bool selected, QWidget* parent)
        : QAbstractButton(parent)
        , m_dot(dot)
        , m_selected(selected)
    {
        setText(label);
        setAccessibleName(label);
        setCheckable(true);
        setChecked(selected);
        setFocusPolicy(Qt::StrongFocus);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }
    // Adds up margin 16, dot 12, gap 12, the name, gap 12, check mark 20 and margin 16. The dot
    // and the mark are counted even in a row that shows neither, so the hint does not depend on
    // the selection. A name needing 106 gives 194.
    QSize sizeHint() const override
    {
        // The local variable hides the method of the same name, hence the explicit this.
        const int text
            = QFontMetrics(themeOf(this).text().bodyLarge.font()).horizontalAdvance(this->text()) + kNameSlack;
        return { 16 + 12 + 12 + text + 12 + 20 + 16, 48 };
    }
    bool selected() const { return m_selected; }

protected:
    // Empty so that a click does not toggle the checked state, which stays as the constructor set
    // it; clicked is still emitted.
    void nextCheckState() override { }
    void paintEvent(QPaintEvent*) override
    {
        const TarlexPalette& palette = paletteOf(this);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 12, 12);
        // Selection takes precedence over hover and focus: a selected row keeps the primary tint
        // and the muted fill appears just on the others.
        if (m_selected || underMouse() || hasFocus())
            painter.fillPath(shape, m_selected ? palette.tint(palette.primary, 0.1) : palette.muted);
        const bool rtl = layoutDirection() == Qt::RightToLeft;
        const int start = 16;
        QRect inner = rect().adjusted(start, 0, -start, 0);
        // From here the free area shrinks as parts are placed: the dot takes 24 (12 and a gap of
        // 12), the mark 28 (20 and a gap of 8), and the name gets the rest. A row 300 wide with
        // both leaves 268, then 244, then 216 for the name. Without a dot the name starts at the
        // margin.
        if (m_dot) {
            const QRect dot(rtl ? inner.right() - 12 : inner.left(), height() / 2 - 6, 12, 12);
            painter.setPen(Qt::NoPen);
            painter.setBrush(*m_dot);
            painter.drawEllipse(dot);
            inner = rtl ? inner.adjusted(0, 0, -24, 0) : inner.adjusted(24, 0, 0, 0);
        }
        if (m_selected) {
            const QRect mark(rtl ? inner.left() : inner.right() - 20, 0, 20, height());
            painter.setPen(palette.primary);
            painter.setFont(iconFont(20));
            painter.drawText(mark, Qt::AlignCenter, iconText(icons::check.codePoint));
            inner = rtl ? inner.adjusted(28, 0, 0, 0) : inner.adjusted(0, 0, -28, 0);
        }
        const QFont font = themeOf(this).text().bodyLarge.font();
        painter.setFont(font);
        painter.setPen(palette.foreground);
        const QString shown = QFontMetrics(font).elidedText(text(), Qt::ElideRight, inner.width());
        // AlignAbsolute stops Qt from mirroring left and right a second time, since the side has
        // already been chosen for the reading direction.
        painter.drawText(inner, Qt::AlignVCenter | (rtl ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignAbsolute, shown);
    }

private:
    // Empty for the row that stands for no status. The colour is resolved by the creator and kept,
    // not looked up while painting.
    std::optional<QColor> m_dot;
    bool m_selected;
};

// A 48 by 48 target with a 32-wide circle in the key's tint, bordered in its text colour.
class Swatch final : public QAbstractButton {
public:
    Swatch(QString key, bool selected, QWidget* parent)
        : QAbstractButton(parent)
        , m_key(std::move(key))
        , m_selected(selected)
    {
        // Uses the member because the parameter has already been moved from.
        setObjectName(QStringLiteral("swatch-") + m_key);
        setAccessibleName(statusColorName(catalogueOf(parent), m_key));
        setCheckable(true);
        setChecked(selected);
        setFocusPolicy(Qt::StrongFocus);
        setFixedSize(48, 48);
    }
    // Keeps the painted state and the button's checked state together: painting reads m_selected,
    // while assistive technology sees the checked state.
    void setSelected(bool selected)
    {
        m_selected = selected;
        setChecked(selected);
        update();
    }
    const QString& key() const { return m_key; }

protected:
    // A click must not toggle the swatch by itself; StatusSwatches sets the selection on all
    // swatches, so clicking the selected colour again leaves it selected.
    void nextCheckState() override { }
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QColor ink = statusTextColor(this, m_key);
        if (isDown() || hasFocus()) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(withAlpha(ink, 0.12));
            painter.drawEllipse(rect());
        }
        const double border = m_selected ? 3 : 1;
        // A pen is centred on its path, so the circle is inset by half the border to keep the
        // outer edge at 32. With border 3 the path is 29 wide and 1.5 of pen on each side brings
        // it back to 32; with border 1 it is 31 plus 0.5 on each side.
        const QRectF circle = QRectF(8, 8, 32, 32).adjusted(border / 2, border / 2, -border / 2, -border / 2);
        painter.setBrush(statusTintColor(this, m_key));
        painter.setPen(QPen(ink, border));
        painter.drawEllipse(circle);
        if (m_selected) {
            painter.setPen(ink);
            painter.setFont(iconFont(18));
            painter.drawText(rect(), Qt::AlignCenter, iconText(icons::check.codePoint));
        }
    }

private:
    QString m_key;
    bool m_selected;
};

} // namespace

QColor statusTextColor(const QWidget* context, const QString& colorKey)
{
    return argb(toneOf(context, colorKey).text);
}

QColor statusTintColor(const QWidget* context, const QString& colorKey)
{
    return argb(toneOf(context, colorKey).tint);
}

// Matches keys exactly, and grey is the fallback as well as a colour of its own. A key added to
// statusColorKeys needs a branch here too, or its swatch will be announced as grey.
QString statusColorName(const AppLocalizations& t, const QString& colorKey)
{
    if (colorKey == u"blue")
        return t.customersStatusColorBlue();
    if (colorKey == u"green")
        return t.customersStatusColorGreen();
    if (colorKey == u"amber")
        return t.customersStatusColorAmber();
    if (colorKey == u"red")
        return t.customersStatusColorRed();
    if (colorKey == u"purple")
        return t.customersStatusColorPurple();
    if (colorKey == u"teal")
        return t.customersStatusColorTeal();
    if (colorKey == u"orange")
        return t.customersStatusColorOrange();
    if (colorKey == u"pink")
        return t.customersStatusColorPink();
    if (colorKey == u"brown")
        return t.customersStatusColorBrown();
    return t.customersStatusColorGrey();
}

QString statusErrorText(const AppLocalizations& t, const std::exception_ptr& error)
{
    // Rethrowing is how the type behind an exception_ptr is recovered. A null pointer throws
    // nothing, and an unknown refusal code leaves its handler without returning; both end at the
    // generic message, as does any other exception, which the last handler keeps from escaping.
    try {
        if (error)
            std::rethrow_exception(error);
    } catch (const CustomerStatusException& refused) {
        const QString& code = refused.code();
        if (code == u"customerStatusNameRequired")
            return t.customersStatusErrRequired();
        if (code == u"customerStatusNameTaken")
            return t.customersStatusErrTaken();
        if (code == u"customerStatusMissing")
            return t.customersStatusErrMissing();
        if (code == u"customerStatusIsDefault")
            return t.customersStatusErrIsDefault();
        if (code == u"forbidden")
            return t.customersStatusErrForbidden();
    } catch (...) {
    }
    return t.customersStatusErrGeneric();
}

CustomerStatusChip::CustomerStatusChip(QString name, QString colorKey, std::function<void()> onTap, QWidget* parent)
    : QAbstractButton(parent)
    , m_name(std::move(name))
    , m_colorKey(std::move(colorKey))
    , m_onTap(std::move(onTap))
{
    setText(m_name);
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    // Whether a tap action was given decides the chip's whole behaviour: accessible label, focus,
    // cursor, height and chevron.
    if (m_onTap) {
        setAccessibleName(catalogueOf(parent).customersStatusChipLabel(m_name));
        setFocusPolicy(Qt::StrongFocus);
        setCursor(Qt::PointingHandCursor);
        connect(this, &QAbstractButton::clicked, this, [this] {
            if (m_onTap)
                m_onTap();
        });
    } else {
        setAccessibleName(m_name);
        setFocusPolicy(Qt::NoFocus);
        // Lets mouse events pass to whatever lies beneath, so a plain chip on a clickable row or
        // card does not swallow the click.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }
}

// Margin 12, dot 8, gap 6, name, then 4 and 16 for the chevron if tappable, and margin 12. A name
// with an advance of 50 counts as 56, giving 94, or 114 with the chevron. A line height of 20
// makes the pill 28 high; the tappable widget is still 48 high.
QSize CustomerStatusChip::sizeHint() const
{
    const int text = QFontMetrics(chipStyle(this).font()).horizontalAdvance(m_name) + kNameSlack;
    const int pillHeight = std::max(24, 4 + int(chipStyle(this).lineHeight()) + 4);
    const int width = 12 + 8 + 6 + text + (m_onTap ? 4 + 16 : 0) + 12;
    return { width, m_onTap ? std::max(48, pillHeight) : pillHeight };
}

QSize CustomerStatusChip::minimumSizeHint() const
{
    const QSize natural = sizeHint();
    // Leaves 24 for a shortened name, so a layout may squeeze the chip to 62, or 82 when tappable.
    // The min keeps a very short name from getting a minimum larger than its natural width.
    return { std::min(natural.width(), 12 + 8 + 6 + 24 + (m_onTap ? 20 : 0) + 12), natural.height() };
}

// The pill can be smaller than the widget: it never grows past its natural width, sits at the
// leading edge and is centred vertically. In a tappable chip 48 high, a pill of 28 starts at y 10,
// and the space above and below still takes clicks.
QRect CustomerStatusChip::pillRect() const
{
    const int pillHeight = std::max(24, 4 + int(chipStyle(this).lineHeight()) + 4);
    const int w = std::min(width(), sizeHint().width());
    const int x = layoutDirection() == Qt::RightToLeft ? width() - w : 0;
    return { x, (height() - pillHeight) / 2, w, pillHeight };
}

QString CustomerStatusChip::shownName() const
{
    // Subtracts the same parts that sizeHint added, so at natural width the room equals the name
    // plus its slack and the full name is returned. For a plain chip whose name advances 50, a
    // pill of 94 leaves 56 and fits; a pill of 80 leaves 42, and the name is elided to 36.
    const int room = pillRect().width() - (12 + 8 + 6 + (m_onTap ? 4 + 16 : 0) + 12);
    const QFontMetrics metrics(chipStyle(this).font());
    if (metrics.horizontalAdvance(m_name) + kNameSlack <= room)
        return m_name;
    return metrics.elidedText(m_name, Qt::ElideRight, std::max(0, room - kNameSlack));
}

void CustomerStatusChip::paintEvent(QPaintEvent*)
{
    const QColor ink = statusTextColor(this, m_colorKey);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRect pill = pillRect();
    QPainterPath shape;
    shape.addRoundedRect(QRectF(pill), pill.height() / 2.0, pill.height() / 2.0);
    painter.fillPath(shape, statusTintColor(this, m_colorKey));
    if (isDown())
        painter.fillPath(shape, withAlpha(ink, 0.12));
    if (hasFocus()) {
        painter.setPen(QPen(paletteOf(this).ring, 2));
        painter.drawPath(shape);
    }
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const QRect inner = pill.adjusted(12, 0, -12, 0);
    const QRect dot(rtl ? inner.right() - 8 : inner.left(), pill.center().y() - 4, 8, 8);
    painter.setPen(Qt::NoPen);
    painter.setBrush(ink);
    painter.drawEllipse(dot);
    const int textStart = 8 + 6;
    const int textEnd = m_onTap ? 4 + 16 : 0;
    // The dot's 14 and the chevron's 20 swap sides with the reading direction, so the text area
    // does too.
    const QRect text = inner.adjusted(rtl ? textEnd : textStart, 0, rtl ? -textStart : -textEnd, 0);
    painter.setPen(ink);
    painter.setFont(chipStyle(this).font());
    painter.drawText(text, Qt::AlignVCenter | (rtl ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignAbsolute, shownName());
    if (m_onTap) {
        const QRect chevron(rtl ? inner.left() : inner.right() - 16, pill.y(), 16, pill.height());
        painter.setFont(iconFont(16));
        painter.drawText(chevron, Qt::AlignCenter, iconText(icons::chevronDown.codePoint));
    }
}

CustomerStatusDot::CustomerStatusDot(QString name, QString colorKey, QWidget* parent)
    : QWidget(parent)
    , m_name(std::move(name))
    , m_colorKey(std::move(colorKey))
{
    setAccessibleName(m_name);
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
}

// Dot 8, gap 6, name and slack. statusDotShownName takes off the same 14, so a name advancing 40
// asks for 60 and fits exactly in the 46 that remain.
QSize statusDotSize(const QWidget* context, const QString& name)
{
    const TarlexTextStyle style = smallMuted(context);
    return { 8 + 6 + QFontMetrics(style.font()).horizontalAdvance(name) + kNameSlack, int(style.lineHeight()) + 2 };
}

QString statusDotShownName(const QWidget* context, const QString& name, int width)
{
    const QFontMetrics metrics(smallMuted(context).font());
    const int room = width - 14;
    if (metrics.horizontalAdvance(name) + kNameSlack <= room)
        return name;
    return metrics.elidedText(name, Qt::ElideRight, std::max(0, room - kNameSlack));
}

void paintStatusDot(QPainter& painter, const QRect& rect, const QWidget* context, const QString& name,
    const QString& colorKey, Qt::LayoutDirection direction)
{
    // The painter may belong to a delegate that goes on using it, so the pen, brush, font, hints
    // and direction changed below are put back at the end.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const bool rtl = direction == Qt::RightToLeft;
    painter.setPen(Qt::NoPen);
    painter.setBrush(statusTextColor(context, colorKey));
    // QRect::right() is the last pixel inside, hence the added 1: in a rect starting at 0 and 100
    // wide, the right-to-left dot starts at 92 and ends flush at 99.
    painter.drawEllipse(QRect(rtl ? rect.right() + 1 - 8 : rect.left(), rect.top() + rect.height() / 2 - 4, 8, 8));
    const TarlexTextStyle style = smallMuted(context);
    painter.setPen(style.color);
    painter.setFont(style.font());
    // The direction comes from the caller, and the painter's own may differ.
    painter.setLayoutDirection(direction);
    const QRect text = rtl ? QRect(rect.left(), rect.top(), rect.width() - 14, rect.height())
                           : QRect(rect.left() + 14, rect.top(), rect.width() - 14, rect.height());
    painter.drawText(text, Qt::AlignVCenter | Qt::AlignAbsolute | (rtl ? Qt::AlignRight : Qt::AlignLeft),
        statusDotShownName(context, name, rect.width()));
    painter.restore();
}

QSize CustomerStatusDot::sizeHint() const
{
    return statusDotSize(this, m_name);
}

QString CustomerStatusDot::shownName() const
{
    return statusDotShownName(this, m_name, width());
}

void CustomerStatusDot::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paintStatusDot(painter, rect(), this, m_name, m_colorKey, layoutDirection());
}

// Builds the rows once from the list as it stands; later changes to the statuses do not reach
// them. A selected id that is not in the list leaves no row selected, not even the last one, which
// is selected just when there is no id at all.
CustomerStatusOptions::CustomerStatusOptions(const std::vector<CustomerStatusRow>& statuses,
    std::optional<QString> selectedId, std::function<void(std::optional<QString>)> onPick, QWidget* parent)
    : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    // The row handlers share one copy of the action. They call it without testing it, so onPick
    // must not be empty.
    auto pick = std::make_shared<std::function<void(std::optional<QString>)>>(std::move(onPick));
    for (const CustomerStatusRow& status : statuses) {
        auto* row = new StatusOptionRow(
            status.name, statusTextColor(parent, status.colorKey), selectedId && *selectedId == status.id, this);
        row->setObjectName(QStringLiteral("status-option-") + status.id);
        connect(row, &QAbstractButton::clicked, this, [pick, id = status.id] { (*pick)(id); });
        layout->addWidget(row);
    }
    auto* none = new StatusOptionRow(catalogueOf(parent).customersStatusNone(), std::nullopt, !selectedId, this);
    none->setObjectName(QStringLiteral("status-option-none"));
    connect(none, &QAbstractButton::clicked, this, [pick] { (*pick)(std::nullopt); });
    layout->addWidget(none);
}

AdaptiveSheet* showCustomerStatusPicker(const QWidget* context, const std::optional<QString>& selectedId,
    const std::vector<CustomerStatusRow>& statuses, std::function<void(std::optional<QString>)> done)
{
    AdaptiveSheetOptions sheet;
    sheet.title = catalogueOf(context).customersStatusPickTitle();
    // Captures copies of the id and the list, so the builder does not depend on the caller's
    // objects still existing when it runs.
    sheet.builder = [selectedId, statuses](QWidget& parent, AdaptiveSheet& owner) -> QWidget* {
        // The sheet's result must tell no status from a dismissal, so picking no status closes
        // with an empty string. Picking "s1" gives done "s1", picking no status gives it an empty
        // string, and a sheet closed without a value gives it nullopt. To reopen with no status
        // selected, pass nullopt as selectedId, since an empty string matches neither a normal id
        // nor the last row.
        return new CustomerStatusOptions(
            statuses, selectedId,
            [&owner](std::optional<QString> id) { owner.close(QVariant(id.value_or(QString()))); }, &parent);
    };
    return showAdaptiveSheet(context, std::move(sheet), [done = std::move(done)](std::optional<QVariant> value) {
        if (done)
            done(value ? std::optional<QString>(value->toString()) : std::nullopt);
    });
}

StatusSwatches::StatusSwatches(QString selected, std::function<void(const QString&)> onPick, QWidget* parent)
    : QWidget(parent)
    , m_selected(std::move(selected))
{
    setObjectName(QStringLiteral("status-swatches"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    const TarlexTheme& theme = themeOf(parent);
    column->addWidget(plainTextLabel(catalogueOf(parent).customersStatusColor(),
        theme.text().labelLarge.withColor(theme.palette().mutedForeground), this));
    auto* holder = new QWidget(this);
    auto* wrap = new WrapLayout(holder, 4, 4, Qt::AlignLeading);
    auto pick = std::make_shared<std::function<void(const QString&)>>(std::move(onPick));
    for (const QString& key : statusColorKeys()) {
        auto* swatch = new Swatch(key, key == m_selected, holder);
        connect(swatch, &QAbstractButton::clicked, this, [this, pick, key] {
            // The selection changes before the action runs, so an action that reads selected()
            // already sees the new key. Here an empty action is allowed.
            setSelected(key);
            if (*pick)
                (*pick)(key);
        });
        wrap->addWidget(swatch);
    }
    column->addWidget(holder);
}

// Does not call the pick action, so code can set the colour without triggering it. A key that no
// swatch has is still stored, and then no swatch is marked.
void StatusSwatches::setSelected(const QString& key)
{
    m_selected = key;
    // The search is recursive, which it must be, as the swatches are children of the holder and
    // not of this widget. Swatch has no Q_OBJECT, so Qt's own casts cannot single it out and
    // dynamic_cast does.
    for (auto* swatch : findChildren<QAbstractButton*>()) {
        if (auto* s = dynamic_cast<Swatch*>(swatch))
            s->setSelected(s->key() == key);
    }
}

} // namespace tarlex::ui
