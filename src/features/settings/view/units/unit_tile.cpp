/*
 * Draws one unit row and the header that folds the other units away, both as plain views that
 * report input through signals and change nothing themselves. Everything they show is fixed in the
 * constructor from the values passed in, so a new state means building new widgets. A press on a
 * tile's switch or rename button, or a tap on the header, goes out as a signal, and the receiver
 * decides what happens and rebuilds.
 */
#include "features/settings/view/units/unit_tile.h"

#include "features/settings/view/settings_icons.h"
#include "l10n/labels.h"
#include "ui/catalogue.h"
#include "ui/controls/switch.h"
#include "ui/focus_ring.h"
#include "ui/fonts.h"
#include "ui/staff/staff_widgets.h"
#include "ui/styled_label.h"
#include "ui/tarlex_theme.h"
#include "ui/theme_scope.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QToolButton>
#include <QVBoxLayout>

namespace tarlex::store_settings {

// Lays out a line with the names and badges on the left and the buttons on the right, then an
// optional note beneath it. The key from `shown` ends up in the object names, so the row and its
// controls can be found by unit.
UnitTile::UnitTile(const UnitText& texts, const UnitTileShown& shown, QWidget* parent)
    : QWidget(parent)
{
    const QString& key = shown.key;
    const AppLocalizations t = ui::catalogueOf(parent);
    const ui::TarlexTheme& theme = ui::themeOf(parent);
    const UnitDef def = texts.def(key);
    const bool custom = def.kind == UnitKind::custom;
    setObjectName(QStringLiteral("unit-") + key);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 4, 0, 4);
    column->setSpacing(2);
    auto* line = new QHBoxLayout;
    column->addLayout(line);
    auto* names = new QVBoxLayout;
    names->setSpacing(2);
    QString title = texts.label(t, key);
    const QString shortLabel = texts.shortName(t, key);
    auto* titleLine = new QHBoxLayout;
    titleLine->setSpacing(6);
    QLabel* name = ui::plainTextLabel(title, theme.text().bodyLarge.withWeight(QFont::DemiBold), this);
    titleLine->addWidget(name);
    // A built-in unit shows its short name when that differs from the title, so the same word is
    // not printed twice; a custom unit leaves it out even when it differs.
    if (!custom && shortLabel != title)
        titleLine->addWidget(
            ui::plainTextLabel(shortLabel, theme.text().labelSmall.withColor(theme.palette().mutedForeground), this));
    titleLine->addStretch(1);
    names->addLayout(titleLine);
    auto* badges = new QHBoxLayout;
    badges->setSpacing(6);
    // Kept as a flag because the layout cannot tell by itself: the stretch added below gives it an
    // item even when there is no badge.
    bool anyBadge = false;
    if (def.decimal) {
        badges->addWidget(new ui::StatusBadge(ui::StatusTone::info, t.unitSettingsDecimalBadge(), std::nullopt, this));
        anyBadge = true;
    }
    if (custom) {
        badges->addWidget(
            new ui::StatusBadge(ui::StatusTone::pending, t.unitSettingsCustomBadge(), std::nullopt, this));
        anyBadge = true;
    }
    if (shown.used > 0) {
        QLabel* usedIn = ui::plainTextLabel(
            t.unitSettingsUsedIn(shown.used), theme.text().bodySmall.withColor(theme.palette().mutedForeground), this);
        usedIn->setObjectName(QStringLiteral("unit-used-") + key);
        badges->addWidget(usedIn);
        anyBadge = true;
    }
    badges->addStretch(1);
    // A row without badges leaves their line out, and the line is deleted: nothing owns it.
    if (anyBadge)
        names->addLayout(badges);
    else
        delete badges;
    line->addLayout(names, 1);
    if (custom) {
        auto* renameButton = new QToolButton(this);
        renameButton->setObjectName(QStringLiteral("unit-rename-") + key);
        renameButton->setText(ui::iconText(icons::pencil.codePoint));
        renameButton->setFont(ui::iconFont(18));
        renameButton->setToolTip(t.unitSettingsRename());
        renameButton->setAccessibleName(t.unitSettingsRename());
        renameButton->setAutoRaise(true);
        connect(renameButton, &QToolButton::clicked, this, &UnitTile::renamePressed);
        line->addWidget(renameButton);
    }
    auto* toggle = new ui::KSwitch(this);
    toggle->setObjectName(QStringLiteral("unit-switch-") + key);
    toggle->setChecked(shown.on);
    toggle->setAccessibleName(title);
    // Two separate reasons lock the switch, a write under way or being the last unit on, but the
    // note below explains just the second; a write is expected to pass.
    toggle->setEnabled(!shown.writing && !shown.only);
    // The wanted state comes from the value the tile was built with, not from the button's own
    // checked state: a tile built with `on` true emits switched(false), and one built with false
    // emits switched(true).
    connect(toggle, &QAbstractButton::clicked, this, [this, on = shown.on] { Q_EMIT switched(!on); });
    line->addWidget(toggle, 0, Qt::AlignVCenter);
    if (shown.only) {
        QLabel* note = ui::plainTextLabel(
            t.unitSettingsErrLastActive(), theme.text().bodySmall.withColor(theme.palette().mutedForeground), this);
        note->setObjectName(QStringLiteral("unit-last-note"));
        note->setWordWrap(true);
        column->addWidget(note);
    }
}

// The count and the direction of the arrow are set once here, up for open and down for closed. The
// header keeps no open state, so tapping it leaves its look as it was until a new one is built.
UnitsOthersHeader::UnitsOthersHeader(int count, bool open, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("units-others-header"));
    setCursor(Qt::PointingHandCursor);
    // A Tab stop of its own: the other units are reached with the keys through it.
    setFocusPolicy(Qt::StrongFocus);
    ui::setFocusRingShape(*this, ui::RingBase::rounded(8));
    const AppLocalizations l = ui::catalogueOf(parent);
    const ui::TarlexTheme& theme = ui::themeOf(parent);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 4, 0, 4);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(ui::plainTextLabel(l.unitSettingsOthers(), theme.text().titleSmall, this));
    QLabel* more = ui::plainTextLabel(
        l.unitSettingsOthersCount(count), theme.text().bodySmall.withColor(theme.palette().mutedForeground), this);
    more->setObjectName(QStringLiteral("units-others-count"));
    texts->addWidget(more);
    row->addLayout(texts, 1);
    auto* arrow = new QLabel(ui::iconText((open ? icons::chevronUp : icons::chevronDown).codePoint), this);
    arrow->setFont(ui::iconFont(20));
    row->addWidget(arrow);
    setAccessibleName(l.unitSettingsOthers());
}

void UnitsOthersHeader::mouseReleaseEvent(QMouseEvent* event)
{
    // The tap counts on release and inside the header, so a press that is dragged off it before
    // letting go does nothing.
    if (rect().contains(event->position().toPoint()))
        Q_EMIT tapped();
}

void UnitsOthersHeader::keyPressEvent(QKeyEvent* event)
{
    const int key = event->key();
    // Auto-repeat is left out, or holding Space would open and close the list over and over. Qt
    // reports the main Enter key as Key_Return and the keypad's as Key_Enter, so both are tested.
    if (!event->isAutoRepeat() && (key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter)) {
        Q_EMIT tapped();
        return;
    }
    QWidget::keyPressEvent(event);
}

} // namespace tarlex::store_settings
