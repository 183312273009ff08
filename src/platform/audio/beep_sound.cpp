/*
 * Synthesises the beeps as 16-bit mono PCM and wraps them in a WAV header, all in memory.
 * beepVoices describes each kind as sine tones with a frequency, a start and a length in seconds.
 * beepSampleCount sizes the buffer from the same table, and buildBeepWav mixes the tones into it,
 * so a changed voice alters length and sound together.
 */
#include "platform/audio/beep_sound.h"

#include "core/money/js_math.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>

namespace tarlex::audio {

namespace {

// Must stay shorter than each voice, because the decay divides by the voice's length minus this.
constexpr double kAttack = 0.008;
constexpr double kTail = 0.02;

// WAV numbers are little-endian: 0x1234 goes out as 34 12 whatever the host's byte order.
void putU16(QByteArray& out, uint16_t value)
{
    out.append(static_cast<char>(value & 0xFF));
    out.append(static_cast<char>((value >> 8) & 0xFF));
}

void putU32(QByteArray& out, uint32_t value)
{
    for (int shift = 0; shift < 32; shift += 8)
        out.append(static_cast<char>((value >> shift) & 0xFF));
}

int samplesOf(double seconds)
{
    return static_cast<int>(jsRound(seconds * kBeepSampleRate));
}

QByteArray wrapWav(const std::vector<int16_t>& samples)
{
    const auto dataBytes = static_cast<uint32_t>(samples.size() * 2);
    QByteArray out;
    out.reserve(kWavHeaderBytes + static_cast<qsizetype>(dataBytes));
    out.append("RIFF", 4);
    // The RIFF size leaves out its own first 8 bytes: 44 header bytes less 8 give 36.
    putU32(out, dataBytes + 36);
    out.append("WAVE", 4);
    out.append("fmt ", 4);
    putU32(out, 16);
    putU16(out, 1); // PCM
    putU16(out, 1); // mono
    putU32(out, kBeepSampleRate);
    // Bytes per second, at 2 bytes per mono sample; the frame size and the bits per sample follow
    // and must agree with it.
    putU32(out, kBeepSampleRate * 2);
    putU16(out, 2);
    putU16(out, 16);
    out.append("data", 4);
    putU32(out, dataBytes);
    for (const int16_t sample : samples)
        putU16(out, static_cast<uint16_t>(sample));
    return out;
}

} // namespace

QString beepKindName(BeepKind kind)
{
    return kind == BeepKind::hit ? QStringLiteral("hit") : QStringLiteral("unknown");
}

const std::vector<BeepVoice>& beepVoices(BeepKind kind)
{
    static const std::vector<BeepVoice> hit { { 1760.0, 0.0, 0.08 } };
    static const std::vector<BeepVoice> unknown { { 320.0, 0.0, 0.11 }, { 320.0, 0.16, 0.11 } };
    return kind == BeepKind::hit ? hit : unknown;
}

int beepSampleCount(BeepKind kind)
{
    double end = 0;
    for (const BeepVoice& voice : beepVoices(kind))
        end = std::max(end, voice.start + voice.length);
    // The latest end counts, not the sum of lengths: unknown gives 0.16 + 0.11 + 0.02 = 0.29 s,
    // hit 0.10 s.
    return samplesOf(end + kTail);
}

QByteArray buildBeepWav(BeepKind kind)
{
    const int total = beepSampleCount(kind);
    // Starts as silence, which remains in the 0.05 s gap between the two unknown tones and in the
    // tail.
    std::vector<int16_t> samples(static_cast<size_t>(total), 0);
    for (const BeepVoice& voice : beepVoices(kind)) {
        const int first = samplesOf(voice.start);
        const int count = samplesOf(voice.length);
        for (int i = 0; i < count; ++i) {
            const int index = first + i;
            if (index >= total)
                break;
            const double t = static_cast<double>(i) / kBeepSampleRate;
            // A linear attack, then a decay to 0.0002 of the level at the voice's end.
            const double envelope
                = t < kAttack ? t / kAttack : std::pow(0.0002, (t - kAttack) / (voice.length - kAttack));
            // Attack and decay meet at 1 when t is 0.008. In the 0.08 s hit, t = 0.044 gives the
            // exponent 0.036 / 0.072 = 0.5 and an envelope of about 0.014.
            const double amplitude = 0.5 * envelope;
            const auto value = static_cast<int>(
                jsRound(std::sin(2.0 * std::numbers::pi * voice.frequency * t) * amplitude * 32767.0));
            // Voices are added to what is already there, so overlapping ones mix; the clamp keeps
            // the sum from wrapping in int16_t.
            const int mixed = std::clamp(samples[static_cast<size_t>(index)] + value, -32768, 32767);
            samples[static_cast<size_t>(index)] = static_cast<int16_t>(mixed);
        }
    }
    return wrapWav(samples);
}

} // namespace tarlex::audio
