/*
 * Builds the designer's controls once, in one column from the presets down to the reset, and
 * afterwards only updates what they show. The constructor builds the widgets, watches the
 * providers and calls refresh, which reads the current values and sets them on the controls. A tap
 * goes the other way: its callback hands a change, a preset, a reset or a display mode to
 * PosDesignActions, while the add sound goes to the scanner setting. The handlers don't set the
 * control themselves, so what is shown comes back through the providers and refresh.
 */
#include "features/pos/view/designer/pos_design_panel.h"

#include "features/pos/flow/design_actions.h"
#include "features/pos/state/pos_design_store.h"
#include "features/pos/state/pos_providers.h"
#include "features/pos/view/designer/design_controls.h"
#include "features/pos/view/designer/designer_icons.h"
#include "platform/customer_display/customer_display_host.h"
#include "platform/customer_display/customer_display_settings.h"
#include "platform/scanner/scanner_settings.h"
#include "ui/catalogue.h"
#include "ui/controls/app_button.h"
#include "ui/controls/state_views.h"
#include "ui/provider_subscriber.h"
#include "ui/styled_label.h"
#include "ui/theme_scope.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include <array>
#include <exception>

namespace tarlex::pos {

namespace {

using designer::PresetCard;
using designer::SegmentItem;
using designer::Segments;
using designer::SizeDots;
using designer::StepButton;
using designer::SwitchRow;

// The order here is the order of the cards from left to right. refresh finds the selected card by
// its preset and not by its index, so reordering needs no change there.
constexpr std::array kPresets { PosPreset::list, PosPreset::standard, PosPreset::pictures };

QString presetLabel(const AppLocalizations& texts, PosPreset preset)
{
    // There is no default label, so a compiler that checks switches over enums can point out a
    // preset added later without a label.
    switch (preset) {
    case PosPreset::list:
        return texts.posDesignPresetList();
    case PosPreset::standard:
        return texts.posDesignPresetStandard();
    case PosPreset::pictures:
        return texts.posDesignPresetPictures();
    }
    // Reached only for a value that is none of the enumerators, such as one cast from an integer;
    // it then reads as the standard layout.
    return texts.posDesignPresetStandard();
}

// A one-pixel rule in the divider colour.
class DesignDivider final : public QWidget {
public:
    explicit DesignDivider(QWidget* parent)
        : QWidget(parent)
    {
        // A plain widget without a layout has no size hint of its own, so the height of the rule
        // has to be set here.
        setFixedHeight(1);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        // The colour is looked up at each paint and not kept, so a repaint after a theme change
        // draws the new one.
        QPainter painter(this);
        painter.fillRect(rect(), ui::paletteOf(this).border);
    }
};

// Small, medium and large by their steps 1 to 3.
std::vector<SegmentItem> sizeSteps(const AppLocalizations& texts)
{
    // The values are stored as they stand in imgSize, cat and cart, and refresh passes the same
    // numbers back to setSelected. All three rows therefore have the segment keys "seg-1" to
    // "seg-3"; the object name of the row tells them apart.
    return {
        { 1, QStringLiteral("1"), texts.posDesignSmall() },
        { 2, QStringLiteral("2"), texts.posDesignMedium() },
        { 3, QStringLiteral("3"), texts.posDesignLarge() },
    };
}

// The theme is found through the widget passed in, so the panel must already stand under its
// themed parent when the labels are built. The style is returned by value with the colour of that
// moment.
ui::TarlexTextStyle designHeadingStyle(const QWidget* panel)
{
    const ui::TarlexTheme& theme = ui::themeOf(panel);
    return theme.text().titleSmall.withColor(theme.palette().foreground);
}

ui::TarlexTextStyle designMutedStyle(const QWidget* panel)
{
    const ui::TarlexTheme& theme = ui::themeOf(panel);
    return theme.text().bodySmall.withColor(theme.palette().mutedForeground);
}

// Makes a row of segments that belongs to `owner` through Qt's parent link. The caller still has
// to add it to a layout, and keeps the pointer so that refresh can set the selection.
Segments* designSegments(
    const QString& key, std::vector<SegmentItem> items, std::function<void(int)> onChange, QWidget* owner)
{
    auto* segments = new Segments(std::move(items), std::move(onChange), owner);
    segments->setObjectName(key);
    return segments;
}

} // namespace

QString PosDesignPanel::presetHint(const AppLocalizations& texts, const std::optional<PosPreset>& preset)
{
    // No preset means that the design matches none of them, the same state in which refresh shows
    // the custom badge.
    if (!preset)
        return texts.posDesignCustomHint();
    switch (*preset) {
    case PosPreset::list:
        return texts.posDesignPresetListHint();
    case PosPreset::standard:
        return texts.posDesignPresetStandardHint();
    case PosPreset::pictures:
        return texts.posDesignPresetPicturesHint();
    }
    // A value outside the enumerators gets the custom hint, whereas presetLabel falls back to the
    // standard label.
    return texts.posDesignCustomHint();
}

// The order in the body matters: build sets the control pointers that refresh uses without a null
// check, so it has to run before anything can call refresh.
PosDesignPanel::PosDesignPanel(
    state::ProviderContainer& container, bool sideBySide, std::function<void()> openKeyHelp, QWidget* parent)
    : QWidget(parent)
    , m_container(container)
    , m_sideBySide(sideBySide)
    , m_openKeyHelp(std::move(openKeyHelp))
{
    setObjectName(QStringLiteral("pos-design-panel"));
    build();
    // The callback holds a bare `this`. The subscriber is the last member declared, so it is
    // destroyed before the other members, and before the QWidget base deletes the child controls
    // that refresh touches.
    m_subscriber = std::make_unique<ui::ProviderSubscriber>(container, [this] { refresh(); });
    m_subscriber->watch(posDesignProvider);
    m_subscriber->watch(posDefaultDesignProvider);
    m_subscriber->watch(posStoreHasImagesProvider);
    m_subscriber->watch(platform::customerDisplaySettingsProvider);
    m_subscriber->watch(platform::customerDisplayHostProvider);
    m_subscriber->watch(scanner::addSoundOnProvider);
    // Fills the controls for the first time. Until this call the hint is empty, the step buttons
    // have no action and no segment is selected.
    refresh();
}

// Defined here because the header only declares ProviderSubscriber, and unique_ptr needs the
// complete type to delete it.
PosDesignPanel::~PosDesignPanel() = default;

// Runs once, from the constructor; a second run would add the cards to m_presets again. The order
// of the calls is the order on screen. The column's own spacing is 0, so each gap is an explicit
// addSpacing or a margin.
void PosDesignPanel::build()
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    buildPresets(column);
    column->addSpacing(16);
    column->addWidget(new DesignDivider(this));
    buildTileControls(column);
    buildCategoryControls(column);
    buildCartControls(column);
    buildCustomerDisplay(column);
    buildFooter(column);
}

