/*
 * Turns typed keys into an amount in minor units with an optional name, and shows that entry in an
 * adaptive sheet. CustomAmountBody joins a number entry, whose middle part holds the name field,
 * with one burst guard for each of the two inputs; a scan in either shows a notice that later
 * typing hides. The entry's submit and Enter in the name field both go through finish(), which
 * checks the range before it reports. The dialog function stores the reported result and closes
 * the sheet, and the caller gets its answer from the sheet's close callback.
 */
#include "features/pos/view/dialogs/custom_amount_dialog.h"

#include "core/money/currency.h"
#include "core/money/input.h"
#include "core/money/js_math.h"
#include "core/pos/custom_line.h"
#include "features/pos/state/amount_keys.h"
#include "features/pos/view/dialogs/entry_views.h"
#include "features/pos/view/dialogs/number_entry.h"
#include "features/pos/view/dialogs/pos_notice.h"
#include "l10n/app_locale.h"
#include "ui/catalogue.h"
#include "ui/controls/adaptive_sheet.h"
#include "ui/controls/text_field.h"
#include "ui/styled_label.h"
#include "ui/theme_scope.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QVBoxLayout>

#include <cmath>

namespace tarlex::pos {

namespace {

// Enter, Backspace and what the amount's keypad takes: kept from the amount while the name
// field has the keyboard.
bool customAmountPadKey(const QKeyEvent& event)
{
    if (event.key() == Qt::Key_Return || event.key() == Qt::Key_Enter || event.key() == Qt::Key_Backspace) {
        return true;
    }
    // The anchored pattern needs the whole text to be one character: "5" and "." match, while an
    // empty text, as from a bare Shift, does not.
    static const QRegularExpression padKey(QRegularExpression::anchoredPattern(QStringLiteral("[0-9.]")));
    return padKey.match(event.text()).hasMatch();
}

// True for a key whose text begins at the space character (32) or above. Tab (9) and Escape (27)
// lie below it and keep their usual handling in the field.
bool customNameTypes(const QKeyEvent& event)
{
    const QString text = event.text();
    return !text.isEmpty() && text.at(0).unicode() >= 32;
}

} // namespace

LocalizedText customAmountNames()
{
    LocalizedText names;
    for (const char* code : { "ar", "ckb", "de", "en", "kmr" }) {
        const QString tag = QString::fromLatin1(code);
        names.emplace_back(tag, lookupAppLocalizations(AppLocale::fromTag(tag)).posCustomAmount());
    }
    return names;
}

int64_t customAmountMinor(const QString& text, const QString& currency)
{
    if (tryGetCurrency(currency)) {
        return moneyInputToMinor(text, currency);
    }
    // Without a table entry the amount is a count of whole units, as the keypad typed it.
    QString clean = normalizeDigits(text);
    // Just the first comma is turned into a decimal point, so "1,5" is read as 1.5.
    if (const qsizetype comma = clean.indexOf(QLatin1Char(',')); comma >= 0) {
        clean.replace(comma, 1, QStringLiteral("."));
    }
    const double value = parseJsNumber(clean);
    // The finite test comes first, so text that is no number never reaches the rounding. A value
    // beyond the limit also gives 0, which callers reject with the same test as an empty entry.
    if (!std::isfinite(value) || value == 0 || std::fabs(value) > static_cast<double>(kMaxMoneyInputMinor)) {
        return 0;
    }
    // Rounds to whole units: "12.4" becomes 12, and "0.4" becomes 0, which counts as no amount.
    return jsRound(value);
}

CustomAmountBody::CustomAmountBody(
    QString currency, scanner::BurstClock clock, std::function<void(CustomAmount)> done, QWidget* parent)
    : QWidget(parent)
    , m_currency(std::move(currency))
    , m_done(std::move(done))
    , m_amountGuard(clock)
    , m_nameGuard(clock)
{
    setObjectName(QStringLiteral("pos-custom-amount"));
    const ui::TarlexTheme& theme = ui::themeOf(parent);
    const AppLocalizations texts = ui::catalogueOf(parent);
    const QColor muted = theme.palette().mutedForeground;
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    QLabel* hint = ui::plainTextLabel(texts.posCustomAmountHint(), theme.text().bodySmall.withColor(muted), this);
    hint->setWordWrap(true);
    column->addWidget(hint);
    m_notice = new PosNotice(ui::StatusTone::warn, texts.posCustomAmountScanIgnored(), this);
    m_notice->setObjectName(QStringLiteral("pos-custom-amount-scan-ignored"));
    m_notice->hide();
    column->addWidget(m_notice);

    // A currency with minor digits gets the decimal key; one with none, or one the table lacks,
    // gets the double zero key.
    const std::optional<Currency> known = tryGetCurrency(m_currency);
    const bool decimals = known && known->minorUnits > 0;
    NumberEntryOptions options;
    options.extraKey = decimals ? ui::NumPadExtraKey::decimal : ui::NumPadExtraKey::doubleZero;
    // Returns the text as it would be after the key, or none to refuse the key. The limit is
    // tested on the grown text, so a digit that would take the amount past kMaxCustomAmountMinor
    // is turned down.
    options.append = [code = m_currency](const QString& text, const QString& key) -> std::optional<QString> {
        std::optional<QString> next = appendAmountKey(text, key, code);
        if (next && customAmountMinor(*next, code) > kMaxCustomAmountMinor) {
            return std::nullopt;
        }
        return next;
    };
    // The same range as in finish(); the two must agree, or a submit offered here would silently
    // do nothing there.
    options.isValid = [code = m_currency](const QString& text) {
        const int64_t minor = customAmountMinor(text, code);
        return minor >= 1 && minor <= kMaxCustomAmountMinor;
    };
    options.submitLabel = texts.posCustomAmountAdd();
    options.onSubmit = [this](const QString& text) { finish(text); };
    options.onChanged = [this](const QString&) { clearScanIgnored(); };
    options.burstGuard = &m_amountGuard;
    options.onScanIgnored = [this] { showScanIgnored(); };
    // Builds the currency code beside the large figure and returns the view with a function that
    // shows a new text, grouped. That function holds a bare pointer to the figure, so it may run
    // just as long as the view lives.
    options.display = [code = m_currency](QWidget& box) -> NumberEntryPart {
        const ui::TarlexTheme& boxTheme = ui::themeOf(&box);
        auto* view = new QWidget(&box);
        auto* row = new QHBoxLayout(view);
        row->setContentsMargins(0, 0, 0, 0);
        QLabel* unit
            = ui::plainTextLabel(code, boxTheme.text().titleMedium.withColor(boxTheme.palette().mutedForeground), view);
        unit->setObjectName(QStringLiteral("pos-custom-amount-currency"));
        row->addWidget(unit);
        row->addSpacing(12);
        FitFigure* figure = entryFigure(view);
        figure->setObjectName(QStringLiteral("pos-custom-amount-value"));
        row->addWidget(figure, 1);
        return { view, [figure](const QString& text) { figure->setText(groupAmountText(text)); } };
    };
    // The name field exists once the entry has called this builder. Its submit handler reads
    // m_entry when Enter comes, since that member is assigned after the entry's constructor has
    // finished. The returned part has no update function, because the name does not follow the
    // amount.
    options.middle = [this, texts](QWidget& owner, std::function<void(const QString&)>) -> NumberEntryPart {
        m_name = new ui::KTextField({ .label = texts.posCustomAmountName(),
                                        .hint = texts.posCustomAmount(),
                                        .onSubmitted = [this](const QString&) { finish(m_entry->text()); },
                                        .textInputAction = ui::TextInputAction::done,
                                        .maxLength = kCustomNameMaxLength },
            &owner);
        m_name->setObjectName(QStringLiteral("pos-custom-amount-name"));
        m_nameLine = m_name->lineEdit();
        // As a filter, this body sees each key before the line does, which lets it save the text
        // before a burst changes it.
        m_nameLine->installEventFilter(this);
        return { m_name, {} };
    };
    m_entry = new NumberEntry(std::move(options), this);
    column->addWidget(m_entry);
}

// QWidget deletes its children after this class's members are gone, which is too late for the
// entry and the filter, so both are taken down by hand: first the filter, then the entry.
CustomAmountBody::~CustomAmountBody()
{
    // The name's line still sends events while it is being destroyed with the entry, when it
    // is no longer a line edit: the filter lets go of it first.
    if (m_nameLine)
        m_nameLine->removeEventFilter(this);
    m_nameLine = nullptr;
    // The entry holds a pointer to the amount guard, which goes with this body's members.
    delete m_entry;
}

// Passes each key press in the name's line through its guard, then decides whether the line gets
// it. Returning true keeps the key from the line's normal handling.
bool CustomAmountBody::eventFilter(QObject* watched, QEvent* event)
{
    if (!m_nameLine || watched != m_nameLine || event->type() != QEvent::KeyPress) {
        return QWidget::eventFilter(watched, event);
    }
    auto* key = static_cast<QKeyEvent*>(event);
    QLineEdit* line = m_nameLine;
    switch (m_nameGuard.feed(*key)) {
    // This key may open a scan or be plain typing, so the line is saved as it stands and the key
    // is still typed below. selectionStart is -1 when nothing is selected.
    case scanner::KeyBurst::start:
        m_nameBeforeBurst = NameValue { line->text(), line->cursorPosition(), line->selectionStart(),
            static_cast<int>(line->selectedText().size()) };
        break;
    case scanner::KeyBurst::scan:
    case scanner::KeyBurst::scanEnter:
        // Undoes the characters that were typed before the burst was known to be a scan. With
        // "Tea" and the cursor at 3, a line that has grown to "Tea40" goes back to "Tea" with the
        // cursor at 3.
        if (m_nameBeforeBurst) {
            line->setText(m_nameBeforeBurst->text);
            if (m_nameBeforeBurst->selectionStart >= 0) {
                line->setSelection(m_nameBeforeBurst->selectionStart, m_nameBeforeBurst->selectionLength);
            } else {
                line->setCursorPosition(m_nameBeforeBurst->cursor);
            }
        }
        showScanIgnored();
        return true;
    // Swallowed with no change to the line or the notice.
    case scanner::KeyBurst::drop:
        return true;
    case scanner::KeyBurst::fast:
    case scanner::KeyBurst::enter:
    case scanner::KeyBurst::other:
        break;
    }
    // These keys are given to the line by a direct call to event(); sending them through the
    // application would run this filter again and feed the guard twice.
    if (customAmountPadKey(*key) || customNameTypes(*key)) {
        clearScanIgnored();
        // The field takes the key, and it goes no further: above all not to the amount.
        static_cast<QObject*>(line)->event(key);
        // Qt offers a key press that is not accepted to the parent widget even when a filter
        // returned true, and a line edit may leave Enter unaccepted.
        key->accept();
        return true;
    }
    // Other keys, such as Tab, the arrows or Ctrl+A, reach the line in the normal way.
    return false;
}

// Enter in the name field arrives here without the entry's isValid test, so the range is checked
// once more; an amount outside it leaves the dialog open and reports nothing.
void CustomAmountBody::finish(const QString& amountText)
{
    const int64_t minor = customAmountMinor(amountText, m_currency);
    if (minor < 1 || minor > kMaxCustomAmountMinor || !m_done) {
        return;
    }
    m_done(CustomAmount { .amountMinor = minor, .name = m_name ? m_name->text() : QString() });
}

void CustomAmountBody::showScanIgnored()
{
    // The flag stands for the notice being wanted; the widget's own visibility would read false
    // whenever its window is hidden.
    if (!m_scanIgnored) {
        m_scanIgnored = true;
        m_notice->show();
    }
}

void CustomAmountBody::clearScanIgnored()
{
    if (m_scanIgnored) {
        m_scanIgnored = false;
        m_notice->hide();
    }
}

// The body's callback and the close callback share one optional on the heap, since both run after
// this function has returned.
void showCustomAmountDialog(QWidget* context, QString currency, PosDialogKeyClock clock, PosDone<CustomAmount> done)
{
    const AppLocalizations texts = ui::catalogueOf(context);
    auto result = std::make_shared<std::optional<CustomAmount>>();
    ui::AdaptiveSheetOptions options;
    options.title = texts.posCustomAmountTitle();
    options.maxWidth = 440;
    // The body is built under the sheet, which stands in the window, so that it reads the
    // window's catalogue and theme; the sheet moves it into its content afterwards.
    options.builder = [currency, clock, result](QWidget&, ui::AdaptiveSheet& sheet) -> QWidget* {
        QPointer<ui::AdaptiveSheet> shown(&sheet);
        return new CustomAmountBody(
            currency, clock,
            [shown, result](CustomAmount amount) {
                // The result is stored before close(), whose callback reads it. Once the sheet is
                // destroyed the pointer is null and a late report is dropped.
                if (shown) {
                    *result = std::move(amount);
                    shown->close(QVariant(true));
                }
            },
            &sheet);
    };
    ui::showAdaptiveSheet(context, std::move(options), [done, result](std::optional<QVariant> value) {
        if (done) {
            done(value ? *result : std::nullopt);
        }
    });
}

} // namespace tarlex::pos
