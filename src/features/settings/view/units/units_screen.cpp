/*
 * Shows the store's units in two cards, those switched on and the others, and rebuilds the whole
 * page whenever the data behind it changes. The session, the unit rows, the usage counts and the
 * store profile are read from the provider container; a subscriber on these four calls rebuild(),
 * which picks a forbidden, error, loading or full page. A press on a switch goes through toggle(),
 * which may ask first, and then write(), which hands the change to UnitsFlow. The page holds no
 * state worth keeping: the open flag, the units being written and the queued-rebuild flag live in
 * the screen and survive a rebuild.
 */
#include "features/settings/view/units/units_screen.h"

#include "app_state/session/app_session.h"
#include "app_state/session/store_context.h"
#include "core/catalog/unit_text.h"
#include "core/profiles/business_profile.h"
#include "core/state/provider_container.h"
#include "data/providers/store_unit_providers.h"
#include "data/providers/unit_providers.h"
#include "features/settings/face/unit_create_sheet.h"
#include "features/settings/flow/units/units_flow.h"
#include "features/settings/view/settings_icons.h"
#include "l10n/labels.h"
#include "ui/body_swap.h"
#include "ui/catalogue.h"
#include "ui/container_scope.h"
#include "ui/controls/confirm_dialog.h"
#include "ui/controls/notices.h"
#include "ui/controls/section_card.h"
#include "ui/controls/state_views.h"
#include "ui/controls/switch.h"
#include "ui/focus_return.h"
#include "ui/focus_ring.h"
#include "ui/fonts.h"
#include "ui/provider_subscriber.h"
#include "ui/settings/settings_page.h"
#include "ui/styled_label.h"
#include "ui/tarlex_theme.h"
#include "ui/theme_scope.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <exception>

namespace tarlex::store_settings {

namespace {

// Asked of the session on every rebuild, and the session is watched, so gaining or losing this
// right swaps the page while the screen is open.
const QString kUnitsRight = QStringLiteral("product.write");

// Looks at hasValue() alone, so a value that is still held next to an error is returned, and the
// fallback stands in while loading or after a failure that left no value.
template <class T> T unitsValueOr(const state::AsyncValue<T>& value, T fallback)
{
    return value.hasValue() ? value.value() : fallback;
}

// Turns the code of a refused switch into a sentence. A code not listed here falls through to the
// generic text, so a new one still shows something readable.
QString unitsErrorText(const AppLocalizations& l, const QString& code)
{
    if (code == u"unitLastActive")
        return l.unitSettingsErrLastActive();
    if (code == u"forbidden")
        return l.unitSettingsErrForbidden();
    return l.commonErrorGeneric();
}

// The header of the other units: a tap, or Space or Enter on it, opens or closes them.
class OthersHeader final : public QWidget {
public:
    // Takes its tap handler as a function, where an empty one makes the header inert. The open
    // state is not stored: it picks the arrow here, and the screen builds a new header when it
    // changes.
    OthersHeader(int count, bool open, std::function<void()> onTap, QWidget* parent)
        : QWidget(parent)
        , m_onTap(std::move(onTap))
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

protected:
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        // Released outside the header, the press is dropped, which lets the user back out by
        // dragging away.
        if (m_onTap && rect().contains(event->position().toPoint()))
            m_onTap();
    }
    void keyPressEvent(QKeyEvent* event) override
    {
        const int key = event->key();
        // A held key sends repeats that would flip the list open and closed, so just the first
        // press counts. Other keys, and the repeats, go on to the base class.
        if (m_onTap && !event->isAutoRepeat()
            && (key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter)) {
            m_onTap();
            return;
        }
        QWidget::keyPressEvent(event);
    }

private:
    std::function<void()> m_onTap;
};

} // namespace

