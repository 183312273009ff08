/*
 * Holds the input for one stock change and turns it into a single booking. Most controls write a
 * member and end in refresh(), which derives the hint lines, the preview and the button's label;
 * the quantity and expiry fields are rebuilt separately when their make-up has to change. Amounts
 * are integers in thousandths of the product's unit, parsed anew from the typed text whenever they
 * are needed. The button and Enter in the quantity field both go through the submit helper to
 * submitNow(), while the close button and Escape go through requestClose().
 */
#include "features/stock/view/stock_sheet_body.h"

#include "core/catalog/catalog_input.h"
#include "core/catalog/stock_text.h"
#include "core/format/datetime.h"
#include "core/i18n_field.h"
#include "core/js_string.h"
#include "core/state/provider_container.h"
#include "data/providers/unit_providers.h"
#include "data/repositories/catalog_models.h"
#include "features/stock/face/expiry_field.h"
#include "features/stock/view/stock_note_slot.h"
#include "features/stock/view/stock_op_choice.h"
#include "features/stock/view/stock_sheet.h"
#include "features/stock/view/stock_sheet_texts.h"
#include "l10n/catalog_texts.h"
#include "l10n/gen/app_localizations.h"
#include "l10n/labels.h"
#include "ui/body_swap.h"
#include "ui/catalogue.h"
#include "ui/controls/adaptive_sheet.h"
#include "ui/controls/app_button.h"
#include "ui/controls/confirm_dialog.h"
#include "ui/controls/notices.h"
#include "ui/controls/segmented_choice.h"
#include "ui/controls/sheet_submit.h"
#include "ui/controls/text_field.h"
#include "ui/forms/field_validation.h"
#include "ui/forms/text_controller.h"
#include "ui/forms/unsaved_input.h"
#include "ui/kept_place.h"
#include "ui/kit_icons.h"
#include "ui/styled_label.h"
#include "ui/theme_scope.h"
#include "ui/typography.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

namespace tarlex::stock {

namespace {

// Changes one role in a copy of the label's palette, so the other roles keep their colours; QLabel
// draws plain text with WindowText.
void tint(QLabel* label, const QColor& colour)
{
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
}

} // namespace

// The row is moved into m_product, so m_pack is read from the member and not from the emptied
// parameter. That needs m_product to be declared ahead of m_pack, as members are initialised in
// the order of declaration.
StockSheetBody::StockSheetBody(state::ProviderContainer& container, StockSheetSubmit& submit, ProductRow product,
    int64_t currentMilli, std::optional<StockOp> op, ui::AdaptiveSheet& sheet, QWidget* parent)
    : QWidget(parent)
    , m_container(container)
    , m_submit(submit)
    , m_product(std::move(product))
    , m_current(currentMilli)
    , m_sheet(&sheet)
    , m_op(StockOp::purchase)
    , m_flow(stockPorts(container))
    , m_pack(packOfProduct(m_product))
    , m_expiry(new ui::TextController(QString(), this))
    , m_lotNumber(new ui::TextController(QString(), this))
{
    setObjectName(QStringLiteral("stock-sheet"));
    ui::declareUnsavedInput(*this, ui::unsaved_input::stock, [this] { return dirty(); });
    // Set in the body of the constructor because defaultOp() reads m_product.
    m_op = op.value_or(defaultOp());
    m_inPack = startCountInPack(m_pack.has_value(), m_product.defaultSaleUnit);
    const AppLocalizations t = ui::catalogueOf(parent);
    const ui::TarlexTheme& theme = ui::themeOf(parent);
    const UnitText units = container.read(unitTextProvider);
    const QString language = t.localeName();

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);