// `above` separates the heading from the section before it, and the fixed 8 below ties it to its
// own control. With 16 above, a heading stands twice as far from the previous control as from its
// own.
void PosDesignPanel::addHeading(QVBoxLayout* column, const QString& text, int above)
{
    column->addSpacing(above);
    QLabel* label = ui::plainTextLabel(text, designHeadingStyle(this), this);
    label->setWordWrap(true);
    label->setAccessibleDescription(QStringLiteral("heading"));
    column->addWidget(label);
    column->addSpacing(8);
}

// The row starts without a stored value; the caller keeps the returned pointer and refresh sets
// it. `onChange` receives the wanted new value, the negation of the one shown.
designer::SwitchRow* PosDesignPanel::addSwitch(
    QVBoxLayout* column, const QString& key, const QString& title, std::function<void(bool)> onChange)
{
    auto* row = new SwitchRow(title, std::move(onChange), this);
    row->setObjectName(key);
    column->addWidget(row);
    return row;
}

// Quick layouts, with the custom badge while the design is none of them, and the hint of the
// chosen one.
void PosDesignPanel::buildPresets(QVBoxLayout* column)
{
    const AppLocalizations texts = ui::catalogueOf(this);
    auto* caption = new QHBoxLayout();
    caption->setContentsMargins(0, 0, 0, 0);
    caption->setSpacing(8);
    QLabel* presetsTitle = ui::plainTextLabel(texts.posDesignPresets(), designHeadingStyle(this), this);
    presetsTitle->setAccessibleDescription(QStringLiteral("heading"));
    // The stretch gives the title the free width and so pushes the badge to the end of the line.
    caption->addWidget(presetsTitle, 1);
    m_customBadge = new ui::StatusBadge(ui::StatusTone::info, texts.posDesignCustom(), std::nullopt, this);
    m_customBadge->setObjectName(QStringLiteral("pos-design-custom"));
    caption->addWidget(m_customBadge, 0, Qt::AlignVCenter);
    column->addLayout(caption);
    column->addSpacing(8);

    auto* cards = new QHBoxLayout();
    cards->setContentsMargins(0, 0, 0, 0);
    cards->setSpacing(8);
    for (PosPreset preset : kPresets) {
        // `preset` is captured by value, since the loop variable is gone by the time the card is
        // tapped. The equal stretch of 1 shares the row's width evenly among the cards.
        auto* card = new PresetCard(
            preset, presetLabel(texts, preset), [this, preset] { choosePreset(preset); }, this);
        cards->addWidget(card, 1);
        m_presets.push_back(card);
    }
    column->addLayout(cards);
    column->addSpacing(8);
    // Created empty because the text depends on the design; refresh fills it through presetHint.
    m_hint = ui::plainTextLabel(QString(), designMutedStyle(this), this);
    m_hint->setObjectName(QStringLiteral("pos-design-hint"));
    m_hint->setWordWrap(true);
    column->addWidget(m_hint);
}

