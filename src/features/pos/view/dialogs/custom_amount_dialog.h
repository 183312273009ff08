#pragma once

// The dialog for selling something that is not in the catalogue: an amount typed by hand and
// an optional name. Both inputs are guarded against keyboard-wedge scanners, whose bursts are
// undone and reported instead of turning into an amount or a name.

#include "core/i18n_field.h"
#include "features/pos/flow/pos_dialogs.h"
#include "features/pos/state/pos_cart_ops.h"
#include "platform/scanner/key_burst_guard.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <optional>

class QLineEdit;

namespace tarlex::ui {
class AdaptiveSheet;
class KTextField;
} // namespace tarlex::ui

namespace tarlex::pos {

class NumberEntry;
class PosNotice;

// The default names of a custom line: every language's own text for a custom amount, in the
// order ar, ckb, de, en, kmr, whatever the present language.
LocalizedText customAmountNames();

// The amount of a typed text in minor units of the currency; 0 for nothing or zero. A code
// the currency table lacks counts as a currency without minor digits.
int64_t customAmountMinor(const QString& text, const QString& currency);

class CustomAmountBody final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CustomAmountBody)

public:
    CustomAmountBody(
        QString currency, scanner::BurstClock clock, std::function<void(CustomAmount)> done, QWidget* parent = nullptr);
    ~CustomAmountBody() override;

    NumberEntry* entry() const { return m_entry; }
    ui::KTextField* nameField() const { return m_name; }
    bool scanIgnored() const { return m_scanIgnored; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void finish(const QString& amountText);
    void showScanIgnored();
    void clearScanIgnored();

    QString m_currency;
    std::function<void(CustomAmount)> m_done;
    scanner::KeyBurstGuard m_amountGuard;
    scanner::KeyBurstGuard m_nameGuard;
    bool m_scanIgnored = false;
    struct NameValue {
        QString text;
        int cursor = 0;
        int selectionStart = -1;
        int selectionLength = 0;
    };
    std::optional<NameValue> m_nameBeforeBurst;
    PosNotice* m_notice = nullptr;
    NumberEntry* m_entry = nullptr;
    ui::KTextField* m_name = nullptr;
    // The name field's line, which the event filter watches; the filter lets go of it before
    // the entry goes.
    QPointer<QLineEdit> m_nameLine;
};

// Opens the dialog for an amount in `currency`; `clock` times the keys for the scanner
// guards (the program's stopwatch when empty). `done` gets the amount (1 to
// kMaxCustomAmountMinor) and the name as typed, or none when the sheet was dismissed.
void showCustomAmountDialog(QWidget* context, QString currency, PosDialogKeyClock clock, PosDone<CustomAmount> done);

} // namespace tarlex::pos