    // Header: title, the product and its stock now, the close button.
    auto* header = new QHBoxLayout;
    auto* titles = new QVBoxLayout;
    titles->setSpacing(2);
    titles->addWidget(ui::plainTextLabel(t.catalogItemStockChange(), theme.text().titleLarge, this));
    const QString name = pickI18n(m_product.nameI18n, language);
    QString subtitle;
    if (!m_product.stockTracked) {
        subtitle = t.catalogItemSheetNowUntracked(name);
    } else {
        // The amount is split over the product's packing levels where a split exists, else given
        // as a plain amount.
        const std::optional<QString> split
            = levelStockText(t, language, levelsOfProduct(m_product), m_current, m_product.unitKey, units);
        subtitle = t.catalogItemSheetNow(name, split.value_or(stockText(m_current)));
    }
    QLabel* sub = ui::plainTextLabel(subtitle, theme.text().bodyMedium, this);
    sub->setObjectName(QStringLiteral("stock-subtitle"));
    sub->setWordWrap(true);
    tint(sub, theme.palette().mutedForeground);
    titles->addWidget(sub);
    header->addLayout(titles, 1);
    ui::AppButtonOptions close;
    close.icon = ui::icons::close.codePoint;
    close.variant = ui::AppButtonVariant::tertiary;
    close.onPressed = [this] { requestClose(); };
    auto* closeButton = new ui::AppButton(std::move(close), this);
    closeButton->setObjectName(QStringLiteral("stock-close"));
    closeButton->setToolTip(t.commonClose());
    header->addWidget(closeButton, 0, Qt::AlignTop);
    column->addLayout(header);

    m_opChoice = new StockOpChoice(this);
    connect(m_opChoice, &StockOpChoice::tileChosen, this, [this](StockOp tileOp) { select(tileOp); });
    // The link works as a toggle: pressed during a correction, it goes back to the default
    // operation.
    connect(m_opChoice, &StockOpChoice::fixPressed, this,
        [this] { select(m_op == StockOp::adjustment ? defaultOp() : StockOp::adjustment); });
    connect(m_opChoice, &StockOpChoice::directionChosen, this, [this](bool minus) {
        m_minus = minus;
        refresh();
    });
    column->addWidget(m_opChoice);

    // Without a pack there is no toggle and m_unitToggle stays null, which refresh() checks for.
    if (m_pack) {
        m_unitToggle = new ui::SegmentedChoice(
            { { QStringLiteral("unit"), units.label(t, m_product.unitKey) },
                { QStringLiteral("pack"), packName(t, m_pack->nameKey, m_pack->label) } },
            packMode() ? QStringLiteral("pack") : QStringLiteral("unit"),
            [this](const QString& key) {
                m_inPack = key == u"pack";
                // Suffix and keyboard depend on the unit, so the field is rebuilt. The typed
                // number stays and changes its meaning: 3 units become 3 packs.
                buildQuantity();
                refresh();
            },
            this);
        m_unitToggle->setObjectName(QStringLiteral("stock-unit-toggle"));
        column->addWidget(m_unitToggle);
    }

    m_qtySlot = new QWidget(this);
    auto* qtyColumn = new QVBoxLayout(m_qtySlot);
    qtyColumn->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_qtySlot);

    // Each call appends its line to the column at once, so the order of the calls is the order on
    // the sheet.
    const auto line = [&](const char* name, const QColor& colour) {
        QLabel* label = ui::plainTextLabel(QString(), theme.text().bodyMedium, this);
        label->setObjectName(QString::fromLatin1(name));
        label->setWordWrap(true);
        tint(label, colour);
        column->addWidget(label);
        return label;
    };
    m_packEquals = line("stock-pack-equals", theme.palette().mutedForeground);
    m_fromSales = line("stock-from-sales", theme.palette().warningForeground);
    m_wasteExpired = line("stock-waste-expired", theme.palette().danger);

    m_expirySlot = new QWidget(this);
    auto* expiryColumn = new QVBoxLayout(m_expirySlot);
    expiryColumn->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_expirySlot);
    m_pastDate = line("stock-past-date", theme.palette().warningForeground);
    // The lines that come with what is typed (the pack's "= 6 strip", the past day's warning,
    // the stock after) have their place from the start: the lot number and the note below them
    // stay under the pointer while the quantity or the day is typed.
    ui::keepLinePlace(*m_packEquals);
    ui::keepLinePlace(*m_pastDate);

    m_noteSlot = new StockNoteSlot(this);
    connect(m_noteSlot, &StockNoteSlot::changed, this, [this] { refresh(); });
    column->addWidget(m_noteSlot);

    m_preview = ui::plainTextLabel(QString(), theme.text().titleMedium, this);
    m_preview->setObjectName(QStringLiteral("stock-after"));
    ui::keepLinePlace(*m_preview);
    column->addWidget(m_preview);

    m_submit.submit().setSubmitAction([this] { submitNow(); });
    // Before buildQuantity(), which takes the field's starting text from m_qtyText.
    if (m_op == StockOp::count)
        prefillCount();
    buildQuantity();
    buildExpiry();
    // Comes last, as it touches the choice, the lines, the note slot and the preview, all of which
    // must exist by now.
    refresh();

    // The lots arrive after the first frame; dropped when the sheet has gone meanwhile.
    QPointer<StockSheetBody> self(this);
    QTimer::singleShot(0, this, [self] {
        if (!self)
            return;
        try {
            self->m_lots = self->m_flow.lotsOf(self->m_product.id);
        } catch (...) {
            self->m_lots.reset(); // unreadable lots stay absent
        }
        // Rebuilds the field if the lots turned out to hold dated stock; otherwise it returns at
        // once and the field stays as it is.
        self->buildExpiry();
        self->refresh();
    });
}

