#pragma once

// The beep files that a player hands to the system's sound player. They live in a folder of
// this user's own inside the temporary directory: nobody else can plant a file or a link
// there, and a file found there is used only when it is a plain file of ours of exactly the
// expected size. Each file is written to a fresh temporary name (created exclusively) and
// renamed into place, so a player never reads half a file and no link is written through.

#include "platform/audio/beep_sound.h"

#include <QString>

#include <optional>

namespace tarlex::audio {

// `tempRoot` + "/tarlex-" + the user's id, made with mode 0700 when missing; none when it
// exists but is a link, not a folder, someone else's, or open to others.
std::optional<QString> userBeepDirectory(const QString& tempRoot);

// The path of the kind's WAV file in `directory` ("tarlex_beep_" + kind name + ".wav"),
// written first when it is missing or not the expected file; none when it cannot be written.
std::optional<QString> ensureBeepFile(const QString& directory, BeepKind kind);

} // namespace tarlex::audio
