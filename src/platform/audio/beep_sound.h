#pragma once

// The program's own beeps, synthesised as small WAV files: a short high tone when something
// goes into the cart and a low double tone for a code nobody knows.

#include <QByteArray>
#include <QString>

#include <vector>

namespace tarlex::audio {

enum class BeepKind { hit, unknown };

// "hit" or "unknown": used in file names and on the Android sound channel.
QString beepKindName(BeepKind kind);

// One sine tone of a beep.
struct BeepVoice {
    double frequency; // Hz
    double start; // seconds from the beginning of the sound
    double length; // seconds
};
const std::vector<BeepVoice>& beepVoices(BeepKind kind);

inline constexpr int kBeepSampleRate = 44100;
inline constexpr int kWavHeaderBytes = 44;

// The number of 16-bit samples of the kind's sound: its last voice's end plus 20 ms.
int beepSampleCount(BeepKind kind);

// A complete mono 16-bit PCM WAV file at 44.1 kHz: the 44-byte RIFF header and the samples,
// little-endian. The same bytes every time.
QByteArray buildBeepWav(BeepKind kind);

} // namespace tarlex::audio