StockOp StockSheetBody::defaultOp() const
{
    return m_product.stockTracked ? StockOp::purchase : StockOp::count;
}

bool StockSheetBody::packMode() const
{
    // A count is taken in the product's own unit whatever the toggle says. m_inPack is left
    // untouched, so the choice of the pack is back after the count.
    return m_inPack && m_pack && m_op != StockOp::count;
}

bool StockSheetBody::whole() const
{
    const UnitText units = m_container.read(unitTextProvider);
    // Packs are entered in whole numbers even where the unit allows decimals: such a product may
    // take 1.5 of its unit, but not 1.5 packs.
    if (units.def(m_product.unitKey).decimal)
        return packMode();
    return true;
}

bool StockSheetBody::pastDate() const
{
    // The operation is part of the test because m_expiry keeps its text when another operation is
    // chosen.
    return m_op == StockOp::purchase && expiryStepOf(m_expiry->text(), m_flow.storeToday()).step == ExpiryStep::askPast;
}

bool StockSheetBody::hasDated() const
{
    return m_lots && m_lots->hasDated();
}

int64_t StockSheetBody::expiredMilli() const
{
    // Lots not read yet and lots that could not be read both count as nothing expired.
    if (!m_lots)
        return 0;
    // Rounded, not cut off, because the product may fall just short: 1.005 * 1000 is slightly
    // below 1005 in a double, and truncation would give 1004.
    return std::llround(m_lots->expired(m_flow.storeToday()) * 1000);
}

bool StockSheetBody::dirty() const
{
    // The prefilled count is not the user's input. With 12 prefilled, 12 or an emptied field is
    // clean and 13 is dirty; the operation, unit and direction do not count as input.
    return (!m_qtyText.isEmpty() && m_qtyText != m_prefill) || !m_noteSlot->text().isEmpty()
        || !m_expiry->text().isEmpty() || !m_lotNumber->text().isEmpty();
}

std::optional<int64_t> StockSheetBody::quantityMilli() const
{
    // Text that does not parse gives no quantity, which the preview, the label and submitNow()
    // each have to handle.
    const Parsed<int64_t> parsed = parseQuantityMilli(m_qtyText, whole(), m_op == StockOp::count, true);
    if (!parsed.value)
        return std::nullopt;
    // The parsed number is in thousandths here too, so 3 typed packs arrive as 3000 and are
    // divided back to 3.0 before the conversion to units.
    if (packMode())
        return receivePacks(m_pack->qty, double(*parsed.value) / 1000);
    return parsed.value;
}

StockSheetUnit StockSheetBody::sheetUnit() const
{
    return { ui::catalogueOf(this), m_container.read(unitTextProvider), m_product.unitKey };
}

QString StockSheetBody::stockText(int64_t milli) const
{
    return stockSheetStock(sheetUnit(), milli);
}