// The product tiles: their style, size, pictures and what else they show.
void PosDesignPanel::buildTileControls(QVBoxLayout* column)
{
    const AppLocalizations texts = ui::catalogueOf(this);
    addHeading(column, texts.posDesignStyle(), 16);
    // Segments carries plain integers, so the enum is cast to int for the items and cast back in
    // the callback. refresh uses the same cast to select, so the three places have to agree. The
    // callback's change names one field only; the others keep their defaults in PosDesignChange.
    m_style = designSegments(
        QStringLiteral("pos-design-style"),
        {
            { static_cast<int>(PosTileStyle::card), posTileStyleName(PosTileStyle::card), texts.posDesignStyleCard(),
                designer_icons::styleCard.codePoint },
            { static_cast<int>(PosTileStyle::row), posTileStyleName(PosTileStyle::row), texts.posDesignStyleRow(),
                designer_icons::styleRow.codePoint },
        },
        [this](int value) { save({ .style = static_cast<PosTileStyle>(value) }); }, this);
    column->addWidget(m_style);

    addHeading(column, texts.posDesignItemSize(), 16);
    auto* stepper = new QHBoxLayout();
    stepper->setContentsMargins(0, 0, 0, 0);
    stepper->setSpacing(8);
    // Both step buttons start without an action and are therefore disabled. refresh gives each one
    // its action according to the present size.
    m_smaller = new StepButton(designer_icons::smaller.codePoint, texts.posDesignSmaller(), this);
    m_smaller->setObjectName(QStringLiteral("pos-design-smaller"));
    m_dots = new SizeDots(this);
    m_bigger = new StepButton(designer_icons::bigger.codePoint, texts.posDesignBigger(), this);
    m_bigger->setObjectName(QStringLiteral("pos-design-bigger"));
    stepper->addWidget(m_smaller);
    // The dots take the width left between the two buttons, which keeps the buttons at the ends of
    // the row.
    stepper->addWidget(m_dots, 1);
    stepper->addWidget(m_bigger);
    column->addLayout(stepper);

    column->addSpacing(8);
    m_pictures = addSwitch(column, QStringLiteral("pos-design-pictures"), texts.posDesignPictures(),
        [this](bool on) { save({ .img = on }); });
    column->addSpacing(4);
    // This row has no heading: it belongs to the pictures switch just above it, and refresh
    // enables it only while that switch is on.
    m_pictureSize = designSegments(
        QStringLiteral("pos-design-picture-size"), sizeSteps(texts), [this](int value) { save({ .imgSize = value }); },
        this);
    column->addWidget(m_pictureSize);
    column->addSpacing(8);
    m_price = addSwitch(column, QStringLiteral("pos-design-price"), texts.posDesignShowPrice(),
        [this](bool on) { save({ .price = on }); });
    m_stock = addSwitch(column, QStringLiteral("pos-design-stock"), texts.posDesignShowStock(),
        [this](bool on) { save({ .stock = on }); });
    // This hint never changes, so it is set once here. The subtitle of the pictures switch depends
    // on the store's images and is set in refresh instead.
    m_stock->setSubtitle(texts.posDesignShowStockHint());
    m_tint = addSwitch(column, QStringLiteral("pos-design-tint"), texts.posDesignCategoryColors(),
        [this](bool on) { save({ .tint = on }); });
}

