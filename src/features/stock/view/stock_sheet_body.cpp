#include "features/stock/view/stock_sheet_body.h"

#include "core/catalog/catalog_input.h"
#include "core/catalog/stock_text.h"
#include "core/format/datetime.h"
#include "core/i18n_field.h"
#include "core/js_string.h"
#include "core/state/provider_container.h"
#include "core/stock/movement_types.h"
#include "data/providers/unit_providers.h"
#include "data/repositories/catalog_models.h"
#include "features/stock/face/expiry_field.h"
#include "features/stock/view/stock_sheet.h"
#include "l10n/catalog_texts.h"
#include "l10n/gen/app_localizations.h"
#include "l10n/labels.h"
#include "ui/body_swap.h"
#include "ui/catalogue.h"
#include "ui/controls/adaptive_sheet.h"
#include "ui/controls/app_button.h"
#include "ui/controls/choice_pill.h"
#include "ui/controls/confirm_dialog.h"
#include "ui/controls/notices.h"
#include "ui/controls/segmented_choice.h"
#include "ui/controls/sheet_submit.h"
#include "ui/controls/text_field.h"
#include "ui/forms/field_validation.h"
#include "ui/forms/text_controller.h"
#include "ui/kind_look.h"
#include "ui/kit_icons.h"
#include "ui/styled_label.h"
#include "ui/theme_scope.h"
#include "ui/typography.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

namespace tarlex::stock {

namespace {

const QString kMinus = QString(QChar(0x2212));

void tint(QLabel* label, const QColor& colour)
{
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
}

// The icon of the movement type an operation books.
char32_t opIcon(StockOp op)
{
    const MovementType* type = movementTypeOf(stockOpTypeKey(op));
    return type ? ui::kindIcon(type->icon) : ui::icons::package.codePoint;
}

template <typename L> QString questionOf(const L& t, StockOp op)
{
    switch (op) {
    case StockOp::purchase:
        return t.catalogItemQArrived();
    case StockOp::adjustment:
        return t.catalogItemQFix();
    case StockOp::count:
        return t.catalogItemQCounted();
    case StockOp::waste:
        return t.catalogItemQWaste();
    case StockOp::returnFromCustomer:
        return t.catalogItemQReturn();
    }
    return {};
}

} // namespace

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

    column->addWidget(ui::plainTextLabel(t.catalogItemWhatHappened(), theme.text().labelLarge, this));

    // The operation grid, two tiles to a line.
    auto* grid = new QGridLayout;
    grid->setSpacing(8);
    int index = 0;
    for (StockOp tileOp : kStockOpTiles) {
        ui::KChoicePillOptions tile;
        tile.label = stockMovementLabel(t, stockOpTypeKey(tileOp));
        tile.leadingIcon = opIcon(tileOp);
        tile.exclusive = true;
        tile.onTap = [this, tileOp] { select(tileOp); };
        auto* pill = new ui::KChoicePill(std::move(tile), this);
        pill->setObjectName(QStringLiteral("stock-op-") + stockOpTypeKey(tileOp));
        pill->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        grid->addWidget(pill, index / 2, index % 2);
        m_tiles[tileOp] = pill;
        ++index;
    }
    column->addLayout(grid);

    ui::AppButtonOptions fix;
    fix.label = stockMovementLabel(t, QStringLiteral("ADJUSTMENT"));
    fix.icon = opIcon(StockOp::adjustment);
    fix.variant = ui::AppButtonVariant::tertiary;
    fix.onPressed = [this] { select(m_op == StockOp::adjustment ? defaultOp() : StockOp::adjustment); };
    auto* fixLink = new ui::AppButton(std::move(fix), this);
    fixLink->setObjectName(QStringLiteral("stock-fix-link"));
    fixLink->setLayoutDirection(layoutDirection() == Qt::RightToLeft ? Qt::LeftToRight : Qt::RightToLeft);
    auto* fixRow = new QHBoxLayout;
    fixRow->addWidget(fixLink);
    fixRow->addStretch(1);
    column->addLayout(fixRow);

    m_direction = new ui::SegmentedChoice(
        { { QStringLiteral("more"), t.catalogStockMore(), ui::icons::plus.codePoint },
            { QStringLiteral("less"), t.catalogStockLess(), char32_t(0xE11C) } },
        QStringLiteral("more"),
        [this](const QString& key) {
            m_minus = key == u"less";
            m_direction->setSelected(key);
            refresh();
        },
        this);
    m_direction->setObjectName(QStringLiteral("stock-direction"));
    column->addWidget(m_direction);

