#pragma once

#include "ui/tarlex_palette.h"

#include <QColor>
#include <QWidget>

class QPainter;

#include <chrono>
#include <functional>
#include <optional>

class QLabel;
class QPushButton;
class QTimer;

namespace tarlex::ui {

class MotionValue;

enum class StatusTone { ok, warn, danger, pending, info };

char32_t statusToneIcon(StatusTone tone);

struct StatusColors {
    QColor background;
    QColor foreground;
    bool operator==(const StatusColors&) const = default;
};
// The fill and the text colour of a status, shared by badges, banners and tinted cards.
StatusColors statusColors(const TarlexPalette& palette, StatusTone tone);

// Shown while data is coming. It stays an empty area for `delay`, so that fast loads do
// not flash, then shows a spinner over its message.
class LoadingView final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(LoadingView)

public:
    explicit LoadingView(QString message = {}, std::chrono::milliseconds delay = std::chrono::milliseconds(300),
        QWidget* parent = nullptr);
    bool indicatorShown() const { return m_shown; }
    QString message() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_message;
    bool m_shown = false;
    QTimer* m_timer;
    QTimer* m_spin;
    int m_angle = 0;
};

// Shown when loading failed: the alert circle, the message (the catalogue's generic one
// when none), an optional technical detail (left to right in every language) and a retry.
class ErrorView final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ErrorView)

public:
    explicit ErrorView(
        QString message = {}, QString detail = {}, std::function<void()> onRetry = {}, QWidget* parent = nullptr);
    QLabel* messageLabel() const { return m_message; }
    QLabel* detailLabel() const { return m_detail; }
    QPushButton* retryButton() const { return m_retry; }

private:
    QLabel* m_message;
    QLabel* m_detail = nullptr;
    QPushButton* m_retry = nullptr;
};

// Shown when there is nothing yet, with a call to action when both a label and a callback
// are given.
class EmptyState final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(EmptyState)

public:
    struct Options {
        char32_t icon = 0;
        QString title {};
        QString message {};
        QString actionLabel {};
        std::optional<char32_t> actionIcon {};
        std::function<void()> onAction {};
        bool compact = false;
    };
    explicit EmptyState(Options options, QWidget* parent = nullptr);
    QPushButton* actionButton() const { return m_action; }
    int circleSize() const { return m_options.compact ? 48 : 64; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Options m_options;
    QPushButton* m_action = nullptr;
    QWidget* m_circle;
};

// A short coloured status in lists and headers.
class TarlexTheme;
// What StatusBadge measures and paints, for rows a delegate paints: `icon` 0 for none.
QSize statusBadgeSize(const TarlexTheme& theme, const QString& label, char32_t icon);
void paintStatusBadge(QPainter& painter, const QRect& rect, const TarlexTheme& theme, StatusTone tone,
    const QString& label, char32_t icon, Qt::LayoutDirection direction);

class StatusBadge final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(StatusBadge)

public:
    StatusBadge(StatusTone tone, QString label, std::optional<char32_t> icon = std::nullopt, QWidget* parent = nullptr);
    char32_t icon() const { return m_icon; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    StatusTone m_tone;
    QString m_label;
    char32_t m_icon;
};

// A full-width notice band above the content.
class AppBanner final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AppBanner)

public:
    struct Options {
        StatusTone tone = StatusTone::info;
        QString message {};
        std::optional<char32_t> icon {};
        QString actionLabel {};
        std::function<void()> onAction {};
    };
    explicit AppBanner(Options options, QWidget* parent = nullptr);
    QLabel* messageLabel() const { return m_message; }
    QWidget* actionButton() const { return m_action; }

    StatusTone tone() const { return m_options.tone; }
    // Changes the tone; the band's colour moves to the new one over 200 ms.
    void setTone(StatusTone tone);
    // The band's colour as painted now.
    QColor background() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void colourParts();

    Options m_options;
    QLabel* m_icon = nullptr;
    QLabel* m_message;
    QWidget* m_action = nullptr;
    QColor m_fromBackground;
    MotionValue* m_toneFade = nullptr;
};

// The band the shell shows while the device is offline, with the count of changes waiting.
AppBanner* makeOfflineBanner(int pending, QWidget* parent);
QString offlineBannerText(const QWidget* context, int pending);

// A box with a danger-tinted fill for a failure line inside a sheet.
class DangerNote final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DangerNote)

public:
    DangerNote(char32_t icon, QString message, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace tarlex::ui
