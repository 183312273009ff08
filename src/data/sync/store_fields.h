#pragma once

// The store's settings travel field by field: a device remembers which settings it changed
// (under KvKeys::storeFields), pushes only those, and while that push waits a pull leaves
// them alone. Sets of field names are lists without repeats, in the fixed order of the 33
// settings fields.

#include "data/db/app_database.h"

#include <nlohmann/json.hpp>

#include <QStringList>

#include <optional>

namespace tarlex {

// The names of the 33 settings fields in their fixed order; each is also the field's key in
// the pushed store record.
const QStringList& storePushFields();

// "id", the settings fields to send, "businessTypeChange" when the business type is among
// them, "updatedAt". With no recorded fields every field but the business type goes; the fee
// mode always goes with a changed fee switch or rate.
nlohmann::ordered_json storeToPush(const StoreRow& row, const QStringList& fields);

// The recorded field names of a stored value; anything that is not a JSON array of names
// gives none, and texts that name no field are dropped.
QStringList decodeStoreFields(const std::optional<QString>& text);
QString encodeStoreFields(const QStringList& fields);

// The fields whose values differ (maps compared without regard to key order).
QStringList changedStoreFields(const StoreRow& before, const StoreRow& after);
// `changes` without the settings columns whose value equals the row's: only real changes of
// settings stay; other columns are left as they are.
StoresCompanion onlyStoreFieldsChangedFrom(StoresCompanion changes, const StoreRow& row);
// `store` without its update time and without the columns of `fields`.
StoresCompanion storeWithoutFields(StoresCompanion store, const QStringList& fields);

} // namespace tarlex
