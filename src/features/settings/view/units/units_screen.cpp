#include "features/settings/view/units/units_screen.h"

#include "core/catalog/unit_text.h"
#include "core/state/provider_container.h"
#include "features/settings/face/unit_create_sheet.h"
#include "features/settings/flow/units/units_flow.h"
#include "features/settings/state/units/units_reading.h"
#include "features/settings/view/settings_icons.h"
#include "features/settings/view/units/unit_tile.h"
#include "l10n/labels.h"
#include "ui/body_swap.h"
#include "ui/catalogue.h"
#include "ui/container_scope.h"
#include "ui/controls/confirm_dialog.h"
#include "ui/controls/notices.h"
#include "ui/controls/section_card.h"
#include "ui/controls/state_views.h"
#include "ui/focus_return.h"
#include "ui/provider_subscriber.h"
#include "ui/settings/settings_page.h"
#include "ui/styled_label.h"
#include "ui/tarlex_theme.h"
#include "ui/theme_scope.h"

#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>

#include <exception>

namespace tarlex::store_settings {

namespace {

QString unitsErrorText(const AppLocalizations& l, const QString& code)
{
    if (code == u"unitLastActive")
        return l.unitSettingsErrLastActive();
    if (code == u"forbidden")
        return l.unitSettingsErrForbidden();
    return l.commonErrorGeneric();
}

} // namespace

UnitsScreen::UnitsScreen(state::ProviderContainer& container, QWidget* parent)
    : QWidget(parent)
    , m_container(container)
{
    setObjectName(QStringLiteral("units-screen"));
    ui::attachContainerScope(*this, container);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_subscriber = new ui::ProviderSubscriber(
        container, [this] { rebuild(); }, this);
    watchUnitsReads(*m_subscriber);
    rebuild();
}

UnitSections UnitsScreen::sections() const
{
    return readUnits(m_container).sections;
}

QString UnitsScreen::labelOf(const QString& key) const
{
    return unitLabelIn(m_container, ui::catalogueOf(this), key);
}

void UnitsScreen::setOthersOpen(bool open)
{
    m_othersOpen = open;
    queueRebuild();
}

void UnitsScreen::queueRebuild()
{
    if (m_rebuildQueued)
        return;
    m_rebuildQueued = true;
    QTimer::singleShot(0, this, [this] {
        m_rebuildQueued = false;
        rebuild();
    });
}

void UnitsScreen::rebuild()
{
    const AppLocalizations l = ui::catalogueOf(this);
    // A unit switched with Space builds the page anew, the unit moved to its other card: the
    // keys stay on that unit's switch.
    const ui::KeysAcrossRebuild keys(*this, m_page);
    if (m_page) {
        ui::retireWidget(m_page, ui::Retire::detached);
    }
    const UnitsReading reading = readUnits(m_container);
    QWidget* state = nullptr;
    if (reading.status == UnitsReading::Status::forbidden) {
        auto* forbidden = new ui::EmptyState({ .title = l.unitSettingsErrForbidden() });
        forbidden->setObjectName(QStringLiteral("units-forbidden"));
        state = forbidden;
    } else if (reading.status == UnitsReading::Status::failed) {
        state = new ui::ErrorView(l.commonErrorGeneric(), {}, [this] { retryUnitsRead(m_container); });
    } else if (reading.status == UnitsReading::Status::loading) {
        state = new ui::LoadingView(l.commonLoading());
    }
    if (state) {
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

    const UnitSections shown = reading.sections;
    const QHash<QString, int64_t> usage = reading.usage;
    const UnitText texts(storeUnitRefsOf(reading.rows));
    auto tile = [this, texts, usage, shown](const QString& key, bool on, QWidget* parent) -> QWidget* {
        auto* tile = new UnitTile(texts,
            { .key = key,
                .on = on,
                .only = on && shown.active.size() <= 1,
                .writing = m_writing.contains(key),
                .used = usage.value(key, 0) },
            parent);
        connect(tile, &UnitTile::renamePressed, this, [this, key] { rename(key); });
        connect(tile, &UnitTile::switched, this, [this, key](bool switchOn) { UnitsScreen::toggle(key, switchOn); });
        return tile;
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
                    if (!shown.others.empty()) {
                        auto* others = new QWidget(&parent);
                        auto* othersColumn = new QVBoxLayout(others);
                        othersColumn->setContentsMargins(0, 0, 0, 0);
                        auto* header
                            = new UnitsOthersHeader(static_cast<int>(shown.others.size()), m_othersOpen, others);
                        connect(header, &UnitsOthersHeader::tapped, this, [this] { setOthersOpen(!m_othersOpen); });
                        othersColumn->addWidget(header);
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
    if (m_writing.contains(key))
        return;
    const UnitsReading reading = readUnits(m_container);
    const UnitSections& shown = reading.sections;
    const QHash<QString, int64_t>& counts = reading.usage;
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

void UnitsScreen::write(const QString& key, bool switchOn)
{
    m_writing.insert(key);
    queueRebuild();
    const UnitSwitch done = UnitsFlow(settingsPorts(m_container)).setActive(key, switchOn);
    if (done.outcome == UnitSwitch::Outcome::refused)
        ui::showNotice(this, unitsErrorText(ui::catalogueOf(this), done.code), ui::NoticeKind::error);
    else if (done.outcome == UnitSwitch::Outcome::failed)
        ui::showNotice(this, ui::catalogueOf(this).commonErrorGeneric(), ui::NoticeKind::error);
    m_writing.remove(key);
    queueRebuild();
}

void UnitsScreen::newUnit()
{
    showUnitCreateSheet(this, {});
}

void UnitsScreen::rename(const QString& key)
{
    if (const std::optional<StoreUnitRow> row = customUnitRow(m_container, key))
        showUnitRenameSheet(this, *row, {});
}

} // namespace tarlex::store_settings
