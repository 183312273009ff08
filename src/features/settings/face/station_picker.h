#pragma once

// Where a category or a product prints for the kitchen: the label of a station choice, the
// sheet that picks one, the compact button of the kitchen settings and the labelled dropdown
// of the product and category forms. A choice is a station id, "none" (do not print) or none
// (inherit: a category prints at the first station, a product like its category); an id
// that names no station of the list reads like none.

#include "core/kitchen/print_stations.h"
#include "l10n/gen/app_localizations.h"

#include <QAbstractButton>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace tarlex::ui {
class LabeledDropdown;
}

namespace tarlex::store_settings {

enum class StationPickKind { category, product };

using StationChoice = std::optional<QString>;

// A pick of the sheet; `value` none is the inherit choice picked.
struct StationPick {
    StationChoice value;
};

inline const QString kNoStation = QStringLiteral("none");

// "none", or the id of a station of the list.
bool isKnownStationChoice(const std::vector<PrintStation>& stations, const StationChoice& choice);

QString stationChoiceLabel(const AppLocalizations& l, StationPickKind kind, const std::vector<PrintStation>& stations,
    const StationChoice& choice);

// Opens the sheet over the window of `context`; `done` gets the pick, or none when the sheet
// was closed without one.
void pickPrintStation(const QWidget* context, StationPickKind kind, const std::vector<PrintStation>& stations,
    const StationChoice& current, std::function<void(std::optional<StationPick>)> done);

// The current choice's label with a chevron; a tap opens the sheet and hands a pick to
// `onChanged`. Tinted whenever the choice is not none.
class StationPickerButton final : public QAbstractButton {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(StationPickerButton)

public:
    StationPickerButton(StationPickKind kind, std::vector<PrintStation> stations, StationChoice current,
        std::function<void(const StationChoice&)> onChanged, QWidget* parent = nullptr);

    const StationChoice& current() const { return m_current; }
    QString label() const;
    bool tinted() const { return m_current.has_value(); }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void openSheet();

    StationPickKind m_kind;
    std::vector<PrintStation> m_stations;
    StationChoice m_current;
    std::function<void(const StationChoice&)> m_onChanged;
};

// The labelled dropdown ("station-category" or "station-product") of the same choices.
ui::LabeledDropdown* makeStationDropdown(StationPickKind kind, const std::vector<PrintStation>& stations,
    const StationChoice& current, std::function<void(const StationChoice&)> onChanged, QWidget* parent);

} // namespace tarlex::store_settings
