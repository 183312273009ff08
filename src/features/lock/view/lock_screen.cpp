/*
 * Lets a member pick their name and then sign in by PIN or tap. All state changes (a new view, a
 * tap, going back, a resize) end in rebuild(), which describes the wanted screen as a string and
 * replaces the body only if that string differs from the built one. Otherwise just the PIN panel
 * gets the new attempt state. The body is one of five: loading, error, nobody, wide or narrow.
 * Every way of signing in ends in enter(), with PINs passing through verify() first.
 */
#include "features/lock/view/lock_screen.h"

#include "features/lock/view/lock_clock.h"
#include "features/lock/view/pin_panel.h"
#include "ui/autofocus.h"
#include "ui/body_swap.h"
#include "ui/catalogue.h"
#include "ui/controls/pin_pad.h"
#include "ui/controls/state_views.h"
#include "ui/focus_by_name.h"
#include "ui/fonts.h"
#include "ui/responsive.h"
#include "ui/shell/brand_mark.h"
#include "ui/styled_label.h"
#include "ui/theme_scope.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace tarlex::lock {

namespace {

// A text button at least 48 high with an icon before its label.
QPushButton* textButton(char32_t icon, const QString& label, QWidget* parent)
{
    // The theme is read once here, so the icon and the style sheet keep these colours until the
    // button is built anew.
    const ui::TarlexTheme& theme = ui::themeOf(parent);
    const QColor color = theme.palette().primary;
    auto* button = new QPushButton(label, parent);
    button->setFlat(true);
    button->setMinimumHeight(48);
    button->setCursor(Qt::PointingHandCursor);
    button->setAccessibleName(label);
    button->setFont(theme.text().labelLarge.withWeight(600).font());
    QPixmap pixmap(40, 40);
    // 40 device pixels at a ratio of 2 make a 20 by 20 logical icon that stays sharp on dense
    // displays. It is why the drawing below uses a rectangle of 20.
    pixmap.setDevicePixelRatio(2);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setPen(color);
    painter.setFont(ui::iconFont(20));
    painter.drawText(QRect(0, 0, 20, 20), Qt::AlignCenter, ui::iconText(icon));
    // The painter lets go of the pixmap before the icon takes its copy.
    painter.end();
    button->setIcon(QIcon(pixmap));
    button->setIconSize(QSize(20, 20));
    button->setStyleSheet(
        QStringLiteral("QPushButton { color: %1; border: none; padding: 0 12px; background: transparent; }")
            .arg(color.name()));
    return button;
}

QScrollArea* scroller(QWidget* content, QWidget* parent)
{
    auto* scroll = new QScrollArea(parent);
    scroll->setFrameShape(QFrame::NoFrame);
    // The content follows the width of the viewport, so it wraps rather than being cut off by the
    // hidden horizontal bar; only the height scrolls.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(content);
    scroll->viewport()->setAutoFillBackground(false);
    // Must come after setWidget(), which turns the background filling of the content on. Left on,
    // it would cover what lies behind, such as the card colour of the side panel.
    content->setAutoFillBackground(false);
    return scroll;
}

// A filled panel at one side of the wide layout.
class SidePanel final : public QWidget {
public:
    explicit SidePanel(QWidget* parent)
        : QWidget(parent)
    {
        setObjectName(QStringLiteral("lock-side-panel"));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        // The colour is looked up at each paint, so nothing has to be stored or updated when the
        // palette changes.
        painter.fillRect(rect(), ui::paletteOf(this).card);
    }
};

} // namespace