void StockSheetBody::prefillCount()
{
    // An untracked product or a stock below zero gives an empty field. The text is kept apart in
    // m_prefill so that dirty() can tell it from a typed one.
    m_prefill = !m_product.stockTracked || m_current < 0 ? QString() : milliToInput(m_current);
    m_qtyText = m_prefill;
}

void StockSheetBody::buildQuantity()
{
    // Asked before the old field is retired, since its replacement is a new widget without the
    // focus.
    const bool focused = m_qty && m_qty->lineEdit() && m_qty->lineEdit()->hasFocus();
    if (m_qty) {
        ui::retireWidget(m_qty);
    }
    const AppLocalizations t = ui::catalogueOf(this);
    const UnitText units = m_container.read(unitTextProvider);
    ui::KTextFieldOptions qty;
    qty.label = stockSheetQuestion(t, m_op);
    // Carries what was typed over into the new field.
    qty.initialValue = m_qtyText;
    qty.keyboardType = whole() ? ui::KeyboardType::number : ui::KeyboardType::decimal;
    qty.maxLength = 12;
    qty.ltr = true;
    qty.autofocus = true;
    if (m_op == StockOp::count) {
        qty.helperText
            = m_product.stockTracked ? t.catalogStockCountHint(stockText(m_current)) : t.taxStockCountUntracked();
    }
    auto* suffix
        = new QLabel(packMode() ? packName(t, m_pack->nameKey, m_pack->label) : units.shortName(t, m_product.unitKey));
    suffix->setTextFormat(Qt::PlainText);
    qty.suffix = suffix;
    // Parses with the same arguments as quantityMilli(), so the field's error and the missing
    // quantity agree. The unit and operation are read when the check runs, not when the field is
    // built.
    qty.validator = [this](const QString& text) -> std::optional<QString> {
        const Parsed<int64_t> parsed = parseQuantityMilli(text, whole(), m_op == StockOp::count, true);
        return inputErrorText(ui::catalogueOf(this), parsed.error);
    };
    qty.onChanged = [this](const QString& text) {
        m_qtyText = text;
        refresh();
    };
    qty.onSubmitted = [this](const QString&) { m_submit.submit().submit(); };
    m_qty = new ui::KTextField(std::move(qty), m_qtySlot);
    m_qty->setObjectName(QStringLiteral("stock-qty"));
    m_qtySlot->layout()->addWidget(m_qty);
    // An untouched prefill is selected, so the first digit typed replaces it instead of being
    // added to it.
    if (m_op == StockOp::count && !m_prefill.isEmpty() && m_qtyText == m_prefill)
        m_qty->lineEdit()->selectAll();
    if (focused)
        m_qty->lineEdit()->setFocus();
}

void StockSheetBody::buildExpiry()
{
    // Built anew when the answer to hasDated() differs from the one the present field was made
    // for. The call after the lots arrive therefore leaves a field alone that may already be in
    // use.
    if (m_expiryBuiltFor == hasDated())
        return;
    m_expiryBuiltFor = hasDated();
    if (m_expiryField) {
        ui::retireWidget(m_expiryField);
    }
    const bool lots = m_flow.lotsModule();
    ExpiryFieldOptions field;
    // Both texts live in controllers owned by the body, so a rebuilt field still has the day and
    // the lot number.
    field.expiry = m_expiry;
    field.lotNumber = m_lotNumber;
    field.today = m_flow.storeToday();
    field.withLotNumber = lots;
    field.startOpen = lots || hasDated();
    field.onChanged = [this] { refresh(); };
    m_expiryField = new ExpiryField(std::move(field), m_expirySlot);
    m_expiryField->setObjectName(
        QStringLiteral("stock-expiry-") + (hasDated() ? QStringLiteral("true") : QStringLiteral("false")));
    m_expirySlot->layout()->addWidget(m_expiryField);
}