UnitsScreen::UnitsScreen(state::ProviderContainer& container, QWidget* parent)
    : QWidget(parent)
    , m_container(container)
{
    setObjectName(QStringLiteral("units-screen"));
    ui::attachContainerScope(*this, container);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The callback rebuilds straight away rather than through queueRebuild(), so a change in any
    // of the four providers below replaces the page at once.
    m_subscriber = new ui::ProviderSubscriber(
        container, [this] { rebuild(); }, this);
    m_subscriber->watch(app_state::sessionProvider);
    m_subscriber->watch(storeUnitsProvider);
    m_subscriber->watch(unitUsageCountsProvider);
    m_subscriber->watch(app_state::storeProfileProvider);
    // The first page is built here and not queued, so the screen already has its content when the
    // constructor returns.
    rebuild();
}

// Works at any time, even before the data has arrived: missing rows, counts or profile count as
// empty. rebuild() calls it after checking that rows and counts are there, while toggle() relies
// on the fallbacks.
UnitSections UnitsScreen::sections() const
{
    const std::vector<StoreUnitRow> rows
        = unitsValueOr(m_container.read(storeUnitsProvider), std::vector<StoreUnitRow> {});
    const QHash<QString, int64_t> counts
        = unitsValueOr(m_container.read(unitUsageCountsProvider), QHash<QString, int64_t> {});
    const BusinessProfile* profile = m_container.read(app_state::storeProfileProvider);
    return unitSections(profile ? profile->units : std::vector<QString> {}, storeUnitRefsOf(rows), counts);
}

// Looks the name up from the current rows, so the confirm question uses the unit's present name
// and not the one the tile was built with.
QString UnitsScreen::labelOf(const QString& key) const
{
    const std::vector<StoreUnitRow> rows
        = unitsValueOr(m_container.read(storeUnitsProvider), std::vector<StoreUnitRow> {});
    return UnitText(storeUnitRefsOf(rows)).label(ui::catalogueOf(this), key);
}

void UnitsScreen::setOthersOpen(bool open)
{
    // The flag belongs to the screen, so the list stays open or closed when a data change builds
    // the page anew. The rebuild is queued because this runs inside the tap handler of a header
    // that sits on the page about to be replaced.
    m_othersOpen = open;
    queueRebuild();
}

// Gathers several requests into one rebuild on the next pass of the event loop. The timer has the
// screen as its context, so a screen destroyed in the meantime is not called back.
void UnitsScreen::queueRebuild()
{
    if (m_rebuildQueued)
        return;
    m_rebuildQueued = true;
    QTimer::singleShot(0, this, [this] {
        // Cleared before the rebuild, so a request made while rebuild() runs queues a further pass
        // and is not swallowed.
        m_rebuildQueued = false;
        rebuild();
    });
}

