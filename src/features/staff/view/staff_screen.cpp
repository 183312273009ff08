/*
 * Shows the staff list and runs the actions started from it. The screen watches the session, the
 * member list and the locale; each change reaches refresh(), which swaps single tiles when the
 * page's structure is unchanged and otherwise builds the page anew. Tiles get callbacks that lead
 * back here, where a flow opens a sheet or dialog or writes through StaffActions, then reports the
 * outcome in a notice. These flows never alter the displayed rows themselves: new data arrives
 * through the watched member list.
 */
#include "features/staff/view/staff_screen.h"

#include "app_state/preferences/preferences.h"
#include "app_state/router/screen_registry.h"
#include "app_state/session/app_session.h"
#include "core/rbac/staff_rules.h"
#include "core/state/provider_container.h"
#include "features/staff/face/discount_policy_sheet.h"
#include "features/staff/face/pin_sheets.h"
#include "features/staff/flow/staff_actions.h"
#include "features/staff/state/outdated_devices.h"
#include "features/staff/state/staff_members.h"
#include "features/staff/view/add_member_sheet.h"
#include "ui/body_swap.h"
#include "ui/catalogue.h"
#include "ui/controls/confirm_dialog.h"
#include "ui/controls/notices.h"
#include "ui/controls/section_card.h"
#include "ui/controls/sliver_page.h"
#include "ui/controls/state_views.h"
#include "ui/provider_subscriber.h"
#include "ui/staff/staff_widgets.h"
#include "ui/styled_label.h"
#include "ui/theme_scope.h"

#include <QApplication>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace tarlex::staff {

namespace {

constexpr auto kStaffScreenName = "StaffScreen";

// The card of a group: the tiles one under the other, a 1-pixel divider between neighbours.
class StaffGroupCard final : public QWidget {
public:
    // The margin of 1 keeps the tiles off the outline, and the spacing of 1 leaves the gap that
    // paintEvent() fills as a divider. Changing either means changing the arithmetic there.
    explicit StaffGroupCard(QWidget* parent)
        : QWidget(parent)
    {
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(1, 1, 1, 1);
        column->setSpacing(1);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const ui::TarlexPalette& p = ui::paletteOf(this);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        // Insetting by half a pixel centres the 1-pixel outline on whole pixels: at a width of 100
        // the path runs from 0.5 to 99.5 and the stroke covers pixels 0 and 99 exactly.
        shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
        painter.fillPath(shape, p.card);
        // The dividers are the gaps between the tiles, drawn in the border colour.
        painter.setRenderHint(QPainter::Antialiasing, false);
        // Direct children only, because the widgets inside a tile must not get dividers of their
        // own.
        const QList<QWidget*> tiles = findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
        for (QWidget* tile : tiles) {
            // Leaves out the line under the last tile. In a card 200 high with tiles at 1 to 98
            // and 100 to 198, the first gives 99 < 198 and a line at 99; the last gives 199 < 198,
            // which is false.
            if (tile->isVisible() && tile->geometry().bottom() + 1 < height() - 2) {
                painter.fillRect(QRect(1, tile->geometry().bottom() + 1, width() - 2, 1), p.border);
            }
        }
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(p.border, 1));
        painter.drawPath(shape);
    }
};

} // namespace