void StockSheetBody::select(StockOp op)
{
    // Choosing the present operation again must not clear or refill the quantity.
    if (op == m_op)
        return;
    const StockOp old = m_op;
    const bool oldPackMode = packMode();
    m_op = op;
    // A count is a total and the other operations take an amount, so the number does not cross
    // between them. A 5 typed for goods arrived stays when waste is chosen, but gives way to the
    // prefill on a count, and a counted 12 is cleared on leaving.
    if (op == StockOp::count) {
        prefillCount();
    } else if (old == StockOp::count) {
        m_prefill.clear();
        m_qtyText.clear();
    }
    // The label, helper and suffix of the field follow the operation.
    Q_UNUSED(oldPackMode);
    buildQuantity();
    if (m_qty)
        m_qty->lineEdit()->setFocus();
    if (m_op == StockOp::count && !m_prefill.isEmpty())
        m_qty->lineEdit()->selectAll();
    refresh();
}

// Runs while the user types, so it sets texts and visibility and leaves the quantity and expiry
// fields standing; replacing them here would disturb the typing.
void StockSheetBody::refresh()
{
    const AppLocalizations t = ui::catalogueOf(this);
    const ui::TarlexTheme& theme = ui::themeOf(this);
    m_opChoice->showOp(m_op);
    if (m_unitToggle) {
        m_unitToggle->setVisible(m_op != StockOp::count);
        m_unitToggle->setSelected(packMode() ? QStringLiteral("pack") : QStringLiteral("unit"));
    }
    const std::optional<int64_t> quantity = quantityMilli();
    const UnitText units = m_container.read(unitTextProvider);
    // There as long as a pack can be chosen, so that a choice of the pack moves nothing either.
    m_packEquals->setVisible(m_pack && m_op != StockOp::count);
    m_packEquals->setText(packMode() && quantity
            ? t.packEquals(formatStockMilli(t.localeName(), units.def(m_product.unitKey), *quantity),
                units.shortName(t, m_product.unitKey))
            : QString());
    // Sales can take an untracked product below zero. The sign is turned for the text: a stock of
    // -4000 is shown as 4 sold. A count leaves the line out.
    if (!m_product.stockTracked && m_current < 0 && m_op != StockOp::count) {
        m_fromSales->setText(
            t.taxStockFromSales(stockMovementLabel(t, QStringLiteral("COUNT")), stockText(-m_current)));
        m_fromSales->show();
    } else {
        m_fromSales->hide();
    }
    const int64_t expired = expiredMilli();
    // The line needs both waste as the operation and expired stock in the lots, so it can first
    // appear once the lots have been read.
    if (m_op == StockOp::waste && expired > 0) {
        m_wasteExpired->setText(t.catalogItemWasteExpiredFirst(stockSheetAmount(sheetUnit(), QString(), expired)));
        m_wasteExpired->show();
    } else {
        m_wasteExpired->hide();
    }
    // Hiding the slot keeps its texts; submitNow() reads them for goods arrived and no other
    // operation.
    m_expirySlot->setVisible(m_op == StockOp::purchase);
    m_pastDate->setVisible(m_op == StockOp::purchase);
    m_pastDate->setText(pastDate() ? t.catalogItemPastDate() : QString());

    m_noteSlot->update(m_op);

    if (quantity) {
        // A result below zero is shown, not refused: a stock of 2000 and a change of -3000 give
        // -1000, drawn in the danger colour.
        const int64_t after = m_current + stockDeltaMilli(m_op, *quantity, m_current, m_minus);
        const StockSheetPreview preview = stockSheetPreview(
            sheetUnit(), m_product.stockTracked, m_current, after, layoutDirection() == Qt::RightToLeft);
        m_preview->setText(preview.text);
        m_preview->setAccessibleName(preview.spoken);
        tint(m_preview, after < 0 ? theme.palette().danger : theme.palette().foreground);
        m_preview->setProperty("negative", after < 0);
    } else {
        // The spoken name is cleared along with the text, or a screen reader would still announce
        // the last result.
        m_preview->setText(QString());
        m_preview->setAccessibleName(QString());
    }
    // The button's text in the next turn, once the sheet has settled.
    QPointer<StockSheetBody> self(this);
    QTimer::singleShot(0, this, [self] {
        if (self)
            self->refreshLabel();
    });
    // Also set at once, so the button does not lag a turn behind; the later call sends no signal
    // if the text is the same.
    refreshLabel();
}

