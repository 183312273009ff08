/*
 * Builds two stock sheets, one that puts an expiry day on undated stock and one that changes,
 * deletes or writes off a lot. Each opener prepares the title and action buttons first and leaves
 * the form to a builder that runs later with the provider container. The two sides meet in a
 * shared, guarded pointer to a submit helper: the builder creates the helper, the form gives it an
 * action, and the button looks it up. Form actions validate, ask about past days where needed,
 * write through the stock flow, and close the sheet only when the write did not throw.
 */
#include "features/stock/view/lot_sheets.h"

#include "core/catalog/catalog_input.h"
#include "core/catalog/stock_text.h"
#include "core/format/datetime.h"
#include "core/state/provider_container.h"
#include "core/stock/stock_op.h"
#include "data/providers/unit_providers.h"
#include "data/repositories/stock_models.h"
#include "features/stock/face/expiry_field.h"
#include "features/stock/flow/stock_flow.h"
#include "l10n/catalog_texts.h"
#include "l10n/gen/app_localizations.h"
#include "l10n/labels.h"
#include "ui/catalogue.h"
#include "ui/controls/adaptive_sheet.h"
#include "ui/controls/app_button.h"
#include "ui/controls/confirm_dialog.h"
#include "ui/controls/notices.h"
#include "ui/controls/sheet_submit.h"
#include "ui/controls/text_field.h"
#include "ui/forms/field_validation.h"
#include "ui/forms/text_controller.h"
#include "ui/styled_label.h"
#include "ui/theme_scope.h"

#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

#include <cmath>
#include <memory>