// m_selected starts with the last member and reads m_view, because `view` has been moved from by
// then. For this m_view has to be declared before m_selected in the class. An id that is not in
// the list, or belongs to a member without a PIN, does no harm: selectedMember() ignores it.
LockScreen::LockScreen(state::ProviderContainer& container, LockActions actions, LockView view, QWidget* parent)
    : QWidget(parent)
    , m_container(container)
    , m_actions(std::move(actions))
    , m_view(std::move(view))
    , m_selected(m_view.lastUser)
{
    setObjectName(QStringLiteral("lock-screen"));
    // Built for the width it shows at: built at a new widget's width it would be built again,
    // the narrow body for the wide one, at its first layout, under a click already on its way.
    ui::startAtParentSize(*this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    rebuild();
}

void LockScreen::setView(LockView view)
{
    // The selection is kept: a new view does not change m_selected, even when it names another
    // last user.
    m_view = std::move(view);
    rebuild();
}

std::vector<MemberRow> LockScreen::usable() const
{
    std::vector<MemberRow> members;
    for (const MemberRow& member : m_view.list) {
        // The way of signing in is asked anew each time and not stored, so the answer fits the
        // rows of the current view.
        if (m_actions.signIn(member) != SignIn::none) {
            members.push_back(member);
        }
    }
    return members;
}

std::optional<MemberRow> LockScreen::selectedMember() const
{
    // m_selected is only a wish; the result must be a member in the current list who signs in with
    // a PIN. If the picked member vanishes or loses the PIN, the screen falls back to the list by
    // itself.
    const std::vector<MemberRow> members = usable();
    for (const MemberRow& member : members) {
        if (m_selected && member.userId == *m_selected && m_actions.signIn(member) == SignIn::pin) {
            return member;
        }
    }
    // A lone usable member with a PIN is chosen without being picked, so a store with one person
    // opens on the PIN pad. A lone member who signs in by tap is not chosen and still has to tap
    // the tile.
    if (members.size() == 1 && m_actions.signIn(members.front()) == SignIn::pin) {
        return members.front();
    }
    return std::nullopt;
}

int LockScreen::sidePanelWidth() const
{
    // rebuild() works out the same two widths for its comparison string. The two places must
    // agree, or the panel could change its width without a rebuild.
    return width() >= 1100 ? 460 : 400;
}

void LockScreen::tap(const MemberRow& member)
{
    const SignIn how = m_actions.signIn(member);
    if (how == SignIn::pin) {
        if (m_actions.clearHint) {
            // The hint belongs to the attempts made before this pick, so it is cleared before the
            // panel for the picked name appears.
            m_actions.clearHint();
        }
        // The id is copied before rebuild(), and `member` is not read afterwards: it is a
        // reference into the click handler of a tile that the rebuild may retire.
        m_selected = member.userId;
        rebuild();
        // The name that was chosen already builds nothing new: the tap took the keys onto the
        // name, and the PIN typed next belongs on the pad.
        if (m_panel != nullptr && m_panel->pad() != nullptr && m_panel->pad()->isVisible())
            m_panel->pad()->setFocus(Qt::OtherFocusReason);
    } else if (how == SignIn::tap) {
        enter(member);
    }
}

void LockScreen::unselect()
{
    // This leads back to the list when several members can sign in. With a single one who has a
    // PIN, selectedMember() picks that member again, so the narrow layout shows its back button
    // only for more than one.
    m_selected.reset();
    rebuild();
}

void LockScreen::enter(const MemberRow& member)
{
    if (m_actions.enter) {
        m_actions.enter(member);
    }
}

// Checks a PIN in steps that may each finish later: wait for the stored attempts, refuse during a
// pause, run the check, then sign in. Each branch here calls `answer` once, with true only after a
// right PIN on a screen that still exists.
void LockScreen::verify(const MemberRow& member, const QString& pin, std::function<void(bool)> answer)
{
    const std::optional<QString> hash = member.pinHash;
    QPointer<LockScreen> self(this);
    // Everything is captured by value, the actions too, because the callbacks may run after the
    // screen has been deleted. Members of the screen are reached through `self` alone, after
    // testing it.
    auto decide = [self, member, pin, hash, answer, actions = m_actions]() {
        if (!self || !hash) {
            answer(false);
            return;
        }
        // The pause is read when this step runs, not when the PIN was typed, so a wait for the
        // attempts to load does not use an old value. The PIN is refused without being checked, so
        // it does not count as another wrong attempt.
        if (self->m_view.pauseLeft >= 1) {
            answer(false);
            return;
        }
        actions.checkPin(member, pin, *hash, [self, member, answer, actions](bool right) {
            if (!right) {
                // A wrong PIN counts even when its screen has gone meanwhile, so that leaving
                // the screen never resets the pause ladder.
                if (actions.failed) {
                    actions.failed(member.userId);
                }
                answer(false);
                return;
            }
            // A right PIN that is confirmed after the screen has gone signs nobody in.
            if (!self) {
                answer(false);
                return;
            }
            if (actions.succeeded) {
                actions.succeeded(member.userId);
            }
            // `self` is not used after this, since signing in may take the screen away. `answer`
            // is a copy held by the callback and can still be called.
            self->enter(member);
            answer(true);
        });
    };
    // The action is optional; without it there is nothing to wait for and the decision is made at
    // once.
    if (m_actions.whenAttemptsLoaded) {
        m_actions.whenAttemptsLoaded(std::move(decide));
    } else {
        decide();
    }
}

void LockScreen::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Runs for every resize step, but most of them end at the string comparison. Going from 1200
    // to 1210 keeps the side panel at 460 and the grid at two columns, so nothing is built.
    rebuild();
}