void StockSheetBody::refreshLabel()
{
    // Parses the quantity again instead of taking it from refresh(), so the delayed call uses the
    // input as it stands then.
    m_submit.setLabel(stockSheetButtonLabel(sheetUnit(), m_op, quantityMilli(), m_minus, pastDate()));
}

void StockSheetBody::submitNow()
{
    if (!m_sheet)
        return;
    // Goes first so that the errors appear at the fields; the test of the quantity below is still
    // needed before it is dereferenced.
    if (!ui::validateForm(*this))
        return;
    const std::optional<int64_t> quantity = quantityMilli();
    if (!quantity)
        return;
    const AppLocalizations t = ui::catalogueOf(this);
    StockBooking booking;
    booking.op = m_op;
    booking.quantityMilli = *quantity;
    // The stock the sheet was opened with, the same figure the preview starts from.
    booking.currentMilli = m_current;
    booking.minus = m_minus;
    booking.productId = m_product.id;
    if (!m_noteSlot->text().isEmpty())
        booking.note = m_noteSlot->text();
    if (m_op == StockOp::purchase) {
        const ExpiryStepOf step = expiryStepOf(m_expiry->text(), m_flow.storeToday());
        if (step.step == ExpiryStep::invalid)
            return; // the field already says why
        booking.expiryDay = step.day;
        const std::optional<QString> lotNumber = m_flow.lotNumberOf(m_lotNumber->text());
        if (step.day)
            booking.lotNumber = lotNumber;
        // A lot number without a day would be lost: the day is asked for instead.
        if (!step.day && lotNumber) {
            if (m_expiryField) {
                m_expiryField->open();
                m_expiryField->showError(t.expiryDateRequired());
            }
            return;
        }
    }
    // Taken before the sheet closes, while this widget still has its place in the tree to look
    // from.
    const std::optional<ui::Notices> notices = ui::Notices::maybeOf(this);
    StockBooked booked;
    // A failed booking leaves the sheet open with the input in place, so the user can try again.
    try {
        booked = m_flow.book(booking);
    } catch (...) {
        ui::showNotice(this, t.commonErrorGeneric(), ui::NoticeKind::error);
        return;
    }
    const QString done = stockSheetDoneText(sheetUnit(), m_op, *quantity, m_minus);
    // Counts with the change the booking returned, not with the one previewed.
    QString message = done + QStringLiteral(" · ") + t.catalogItemNowStock(stockText(m_current + booked.deltaMilli));
    if (booking.expiryDay)
        message
            += QStringLiteral(" · ") + t.catalogItemDoneUntil(formatTypedDayKey(*booking.expiryDay, t.localeName()));
    // Closing may bring down this body, so what follows reads locals and no members.
    m_sheet->close(QVariant(true));
    if (!notices)
        return;
    // A booking that recorded no movement is told as unchanged stock and not as a success.
    if (booked.recorded)
        notices->show(message, ui::NoticeKind::success);
    else
        notices->show(t.catalogStockUnchanged(), ui::NoticeKind::info);
}

void StockSheetBody::requestClose()
{
    // With nothing typed there is nothing to lose, so the sheet closes without a question.
    if (!dirty()) {
        if (m_sheet)
            m_sheet->close();
        return;
    }
    const AppLocalizations t = ui::catalogueOf(this);
    ui::ConfirmDialogOptions options;
    options.title = t.catalogItemDiscardTitle();
    options.message = t.catalogFormDiscardBody();
    options.confirmLabel = t.catalogFormDiscard();
    options.cancelLabel = t.commonBack();
    options.destructive = true;
    // The answer comes later, when the body or the sheet may be gone, so both are checked before
    // the close.
    QPointer<StockSheetBody> self(this);
    ui::showConfirmDialog(this, std::move(options), [self](bool confirmed) {
        if (self && confirmed && self->m_sheet)
            self->m_sheet->close();
    });
}

void StockSheetBody::keyPressEvent(QKeyEvent* event)
{
    // Handled here and not passed on, so that Escape asks about typed input first; other keys take
    // the usual way.
    if (event->key() == Qt::Key_Escape) {
        requestClose();
        return;
    }
    QWidget::keyPressEvent(event);
}

} // namespace tarlex::stock