// The layout has to exist before rebuild(), which adds the page to it. The subscriber is a child
// of the screen and goes away with it. The first page is built by the explicit call at the end,
// without waiting for a change.
StaffScreen::StaffScreen(state::ProviderContainer& container, QWidget* parent)
    : QWidget(parent)
    , m_container(container)
{
    setObjectName(QStringLiteral("staff-screen"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_subscriber = new ui::ProviderSubscriber(
        container, [this] { refresh(); }, this);
    m_subscriber->watch(app_state::sessionProvider);
    m_subscriber->watch(staffMembersProvider);
    m_subscriber->watch(app_state::localePreferenceProvider);
    rebuild();
}

// Read afresh on each call, so permissions follow the current session. A flow that needs the same
// answer later keeps its own copy.
StaffScreen::Actor StaffScreen::actor() const
{
    const app_state::AppSession session = m_container.read(app_state::sessionProvider);
    Actor actor;
    // Nobody signed in gives empty texts, for which every staff rule answers no.
    if (session.user) {
        actor.userId = session.user->userId;
        actor.role = session.user->role;
    }
    actor.appMode = session.appMode.value_or(QString());
    return actor;
}

// Gives an empty list while loading or after an error too. Code that must tell these cases apart,
// such as shape() and body(), reads the provider itself.
std::vector<MemberRow> StaffScreen::members() const
{
    const state::AsyncValue<std::vector<MemberRow>> list = m_container.read(staffMembersProvider);
    return list.hasValue() ? list.value() : std::vector<MemberRow> {};
}

MemberTile* StaffScreen::tileFor(const QString& userId) const
{
    if (!m_page) {
        return nullptr;
    }
    return m_page->findChild<MemberTile*>(QStringLiteral("member-") + userId);
}

// Sums up everything whose change needs a whole new page: the actor, the app mode, the locale, the
// load state, and the members' order and active flags. Members a (active) and b (inactive) end the
// key with "a+b-". Renaming a leaves the key as it is, so one tile is swapped; deactivating a
// gives "a-b-" and a rebuild, since the tile moves to the other group.
QString StaffScreen::shape() const
{
    const Actor who = actor();
    const state::AsyncValue<std::vector<MemberRow>> list = m_container.read(staffMembersProvider);
    QString key = who.userId + u'/' + who.role + u'/' + who.appMode + u'/' + ui::catalogueOf(this).localeName() + u'/';
    // A value is looked for first, so a list that is still held keeps being shown even if an error
    // is reported along with it.
    if (!list.hasValue())
        return key + (list.hasError() ? QStringLiteral("error") : QStringLiteral("loading"));
    if (list.value().empty())
        return key + QStringLiteral("empty");
    for (const MemberRow& member : list.value())
        key += member.userId + (member.isActive ? u'+' : u'-');
    return key;
}

void StaffScreen::refresh()
{
    // The order of the tests matters: refreshTiles() compares rows by position, which only makes
    // sense once the shapes match. If it gives up halfway, the rebuild replaces the tiles it had
    // already swapped as well.
    if (!m_page || shape() != m_shape || !refreshTiles())
        rebuild();
}

// Replaces only the tiles whose rows differ from m_shown and returns false when the page can't be
// patched. While loading or after an error both lists are empty, so it returns true and leaves the
// page alone.
bool StaffScreen::refreshTiles()
{
    const std::vector<MemberRow> now = members();
    if (now.size() != m_shown.size())
        return false;
    const Actor who = actor();
    for (size_t i = 0; i < now.size(); ++i) {
        if (now[i] == m_shown[i])
            continue;
        // Looked up before the new tile is made, because both carry the same object name.
        MemberTile* old = tileFor(now[i].userId);
        QLayout* holder = old && old->parentWidget() ? old->parentWidget()->layout() : nullptr;
        if (!holder)
            return false;
        // The control of the old tile that had the keys hands them to its like in the new one.
        QWidget* focus = QApplication::focusWidget();
        const bool focused = focus && (focus == old || old->isAncestorOf(focus));
        const QString focusName = focused ? focus->objectName() : QString();
        // Several controls in a tile may share a name, so the position among them is kept too. If
        // the tile itself had the focus, it is not among its own children and the index is -1,
        // which sends the focus to the new tile.
        const qsizetype focusAt = focused ? old->findChildren<QWidget*>(focusName).indexOf(focus) : -1;
        MemberTile* fresh = tile(now[i], who, m_compact, old->parentWidget());
        // replaceWidget() hands back the layout item of the old tile, which the caller must
        // delete; the tile itself is not deleted by that and is retired next.
        delete holder->replaceWidget(old, fresh);
        ui::retireWidget(old, ui::Retire::nameless);
        // A widget created under a visible parent starts hidden, and the focus handed over below
        // takes effect at once only on a visible one.
        fresh->show();
        if (focused) {
            const QList<QWidget*> likes = fresh->findChildren<QWidget*>(focusName);
            // Falls back to the tile when the new one has no matching control, for example when a
            // permission-bound button is gone.
            QWidget* like = focusAt >= 0 && focusAt < likes.size() ? likes[focusAt] : fresh;
            like->setFocus(Qt::OtherFocusReason);
        }
        // Keeps m_shown equal to what the tiles display, so the next refresh doesn't swap this one
        // again.
        m_shown[i] = now[i];
    }
    return true;
}

// Stores the new shape and empties m_shown before making the page; body() fills m_shown again once
// there is a list to show. Everything is read anew, so nothing from the old page is carried over
// here.
void StaffScreen::rebuild()
{
    m_shape = shape();
    m_shown.clear();
    if (m_page) {
        ui::retireWidget(m_page, ui::Retire::nameless);
    }
    const AppLocalizations texts = ui::catalogueOf(this);
    const Actor who = actor();
    const state::AsyncValue<std::vector<MemberRow>> list = m_container.read(staffMembersProvider);
    ui::KSliverPage::Options options;
    options.title = texts.staffTitle();
    options.subtitle = texts.staffSubtitle();
    options.storageKey = QStringLiteral("staff");
    // Offered only above a list with members. For an empty list body() puts the same action in the
    // empty state, so it never appears twice, and while loading or after an error it is absent.
    if (canAddMembers(who.role) && list.hasValue() && !list.value().empty()) {
        options.primaryAction = ui::KPageAction {
            .label = texts.staffAdd(), .icon = staff_icons::add, .onPressed = [this] { startAdd(); }
        };
    }
    options.slivers = [this](QWidget& parent, const ui::KPageLayout& layout) {
        return std::vector<QWidget*> { body(parent, layout.compact()) };
    };
    auto* page = new ui::KSliverPage(std::move(options), this);
    m_page = page;
    layout()->addWidget(page);
    page->show();
}

QWidget* StaffScreen::body(QWidget& parent, bool compact)
{
    const AppLocalizations texts = ui::catalogueOf(&parent);
    const Actor who = actor();
    const state::AsyncValue<std::vector<MemberRow>> list = m_container.read(staffMembersProvider);
    if (!list.hasValue()) {
        if (list.hasError()) {
            // Retrying only invalidates the provider; the page changes when the watch on the
            // member list calls refresh().
            auto* error = new ui::ErrorView({}, {}, [this] { m_container.invalidate(staffMembersProvider); });
            error->setObjectName(QStringLiteral("staff-error"));
            return new ui::KSliverFill(error, &parent);
        }
        auto* loading = new ui::LoadingView();
        loading->setObjectName(QStringLiteral("staff-loading"));
        return new ui::KSliverFill(loading, &parent);
    }
    const std::vector<MemberRow>& all = list.value();
    // Kept in the list's own order, not in the order of the groups, because refreshTiles()
    // compares it index by index with members(). The compact flag is kept so that swapped tiles
    // get the same arrangement as their neighbours.
    m_shown = all;
    m_compact = compact;
    if (all.empty()) {
        ui::EmptyState::Options empty {
            .icon = staff_icons::empty, .title = texts.staffEmpty(), .message = texts.staffEmptyHint()
        };
        if (canAddMembers(who.role)) {
            empty.actionLabel = texts.staffAdd();
            empty.actionIcon = staff_icons::add;
            empty.onAction = [this] { startAdd(); };
        }
        auto* state = new ui::EmptyState(std::move(empty));
        state->setObjectName(QStringLiteral("staff-empty"));
        auto* card = new ui::SectionCard({}, state, &parent);
        card->setObjectName(QStringLiteral("staff-empty-card"));
        return card;
    }
    std::vector<MemberRow> active;
    std::vector<MemberRow> inactive;
    // Each group keeps the order the list came in.
    for (const MemberRow& member : all) {
        (member.isActive ? active : inactive).push_back(member);
    }
    auto* content = new QWidget(&parent);
    content->setObjectName(QStringLiteral("staff-list"));
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 8, 0, 24);
    column->setSpacing(0);
    if (!active.empty()) {
        column->addWidget(
            group(*content, texts.staffListTitle(), QStringLiteral("staff-active"), active, who, compact));
    }
    if (!inactive.empty()) {
        // The gap separates two groups, so it is left out when there are only inactive members.
        if (!active.empty()) {
            column->addSpacing(24);
        }
        column->addWidget(
            group(*content, texts.staffInactiveGroup(), QStringLiteral("staff-inactive"), inactive, who, compact));
    }
    column->addStretch(1);
    return content;
}

QWidget* StaffScreen::group(QWidget& parent, const QString& title, const QString& key,
    const std::vector<MemberRow>& members, const Actor& who, bool compact)
{
    const ui::TarlexTheme& theme = ui::themeOf(&parent);
    auto* box = new QWidget(&parent);
    box->setObjectName(key);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    QLabel* heading = ui::plainTextLabel(
        title, theme.text().labelMedium.withWeight(600).withColor(theme.palette().mutedForeground), box);
    heading->setObjectName(key + QStringLiteral("-title"));
    heading->setContentsMargins(
        layoutDirection() == Qt::RightToLeft ? 0 : 4, 0, layoutDirection() == Qt::RightToLeft ? 4 : 0, 0);
    column->addWidget(heading);
    column->addSpacing(8);
    auto* card = new StaffGroupCard(box);
    // The tiles must be direct children of the card and sit in its layout: refreshTiles() finds
    // the layout through the tile's parent, and the card draws its dividers by its direct
    // children.
    for (const MemberRow& member : members)
        card->layout()->addWidget(tile(member, who, compact, card));
    column->addWidget(card);
    return box;
}

// The one place where the staff rules become tile options, used both for a new page and for a
// swapped tile, so the two can't differ in what they permit. The callbacks hold a copy of the row
// as it was at this moment; a changed row gets a new tile with new callbacks.
MemberTile* StaffScreen::tile(const MemberRow& member, const Actor& who, bool compact, QWidget* parent)
{
    MemberTileOptions options;
    options.member = member;
    // Without the test for an empty id, a row with an empty user id would be marked as the actor's
    // own when nobody is signed in.
    options.isSelf = !who.userId.isEmpty() && member.userId == who.userId;
    options.canSetPin = canSetPinFor(who.userId, who.role, member.isActive, member.userId, member.roleKey);
    options.canManage
        = canManageMember(who.userId, who.role, who.appMode, member.userId, member.pinOnly, member.roleKey);
    if (options.canSetPin) {
        options.onSetPin = [this, member] { startSetPin(member); };
    }
    // Either permission is enough for the callback. The tile then uses canManage and canSetPin to
    // choose the entries, so an actor who may only set the PIN gets no deactivation.
    if (options.canManage || options.canSetPin) {
        options.onAction = [this, member](MemberAction action) { runAction(member, action); };
    }
    // Every active member's discount line is shown, whoever is looking; only the edit callback
    // depends on the actor's role.
    options.showDiscount = member.isActive;
    if (canEditDiscountPolicy(who.role, member.isActive)) {
        options.onDiscount = [this, member] { startDiscount(member); };
    }
    options.compact = compact;
    return new MemberTile(std::move(options), parent);
}

// A result may come in after the user has moved to another screen, and then the success message is
// dropped. Failures don't pass through here.
void StaffScreen::tell(const QString& message) const
{
    if (isVisible()) {
        ui::showNotice(this, message, ui::NoticeKind::success);
    }
}

void StaffScreen::startAdd()
{
    const Actor who = actor();
    // The sheet may answer after the screen is gone, so the callback holds a guarded pointer and
    // tests it first. A dismissed sheet gives no member and no message. The app mode is fixed at
    // opening, so the wording matches the mode in which the sheet was started.
    QPointer<StaffScreen> screen(this);
    const bool cloud = who.cloud();
    showAddMemberSheet(this, m_container, who.role, members(), [screen, cloud](std::optional<AddedMember> added) {
        if (!screen || !added) {
            return;
        }
        const AppLocalizations texts = ui::catalogueOf(screen);
        if (added->withoutPin) {
            screen->tell(cloud ? texts.staffAddedNoPinCloud(added->name) : texts.staffAddedNoPin(added->name));
        } else {
            screen->tell(cloud ? texts.staffAddedCloud(added->name) : texts.staffAdded(added->name));
        }
    });
}

void StaffScreen::startSetPin(const MemberRow& member)
{
    QPointer<StaffScreen> screen(this);
    const bool cloud = actor().cloud();
    // The name is copied because the reference may point into a callback owned by a tile, and that
    // tile can be replaced while the sheet is open. The other flows copy what they need for the
    // same reason.
    showSetPinSheet(this, m_container, member, [screen, cloud, name = member.name](bool saved) {
        if (!screen || !saved) {
            return;
        }
        const AppLocalizations texts = ui::catalogueOf(screen);
        screen->tell(cloud ? texts.staffPinSavedCloud(name) : texts.staffPinSaved(name));
    });
}

void StaffScreen::startDiscount(const MemberRow& member)
{
    QPointer<StaffScreen> screen(this);
    const bool cloud = actor().cloud();
    // An answer of false ends silently here, without telling a dismissal from anything else.
    showDiscountPolicySheet(this, m_container, member, [screen, cloud, name = member.name](bool saved) {
        if (!screen || !saved) {
            return;
        }
        const AppLocalizations texts = ui::catalogueOf(screen);
        screen->tell(cloud ? texts.staffDiscountSavedCloud(name) : texts.staffDiscountSaved(name));
    });
}

// Serves both the more menu and the tile's reactivate button. There is no default branch, so a
// compiler with switch warnings points out an action added to the enum but not handled here.
void StaffScreen::runAction(const MemberRow& member, MemberAction action)
{
    switch (action) {
    case MemberAction::removePin:
        startWithoutPin(member);
        return;
    case MemberAction::deactivate:
        startDeactivate(member);
        return;
    case MemberAction::reactivate:
        reactivate(member);
        return;
    }
}

// Writes at once, without asking, unlike deactivation and PIN removal. A failed result is shown as
// a notice and the row stays as it is.
void StaffScreen::reactivate(const MemberRow& member)
{
    QPointer<StaffScreen> screen(this);
    const std::shared_ptr<StaffActions> actions = m_container.read(staffActionsProvider);
    actions->setActive(member, true, [screen, name = member.name](const StaffResult& result) {
        if (!screen) {
            return;
        }
        if (!result.ok()) {
            showStaffOutcomeNotice(screen, result);
            return;
        }
        screen->tell(ui::catalogueOf(screen).staffReactivated(name));
    });
}

void StaffScreen::startDeactivate(const MemberRow& member)
{
    const AppLocalizations texts = ui::catalogueOf(this);
    const bool cloud = actor().cloud();
    QPointer<StaffScreen> screen(this);
    ui::showConfirmDialog(this,
        { .title = texts.staffDeactivateTitle(member.name),
            .confirmLabel = texts.staffDeactivate(),
            .message = cloud ? texts.staffDeactivateTextCloud(member.name) : texts.staffDeactivateText(member.name),
            .destructive = true,
            .challenge = true },
        [screen, member](bool confirmed) {
            if (!screen || !confirmed) {
                return;
            }
            // The actions are read only after the confirmation, so a cancelled dialog never
            // touches them. The whole row was captured by value for this later call.
            const std::shared_ptr<StaffActions> actions = screen->m_container.read(staffActionsProvider);
            actions->setActive(member, false, [screen, name = member.name](const StaffResult& result) {
                // Tested a second time because the screen can also disappear between the
                // confirmation and the result.
                if (!screen) {
                    return;
                }
                if (!result.ok()) {
                    showStaffOutcomeNotice(screen, result);
                    return;
                }
                screen->tell(ui::catalogueOf(screen).staffDeactivated(name));
            });
        });
}

// Goes through a check, a confirmation and the write, in that order. The check comes first so that
// a blocked change is explained right away, before the user is asked to confirm something that
// will not be done.
void StaffScreen::startWithoutPin(const MemberRow& member)
{
    const Actor who = actor();
    const bool self = member.userId == who.userId;
    const bool cloud = who.cloud();
    const WithoutPinCheck check = loadWithoutPinCheck(m_container, member.userId);
    const AppLocalizations texts = ui::catalogueOf(this);
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    if (const std::optional<QString> block = check.blockText(texts, rtl)) {
        showUpdateAppsFirst(this, *block);
        return;
    }
    QStringList paragraphs;
    // An owner removing their own PIN reads only the owner's warning; another owner's row gets the
    // ordinary question. For a manager the manager's warning is joined to that question in the
    // same paragraph, and a warning from the check follows as a second one after a blank line.
    if (member.roleKey == u"OWNER" && self) {
        paragraphs << texts.staffWithoutPinOwnerWarn();
    } else {
        QString first = texts.staffRemovePinConfirm(member.name);
        if (member.roleKey == u"MANAGER") {
            first += QLatin1Char(' ') + texts.staffWithoutPinManagerWarn();
        }
        paragraphs << first;
    }
    if (const std::optional<QString> warning = check.warning(texts, rtl)) {
        paragraphs << *warning;
    }
    QPointer<StaffScreen> screen(this);
    ui::showConfirmDialog(this,
        { .title = texts.staffRemovePinTitle(member.name),
            .confirmLabel = texts.staffRemovePin(),
            .message = paragraphs.join(QStringLiteral("\n\n")) },
        [screen, cloud, id = member.userId, name = member.name](bool confirmed) {
            if (!screen || !confirmed) {
                return;
            }
            const std::shared_ptr<StaffActions> actions = screen->m_container.read(staffActionsProvider);
            // The captured id names the member to change, while the captured name serves only the
            // success message.
            actions->setWithoutPin(id, [screen, cloud, name](const StaffResult& result) {
                if (!screen) {
                    return;
                }
                if (!result.ok()) {
                    showStaffOutcomeNotice(screen, result);
                    return;
                }
                const AppLocalizations texts = ui::catalogueOf(screen);
                screen->tell(cloud ? texts.staffPinRemovedCloud(name) : texts.staffPinRemoved(name));
            });
        });
}

// Registers a factory, so no screen exists until one is requested. Each request makes a new
// StaffScreen, owned by the parent widget it is given.
void registerStaffScreen(app_state::ScreenRegistry& registry)
{
    registry.add(QString::fromLatin1(kStaffScreenName),
        [](const app_state::ScreenRequest& request, QWidget& parent) -> QWidget* {
            return new StaffScreen(request.container, &parent);
        });
}

} // namespace tarlex::staff
