/*
 * Maps a channel to its key text; a value outside the enum yields the desktop key.
 */
#include "features/pos/state/pos_channel.h"

namespace tarlex::pos {

QString posChannelKey(PosChannel channel)
{
    switch (channel) {
    case PosChannel::desktop:
        break;
    case PosChannel::mobile:
        return QStringLiteral("pos-mobile");
    }
    return QStringLiteral("pos-desktop");
}

} // namespace tarlex::pos