void LockScreen::refreshAttempts()
{
    // There is no panel while no member is chosen, and on the loading, error and nobody bodies.
    if (m_panel) {
        m_panel->setAttempts(m_view.pauseLeft, m_view.hint);
    }
}

void LockScreen::rebuild()
{
    const std::optional<MemberRow> chosen = selectedMember();
    const bool wide = width() >= 720;
    const int side = width() >= 1100 ? 460 : 400;
    // The 64 is the two side margins of 32 in buildWide(), and 960 the widest its content gets. A
    // width of 1200 leaves 676 and two columns; three need 744, reached at 1268. The lower bound
    // keeps narrow windows from giving a negative width.
    const int gridWidth = std::max(0, std::min(960, width() - side - 64));
    const int columns = wide ? lockGridColumns(gridWidth) : 1;
    // What the built screen depends on (its language included); a change of the attempt state
    // alone only updates the panel, so a PIN being typed stays.
    QString shape = QStringLiteral("%1|%2|%3|%4|%5|%6|%7|%8")
                        .arg(ui::catalogueOf(this).localeName())
                        .arg(int(m_view.members))
                        .arg(wide)
                        .arg(wide ? side : 0)
                        .arg(columns)
                        .arg(chosen ? chosen->userId : QString(), m_view.storeName.value_or(QString()), m_view.appMode);
    // Each member adds what the tile shows: name, role and way of signing in. A renamed member or
    // a newly set PIN therefore changes the string and brings a new body. Anything new that a body
    // displays must be added to the string, or it stays out of date until something else changes.
    for (const MemberRow& member : m_view.list) {
        shape += u'|' + member.userId + u':' + member.name + u':' + member.roleKey + u':'
            + QString::number(int(m_actions.signIn(member)));
    }
    if (shape == m_builtShape && m_body) {
        refreshAttempts();
        return;
    }
    // Stored before the body is built, so another rebuild() for the same state finds a match once
    // the body is there.
    m_builtShape = shape;
    m_wide = wide;
    m_columns = columns;
    // A rebuild under the user's hand (the window's first sizes, the members read again) keeps
    // the keys on the name they were on.
    const ui::FocusByName focus(*this);
    // The focus was recorded above, while the old body still held it; retiring the body first
    // would lose the name to return to.
    if (m_body) {
        ui::retireWidget(m_body, ui::Retire::nameless);
    }
    // The panel belongs to the body just retired. makePanel() sets the pointer again if the new
    // body has one; otherwise refreshAttempts() must find null and not the old panel.
    m_panel = nullptr;
    switch (m_view.members) {
    case LockView::Members::loading:
        m_body = new ui::LoadingView({}, std::chrono::milliseconds(300), this);
        break;
    case LockView::Members::error:
        m_body = new ui::ErrorView({}, {}, m_actions.retryMembers, this);
        break;
    case LockView::Members::data:
        // "Nobody" means that no one can sign in here, not that the list is empty: with three
        // members who all lack a way in, this body is shown. As soon as one can, the others appear
        // beside them as disabled tiles.
        m_body = usable().empty() ? buildNobody(*this) : wide ? buildWide(*this) : buildNarrow(*this);
        break;
    }
    layout()->addWidget(m_body);
    // Placed now, not at the layout's next pass: a body built while the screen is being shown
    // (its first resize comes then) would otherwise keep its default size until the next turn
    // of the loop, and a click that came before it would meet the bare screen.
    layout()->activate();
    m_body->show();
    focus.restoreIn(*m_body);
    // With no name picked yet the keys start on the first name that can sign in, so a cashier
    // at a keyboard picks with the arrows and Return and then types the PIN.
    QWidget* now = QApplication::focusWidget();
    // Focus that is already inside the new body, such as one just restored, is left alone. With a
    // member chosen, the tiles do not take the keys either.
    if (!chosen && (!now || !m_body->isAncestorOf(now))) {
        // The tiles are children of one grid and come in the order they were made, which is the
        // order of the member list. Bodies without tiles make the loop do nothing.
        for (LockMemberTile* tile : m_body->findChildren<LockMemberTile*>()) {
            if (tile->isEnabled()) {
                ui::autofocusSoon(*tile);
                break;
            }
        }
    }
}