// Replaces the page as a whole instead of updating it in place. Both ways out end with
// keys.handOn() on the new page, so an added branch that builds a page has to do the same or the
// keyboard focus is not passed on.
void UnitsScreen::rebuild()
{
    const AppLocalizations l = ui::catalogueOf(this);
    // A unit switched with Space builds the page anew, the unit moved to its other card: the
    // keys stay on that unit's switch.
    const ui::KeysAcrossRebuild keys(*this, m_page);
    // The old page goes after `keys` has been given it, since the focus has to be noted while that
    // page is still in place. On the first run there is no page and nothing to retire.
    if (m_page) {
        ui::retireWidget(m_page, ui::Retire::detached);
    }
    const bool mayWrite = m_container.read(app_state::sessionProvider).can(kUnitsRight);
    const state::AsyncValue<std::vector<StoreUnitRow>> rows = m_container.read(storeUnitsProvider);
    const state::AsyncValue<QHash<QString, int64_t>> counts = m_container.read(unitUsageCountsProvider);
    QWidget* state = nullptr;
    // The order of these tests matters. The right comes first, so a member without it sees the
    // refusal even while data is loading or has failed. An error counts when no value is held, so
    // a failed refresh keeps the earlier list on screen. With the rows failed and the counts still
    // loading, the error wins over the loading view.
    if (!mayWrite) {
        auto* forbidden = new ui::EmptyState({ .title = l.unitSettingsErrForbidden() });
        forbidden->setObjectName(QStringLiteral("units-forbidden"));
        state = forbidden;
    } else if ((rows.hasError() && !rows.hasValue()) || (counts.hasError() && !counts.hasValue())) {
        // Trying again drops both results, whichever of the two failed; the subscriber watches
        // both, so the page follows when they change.
        state = new ui::ErrorView(l.commonErrorGeneric(), {}, [this] {
            m_container.invalidate(storeUnitsProvider);
            m_container.invalidate(unitUsageCountsProvider);
        });
    } else if (!rows.hasValue() || !counts.hasValue()) {
        state = new ui::LoadingView(l.commonLoading());
    }
    if (state) {
        // These pages carry no action, so the button for a new unit appears with the full list and
        // not beside a refusal, an error or a loading view.
        m_page = new ui::SettingsPage(
            { .title = l.unitSettingsTitle(),
                .subtitle = l.unitSettingsSubtitle(),
                .children =
                    [state](QWidget& parent, const ui::KPageLayout&) {
                        return std::vector<QWidget*> { new ui::SettingsPageState(state, &parent) };
                    } },
            this);
        layout()->addWidget(m_page);
        keys.handOn(*m_page);
        return;
    }

    // From here on rows and counts both hold a value, which makes the plain value() calls below
    // valid.
    const UnitSections shown = sections();
    const std::vector<StoreUnitRef> refs = storeUnitRefsOf(rows.value());
    const QHash<QString, int64_t> usage = counts.value();
    const UnitText texts(refs);
    // Builds one row for either card. It captures copies of the texts, counts and sections, so it
    // does not depend on the locals of rebuild() still being alive, and all rows of a page come
    // from the same snapshot.
    auto tile = [this, texts, usage, shown](const QString& key, bool on, QWidget* parent) -> QWidget* {
        const AppLocalizations t = ui::catalogueOf(parent);
        const ui::TarlexTheme& theme = ui::themeOf(parent);
        const UnitDef def = texts.def(key);
        const bool custom = def.kind == UnitKind::custom;
        // With one active unit its row is locked and gets the note; with two, both switches work.
        // A row in the other card is built with `on` false, so it is not locked by this rule and
        // can be switched on.
        const bool only = on && shown.active.size() <= 1;
        auto* box = new QWidget(parent);
        box->setObjectName(QStringLiteral("unit-") + key);
        auto* column = new QVBoxLayout(box);
        column->setContentsMargins(0, 4, 0, 4);
        column->setSpacing(2);
        auto* line = new QHBoxLayout;
        column->addLayout(line);
        auto* texts2 = new QVBoxLayout;
        texts2->setSpacing(2);
        QString title = texts.label(t, key);
        const QString shortLabel = texts.shortName(t, key);
        auto* titleLine = new QHBoxLayout;
        titleLine->setSpacing(6);
        QLabel* name = ui::plainTextLabel(title, theme.text().bodyLarge.withWeight(QFont::DemiBold), box);
        titleLine->addWidget(name);
        // A short name equal to the title would just repeat it, and a custom unit goes without one
        // here.
        if (!custom && shortLabel != title)
            titleLine->addWidget(ui::plainTextLabel(
                shortLabel, theme.text().labelSmall.withColor(theme.palette().mutedForeground), box));
        titleLine->addStretch(1);
        texts2->addLayout(titleLine);
        auto* badges = new QHBoxLayout;
        badges->setSpacing(6);
        bool anyBadge = false;
        if (def.decimal) {
            badges->addWidget(
                new ui::StatusBadge(ui::StatusTone::info, t.unitSettingsDecimalBadge(), std::nullopt, box));
            anyBadge = true;
        }
        if (custom) {
            badges->addWidget(
                new ui::StatusBadge(ui::StatusTone::pending, t.unitSettingsCustomBadge(), std::nullopt, box));
            anyBadge = true;
        }
        // A unit missing from the counts is taken as used by no product, which leaves out the
        // "used in" label.
        const int64_t used = usage.value(key, 0);
        if (used > 0) {
            QLabel* usedIn = ui::plainTextLabel(
                t.unitSettingsUsedIn(used), theme.text().bodySmall.withColor(theme.palette().mutedForeground), box);
            usedIn->setObjectName(QStringLiteral("unit-used-") + key);
            badges->addWidget(usedIn);
            anyBadge = true;
        }
        badges->addStretch(1);
        // A row without badges leaves their line out, and the line is deleted: nothing owns it.
        if (anyBadge)
            texts2->addLayout(badges);
        else
            delete badges;
        line->addLayout(texts2, 1);
        if (custom) {
            auto* renameButton = new QToolButton(box);
            renameButton->setObjectName(QStringLiteral("unit-rename-") + key);
            renameButton->setText(ui::iconText(icons::pencil.codePoint));
            renameButton->setFont(ui::iconFont(18));
            renameButton->setToolTip(t.unitSettingsRename());
            renameButton->setAccessibleName(t.unitSettingsRename());
            renameButton->setAutoRaise(true);
            // The key is captured by value, as the reference passed to `tile` need not last until
            // the click.
            connect(renameButton, &QToolButton::clicked, this, [this, key] { rename(key); });
            line->addWidget(renameButton);
        }
        auto* toggle = new ui::KSwitch(box);
        toggle->setObjectName(QStringLiteral("unit-switch-") + key);
        toggle->setChecked(on);
        toggle->setAccessibleName(title);
        // m_writing is read once, when the row is built, so a change to it shows after the next
        // rebuild; this is why write() queues one on both sides of the change.
        toggle->setEnabled(!m_writing.contains(key) && !only);
        // The method is named in full because the local variable `toggle` hides it. The wanted
        // state is the opposite of what the row was built with, so a row built as on asks for off.
        connect(toggle, &QAbstractButton::clicked, this, [this, key, on] { UnitsScreen::toggle(key, !on); });
        line->addWidget(toggle, 0, Qt::AlignVCenter);
        if (only) {
            QLabel* note = ui::plainTextLabel(
                t.unitSettingsErrLastActive(), theme.text().bodySmall.withColor(theme.palette().mutedForeground), box);
            note->setObjectName(QStringLiteral("unit-last-note"));
            note->setWordWrap(true);
            column->addWidget(note);
        }
        return box;
    };

    m_page = new ui::SettingsPage(
        { .title = l.unitSettingsTitle(),
            .subtitle = l.unitSettingsSubtitle(),
            .action = ui::KPageAction { .label = l.unitSettingsNew(),
                .icon = icons::plus.codePoint,
                .onPressed = [this] { newUnit(); } },
            .children =
                [this, shown, tile](QWidget& parent, const ui::KPageLayout&) {
                    const AppLocalizations t = ui::catalogueOf(&parent);
                    const ui::TarlexTheme& theme = ui::themeOf(&parent);
                    std::vector<QWidget*> out;
                    auto* yours = new QWidget(&parent);
                    auto* yoursColumn = new QVBoxLayout(yours);
                    yoursColumn->setContentsMargins(0, 0, 0, 0);
                    for (const QString& key : shown.active)
                        yoursColumn->addWidget(tile(key, true, yours));
                    auto* yoursCard = new ui::SectionCard({ .title = t.unitSettingsYours() }, yours, &parent);
                    yoursCard->setObjectName(QStringLiteral("units-yours"));
                    out.push_back(yoursCard);
                    // With no other units the card is left out altogether, header included, so
                    // there is nothing to open.
                    if (!shown.others.empty()) {
                        auto* others = new QWidget(&parent);
                        auto* othersColumn = new QVBoxLayout(others);
                        othersColumn->setContentsMargins(0, 0, 0, 0);
                        // The header shows how many units are behind it even when closed, and its
                        // tap flips the flag as it stands at that moment.
                        othersColumn->addWidget(new OthersHeader(
                            static_cast<int>(shown.others.size()), m_othersOpen,
                            [this] { setOthersOpen(!m_othersOpen); }, others));
                        // Closed, the rows are not built at all instead of being hidden, so a
                        // switch in this card cannot be found or focused until the list is opened.
                        if (m_othersOpen) {
                            QLabel* hint = ui::plainTextLabel(t.unitSettingsOthersHint(),
                                theme.text().bodySmall.withColor(theme.palette().mutedForeground), others);
                            hint->setWordWrap(true);
                            othersColumn->addWidget(hint);
                            for (const QString& key : shown.others)
                                othersColumn->addWidget(tile(key, false, others));
                        }
                        auto* othersCard = new ui::SectionCard({}, others, &parent);
                        othersCard->setObjectName(QStringLiteral("units-others"));
                        out.push_back(othersCard);
                    }
                    return out;
                },
            .storageKey = QStringLiteral("unit-settings") },
        this);
    layout()->addWidget(m_page);
    // A unit switched off goes among the other units, closed: the keys go to their header.
    keys.handOn(*m_page, QStringLiteral("units-others-header"));
}