// Where the categories stand and how large their bar is.
void PosDesignPanel::buildCategoryControls(QVBoxLayout* column)
{
    const AppLocalizations texts = ui::catalogueOf(this);
    addHeading(column, texts.posDesignCategoryPlacement(), 16);
    // The segment keys are written out here, while the tile style takes its keys from
    // posTileStyleName.
    m_placement = designSegments(
        QStringLiteral("pos-design-category-placement"),
        {
            { static_cast<int>(PosCatPlacement::top), QStringLiteral("top"), texts.posDesignPlaceTop() },
            { static_cast<int>(PosCatPlacement::side), QStringLiteral("side"), texts.posDesignPlaceSide() },
        },
        [this](int value) { save({ .catPlacement = static_cast<PosCatPlacement>(value) }); }, this);
    column->addWidget(m_placement);

    addHeading(column, texts.posDesignCategoryBar(), 16);
    m_categoryBar = designSegments(
        QStringLiteral("pos-design-category-bar"), sizeSteps(texts), [this](int value) { save({ .cat = value }); },
        this);
    column->addWidget(m_categoryBar);
}

// The cart's motion, hidden items, width and the sound of an add.
void PosDesignPanel::buildCartControls(QVBoxLayout* column)
{
    const AppLocalizations texts = ui::catalogueOf(this);
    column->addSpacing(8);
    m_cartMotion = addSwitch(column, QStringLiteral("pos-design-cart-motion"), texts.posDesignCartMotion(),
        [this](bool on) { save({ .cartMotion = on }); });
    m_cartMotion->setSubtitle(texts.posDesignCartMotionHint());
    m_hideItems = addSwitch(column, QStringLiteral("pos-design-hide-items"), texts.posHideItemsDesignSwitch(),
        [this](bool on) { save({ .hideItems = on }); });
    m_hideItems->setSubtitle(texts.posHideItemsDesignHint());

    // The cart has a width of its own only beside the products.
    if (m_sideBySide) {
        // In the other layout this block is skipped and m_cartWidth stays null, which is why
        // refresh tests that pointer before using it.
        addHeading(column, texts.posDesignCartWidth(), 16);
        m_cartWidth = designSegments(
            QStringLiteral("pos-design-cart-width"), sizeSteps(texts), [this](int value) { save({ .cart = value }); },
            this);
        column->addWidget(m_cartWidth);
    }

    column->addSpacing(8);
    // The sound is a scanner setting and not part of PosDesign, so it bypasses save and has a
    // provider of its own in the constructor's watch list.
    m_addSound = addSwitch(column, QStringLiteral("pos-design-add-sound"), texts.posDesignAddSound(), [this](bool on) {
        try {
            // A failed write may throw here. The exception is caught on the spot because the
            // callback runs inside Qt's event handling, which exceptions must not pass through.
            scanner::setAddSound(m_container, on);
        } catch (const std::exception&) {
            // The switch goes on showing the stored setting.
        }
    });
}