QWidget* LockScreen::languageButton(QWidget& parent)
{
    const AppLocalizations texts = ui::catalogueOf(&parent);
    auto* button = new QToolButton(&parent);
    button->setObjectName(QStringLiteral("lock-language"));
    button->setText(ui::iconText(0xE0FE));
    button->setFont(ui::iconFont(20));
    button->setToolTip(texts.commonLanguage());
    button->setAccessibleName(texts.commonLanguage());
    button->setAutoRaise(true);
    button->setMinimumSize(48, 48);
    connect(button, &QToolButton::clicked, this, [this] {
        // Tested at the click, so the button can be shown without an action and then does nothing.
        if (m_actions.chooseLanguage) {
            m_actions.chooseLanguage();
        }
    });
    return button;
}

QWidget* LockScreen::header(QWidget& parent, bool withLanguage)
{
    const ui::TarlexTheme& theme = ui::themeOf(&parent);
    const ui::TarlexPalette& p = theme.palette();
    const AppLocalizations texts = ui::catalogueOf(&parent);
    auto* box = new QWidget(&parent);
    box->setObjectName(QStringLiteral("lock-header"));
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(24, 16, 16, 8);
    row->setSpacing(12);
    row->addWidget(new shell::BrandMark(40, texts.commonAppNameShort(), box));
    auto* names = new QVBoxLayout;
    names->setSpacing(0);
    // A name of spaces only counts as missing. The app name then becomes the title and the second
    // line is left out, so it does not appear twice.
    const QString store = m_view.storeName.value_or(QString()).trimmed();
    QLabel* title = ui::plainTextLabel(store.isEmpty() ? texts.commonAppNameShort() : store,
        theme.text().titleMedium.withWeight(600).withColor(p.foreground), box);
    title->setObjectName(QStringLiteral("lock-store-name"));
    names->addWidget(title);
    if (!store.isEmpty()) {
        names->addWidget(
            ui::plainTextLabel(texts.commonAppNameShort(), theme.text().labelSmall.withColor(p.mutedForeground), box));
    }
    row->addLayout(names, 1);
    if (withLanguage) {
        row->addWidget(languageButton(*box));
    }
    return box;
}

