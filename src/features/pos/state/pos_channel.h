#pragma once

#include <QString>

namespace tarlex::pos {

// Where a sale was rung up; its key is stored on the order.
enum class PosChannel { desktop, mobile };

// "pos-desktop", "pos-mobile"
QString posChannelKey(PosChannel channel);

} // namespace tarlex::pos