void UnitsScreen::toggle(const QString& key, bool switchOn)
{
    // A unit whose write has not finished takes no second one. The row's switch is disabled for
    // the same reason, but this method is public and can be called without it.
    if (m_writing.contains(key))
        return;
    // The decision rests on the data as it is now, not on what the row showed when it was built.
    // If another unit was switched off since, this one may have become the last and come out as
    // locked.
    const UnitSections shown = sections();
    const QHash<QString, int64_t> counts
        = unitsValueOr(m_container.read(unitUsageCountsProvider), QHash<QString, int64_t> {});
    switch (toggleIntent(key, switchOn, shown, counts)) {
    case ToggleIntent::locked:
        return;
    case ToggleIntent::save:
        write(key, switchOn);
        return;
    case ToggleIntent::confirm:
        break;
    }
    const AppLocalizations l = ui::catalogueOf(this);
    // The answer arrives in a callback, by which time the screen may be gone, so it is held weakly
    // and checked. The key is copied for the same reason. On "no" nothing is written.
    QPointer<UnitsScreen> self(this);
    ui::showConfirmDialog(this,
        { .title = l.unitSettingsOffTitle(labelOf(key)),
            .confirmLabel = l.unitSettingsOffConfirm(),
            .message = l.unitSettingsOffText(counts.value(key, 0)) },
        [self, key, switchOn](bool confirmed) {
            if (confirmed && self)
                self->write(key, switchOn);
        });
}