QWidget* LockScreen::forgotButton(QWidget& parent)
{
    QPushButton* button = textButton(0xE4A3, ui::catalogueOf(&parent).lockForgot(), &parent);
    button->setObjectName(QStringLiteral("lock-forgot"));
    connect(button, &QPushButton::clicked, this, [this] {
        if (!m_actions.forgot) {
            return;
        }
        // The sheet can answer long after the click, when this screen may be gone; the member is
        // then dropped.
        QPointer<LockScreen> self(this);
        m_actions.forgot([self](const MemberRow& member) {
            if (self) {
                // Goes straight to enter(), not through verify(): the sheet hands over a member
                // who is ready to sign in.
                self->enter(member);
            }
        });
    });
    return button;
}

QWidget* LockScreen::pickHint(QWidget& parent)
{
    const ui::TarlexTheme& theme = ui::themeOf(&parent);
    const ui::TarlexPalette& p = theme.palette();
    auto* box = new QWidget(&parent);
    box->setObjectName(QStringLiteral("lock-pick-hint"));
    auto* column = new QVBoxLayout(box);
    column->setSpacing(16);
    QLabel* disc = ui::plainTextLabel(ui::iconText(0xE531), theme.text().bodyMedium.withColor(p.mutedForeground), box);
    disc->setFont(ui::iconFont(32));
    // A square of 72 with a corner radius of 36, half its side, is drawn as a circle. Change the
    // two together.
    disc->setFixedSize(72, 72);
    disc->setAlignment(Qt::AlignCenter);
    disc->setStyleSheet(QStringLiteral("background: %1; border-radius: 36px;").arg(p.muted.name()));
    column->addWidget(disc, 0, Qt::AlignHCenter);
    QLabel* text = ui::plainTextLabel(
        ui::catalogueOf(&parent).lockPickFirst(), theme.text().bodyMedium.withColor(p.mutedForeground), box);
    text->setWordWrap(true);
    text->setAlignment(Qt::AlignCenter);
    // A wrapped label would otherwise pick a narrow width of its own and lose lines; it takes
    // its one-line width up to 280, wraps only beyond that and is as high as its lines.
    const int width = std::min(280, text->fontMetrics().horizontalAdvance(text->text()) + 2);
    // A text 200 wide gets 202 and stays on one line, the 2 leaving room for rounding. One 400
    // wide gets 280, and heightForWidth() gives the height of its wrapped lines.
    text->setFixedSize(width, text->heightForWidth(width));
    column->addWidget(text, 0, Qt::AlignHCenter);
    return box;
}

PinPanel* LockScreen::makePanel(QWidget& parent, const MemberRow& member)
{
    // The panel hands each PIN back with a guard of its own, as its callback may be kept longer
    // than the screen. The member is copied into it, so the panel does not depend on m_view, which
    // setView() replaces.
    QPointer<LockScreen> self(this);
    auto* panel = new PinPanel({ .member = member,
                                   .verify =
                                       [self, member](const QString& pin, std::function<void(bool)> answer) {
                                           if (!self) {
                                               answer(false);
                                               return;
                                           }
                                           self->verify(member, pin, std::move(answer));
                                       },
                                   .clearHint = m_actions.clearHint },
        m_view.pauseLeft, m_view.hint, &parent);
    // Remembered so that refreshAttempts() and tap() can reach the panel without a rebuild. The
    // parent widget owns it.
    m_panel = panel;
    return panel;
}