// The customer display, on devices that can drive one.
void PosDesignPanel::buildCustomerDisplay(QVBoxLayout* column)
{
    const AppLocalizations texts = ui::catalogueOf(this);
    // The title and the modes share one container so that refresh can hide them with a single
    // call. The gap of 16 above is a margin inside the container and not spacing in the column, so
    // it disappears together with the row.
    m_displayRow = new QWidget(this);
    m_displayRow->setObjectName(QStringLiteral("pos-design-customer-display-row"));
    auto* display = new QVBoxLayout(m_displayRow);
    display->setContentsMargins(0, 16, 0, 0);
    display->setSpacing(8);
    QLabel* displayTitle = ui::plainTextLabel(texts.customerDisplayTitle(), designHeadingStyle(this), m_displayRow);
    displayTitle->setAccessibleDescription(QStringLiteral("heading"));
    display->addWidget(displayTitle);
    // The integers are DisplayMode values; chooseDisplayMode casts them back and refresh selects
    // by the same cast.
    m_displayMode = designSegments(
        QStringLiteral("pos-design-customer-display"),
        {
            { static_cast<int>(DisplayMode::off), displayModeName(DisplayMode::off), texts.customerDisplayModeOff() },
            { static_cast<int>(DisplayMode::prices), displayModeName(DisplayMode::prices),
                texts.customerDisplayModePrices() },
            { static_cast<int>(DisplayMode::logo), displayModeName(DisplayMode::logo),
                texts.customerDisplayModeLogo() },
        },
        [this](int value) { chooseDisplayMode(value); }, m_displayRow);
    display->addWidget(m_displayMode);
    column->addWidget(m_displayRow);
}

// The keyboard shortcuts, the reset to the store's design and the note that the design
// belongs to this device.
void PosDesignPanel::buildFooter(QVBoxLayout* column)
{
    const AppLocalizations texts = ui::catalogueOf(this);
#if !defined(Q_OS_ANDROID) && !defined(Q_OS_IOS)
    // Keyboard shortcuts exist where there is a keyboard: the desktop.
    column->addSpacing(16);
    auto* keys = new ui::AppButton({ .label = texts.posKeysOpen(),
                                       .onPressed =
                                           [this] {
                                               // The callback is optional, and calling an empty
                                               // std::function would throw std::bad_function_call.
                                               if (m_openKeyHelp)
                                                   m_openKeyHelp();
                                           },
                                       .variant = ui::AppButtonVariant::secondary,
                                       .icon = designer_icons::keyboard.codePoint,
                                       .expand = true },
        this);
    keys->setObjectName(QStringLiteral("pos-design-key-help"));
    column->addWidget(keys);
#endif

    column->addSpacing(16);
    column->addWidget(new DesignDivider(this));
    column->addSpacing(8);
    // Built without a callback, because whether there is anything to reset depends on the design;
    // refresh sets or clears it.
    m_reset = new ui::AppButton({ .label = texts.posDesignReset(),
                                    .variant = ui::AppButtonVariant::tertiary,
                                    .icon = designer_icons::reset.codePoint },
        this);
    m_reset->setObjectName(QStringLiteral("pos-design-reset"));
    column->addWidget(m_reset, 0, Qt::AlignHCenter);
    column->addSpacing(8);
    QLabel* footnote = ui::plainTextLabel(texts.posDesignDeviceOnly(), designMutedStyle(this), this);
    footnote->setObjectName(QStringLiteral("pos-design-device-only"));
    footnote->setWordWrap(true);
    footnote->setAlignment(Qt::AlignHCenter);
    column->addWidget(footnote);
}

