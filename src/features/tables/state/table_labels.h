#pragma once

// The names the restaurant screens give a table's shape, a fixture's kind, a table's state
// and a weekday, the icon of each fixture kind, and a day's reservation count.

#include "core/restaurant/floor_plan.h"
#include "l10n/gen/app_localizations.h"

#include <QString>

#include <cstdint>
#include <vector>

namespace tarlex::tables_screens {

// "Round" for "circle", "Square" for any other key.
QString shapeLabel(const AppLocalizations& l, const QString& shapeKey);
// The five kinds by exact key; "Furniture" for any other.
QString fixtureLabel(const AppLocalizations& l, const QString& kindKey);
char32_t fixtureIcon(const QString& kindKey);
char32_t shapeIcon(const QString& shapeKey);
QString tableStateLabel(const AppLocalizations& l, tables::TableState state);
// The short weekday name of `index` modulo 7, 0 for Sunday.
QString weekdayLabel(const AppLocalizations& l, int64_t index);
QString countLabel(const AppLocalizations& l, int64_t count);
// The floor plan's title, the till's entry, the tax row and the reservation form's day field:
// each language says them with a text the catalogue already holds.
QString tablesTitleText(const AppLocalizations& l);
QString tablesTillText(const AppLocalizations& l);
QString tablesTaxText(const AppLocalizations& l);
QString tablesDayText(const AppLocalizations& l);
// The fixture kinds the plan offers, in the order of the menu.
const std::vector<QString>& fixtureKinds();
// The fixture's label without white space at its ends, else the name of its kind.
QString fixtureCaption(const AppLocalizations& l, const std::optional<QString>& label, const QString& kindKey);

// The glyphs of the restaurant screens.
namespace table_icons {
inline constexpr char32_t bar = 0xE2F8; // wine
inline constexpr char32_t wall = 0xE581; // brick-wall
inline constexpr char32_t door = 0xE3D6; // door-open
inline constexpr char32_t plant = 0xE1EB; // sprout
inline constexpr char32_t stairs = 0xE3B9; // footprints
inline constexpr char32_t furniture = 0xE2C0; // armchair
inline constexpr char32_t square = 0xE167;
inline constexpr char32_t circle = 0xE076;
inline constexpr char32_t seats = 0xE1A4; // users
inline constexpr char32_t clock = 0xE087;
inline constexpr char32_t tables = 0xE2F6; // utensils
inline constexpr char32_t plus = 0xE13D;
inline constexpr char32_t minus = 0xE11C;
inline constexpr char32_t smaller = 0xE11B; // minimize-2
inline constexpr char32_t bigger = 0xE113; // maximize-2
inline constexpr char32_t rotate = 0xE149; // rotate-cw
inline constexpr char32_t edit = 0xE1F9; // pencil
inline constexpr char32_t trash = 0xE18E;
inline constexpr char32_t close = 0xE1B2;
inline constexpr char32_t till = 0xE15C; // shopping-cart
inline constexpr char32_t calendar = 0xE063;
inline constexpr char32_t calendarPlus = 0xE2BC;
inline constexpr char32_t arrange = 0xE121; // move
inline constexpr char32_t more = 0xE0B6; // ellipsis
inline constexpr char32_t printer = 0xE141;
inline constexpr char32_t phone = 0xE133;
inline constexpr char32_t chevronDown = 0xE06D;
inline constexpr char32_t chevronLeft = 0xE06E;
inline constexpr char32_t chevronRight = 0xE06F;
inline constexpr char32_t check = 0xE06C;
inline constexpr char32_t layers = 0xE529;
} // namespace table_icons

} // namespace tarlex::tables_screens
