/*
 * Lays out the controls for an offer's terms from the current state of the form, and connects them
 * so that edits go straight back into it. Choices that add or remove controls store their value
 * and then call rebuildLater; typing stores its text, and the percent, amount, count and limit
 * fields also call refreshLight. The form is therefore the one state that carries over from one
 * page to the next, errors included. Callbacks keep a reference to it, so it must outlive the
 * controls and the connections held by the hooks' context.
 */
#include "features/offers/view/offer_terms.h"

#include "core/sale/offer_rules.h"
#include "features/offers/view/offer_form_parts.h"
#include "l10n/catalog_texts.h"
#include "ui/catalogue.h"
#include "ui/controls/amount_field.h"
#include "ui/controls/app_button.h"
#include "ui/controls/editor_controls.h"
#include "ui/controls/segmented_choice.h"
#include "ui/controls/text_field.h"
#include "ui/forms/text_controller.h"
#include "ui/kit_icons.h"
#include "ui/styled_label.h"
#include "ui/tarlex_theme.h"
#include "ui/theme_scope.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QVBoxLayout>

namespace tarlex::offers {

namespace {

// Makes a number field bound to one text and one error of the form. `value` and `error` are kept
// by reference in the connection, so callers must pass members of the long-lived form, not locals.
// The text is stored as typed, without parsing; an error already in the form is shown from the
// start, so it stays visible when the page is made again.
ui::KTextField* offerNumberField(const OfferTermsHooks& hooks, QWidget& parent, const QString& key,
    const QString& label, QString& value, std::optional<OfferFailure>& error, int maxLength, const QString& hint = {},
    const QString& help = {})
{
    const AppLocalizations t = ui::catalogueOf(&parent);
    ui::KTextFieldOptions options;
    options.label = label;
    options.initialValue = value;
    options.hint = hint;
    options.helperText = help;
    options.errorText = error ? offerErrorText(t, error->code) : QString();
    options.keyboardType = ui::KeyboardType::number;
    options.ltr = true;
    options.maxLength = maxLength;
    auto* field = new ui::KTextField(std::move(options), &parent);
    field->setObjectName(key);
    QPointer<ui::KTextField> guard(field);
    // textEdited fires for the user's typing and not for setText, so filling the field from code
    // does not count as an edit. The value is stored before refreshLight runs, so whatever that
    // hook reads from the form is current. The first edit clears the error in the form and on the
    // field together; if only the field were cleared, the next rebuild would bring the old message
    // back.
    QObject::connect(
        field->lineEdit(), &QLineEdit::textEdited, hooks.context, [hooks, guard, &value, &error](const QString& text) {
            value = text;
            if (error) {
                error.reset();
                if (guard)
                    guard->setErrorText({});
            }
            hooks.refreshLight();
        });
    return field;
}

// Makes the day and time buttons for one end of the offer's window. They only show the form's
// values, or a general label while none is set; a press opens a picker through the hooks, with
// `end` telling which side is meant. The prefix also keeps the object names apart, as in
// "start-day" and "end-day".
QWidget* offerWindowRow(OfferForm& form, const OfferTermsHooks& hooks, QWidget& parent, bool end)
{
    const AppLocalizations t = ui::catalogueOf(&parent);
    auto* row = new QWidget(&parent);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(8);
    const QString prefix = end ? QStringLiteral("end") : QStringLiteral("start");
    const std::optional<QString>& day = end ? form.endDay : form.startDay;
    const std::optional<QString>& time = end ? form.endTime : form.startTime;
    line->addWidget(offerFormButton(
        prefix + QStringLiteral("-day"), day ? formatDayKey(*day, t.localeName()) : t.promotionsDateLabel(),
        ui::AppButtonVariant::secondary, [hooks, end] { hooks.openDayPicker(end); }, row,
        ui::icons::calendar.codePoint));
    line->addWidget(offerFormButton(
        prefix + QStringLiteral("-time"), time.value_or(t.promotionsTimeLabel()), ui::AppButtonVariant::secondary,
        [hooks, end] { hooks.openTimePicker(end); }, row));
    line->addStretch(1);
    return row;
}

} // namespace

// Adds the controls from top to bottom, so the order of the addWidget calls is the order on the
// page. `hooks.controllers` must not be null once a coupon or an amount is shown, because it is
// used without a check. The callbacks copy `hooks` and, where they need it, the store, but hold
// the form by reference.
void addOfferTerms(
    QWidget& parent, QVBoxLayout& layout, OfferForm& form, const OfferStore& s, const OfferTermsHooks& hooks)
{
    const AppLocalizations t = ui::catalogueOf(&parent);
    QWidget* box = &parent;
    QVBoxLayout* column = &layout;
    auto* couponSwitch = new ui::SwitchRow(
        t.couponsToggle(), form.editing() ? std::optional<QString>(t.couponsToggleLocked()) : std::nullopt, form.coupon,
        [&form, hooks](bool on) {
            // The form changes first, so the new page is built from the new choice. The rebuild is
            // asked for rather than done here, as this callback is still running inside a control
            // that the new page replaces. The other choices below follow the same order.
            form.setCoupon(on);
            hooks.rebuildLater();
        },
        box);
    couponSwitch->setObjectName(QStringLiteral("offer-coupon"));
    // Coupon or plain offer is settled when the offer is made: while editing, the switch shows the
    // state with a note but cannot be moved.
    couponSwitch->setEnabled(!form.editing());
    column->addWidget(couponSwitch);

    if (form.coupon) {
        column->addWidget(offerCaption(t.couponsTargetLabel(), box));
        auto* target = new ui::SegmentedChoice(
            { { QStringLiteral("invoice"), t.couponsTargetInvoice() },
                { QStringLiteral("items"), t.couponsTargetItems() } },
            form.target,
            [&form, hooks](const QString& key) {
                form.target = key;
                hooks.rebuildLater();
            },
            box);
        target->setObjectName(QStringLiteral("offer-target"));
        column->addWidget(target);
        // The controller belongs to the context, not to the box, so removing the box's widgets
        // would not free it. Listing it lets the page delete it; a controller left off the list
        // would stay until the context goes.
        auto* minController = new ui::TextController(form.minTotal, hooks.context);
        hooks.controllers->push_back(minController);
        QObject::connect(minController, &ui::TextController::textChanged, hooks.context,
            [&form](const QString& text) { form.minTotal = text; });
        ui::AmountFieldOptions minOptions;
        minOptions.controller = minController;
        minOptions.currencyCode = s.currency;
        minOptions.label = t.couponsMinTotal();
        minOptions.optional = true;
        auto* minField = new ui::AmountField(std::move(minOptions), box);
        minField->setObjectName(QStringLiteral("offer-min-total"));
        column->addWidget(minField);
        // How a coupon is used can be chosen only for a new one, so an existing coupon gets no
        // such control.
        if (!form.editing()) {
            column->addWidget(offerCaption(t.couponsUsageLabel(), box));
            auto* usage = new ui::SegmentedChoice(
                { { QStringLiteral("shared"), t.couponsUsageShared() },
                    { QStringLiteral("single"), t.couponsUsageSingle() } },
                form.singleUse ? QStringLiteral("single") : QStringLiteral("shared"),
                [&form, hooks](const QString& key) {
                    form.singleUse = key == QStringLiteral("single");
                    hooks.rebuildLater();
                },
                box);
            usage->setObjectName(QStringLiteral("offer-usage"));
            column->addWidget(usage);
        }
        // Three cases: a new single-use coupon asks how many codes to make, a new shared one asks
        // for its code and a usage limit, and an existing coupon shows the limit alone. The count
        // takes three characters, so at most 999; the limit takes nine, so at most 999999999,
        // which still fits a 32-bit int.
        if (!form.editing() && form.singleUse) {
            column->addWidget(offerNumberField(
                hooks, *box, QStringLiteral("offer-coupon-count"), t.couponsCount(), form.count, form.countError, 3));
        } else {
            if (!form.editing()) {
                ui::KTextFieldOptions codeOptions;
                codeOptions.label = t.couponsCustomCode();
                codeOptions.initialValue = form.code;
                codeOptions.hint = QStringLiteral("RAMADAN10");
                codeOptions.helperText = t.couponsCustomCodeHint();
                codeOptions.errorText = form.codeError ? offerErrorText(t, form.codeError->code) : QString();
                codeOptions.ltr = true;
                auto* codeField = new ui::KTextField(std::move(codeOptions), box);
                codeField->setObjectName(QStringLiteral("offer-code"));
                QPointer<ui::KTextField> guard(codeField);
                // Connected once the field is built, so setting its initial text cannot clear an
                // error the form still holds. Unlike textEdited, textChanged also reports text
                // that is set from code.
                QObject::connect(
                    codeField->lineEdit(), &QLineEdit::textChanged, hooks.context, [&form, guard](const QString& text) {
                        form.code = text;
                        if (form.codeError && guard) {
                            form.codeError.reset();
                            guard->setErrorText({});
                        }
                    });
                column->addWidget(codeField);
            }
            column->addWidget(offerNumberField(hooks, *box, QStringLiteral("offer-limit"), t.couponsUsageLimit(),
                form.limit, form.limitError, 9, {}, t.couponsUsageLimitHint()));
        }
    }

    // Empty when the form has no single currency for an amount. The kind choice is still shown
    // then, with a note under it, and an amount field falls back to the store's currency.
    const std::optional<QString> amountCurrency = form.amountCurrency(s.currency);
    column->addWidget(offerCaption(t.promotionsKindLabel(), box));
    auto* kind = new ui::SegmentedChoice(
        { { QStringLiteral("percent"), t.promotionsKindPercent() },
            { QStringLiteral("amount"), t.promotionsKindAmount() } },
        form.kind,
        [&form, hooks, s](const QString& key) {
            form.setKind(key, s.currency);
            hooks.rebuildLater();
        },
        box);
    kind->setObjectName(QStringLiteral("offer-kind"));
    column->addWidget(kind);
    if (!amountCurrency)
        column->addWidget(offerCaption(t.promotionsAmountNeedsOneCurrency(), box, true));
    if (form.kind == QStringLiteral("percent")) {
        // Three characters leave room for 100.
        column->addWidget(offerNumberField(hooks, *box, QStringLiteral("offer-percent"), t.promotionsPercentLabel(),
            form.percent, form.percentError, 3, QStringLiteral("10")));
    } else {
        auto* amountController = new ui::TextController(form.amount, hooks.context);
        hooks.controllers->push_back(amountController);
        ui::AmountFieldOptions amountOptions;
        amountOptions.controller = amountController;
        amountOptions.currencyCode = amountCurrency.value_or(s.currency);
        amountOptions.label = t.commonAmount();
        amountOptions.errorText = form.amountError ? offerErrorText(t, form.amountError->code) : QString();
        auto* amountField = new ui::AmountField(std::move(amountOptions), box);
        amountField->setObjectName(QStringLiteral("offer-amount"));
        QPointer<ui::AmountField> guard(amountField);
        // Listens to the controller rather than to the line edit, so any change of the
        // controller's text reaches the form. As with the number fields, the text is stored and a
        // shown error cleared before the preview is refreshed.
        QObject::connect(amountController, &ui::TextController::textChanged, hooks.context,
            [&form, hooks, guard](const QString& text) {
                form.amount = text;
                if (form.amountError && guard) {
                    form.amountError.reset();
                    guard->field()->setErrorText({});
                }
                hooks.refreshLight();
            });
        column->addWidget(amountField);
        // The same amount means different things: a coupon takes it off the bill, an offer off
        // each unit, so the caption follows the coupon switch.
        column->addWidget(
            offerCaption(form.coupon ? t.couponsAmountPerBill() : t.promotionsAmountPerUnit(), box, true));
    }

    column->addWidget(offerCaption(t.promotionsStartsLabel(), box));
    auto* startKind = new ui::SegmentedChoice(
        { { QStringLiteral("now"), t.promotionsStartNow() }, { QStringLiteral("at"), t.promotionsStartAt() } },
        form.startNow ? QStringLiteral("now") : QStringLiteral("at"),
        [&form, hooks, s](const QString& key) {
            if (key == QStringLiteral("now"))
                form.chooseStartNow();
            else
                form.chooseStartAt(hooks.nowMs(), s.zone);
            hooks.rebuildLater();
        },
        box);
    startKind->setObjectName(QStringLiteral("offer-start-kind"));
    column->addWidget(startKind);
    if (!form.startNow)
        column->addWidget(offerWindowRow(form, hooks, *box, false));
    auto* noEnd = new ui::SwitchRow(
        t.promotionsNoEnd(), std::nullopt, form.noEnd,
        [&form, hooks, s](bool on) {
            // The clock and zone are passed for both positions of the switch; the form decides
            // what to do with them.
            form.setNoEnd(on, hooks.nowMs(), s.zone);
            hooks.rebuildLater();
        },
        box);
    noEnd->setObjectName(QStringLiteral("offer-no-end"));
    column->addWidget(offerCaption(t.promotionsEndsLabel(), box));
    column->addWidget(noEnd);
    // An end error is shown only while there is an end to correct, next to the buttons that set
    // it.
    if (!form.noEnd) {
        column->addWidget(offerWindowRow(form, hooks, *box, true));
        if (form.endError) {
            const ui::TarlexTheme& theme = ui::themeOf(box);
            QLabel* error = ui::plainTextLabel(offerErrorText(t, form.endError->code),
                theme.text().bodySmall.withColor(theme.palette().destructive), box);
            error->setObjectName(QStringLiteral("offer-end-error"));
            column->addWidget(error);
        }
    }
    // The fallback zone serves this hint only; the form's calls above receive the store's zone as
    // it is, even when it is empty.
    column->addWidget(
        offerCaption(t.promotionsStoreTimeHint(s.zone.value_or(QStringLiteral("Asia/Baghdad"))), box, true));

    ui::KTextFieldOptions nameOptions;
    nameOptions.label = t.promotionsNameLabel();
    nameOptions.initialValue = form.name;
    nameOptions.hint = t.promotionsNamePlaceholder();
    nameOptions.textInputAction = ui::TextInputAction::done;
    auto* nameField = new ui::KTextField(std::move(nameOptions), box);
    nameField->setObjectName(QStringLiteral("offer-name"));
    // The name is stored and no hook is called, since nothing else among these controls depends on
    // it.
    QObject::connect(nameField->lineEdit(), &QLineEdit::textChanged, hooks.context,
        [&form](const QString& text) { form.name = text; });
    column->addWidget(nameField);
}

} // namespace tarlex::offers
