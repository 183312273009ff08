#pragma once

// How a customer status is shown and picked everywhere in the customers area: the two
// colours of a colour key in the present theme, the colour names, the chip, the dot, the
// list of choices and the sheet that picks one, the colour swatches of the status editor,
// and the message of a failed status change.

#include "data/db/generated/customer_tables.g.h"
#include "l10n/gen/app_localizations.h"

#include <QAbstractButton>
#include <QString>
#include <QWidget>

#include <exception>
#include <functional>
#include <optional>
#include <vector>

class QPainter;

namespace tarlex::ui {

class AdaptiveSheet;

// Of the theme `context` stands in; an unknown key is grey.
QColor statusTextColor(const QWidget* context, const QString& colorKey);
QColor statusTintColor(const QWidget* context, const QString& colorKey);
QString statusColorName(const AppLocalizations& t, const QString& colorKey);
// The message of a failed status write; the generic one for anything but a status refusal.
QString statusErrorText(const AppLocalizations& t, const std::exception_ptr& error);

// A pill in the status's tint with its dot and name; with a tap action also a chevron, and
// then it is a button of at least 48 high.
class CustomerStatusChip final : public QAbstractButton {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CustomerStatusChip)

public:
    CustomerStatusChip(QString name, QString colorKey, std::function<void()> onTap = {}, QWidget* parent = nullptr);
    bool tappable() const { return static_cast<bool>(m_onTap); }
    const QString& name() const { return m_name; }
    QRect pillRect() const;
    // The name as drawn in the pill's present width.
    QString shownName() const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_name;
    QString m_colorKey;
    std::function<void()> m_onTap;
};

// What CustomerStatusDot measures and paints (the name cut to the room), for rows a delegate
// paints; `context` gives the theme.
QSize statusDotSize(const QWidget* context, const QString& name);
QString statusDotShownName(const QWidget* context, const QString& name, int width);
void paintStatusDot(QPainter& painter, const QRect& rect, const QWidget* context, const QString& name,
    const QString& colorKey, Qt::LayoutDirection direction);

// The dot and the name in small muted text, for rows and cards.
class CustomerStatusDot final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CustomerStatusDot)

public:
    CustomerStatusDot(QString name, QString colorKey, QWidget* parent = nullptr);
    QString shownName() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_name;
    QString m_colorKey;
};

// One choice row per status ("status-option-" and the id) and a last "No status" row
// ("status-option-none"); the pick action gets the id, or nothing for no status.
class CustomerStatusOptions final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CustomerStatusOptions)

public:
    CustomerStatusOptions(const std::vector<CustomerStatusRow>& statuses, std::optional<QString> selectedId,
        std::function<void(std::optional<QString>)> onPick, QWidget* parent = nullptr);
};

// Opens the picker; `done` gets the picked id, the empty text for no status, or nothing
// when the sheet was dismissed.
AdaptiveSheet* showCustomerStatusPicker(const QWidget* context, const std::optional<QString>& selectedId,
    const std::vector<CustomerStatusRow>& statuses, std::function<void(std::optional<QString>)> done);

// The "Color" title over the ten swatches ("swatch-" and the key).
class StatusSwatches final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(StatusSwatches)

public:
    StatusSwatches(QString selected, std::function<void(const QString&)> onPick, QWidget* parent = nullptr);
    void setSelected(const QString& key);
    const QString& selected() const { return m_selected; }

private:
    QString m_selected;
};

} // namespace tarlex::ui