namespace tarlex::stock {

namespace {

// Runs a write; a failure keeps the sheet open with everything typed and says so.
bool tryWrite(QWidget* context, const std::function<void()>& write)
{
    // Only an exception thrown while write() runs counts as a failure. Callers must test the
    // result before closing the sheet, because closing after false would throw away what the user
    // typed.
    try {
        write();
        return true;
    } catch (...) {
        ui::showNotice(context, ui::catalogueOf(context).commonErrorGeneric(), ui::NoticeKind::error);
        return false;
    }
}

// The primary button of a submit helper that its sheet's body makes.
std::function<QWidget*(QWidget&, ui::AdaptiveSheet&)> helperButton(
    std::shared_ptr<QPointer<ui::SheetSubmit>> helper, QString label, QString name)
{
    // The pointer is read when the button is built, not when this function is called, since at
    // that time the sheet's body has not yet created the helper. Capturing the raw helper pointer
    // earlier would capture null.
    return [helper, label = std::move(label), name = std::move(name)](QWidget& parent, ui::AdaptiveSheet&) -> QWidget* {
        ui::SheetSubmit* submit = helper->data();
        // The builder still has to return a widget, so a missing or already destroyed helper
        // yields a blank one instead of a null pointer.
        if (!submit)
            return new QWidget(&parent);
        ui::AppButton* button = submit->button(parent, std::nullopt, label);
        button->setObjectName(name);
        return button;
    };
}

// ---- Assign ---------------------------------------------------------------------------------

class AssignLotBody final : public QWidget {
public:
    // undatedMilli is the upper limit for the quantity and also its starting value, counted in
    // thousandths of the unit. The form keeps this figure from the moment the sheet opened and
    // does not recompute it while the user types.
    AssignLotBody(state::ProviderContainer& container, ui::SheetSubmit& submit, QString productId, QString unitKey,
        int64_t undatedMilli, ui::AdaptiveSheet& sheet, QWidget* parent)
        : QWidget(parent)
        , m_flow(stockPorts(container))
        , m_productId(std::move(productId))
        , m_unitKey(std::move(unitKey))
        , m_undatedMilli(undatedMilli)
        , m_sheet(&sheet)
        , m_expiry(new ui::TextController(QString(), this))
        , m_lotNumber(new ui::TextController(QString(), this))
    {
        setObjectName(QStringLiteral("assign-body"));
        const AppLocalizations t = ui::catalogueOf(parent);
        const UnitText units = container.read(unitTextProvider);
        // Must be set before the quantity field is configured: the keyboard type is chosen from it
        // right away, and the validator and book() both parse with it later.
        m_whole = !units.def(m_unitKey).decimal;
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(12);
        ui::KTextFieldOptions qty;
        qty.label = t.expiryQuantityMax(milliToInput(m_undatedMilli), units.shortName(t, m_unitKey));
        qty.initialValue = milliToInput(m_undatedMilli);
        qty.keyboardType = m_whole ? ui::KeyboardType::number : ui::KeyboardType::decimal;
        qty.ltr = true;
        // The lambda reads members through this, which holds because the field is a child of this
        // form. The catalogue is captured by value, as the local one ends with the constructor.
        qty.validator = [this, t](const QString& text) -> std::optional<QString> {
            const Parsed<int64_t> parsed = parseQuantityMilli(text, m_whole, false, true);
            if (parsed.error)
                return inputErrorText(t, parsed.error);
            // The limit itself is allowed. With 8500 thousandths undated, an entry of 8.5 (8500)
            // passes, while 9 (9000) is refused with a message that names the limit.
            if (parsed.value && *parsed.value > m_undatedMilli)
                return t.expiryQuantityInvalid(milliToInput(m_undatedMilli));
            return std::nullopt;
        };
        m_qty = new ui::KTextField(std::move(qty), this);
        m_qty->setObjectName(QStringLiteral("assign-qty"));
        column->addWidget(m_qty);
        ExpiryFieldOptions field;
        field.expiry = m_expiry;
        field.lotNumber = m_lotNumber;
        field.today = m_flow.storeToday();
        field.withLotNumber = m_flow.lotsModule();
        field.startOpen = true;
        column->addWidget(new ExpiryField(std::move(field), this));
        // Connects the Save button to this form; until this runs the helper has no action from
        // here. The lambda holds a plain this, so the helper must not submit after the form is
        // gone.
        submit.setSubmitAction([this] { save(); });
    }

private:
    // Checks the form fields first and the expiry day second, then either books at once or waits
    // for the user to confirm a day in the past. Every early return leaves the sheet open with its
    // entries.
    void save()
    {
        if (!ui::validateForm(*this))
            return;
        const AppLocalizations t = ui::catalogueOf(this);
        const ExpiryStepOf step = expiryStepOf(m_expiry->text(), m_flow.storeToday());
        // A missing day is not an error of the form's fields, so it is reported here by a notice.
        // Past this branch and the invalid one, step.day is expected to hold a value.
        if (step.step == ExpiryStep::none) {
            ui::showNotice(this, t.expiryDateRequired(), ui::NoticeKind::warning);
            return;
        }
        if (step.step == ExpiryStep::invalid)
            return;
        if (step.step == ExpiryStep::askPast) {
            // The answer arrives through a callback, and the sheet may have been closed by then.
            // The guarded pointer turns null with the form, so a late answer does nothing. The day
            // is copied because step ends with this method.
            QPointer<AssignLotBody> self(this);
            confirmPastExpiry(this, [self, day = *step.day](bool confirmed) {
                if (self && confirmed)
                    self->book(day);
            });
            return;
        }
        book(*step.day);
    }

    // Reached directly from save() or later from the confirmation, which is why the sheet is
    // tested again here.
    void book(const QString& day)
    {
        if (!m_sheet)
            return;
        // Uses the same parse flags as the validator, so the booked amount is the one that was
        // checked. Change both calls together.
        const int64_t quantity = parseQuantityMilli(m_qty->text(), m_whole, false, true).value.value_or(0);
        if (!tryWrite(this, [&] { m_flow.assignLot(m_productId, quantity, day, m_lotNumber->text()); }))
            return;
        // The notice host and the text are both looked up through this form, so they are fetched
        // before close(), which may take the form down. Only the local copies are used afterwards.
        const std::optional<ui::Notices> notices = ui::Notices::maybeOf(this);
        const QString saved = ui::catalogueOf(this).commonSaved();
        // The true result tells whoever opened the sheet that something was saved; Cancel closes
        // without a value.
        m_sheet->close(QVariant(true));
        if (notices)
            notices->show(saved, ui::NoticeKind::success);
    }

