/*
 * Gives settings widgets accessible interfaces that take their names and actions from the widgets
 * themselves. The constructors of SettingsTile and InfoRow call the install function; Qt then
 * offers objects to the factory, where the first cast that succeeds picks the interface. The
 * interfaces keep no copy of texts or selection but ask the widget at each call, so they report
 * its present state.
 */
#include "ui/settings/settings_accessible.h"

#include "ui/settings/choice_list.h"
#include "ui/settings/info_row.h"
#include "ui/settings/settings_group.h"

#include <QAccessible>
#include <QAccessibleWidget>

namespace tarlex::ui {

namespace settings_accessible_detail {

class TileAccessible final : public QAccessibleWidget {
public:
    // The role is settled here once, which fits a tile whose callback is set only at construction.
    explicit TileAccessible(SettingsTile* tile)
        : QAccessibleWidget(tile, tile->tappable() ? QAccessible::Button : QAccessible::StaticText)
    {
    }
    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name) {
            return static_cast<SettingsTile*>(widget())->spokenText();
        }
        return QAccessibleWidget::text(t);
    }
    QStringList actionNames() const override
    {
        // A tile without a callback offers no action, in keeping with its plain text role.
        return static_cast<SettingsTile*>(widget())->tappable() ? QStringList { pressAction() } : QStringList {};
    }
    void doAction(const QString& name) override
    {
        if (name == pressAction()) {
            static_cast<SettingsTile*>(widget())->tap();
        }
    }
};

class InfoRowAccessible final : public QAccessibleWidget {
public:
    explicit InfoRowAccessible(InfoRow* row)
        : QAccessibleWidget(row, QAccessible::StaticText)
    {
    }
    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name) {
            const auto* row = static_cast<InfoRow*>(widget());
            // Label "Version" and value "1.2" are read as "Version: 1.2".
            return row->label() + QStringLiteral(": ") + row->value();
        }
        return QAccessibleWidget::text(t);
    }
};

class ChoiceRowAccessible final : public QAccessibleWidget {
public:
    explicit ChoiceRowAccessible(ChoiceRow* row)
        : QAccessibleWidget(row, QAccessible::Button)
    {
    }
    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name) {
            return static_cast<ChoiceRow*>(widget())->label();
        }
        return QAccessibleWidget::text(t);
    }
    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        // The role stays a button, so these two flags are what tells that the row can be chosen
        // and whether it is.
        s.checkable = true;
        s.checked = static_cast<ChoiceRow*>(widget())->selected();
        return s;
    }
    QStringList actionNames() const override { return { pressAction() }; }
    void doAction(const QString& name) override
    {
        if (name == pressAction()) {
            static_cast<ChoiceRow*>(widget())->tap();
        }
    }
};

// The class name is not needed, as the casts test the object's real type. Returning null leaves
// other objects to Qt's remaining factories.
QAccessibleInterface* settingsAccessibleFactory(const QString&, QObject* object)
{
    if (auto* tile = qobject_cast<SettingsTile*>(object)) {
        return new TileAccessible(tile);
    }
    if (auto* row = qobject_cast<InfoRow*>(object)) {
        return new InfoRowAccessible(row);
    }
    if (auto* choice = qobject_cast<ChoiceRow*>(object)) {
        return new ChoiceRowAccessible(choice);
    }
    return nullptr;
}

} // namespace settings_accessible_detail

void installSettingsAccessibility()
{
    // The initialiser of a local static runs on the first call only, so every constructor can call
    // this freely.
    static const bool installed = [] {
        QAccessible::installFactory(settings_accessible_detail::settingsAccessibleFactory);
        return true;
    }();
    (void)installed;
}

} // namespace tarlex::ui
