#pragma once

// The support chat of the forgot-PIN sheet, apart from the sheet: the support contact's
// headers and the key-value repository's cannot meet in one source file.

#include <QString>
#include <QUrl>

namespace tarlex::state {
class ProviderContainer;
}

namespace tarlex::lock {

struct SupportChat {
    // The click-to-chat link carrying the message.
    QUrl link;
    // The support number as shown when the link cannot be opened.
    QString phone;
};

SupportChat supportChatFor(state::ProviderContainer& container, const QString& message);

} // namespace tarlex::lock