    StockFlow m_flow;
    QString m_productId;
    QString m_unitKey;
    int64_t m_undatedMilli;
    bool m_whole = true;
    QPointer<ui::AdaptiveSheet> m_sheet;
    ui::TextController* m_expiry;
    ui::TextController* m_lotNumber;
    ui::KTextField* m_qty = nullptr;
};

// ---- One lot --------------------------------------------------------------------------------

class LotEntryBody final : public QWidget {
public:
    // Takes three submit helpers and gives each its own action, whatever the mode. Which of them
    // gets a button is decided by showLotEntrySheet.
    LotEntryBody(state::ProviderContainer& container, Lot lot, bool expiredMode, ui::SheetSubmit& change,
        ui::SheetSubmit& remove, ui::SheetSubmit& writeOff, ui::AdaptiveSheet& sheet, QWidget* parent)
        : QWidget(parent)
        , m_flow(stockPorts(container))
        , m_lot(std::move(lot))
        , m_sheet(&sheet)
        , m_expiry(new ui::TextController(m_lot.expiryDate.value_or(QString()), this))
        , m_lotNumber(new ui::TextController(m_lot.lotNumber.value_or(QString()), this))
    {
        setObjectName(QStringLiteral("lot-entry-body"));
        const AppLocalizations t = ui::catalogueOf(parent);
        const ui::TarlexTheme& theme = ui::themeOf(parent);
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        // An expired lot shows only a hint and no fields; the two text controllers still exist but
        // nothing on screen edits them. Its day is changed by reopening the sheet with
        // forceChange.
        if (expiredMode) {
            QLabel* hint = ui::plainTextLabel(t.expiryWriteOffHint(), theme.text().bodyMedium, this);
            QPalette palette = hint->palette();
            palette.setColor(QPalette::WindowText, theme.palette().mutedForeground);
            hint->setPalette(palette);
            hint->setWordWrap(true);
            column->addWidget(hint);
        } else {
            ExpiryFieldOptions field;
            field.expiry = m_expiry;
            field.lotNumber = m_lotNumber;
            field.today = m_flow.storeToday();
            field.withLotNumber = m_flow.lotsModule();
            field.startOpen = true;
            column->addWidget(new ExpiryField(std::move(field), this));
        }
        change.setSubmitAction([this] { changeLot(); });
        remove.setSubmitAction([this] { removeLot(); });
        writeOff.setSubmitAction([this] { writeOffLot(); });
    }

private:
    // Common ending of the three writes. The notice host is fetched before the sheet closes
    // because the lookup starts from this form.
    void closeWith(const QString& message)
    {
        const std::optional<ui::Notices> notices = ui::Notices::maybeOf(this);
        if (m_sheet)
            m_sheet->close(QVariant(true));
        if (notices)
            notices->show(message, ui::NoticeKind::success);
    }

    void writeOffLot()
    {
        // Writes off the lot's full quantity, converted to thousandths: 2.5 becomes 2500. Rounding
        // matters because a product such as 1.005 * 1000 lands just under 1005 as a double, and
        // cutting it off would lose one thousandth.
        const int64_t milli = std::llround(m_lot.quantity * 1000);
        if (tryWrite(this, [&] { m_flow.writeOffLot(m_lot.id, milli); }))
            closeWith(ui::catalogueOf(this).expiryWrittenOff());
    }

    void removeLot()
    {
        const AppLocalizations t = ui::catalogueOf(this);
        ui::ConfirmDialogOptions options;
        options.title = t.expiryDeleteTitle();
        options.message = t.expiryDeleteMessage();
        options.confirmLabel = t.expiryDeleteEntry();
        options.destructive = true;
        options.challenge = true;
        // The dialog answers later, so the form is held by a guarded pointer. Below, self is
        // tested first, since the sheet pointer is reached through it.
        QPointer<LotEntryBody> self(this);
        ui::showConfirmDialog(this, std::move(options), [self](bool confirmed) {
            if (!self || !confirmed || !self->m_sheet)
                return;
            if (tryWrite(self, [&] { self->m_flow.deleteLot(self->m_lot.id); }))
                self->closeWith(ui::catalogueOf(self).expiryEntryDeleted());
        });
    }

