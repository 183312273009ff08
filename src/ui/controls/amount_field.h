#pragma once

// The money input of every sheet that takes an amount: what the user types read as minor
// units of a currency and written back, a keystroke filter that lets only a valid amount
// for the currency be typed (a refused key is told under the field), and the field with its
// live formatted preview.

#include <QPointer>
#include <QString>
#include <QValidator>
#include <QWidget>

#include <cstdint>
#include <functional>

namespace tarlex {
class AppLocalizations;
}

namespace tarlex::ui {

class KTextField;
struct KTextFieldOptions;
class TextController;

// The currency's minor digits; 2 for a currency the table does not list.
int minorUnitsOf(const QString& currencyCode);
// What the user typed as minor units; anything that is not an amount, and any text in an
// unlisted currency, reads as 0.
int64_t readAmount(const QString& text, const QString& currencyCode);
// The amount with exactly the currency's digits and "." (1250 USD: "12.50"); the plain
// minor-unit count for an unlisted currency.
QString amountToInput(int64_t amountMinor, const QString& currencyCode);
// A typed amount cut to `digits` decimals when its currency changes; empty when it is not
// an amount.
QString fitAmountText(const QString& text, int digits);

// Accepts only digits with at most one "." or "," and at most `digits` decimals (none with
// 0 digits), after turning Arabic-Indic digits and separators into ASCII ones.
class AmountInputFormatter final : public QValidator {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AmountInputFormatter)

public:
    explicit AmountInputFormatter(int digits, QObject* parent = nullptr);
    int digits() const { return m_digits; }
    // The edit's normalised text when it is accepted, else nothing.
    static std::optional<QString> accept(const QString& text, int digits);
    State validate(QString& input, int& pos) const override;

private:
    int m_digits;
};

// Accepts a text made only of what an amount is written with: digits (Latin or Arabic-script),
// "." and "," and white space. A price field that reads the rest at its save (grouping, more
// decimals than the currency has) refuses with it only the keys that are never an amount.
class AmountKeysFilter final : public QValidator {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AmountKeysFilter)

public:
    explicit AmountKeysFilter(QObject* parent = nullptr);
    State validate(QString& input, int& pos) const override;
};

// What an amount field says under itself when it refuses a key, as the product form says
// of a price it cannot read: "Invalid amount.".
QString amountRefusedText(const AppLocalizations& texts);

// A price field of a form that reads its text at the save: letters and signs are refused as
// they are typed, with the word an amount field says; the filter belongs to `owner`.
void refuseNonAmountKeys(KTextFieldOptions& field, QObject& owner);

inline constexpr int kAmountMaxLength = 15;

struct AmountFieldOptions {
    TextController* controller = nullptr; // the text it edits; the owner keeps it
    QString currencyCode {};
    QString label {};
    QString errorText {};
    bool optional = false;
    bool autofocus = false;
    std::function<void()> onSubmit {};
    std::function<void(const QString&)> onChanged {};
};

// The field ("amount-" and the code) and, under it while the amount is above 0 and no
// error is shown, the amount formatted in the currency.
class AmountField final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AmountField)

public:
    explicit AmountField(AmountFieldOptions options, QWidget* parent = nullptr);
    KTextField* field() const { return m_field; }
    // The preview shown now, none while hidden.
    QWidget* preview() const { return m_preview; }

private:
    void refreshPreview();

    AmountFieldOptions m_options;
    KTextField* m_field = nullptr;
    AmountInputFormatter* m_formatter = nullptr;
    QWidget* m_previewSlot = nullptr;
    QPointer<QWidget> m_preview;
};

} // namespace tarlex::ui