// Marks the unit, hands the change to UnitsFlow and takes the mark off again. The lists are not
// edited here: the page reads its units from the providers, so a refused change leaves them as
// they were.
void UnitsScreen::write(const QString& key, bool switchOn)
{
    m_writing.insert(key);
    queueRebuild();
    const UnitSwitch done = UnitsFlow(settingsPorts(m_container)).setActive(key, switchOn);
    // A refusal carries a code that picks the sentence, while a failure gets the generic one. Any
    // other outcome passes without a notice.
    if (done.outcome == UnitSwitch::Outcome::refused)
        ui::showNotice(this, unitsErrorText(ui::catalogueOf(this), done.code), ui::NoticeKind::error);
    else if (done.outcome == UnitSwitch::Outcome::failed)
        ui::showNotice(this, ui::catalogueOf(this).commonErrorGeneric(), ui::NoticeKind::error);
    // The mark has to go before the next rebuild reads it, or the switch would be built disabled.
    // If the rebuild queued above is still waiting, this second request joins it and the page is
    // built once.
    m_writing.remove(key);
    queueRebuild();
}

void UnitsScreen::newUnit()
{
    showUnitCreateSheet(this, {});
}

void UnitsScreen::rename(const QString& key)
{
    const std::vector<StoreUnitRow> rows
        = unitsValueOr(m_container.read(storeUnitsProvider), std::vector<StoreUnitRow> {});
    for (const StoreUnitRow& row : rows) {
        // Rows with a builtinKey are passed over, so a built-in unit cannot be renamed even when
        // its id is asked for. An unknown key, or rows that are not loaded, opens no sheet.
        if (row.id == key && !row.builtinKey) {
            showUnitRenameSheet(this, row, {});
            return;
        }
    }
}

} // namespace tarlex::store_settings