    // Follows the same steps as the assign form, with one shortcut ahead of them for a day that
    // was not changed, so that a lot number can be corrected on its own.
    void changeLot()
    {
        if (!ui::validateForm(*this))
            return;
        const QString typed = m_expiry->text().trimmed();
        const ExpiryStepOf step = expiryStepOf(typed, m_flow.storeToday());
        // The stored day saved again is not asked about, even when it lies in the past.
        if (m_lot.expiryDate && (typed == *m_lot.expiryDate || step.day == m_lot.expiryDate)) {
            update(*m_lot.expiryDate);
            return;
        }
        if (step.step == ExpiryStep::none) {
            ui::showNotice(this, ui::catalogueOf(this).expiryDateRequired(), ui::NoticeKind::warning);
            return;
        }
        if (step.step == ExpiryStep::invalid)
            return;
        if (step.step == ExpiryStep::askPast) {
            QPointer<LotEntryBody> self(this);
            confirmPastExpiry(this, [self, day = *step.day](bool confirmed) {
                if (self && confirmed)
                    self->update(day);
            });
            return;
        }
        update(*step.day);
    }

    // Hands the whole original lot to the flow along with the new day and number. A failed write
    // leaves the sheet open, so the user can press the button again.
    void update(const QString& day)
    {
        if (!m_sheet)
            return;
        if (tryWrite(this, [&] { m_flow.updateLot(m_lot, day, m_lotNumber->text()); }))
            closeWith(ui::catalogueOf(this).commonSaved());
    }

