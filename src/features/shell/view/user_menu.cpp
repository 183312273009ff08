/*
 * Builds the header button with the member's avatar and, on every click, a new popup menu under
 * it. The button and the menu read the same stored options, which are set once in the constructor,
 * so a changed name, language, theme or update version needs a new button. The update dot is no
 * part of the row layout: it is placed by hand over the avatar after the layout has run. Picking a
 * menu row runs the matching callback from the options, and an empty callback does nothing.
 */
#include "features/shell/view/user_menu.h"

#include "l10n/app_locale.h"
#include "l10n/labels.h"
#include "l10n/locale_rules.h"
#include "ui/catalogue.h"
#include "ui/controls/avatar.h"
#include "ui/fonts.h"
#include "ui/menu_place.h"
#include "ui/responsive.h"
#include "ui/theme_scope.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QVBoxLayout>
#include <QWidgetAction>

#include <algorithm>

namespace tarlex::shell {

namespace {

// The dot on the avatar while an update is available.
class UpdateDot final : public QWidget {
public:
    explicit UpdateDot(QWidget* parent)
        : QWidget(parent)
    {
        setObjectName(QStringLiteral("user-menu-update-dot"));
        setFixedSize(10, 10);
        // The dot lies over the button, so mouse events pass through it to what is beneath.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(ui::paletteOf(this).info);
        painter.drawEllipse(rect());
    }
};

char32_t themeIcon(ThemeModeChoice mode)
{
    // Dark and light have icons of their own; any other mode, system included, gets the last one.
    return mode == ThemeModeChoice::dark ? 0xE11E : mode == ThemeModeChoice::light ? 0xE178 : 0xE11D;
}

} // namespace

ShellUserMenu::ShellUserMenu(Options options, QWidget* parent)
    : QToolButton(parent)
    , m_options(std::move(options))
{
    setObjectName(QStringLiteral("shell-user-menu"));
    const ui::TarlexTheme& theme = ui::themeOf(parent);
    const AppLocalizations texts = ui::catalogueOf(parent);
    setToolTip(texts.shellUserMenu());
    setAccessibleName(texts.shellUserMenu());
    setAutoRaise(true);
    setMinimumSize(44, 44);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(4, 4, 4, 4);
    row->setSpacing(8);
    auto* avatar = new ui::KAvatar(m_options.memberName, 32, false, std::nullopt, this);
    avatar->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(avatar);

    // The form factor is read once, here. Resizing the window later neither adds nor removes the
    // name and the chevron on this button.
    if (ui::windowFormFactor(parent) == ui::FormFactor::expanded) {
        auto* name = new QLabel(this);
        name->setTextFormat(Qt::PlainText);
        name->setFont(theme.text().bodyMedium.withWeight(500).font());
        // The cut is measured with the label's own font, so the font has to be set before this
        // line. Names wider than 160 pixels end in an ellipsis.
        name->setText(QFontMetrics(name->font()).elidedText(m_options.memberName, Qt::ElideRight, 160));
        name->setAttribute(Qt::WA_TransparentForMouseEvents);
        row->addWidget(name);
        auto* chevron = new QLabel(ui::iconText(0xE06D), this);
        chevron->setFont(ui::iconFont(16));
        chevron->setAttribute(Qt::WA_TransparentForMouseEvents);
        row->addWidget(chevron);
    }
    // A tool button's own size hint knows nothing of the row inside it, so the size is taken from
    // the row and fixed. With an avatar 32 wide and margins of 4 on both sides the row asks for
    // 40, and the minimum of 44 wins.
    setFixedSize(row->sizeHint().expandedTo(QSize(44, 44)));
    if (m_options.updateVersion) {
        // Runs the layout now, because the button is not shown yet and the avatar's geometry, read
        // below, would not be set.
        row->activate();
        auto* dot = new UpdateDot(this);
        const QRect at = avatar->geometry();
        const bool rtl = (parent ? parent->layoutDirection() : layoutDirection()) == Qt::RightToLeft;
        // The dot sits on the avatar's top corner at the end side. QRect::right() is the last
        // pixel inside, hence the + 1: for an avatar spanning x 4 to 35 the dot of 10 starts at 26
        // and also ends at 35.
        dot->move(rtl ? at.left() : at.right() + 1 - dot->width(), at.top());
        dot->raise();
    }
    connect(this, &QToolButton::clicked, this, [this] {
        QMenu* menu = buildMenu();
        // Set here and not in buildMenu(), so that a menu built without a click stays until its
        // caller or this button, its parent, deletes it.
        menu->setAttribute(Qt::WA_DeleteOnClose);
        // Under the button, its end edge on the button's end edge, and never past the window.
        ui::popupInside(*menu, *this, {}, ui::MenuEdge::end);
    });
}

QMenu* ShellUserMenu::buildMenu()
{
    const ui::TarlexTheme& theme = ui::themeOf(this);
    const ui::TarlexPalette& p = theme.palette();
    const AppLocalizations texts = ui::catalogueOf(this);
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("shell-user-menu-popup"));
    // A least width and no cap: Qt lays the entries out at their own width whatever the
    // menu's, so a cap cut their start side (right to left, the avatar and the icons).
    menu->setMinimumWidth(260);