QWidget* LockScreen::memberGrid(QWidget& parent, int width, bool marked)
{
    auto* grid = new QWidget(&parent);
    grid->setObjectName(QStringLiteral("lock-members"));
    auto* layout = new QGridLayout(grid);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    // No more columns than members: empty columns would take the room the names need.
    const int columns = marked ? std::max(1, std::min(lockGridColumns(width), int(m_view.list.size()))) : 1;
    // `marked` is true for the wide layout, where list and PIN pad are seen together and the
    // chosen tile has to stand out. The narrow layout passes false and gets one unmarked column
    // whatever the width. With room for three columns but two members, the grid has two.
    const std::optional<MemberRow> chosen = selectedMember();
    int i = 0;
    for (const MemberRow& member : m_view.list) {
        auto* tile = new LockMemberTile(
            member, m_actions.signIn(member), marked && chosen && chosen->userId == member.userId, grid);
        // The member is captured by value, because the list it comes from is replaced with the
        // next view while the tile may still be there.
        connect(tile, &QAbstractButton::clicked, this, [this, member] { tap(member); });
        // Filled row by row: with three columns the fifth tile (i = 4) lands in row 1, column 1.
        // `columns` is at least 1, so the division holds even for an empty list.
        layout->addWidget(tile, i / columns, i % columns);
        ++i;
    }
    for (int c = 0; c < columns; ++c) {
        // Equal stretch makes the columns share the width evenly, whatever the length of the
        // names.
        layout->setColumnStretch(c, 1);
    }
    return grid;
}

QWidget* LockScreen::buildWide(QWidget& parent)
{
    const ui::TarlexTheme& theme = ui::themeOf(&parent);
    const AppLocalizations texts = ui::catalogueOf(&parent);
    auto* body = new QWidget(&parent);
    auto* row = new QHBoxLayout(body);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);

    auto* left = new QWidget(body);
    auto* leftColumn = new QVBoxLayout(left);
    leftColumn->setContentsMargins(0, 0, 0, 0);
    leftColumn->addWidget(header(*left, true));
    auto* content = new QWidget(left);
    auto* outer = new QVBoxLayout(content);
    outer->setContentsMargins(32, 0, 32, 48);
    // This stretch and the one after `inner` centre the content vertically while there is room to
    // spare; in a low window they shrink to nothing and the content scrolls.
    outer->addStretch(1);
    auto* inner = new QWidget(content);
    inner->setMaximumWidth(960);
    auto* column = new QVBoxLayout(inner);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    column->addWidget(new LockClock(m_container, m_view.timeZone, true, inner), 0, Qt::AlignLeading);
    column->addWidget(ui::plainTextLabel(
        texts.lockChooseName(), theme.text().titleLarge.withColor(theme.palette().foreground), inner));
    // Measured from the screen itself, since the new body has not been laid out and has no useful
    // width yet. The sum must match the one in rebuild(), which decides when the column count
    // calls for a new body.
    const int gridWidth = std::max(0, std::min(960, width() - sidePanelWidth() - 64));
    column->addWidget(memberGrid(*inner, gridWidth, true));
    column->addWidget(forgotButton(*inner), 0, Qt::AlignLeading);
    if (m_view.appMode == u"demo") {
        column->addWidget(makeDemoPinsCard(m_container, inner));
    }
    outer->addWidget(inner, 0, Qt::AlignLeading);
    outer->addStretch(1);
    // Only the content scrolls; the header sits outside the scroll area and stays in view with its
    // language button.
    leftColumn->addWidget(scroller(content, left), 1);
    row->addWidget(left, 1);

    auto* side = new SidePanel(body);
    side->setFixedWidth(sidePanelWidth());
    auto* sideColumn = new QVBoxLayout(side);
    sideColumn->setContentsMargins(24, 24, 24, 24);
    auto* sideContent = new QWidget(side);
    auto* centred = new QVBoxLayout(sideContent);
    centred->addStretch(1);
    // The side panel is there in both cases, so picking a name does not shift the list: it holds
    // the PIN panel for a chosen member and the hint otherwise.
    if (const std::optional<MemberRow> chosen = selectedMember()) {
        centred->addWidget(makePanel(*sideContent, *chosen), 0, Qt::AlignHCenter);
    } else {
        centred->addWidget(pickHint(*sideContent), 0, Qt::AlignHCenter);
    }
    centred->addStretch(1);
    sideColumn->addWidget(scroller(sideContent, side));
    row->addWidget(side);
    return body;
}

