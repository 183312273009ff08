/*
 * Shows the stored label settings as a page of cards and sends changes back through save; the
 * cards are then made again from the new state. Control runs from refresh, which picks the
 * loading, error or content phase, to buildPage, which makes seven empty slots, and on to
 * fillCards, which fills them. The phase, the slots and the number of cards filled are shared by
 * these methods and decide whether a fill may run. The count of missing barcodes has its own
 * subscriber and touches the last slot alone. Test prints and barcode creation finish later and
 * check that the screen still exists.
 */
#include "features/labels/view/label_settings_screen.h"

#include "app_state/router/router.h"
#include "app_state/router/routes.h"
#include "core/labels/label_units.h"
#include "core/state/provider_container.h"
#include "features/labels/face/label_outcome.h"
#include "features/labels/flow/label_barcodes.h"
#include "features/labels/flow/label_settings_flow.h"
#include "features/labels/state/label_choice.h"
#include "features/labels/state/label_ports.h"
#include "features/labels/state/label_providers.h"
#include "features/labels/state/label_texts.h"
#include "features/labels/state/missing_barcodes.h"
#include "features/labels/view/label_preview.h"
#include "features/labels/view/label_printer_sheet.h"
#include "features/labels/view/label_settings_rows.h"
#include "features/labels/view/label_size_fields.h"
#include "features/printer_settings/face/print_outcome_notice.h"
#include "features/printer_settings/state/printer_store.h"
#include "features/printer_settings/state/printer_visuals.h"
#include "platform/printing/labels/label_settings_rules.h"
#include "platform/printing/labels/label_settings_store.h"
#include "services/label_print/label_print_providers.h"
#include "ui/body_swap.h"
#include "ui/catalogue.h"
#include "ui/container_scope.h"
#include "ui/controls/app_button.h"
#include "ui/controls/choice_pill.h"
#include "ui/controls/notices.h"
#include "ui/controls/section_card.h"
#include "ui/controls/state_views.h"
#include "ui/controls/wrap_layout.h"
#include "ui/focus_return.h"
#include "ui/kit_icons.h"
#include "ui/provider_subscriber.h"
#include "ui/settings/choice_list.h"
#include "ui/settings/settings_page.h"
#include "ui/styled_label.h"
#include "ui/tarlex_theme.h"
#include "ui/theme_scope.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QSlider>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <array>
#include <cmath>

