#pragma once

// Read-only views of a currency pair's rate: the card with the current rate, how fresh it is,
// who set it and the "New rate" button; the card of the earlier rates; and the one-line
// summary the settings hub shows. Each follows its providers.

#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

namespace tarlex::state {
class ProviderContainer;
}

namespace tarlex::ui {
class ProviderSubscriber;
}

namespace tarlex::store_settings {

class RateCard final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(RateCard)

public:
    RateCard(state::ProviderContainer& container, QString quoteCode, QString baseCode, std::optional<QString> timeZone,
        std::function<void()> onNewRate, bool first, bool compact, QWidget* parent = nullptr);

private:
    void rebuild();

    state::ProviderContainer& m_container;
    QString m_quote;
    QString m_base;
    std::optional<QString> m_zone;
    std::function<void()> m_onNewRate;
    bool m_first;
    bool m_compact;
    QWidget* m_content = nullptr;
};

class RateHistoryCard final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(RateHistoryCard)

public:
    RateHistoryCard(state::ProviderContainer& container, QString quoteCode, QString baseCode,
        std::optional<QString> timeZone, QWidget* parent = nullptr);

private:
    void rebuild();

    state::ProviderContainer& m_container;
    QString m_quote;
    QString m_base;
    std::optional<QString> m_zone;
    QWidget* m_content = nullptr;
};

// "One currency: IQD", "No exchange rate set" or "1 USD = 1,310 IQD"; nothing while the
// store's currencies are not known.
class RateSummary final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(RateSummary)

public:
    explicit RateSummary(state::ProviderContainer& container, QWidget* parent = nullptr);
    QString text() const;

private:
    void rebuild();

    state::ProviderContainer& m_container;
    ui::ProviderSubscriber* m_pairSubscriber = nullptr;
    std::optional<std::pair<QString, QString>> m_pair;
    QWidget* m_content = nullptr;
};

} // namespace tarlex::store_settings
