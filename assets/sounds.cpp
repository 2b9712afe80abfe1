/*
 * Synthesises every effect, voice phrase and music file as float samples at kSampleRate and
 * returns them keyed by file name. Add mixes one oscillator note with glide, vibrato and an
 * attack, decay and release envelope into a buffer, and AddNoise mixes filtered noise; the
 * instruments and the composers Jingle and MusicLoop are layers of these calls. Every buffer is
 * normalised after all its notes are mixed, so the peak sets its level. All randomness comes from
 * Rng with fixed seeds, so each run gives the same samples.
 */
#include "assets/sounds.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "assets/canvas.h"
#include "assets/encode.h"

namespace qvrn::assets {

namespace {

constexpr float kTau = 6.2831853f;
constexpr float kRate = static_cast<float>(kSampleRate);

using Buffer = std::vector<float>;

// Truncates to whole samples: 0.09 s gives 1984 of the 1984.5.
Buffer Silence(float seconds) {
    return Buffer(static_cast<std::size_t>(seconds * kRate), 0.f);
}

enum class Wave { Sine, Square, Triangle, Saw };

// phase counts cycles and keeps growing; only its fraction picks the point in the wave. Square and
// saw are scaled to 0.6 and 0.7, while the triangle runs from 1 at p = 0 to -1 at p = 0.5.
float Osc(Wave w, float phase) {
    float p = phase - std::floor(phase);
    switch (w) {
    case Wave::Sine:
        return std::sin(kTau * p);
    case Wave::Square:
        return p < 0.5f ? 0.6f : -0.6f;
    case Wave::Triangle:
        return 4 * std::fabs(p - 0.5f) - 1;
    case Wave::Saw:
        return (2 * p - 1) * 0.7f;
    }
    return 0;
}

struct Note {
    float start;       // seconds
    float length;      // seconds
    float freq;        // Hz at the start
    float freqEnd = 0; // Hz at the end (0: constant)
    float amp = 0.3f;
    Wave wave = Wave::Sine;
    float attack = 0.005f;
    float decay = 6.f; // exponential decay rate per second (0: flat)
    float vibrato = 0; // depth in semitones
};

// Adds a note; with wrap the samples past the end continue at the start, so
// a loop stays seamless.
void Add(Buffer& b, const Note& n, bool wrap = false) {
    const std::size_t total = b.size();
    const std::size_t first = static_cast<std::size_t>(n.start * kRate);
    const std::size_t count = static_cast<std::size_t>(n.length * kRate);
    float phase = 0;
    for (std::size_t i = 0; i < count; ++i) {
        std::size_t at = first + i;
        // Without wrap the rest of the note is dropped; with wrap the index folds back, so a tail
        // past a loop's end plays over its start.
        if (at >= total) {
            if (!wrap)
                break;
            at %= total;
        }
        float t = i / kRate;
        float u = static_cast<float>(i) / count;
        // Exponential glide as u runs from 0 towards 1: 1400 to 900 Hz passes about 1122 Hz
        // halfway, their geometric mean.
        float f = n.freqEnd > 0 ? n.freq * std::pow(n.freqEnd / n.freq, u) : n.freq;
        if (n.vibrato > 0)
            f *= std::pow(2.f, n.vibrato * std::sin(kTau * 5.5f * t) / 12);
        // Integrating the phase per sample, not computing f * t, keeps the wave continuous while
        // the frequency changes, so glides do not click.
        phase += f / kRate;
        // Linear rise over attack seconds times e^(-decay t); decay 4 leaves about 0.45 after 0.2
        // s.
        float env = std::min(1.f, t / n.attack) * (n.decay > 0 ? std::exp(-n.decay * t) : 1.f);
        // A 10 ms ramp to zero over the last 220.5 samples ends every note without a click,
        // whatever its decay.
        float release = std::min(1.f, (count - i) / (0.01f * kRate));
        b[at] += n.amp * env * release * Osc(n.wave, phase);
    }
}

void AddNoise(Buffer& b, float start, float length, float amp, float tone, float decay,
              std::uint32_t seed, bool wrap = false) {
    Rng rng(seed);
    const std::size_t first = static_cast<std::size_t>(start * kRate);
    const std::size_t count = static_cast<std::size_t>(length * kRate);
    // One-pole low-pass state: tone 1 passes the white noise unchanged, smaller tones give a
    // duller, quieter sound.
    float low = 0;
    for (std::size_t i = 0; i < count; ++i) {
        std::size_t at = first + i;
        if (at >= b.size()) {
            if (!wrap)
                break;
            at %= b.size();
        }
        float white = rng.Range(-1, 1);
        low += tone * (white - low); // one-pole low pass, tone 0..1
        float t = i / kRate;
        float release = std::min(1.f, (count - i) / (0.005f * kRate));
        b[at] += amp * low * std::exp(-decay * t) * release;
    }
}

// Scales so the largest magnitude equals peak, raising quiet buffers as well as lowering loud
// ones; an all-zero buffer is left alone.
void Normalise(Buffer& b, float peak = 0.8f) {
    float m = 0;
    for (float s : b)
        m = std::max(m, std::fabs(s));
    if (m > 0)
        for (float& s : b)
            s *= peak / m;
}

// Equal temperament: Semitone(440, 12) is 880 and Semitone(523, 7) about 783.6.
float Semitone(float base, int steps) {
    return base * std::pow(2.f, steps / 12.f);
}

// A pluck with a few decaying harmonics.
void Pluck(Buffer& b, float start, float length, float freq, float amp, bool wrap) {
    // Harmonic h gets amp / (0.7h² + 0.3), that is amp, amp/3.1, amp/6.6 and amp/11.5, with decays
    // 4, 5.5, 7 and 8.5 so the upper ones fade first.
    for (int h = 1; h <= 4; ++h) {
        Add(b,
            {start, length, freq * h, 0, amp / (h * h * 0.7f + 0.3f), Wave::Sine, 0.003f,
             2.5f + h * 1.5f},
            wrap);
    }
}

void Flute(Buffer& b, float start, float length, float freq, float amp, bool wrap) {
    Add(b, {start, length, freq, 0, amp, Wave::Sine, 0.06f, 0.4f, 0.25f}, wrap);
    Add(b, {start, length, freq * 2, 0, amp * 0.18f, Wave::Sine, 0.08f, 0.6f, 0.25f}, wrap);
    // Breath noise for at most 0.12 s, seeded from the pitch so equal notes breathe alike.
    AddNoise(b, start, std::min(length, 0.12f), amp * 0.12f, 0.3f, 12,
             static_cast<std::uint32_t>(freq * 10), wrap);
}

void Kick(Buffer& b, float start, bool wrap) {
    Add(b, {start, 0.18f, 120, 40, 0.7f, Wave::Sine, 0.002f, 14}, wrap);
}
void Hat(Buffer& b, float start, std::uint32_t seed, bool wrap) {
    // Bright, short noise: decay 60 leaves about 5% after the 50 ms.
    AddNoise(b, start, 0.05f, 0.18f, 0.95f, 60, seed, wrap);
}
void Snare(Buffer& b, float start, std::uint32_t seed, bool wrap) {
    AddNoise(b, start, 0.15f, 0.35f, 0.6f, 22, seed, wrap);
    Add(b, {start, 0.1f, 200, 150, 0.2f, Wave::Triangle, 0.002f, 20}, wrap);
}

enum class Voice { Pluck, Flute, Bright };

// A seamless loop of `bars` bars of four beats: a pentatonic melody of our
// own, a bass line, chord pads and, if asked, drums.
Buffer MusicLoop(std::uint32_t seed, float bpm, int bars, float root, Voice voice, bool drums) {
    // At 132 bpm a beat is about 0.4545 s and 4 bars 7.27 s, giving lround(160363.6) = 160364
    // samples.
    const float beat = 60.f / bpm;
    const float length = beat * 4 * bars;
    Buffer b(static_cast<std::size_t>(std::lround(length * kRate)), 0.f);
    Rng rng(seed);
    const int scale[] = {0, 2, 4, 7, 9, 12, 14, 16, 19, 21};
    // Chords in semitones above root; bar b uses chords[(b + seed) % 4], so the seed also sets the
    // opening chord.
    const int chords[][3] = {{0, 4, 7}, {9, 12, 16}, {5, 9, 12}, {7, 11, 14}};
    // Carries across bars, so the melody walks on over bar lines.
    int degree = 4;
    for (int bar = 0; bar < bars; ++bar) {
        const int* chord = chords[(bar + seed) % 4];
        float barStart = bar * 4 * beat;
        // pad
        for (int k = 0; k < 3; ++k) {
            // Pad an octave below the chord, wrapped so its tail rings into the loop's start.
            Add(b,
                {barStart, 4 * beat, Semitone(root, chord[k] - 12), 0, 0.05f, Wave::Triangle, 0.2f,
                 0.3f},
                true);
        }
        // bass on beats 1 and 3
        for (int beatNo : {0, 2}) {
            Pluck(b, barStart + beatNo * beat, beat * 1.8f, Semitone(root, chord[0] - 24), 0.22f,
                  true);
        }
        // melody: eighths and quarters walking the scale
        float t = 0;
        // The 1e-3 margin stops float drift in t from adding a sliver of a note at the bar's end.
        while (t < 4 * beat - 1e-3f) {
            float len = (rng.Unit() < 0.4f ? 0.5f : 1.f) * beat;
            if (t + len > 4 * beat)
                len = 4 * beat - t;
            // The cast truncates toward zero, giving steps -2 to 2 with 0 twice as likely as any
            // other, since it covers (-1, 1), 40% of the range.
            degree = std::clamp(degree + static_cast<int>(rng.Range(-2.5f, 2.5f)), 0, 9);
            float f = Semitone(root, scale[degree]);
            // About 12% of steps are rests, though the degree still moves.
            if (rng.Unit() > 0.12f) {
                switch (voice) {
                case Voice::Pluck:
                    Pluck(b, barStart + t, len * 2.5f, f, 0.25f, true);
                    break;
                case Voice::Flute:
                    Flute(b, barStart + t, len * 1.05f, f, 0.22f, true);
                    break;
                case Voice::Bright:
                    Add(b, {barStart + t, len * 0.9f, f, 0, 0.14f, Wave::Square, 0.004f, 3}, true);
                    Add(b, {barStart + t, len * 0.9f, f * 2, 0, 0.05f, Wave::Sine, 0.004f, 4},
                        true);
                    break;
                }
            }
            t += len;
        }
        // Kick on beats 1 and 3, snare on 2 and 4, hat on each off-beat eighth; seeds change per
        // bar and beat so hits vary.
        if (drums) {
            for (int k = 0; k < 4; ++k) {
                float at = barStart + k * beat;
                if (k % 2 == 0)
                    Kick(b, at, true);
                else
                    Snare(b, at, seed + bar * 8 + k, true);
                Hat(b, at + beat / 2, seed + bar * 16 + k, true);
            }
        }
    }
    Normalise(b, 0.7f);
    return b;
}

// Steps sound every noteLen and each rings noteLen + tail with a quiet octave sine; the buffer
// ends exactly as the last note does, so win.wav lasts 7 * 0.11 + 0.5 = 1.27 s.
Buffer Jingle(std::initializer_list<int> steps, float root, float noteLen, Wave wave,
              float tail = 0.4f) {
    Buffer b = Silence(noteLen * steps.size() + tail);
    float t = 0;
    for (int s : steps) {
        Add(b, {t, noteLen + tail, Semitone(root, s), 0, 0.3f, wave, 0.005f, 4});
        Add(b, {t, noteLen + tail, Semitone(root, s + 12), 0, 0.08f, Wave::Sine, 0.005f, 5});
        t += noteLen;
    }
    Normalise(b);
    return b;
}

} // namespace

SoundSet SynthesiseEffects() {
    SoundSet s;
    // Each effect gets a silent buffer of its own length, is drawn, normalised to 0.8 and stored;
    // notes longer than the buffer are cut.
    auto make = [&](const char* name, float seconds, auto draw) {
        Buffer b = Silence(seconds);
        draw(b);
        Normalise(b);
        s[name] = std::move(b);
    };
    make("pressbotton.wav", 0.09f, [](Buffer& b) {
        Add(b, {0, 0.08f, 1400, 900, 0.5f, Wave::Triangle, 0.001f, 45});
        AddNoise(b, 0, 0.02f, 0.3f, 0.8f, 120, 1);
    });
    make("slipbotton.wav", 0.07f, [](Buffer& b) {
        Add(b, {0, 0.06f, 2200, 2600, 0.3f, Wave::Sine, 0.002f, 50});
    });
    make("slippailie.wav", 0.18f, [](Buffer& b) {
        AddNoise(b, 0, 0.17f, 0.5f, 0.25f, 14, 2);
        Add(b, {0, 0.15f, 500, 1100, 0.15f, Wave::Sine, 0.02f, 10});
    });
    make("time.wav", 0.12f, [](Buffer& b) {
        Add(b, {0, 0.1f, 1800, 0, 0.4f, Wave::Sine, 0.001f, 35});
        Add(b, {0, 0.05f, 3600, 0, 0.1f, Wave::Sine, 0.001f, 60});
    });
    make("crystalload.wav", 0.16f, [](Buffer& b) {
        Add(b, {0, 0.15f, 260, 120, 0.6f, Wave::Sine, 0.001f, 25});
        AddNoise(b, 0, 0.05f, 0.3f, 0.4f, 50, 3);
    });
    make("move.wav", 0.06f, [](Buffer& b) {
        Add(b, {0, 0.05f, 900, 700, 0.35f, Wave::Square, 0.001f, 60});
    });
    make("turn.wav", 0.1f, [](Buffer& b) {
        Add(b, {0, 0.09f, 700, 1500, 0.35f, Wave::Triangle, 0.002f, 25});
    });
    make("controlload.wav", 0.22f, [](Buffer& b) {
        AddNoise(b, 0, 0.12f, 0.4f, 0.35f, 10, 4);
        Add(b, {0, 0.12f, 1200, 300, 0.25f, Wave::Sine, 0.003f, 8});
        Add(b, {0.12f, 0.1f, 150, 60, 0.6f, Wave::Sine, 0.001f, 30});
    });
    make("bombone.wav", 0.35f, [](Buffer& b) {
        AddNoise(b, 0, 0.34f, 0.8f, 0.5f, 11, 5);
        Add(b, {0, 0.3f, 180, 50, 0.6f, Wave::Sine, 0.001f, 12});
        Add(b, {0, 0.12f, 1500, 2500, 0.15f, Wave::Sine, 0.001f, 30});
    });
    make("ctystalbomb.wav", 0.5f, [](Buffer& b) {
        AddNoise(b, 0, 0.3f, 0.6f, 0.85f, 14, 6);
        // Five sines 20 ms apart, each 5 semitones above the last, from 1800 Hz.
        for (int k = 0; k < 5; ++k)
            Add(b, {0.02f * k, 0.45f, Semitone(1800, k * 5), 0, 0.18f, Wave::Sine, 0.001f, 8});
    });
    make("numcrystaldiao.wav", 0.35f, [](Buffer& b) {
        Add(b, {0, 0.34f, 1600, 400, 0.35f, Wave::Sine, 0.005f, 3});
        Add(b, {0, 0.34f, 3200, 800, 0.08f, Wave::Sine, 0.005f, 4});
    });
    make("数字水晶落地后的声音.wav", 0.2f, [](Buffer& b) {
        Add(b, {0, 0.18f, 320, 200, 0.6f, Wave::Triangle, 0.001f, 22});
        AddNoise(b, 0, 0.04f, 0.4f, 0.5f, 70, 7);
        Add(b, {0.01f, 0.15f, 1250, 0, 0.12f, Wave::Sine, 0.001f, 25});
    });
    make("zbstart.wav", 0.7f, [](Buffer& b) {
        // Rising major thirds: 440, about 554, 698 and 880 Hz.
        for (int k = 0; k < 4; ++k)
            Add(b, {0.08f * k, 0.5f, Semitone(440, k * 4), 0, 0.25f, Wave::Triangle, 0.005f, 5});
    });
    make("zbstart2.wav", 0.8f, [](Buffer& b) {
        for (int k : {0, 4, 7, 12})
            Add(b, {0, 0.75f, Semitone(523, k), 0, 0.2f, Wave::Saw, 0.01f, 3.5f});
        AddNoise(b, 0, 0.3f, 0.3f, 0.7f, 9, 8);
    });
    s["win.wav"] = Jingle({0, 4, 7, 12, 7, 12, 16}, 523, 0.11f, Wave::Square, 0.5f);
    s["lost.wav"] = Jingle({7, 6, 5, 3, 0, -5}, 330, 0.16f, Wave::Triangle, 0.6f);
    s["game.wav"] = MusicLoop(11, 132, 4, 262, Voice::Bright, true);
    make("时间.wav", 0.5f, [](Buffer& b) {
        for (int k = 0; k < 2; ++k) {
            Add(b, {0.22f * k, 0.16f, 1100, 0, 0.4f, Wave::Square, 0.002f, 15});
            Add(b, {0.22f * k, 0.16f, 2200, 0, 0.1f, Wave::Sine, 0.002f, 15});
        }
    });
    return s;
}

SoundSet SynthesiseVoices(const std::vector<std::string>& names) {
    SoundSet s;
    for (std::size_t i = 0; i < names.size(); ++i) {
        const std::string& name = names[i];
        // "v27" set(2) sex(1) voiceSex(1) "a" phrase
        const int set = name[3] - '0';
        const bool woman = name[5] == '0';
        const int phrase = name[8] - '0';
        // Pitch rises 6% per set: set 2 gives 300 * 1.12 = 336 Hz when name[5] is '0', else 160 *
        // 1.12 = 179.2 Hz.
        const float base = (woman ? 300.f : 160.f) * (1 + 0.06f * set);
        Buffer b = Silence(0.45f);
        Rng rng(static_cast<std::uint32_t>(i * 31 + 7));
        // two or three "syllables": formant-like chirps with a vowel overtone
        int syllables = 2 + phrase % 2;
        for (int k = 0; k < syllables; ++k) {
            float start = 0.03f + k * 0.13f;
            float f0 = base * std::pow(2.f, rng.Range(-0.2f, 0.35f));
            // (phrase % 3 - 1) * 0.1 bends phrases 0, 3 and 6 down and 2, 5 up by a tenth of an
            // octave on top of the random glide.
            float f1 = f0 * std::pow(2.f, rng.Range(-0.3f, 0.3f) + (phrase % 3 - 1) * 0.1f);
            Add(b, {start, 0.12f, f0, f1, 0.35f, Wave::Saw, 0.015f, 6});
            Add(b, {start, 0.12f, f0 * 3.1f, f1 * 3.1f, 0.12f, Wave::Sine, 0.015f, 8});
            Add(b, {start, 0.12f, 800.f + 150.f * phrase, 0, 0.05f, Wave::Sine, 0.02f, 12});
        }
        Normalise(b, 0.7f);
        s[name] = std::move(b);
    }
    return s;
}

SoundSet SynthesiseMusic() {
    SoundSet s;
    s["select.wav"] = Jingle({0, 7}, 660, 0.08f, Wave::Triangle, 0.2f);
    s["go.wav"] = Jingle({0, 4, 7, 12}, 523, 0.09f, Wave::Square, 0.4f);
    s["eat.wav"] = Jingle({12, 16, 19}, 523, 0.05f, Wave::Sine, 0.15f);
    s["dead.wav"] = Jingle({0, -1, -2, -3, -12}, 262, 0.12f, Wave::Saw, 0.4f);
    s["gameover.wav"] = Jingle({7, 3, 0, -2, -5, -12}, 330, 0.2f, Wave::Triangle, 0.8f);
    s["gamewin.wav"] = Jingle({0, 4, 7, 12, 16, 19, 24}, 523, 0.1f, Wave::Square, 0.8f);
    s["红楼箫曲.wav"] = MusicLoop(21, 72, 3, 294, Voice::Flute, false);
    s["梅花三弄.wav"] = MusicLoop(33, 84, 3, 262, Voice::Pluck, false);
    s["爱江山更爱美人.wav"] = MusicLoop(45, 96, 4, 247, Voice::Pluck, true);
    s["沧海一声笑 .wav"] = MusicLoop(57, 100, 4, 220, Voice::Flute, true);
    return s;
}

} // namespace qvrn::assets
