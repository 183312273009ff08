/*
 * Draws one member as a checkable button and works out how many such tiles fit side by side. The
 * constructor lays out the contents once from the member's way of signing in; after that only the
 * selection changes. A click, Space or Return ends in the button's clicked signal, and the owner
 * decides what it means. Painting combines two pieces of state: the animated fill value and the
 * plain selected flag.
 */
#include "features/lock/view/lock_member_tile.h"
#include "ui/controls/fitted_name.h"

#include "features/lock/view/pin_panel.h"
#include "ui/catalogue.h"
#include "ui/controls/avatar.h"
#include "ui/focus_ring.h"
#include "ui/fonts.h"
#include "ui/motion.h"
#include "ui/styled_label.h"
#include "ui/theme_scope.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <algorithm>

namespace tarlex::lock {

namespace {

QLabel* tileLabel(const QString& text, const ui::TarlexTextStyle& style, QWidget* parent)
{
    // The tile takes the clicks itself.
    QLabel* label = ui::plainTextLabel(text, style, parent);
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    return label;
}

} // namespace

int lockGridColumns(int width)
{
    // n tiles of 240 with gaps of 12 between them need 252 * n - 12, hence the 12 added first: 491
    // gives one column, 492 two and 744 three. The clamp turns the 0 of a very narrow width into
    // 1, so callers can divide by the result.
    return std::clamp((width + 12) / 252, 1, 3);
}

LockMemberTile::LockMemberTile(const MemberRow& member, SignIn signIn, bool selected, QWidget* parent)
    : QAbstractButton(parent)
    , m_member(member)
    , m_selected(selected)
{
    setObjectName(QStringLiteral("lock-member-") + member.userId);
    setAccessibleName(member.name);
    setCheckable(true);
    setChecked(selected);
    // A disabled button takes neither clicks nor focus, so a member without a way to sign in can
    // be seen but not picked.
    setEnabled(signIn != SignIn::none);
    setMinimumHeight(76);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    ui::setFocusRingShape(*this, ui::RingBase::rounded(12));
    // The motion starts at its end value, so a tile built as selected shows its full tint at once
    // instead of fading in.
    m_fill = new ui::MotionValue(*this, std::chrono::milliseconds(200), QEasingCurve::Linear, selected ? 1 : 0);

    const ui::TarlexTheme& theme = ui::themeOf(parent);
    const ui::TarlexPalette& p = theme.palette();
    const AppLocalizations texts = ui::catalogueOf(parent);
    const bool enabled = signIn != SignIn::none;
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(14, 12, 14, 12);
    row->setSpacing(12);
    auto* avatar
        = new ui::KAvatar(member.name, 48, false, enabled ? std::nullopt : std::optional<QColor>(p.muted), this);
    avatar->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(avatar);
    auto* column = new QVBoxLayout;
    column->setSpacing(4);
    // A long name wraps onto a second line, then shrinks, before it is cut.
    auto* name = new ui::FittedName(member.name, theme.text().titleSmall.font(), 2, this);
    QPalette namePalette = name->palette();
    namePalette.setColor(QPalette::WindowText, enabled ? p.foreground : p.mutedForeground);
    name->setPalette(namePalette);
    name->setAttribute(Qt::WA_TransparentForMouseEvents);
    name->setObjectName(QStringLiteral("lock-member-name"));
    column->addWidget(name);
    if (signIn == SignIn::none) {
        QLabel* noPin = tileLabel(texts.lockNoPin(), theme.text().bodySmall.withColor(p.mutedForeground), this);
        noPin->setWordWrap(true);
        column->addWidget(noPin);
    } else {
        auto* line = new QHBoxLayout;
        line->setSpacing(8);
        QWidget* badge = makeRoleBadge(member.roleKey, this);
        badge->setAttribute(Qt::WA_TransparentForMouseEvents);
        line->addWidget(badge);
        if (signIn == SignIn::tap) {
            line->addWidget(
                tileLabel(texts.lockTapToEnter(), theme.text().bodySmall.withColor(p.mutedForeground), this));
        }
        line->addStretch(1);
        column->addLayout(line);
    }
    row->addLayout(column, 1);
    if (signIn == SignIn::tap) {
        const bool rtl = parent && parent->layoutDirection() == Qt::RightToLeft;
        QLabel* chevron = tileLabel(
            ui::iconText(rtl ? 0xE06E : 0xE06F), theme.text().bodyMedium.withColor(p.mutedForeground), this);
        // tileLabel() has set the text font, but the glyph needs the icon font, so this has to
        // follow it.
        chevron->setFont(ui::iconFont(20));
        row->addWidget(chevron);
    }
}

void LockMemberTile::setSelected(bool selected)
{
    m_selected = selected;
    setChecked(selected);
    // The fill moves towards its target over time, while the border follows m_selected at the next
    // paint.
    m_fill->setTarget(selected ? 1 : 0);
    update();
}

QSize LockMemberTile::sizeHint() const
{
    // The width is fixed, so a long name does not ask for a wider column. The height follows the
    // contents but not below 76: a layout of 60 gives 76, one of 98 gives 98.
    return { 240, std::max(76, layout() ? layout()->sizeHint().height() : 76) };
}

void LockMemberTile::keyPressEvent(QKeyEvent* event)
{
    // Return picks the name as Space and a tap do: the PIN pad then takes the keys.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && isEnabled()) {
        click();
        return;
    }
    // Space and the arrow keys stay with the base class, which clicks or moves the focus.
    QAbstractButton::keyPressEvent(event);
}

void LockMemberTile::paintEvent(QPaintEvent*)
{
    const ui::TarlexTheme& theme = ui::themeOf(this);
    const ui::TarlexPalette& p = theme.palette();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double selected = m_fill->value();
    // The 2 pixel border is centred on the path, so half of it lies outside; the inset of 1 keeps
    // that half within the widget.
    const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -1);
    QPainterPath shape;
    shape.addRoundedRect(box, 12, 12);
    const QColor tinted = p.tint(p.primary, 0.1);
    QColor fill = p.card;
    // Each channel goes from the card colour to the tint in proportion to the motion value: 0 is
    // the card, 0.5 halfway, 1 the full tint.
    fill = QColor::fromRgbF(float(fill.redF() + (tinted.redF() - fill.redF()) * selected),
        float(fill.greenF() + (tinted.greenF() - fill.greenF()) * selected),
        float(fill.blueF() + (tinted.blueF() - fill.blueF()) * selected));
    painter.fillPath(shape, fill);
    if (m_selected) {
        painter.setPen(QPen(p.primary, 2));
        painter.drawPath(shape);
    }
}

} // namespace tarlex::lock