namespace tarlex::labels {

namespace {

// A label size offered as a pill, width and height in millimetres.
struct Preset {
    double width;
    double height;
};
// The pills appear in this order. The sizes also go into the pills' object names, so each pair
// must be listed once.
constexpr std::array kPresets { Preset { 40, 30 }, Preset { 50, 30 }, Preset { 50, 25 }, Preset { 58, 40 },
    Preset { 60, 40 }, Preset { 30, 20 }, Preset { 100, 50 } };

// Returns the body widget and hands its layout back through the reference, so the caller can add
// rows and then wrap the body in a card.
QWidget* column(QWidget* parent, QVBoxLayout*& layout)
{
    auto* body = new QWidget(parent);
    layout = new QVBoxLayout(body);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    return body;
}

// Puts `card` in `slot` in place of the card there; a slot gone takes the card with it.
void fillSlot(QWidget* slot, QWidget* card)
{
    if (!slot) {
        delete card;
        return;
    }
    QLayout* layout = slot->layout();
    // The slot holds one card at a time, so its layout is emptied before the new card goes in.
    ui::clearLayout(*layout);
    card->setParent(slot);
    layout->addWidget(card);
    // Qt hides a widget when it gets a new parent, so the card has to be shown again.
    card->show();
}

QLabel* heading(const QString& text, QWidget* parent)
{
    return ui::plainTextLabel(text, ui::themeOf(parent).text().titleSmall, parent);
}

// The key becomes the object name. The pill does not store the choice: its selected state is fixed
// here, and the next state brings a new pill.
ui::KChoicePill* choicePill(
    const QString& key, const QString& label, bool selected, std::function<void()> onTap, QWidget* parent)
{
    auto* p = new ui::KChoicePill(
        { .selected = selected, .onTap = std::move(onTap), .label = label, .exclusive = true }, parent);
    p->setObjectName(key);
    return p;
}

} // namespace

LabelSettingsScreen::LabelSettingsScreen(
    state::ProviderContainer& container, app_state::Router* router, QWidget* parent)
    : QWidget(parent)
    , m_container(container)
    , m_router(router)
{
    setObjectName(QStringLiteral("label-settings-screen"));
    ui::attachContainerScope(*this, container);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // Settings and saved printers are watched together, because the cards draw on both: the label
    // texts are worked out from the stored settings and the printer store.
    m_subscriber = new ui::ProviderSubscriber(
        container, [this] { refresh(); }, this);
    m_subscriber->watch(labelSettingsProvider);
    m_subscriber->watch(printerStoreProvider);
    // A new count (after every product write, the screen's own codes too) touches its own card
    // only: the other cards keep their widgets, and the focus one of them holds.
    m_countSubscriber = new ui::ProviderSubscriber(
        container, [this] { fillMissingCard(); }, this);
    m_countSubscriber->watch(labelMissingCountProvider);
    refresh();
    // Once the first frame is up.
    QTimer::singleShot(0, this, [this] { reconcile(); });
}

// A test print still running is cancelled. Its callback would do nothing more anyway, since it
// checks for the screen first.
LabelSettingsScreen::~LabelSettingsScreen()
{
    if (m_job)
        m_job->cancel();
}

// An error is shown even if an older value is still there. The content page is built just when
// coming from another phase; later states reuse it and fill its cards again, so the page itself
// stays.
void LabelSettingsScreen::refresh()
{
    const state::AsyncValue<LabelSettings> settings = m_container.read(labelSettingsProvider);
    if (settings.hasError()) {
        showState(Phase::error);
        return;
    }
    if (!settings.hasValue()) {
        showState(Phase::loading);
        return;
    }
    if (m_phase != Phase::content)
        buildPage();
    fillCards();
}

// Shows the loading or the error page. A repeated state of the same phase returns at once, so a
// spinner or an error view is not rebuilt with every notification.
void LabelSettingsScreen::showState(Phase phase)
{
    if (m_phase == phase)
        return;
    m_phase = phase;
    // Deleted later, not at once: the call may come from the retry button on that very page, whose
    // handler would still be running.
    if (m_page)
        m_page->deleteLater();
    const AppLocalizations l = ui::catalogueOf(this);
    m_page
        = new ui::SettingsPage({ .title = l.labelsTitle(),
                                   .subtitle = l.labelsSubtitle(),
                                   .children =
                                       [this, phase](QWidget& parent, const ui::KPageLayout&) {
                                           QWidget* child = nullptr;
                                           if (phase == Phase::error) {
                                               // Retry drops both watched providers, so the
                                               // settings and the printer store are both read
                                               // again.
                                               child = new ui::ErrorView({}, {}, [this] {
                                                   m_container.invalidate(labelSettingsProvider);
                                                   m_container.invalidate(printerStoreProvider);
                                               });
                                           } else {
                                               child = new ui::LoadingView(ui::catalogueOf(&parent).commonLoading());
                                           }
                                           return std::vector<QWidget*> { new ui::SettingsPageState(child, &parent) };
                                       } },
            this);
    layout()->addWidget(m_page);
}

void LabelSettingsScreen::buildPage()
{
    // Set before the page is made, because the fill methods return at once in any other phase.
    m_phase = Phase::content;
    if (m_page)
        m_page->deleteLater();
    const AppLocalizations l = ui::catalogueOf(this);
    m_page = new ui::SettingsPage({ .title = l.labelsTitle(),
                                      .subtitle = l.labelsSubtitle(),
                                      .action = ui::KPageAction { .label = l.labelsPrintTitle(),
                                          .icon = ui::icons::printer.codePoint,
                                          .onPressed =
                                              [this] {
                                                  if (m_router)
                                                      m_router->push(app_state::Routes::labels());
                                              } },
                                      .children =
                                          [this](QWidget& parent, const ui::KPageLayout&) {
                                              // Seven slots whose cards are made again from every new state; made anew
                                              // with the page's form factor, and then filled.
                                              m_slots.clear();
                                              // The page may call this again with a new layout.
                                              // The old slots are then forgotten and the progress
                                              // goes back to 0, so the fill starts over with the
                                              // new ones.
                                              std::vector<QWidget*> slots;
                                              for (size_t i = 0; i < kSlots; ++i) {
                                                  auto* slot = new QWidget(&parent);
                                                  auto* layout = new QVBoxLayout(slot);
                                                  layout->setContentsMargins(0, 0, 0, 0);
                                                  m_slots.emplace_back(slot);
                                                  slots.push_back(slot);
                                              }
                                              m_cardsFilled = 0;
                                              queueNextCard();
                                              return slots;
                                          },
                                      .storageKey = QStringLiteral("label-settings") },
        this);
    layout()->addWidget(m_page);
}

// Fills one card per turn of the event loop, so the window can paint and take input in between:
// fillCards(0, 1), then (1, 2), up to (6, 7). The flag keeps a single chain going, even if the
// page asks for its slots again meanwhile.
void LabelSettingsScreen::queueNextCard()
{
    if (m_fillQueued)
        return;
    m_fillQueued = true;
    QTimer::singleShot(0, this, [this] {
        m_fillQueued = false;
        // A refresh can fill all the slots while this call waits; the chain then ends here.
        if (m_cardsFilled >= kSlots)
            return; // every card was made at once meanwhile, from a new state
        fillCards(m_cardsFilled, m_cardsFilled + 1);
        if (m_cardsFilled < kSlots)
            queueNextCard();
    });
}

// Makes the cards of the slots from first up to, but not including, end. It reads the stored
// settings itself, so a delayed call uses the newest state and not the one that queued it. Without
// a value, or before the page has made its slots, it does nothing.
void LabelSettingsScreen::fillCards(size_t first, size_t end)
{
    const state::AsyncValue<LabelSettings> stored = m_container.read(labelSettingsProvider);
    if (m_phase != Phase::content || !stored.hasValue() || m_slots.size() != kSlots)
        return;
    // Raised before the cards are made: the last slot goes through fillMissingCard, which refuses
    // to run while the number is below seven. The maximum keeps a partial fill from lowering the
    // progress.
    m_cardsFilled = std::max(m_cardsFilled, end);
    const LabelSettings settings = stored.value();
    const std::optional<LabelTexts> texts = labelTextsFor(settings, m_container.read(printerStoreProvider));

    // The preview lives across rebuilds and keeps its render loop. While a size field is typed
    // in, its card stays as it is (taking the field out would take its focus) and is made again
    // alone once the focus has left.
    const bool typing = m_sizeFields && m_sizeFields->typing();
    // A pill or a tile picked with Space makes its card again: the keys stay on that control,
    // where Qt would hand them on to the first control of the page, the test print.
    const ui::KeysAcrossRebuild keys(*this, this);
    // Moved to the screen before slot 0 is emptied, or the preview would go away with its old
    // card; previewCard puts it into the new one. Other ranges leave slot 0 alone, so the preview
    // stays where it is.
    if (m_preview && first == 0)
        m_preview->setParent(this);
    // The design and symbology cards are built outside this class and get save in this form as
    // their one way to change the settings.
    const LabelSave saver = [this](std::function<LabelSettings(LabelSettings)> change) { save(std::move(change)); };
    for (size_t slot = first; slot < end; ++slot) {
        switch (slot) {
        case 0:
            fillSlot(m_slots[0], previewCard(settings, texts, m_slots[0]));
            break;
        case 1:
            fillSlot(m_slots[1], printerCard(settings, m_slots[1]));
            break;
        case 2:
            // The fields take over the new settings in place, while the rest of the card waits for
            // refillSizeCard.
            if (typing)
                m_sizeFields->setSettings(settings);
            else
                fillSizeCard(settings);
            break;
        case 3:
            fillSlot(m_slots[3], makeLabelDesignCard(settings, saver, m_slots[3]));
            break;
        case 4:
            fillSlot(m_slots[4], makeLabelSymbologyCard(settings, saver, m_slots[4]));
            break;
        case 5:
            fillSlot(m_slots[5], contentCard(settings, m_slots[5]));
            break;
        default:
            fillMissingCard();
            break;
        }
    }
    // Done last, when the new controls exist and one of them can take over the keys.
    keys.handOn(*this);
}

// Handed to the size fields as a callback, to catch up on the rebuild that fillCards put off while
// they were in use. If they are being typed in again by then, it returns and the card stays.
void LabelSettingsScreen::refillSizeCard()
{
    const state::AsyncValue<LabelSettings> stored = m_container.read(labelSettingsProvider);
    if (m_phase != Phase::content || !stored.hasValue() || m_slots.size() != kSlots
        || (m_sizeFields && m_sizeFields->typing()))
        return;
    // Tab out of the fields reached a control of this card or of another one: it keeps the keys.
    const ui::KeysAcrossRebuild keys(*this, this);
    fillSizeCard(stored.value());
    keys.handOn(*this);
}

void LabelSettingsScreen::fillSizeCard(const LabelSettings& settings)
{
    // The card comes with fields of its own, which stand in the keys' order where the card puts
    // them: fields kept from an earlier card kept their place among the controls that were gone,
    // and Tab from the gap went to the test print at the top of the page.
    if (m_sizeFields) {
        // The pointer is cleared because the next card may have no fields at all: with a sheet
        // chosen, sizeCard makes none, and the typing check must not reach the old ones.
        m_sizeFields->hide();
        m_sizeFields->deleteLater();
        m_sizeFields = nullptr;
    }
    fillSlot(m_slots[2], sizeCard(settings, m_slots[2]));
    // A card made again after the others stands at the end of the window's keys' order: Tab from
    // its last control went back to the sidebar. Its controls go after those of the cards above.
    placeInKeysOrder(2);
}

void LabelSettingsScreen::placeInKeysOrder(size_t slot)
{
    if (!m_slots[slot])
        return;
    // The slots before this one are the cards to follow: for slot 2 these are slots 0 and 1, for
    // slot 6 slots 0 to 5. A slot that is already gone is skipped above.
    ui::placeKeysAfter(*m_slots[slot], std::vector<QWidget*>(m_slots.begin(), m_slots.begin() + long(slot)));
}

void LabelSettingsScreen::fillMissingCard()
{
    // A count that comes while the page is still being made waits for its card's turn.
    if (m_phase != Phase::content || m_slots.size() != kSlots || m_cardsFilled < kSlots)
        return;
    // A count still loading or failed is treated as 0, so the card shows the "none missing" text
    // and no button to create codes.
    const state::AsyncValue<int64_t> missing = m_container.read(labelMissingCountProvider);
    fillSlot(m_slots[6], missingCard(missing.hasValue() ? missing.value() : 0, m_slots[6]));
    placeInKeysOrder(6);
}

// Takes a function instead of finished settings: a caller names just the field it changes and does
// not hand back the whole copy its card was built from, which may be out of date.
void LabelSettingsScreen::save(std::function<LabelSettings(LabelSettings)> change)
{
    // The controls show the stored settings again with the next state.
    LabelSettingsFlow(labelPorts(m_container)).change(change);
}

// Without texts there is nothing to draw or print: the preview is hidden, still owned by the
// screen, and the test button gets an empty callback. When texts are there again, the same preview
// is updated and shown.
QWidget* LabelSettingsScreen::previewCard(
    const LabelSettings& settings, const std::optional<LabelTexts>& texts, QWidget* parent)
{
    const AppLocalizations l = ui::catalogueOf(parent);
    QVBoxLayout* layout = nullptr;
    QWidget* body = column(parent, layout);
    if (texts) {
        if (!m_preview)
            m_preview = new LabelPreview(settings, texts->sample(), body);
        else
            m_preview->setLabel(settings, texts->sample());
        layout->addWidget(m_preview);
        m_preview->show();
    } else if (m_preview) {
        m_preview->hide();
    }
    auto* test = new ui::AppButton(
        { .label = l.labelsTestPrint(),
            .onPressed = texts ? std::function<void()>([this, settings, t = *texts] { testPrint(settings, t); })
                               : std::function<void()>(),
            .variant = ui::AppButtonVariant::secondary,
            .icon = ui::icons::printer.codePoint,
            .busy = m_testing },
        body);
    test->setObjectName(QStringLiteral("label-test-print"));
    layout->addWidget(test, 0, Qt::AlignLeading);
    // The subtitle names the size of one label cell as the settings work it out, not the width and
    // height fields directly.
    const LabelCellMm cell = settings.cellMm();
    auto* card = new ui::SectionCard(
        { .title = l.backupImportPreview(), .subtitle = l.labelsPreviewHint(mmText(cell.width), mmText(cell.height)) },
        body, parent);
    card->setObjectName(QStringLiteral("label-preview-card"));
    return card;
}

QWidget* LabelSettingsScreen::printerCard(const LabelSettings& settings, QWidget* parent)
{
    const AppLocalizations l = ui::catalogueOf(parent);
    const ui::TarlexTheme& theme = ui::themeOf(parent);
    QVBoxLayout* layout = nullptr;
    QWidget* body = column(parent, layout);
    // PDF can do without a saved printer; the other languages cannot. With TSPL and no printer,
    // the card shows the warning banner and a primary "choose" button; with PDF and no printer,
    // there is no banner and the button is secondary.
    const bool needed = settings.language != LabelLanguage::pdf && !settings.printer;
    layout->addWidget(printerLine(settings, needed, body));
    if (needed) {
        auto* banner = new ui::AppBanner({ .tone = ui::StatusTone::warn, .message = l.labelsPrintNoPrinter() }, body);
        banner->setObjectName(QStringLiteral("label-printer-banner"));
        layout->addWidget(banner);
    }
    auto* choose
        = new ui::AppButton({ .label = settings.printer ? l.labelsPrinterChange() : l.labelsPrinterChoose(),
                                .onPressed = [this] { choosePrinter(); },
                                .variant = needed ? ui::AppButtonVariant::primary : ui::AppButtonVariant::secondary },
            body);
    choose->setObjectName(QStringLiteral("label-choose-printer"));
    layout->addWidget(choose, 0, Qt::AlignLeading);
    layout->addWidget(heading(l.labelsLanguageTitle(), body));
    const std::tuple<LabelLanguage, QString, QString> languages[] = {
        { LabelLanguage::tspl, l.labelsLangTspl(), l.labelsLangTsplHint() },
        { LabelLanguage::escpos, l.labelsLangEscpos(), l.labelsLangEscposHint() },
        { LabelLanguage::pdf, l.labelsLangPdf(), l.labelsLangPdfHint() },
    };
    for (const auto& [language, title, hint] : languages) {
        // A sheet can be printed as PDF alone, so the other two languages are disabled while one
        // is chosen.
        const bool enabled = !settings.sheet || language == LabelLanguage::pdf;
        // The language is copied into the callback, because the array it comes from ends with this
        // method and the tap comes later.
        auto* row = new LabelLanguageRow(
            title, hint, settings.language == language, enabled,
            [this, lang = language] { save([lang](LabelSettings s) { return labelWithLanguage(s, lang); }); }, body);
        row->setObjectName(QStringLiteral("label-language-") + labelLanguageName(language));
        layout->addWidget(row);
    }
    Q_UNUSED(theme);
    auto* card
        = new ui::SectionCard({ .title = l.labelsPrinterCard(), .subtitle = l.labelsPrinterHint() }, body, parent);
    card->setObjectName(QStringLiteral("label-printer-card"));
    return card;
}

// The contents depend on the settings: the presets, custom size and columns appear without a
// sheet, the density for TSPL, and the rotation for every language but PDF. A change of sheet or
// language therefore needs the card made again.
QWidget* LabelSettingsScreen::sizeCard(const LabelSettings& settings, QWidget* parent)
{
    const AppLocalizations l = ui::catalogueOf(parent);
    QVBoxLayout* layout = nullptr;
    QWidget* body = column(parent, layout);
    layout->addWidget(heading(l.labelsSheetTitle(), body));
    // The order must match the entries of the list below, because the chosen index is looked up
    // here: index 0 is no sheet, index 1 the 3x8 sheet, index 2 the 4x10 sheet.
    const std::vector<std::optional<LabelSheet>> sheets { std::nullopt, LabelSheet::a4_3x8, LabelSheet::a4_4x10 };
    // Stays empty if the stored sheet is not among the options, and the list then shows no
    // selection.
    std::optional<size_t> selected;
    for (size_t i = 0; i < sheets.size(); ++i) {
        if (sheets[i] == settings.sheet)
            selected = i;
    }
    auto* sheetList
        = new ui::ChoiceList({ .entries = { { l.labelsSheetNone() }, { l.labelsSheet3x8() }, { l.labelsSheet4x10() } },
                                 .selected = selected,
                                 .onSelected =
                                     [this, sheets](size_t index) {
                                         const std::optional<LabelSheet> sheet = sheets[index];
                                         save([sheet](LabelSettings s) { return labelWithSheet(s, sheet); });
                                     } },
            body);
    sheetList->setObjectName(QStringLiteral("label-sheet"));
    layout->addWidget(sheetList);
    if (!settings.sheet) {
        layout->addWidget(heading(l.labelsSizePreset(), body));
        auto* presetRow = new QWidget(body);
        auto* presets = new ui::WrapLayout(presetRow, 8, 4, Qt::AlignLeading);
        for (const Preset& preset : kPresets) {
            // Both sides must match exactly: a stored 50 x 30 marks that pill and not 50 x 25, and
            // a custom 50.5 x 30 marks none.
            const bool on = settings.widthMm == preset.width && settings.heightMm == preset.height;
            presets->addWidget(choicePill(
                QStringLiteral("label-preset-%1x%2").arg(mmText(preset.width), mmText(preset.height)),
                l.labelsSizeMm(mmText(preset.width), mmText(preset.height)), on,
                [this, preset] {
                    // Width and height go in one change, so no state with the new width and the
                    // old height is stored in between.
                    save([preset](LabelSettings s) {
                        return labelWithSize(s, { .widthMm = preset.width, .heightMm = preset.height });
                    });
                },
                presetRow));
        }
        layout->addWidget(presetRow);
        layout->addWidget(heading(l.labelsSizeCustom(), body));
        // Kept in a member so that fillCards can see whether someone is typing and can pass new
        // settings to the fields. The two callbacks store a size and rebuild this card.
        m_sizeFields = new LabelSizeFields(
            settings,
            [this](LabelSizeChange change) { save([change](LabelSettings s) { return labelWithSize(s, change); }); },
            [this] { refillSizeCard(); }, body);
        layout->addWidget(m_sizeFields);
        m_sizeFields->show();
        layout->addWidget(heading(l.labelsSizeColumns(), body));
        auto* columns = new QHBoxLayout;
        columns->setSpacing(8);
        for (int n = 1; n <= 3; ++n) {
            columns->addWidget(choicePill(
                QStringLiteral("label-columns-%1").arg(n), QString::number(n), settings.columns == n,
                [this, n] { save([n](LabelSettings s) { return s.copyWith({ .columns = n }); }); }, body));
        }
        columns->addStretch(1);
        layout->addLayout(columns);
        layout->addWidget(labelHint(l.labelsSizeColumnsHint(), body));
    } else {
        layout->addWidget(labelHint(l.labelsSheetHint(), body));
    }
    if (settings.language == LabelLanguage::tspl) {
        layout->addWidget(heading(l.labelsSizeDensity(), body));
        auto* slider = new QSlider(Qt::Horizontal, body);
        slider->setObjectName(QStringLiteral("label-density"));
        slider->setRange(1, 15);
        // A position being dragged wins over the stored density, so a card made again in the
        // middle of a drag does not jump back.
        slider->setValue(int(std::lround(m_draggedDensity.value_or(settings.density))));
        slider->setAccessibleName(l.labelsSizeDensity());
        auto* value = ui::plainTextLabel(QString::number(slider->value()), ui::themeOf(body).text().labelLarge, body);
        value->setObjectName(QStringLiteral("label-density-value"));
        // While the handle moves, just the number beside it and the remembered position change;
        // nothing is stored for the steps in between.
        connect(slider, &QSlider::sliderMoved, this, [this, value](int position) {
            m_draggedDensity = position;
            value->setText(QString::number(position));
        });
        // Letting go stores the density once. The remembered position is cleared before the save,
        // so the card made from the new state shows the stored value again. Without a move, the
        // slider's own value is used.
        connect(slider, &QSlider::sliderReleased, this, [this, slider] {
            const int density = int(std::lround(m_draggedDensity.value_or(slider->value())));
            m_draggedDensity.reset();
            save([density](LabelSettings s) { return s.copyWith({ .density = density }); });
        });
        auto* row = new QHBoxLayout;
        row->addWidget(slider, 1);
        row->addWidget(value);
        layout->addLayout(row);
    }
    if (settings.language != LabelLanguage::pdf) {
        layout->addWidget(labelSwitchRow(
            QStringLiteral("label-rotate"), l.labelsSizeRotate(), QString(), settings.rotate180,
            [this](bool on) { save([on](LabelSettings s) { return s.copyWith({ .rotate180 = on }); }); }, body));
    }
    auto* card = new ui::SectionCard({ .title = l.labelsSizeCard() }, body, parent);
    card->setObjectName(QStringLiteral("label-size-card"));
    return card;
}

QWidget* LabelSettingsScreen::contentCard(const LabelSettings& settings, QWidget* parent)
{
    const AppLocalizations l = ui::catalogueOf(parent);
    QVBoxLayout* layout = nullptr;
    QWidget* body = column(parent, layout);
    // The apply function is copied into the callback, since the list of rows is a temporary that
    // ends with the loop. It is applied to the content passed in at save time, so flipping one
    // switch leaves the other five as they are.
    for (const LabelContentRow& row : labelContentRows(l, settings.content)) {
        layout->addWidget(labelSwitchRow(
            QStringLiteral("label-content-") + row.contentKey, row.title, row.hint, row.value,
            [this, apply = row.apply](bool on) {
                save([apply, on](LabelSettings s) { return s.copyWith({ .content = apply(s.content, on) }); });
            },
            body));
    }
    layout->addWidget(heading(l.labelsNameLocaleTitle(), body));
    auto* localeRow = new QWidget(body);
    auto* locales = new ui::WrapLayout(localeRow, 8, 4, Qt::AlignLeading);
    // The first text of each pair is the value stored as the name's language and part of the
    // pill's object name; the second is the text shown.
    const std::pair<QString, QString> codes[] = { { QStringLiteral("store"), l.labelsNameLocaleStore() },
        { QStringLiteral("ar"), l.labelsNameLocaleAr() }, { QStringLiteral("en"), l.labelsNameLocaleEn() } };
    for (const auto& [code, label] : codes) {
        locales->addWidget(choicePill(
            QStringLiteral("label-locale-") + code, label, settings.nameLocale == code,
            [this, c = code] { save([c](LabelSettings s) { return s.copyWith({ .nameLocale = c }); }); }, localeRow));
    }
    layout->addWidget(localeRow);
    auto* card = new ui::SectionCard({ .title = l.labelsContentCard() }, body, parent);
    card->setObjectName(QStringLiteral("label-content-card"));
    return card;
}

// The two buttons depend on different things: creating codes is offered while products lack one,
// printing while the last successful run left ids. After a run that covered everything, the count
// is 0 and the print button alone remains.
QWidget* LabelSettingsScreen::missingCard(int64_t missing, QWidget* parent)
{
    const AppLocalizations l = ui::catalogueOf(parent);
    QVBoxLayout* layout = nullptr;
    QWidget* body = column(parent, layout);
    QLabel* count
        = ui::plainTextLabel(missing != 0 ? l.labelsMissingCount(QString::number(missing)) : l.labelsMissingNone(),
            ui::themeOf(body).text().bodyMedium, body);
    count->setObjectName(QStringLiteral("label-missing-count"));
    layout->addWidget(count);
    if (missing > 0) {
        auto* button = new ui::AppButton({ .label = l.labelsGenerate(),
                                             .onPressed = [this] { generate(); },
                                             .variant = ui::AppButtonVariant::secondary,
                                             .busy = m_generating },
            body);
        button->setObjectName(QStringLiteral("label-generate"));
        layout->addWidget(button, 0, Qt::AlignLeading);
    }
    if (!m_generatedIds.empty()) {
        auto* print = new ui::AppButton(
            { .label = l.labelsGeneratePrintNow(),
                .onPressed =
                    [this] {
                        // The ids are read when the button is pressed and travel as the page's
                        // extra, from which the print screen takes its chosen products.
                        if (m_router)
                            m_router->push(app_state::Routes::labels(), {}, chosenProducts(m_generatedIds));
                    },
                .variant = ui::AppButtonVariant::secondary },
            body);
        print->setObjectName(QStringLiteral("label-generate-print"));
        layout->addWidget(print, 0, Qt::AlignLeading);
    }
    auto* card = new ui::SectionCard({ .title = l.labelsMissingTitle() }, body, parent);
    card->setObjectName(QStringLiteral("label-missing-card"));
    return card;
}

// This method stores nothing itself; it opens the sheet and reports the result. The sheet may
// answer after the screen is gone, hence the guarded pointer, and an answer without a printer
// shows no notice.
void LabelSettingsScreen::choosePrinter()
{
    QPointer<LabelSettingsScreen> self(this);
    showLabelPrinterSheet(this, [self](std::optional<printing::SavedPrinter> printer) {
        if (!self || !printer)
            return;
        const AppLocalizations l = ui::catalogueOf(self);
        ui::showNotice(self, l.labelsPrinterSaved(printing::savedPrinterTitle(l, *printer)), ui::NoticeKind::success);
    });
}

void LabelSettingsScreen::testPrint(const LabelSettings& settings, const LabelTexts& texts)
{
    // One test at a time: further presses are ignored until the result arrives.
    if (m_testing)
        return;
    // Set before the cards are made again, so that the new test button is built as busy.
    m_testing = true;
    fillCards();
    QPointer<LabelSettingsScreen> self(this);
    LabelPrintOptions options;
    // The job is given the settings passed to this call, so a retry prints with the same ones even
    // if the stored settings have changed since.
    options.override = settings;
    m_job = m_container.read(labelPrintServiceProvider)
                ->printData({ { 1, texts.sample(), QStringLiteral("sample") } }, std::move(options),
                    [self, settings, texts](LabelPrintResult result) {
                        if (!self)
                            return;
                        // The flag has to fall before the cards are made, or the button would stay
                        // busy, and before the outcome is shown, because its retry calls testPrint
                        // again and would be turned away. Dropping the finished job leaves the
                        // destructor nothing to cancel.
                        self->m_testing = false;
                        self->m_job.reset();
                        self->fillCards();
                        showLabelOutcome(self, result.failure,
                            [self, settings, texts] {
                                if (self)
                                    self->testPrint(settings, texts);
                            },
                            result.outcome, 1, { .offerSettings = false, .test = true, .file = result.file });
                    });
}

// Creates the missing barcodes and then offers to print the products that got one. The flag blocks
// a second run and makes the button busy; both callbacks clear it before the card is made again,
// so the button returns to normal whether the run succeeded or failed.
void LabelSettingsScreen::generate()
{
    if (m_generating)
        return;
    m_generating = true;
    // Only the card with the button changes while the codes are made and when they are done:
    // making every card again held the window for more than a frame each time.
    fillMissingCard();
    QPointer<LabelSettingsScreen> self(this);
    // On a worker: a large catalogue's codes take seconds to draw and write.
    LabelBarcodes(labelPorts(m_container))
        .generate(
            std::nullopt,
            [self](GenerateOutcome outcome) {
                if (!self)
                    return;
                // The ids of this run replace those of the run before, so "print now" covers the
                // latest products. The codes themselves are not kept here.
                self->m_generatedIds.clear();
                self->m_generatedIds.reserve(outcome.created.size());
                for (auto& [id, code] : outcome.created)
                    self->m_generatedIds.push_back(std::move(id));
                // The product list was read before the new codes existed, so it has to be read
                // again.
                self->m_container.invalidate(labelProductsProvider);
                ui::showNotice(self,
                    ui::catalogueOf(self).labelsGenerateDone(QString::number(self->m_generatedIds.size())),
                    ui::NoticeKind::success);
                self->m_generating = false;
                self->fillMissingCard();
            },
            [self](std::exception_ptr) {
                if (!self)
                    return;
                // The ids of an earlier successful run are left alone, so its print button is
                // still there after a failure.
                ui::showNotice(self, ui::catalogueOf(self).labelsGenerateFailed(), ui::NoticeKind::error);
                self->m_generating = false;
                self->fillMissingCard();
            });
}

// Runs once for each screen, from a queued call in the constructor. The user gets a notice just
// when the repair returns something; an empty result passes silently.
void LabelSettingsScreen::reconcile()
{
    try {
        if (!LabelBarcodes(labelPorts(m_container)).reconcile().empty())
            ui::showNotice(this, ui::catalogueOf(this).labelsBarcodeRegenerated(), ui::NoticeKind::warning);
    } catch (...) {
        // A failed repair is tried again the next time the screen opens.
    }
}

} // namespace tarlex::labels
