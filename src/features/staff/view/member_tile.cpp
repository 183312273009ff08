/*
 * Builds one row of the staff list from a set of options and turns clicks into the callbacks those
 * options carry. The constructor takes the options over first, because the helper methods read
 * them from the tile, then has each helper create its part and places the parts in a wide or
 * compact arrangement. Which controls exist follows from the member's state, the permission flags
 * and whether a callback is set. The tile changes no data and never updates itself, so a changed
 * member needs a new tile.
 */
#include "features/staff/view/member_tile.h"

#include "features/staff/face/discount_policy_sheet.h"
#include "features/staff/state/staff_members.h"
#include "l10n/labels.h"
#include "ui/catalogue.h"
#include "ui/controls/app_button.h"
#include "ui/controls/avatar.h"
#include "ui/controls/state_views.h"
#include "ui/controls/wrap_layout.h"
#include "ui/fonts.h"
#include "ui/menu_place.h"
#include "ui/styled_label.h"
#include "ui/theme_scope.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWidgetAction>

namespace tarlex::staff {

namespace {

// The match is exact and case-sensitive; any other key, an empty one included, gets the plain
// member glyph.
char32_t memberRoleIcon(const QString& roleKey)
{
    if (roleKey == u"OWNER") {
        return staff_icons::owner;
    }
    if (roleKey == u"MANAGER") {
        return staff_icons::manager;
    }
    return staff_icons::member;
}

// An entry of the more menu: 48 high, an icon and a text, in the danger colour for
// deactivation.
class StaffMenuEntry final : public QAbstractButton {
public:
    StaffMenuEntry(char32_t icon, const QString& text, const QColor& ink, QWidget* parent)
        : QAbstractButton(parent)
    {
        setAccessibleName(text);
        setCursor(Qt::PointingHandCursor);
        const ui::TarlexTheme& theme = ui::themeOf(parent);
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(16, 0, 20, 0);
        row->setSpacing(12);
        QLabel* mark = ui::plainTextLabel(ui::iconText(icon), theme.text().bodyMedium.withColor(ink), this);
        mark->setFont(ui::iconFont(18));
        // The labels cover the button, so they let mouse events through and a press on the glyph
        // counts as a press on the entry.
        mark->setAttribute(Qt::WA_TransparentForMouseEvents);
        row->addWidget(mark);
        QLabel* label = ui::plainTextLabel(text, theme.text().bodyMedium.withColor(ink), this);
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
        row->addWidget(label, 1);
        setFixedHeight(48);
        setMinimumWidth(200);
    }

protected:
    // Paints only the highlight under a hovered or focused entry. The glyph and text are child
    // labels that draw themselves, so at rest there is nothing to do here.
    void paintEvent(QPaintEvent*) override
    {
        if (!underMouse() && !hasFocus()) {
            return;
        }
        const ui::TarlexPalette& p = ui::paletteOf(this);
        QPainter painter(this);
        painter.fillRect(rect(), p.tint(p.foreground, 0.06));
    }
};

} // namespace

MemberTile::MemberTile(MemberTileOptions options, QWidget* parent)
    : QWidget(parent)
    , m_options(std::move(options))
{
    // StaffScreen::tileFor() finds the tile by this name, so the prefix and the user id must stay
    // the same in both places.
    setObjectName(QStringLiteral("member-") + m_options.member.userId);
    const MemberRow& member = m_options.member;
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(16, 12, 16, 12);
    outer->setSpacing(0);

    auto* first = new QHBoxLayout;
    first->setSpacing(0);
    auto* avatar = new ui::KAvatar(member.name, 44, false, std::nullopt, this);
    avatar->setObjectName(QStringLiteral("member-avatar"));
    // Only the avatar is faded; the name of an inactive member is muted by its text colour in
    // nameBlock(). The avatar takes ownership of the effect.
    if (!member.isActive) {
        auto* fade = new QGraphicsOpacityEffect(avatar);
        fade->setOpacity(0.5);
        avatar->setGraphicsEffect(fade);
    }
    m_avatar = avatar;
    first->addWidget(avatar, 0, Qt::AlignTop);
    first->addSpacing(12);
    first->addWidget(nameBlock(*this), 1);

    // Either pointer may be null, so both arrangements below test them before adding any spacing,
    // and a missing button leaves no gap.
    QWidget* main = makeMainButton(*this);
    QWidget* more = makeMoreButton(*this);
    if (m_options.compact) {
        if (more) {
            first->addSpacing(4);
            first->addWidget(more, 0, Qt::AlignTop);
        }
        outer->addLayout(first);
        if (main) {
            auto* second = new QHBoxLayout;
            // The 56 is the avatar's 44 plus the gap of 12, which puts the button under the start
            // of the name. Margins are physical left and right, so the side is picked by the
            // layout direction: left 56 in a left-to-right layout, right 56 otherwise.
            second->setContentsMargins(
                layoutDirection() == Qt::RightToLeft ? 0 : 56, 12, layoutDirection() == Qt::RightToLeft ? 56 : 0, 0);
            second->addWidget(main);
            second->addStretch(1);
            outer->addLayout(second);
        }
    } else {
        if (main) {
            first->addSpacing(12);
            main->setMinimumWidth(180);
            first->addWidget(main, 0, Qt::AlignVCenter);
        }
        if (more) {
            first->addSpacing(4);
            first->addWidget(more, 0, Qt::AlignVCenter);
        }
        outer->addLayout(first);
    }
}

QWidget* MemberTile::nameBlock(QWidget& parent)
{
    const AppLocalizations texts = ui::catalogueOf(&parent);
    const ui::TarlexTheme& theme = ui::themeOf(&parent);
    const ui::TarlexPalette& p = theme.palette();
    const MemberRow& member = m_options.member;
    auto* block = new QWidget(&parent);
    auto* column = new QVBoxLayout(block);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);

