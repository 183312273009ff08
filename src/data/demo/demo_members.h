#pragma once

// The three staff members of every sample shop, with the PINs the lock screen shows in demo
// mode. No real owner may choose one of these PINs.

#include "core/i18n_field.h"

#include <QString>

#include <vector>

namespace tarlex {

struct DemoMember {
    // The Arabic name, the interface's default language.
    QString name;
    // "ar", "ckb", "kmr", "en", "de".
    LocalizedText names;
    // Four ASCII digits.
    QString pin;
    QString roleKey;
};

// Owner, cashier and manager, in this order.
const std::vector<DemoMember>& demoMembers();

} // namespace tarlex
