/*
 * Converts exchange rates between stored millionths and typed text, and runs the keypad sheet in
 * which a cashier enters a new one. RateBody gives NumberEntry a set of callbacks that decide
 * which keys count, when Save is on and what stands around the pad. A submitted text goes through
 * rateMicrosOf to the store; success runs the `saved` callback, which closes the sheet with true
 * and so reaches the caller's `done`. The callbacks share m_saving and m_error, and setError needs
 * the error label, which exists only once the footer callback has run.
 */
#include "features/pos/view/dialogs/rate_dialog.h"

#include "core/format/datetime.h"
#include "core/js_string.h"
#include "core/money/input.h"
#include "core/money/js_math.h"
#include "core/state/provider_container.h"
#include "features/pos/flow/sheet_writes.h"
#include "features/pos/state/amount_keys.h"
#include "features/pos/view/dialogs/entry_views.h"
#include "features/pos/view/dialogs/number_entry.h"
#include "ui/catalogue.h"
#include "ui/container_scope.h"
#include "ui/controls/adaptive_sheet.h"
#include "ui/controls/ltr_text.h"
#include "ui/kept_place.h"
#include "ui/styled_label.h"
#include "ui/theme_scope.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

#include <cmath>

namespace tarlex::pos {

namespace {

// The keypad takes the rate with the rules of a two-decimal currency.
const QString kRateKeyCurrency = QStringLiteral("USD");
// As a double it keeps the fraction when rateInputOf divides: 1310500000 gives 1310.5, where
// whole-number division would give 1310.
constexpr double kRateMicrosPerUnit = 1'000'000.0;

} // namespace

QString rateInputOf(int64_t rateMicros)
{
    return jsNumberText(static_cast<double>(rateMicros) / kRateMicrosPerUnit);
}

// Takes a comma as the decimal sign too: "1310,5" becomes "1310.5" and gives 1310500000. A zero or
// negative number is passed on as it is, so the caller has to check the sign, as save does.
int64_t rateMicrosOf(const QString& text)
{
    QString clean = normalizeDigits(text);
    // Only the first comma is replaced; a further one stays in the text for the parser to judge.
    if (const qsizetype comma = clean.indexOf(QLatin1Char(',')); comma >= 0) {
        clean.replace(comma, 1, QStringLiteral("."));
    }
    const double number = parseJsNumber(clean);
    // NaN and infinity have to go before the rounding, since neither has a whole number to round
    // to.
    if (!std::isfinite(number)) {
        return 0;
    }
    return jsRound(number * kRateMicrosPerUnit);
}

// The container is kept by reference and used again at the save, so it has to outlive this widget.
RateBody::RateBody(state::ProviderContainer& container, std::optional<ExchangeRateRow> currentRate,
    QString baseCurrency, QString foreignCurrency, std::optional<QString> timeZone, std::function<void()> saved,
    QWidget* parent)
    : QWidget(parent)
    , m_container(container)
    , m_base(std::move(baseCurrency))
    , m_foreign(std::move(foreignCurrency))
    , m_saved(std::move(saved))
{
    setObjectName(QStringLiteral("pos-rate"));
    const ui::TarlexTheme& theme = ui::themeOf(parent);
    const AppLocalizations texts = ui::catalogueOf(parent);
    const QColor muted = theme.palette().mutedForeground;
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    QLabel* hint
        = ui::plainTextLabel(texts.posRateHint(m_base, m_foreign), theme.text().bodyMedium.withColor(muted), this);
    hint->setObjectName(QStringLiteral("pos-rate-hint"));
    hint->setWordWrap(true);
    column->addWidget(hint);

    // Who set the present rate, when that member is still known.
    QString setBy;
    // Looked up once, while the body is built. Without a present rate or a known member setBy
    // stays empty, and the footer then leaves its line out.
    if (currentRate) {
        const std::optional<MemberRow> member = TillSheetWrites(posPorts(m_container)).rateSetter(*currentRate);
        if (member) {
            setBy = texts.posRateSetBy(member->name,
                formatDayTime(QVariant::fromValue(currentRate->effectiveFrom), texts.localeName(), timeZone));
        }
    }

    NumberEntryOptions options;
    // Without a present rate the entry starts empty, which keeps Save off until something is
    // typed.
    options.initial = currentRate ? rateInputOf(currentRate->rateMicros) : QString();
    options.append
        = [](const QString& text, const QString& key) { return appendAmountKey(text, key, kRateKeyCurrency); };
    options.extraKey = ui::NumPadExtraKey::decimal;
    // Asks only for some text, so "0" can be submitted and gets its message from save. It does not
    // use m_entry, which is still null while the NumberEntry is being constructed.
    options.isValid = [this](const QString& text) { return !m_saving && !text.isEmpty(); };
    options.submitLabel = texts.commonSave();
    options.onSubmit = [this](const QString& text) { save(text); };
    // The message belongs to the refused text, so the next change takes it away. Testing m_error
    // first also keeps setError from touching m_errorLabel while there is no label yet.
    options.onChanged = [this](const QString&) {
        if (m_error) {
            setError(std::nullopt);
        }
    };
    // For USD against IQD the row reads "1 USD =", then the typed figure followed by "IQD".
    options.display = [foreign = m_foreign, base = m_base](QWidget& box) -> NumberEntryPart {
        const ui::TarlexTheme& boxTheme = ui::themeOf(&box);
        auto* view = new QWidget(&box);
        auto* row = new QHBoxLayout(view);
        row->setContentsMargins(0, 0, 0, 0);
        auto* unit = new ui::LtrText(QStringLiteral("1 ") + foreign + QStringLiteral(" ="),
            { .style = boxTheme.text().titleMedium.withColor(boxTheme.palette().mutedForeground) }, view);
        unit->setObjectName(QStringLiteral("pos-rate-unit"));
        row->addWidget(unit);
        row->addSpacing(12);
        FitFigure* figure = entryFigure(view, 32);
        row->addWidget(figure, 1);
        return { view,
            [figure, base](const QString& text) { figure->setText(figureText(text) + QLatin1Char(' ') + base); } };
    };
    // setBy is a local of the constructor and is therefore copied. Building the footer is also
    // what fills m_errorLabel and m_setBy; the latter stays null without a known setter, which
    // setByText allows for.
    options.footer = [this, setBy](QWidget& owner) -> NumberEntryPart {
        const ui::TarlexTheme& ownerTheme = ui::themeOf(&owner);
        auto* view = new QWidget(&owner);
        auto* lines = new QVBoxLayout(view);
        lines->setContentsMargins(0, 0, 0, 0);
        lines->setSpacing(4);
        m_errorLabel
            = ui::plainTextLabel(QString(), ownerTheme.text().bodySmall.withColor(ownerTheme.palette().danger), view);
        m_errorLabel->setObjectName(QStringLiteral("pos-rate-error"));
        m_errorLabel->setWordWrap(true);
        // A zero rate is refused at the save and the word goes with the next key: its line is
        // there before, so that Save under it stays under the pointer both times.
        ui::keepLinePlace(*m_errorLabel);
        ui::keepPlaceWhileHidden(*m_errorLabel);
        m_errorLabel->hide();
        lines->addWidget(m_errorLabel);
        if (!setBy.isEmpty()) {
            m_setBy = ui::plainTextLabel(
                setBy, ownerTheme.text().bodySmall.withColor(ownerTheme.palette().mutedForeground), view);
            m_setBy->setObjectName(QStringLiteral("pos-rate-set-by"));
            lines->addWidget(m_setBy);
        }
        // No update function: neither line depends on the typed text.
        return { view, {} };
    };
    m_entry = new NumberEntry(std::move(options), this);
    column->addWidget(m_entry);
}

QString RateBody::setByText() const
{
    return m_setBy ? m_setBy->text() : QString();
}

// The one place that changes m_error, together with its label, so that error() and the screen
// agree.
void RateBody::setError(std::optional<QString> error)
{
    m_error = std::move(error);
    m_errorLabel->setText(m_error.value_or(QString()));
    m_errorLabel->setVisible(m_error.has_value());
}

void RateBody::save(const QString& text)
{
    const AppLocalizations texts = ui::catalogueOf(this);
    const int64_t rate = rateMicrosOf(text);
    if (rate <= 0) {
        setError(texts.posRateInvalid());
        return;
    }
    // Set before the refresh, because isValid reads it: Save is off while the rate is being
    // stored.
    m_saving = true;
    m_entry->refresh();
    // The write may end with this widget deleted, so no member is touched after it until `alive`
    // has been checked.
    QPointer<RateBody> alive(this);
    // What setRate returns tests true on failure, hence the negation.
    const bool stored = !TillSheetWrites(posPorts(m_container)).setRate(m_foreign, m_base, rate);
    if (!alive) {
        return;
    }
    // m_saving stays true after a success, so that the same rate cannot be submitted again while
    // the sheet closes. Closing may delete this body, so nothing of it is used after m_saved.
    if (stored) {
        if (m_saved) {
            m_saved();
        }
        return;
    }
    // The typed rate stays, so that the cashier can save again.
    m_saving = false;
    setError(texts.commonErrorGeneric());
    m_entry->refresh();
}

void showRateDialogIn(QWidget* context, state::ProviderContainer& container, std::optional<ExchangeRateRow> currentRate,
    QString baseCurrency, QString foreignCurrency, QString timeZone, std::function<void(std::optional<bool>)> done)
{
    const AppLocalizations texts = ui::catalogueOf(context);
    ui::AdaptiveSheetOptions options;
    options.title = texts.posRateTitle();
    options.maxWidth = 440;
    options.builder = ui::scopedBuilder(container,
        [currentRate, baseCurrency, foreignCurrency, timeZone](
            state::ProviderContainer& scope, QWidget&, ui::AdaptiveSheet& sheet) -> QWidget* {
            // Built under the sheet, which stands in the window, so that it reads the window's
            // catalogue and theme; the sheet moves it into its content afterwards.
            QPointer<ui::AdaptiveSheet> shown(&sheet);
            return new RateBody(
                scope, currentRate, baseCurrency, foreignCurrency, timeZone,
                [shown] {
                    if (shown) {
                        shown->close(QVariant(true));
                    }
                },
                &sheet);
        });
    // A sheet closed without a value counts as false, so `done` never gets an empty optional from
    // this dialog.
    ui::AdaptiveSheet* sheet
        = ui::showAdaptiveSheet(context, std::move(options), [done](std::optional<QVariant> value) {
              if (done) {
                  done(value.has_value() && value->toBool());
              }
          });
    if (!sheet && done) {
        done(false);
    }
}

void showRateDialog(QWidget* context, std::optional<ExchangeRateRow> currentRate, QString baseCurrency,
    QString foreignCurrency, QString timeZone, std::function<void(std::optional<bool>)> done)
{
    if (state::ProviderContainer* container = ui::containerScopeOf(context)) {
        showRateDialogIn(context, *container, std::move(currentRate), std::move(baseCurrency),
            std::move(foreignCurrency), std::move(timeZone), std::move(done));
    } else if (done) {
        done(false);
    }
}

} // namespace tarlex::pos
