#pragma once

// The cash entry of the open and close sheets: one tile per currency, a number pad and the
// keyboard, one currency selected at a time. It owns no amounts: it shows the texts it is
// given and reports every change to its owner, who keeps them.

#include <QString>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <vector>

class QVBoxLayout;

namespace tarlex::ui {
class NumPad;
}

namespace tarlex::shifts {

using CashTexts = std::map<QString, QString>;

struct CashCountEntryOptions {
    std::vector<QString> currencies;
    CashTexts texts;
    std::function<void(CashTexts)> onChanged;
    QString label; // "Counted" or "Opening float", before each tile's code
    std::optional<std::map<QString, int64_t>> expected;
    std::optional<std::map<QString, int64_t>> differences;
    std::function<void()> onSubmit;
    // The currency whose cash the till rounds, if any: its small differences get the rounding
    // hint.
    std::optional<QString> roundedCurrency {};
};

class CashCountEntry final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CashCountEntry)

public:
    explicit CashCountEntry(CashCountEntryOptions options, QWidget* parent = nullptr);

    // New inputs from the owner; a currency the old list lacked is selected.
    void update(CashCountEntryOptions options);
    int selectedIndex() const { return m_selected; }
    QString selectedCode() const;
    ui::NumPad* pad() const { return m_pad; }
    // The tile of a currency ("cash-tile-<code>").
    QWidget* tile(const QString& code) const;

    // The pad's and the keyboard's inputs.
    void pressKey(const QString& key);
    void backspace();
    void clearSelected();
    void select(int index);

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void rebuild();
    void rebuildPad();
    void move(int step);
    void set(const QString& text);

    CashCountEntryOptions m_options;
    int m_selected = 0;
    bool m_padDecimal = false;
    bool m_focused = false;
    QVBoxLayout* m_column = nullptr;
    QWidget* m_tiles = nullptr;
    ui::NumPad* m_pad = nullptr;
};

} // namespace tarlex::shifts