QWidget* LockScreen::buildNarrow(QWidget& parent)
{
    const ui::TarlexTheme& theme = ui::themeOf(&parent);
    const AppLocalizations texts = ui::catalogueOf(&parent);
    auto* body = new QWidget(&parent);
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    const std::optional<MemberRow> chosen = selectedMember();
    // Too narrow for list and pad side by side, so there are two pages: the list until a member is
    // chosen, then the PIN panel alone.
    if (!chosen) {
        auto* content = new QWidget(body);
        auto* list = new QVBoxLayout(content);
        list->setContentsMargins(0, 0, 0, 24);
        list->setSpacing(12);
        list->addWidget(header(*content, true));
        auto* padded = new QVBoxLayout;
        padded->setContentsMargins(16, 0, 16, 0);
        padded->setSpacing(12);
        padded->addWidget(new LockClock(m_container, m_view.timeZone, false, content), 0, Qt::AlignLeading);
        padded->addWidget(ui::plainTextLabel(
            texts.lockChooseName(), theme.text().titleLarge.withColor(theme.palette().foreground), content));
        // The 32 is the two margins of 16. With `marked` false the width does not affect the
        // columns.
        padded->addWidget(memberGrid(*content, width() - 32, false));
        padded->addWidget(forgotButton(*content), 0, Qt::AlignHCenter);
        if (m_view.appMode == u"demo") {
            padded->addWidget(makeDemoPinsCard(m_container, content));
        }
        list->addLayout(padded);
        list->addStretch(1);
        column->addWidget(scroller(content, body));
        return body;
    }
    auto* top = new QHBoxLayout;
    top->setContentsMargins(8, 8, 8, 0);
    // Left out for a single usable member: unselecting would choose the same one again, and the
    // button would seem dead.
    if (usable().size() > 1) {
        // The arrow has to point back in reading direction, so right-to-left layouts use another
        // glyph.
        const bool rtl = layoutDirection() == Qt::RightToLeft;
        QPushButton* back = textButton(rtl ? 0xE049 : 0xE048, texts.lockOtherUser(), body);
        back->setObjectName(QStringLiteral("lock-back"));
        connect(back, &QPushButton::clicked, this, &LockScreen::unselect);
        top->addWidget(back);
    }
    top->addStretch(1);
    // This page has no header, so it brings its own language button.
    top->addWidget(languageButton(*body));
    column->addLayout(top);
    auto* content = new QWidget(body);
    auto* centred = new QVBoxLayout(content);
    centred->setContentsMargins(16, 0, 16, 16);
    centred->addStretch(1);
    centred->addWidget(makePanel(*content, *chosen), 0, Qt::AlignHCenter);
    centred->addWidget(forgotButton(*content), 0, Qt::AlignHCenter);
    centred->addStretch(1);
    column->addWidget(scroller(content, body), 1);
    return body;
}

QWidget* LockScreen::buildNobody(QWidget& parent)
{
    const AppLocalizations texts = ui::catalogueOf(&parent);
    auto* body = new QWidget(&parent);
    body->setObjectName(QStringLiteral("lock-nobody"));
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(header(*body, true));
    auto* content = new QWidget(body);
    auto* centred = new QVBoxLayout(content);
    centred->addStretch(1);
    // In cloud mode a sync may still bring the members, so a message, a sync button and the
    // forgotten PIN button are offered. Other modes show the title alone.
    const bool cloud = m_view.appMode == u"cloud";
    ui::EmptyState::Options empty { .icon = 0xE46E, .title = texts.lockNobodyTitle() };
    if (cloud) {
        empty.message = texts.lockNobodyHint();
        empty.actionLabel = texts.lockSyncNow();
        empty.actionIcon = 0xE145;
        // Passed on as it is; in LockRoute it looks up the sync service when pressed and does
        // nothing if there is none.
        empty.onAction = m_actions.syncNow;
    }
    centred->addWidget(new ui::EmptyState(empty, content));
    if (cloud) {
        centred->addWidget(forgotButton(*content), 0, Qt::AlignHCenter);
    }
    centred->addStretch(1);
    column->addWidget(scroller(content, body), 1);
    return body;
}

} // namespace tarlex::lock