    if (m_pack) {
        m_unitToggle = new ui::SegmentedChoice(
            { { QStringLiteral("unit"), units.label(t, m_product.unitKey) },
                { QStringLiteral("pack"), packName(t, m_pack->nameKey, m_pack->label) } },
            packMode() ? QStringLiteral("pack") : QStringLiteral("unit"),
            [this](const QString& key) {
                m_inPack = key == u"pack";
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
    m_pastDate->setText(t.catalogItemPastDate());

    m_noteSlot = new QWidget(this);
    auto* noteColumn = new QVBoxLayout(m_noteSlot);
    noteColumn->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_noteSlot);

    m_preview = ui::plainTextLabel(QString(), theme.text().titleMedium, this);
    m_preview->setObjectName(QStringLiteral("stock-after"));
    column->addWidget(m_preview);

    m_submit.submit().setSubmitAction([this] { submitNow(); });
    if (m_op == StockOp::count)
        prefillCount();
    buildQuantity();
    buildExpiry();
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
    return m_inPack && m_pack && m_op != StockOp::count;
}

bool StockSheetBody::whole() const
{
    const UnitText units = m_container.read(unitTextProvider);
    if (units.def(m_product.unitKey).decimal)
        return packMode();
    return true;
}

bool StockSheetBody::pastDate() const
{
    return m_op == StockOp::purchase && expiryStepOf(m_expiry->text(), m_flow.storeToday()).step == ExpiryStep::askPast;
}

bool StockSheetBody::hasDated() const
{
    return m_lots && m_lots->hasDated();
}

int64_t StockSheetBody::expiredMilli() const
{
    if (!m_lots)
        return 0;
    return std::llround(m_lots->expired(m_flow.storeToday()) * 1000);
}

bool StockSheetBody::dirty() const
{
    return (!m_qtyText.isEmpty() && m_qtyText != m_prefill) || !m_noteText.isEmpty() || !m_expiry->text().isEmpty();
}

std::optional<int64_t> StockSheetBody::quantityMilli() const
{
    const Parsed<int64_t> parsed = parseQuantityMilli(m_qtyText, whole(), m_op == StockOp::count, true);
    if (!parsed.value)
        return std::nullopt;
    if (packMode())
        return receivePacks(m_pack->qty, double(*parsed.value) / 1000);
    return parsed.value;
}

QString StockSheetBody::amount(const QString& sign, int64_t milli) const
{
    const AppLocalizations t = ui::catalogueOf(this);
    const UnitText units = m_container.read(unitTextProvider);
    // Only the signed number is isolated left to right: the unit is a word of the sentence's
    // language and follows the number in its reading order ("أضف +10 قطعة", not "قطعة +10").
    return QChar(0x2066) + sign + formatStockMilli(t.localeName(), units.def(m_product.unitKey), milli) + QChar(0x2069)
        + u' ' + units.shortName(t, m_product.unitKey);
}

QString StockSheetBody::stockText(int64_t milli) const
{
    const AppLocalizations t = ui::catalogueOf(this);
    return stockPhrase(t, t.localeName(), m_container.read(unitTextProvider), m_product.unitKey, milli);
}

void StockSheetBody::prefillCount()
{
    m_prefill = !m_product.stockTracked || m_current < 0 ? QString() : milliToInput(m_current);
    m_qtyText = m_prefill;
}

void StockSheetBody::buildQuantity()
{
    const bool focused = m_qty && m_qty->lineEdit() && m_qty->lineEdit()->hasFocus();
    if (m_qty) {
        ui::retireWidget(m_qty);
    }
    const AppLocalizations t = ui::catalogueOf(this);
    const UnitText units = m_container.read(unitTextProvider);
    ui::KTextFieldOptions qty;
    qty.label = questionOf(t, m_op);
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
    if (m_op == StockOp::count && !m_prefill.isEmpty() && m_qtyText == m_prefill)
        m_qty->lineEdit()->selectAll();
    if (focused)
        m_qty->lineEdit()->setFocus();
}

void StockSheetBody::buildExpiry()
{
    if (m_expiryBuiltFor == hasDated())
        return;
    m_expiryBuiltFor = hasDated();
    if (m_expiryField) {
        ui::retireWidget(m_expiryField);
    }
    const bool lots = m_flow.lotsModule();
    ExpiryFieldOptions field;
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
    if (op == m_op)
        return;
    const StockOp old = m_op;
    const bool oldPackMode = packMode();
    m_op = op;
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

void StockSheetBody::refresh()
{
    const AppLocalizations t = ui::catalogueOf(this);
    const ui::TarlexTheme& theme = ui::themeOf(this);
    for (const auto& [tileOp, pill] : m_tiles)
        pill->setSelected(tileOp == m_op);
    m_direction->setVisible(m_op == StockOp::adjustment);
    if (m_unitToggle) {
        m_unitToggle->setVisible(m_op != StockOp::count);
        m_unitToggle->setSelected(packMode() ? QStringLiteral("pack") : QStringLiteral("unit"));
    }
    const std::optional<int64_t> quantity = quantityMilli();
    const UnitText units = m_container.read(unitTextProvider);
    if (packMode() && quantity) {
        m_packEquals->setText(t.packEquals(formatStockMilli(t.localeName(), units.def(m_product.unitKey), *quantity),
            units.shortName(t, m_product.unitKey)));
        m_packEquals->show();
    } else {
        m_packEquals->hide();
    }
    if (!m_product.stockTracked && m_current < 0 && m_op != StockOp::count) {
        m_fromSales->setText(
            t.taxStockFromSales(stockMovementLabel(t, QStringLiteral("COUNT")), stockText(-m_current)));
        m_fromSales->show();
    } else {
        m_fromSales->hide();
    }
    const int64_t expired = expiredMilli();
    if (m_op == StockOp::waste && expired > 0) {
        m_wasteExpired->setText(t.catalogItemWasteExpiredFirst(amount(QString(), expired)));
        m_wasteExpired->show();
    } else {
        m_wasteExpired->hide();
    }
    m_expirySlot->setVisible(m_op == StockOp::purchase);
    m_pastDate->setVisible(pastDate());

    // The note: a field once asked for, in a correction, or while it holds text.
    const bool noteField = m_noteShown || m_op == StockOp::adjustment || !m_noteText.isEmpty();
    QString hint;
    switch (m_op) {
    case StockOp::purchase:
        hint = t.catalogStockNotePurchase();
        break;
    case StockOp::waste:
        hint = t.catalogStockNoteWaste();
        break;
    case StockOp::returnFromCustomer:
        hint = t.catalogStockNoteReturn();
        break;
    case StockOp::adjustment:
    case StockOp::count:
        hint = t.catalogStockNoteCount();
        break;
    }
    if (noteField && (!m_note || m_note->property("hint").toString() != hint)) {
        const bool hadFocus = m_note && m_note->lineEdit() && m_note->lineEdit()->hasFocus();
        if (m_note) {
            ui::retireWidget(m_note);
        }
        ui::KTextFieldOptions note;
        note.label = t.commonNote();
        note.optional = true;
        note.hint = hint;
        note.maxLength = 1000;
        note.initialValue = m_noteText;
        note.onChanged = [this](const QString& text) {
            m_noteText = text;
            refresh();
        };
        m_note = new ui::KTextField(std::move(note), m_noteSlot);
        m_note->setObjectName(QStringLiteral("stock-note"));
        m_note->setProperty("hint", hint);
        m_noteSlot->layout()->addWidget(m_note);
        if (hadFocus && m_note->lineEdit())
            m_note->lineEdit()->setFocus();
    }
    if (m_note)
        m_note->setVisible(noteField);
    if (!noteField && !m_noteAdd) {
        ui::AppButtonOptions add;
        add.label = t.catalogItemNoteAdd();
        add.variant = ui::AppButtonVariant::tertiary;
        add.onPressed = [this] {
            m_noteShown = true;
            QTimer::singleShot(0, this, [this] {
                refresh();
                if (m_note && m_note->lineEdit())
                    m_note->lineEdit()->setFocus();
            });
        };
        m_noteAdd = new ui::AppButton(std::move(add), m_noteSlot);
        m_noteAdd->setObjectName(QStringLiteral("stock-note-add"));
        m_noteSlot->layout()->addWidget(m_noteAdd);
    }
    if (m_noteAdd)
        m_noteAdd->setVisible(!noteField);

    if (quantity) {
        const UnitDef def = units.def(m_product.unitKey);
        const QString before
            = m_product.stockTracked ? formatStockMilli(t.localeName(), def, m_current) : QStringLiteral("–");
        const int64_t after = m_current + stockDeltaMilli(m_op, *quantity, m_current, m_minus);
        const QString afterText = formatStockMilli(t.localeName(), def, after);
        const QString unit = units.shortName(t, m_product.unitKey);
        if (layoutDirection() == Qt::RightToLeft) {
            // Read from the right: the stock now, an arrow pointing the way the line reads, the
            // stock after; each number isolated so that its sign stays with it.
            const QString from = QChar(0x200F) + ui::ltrIsolated(before);
            const QString to = ui::ltrIsolated(afterText) + u' ' + unit;
            m_preview->setText(from + QStringLiteral("  ←  ") + to);
            m_preview->setAccessibleName(from + QStringLiteral(" ← ") + to);
        } else {
            m_preview->setText(before + QStringLiteral("  →  ") + afterText + u' ' + unit);
            m_preview->setAccessibleName(before + QStringLiteral(" → ") + afterText + u' ' + unit);
        }
        tint(m_preview, after < 0 ? theme.palette().danger : theme.palette().foreground);
        m_preview->setProperty("negative", after < 0);
        m_preview->show();
    } else {
        m_preview->hide();
    }
    // The button's text in the next turn, once the sheet has settled.
    QPointer<StockSheetBody> self(this);
    QTimer::singleShot(0, this, [self] {
        if (self)
            self->refreshLabel();
    });
    refreshLabel();
}

void StockSheetBody::refreshLabel()
{
    const AppLocalizations t = ui::catalogueOf(this);
    const std::optional<int64_t> quantity = quantityMilli();
    QString label;
    if (!quantity) {
        label = t.catalogItemBtnEnter();
    } else {
        switch (m_op) {
        case StockOp::purchase:
            label = pastDate() ? t.catalogItemBtnEnterAnyway()
                               : t.catalogItemBtnReceive(amount(QStringLiteral("+"), *quantity));
            break;
        case StockOp::adjustment:
            label = t.catalogItemBtnFix(amount(m_minus ? kMinus : QStringLiteral("+"), *quantity));
            break;
        case StockOp::count:
            label = t.catalogItemBtnCount(amount(QString(), *quantity));
            break;
        case StockOp::waste:
            label = t.catalogItemBtnWaste(amount(QString(), *quantity));
            break;
        case StockOp::returnFromCustomer:
            label = t.catalogItemBtnReturn(amount(QStringLiteral("+"), *quantity));
            break;
        }
    }
    m_submit.setLabel(label);
}

void StockSheetBody::submitNow()
{
    if (!m_sheet)
        return;
    if (!ui::validateForm(*this))
        return;
    const std::optional<int64_t> quantity = quantityMilli();
    if (!quantity)
        return;
    const AppLocalizations t = ui::catalogueOf(this);
    StockBooking booking;
    booking.op = m_op;
    booking.quantityMilli = *quantity;
    booking.currentMilli = m_current;
    booking.minus = m_minus;
    booking.productId = m_product.id;
    if (!m_noteText.isEmpty())
        booking.note = m_noteText;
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
    const std::optional<ui::Notices> notices = ui::Notices::maybeOf(this);
    StockBooked booked;
    try {
        booked = m_flow.book(booking);
    } catch (...) {
        ui::showNotice(this, t.commonErrorGeneric(), ui::NoticeKind::error);
        return;
    }
    QString done;
    switch (m_op) {
    case StockOp::purchase:
        done = t.catalogItemDoneReceive(amount(QStringLiteral("+"), *quantity));
        break;
    case StockOp::adjustment:
        done = t.catalogItemDoneFix(amount(m_minus ? kMinus : QStringLiteral("+"), *quantity));
        break;
    case StockOp::count:
        done = t.catalogItemDoneCount(amount(QString(), *quantity));
        break;
    case StockOp::waste:
        done = t.catalogItemDoneWaste(amount(QString(), *quantity));
        break;
    case StockOp::returnFromCustomer:
        done = t.catalogItemDoneReturn(amount(QStringLiteral("+"), *quantity));
        break;
    }
    QString message = done + QStringLiteral(" · ") + t.catalogItemNowStock(stockText(m_current + booked.deltaMilli));
    if (booking.expiryDay)
        message
            += QStringLiteral(" · ") + t.catalogItemDoneUntil(formatTypedDayKey(*booking.expiryDay, t.localeName()));
    m_sheet->close(QVariant(true));
    if (!notices)
        return;
    if (booked.recorded)
        notices->show(message, ui::NoticeKind::success);
    else
        notices->show(t.catalogStockUnchanged(), ui::NoticeKind::info);
}

void StockSheetBody::requestClose()
{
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
    QPointer<StockSheetBody> self(this);
    ui::showConfirmDialog(this, std::move(options), [self](bool confirmed) {
        if (self && confirmed && self->m_sheet)
            self->m_sheet->close();
    });
}

void StockSheetBody::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        requestClose();
        return;
    }
    QWidget::keyPressEvent(event);
}

} // namespace tarlex::stock