    StockFlow m_flow;
    // Has to stay declared above the two text controllers. Members are initialised in declaration
    // order, and the controllers take their starting text from m_lot, after the constructor
    // argument has been moved into it.
    Lot m_lot;
    // Becomes null when the sheet is destroyed, which the delayed confirmation callbacks rely on.
    QPointer<ui::AdaptiveSheet> m_sheet;
    ui::TextController* m_expiry;
    ui::TextController* m_lotNumber;
};

} // namespace

void showAssignLotSheet(QWidget* context, const ProductLots& lots, const QString& unitKey)
{
    if (!context)
        return;
    const AppLocalizations t = ui::catalogueOf(context);
    // The stock is turned from thousandths into units for undatedQuantity, and the result back
    // into thousandths: 8.5 undated units give 8500.
    const int64_t undatedMilli = std::llround(undatedQuantity(lots.lots, double(lots.stockMilli) / 1000) * 1000);
    auto helper = std::make_shared<QPointer<ui::SheetSubmit>>();
    ui::AdaptiveSheetOptions options;
    options.title = t.expiryAssignTitle();
    // Captures values only, since the lots reference belongs to the caller and the builder runs on
    // its own schedule.
    options.builder = ui::withProviders(context,
        [helper, productId = lots.productId, unitKey, undatedMilli](
            state::ProviderContainer& container, QWidget& parent, ui::AdaptiveSheet& sheet) -> QWidget* {
            auto* submit = new ui::SheetSubmit(&parent);
            *helper = submit;
            return new AssignLotBody(container, *submit, productId, unitKey, undatedMilli, sheet, &parent);
        });
    options.actions.push_back([label = t.commonCancel()](QWidget& parent, ui::AdaptiveSheet& sheet) -> QWidget* {
        ui::AppButtonOptions cancel;
        cancel.label = label;
        cancel.variant = ui::AppButtonVariant::secondary;
        QPointer<ui::AdaptiveSheet> owner(&sheet);
        // The button's handler can be kept longer than the sheet, so it goes through a guarded
        // pointer rather than the reference it was given.
        cancel.onPressed = [owner] {
            if (owner)
                owner->close();
        };
        auto* button = new ui::AppButton(std::move(cancel), &parent);
        button->setObjectName(QStringLiteral("assign-cancel"));
        return button;
    });
    options.actions.push_back(helperButton(helper, t.commonSave(), QStringLiteral("assign-save")));
    ui::showAdaptiveSheet(context, std::move(options));
}

void showLotEntrySheet(
    QWidget* context, const QString& storeDay, const Lot& lot, const QString& unitKey, bool forceChange)
{
    if (!context)
        return;
    // Unlike the assign sheet, this one needs the container before the builder runs, because the
    // title already contains the unit name. Without a container no sheet opens.
    state::ProviderContainer* container = ui::containerScopeOf(context);
    if (!container)
        return;
    const AppLocalizations t = ui::catalogueOf(context);
    const UnitText units = container->read(unitTextProvider);
    // Selects the sheet's form. For a lot that isExpired reports as expired on storeDay, the
    // default is the write-off form; with forceChange the same lot gets the date fields.
    const bool expiredMode = !forceChange && isExpired(lot.expiryDate, storeDay);
    auto change = std::make_shared<QPointer<ui::SheetSubmit>>();
    auto remove = std::make_shared<QPointer<ui::SheetSubmit>>();
    auto writeOff = std::make_shared<QPointer<ui::SheetSubmit>>();
    ui::AdaptiveSheetOptions options;
    options.title = t.expiryEntryUntil(
        quantityText(units.def(unitKey), t.localeName(), lot.quantity) + u' ' + units.shortName(t, unitKey),
        formatTypedDayKey(lot.expiryDate.value_or(QString()), t.localeName()));
    options.builder = ui::withProviders(context,
        [change, remove, writeOff, lot, expiredMode](
            state::ProviderContainer& c, QWidget& parent, ui::AdaptiveSheet& sheet) -> QWidget* {
            auto* changeSubmit = new ui::SheetSubmit(&parent);
            auto* removeSubmit = new ui::SheetSubmit(&parent);
            auto* writeOffSubmit = new ui::SheetSubmit(&parent);
            *change = changeSubmit;
            *remove = removeSubmit;
            *writeOff = writeOffSubmit;
            return new LotEntryBody(c, lot, expiredMode, *changeSubmit, *removeSubmit, *writeOffSubmit, sheet, &parent);
        });
    // Makes builders for the secondary actions. Each one holds its own copies of label, name and
    // handler, so the same builder can be put into either list of actions below.
    const auto tertiary = [](QString label, QString name, std::function<void(ui::AdaptiveSheet&)> press) {
        return [label = std::move(label), name = std::move(name), press = std::move(press)](
                   QWidget& parent, ui::AdaptiveSheet& sheet) -> QWidget* {
            ui::AppButtonOptions o;
            o.label = label;
            o.variant = ui::AppButtonVariant::tertiary;
            QPointer<ui::AdaptiveSheet> owner(&sheet);
            o.onPressed = [owner, press] {
                if (owner)
                    press(*owner);
            };
            auto* button = new ui::AppButton(std::move(o), &parent);
            button->setObjectName(name);
            return button;
        };
    };
    const auto deleteButton
        = tertiary(t.expiryDeleteEntry(), QStringLiteral("lot-delete"), [remove](ui::AdaptiveSheet&) {
              // Goes through the helper instead of deleting here, so the confirmation and the
              // error notice of removeLot() apply.
              if (ui::SheetSubmit* submit = remove->data())
                  submit->submit();
          });
    if (expiredMode) {
        QPointer<QWidget> opener(context);
        // Closes this sheet and opens another for the same lot. Passing true makes expiredMode
        // false in the second call, so the user lands on the date fields and not on the write-off
        // form again.
        options.actions.push_back(tertiary(t.expiryChangeDate(), QStringLiteral("lot-change"),
            [opener, storeDay, lot, unitKey](ui::AdaptiveSheet& sheet) {
                sheet.close();
                if (opener)
                    showLotEntrySheet(opener, storeDay, lot, unitKey, true);
            }));
        options.actions.push_back(deleteButton);
        options.actions.push_back(helperButton(writeOff, t.expiryWriteOff(), QStringLiteral("lot-writeoff")));
    } else {
        options.actions.push_back(deleteButton);
        options.actions.push_back(helperButton(change, t.expiryChangeDate(), QStringLiteral("lot-save")));
    }
    ui::showAdaptiveSheet(context, std::move(options));
}

} // namespace tarlex::stock