    // Adds one row and returns its action, for callers that style it further. The key becomes the
    // object name by which the row can be found.
    const auto addRow = [&](const char* key, char32_t icon, const QString& label, const QString& detail,
                            const std::function<void()>& run, const QColor& iconColor) {
        // QMenu shows the text after a tab in its shortcut column, which puts the detail at the
        // far end of the row.
        QAction* action = menu->addAction(
            ui::glyphIcon(icon, iconColor), detail.isEmpty() ? label : label + QStringLiteral("\t") + detail);
        action->setObjectName(QString::fromLatin1(key));
        // The callback is copied into the handler, since the reference it came by is gone by the
        // time the row is picked.
        connect(action, &QAction::triggered, this, [run] {
            if (run) {
                run();
            }
        });
        return action;
    };
    const auto add
        = [&](const char* key, char32_t icon, const QString& label, const QString& detail,
              const std::function<void()>& run) { addRow(key, icon, label, detail, run, p.mutedForeground); };

    auto* head = new QWidget(menu);
    auto* row = new QHBoxLayout(head);
    row->setContentsMargins(12, 8, 12, 8);
    row->setSpacing(12);
    row->addWidget(new ui::KAvatar(m_options.memberName, 40, false, std::nullopt, head));
    auto* column = new QVBoxLayout;
    column->setSpacing(0);
    // The head is a disabled action (nothing to pick there), which would grey its texts out as if
    // the member were not signed in: they keep their colours in every state.
    const auto keepColour = [](QLabel& label, const QColor& colour) {
        QPalette palette = label.palette();
        for (const QPalette::ColorGroup group : { QPalette::Active, QPalette::Inactive, QPalette::Disabled })
            palette.setColor(group, QPalette::WindowText, colour);
        label.setPalette(palette);
    };
    auto* name = new QLabel(m_options.memberName, head);
    name->setObjectName(QStringLiteral("menu-member-name"));
    name->setTextFormat(Qt::PlainText);
    name->setFont(theme.text().titleSmall.font());
    keepColour(*name, p.foreground);
    column->addWidget(name);
    auto* role = new QLabel(storeRoleLabel(texts, m_options.roleKey), head);
    role->setTextFormat(Qt::PlainText);
    role->setFont(theme.text().bodySmall.font());
    keepColour(*role, p.mutedForeground);
    column->addWidget(role);
    row->addLayout(column, 1);
    auto* header = new QWidgetAction(menu);
    header->setDefaultWidget(head);
    header->setEnabled(false);
    menu->addAction(header);
    if (m_options.accountAvailable) {
        add("menu-account", 0xE468, texts.accountTitle(), QString(), m_options.openAccount);
    }
    // The optional being set decides, not its text: an offer without a version name still brings
    // the row here and the dot on the avatar.
    if (m_options.updateVersion) {
        QAction* update = addRow("menu-update", 0xE07B, texts.shellUpdateAvailable(*m_options.updateVersion), QString(),
            m_options.openUpdate, p.infoForeground);
        QFont bold = theme.text().bodyMedium.withWeight(600).font();
        update->setFont(bold);
    }
    menu->addSeparator();

    // The current choice is the row's detail; the theme row below does the same and takes its icon
    // from the mode too.
    add("menu-language", 0xE0FE, texts.commonLanguage(), localeNativeName(AppLocale::fromTag(m_options.languageTag)),
        m_options.chooseLanguage);
    add("menu-theme", themeIcon(m_options.themeMode), texts.shellTheme(), themeModeLabel(texts, m_options.themeMode),
        m_options.chooseTheme);
    menu->addSeparator();
    add("menu-switch-user", 0xE46E, texts.shellSwitchUser(), QString(), m_options.switchUser);
    add("menu-lock", 0xE10B, texts.shellLock(), QString(), m_options.lock);
    return menu;
}

} // namespace tarlex::shell
