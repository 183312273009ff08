#pragma once

// The sheet in which a new exchange rate is typed for one secondary currency against the
// primary one, on the keypad or the keyboard; it warns of a rate far from the current one
// and records the rate with the signed-in member as its author.

#include "data/db/generated/store_tables.g.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;

namespace tarlex::state {
class ProviderContainer;
}

namespace tarlex::ui {
class AdaptiveSheet;
class AppButton;
class NumPad;
} // namespace tarlex::ui

namespace tarlex::store_settings {

class RateSheetBody final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(RateSheetBody)

public:
    RateSheetBody(state::ProviderContainer& container, ui::AdaptiveSheet* sheet, std::optional<ExchangeRateRow> current,
        QString quoteCode, QString baseCode, QWidget* parent = nullptr);

    const QString& text() const { return m_text; }
    bool fresh() const { return m_fresh; }
    bool saving() const { return m_saving; }
    // The line under the panel: the failure, else the jump warning, else empty.
    QString message() const;
    bool jump() const;

    void input(const QString& key);
    void backspace();
    void clear();
    void save();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void refresh();

    state::ProviderContainer& m_container;
    QPointer<ui::AdaptiveSheet> m_sheet;
    std::optional<ExchangeRateRow> m_current;
    QString m_quote;
    QString m_base;
    QString m_text;
    bool m_fresh;
    bool m_saving = false;
    std::optional<QString> m_error;
    QLabel* m_amount = nullptr;
    QLabel* m_message = nullptr;
    ui::NumPad* m_pad = nullptr;
    ui::AppButton* m_saveButton = nullptr;
};

// Opens the sheet over the window of `context`, in the container of the screen it stands
// in; `done` gets true when a rate was saved.
void showRateSheet(const QWidget* context, const std::optional<ExchangeRateRow>& current, const QString& quoteCode,
    const QString& baseCode, std::function<void(bool saved)> done);

} // namespace tarlex::store_settings
