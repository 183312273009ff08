/*
 * Builds the styleguide section for feedback controls: badges, sync chips, the offline banner,
 * empty, error and loading views, a confirm dialog and an adaptive sheet. Most are placed straight
 * in the page as ordinary child widgets, so their looks can be compared side by side. The sheet is
 * the exception: a button opens it on demand through showSampleSheet. Sample handlers do nothing,
 * apart from those that open or close the sheet.
 */
#include "features/styleguide/view/sections/sections.h"
#include "features/styleguide/view/sg_widgets.h"

#include "l10n/labels.h"
#include "ui/catalogue.h"
#include "ui/controls/adaptive_sheet.h"
#include "ui/controls/app_button.h"
#include "ui/controls/confirm_dialog.h"
#include "ui/controls/section_card.h"
#include "ui/controls/state_views.h"
#include "ui/controls/sync_status_chip.h"
#include "ui/fonts.h"
#include "ui/kind_look.h"
#include "ui/kit_icons.h"
#include "ui/theme_scope.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace tarlex::styleguide {

using namespace tarlex::ui;

namespace {

// Fills the sheet's options with a title, a content builder and one action, then hands them over.
// The builders receive the sheet as an argument because it does not exist yet when they are
// written.
void showSampleSheet(QWidget* context)
{
    const AppLocalizations t = catalogueOf(context);
    AdaptiveSheetOptions options;
    options.title = t.uiSgPaymentMethod();
    // The catalogue is captured by value, so the builder does not depend on the local t of this
    // call when it runs.
    options.builder = [t](QWidget& parent, AdaptiveSheet& sheet) -> QWidget* {
        auto* list = new QWidget(&parent);
        auto* column = new QVBoxLayout(list);
        column->setContentsMargins(0, 0, 0, 0);
        // One key gives both the glyph and the label of a row, so another payment method needs
        // only its key here, provided both lookups know it.
        for (const QString& key :
            { QStringLiteral("cash"), QStringLiteral("card"), QStringLiteral("zaincash"), QStringLiteral("debt") }) {
            const char32_t icon = paymentMethodGlyph(key);
            const QString label = paymentMethodLabel(t, key);
            auto* row = new QPushButton(iconText(icon) + QStringLiteral("   ") + label, list);
            // Glyph and label are one string in one button, so the font has to cover the icon code
            // point as well as the letters.
            row->setFont(withIconGlyphs(themeOf(&parent).defaultFont()));
            row->setFlat(true);
            row->setMinimumHeight(48);
            // A row only closes the sheet; the chosen method is not passed on. With list as the
            // context object the connection ends when list is destroyed, so the captured sheet
            // reference is not used after that.
            QObject::connect(row, &QPushButton::clicked, list, [&sheet] { sheet.close(); });
            column->addWidget(row);
        }
        return list;
    };
    // The action is given as a builder too, so that the cancel button can be created under the
    // parent it is handed and can reach the sheet it closes.
    options.actions.push_back([t](QWidget& parent, AdaptiveSheet& sheet) -> QWidget* {
        return new AppButton({ .label = t.commonCancel(),
                                 .onPressed = [&sheet] { sheet.close(); },
                                 .variant = AppButtonVariant::secondary },
            &parent);
    });
    // The options are moved out here, so nothing may read them afterwards.
    showAdaptiveSheet(context, std::move(options));
}

} // namespace