    auto* nameRow = new QHBoxLayout;
    nameRow->setSpacing(0);
    m_name = ui::plainTextLabel(
        member.name, theme.text().titleSmall.withColor(member.isActive ? p.foreground : p.mutedForeground), block);
    m_name->setObjectName(QStringLiteral("member-name"));
    m_name->setWordWrap(true);
    // Caps a wrapped name at two lines plus 2 pixels: with a line spacing of 20 that is 42. A
    // longer name is cut off there instead of making the row taller.
    m_name->setMaximumHeight(m_name->fontMetrics().lineSpacing() * 2 + 2);
    nameRow->addWidget(m_name);
    // The row's spacing is 0, so the two leading spaces in the text are what separates this mark
    // from the name.
    if (m_options.isSelf) {
        QLabel* you = ui::plainTextLabel(QStringLiteral("  (") + texts.staffYou() + QLatin1Char(')'),
            theme.text().bodySmall.withColor(p.mutedForeground), block);
        you->setObjectName(QStringLiteral("member-you"));
        nameRow->addWidget(you, 0, Qt::AlignVCenter);
    }
    nameRow->addStretch(1);
    column->addLayout(nameRow);

    auto* badges = new QWidget(block);
    auto* wrap = new ui::WrapLayout(badges, 8, 4, Qt::AlignLeading);
    const QString roleText = storeRoleLabel(texts, member.roleKey);
    auto* role = new ui::StatusBadge(ui::StatusTone::pending, roleText, memberRoleIcon(member.roleKey), badges);
    role->setObjectName(QStringLiteral("member-role-badge"));
    role->setAccessibleName(roleText);
    wrap->addWidget(role);
    ui::StatusBadge* pinBadge = nullptr;
    QString pinText;
    // The first matching case wins and exactly one badge is made, so pinBadge is never null below.
    // Being inactive hides the PIN state: an inactive member with a PIN shows only the inactive
    // badge. An active member with neither a PIN nor the withoutPin flag gets the warning tone.
    if (!member.isActive) {
        pinText = texts.staffInactive();
        pinBadge = new ui::StatusBadge(ui::StatusTone::pending, pinText, std::nullopt, badges);
    } else if (hasPin(member)) {
        pinText = texts.staffPinSet();
        pinBadge = new ui::StatusBadge(ui::StatusTone::ok, pinText, staff_icons::pin, badges);
    } else if (member.withoutPin) {
        pinText = texts.staffWithoutPin();
        pinBadge = new ui::StatusBadge(ui::StatusTone::pending, pinText, staff_icons::withoutPin, badges);
    } else {
        pinText = texts.staffPinMissing();
        pinBadge = new ui::StatusBadge(ui::StatusTone::warn, pinText, std::nullopt, badges);
    }
    pinBadge->setObjectName(QStringLiteral("member-pin-badge"));
    pinBadge->setAccessibleName(pinText);
    wrap->addWidget(pinBadge);
    column->addWidget(badges);

    if (m_options.showDiscount) {
        // Without an edit callback the gap above the line grows from the column's 6 to 8: the
        // added spacer is 8 - 6 = 2. With a callback the plain 6 stays.
        if (!m_options.onDiscount) {
            column->addSpacing(8 - column->spacing());
        }
        m_discount = new DiscountPolicyLine(member, m_options.onDiscount, block);
        m_discount->setObjectName(QStringLiteral("member-discount"));
        column->addWidget(m_discount);
    }
    return block;
}

