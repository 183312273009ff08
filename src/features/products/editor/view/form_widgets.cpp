/*
 * Builds the small shared widgets and the three level blocks of the product form out of plain Qt
 * widgets and the ui kit. The level blocks read the form's state while they are being built and
 * choose from it what to show. Clicks and typing go back through form.flow() instead of changing
 * the widgets here. Their handlers hold the form by reference, so the form has to outlive the
 * widgets they return. Texts and unit names come from the form too, so the blocks follow its
 * language.
 */
#include "features/products/editor/view/form_widgets.h"

#include "core/catalog/levels_form.h"
#include "features/products/editor/view/product_form.h"
#include "l10n/labels.h"
#include "ui/controls/app_button.h"
#include "ui/controls/choice_pill.h"
#include "ui/controls/text_field.h"
#include "ui/controls/wrap_layout.h"
#include "ui/fonts.h"
#include "ui/kit_icons.h"
#include "ui/theme_scope.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace tarlex::product_editor {

namespace {

// Event filter that runs a callback when the watched object loses the focus and otherwise leaves
// events alone. It carries no signals of its own, which is why a plain QObject with a
// std::function is enough.
class FocusOutFilter final : public QObject {
public:
    FocusOutFilter(std::function<void()> check, QObject* parent)
        : QObject(parent)
        , m_check(std::move(check))
    {
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // The callback runs before the watched widget handles the event itself, so it must not
        // delete that widget on the spot. An empty callback is skipped, since calling an empty
        // std::function throws.
        if (event->type() == QEvent::FocusOut && m_check)
            m_check();
        // Passing the event on, not swallowing it, lets the input do its own focus-out work, such
        // as hiding the cursor.
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> m_check;
};

// Sets the text colour through the palette. Both roles are written because labels draw with
// WindowText while editable widgets draw with Text.
void setColor(QWidget& widget, const QColor& color)
{
    QPalette p = widget.palette();
    p.setColor(QPalette::WindowText, color);
    p.setColor(QPalette::Text, color);
    widget.setPalette(p);
}

// Composes the caption of a template from the shop's unit names, largest level first. With units
// named "Box", "Strip" and "Tablet", boxStrip gives "Box + Strip" and boxStripTablet gives "Box +
// Strip + Tablet"; boxOnly uses a translated phrase around the box name instead.
QString templateLabel(const ProductForm& form, LevelTemplate level)
{
    const AppLocalizations t = form.texts();
    const QString box = form.unitName(QStringLiteral("smallbox"));
    switch (level) {
    case LevelTemplate::boxOnly:
        return t.packLevelsOnly(box);
    case LevelTemplate::boxStrip:
        return box + QStringLiteral(" + ") + form.unitName(QStringLiteral("strip"));
    case LevelTemplate::boxStripTablet:
        return box + QStringLiteral(" + ") + form.unitName(QStringLiteral("strip")) + QStringLiteral(" + ")
            + form.unitName(QStringLiteral("tablet"));
    }
    // Reached for a value the switch does not name; the caption is then empty.
    return {};
}

} // namespace

QLabel* plainLabel(const QString& text, QWidget& parent)
{
    auto* label = new QLabel(text, &parent);
    // The text may hold names typed by the user. Without this QLabel guesses the format, and a
    // name containing tags would be rendered as rich text.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    return label;
}

QLabel* mutedLabel(const QString& text, QWidget& parent)
{
    QLabel* label = plainLabel(text, parent);
    // The colour comes from the theme palette of the parent, so the parent should already sit
    // where its theme applies when the label is made.
    setColor(*label, ui::paletteOf(&parent).mutedForeground);
    // Scales the font the label already has, so the size stays relative to the inherited one.
    label->setFont(ui::scaledFont(label->font(), 0.9));
    return label;
}

QLabel* semiboldLabel(const QString& text, QWidget& parent)
{
    QLabel* label = plainLabel(text, parent);
    QFont f = label->font();
    f.setWeight(QFont::DemiBold);
    label->setFont(f);
    return label;
}

// The element key becomes the object name, by which the button can be found again. The danger flag
// changes the variant and nothing else.
QWidget* textButton(
    const QString& label, const QString& elementKey, QWidget& parent, std::function<void()> onPressed, bool danger)
{
    auto* button
        = new ui::AppButton(ui::AppButtonOptions { .label = label,
                                .onPressed = std::move(onPressed),
                                .variant = danger ? ui::AppButtonVariant::danger : ui::AppButtonVariant::tertiary },
            &parent);
    button->setObjectName(elementKey);
    button->setMinimumHeight(44);
    return button;
}

QWidget* iconButton(const QString& glyph, const QString& tooltip, const QString& elementKey, QWidget& parent,
    std::function<void()> onPressed)
{
    auto* button = new QToolButton(&parent);
    button->setObjectName(elementKey);
    // A symbol alone, in the icon face.
    button->setText(ui::withIconSymbols(glyph));
    // The icon face has to be set as well as the text, because the glyph is drawn as ordinary
    // button text.
    button->setFont(ui::iconFont(18));
    button->setToolTip(tooltip);
    // A symbol says nothing to a screen reader, so the tooltip doubles as the spoken name.
    button->setAccessibleName(tooltip);
    button->setAutoRaise(true);
    button->setMinimumSize(40, 40);
    // The button is the context object, so the connection ends with it. The callback is called
    // unchecked: pass a real function, as an empty one throws on the first click.
    QObject::connect(button, &QToolButton::clicked, button, [onPressed = std::move(onPressed)] { onPressed(); });
    return button;
}

// Until a field adopts the button, the caller owns it and must hand it on or delete it. Unlike
// iconButton it sets no minimum size, which leaves the size to the field.
QWidget* cameraButton(const QString& tooltip, const QString& elementKey, std::function<void()> onPressed)
{
    auto* button = new QToolButton();
    button->setObjectName(elementKey);
    // The icon font's own glyph: a symbol that the text fonts lack sends Qt through the
    // system's fonts for it, milliseconds the first time each field's font meets it.
    button->setText(ui::iconText(ui::icons::scanBarcode.codePoint));
    button->setFont(ui::iconFont(20));
    button->setToolTip(tooltip);
    button->setAccessibleName(tooltip);
    button->setAutoRaise(true);
    QObject::connect(button, &QToolButton::clicked, button, [onPressed = std::move(onPressed)] { onPressed(); });
    return button;
}

void installFocusOutCheck(QLineEdit& input, std::function<void()> check)
{
    // The input is the parent of the filter, so the filter lives as long as the input and needs no
    // removal. Each call adds another filter; calling this twice for one input runs both checks.
    input.installEventFilter(new FocusOutFilter(std::move(check), &input));
}

// Colours a frame and, through palette inheritance, the labels placed inside it. The colours are
// fixed at the time of the call, so a later theme change needs a new call or a rebuilt frame.
void paintTone(QFrame& frame, ui::StatusTone tone)
{
    const ui::StatusColors colors = ui::statusColors(ui::paletteOf(&frame), tone);
    // A child widget does not paint its Window colour by default; without this the background set
    // below would not show.
    frame.setAutoFillBackground(true);
    QPalette p = frame.palette();
    p.setColor(QPalette::Window, colors.background);
    p.setColor(QPalette::WindowText, colors.foreground);
    frame.setPalette(p);
}

void paintMuted(QFrame& frame)
{
    // As in paintTone, the fill must be switched on for the colour to appear. The text colours
    // stay as they were.
    frame.setAutoFillBackground(true);
    QPalette p = frame.palette();
    QColor muted = ui::paletteOf(&frame).muted;
    p.setColor(QPalette::Window, muted);
    frame.setPalette(p);
}

QWidget* suggestedHint(ProductForm& form, QWidget& parent, const QString& levelName)
{
    const AppLocalizations t = form.texts();
    auto* row = new QWidget(&parent);
    row->setObjectName(QStringLiteral("suggested-hint"));
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* badge = new ui::StatusBadge(ui::StatusTone::pending, t.packLevelsSuggested(), U'✦', row);
    badge->setObjectName(QStringLiteral("suggested"));
    layout->addWidget(badge);
    // The stretch of 1 gives the hint the rest of the row, so the long text wraps while the badge
    // keeps its own width.
    layout->addWidget(mutedLabel(t.packLevelsSuggestedHint(levelName), *row), 1);
    return row;
}

// Builds one tile per template and marks the current one. A tile is in one of three states:
// current, open to picking, or locked. The tiles reflect the state at build time, so the card must
// be rebuilt after a pick.
QWidget* levelTemplatesCard(ProductForm& form, QWidget& parent)
{
    const AppLocalizations t = form.texts();
    const ProductFormState& s = form.state();
    // Empty when the levels match no template. An empty optional equals no level in the comparison
    // below, so then no tile is marked as selected.
    const std::optional<LevelTemplate> current = levelTemplate(levelsOf(s));
    const bool stocked = hasStock(s, form.setup());
    auto* card = new QWidget(&parent);
    card->setObjectName(QStringLiteral("level-templates"));
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    column->addWidget(semiboldLabel(t.packLevelsHowSold(), *card));
    // The direction is chosen once from the present form width: at 420 or more the tiles stand
    // side by side, at 419 they are stacked. A later resize alone does not change it.
    auto* cards = new QBoxLayout(form.width() >= 420 ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
    cards->setSpacing(8);
    for (LevelTemplate level : { LevelTemplate::boxOnly, LevelTemplate::boxStrip, LevelTemplate::boxStripTablet }) {
        const bool selected = current == level;
        const bool enabled = templateAllowed(s.startUnit, level, stocked);
        auto* tile = new QToolButton(card);
        tile->setObjectName(QStringLiteral("tpl-") + levelTemplateName(level));
        tile->setCheckable(true);
        tile->setChecked(selected);
        tile->setMinimumHeight(56);
        tile->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        tile->setToolButtonStyle(Qt::ToolButtonTextOnly);
        // The current template never counts as locked, even when templateAllowed refuses it, so
        // the user still sees what is set.
        const bool locked = !enabled && !selected;
        QString text = (locked ? QStringLiteral("🔒 ") : (selected ? QStringLiteral("✔ ") : QString()))
            + templateLabel(form, level);
        if (locked) {
            text += QLatin1Char('\n') + t.packLevelsLockedCard();
            // The reason for the lock goes into the description, while the accessible name below
            // stays the bare caption without the symbol.
            tile->setAccessibleDescription(t.packLevelsLockedCard());
        }
        // The lock and the check come from the icon face, in the tile's text font.
        tile->setText(ui::withIconSymbols(text));
        tile->setAccessibleName(templateLabel(form, level));
        tile->setFont(ui::withIconGlyphs(ui::themeOf(card).defaultFont()));
        // Comes down to "enabled or selected": the current tile stays enabled whatever
        // templateAllowed said, and only a locked tile is greyed out.
        tile->setEnabled(enabled && !selected ? true : selected);
        // Only a tile that is allowed and not yet current gets a handler. The level is captured by
        // value because the loop variable is gone when the click arrives.
        if (enabled && !selected)
            QObject::connect(tile, &QToolButton::clicked, card, [&form, level] { form.flow().pickTemplate(level); });
        else
            tile->setCheckable(selected);
        cards->addWidget(tile, 1);
    }
    column->addLayout(cards);
    auto* hint = mutedLabel(t.packLevelsHowSoldHint(), *card);
    hint->setObjectName(QStringLiteral("templates-hint"));
    column->addWidget(hint);
    return card;
}

// Shows either a single add button or the full block, depending on midOn. The full block holds the
// name pills, a field for a custom name, the two quantities, a live total and the remove button.
QWidget* midLevelBlock(ProductForm& form, QWidget& parent)
{
    const AppLocalizations t = form.texts();
    const ProductFormState& s = form.state();
    if (!s.midOn)
        return textButton(
            t.packLevelsMidAdd(), QStringLiteral("mid-add"), parent, [&form] { form.flow().addMidLevel(); });

    auto* block = new QFrame(&parent);
    block->setObjectName(QStringLiteral("mid-fields"));
    block->setFrameShape(QFrame::StyledPanel);
    auto* column = new QVBoxLayout(block);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(8);
    column->addWidget(semiboldLabel(t.packLevelsMidTitle(), *block));
    auto* pills = new QWidget(block);
    auto* wrap = new ui::WrapLayout(pills, 8, 8, Qt::AlignLeading);
    for (const QString& key : levelNameKeys()) {
        auto* pill = new ui::KChoicePill(
            ui::KChoicePillOptions { .selected = s.midNameKey == key,
                .onTap =
                    [&form, key] {
                        // The flow receives a function that takes the levels and returns the
                        // changed ones, so the edit applies to the levels as they are at the
                        // click, not as they were when the pill was built.
                        form.flow().changeLevels([key](LevelsForm f) {
                            f.midNameKey = key;
                            return f;
                        });
                    },
                .label = key == QStringLiteral("custom") ? t.packNameCustom() : packName(t, key, std::nullopt),
                .exclusive = true },
            pills);
        pill->setObjectName(QStringLiteral("mid-name-") + key);
        wrap->addWidget(pill);
    }
    column->addWidget(pills);
    // The free name is asked for only under the custom key; the other keys bring their own names.
    // Spaces alone count as empty in the validator.
    if (s.midNameKey == QStringLiteral("custom")) {
        ui::KTextFieldOptions o;
        o.label = t.packNameLabel();
        o.maxLength = 40;
        o.validator = [&form](const QString& text) -> std::optional<QString> {
            if (text.trimmed().isEmpty())
                return form.texts().packLabelRequired();
            return std::nullopt;
        };
        o.onChanged = [&form](const QString& text) {
            form.flow().update([text](ProductFormState& st) { st.midLabel = text; });
        };
        // The field gets a getter, not a value, so the form can read the current text from the
        // state whenever it needs it.
        column->addWidget(form.field(
            ProductField::midLabel, QStringLiteral("mid-label"), o, [&form] { return form.state().midLabel; }, *block));
    }

    const QString unit = form.unitName(s.unit);
    const QString pack = form.packNameText();
    const QString mid = form.midNameText();
    ui::KTextFieldOptions qty;
    qty.label = t.packLevelsPerLevel(mid, unit);
    qty.keyboardType = ui::KeyboardType::number;
    qty.ltr = true;
    qty.maxLength = 5;
    // Ignores the text it is given and judges the state instead, because the quantities depend on
    // each other. The typed text must therefore have reached the state through onChanged before
    // validation means anything.
    qty.validator = [&form](const QString&) -> std::optional<QString> {
        if (levelQtys(levelsOf(form.state())).error == LevelQtyError::midQty)
            return form.texts().packLevelsQtyInvalid();
        return std::nullopt;
    };
    qty.onChanged = [&form](const QString& text) { form.flow().midQtyTyped(text); };
    ui::KTextField* qtyField = form.field(
        ProductField::midQty, QStringLiteral("mid-qty"), qty, [&form] { return form.state().midQty; }, *block);
    ui::KTextFieldOptions per;
    per.label = t.packLevelsPerLevel(pack, mid);
    per.keyboardType = ui::KeyboardType::number;
    per.ltr = true;
    per.maxLength = 5;
    per.validator = [&form](const QString&) -> std::optional<QString> {
        // levelQtys reports one error at a time, and the two fields divide the errors between
        // them: midQty belongs to the first field, notDivisible and midPerPack to this one. The
        // same mistake is thus never shown twice.
        const std::optional<LevelQtyError> error = levelQtys(levelsOf(form.state())).error;
        if (error == LevelQtyError::notDivisible)
            return form.texts().packLevelsNotDivisible(form.midNameText(), form.packNameText());
        if (error == LevelQtyError::midPerPack)
            return form.texts().packLevelsQtyInvalid();
        return std::nullopt;
    };
    per.onChanged = [&form](const QString& text) { form.flow().midPerPackTyped(text); };
    ui::KTextField* perField = form.field(
        ProductField::midPerPack, QStringLiteral("mid-per-pack"), per, [&form] { return form.state().midPerPack; },
        *block);
    auto* fields = new QBoxLayout(form.width() >= 360 ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
    fields->setSpacing(12);
    // Aligned to the top so that an error line under one field does not push the other one out of
    // line.
    fields->addWidget(qtyField, 1, Qt::AlignTop);
    fields->addWidget(perField, 1, Qt::AlignTop);
    column->addLayout(fields);
    QLabel* total = mutedLabel(QString(), *block);
    total->setObjectName(QStringLiteral("pack-total"));
    column->addWidget(total);
    // The callback below is held by the form and may run after this block was rebuilt and its
    // label deleted. The guarded pointer turns null then, and the callback returns early.
    QPointer<QLabel> guard(total);
    // Registered with the form so the total can follow typing without rebuilding the block, which
    // would disturb the field being edited.
    form.live([&form, guard] {
        if (!guard)
            return;
        const LevelQtys q = levelQtys(levelsOf(form.state()));
        // Shown only when both quantities are known. The text is written whenever the pack
        // quantity is known, even while the label is hidden.
        guard->setVisible(q.pack.has_value() && q.mid.has_value());
        if (q.pack)
            guard->setText(form.texts().packLevelsPackTotal(
                form.packNameText(), QString::number(*q.pack), form.unitName(form.state().unit)));
    });
    column->addWidget(textButton(
        t.packLevelsMidRemove(), QStringLiteral("mid-remove"), *block, [&form] { form.flow().removeMidLevel(); }));
    return block;
}

// Reports a finished move with an undo button, or suggests one that is due. A finished move wins
// when both apply. The result can be null, so callers must check it before adding it to a layout.
QWidget* movedNotice(ProductForm& form, QWidget& parent)
{
    const AppLocalizations t = form.texts();
    const ProductFormState& s = form.state();
    // Pharmacies never get the suggestion, though they still get the notice of a move that took
    // place.
    const bool due = !form.setup().pharmacyOn() && packBarcodeMoveDue(levelsOf(s), s.startUnit);
    if (!s.moved && !due)
        return nullptr;
    const QString pack = form.packNameText();
    auto* box = new QFrame(&parent);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(12, 8, 12, 8);
    // No move has happened, so the early return above guarantees that one is due here.
    if (!s.moved) {
        box->setObjectName(QStringLiteral("move-suggest"));
        paintTone(*box, ui::StatusTone::warn);
        column->addWidget(plainLabel(t.packLevelsMoveSuggestHint(pack, form.unitName(s.unit)), *box));
        auto* move = new ui::AppButton(ui::AppButtonOptions { .label = t.packLevelsMoveSuggest(pack),
                                           .onPressed = [&form] { form.flow().moveBarcodeToPack(); },
                                           .variant = ui::AppButtonVariant::secondary },
            box);
        move->setObjectName(QStringLiteral("move-barcode"));
        column->addWidget(move, 0, Qt::AlignLeading);
        return box;
    }
    box->setObjectName(QStringLiteral("moved-notice"));
    box->setAccessibleDescription(QStringLiteral("live"));
    paintTone(*box, ui::StatusTone::info);
    auto* row = new QHBoxLayout();
    // Picks the wording from what was moved: barcode and price together, the barcode alone, or
    // otherwise the price. With barcodeMoved true and priceMoved false, the barcode text is shown.
    const QString text = s.moved->barcodeMoved && s.moved->priceMoved ? t.packLevelsMovedBoth(pack)
        : s.moved->barcodeMoved                                       ? t.packLevelsMovedBarcode(pack)
                                                                      : t.packLevelsMovedPrice(pack);
    row->addWidget(plainLabel(text, *box), 1);
    row->addWidget(
        textButton(t.packLevelsUndo(), QStringLiteral("moved-undo"), *box, [&form] { form.flow().undoMove(); }));
    column->addLayout(row);
    return box;
}

} // namespace tarlex::product_editor