QWidget* buildFeedbackSection(QWidget& parent)
{
    const AppLocalizations t = catalogueOf(&parent);
    auto* section = new QWidget(&parent);
    auto* column = new QVBoxLayout(section);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(sgBlock(*section, QStringLiteral("StatusBadge · icon + text + colour"),
        sgWrap(*section,
            { new StatusBadge(StatusTone::ok, t.uiSgActive(), std::nullopt, section),
                new StatusBadge(StatusTone::warn, t.uiSgExpiresSoon(), std::nullopt, section),
                new StatusBadge(StatusTone::danger, t.commonPaymentStatusVoid(), std::nullopt, section),
                new StatusBadge(StatusTone::pending, t.commonSyncing(), std::nullopt, section),
                new StatusBadge(StatusTone::info, t.commonPaymentStatusPartial(), std::nullopt, section) },
            8)));
    // Offline appears twice, in full and compact, to compare the two forms. Only the pending chip
    // carries a count.
    column->addWidget(sgBlock(*section, QStringLiteral("SyncStatusChip"),
        sgWrap(*section,
            { new SyncStatusChip({ .indicator = SyncIndicator::synced }, section),
                new SyncStatusChip({ .indicator = SyncIndicator::syncing }, section),
                new SyncStatusChip({ .indicator = SyncIndicator::pending, .pending = 3 }, section),
                new SyncStatusChip({ .indicator = SyncIndicator::offline }, section),
                new SyncStatusChip({ .indicator = SyncIndicator::offline, .compact = true }, section) },
            8)));
    // The banner goes into the column without sgBlock, so it has no caption and the gap below it
    // is added by hand.
    AppBanner* banner = makeOfflineBanner(2, section);
    column->addWidget(banner);
    column->addSpacing(32);
    column->addWidget(sgBlock(*section, QStringLiteral("EmptyState"),
        new SectionCard({},
            new EmptyState({ .icon = icons::users.codePoint,
                               .title = t.uiSgNoCustomers(),
                               .message = t.commonEmptyHint(),
                               .actionLabel = t.customersAdd(),
                               .actionIcon = icons::plus.codePoint,
                               .onAction = [] {} },
                section),
            section)));
    // Error and loading views share one row. Both are made children of pair, so they move and are
    // destroyed together with it.
    auto* pair = new QWidget(section);
    auto* row = new QHBoxLayout(pair);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    auto* error = new SectionCard({},
        new ErrorView(
            {}, {}, [] {}, pair),
        pair);
    // Both cards are fixed at 340 by 300 so that they line up whatever their contents need. The
    // loading view inside is held at 240, which leaves 60 of the card's height for its
    // surroundings.
    error->setFixedSize(340, 300);
    auto* loading = new LoadingView({}, std::chrono::milliseconds(0), pair);
    loading->setFixedHeight(240);
    auto* loadingCard = new SectionCard({}, loading, pair);
    loadingCard->setFixedSize(340, 300);
    row->addWidget(error);
    row->addWidget(loadingCard);
    // The stretch takes the spare width, which keeps the two cards together at the leading edge.
    row->addStretch(1);
    column->addWidget(sgBlock(*section, QStringLiteral("ErrorView · LoadingView"), pair));
    // Embedded in the page instead of being opened, and its callback ignores the answer, so
    // confirming the sample deletes nothing.
    auto* dialog = new ConfirmDialog(
        { .title = t.uiSgDeleteTitle(),
            .confirmLabel = t.commonDelete(),
            .message = t.uiSgDeleteBody(),
            .destructive = true },
        [](bool) {}, section);
    dialog->setMaximumWidth(488);
    column->addWidget(sgBlock(*section, QStringLiteral("ConfirmDialog · destructive"), dialog));
    // Captures section as a plain pointer. The button stays a descendant of section and is
    // destroyed with it, so the pointer holds for as long as the button can be pressed.
    auto* show = new AppButton({ .label = t.uiSgShowSheet(),
                                   .onPressed = [section] { showSampleSheet(section); },
                                   .variant = AppButtonVariant::secondary,
                                   .icon = icons::menu.codePoint },
        section);
    // A fixed name that does not change with the language, by which the button can be found with
    // findChild; renaming it breaks such lookups.
    show->setObjectName(QStringLiteral("sg-show-sheet"));
    auto* start = new QWidget(section);
    auto* startRow = new QHBoxLayout(start);
    startRow->setContentsMargins(0, 0, 0, 0);
    // The button was created under section and moves to start here. The row with its trailing
    // stretch keeps it at its natural width instead of letting the column pull it across the page.
    show->setParent(start);
    startRow->addWidget(show);
    startRow->addStretch(1);
    column->addWidget(
        sgBlock(*section, QStringLiteral("showAdaptiveSheet · phone: bottom sheet · wide: dialog"), start));
    return section;
}

} // namespace tarlex::styleguide
