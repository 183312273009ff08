/*
 * Shows keypad sheets for a counted, a decimal and a weighed quantity, and hands the result back
 * as an integer. Each dialog fills the options of a NumberEntry with its own append rule, validity
 * check and parts, and qtyShowSheet places that entry in a sheet. Submitting closes the sheet with
 * the number, which the close handler passes on; closing without one gives an empty optional. The
 * count dialog returns whole pieces while the other two return thousandths, so their results are
 * not interchangeable. The weigh dialog also converts from the unit typed in to the product's own
 * unit.
 */
#include "features/pos/view/dialogs/quantity_dialogs.h"

#include "core/catalog/measure.h"
#include "core/js_string.h"
#include "core/money/js_math.h"
#include "features/pos/view/dialogs/entry_views.h"
#include "features/pos/view/dialogs/number_entry.h"
#include "l10n/labels.h"
#include "ui/catalogue.h"
#include "ui/controls/adaptive_sheet.h"
#include "ui/controls/app_button.h"
#include "ui/controls/money_text.h"
#include "ui/styled_label.h"
#include "ui/theme_scope.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

#include <cmath>

namespace tarlex::pos {

namespace {

constexpr int kStepButtonHeight = 48;

// Opens a keypad sheet whose body closes it with a whole number.
void qtyShowSheet(QWidget* context, QString title,
    std::function<QWidget*(QWidget& parent, QPointer<ui::AdaptiveSheet> sheet)> body,
    std::function<void(std::optional<int64_t>)> done)
{
    ui::AdaptiveSheetOptions options;
    options.title = std::move(title);
    options.maxWidth = 440;
    options.builder = [body = std::move(body)](QWidget&, ui::AdaptiveSheet& sheet) -> QWidget* {
        // Built under the sheet, which stands in the window, so that it reads the window's
        // catalogue and theme; the sheet moves it into its content afterwards.
        return body(sheet, QPointer<ui::AdaptiveSheet>(&sheet));
    };
    ui::showAdaptiveSheet(context, std::move(options), [done = std::move(done)](std::optional<QVariant> value) {
        if (!done) {
            return;
        }
        if (value) {
            done(value->toLongLong());
        } else {
            done(std::nullopt);
        }
    });
}

void qtyCloseWith(const QPointer<ui::AdaptiveSheet>& sheet, int64_t value)
{
    // If the sheet is already gone, the value is dropped.
    if (sheet) {
        // The cast picks the 64-bit constructor of QVariant; int64_t is long on some platforms,
        // which would make the call ambiguous.
        sheet->close(QVariant(static_cast<qlonglong>(value)));
    }
}

QLabel* qtyMutedLabel(const QString& text, QWidget* parent, bool small = false)
{
    const ui::TarlexTheme& theme = ui::themeOf(parent);
    const ui::TarlexTextStyle& base = small ? theme.text().bodySmall : theme.text().bodyMedium;
    return ui::plainTextLabel(text, base.withColor(theme.palette().mutedForeground), parent);
}

// An empty or unreadable text counts as zero, so the running total falls to zero while nothing is
// typed.
int64_t qtyWholeOf(const QString& text)
{
    bool ok = false;
    const qlonglong value = text.toLongLong(&ok);
    return ok ? value : 0;
}

// The short label of the unit a measure is typed in; metres are written "m".
QString qtyInputUnitLabel(const AppLocalizations& texts, const QString& unitKey)
{
    const QString unit = inputUnit(unitKey);
    return unitShortLabel(texts, unit == QLatin1String("m") ? QStringLiteral("meter") : unit);
}

} // namespace

// Gives the typed number still in the input unit; the conversion to the product's unit comes
// later. "1.25" is read as 1250 thousandths and returned as 1.25, while a unit without decimals
// reads "250" as 250. Text that cannot be read gives 0, which the weigh dialog refuses to submit.
double weighInputOf(const QString& unitKey, const QString& text)
{
    if (inputAllowsDecimal(unitKey)) {
        return static_cast<double>(decimalMilliOf(text).value_or(0)) / 1000.0;
    }
    return static_cast<double>(qtyWholeOf(text));
}

// The way back from a stored quantity to the text to edit. Where inputFromQuantity multiplies by
// 1000, a stored 250 becomes 0.25 and then "250". Without a stored quantity the text is empty, so
// the entry starts with nothing to replace.
QString weighInitialText(const QString& unitKey, std::optional<int64_t> currentMilli)
{
    if (!currentMilli) {
        return {};
    }
    const double value = inputFromQuantity(unitKey, static_cast<double>(*currentMilli) / 1000.0);
    if (inputAllowsDecimal(unitKey)) {
        // Rounding removes what the floating point leaves behind: 1.005 * 1000.0 comes out just
        // under 1005 and would lose a thousandth if it were cut off.
        return decimalTextOf(jsRound(value * 1000.0));
    }
    return QString::number(jsRound(value));
}

QString weighStepped(const QString& unitKey, const QString& text, double step)
{
    // Both sides are rounded to thousandths before they are added, so repeated small steps gather
    // no binary error: "0.2" and a step of 0.1 give 200 + 100 = 300, shown as "0.3".
    const int64_t sum = jsRound(weighInputOf(unitKey, text) * 1000.0) + jsRound(step * 1000.0);
    // Without decimals the sum is brought back to whole units: "250" and a step of 100 give 350000
    // / 1000, which is "350".
    return inputAllowsDecimal(unitKey) ? decimalTextOf(sum) : QString::number(sum / 1000);
}

void showQuantityDialog(QWidget* context, std::optional<QString> currency, int64_t currentCount, QString title,
    int64_t unitPriceMinor, std::optional<QString> unitLabel, std::optional<int64_t> max,
    std::function<void(std::optional<int64_t>)> done)
{
    // Captured by value because the callbacks made inside can run after this function has
    // returned.
    auto body = [=](QWidget& parent, QPointer<ui::AdaptiveSheet> sheet) -> QWidget* {
        const AppLocalizations texts = ui::catalogueOf(&parent);
        NumberEntryOptions options;
        // A count always gives some text, even "0", so the entry starts fresh and the first digit
        // replaces it.
        options.initial = QString::number(currentCount);
        options.append = &NumberEntry::appendDigits;
        options.extraKey = ui::NumPadExtraKey::none;
        // Zero may be submitted here, unlike in the other two dialogs. The empty text needs its
        // own test because qtyWholeOf would read it as zero. With a maximum of 5, "6" can be typed
        // but not submitted.
        options.isValid = [max](const QString& text) { return !text.isEmpty() && (!max || qtyWholeOf(text) <= *max); };
        options.submitLabel = texts.posApply();
        options.onSubmit = [sheet](const QString& text) { qtyCloseWith(sheet, qtyWholeOf(text)); };
        options.display = [=](QWidget& box) -> NumberEntryPart {
            auto* view = new QWidget(&box);
            auto* column = new QVBoxLayout(view);
            column->setContentsMargins(0, 0, 0, 0);
            auto* row = new QHBoxLayout();
            row->addWidget(qtyMutedLabel(texts.posQtyTitle(), view));
            row->addStretch(1);
            FitFigure* figure = entryFigure(view);
            row->addWidget(figure);
            column->addLayout(row);
            // Stays null without a currency; the update below then skips the price.
            RunningPrice* price = nullptr;
            if (currency) {
                price = new RunningPrice(unitPriceMinor, *currency, unitLabel, view);
                column->addWidget(price);
            }
            // The entry calls this on every refresh, the first time at the end of its constructor,
            // so the figure and the price need no starting value here.
            return { view, [=](const QString& text) {
                        figure->setText(figureText(text));
                        if (price) {
                            // The count is turned into thousandths first: 3 pieces at 250 are 250
                            // * 3000 / 1000 = 750.
                            price->setTotal(runningTotalMinor(unitPriceMinor, qtyWholeOf(text) * 1000));
                        }
                    } };
        };
        return new NumberEntry(std::move(options), &parent);
    };
    qtyShowSheet(context, std::move(title), std::move(body), std::move(done));
}

void showDecimalQuantityDialog(QWidget* context, std::optional<QString> currency, QString title, int64_t unitPriceMinor,
    QString unitLabel, std::optional<int64_t> currentMilli, std::function<void(std::optional<int64_t>)> done)
{
    auto body = [=](QWidget& parent, QPointer<ui::AdaptiveSheet> sheet) -> QWidget* {
        const AppLocalizations texts = ui::catalogueOf(&parent);
        NumberEntryOptions options;
        // A current 1500 is offered as "1.5". Without a current quantity the entry starts empty.
        options.initial = currentMilli ? decimalTextOf(*currentMilli) : QString();
        options.append = &appendDecimal;
        options.extraKey = ui::NumPadExtraKey::decimal;
        // Refuses zero in any spelling, such as "0" or "0.", as well as text that cannot be read,
        // which falls back to zero.
        options.isValid = [](const QString& text) { return decimalMilliOf(text).value_or(0) > 0; };
        options.submitLabel = texts.posApply();
        // The entry submits only a valid text, so the fallback of zero does not reach the caller.
        options.onSubmit = [sheet](const QString& text) { qtyCloseWith(sheet, decimalMilliOf(text).value_or(0)); };
        options.display = [=](QWidget& box) -> NumberEntryPart {
            auto* view = new QWidget(&box);
            auto* column = new QVBoxLayout(view);
            column->setContentsMargins(0, 0, 0, 0);
            column->addWidget(qtyMutedLabel(texts.posLevelsDecimalHint(), view, true));
            auto* row = new QHBoxLayout();
            row->addWidget(qtyMutedLabel(texts.posQtyTitle(), view));
            row->addStretch(1);
            FitFigure* figure = entryFigure(view);
            row->addWidget(figure);
            QLabel* unit = qtyMutedLabel(unitLabel, view);
            unit->setObjectName(QStringLiteral("number-entry-unit"));
            row->addWidget(unit);
            column->addLayout(row);
            RunningPrice* price = nullptr;
            if (currency) {
                price = new RunningPrice(unitPriceMinor, *currency, unitLabel, view);
                column->addWidget(price);
            }
            return { view, [=](const QString& text) {
                        figure->setText(figureText(text));
                        if (price) {
                            // A typed "0.25" at 800 a unit gives 800 * 250 / 1000 = 200.
                            price->setTotal(runningTotalMinor(unitPriceMinor, decimalMilliOf(text).value_or(0)));
                        }
                    } };
        };
        return new NumberEntry(std::move(options), &parent);
    };
    qtyShowSheet(context, std::move(title), std::move(body), std::move(done));
}

void showWeighDialog(QWidget* context, QString currency, std::optional<int64_t> currentMilli, PosProduct product,
    std::function<void(std::optional<int64_t>)> done)
{
    // Read from the caller's widget because the sheet's title needs it too, not just the body.
    const AppLocalizations texts = ui::catalogueOf(context);
    const QString unitKey = product.unitKey;
    const bool decimal = inputAllowsDecimal(unitKey);
    // The quantity in thousandths of the product's own unit for a typed text.
    auto milliOf = [unitKey](const QString& text) {
        // Goes from the typed number to the product's unit and then to thousandths. The running
        // total and the submitted value both use it, so the price on show belongs to the quantity
        // that is returned.
        return quantityToMilli(quantityFromInput(unitKey, weighInputOf(unitKey, text)));
    };
    auto body = [=](QWidget& parent, QPointer<ui::AdaptiveSheet> sheet) -> QWidget* {
        const QString inputLabel = qtyInputUnitLabel(texts, unitKey);
        NumberEntryOptions options;
        options.initial = weighInitialText(unitKey, currentMilli);
        if (decimal) {
            options.append = &appendDecimal;
        } else {
            options.append = &NumberEntry::appendDigits;
        }
        // The extra key has to suit the append rule chosen above: appendDecimal refuses "00", and
        // appendDigits refuses the point.
        options.extraKey = decimal ? ui::NumPadExtraKey::decimal : ui::NumPadExtraKey::doubleZero;
        options.isValid = [unitKey](const QString& text) { return weighInputOf(unitKey, text) > 0; };
        // A present quantity means that an existing one is being changed, so the button applies it
        // instead of adding.
        options.submitLabel = currentMilli ? texts.posApply() : texts.posWeighAdd();
        options.onSubmit = [sheet, milliOf](const QString& text) { qtyCloseWith(sheet, milliOf(text)); };
        options.middle = [unitKey](QWidget& owner, std::function<void(const QString&)> set) -> NumberEntryPart {
            auto* strip = new QWidget(&owner);
            strip->setObjectName(QStringLiteral("pos-weigh-steps"));
            auto* row = new QHBoxLayout(strip);
            row->setContentsMargins(0, 0, 0, 0);
            row->setSpacing(8);
            // The setter can only write, so the strip keeps its own copy of the entry's text for
            // the step buttons to add to. The update function below renews it on every refresh.
            auto shown = std::make_shared<QString>();
            for (const double step : stepButtons(unitKey)) {
                const QString label = QStringLiteral("+") + jsNumberText(step);
                // A step adds to the initial value even while it is fresh, where a digit would
                // replace it: "1.5" with a step of 0.5 becomes "2".
                auto* button = new ui::AppButton({ .label = label,
                                                     .onPressed = [=] { set(weighStepped(unitKey, *shown, step)); },
                                                     .variant = ui::AppButtonVariant::secondary,
                                                     .expand = true },
                    strip);
                button->setObjectName(QStringLiteral("pos-weigh-step-") + jsNumberText(step));
                // Leaves the focus with the entry, so that typing can go on after a step.
                button->setFocusPolicy(Qt::NoFocus);
                button->setFixedHeight(kStepButtonHeight);
                row->addWidget(button, 1);
            }
            return { strip, [shown](const QString& text) { *shown = text; } };
        };
        options.display = [=](QWidget& box) -> NumberEntryPart {
            auto* view = new QWidget(&box);
            auto* column = new QVBoxLayout(view);
            column->setContentsMargins(0, 0, 0, 0);
            column->setSpacing(4);
            QLabel* hint = qtyMutedLabel(texts.posWeighHint(inputLabel), view, true);
            hint->setObjectName(QStringLiteral("pos-weigh-hint"));
            column->addWidget(hint);
            // The price is quoted for the product's own unit, while the hint and the figure use
            // the unit typed in; the two can differ.
            QLabel* price
                = qtyMutedLabel(texts.posPricePerUnit(ui::defaultMoneyFormat(&box, product.priceMinor, currency),
                                    unitShortLabel(texts, unitKey)),
                    view, true);
            price->setObjectName(QStringLiteral("pos-weigh-price"));
            column->addWidget(price);
            auto* row = new QHBoxLayout();
            FitFigure* figure = entryFigure(view);
            row->addWidget(figure);
            QLabel* unit = qtyMutedLabel(inputLabel, view);
            unit->setObjectName(QStringLiteral("number-entry-unit"));
            row->addWidget(unit);
            row->addStretch(1);
            // Holds the total's place at the end of the row while the amount inside it is
            // replaced.
            auto* totalHolder = new QWidget(view);
            auto* totalRow = new QHBoxLayout(totalHolder);
            totalRow->setContentsMargins(0, 0, 0, 0);
            row->addWidget(totalHolder);
            column->addLayout(row);
            // Shared, because the update function has to change it between calls and its own
            // captures are constant. The guarded pointer turns null if the amount is destroyed
            // along with its parent.
            auto total = std::make_shared<QPointer<QWidget>>();
            return { view, [=](const QString& text) {
                        figure->setText(figureText(text));
                        // The amount is built anew for each text, so the previous one goes first;
                        // deleting it also takes it out of its layout. On the first call the
                        // pointer is null and the delete does nothing.
                        delete total->data();
                        auto* amount
                            = new ui::MoneyText({ .minor = runningTotalMinor(product.priceMinor, milliOf(text)),
                                                    .currency = currency,
                                                    .size = ui::MoneySize::title },
                                totalHolder);
                        amount->setObjectName(QStringLiteral("pos-running-total"));
                        totalRow->addWidget(amount);
                        *total = amount;
                    } };
        };
        return new NumberEntry(std::move(options), &parent);
    };
    qtyShowSheet(context, pickI18n(product.nameI18n, texts.localeName()), std::move(body), std::move(done));
}

} // namespace tarlex::pos