// Makes at most one button and returns null when neither case applies. An active member needs
// onSetPin; an inactive one needs both canManage and onAction, and gets reactivation instead. An
// inactive member is never offered a PIN change here, even if onSetPin is set.
QWidget* MemberTile::makeMainButton(QWidget& parent)
{
    const AppLocalizations texts = ui::catalogueOf(&parent);
    const MemberRow& member = m_options.member;
    if (member.isActive && m_options.onSetPin) {
        m_main = new ui::AppButton({ .label = hasPin(member) ? texts.staffChangePin() : texts.staffSetPin(),
                                       .onPressed = m_options.onSetPin,
                                       .variant = ui::AppButtonVariant::secondary,
                                       .icon = staff_icons::pin },
            &parent);
        m_main->setObjectName(QStringLiteral("member-set-pin"));
    } else if (!member.isActive && m_options.canManage && m_options.onAction) {
        m_main = new ui::AppButton({ .label = texts.staffReactivate(),
                                       .onPressed = [action = m_options.onAction] { action(MemberAction::reactivate); },
                                       .variant = ui::AppButtonVariant::secondary,
                                       .icon = staff_icons::reactivate },
            &parent);
        m_main->setObjectName(QStringLiteral("member-reactivate"));
    }
    return m_main;
}

// Collects the permitted entries first and makes the button only if there is at least one. With
// canSetPin but not canManage, a member who still signs in with a PIN gets just the removal entry;
// one who already signs in without it gets no button. Entries are appended to m_entries, so this
// must run only once per tile.
QWidget* MemberTile::makeMoreButton(QWidget& parent)
{
    const MemberRow& member = m_options.member;
    if (!member.isActive || !m_options.onAction) {
        return nullptr;
    }
    if (m_options.canSetPin && !signsInWithoutPin(member)) {
        m_entries.push_back(MemberAction::removePin);
    }
    if (m_options.canManage) {
        m_entries.push_back(MemberAction::deactivate);
    }
    if (m_entries.empty()) {
        return nullptr;
    }
    const AppLocalizations texts = ui::catalogueOf(&parent);
    const ui::TarlexTheme& theme = ui::themeOf(&parent);
    auto* button = new QToolButton(&parent);
    button->setObjectName(QStringLiteral("member-more"));
    button->setToolTip(texts.staffMore());
    button->setAccessibleName(texts.staffMore());
    button->setFont(ui::iconFont(20));
    button->setText(ui::iconText(staff_icons::more));
    button->setAutoRaise(true);
    button->setFixedSize(44, 44);
    button->setCursor(Qt::PointingHandCursor);
    m_menu = new QMenu(button);
    m_menu->setObjectName(QStringLiteral("member-menu"));
    for (const MemberAction action : m_entries) {
        // Only removal and deactivation are ever put in m_entries, so one flag picks icon, text,
        // colour and name. A third kind of entry would be shown as PIN removal.
        const bool danger = action == MemberAction::deactivate;
        auto* entry = new StaffMenuEntry(danger ? staff_icons::deactivate : staff_icons::removePin,
            danger ? texts.staffDeactivate() : texts.staffRemovePin(),
            danger ? theme.palette().dangerForeground : theme.palette().foreground, m_menu);
        entry->setObjectName(
            danger ? QStringLiteral("member-menu-deactivate") : QStringLiteral("member-menu-remove-pin"));
        auto* item = new QWidgetAction(m_menu);
        // The action takes ownership of the entry. A click on such an embedded widget neither
        // triggers the action nor closes the menu, which is why the click is connected by hand and
        // chooseMenuEntry() closes the menu.
        item->setDefaultWidget(entry);
        m_menu->addAction(item);
        connect(entry, &QAbstractButton::clicked, this, [this, action] { chooseMenuEntry(action); });
    }
    connect(button, &QToolButton::clicked, this, [this, button] {
        // Under the button, its start edges aligned, inside the window.
        ui::popupInside(*m_menu, *button);
    });
    m_more = button;
    return button;
}

// Can also be called from outside without an open menu. The action is passed on without a check
// against m_entries.
void MemberTile::chooseMenuEntry(MemberAction action)
{
    if (m_menu) {
        m_menu->close();
    }
    if (m_options.onAction) {
        // The action may rebuild the list and with it this tile.
        const auto onAction = m_options.onAction;
        // Runs the local copy and comes last: after the call no member of the tile may be touched.
        onAction(action);
    }
}

} // namespace tarlex::staff