// Reads all the state first and then sets every control that depends on it, whichever provider
// changed. A new control that shows a setting needs a line here, and its provider needs a watch in
// the constructor.
void PosDesignPanel::refresh()
{
    const AppLocalizations texts = ui::catalogueOf(this);
    const PosDesign design = m_container.read(posDesignProvider);
    const PosDesign defaults = m_container.read(posDefaultDesignProvider);
    // True only when the answer is there and is yes. While valueOrNull gives null it counts as no,
    // so the pictures switch shows its "none" subtitle until a yes arrives.
    const bool hasImages = [&] {
        const state::AsyncValue<bool> images = m_container.read(posStoreHasImagesProvider);
        // The pointer refers into `images`, which is kept in a named local so that it outlives the
        // pointer.
        const bool* value = images.valueOrNull();
        return value && *value;
    }();
    // Without a value the default-constructed settings stand in, so a mode can still be selected
    // below. The result is copied out before the local `settings` goes away.
    const platform::CustomerDisplaySettings displaySettings = [&] {
        const auto settings = m_container.read(platform::customerDisplaySettingsProvider);
        const platform::CustomerDisplaySettings* value = settings.valueOrNull();
        return value ? *value : platform::CustomerDisplaySettings {};
    }();
    // Holding the shared pointer keeps the host alive until the end of this call.
    const std::shared_ptr<const platform::CustomerDisplayHost> host
        = m_container.read(platform::customerDisplayHostProvider);

    const std::optional<PosPreset> preset = design.preset();
    m_customBadge->setVisible(!preset);
    // Comparing an empty optional with a preset gives false, so a custom design leaves no card
    // selected. With the list preset, the three cards receive true, false, false.
    for (PresetCard* card : m_presets)
        card->setSelected(preset == card->preset());
    m_hint->setText(presetHint(texts, preset));

    m_style->setSelected(static_cast<int>(design.style));
    // A tile size of 3 fills three of the five dots; the label gives the same number to
    // accessibility.
    m_dots->setSize(design.tile, texts.posDesignSizeLabel(QString::number(design.tile)));
    // At size 1 the empty function disables the button, which is the lower end of the range. The
    // action reads the size again when tapped instead of capturing it, so the step counts from the
    // stored value: a stored 3 is saved as 2.
    m_smaller->setAction(design.tile > 1
            ? std::function<void()>([this] { save({ .tile = m_container.read(posDesignProvider).tile - 1 }); })
            : std::function<void()>());
    // The upper end is 5, the number of dots. From 4 a tap saves 5, and the refresh that follows
    // takes the action away.
    m_bigger->setAction(design.tile < 5
            ? std::function<void()>([this] { save({ .tile = m_container.read(posDesignProvider).tile + 1 }); })
            : std::function<void()>());
    m_pictures->setValue(design.img);
    // The subtitle explains why no pictures appear; once the store has images, nullopt hides it.
    m_pictures->setSubtitle(hasImages ? std::nullopt : std::optional<QString>(texts.posDesignPicturesNone()));
    m_pictureSize->setSelected(design.imgSize);
    // With pictures off the row is dimmed and takes no taps, but it still shows the stored size,
    // which applies again when they are switched on.
    m_pictureSize->setEnabled(design.img);
    m_price->setValue(design.price);
    m_stock->setValue(design.stock);
    m_tint->setValue(design.tint);
    m_placement->setSelected(static_cast<int>(design.catPlacement));
    m_categoryBar->setSelected(design.cat);
    m_cartMotion->setValue(design.cartMotion);
    m_hideItems->setValue(design.hideItems);
    if (m_cartWidth)
        m_cartWidth->setSelected(design.cart);
    m_addSound->setValue(m_container.read(scanner::addSoundOnProvider));
    // A missing host hides the row just as an unsupported display does. The null test has to come
    // first.
    m_displayRow->setVisible(host && host->isSupported());
    m_displayMode->setSelected(static_cast<int>(displaySettings.mode));
    // When the design already equals the default there is nothing to reset, so the button gets an
    // empty callback.
    m_reset->setOnPressed(design.isDefaultFor(defaults) ? std::function<void()>() : [this] { reset(); });
}

// The controls go on showing the stored design, which is what the till uses, when a save fails.
void PosDesignPanel::save(const PosDesignChange& change)
{
    // The actions object is made for this one call from the container's ports, so the panel keeps
    // no second copy of the design.
    PosDesignActions(posPorts(m_container)).change(change);
}

void PosDesignPanel::choosePreset(PosPreset preset)
{
    // A preset goes through its own action and not through save, whose callers here each change a
    // single field.
    PosDesignActions(posPorts(m_container)).choosePreset(preset);
}

void PosDesignPanel::reset()
{
    PosDesignActions(posPorts(m_container)).reset();
}

void PosDesignPanel::chooseDisplayMode(int mode)
{
    // The integer comes from the items in buildCustomerDisplay, so it is one of the DisplayMode
    // values listed there. The mode is kept apart from PosDesign and returns through
    // customerDisplaySettingsProvider.
    PosDesignActions(posPorts(m_container)).chooseDisplayMode(static_cast<DisplayMode>(mode));
}

} // namespace tarlex::pos
