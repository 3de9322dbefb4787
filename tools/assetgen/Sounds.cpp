// Sound effects and the three music loops, synthesised: oscillators, noise, envelopes,
// filters and a small sequencer. Files are 16-bit mono PCM WAV at 22 050 Hz under the
// game's base names ("sound_tic.wav" for "sound_tic.m4a"); "sound_names.txt" maps every
// name the game asks for to the file that holds it.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "Draw.h"
#include "Jobs.h"

namespace assetgen {
namespace {

// Builds the game's audio from arithmetic alone and hands it over as a list of jobs. Each recipe
// function in kSounds fills a Wave of float samples from oscillators, filtered noise and
// envelopes, and many then pass it through reverb(). The three songs are data that music() plays
// through the voice and drum helpers. Nothing is synthesised while the list is built: a job calls
// its recipe when run, then normalise() sets the level and wavBytes() encodes the result.
// Oscillators and filters keep state from sample to sample, so a sound needs its own instances,
// stepped once per sample in time order.
constexpr int kRate = 22050;
constexpr double kPi = 3.14159265358979323846;

using Wave = std::vector<float>;

// The sample count is truncated, so 0.09 s gives 1984 samples. The length is final for most
// callers: the drum, voice and reverb helpers never grow a Wave, so room for ringing out must be
// asked for here.
Wave silence(double seconds) {
    return Wave(static_cast<size_t>(seconds * kRate), 0.f);
}

// Twelve steps double the frequency and note 69 is 440 Hz, so 57 gives 220 Hz. Fractions are
// valid, which sadTrombone() uses for vibrato.
double midiHz(double note) {
    return 440.0 * std::pow(2.0, (note - 69) / 12.0);
}

// Exponential decay with a short linear attack.
double env(double t, double attack, double decay) {
    // Returning 0 for negative time lets callers delay a layer by passing t minus an offset, with
    // no branch of their own.
    if (t < 0) return 0;
    if (t < attack) return t / attack;
    // The decay is a time constant, not a length: the level is 1 at the end of the attack and
    // about 0.37 one decay later. It never quite reaches 0, so a buffer or cut-off must leave
    // several decays.
    return std::exp(-(t - attack) / decay);
}

// Band-limited step correction for the saw and pulse oscillators.
double polyBlep(double t, double dt) {
    // t is the phase in 0..1 and dt the phase step per sample. Only the samples within one step of
    // the wrap are changed: the correction climbs from 0 to 1 just before it and from -1 to 0 just
    // after it.
    if (t < dt) {
        t /= dt;
        return t + t - t * t - 1;
    }
    if (t > 1 - dt) {
        t = (t - 1) / dt;
        return t * t + t + t + 1;
    }
    return 0;
}

// Each waveform method returns the value at the current phase and then advances, so one instance
// can give one waveform per sample. Since phase accumulates, the pitch may change on any sample
// without a jump in the wave.
struct Osc {
    double phase = 0;
    double sine(double hz) {
        const double v = std::sin(2 * kPi * phase);
        advance(hz);
        return v;
    }
    double saw(double hz) {
        const double dt = hz / kRate;
        // At the wrap the raw saw drops from 1 to -1. Subtracting the correction brings both sides
        // to 0, which softens the step and reduces aliasing.
        double v = 2 * phase - 1 - polyBlep(phase, dt);
        advance(hz);
        return v;
    }
    double pulse(double hz, double width) {
        const double dt = hz / kRate;
        double v = phase < width ? 1 : -1;
        v += polyBlep(phase, dt);
        // The pulse has two edges: the rise at phase 0 gets the correction added, the fall at
        // `width` gets it subtracted. Adding 1 before fmod keeps the argument from going negative
        // when phase is below width.
        v -= polyBlep(std::fmod(phase + 1 - width, 1.0), dt);
        advance(hz);
        return v;
    }
    double triangle(double hz) {
        // Runs from -1 at phase 0 to 1 at phase 0.5 and back. It has no jumps, so it needs no step
        // correction.
        const double v = 1 - 4 * std::fabs(phase - 0.5);
        advance(hz);
        return v;
    }
    void advance(double hz) {
        phase += hz / kRate;
        // Keeps phase in 0..1, the range polyBlep() and the pulse comparison depend on.
        phase -= std::floor(phase);
    }
};

// State-variable filter (trapezoidal form, stable up to the Nyquist rate): low, band and
// high outputs from one update.
struct Svf {
    // The filter's memory. Two signals run through one instance would mix their histories, so
    // crate() keeps two.
    double ic1 = 0, ic2 = 0;
    double process(double in, double cutoff, double q, int mode) {
        // The tangent grows without bound at half the sample rate, so the cutoff is held between
        // 10 Hz and about 10.8 kHz. Coefficients are recomputed on each call, which is what lets
        // callers sweep the cutoff.
        const double g = std::tan(kPi * std::clamp(cutoff, 10.0, kRate * 0.49) / kRate);
        const double k = 1.0 / std::max(q, 0.5);
        const double a1 = 1 / (1 + g * (g + k)), a2 = g * a1, a3 = g * a2;
        const double v3 = in - ic2;
        const double v1 = a1 * ic1 + a2 * v3;
        const double v2 = ic2 + a2 * ic1 + a3 * v3;
        ic1 = 2 * v1 - ic1;
        ic2 = 2 * v2 - ic2;
        // Mode 0 is low-pass, 1 is band-pass and any other value is high-pass.
        return mode == 0 ? v2 : (mode == 1 ? v1 : in - k * v1 - v2);
    }
};

struct Noise {
    ZuRandom rnd;
    explicit Noise(uint64_t seed) : rnd(seed) {}
    double white() { return rnd.uniform() * 2 - 1; }
};

void normalise(Wave& w, double peak) {
    double m = 0;
    for (float s : w) m = std::max(m, static_cast<double>(std::fabs(s)));
    // An all-zero wave has no peak to scale by; leaving it alone avoids a division by zero.
    if (m <= 0) return;
    const double g = peak / m;
    // The tanh curve rounds off loud samples and lifts quiet ones, so the final peak lands a
    // little above `peak`: 0.9 becomes about 0.95 and 0.8 about 0.88. A peak of up to 1 still
    // stays within -1..1.
    for (float& s : w) s = static_cast<float>(std::tanh(s * g * 1.1) / std::tanh(1.1));
}

void fadeEdges(Wave& w, double in, double out) {
    const size_t ni = static_cast<size_t>(in * kRate), no = static_cast<size_t>(out * kRate);
    // A fade time of 0 gives a count of 0, so the loop body and its division are skipped. Counting
    // from i = 0 makes the outermost sample exactly 0.
    for (size_t i = 0; i < ni && i < w.size(); ++i) w[i] *= static_cast<float>(double(i) / ni);
    for (size_t i = 0; i < no && i < w.size(); ++i)
        w[w.size() - 1 - i] *= static_cast<float>(double(i) / no);
}

// A small room: four combs and two all-passes.
Wave reverb(const Wave& in, double mix, double room) {
    // Delays in samples at 44100 Hz, rescaled to kRate and by `room` below. Their differing
    // lengths keep the echoes from piling up on one period; 1116 becomes 558 samples, about 25 ms,
    // at room 1.
    const int combs[4] = {1116, 1188, 1277, 1356}, passes[2] = {556, 441};
    // The result is as long as the input, so echoes past the end are lost. Callers leave quiet
    // time at the end of the buffer for them.
    Wave wet(in.size(), 0.f);
    for (int c : combs) {
        const int len = static_cast<int>(c * room * kRate / 44100.0);
        // At least one slot, since the index below is taken modulo the buffer size.
        std::vector<double> buf(std::max(1, len), 0);
        size_t k = 0;
        double store = 0;
        for (size_t i = 0; i < in.size(); ++i) {
            const double out = buf[k];
            // A one-pole low-pass in the feedback path, so high frequencies die away sooner than
            // low ones. The feedback gain of 0.78 is below 1, which makes the echoes decay.
            store = out * 0.8 + store * 0.2;
            buf[k] = in[i] + store * 0.78;
            wet[i] += static_cast<float>(out * 0.25);
            k = (k + 1) % buf.size();
        }
    }
    for (int p : passes) {
        const int len = static_cast<int>(p * room * kRate / 44100.0);
        std::vector<double> buf(std::max(1, len), 0);
        size_t k = 0;
        for (float& s : wet) {
            const double b = buf[k];
            const double out = -s + b;
            // Stores the input before s is overwritten on the next line. The all-passes run in
            // place and in series, thickening the comb echoes.
            buf[k] = s + b * 0.5;
            s = static_cast<float>(out);
            k = (k + 1) % buf.size();
        }
    }
    Wave out(in.size());
    for (size_t i = 0; i < in.size(); ++i)
        out[i] = static_cast<float>(in[i] * (1 - mix) + wet[i] * mix);
    return out;
}

std::vector<uint8_t> wavBytes(const Wave& w) {
    std::vector<uint8_t> out;
    // WAV fields are little-endian; writing them byte by byte gives the same file on any host.
    auto u32 = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
    };
    auto u16 = [&](uint16_t v) {
        out.push_back(static_cast<uint8_t>(v));
        out.push_back(static_cast<uint8_t>(v >> 8));
    };
    const uint32_t data = static_cast<uint32_t>(w.size() * 2);
    out.insert(out.end(), {'R', 'I', 'F', 'F'});
    // The RIFF size leaves out its own 8-byte header: 4 bytes for WAVE, 24 for the format chunk
    // and 8 for the data chunk header make 36. One second of sound has 44100 data bytes, so 44136
    // is written.
    u32(36 + data);
    out.insert(out.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    u32(16);
    u16(1);  // PCM
    u16(1);  // mono
    u32(kRate);
    // Bytes per second, then bytes per frame, then bits per sample. All three follow from one
    // channel of two bytes and must change together with the format.
    u32(kRate * 2);
    u16(2);
    u16(16);
    out.insert(out.end(), {'d', 'a', 't', 'a'});
    u32(data);
    for (float s : w) {
        // Clamping comes before the conversion because a value beyond 16 bits would wrap to the
        // opposite sign and be heard as a crack.
        const long v = std::lround(std::clamp(static_cast<double>(s), -1.0, 1.0) * 32767);
        u16(static_cast<uint16_t>(static_cast<int16_t>(v)));
    }
    return out;
}

// ---- Effects ----

Wave pop() {
    Wave w = silence(0.22);
    Osc o;
    Noise n(1);
    Svf f;
    for (size_t i = 0; i < w.size(); ++i) {
        const double t = double(i) / kRate;
        // The pitch drops from 1000 Hz towards 300 Hz, reaching about 558 Hz after 0.03 s. The
        // oscillator sums the changing steps, so the sweep stays smooth.
        const double hz = 300 + 700 * std::exp(-t / 0.03);
        double v = o.sine(hz) * env(t, 0.002, 0.05) * 0.9;
        v += f.process(n.white(), 2400, 1.5, 1) * env(t, 0.001, 0.012) * 1.2;
        // A second, softer munch.
        v += std::sin(2 * kPi * 520 * t) * env(t - 0.07, 0.003, 0.03) * 0.35;
        w[i] = static_cast<float>(v);
    }
    return w;
}

Wave crate() {
    Wave w = silence(0.5);
    Noise n(2);
    Svf lo, bp;
    for (size_t i = 0; i < w.size(); ++i) {
        const double t = double(i) / kRate;
        double v = lo.process(n.white(), 1600, 0.8, 0) * env(t, 0.001, 0.06) * 1.2;
        v += std::sin(2 * kPi * 170 * t) * env(t, 0.001, 0.08) * 0.7 +
             std::sin(2 * kPi * 265 * t) * env(t, 0.001, 0.05) * 0.4;
        // Splinters: sparse clicks fading out.
        const double crackle = n.white() > 0.985 ? n.white() : 0;
        // Given white noise spread evenly over -1..1, about 0.75 percent of samples pass the 0.985
        // threshold, some 165 a second. Each gets a second random draw as its height and sign, and
        // the band-pass turns it into a short ring.
        v += bp.process(crackle * 4, 3000, 3, 1) * env(t - 0.03, 0.001, 0.15);
        w[i] = static_cast<float>(v);
    }
    return reverb(w, 0.15, 0.6);
}

Wave chain() {
    Wave w = silence(0.6);
    const double hits[3] = {0.0, 0.07, 0.16};
    const double partials[4] = {1180, 2720, 4150, 5370};
    for (int h = 0; h < 3; ++h) {
        for (size_t i = 0; i < w.size(); ++i) {
            const double t = double(i) / kRate - hits[h];
            if (t < 0) continue;
            // Higher partials are quieter and shorter, as in struck metal: the fourth has a
            // quarter of the first's level and decays in 0.024 s instead of 0.06 s. Each later hit
            // is 3 percent sharper and 25 points quieter.
            double v = 0;
            for (int p = 0; p < 4; ++p)
                v += std::sin(2 * kPi * partials[p] * (1 + 0.03 * h) * t) *
                     env(t, 0.0005, 0.06 / (1 + p * 0.5)) / (1 + p);
            w[i] += static_cast<float>(v * (1 - 0.25 * h));
        }
    }
    return reverb(w, 0.2, 0.5);
}

Wave magic() {
    Wave w = silence(0.8);
    const double notes[4] = {84, 88, 91, 96};
    for (int k = 0; k < 4; ++k) {
        Osc a, b;
        const double start = k * 0.07, hz = midiHz(notes[k]);
        // The start index is rounded down, so the first t can be a hair below 0; env() returns 0
        // there.
        for (size_t i = static_cast<size_t>(start * kRate); i < w.size(); ++i) {
            const double t = double(i) / kRate - start;
            // Bell: a fundamental and an inharmonic partial.
            const double v = a.sine(hz) * 0.6 + b.sine(hz * 2.76) * 0.25 * std::exp(-t / 0.05);
            w[i] += static_cast<float>(v * env(t, 0.002, 0.18) * 0.8);
        }
    }
    Noise n(4);
    Svf hp;
    for (size_t i = 0; i < w.size(); ++i) {
        const double t = double(i) / kRate;
        w[i] += static_cast<float>(hp.process(n.white(), 6000, 0.7, 2) * env(t, 0.05, 0.15) * 0.15);
    }
    return reverb(w, 0.3, 0.9);
}

Wave boom() {
    Wave w = silence(0.9);
    Osc o;
    Noise n(5);
    Svf lo;
    for (size_t i = 0; i < w.size(); ++i) {
        const double t = double(i) / kRate;
        // The thump falls from 148 Hz towards 38 Hz while the noise filter closes from 2700 Hz
        // towards 200 Hz, so a bright crack turns into a rumble.
        const double hz = 38 + 110 * std::exp(-t / 0.07);
        double v = o.sine(hz) * env(t, 0.002, 0.22) * 1.0;
        v += lo.process(n.white(), 200 + 2500 * std::exp(-t / 0.05), 0.7, 0) * env(t, 0.001, 0.18) *
             1.3;
        w[i] = static_cast<float>(v);
    }
    return reverb(w, 0.2, 1.0);
}

Wave zap() {
    Wave w = silence(0.75);
    Osc o;
    Noise n(6);
    Svf bp;
    double hz = 600;
    for (size_t i = 0; i < w.size(); ++i) {
        const double t = double(i) / kRate;
        // A new random pitch about every 10 ms makes the crackle. The upper bound shrinks from
        // 1350 Hz to about 655 Hz at 0.4 s, so the jumps calm down as the sound fades.
        if (i % 220 == 0) hz = 250 + 1100 * std::fabs(n.white()) * std::exp(-t / 0.4);
        const double v = bp.process(o.saw(hz) + n.white() * 0.3, 1800 - 1200 * t, 2.5, 1);
        w[i] = static_cast<float>(v * env(t, 0.005, 0.22) * 1.4);
    }
    return reverb(w, 0.2, 0.7);
}

Wave sadTrombone() {
    Wave w = silence(2.2);
    const double notes[4] = {55, 54, 53, 52};
    const double starts[4] = {0, 0.36, 0.72, 1.08};
    const double lens[4] = {0.32, 0.32, 0.32, 1.0};
    for (int k = 0; k < 4; ++k) {
        Osc o, lfo;
        Svf f;
        for (size_t i = static_cast<size_t>(starts[k] * kRate); i < w.size(); ++i) {
            const double t = double(i) / kRate - starts[k];
            // The extra 0.1 s matches the linear release below, so the note has reached 0 when the
            // loop stops. Releases of the first three notes overlap the next note by 0.06 s.
            if (t > lens[k] + 0.1) break;
            // Vibrato on the last note only, up to 0.3 of a semitone either way and faded in over
            // half a second.
            const double vib =
                k == 3 ? 0.3 * std::sin(2 * kPi * 5.5 * t) * std::min(1.0, t * 2) : 0;
            const double a =
                t < 0.03 ? t / 0.03 : (t > lens[k] ? std::max(0.0, 1 - (t - lens[k]) / 0.1) : 1);
            // The "wah": the filter opens then closes on every note.
            const double cutoff = 400 + 1400 * std::sin(std::min(1.0, t / lens[k]) * kPi);
            const double v = f.process(o.saw(midiHz(notes[k] + vib)), cutoff, 1.2, 0);
            lfo.advance(1);
            w[i] += static_cast<float>(v * a * 0.8);
        }
    }
    return reverb(w, 0.2, 0.8);
}

Wave ice() {
    Wave w = silence(0.7);
    Noise n(8);
    Svf hp;
    ZuRandom rnd(9);
    for (int k = 0; k < 14; ++k) {
        const double start = rnd.range(0, 0.18), hz = rnd.range(2200, 6200);
        for (size_t i = static_cast<size_t>(start * kRate); i < w.size(); ++i) {
            const double t = double(i) / kRate - start;
            // By 0.25 s a ping has decayed to about 0.2 percent, so the cut is inaudible and saves
            // work.
            if (t > 0.25) break;
            w[i] += static_cast<float>(std::sin(2 * kPi * hz * t) * env(t, 0.0005, 0.04) * 0.25);
        }
    }
    for (size_t i = 0; i < w.size(); ++i) {
        const double t = double(i) / kRate;
        w[i] += static_cast<float>(hp.process(n.white(), 4000, 0.8, 2) * env(t, 0.001, 0.08) * 0.7);
    }
    return reverb(w, 0.25, 0.6);
}

Wave block(double hz) {
    Wave w = silence(0.09);
    for (size_t i = 0; i < w.size(); ++i) {
        const double t = double(i) / kRate;
        // The overtone at 2.3 times the pitch is not a harmonic, which gives a woody knock instead
        // of a clear note.
        w[i] = static_cast<float>(
            (std::sin(2 * kPi * hz * t) + 0.4 * std::sin(2 * kPi * hz * 2.3 * t)) *
            env(t, 0.0005, 0.018));
    }
    return w;
}

Wave whoosh() {
    Wave w = silence(0.42);
    Noise n(10);
    Svf bp;
    Osc o;
    for (size_t i = 0; i < w.size(); ++i) {
        const double t = double(i) / kRate;
        const double sweep = 300 + 3000 * std::min(1.0, t / 0.25);
        double v =
            bp.process(n.white(), sweep, 2.0, 1) * std::sin(std::min(1.0, t / 0.28) * kPi) * 0.9;
        // As the noise swell closes at 0.28 s, a blip starting at 0.26 s falls from 1400 Hz
        // towards 500 Hz.
        v += o.sine(500 + 900 * std::exp(-(t - 0.26) / 0.03)) * env(t - 0.26, 0.002, 0.04) * 0.6;
        w[i] = static_cast<float>(v);
    }
    return reverb(w, 0.15, 0.5);
}

// ---- Music ----

struct Note {
    double midi;  // < 0: rest
    // Lengths in a bar should add up to 8. music() restarts its clock at each bar line, so a short
    // bar leaves a gap and a long one overlaps the next.
    int eighths;
};

// music() indexes chords and melody with 0..7 unchecked, so both need at least 8 entries, and a
// chord list must not be empty.
struct Song {
    double bpm;
    std::vector<std::vector<double>> chords;  // one list of chord roots per bar (one or two)
    std::vector<std::vector<Note>> melody;    // 8 bars
    int quality[8];                           // chord quality per bar: 0 major, 1 minor
    double leadWidth;
    bool busyDrums;
    double drums = 1;  // gain of the whole kit
};

// Like snare(), hat() and voice(), this adds into w from `at` seconds on and stops at the end of
// the buffer, so calls can overlap and come in any order of time.
void kick(Wave& w, double at, double gain) {
    Osc o;
    for (size_t i = static_cast<size_t>(at * kRate); i < w.size(); ++i) {
        const double t = double(i) / kRate - at;
        if (t > 0.3) break;
        w[i] +=
            static_cast<float>(o.sine(45 + 90 * std::exp(-t / 0.03)) * env(t, 0.001, 0.09) * gain);
    }
}

// The noise source is shared by reference, so successive hits continue its sequence and do not
// sound identical; the filter starts afresh for each hit.
void snare(Wave& w, double at, double gain, Noise& n) {
    Svf bp;
    for (size_t i = static_cast<size_t>(at * kRate); i < w.size(); ++i) {
        const double t = double(i) / kRate - at;
        if (t > 0.25) break;
        const double v = bp.process(n.white(), 2000, 0.8, 1) * env(t, 0.001, 0.06) +
                         std::sin(2 * kPi * 190 * t) * env(t, 0.001, 0.03) * 0.5;
        w[i] += static_cast<float>(v * gain);
    }
}

void hat(Wave& w, double at, double gain, Noise& n) {
    Svf hp;
    for (size_t i = static_cast<size_t>(at * kRate); i < w.size(); ++i) {
        const double t = double(i) / kRate - at;
        if (t > 0.08) break;
        w[i] +=
            static_cast<float>(hp.process(n.white(), 7000, 0.7, 2) * env(t, 0.0005, 0.015) * gain);
    }
}

// `len` is the held time in seconds; up to 0.3 s more is rendered for the release. `width` matters
// only to the lead, and the marimba ignores `len` apart from where rendering ends.
void voice(Wave& w, double at, double len, double hz, int kind, double gain, double width = 0.5) {
    Osc a, b;
    Svf f;
    const size_t start = static_cast<size_t>(at * kRate);
    const size_t end = std::min(w.size(), start + static_cast<size_t>((len + 0.3) * kRate));
    for (size_t i = start; i < end; ++i) {
        const double t = double(i) / kRate - at;
        double v = 0;
        switch (kind) {
            case 0: {  // lead: soft pulse with vibrato, plucky envelope
                const double vib = 1 + 0.004 * std::sin(2 * kPi * 5 * t) * std::min(1.0, t * 4);
                v = f.process(a.pulse(hz * vib, width), 2600, 0.9, 0) * 0.6 + b.sine(hz * 2) * 0.15;
                const double rel = t > len ? std::exp(-(t - len) / 0.06) : 1;
                v *= env(t, 0.006, 0.35 + len) * rel;
                break;
            }
            case 1: {  // marimba: sine with a fast-decaying fourth harmonic
                v = a.sine(hz) * env(t, 0.002, 0.3) + b.sine(hz * 4) * env(t, 0.001, 0.03) * 0.4;
                break;
            }
            case 2: {  // bass: triangle and sine, short pluck
                v = a.triangle(hz) * 0.7 + b.sine(hz) * 0.5;
                const double rel = t > len ? std::exp(-(t - len) / 0.04) : 1;
                v *= env(t, 0.004, 0.25 + len * 0.5) * rel;
                break;
            }
            default: {  // pad: two detuned saws, dark
                // The 0.6 percent detune makes the saws drift in and out of phase; at 262 Hz they
                // beat about 1.6 times a second.
                v = f.process(a.saw(hz) + b.saw(hz * 1.006), 900, 0.7, 0) * 0.5;
                const double att = std::min(1.0, t / 0.08);
                const double rel = t > len ? std::exp(-(t - len) / 0.15) : 1;
                v *= att * rel;
                break;
            }
        }
        w[i] += static_cast<float>(v * gain);
    }
}

// The swap: two soft marimba notes a fifth apart, rising, the second a touch later.
Wave swish() {
    Wave w = silence(0.3);
    Noise n(11);
    Svf bp;
    for (size_t i = 0; i < w.size(); ++i) {
        const double t = double(i) / kRate;
        double v = bp.process(n.white(), 900 + 3000 * std::min(1.0, t / 0.12), 1.5, 1) *
                   std::sin(std::min(1.0, t / 0.14) * kPi) * 0.35;
        v += std::sin(2 * kPi * midiHz(79) * t) * env(t, 0.002, 0.06) * 0.45;
        v += std::sin(2 * kPi * midiHz(86) * t) * env(t - 0.06, 0.002, 0.07) * 0.4;
        w[i] = static_cast<float>(v);
    }
    return reverb(w, 0.12, 0.5);
}

// A refused swap: a low "uh-uh", two short falling boops.
Wave refused() {
    Wave w = silence(0.4);
    const double starts[2] = {0, 0.14}, notes[2] = {62, 57};
    for (int k = 0; k < 2; ++k) {
        Osc o;
        Svf f;
        for (size_t i = static_cast<size_t>(starts[k] * kRate); i < w.size(); ++i) {
            const double t = double(i) / kRate - starts[k];
            if (t > 0.2) break;
            // Each boop slides down 6 percent over 0.1 s and then holds, so the first goes from
            // about 294 Hz to 276 Hz.
            const double hz = midiHz(notes[k]) * (1 - 0.06 * std::min(1.0, t / 0.1));
            const double v = f.process(o.pulse(hz, 0.35), 1200, 0.8, 0);
            w[i] += static_cast<float>(v * env(t, 0.004, 0.05) * 0.7);
        }
    }
    return reverb(w, 0.1, 0.4);
}

// A star earned: a bright bell with a sparkle on top.
Wave starChime() {
    Wave w = silence(1.0);
    const double notes[3] = {88, 95, 100};
    for (int k = 0; k < 3; ++k) {
        Osc a, b;
        const double start = k * 0.05, hz = midiHz(notes[k]);
        for (size_t i = static_cast<size_t>(start * kRate); i < w.size(); ++i) {
            const double t = double(i) / kRate - start;
            const double v = a.sine(hz) * 0.5 + b.sine(hz * 3.01) * 0.2 * std::exp(-t / 0.04);
            w[i] += static_cast<float>(v * env(t, 0.001, 0.25) * (1 - 0.2 * k));
        }
    }
    return reverb(w, 0.35, 0.9);
}

// A level won: a short rising fanfare ending on a held major chord.
Wave fanfare() {
    Wave w = silence(2.0);
    const double notes[4] = {72, 76, 79, 84};
    const double starts[4] = {0, 0.12, 0.24, 0.4};
    for (int k = 0; k < 4; ++k) {
        const double len = k == 3 ? 0.9 : 0.1;
        voice(w, starts[k], len, midiHz(notes[k]), 0, 0.5, 0.4);
        // A marimba an octave lower doubles each lead note and gives it a firmer attack.
        voice(w, starts[k], len, midiHz(notes[k] - 12), 1, 0.25);
    }
    for (double note : {60.0, 64.0, 67.0}) voice(w, 0.4, 0.9, midiHz(note), 3, 0.2);
    return reverb(w, 0.25, 0.9);
}

// A button: a short soft wooden click.
Wave click() {
    Wave w = silence(0.08);
    for (size_t i = 0; i < w.size(); ++i) {
        const double t = double(i) / kRate;
        const double hz = 1400 * (1 - 0.3 * std::min(1.0, t / 0.02));
        w[i] = static_cast<float>(std::sin(2 * kPi * hz * t) * env(t, 0.0005, 0.012) +
                                  std::sin(2 * kPi * 620 * t) * env(t, 0.0005, 0.02) * 0.5);
    }
    return w;
}

Wave music(const Song& song) {
    // At 128 beats a minute an eighth lasts 0.234 s, a bar 1.875 s and the 16 bars exactly 30 s.
    const double beat = 60.0 / song.bpm, eighth = beat / 2, bar = beat * 4;
    const int bars = 16;
    const double length = bars * bar, tail = 1.5;
    Wave w = silence(length + tail);
    Noise n(42);
    for (int b = 0; b < bars; ++b) {
        const double t0 = b * bar;
        const int mb = b % 8;
        // Drums.
        for (int k = 0; k < 8; ++k) {
            const double t = t0 + k * eighth;
            const double d = song.drums;
            // Kick on beats one and three, snare on two and four. Busy drums add a kick just after
            // beat three and quiet hats between the eighths.
            if (k == 0 || k == 4 || (song.busyDrums && k == 5)) kick(w, t, 0.55 * d);
            if (k == 2 || k == 6) snare(w, t, 0.22 * d, n);
            hat(w, t, (k % 2 ? 0.08 : 0.12) * d, n);
            if (song.busyDrums) hat(w, t + eighth / 2, 0.05 * d, n);
        }
        // Harmony: pad chord and bass per chord of the bar.
        const std::vector<double>& roots = song.chords[mb];
        // Two roots share the bar equally, giving 4 eighths each. One or two keeps span / eighth a
        // whole number; three would give 2.67, cut to 2, and leave holes in the bass.
        const double span = bar / roots.size();
        for (size_t c = 0; c < roots.size(); ++c) {
            const double root = roots[c], t = t0 + c * span;
            // The bar's quality applies to its first chord; a second chord in the same bar is
            // major.
            const bool minor = song.quality[mb] == 1 && c == 0;
            const double third = root + (minor ? 3 : 4), fifth = root + 7;
            for (double note : {root, third, fifth})
                voice(w, t, span * 0.95, midiHz(note + 12), 3, 0.07);
            for (int k = 0; k < static_cast<int>(span / eighth); ++k) {
                // The bass sits an octave below the root and moves to the fifth on every third
                // eighth of four: root 60 plays 48, 48, 55, 48.
                const double bn = (k % 4 == 2) ? root - 12 + 7 : root - 12;
                voice(w, t + k * eighth, eighth * 0.8, midiHz(bn), 2, k % 2 ? 0.18 : 0.26);
            }
            // A marimba arpeggio on the off beats.
            const double arp[4] = {root + 12, third + 12, fifth + 12, third + 12};
            // k takes the odd values 1, 3, 5, 7, so k / 2 walks through root, third, fifth, third.
            // A half-bar chord gets the first two.
            for (int k = 1; k < static_cast<int>(span / eighth); k += 2)
                voice(w, t + k * eighth, eighth, midiHz(arp[(k / 2) % 4]), 1, 0.08);
        }
        // Melody: second time round one octave down for the first half, then back.
        double t = t0;
        const double shift = (b >= 8 && b < 12) ? -12 : 0;
        for (const Note& note : song.melody[mb]) {
            if (note.midi > 0)
                voice(w, t, note.eighths * eighth * 0.85, midiHz(note.midi + shift), 0, 0.22,
                      song.leadWidth);
            // Rests advance the clock as well, which is how they take up time.
            t += note.eighths * eighth;
        }
    }
    w = reverb(w, 0.18, 1.0);
    // Fold the tail onto the start so the loop joins without a gap.
    const size_t loop = static_cast<size_t>(length * kRate);
    // Must follow the reverb, so that its echoes wrap round too, and precede the resize, which
    // drops the tail. The 1.5 s tail has to be shorter than the loop, or i - loop would run past
    // the part that is kept.
    for (size_t i = loop; i < w.size(); ++i) w[i - loop] += w[i];
    w.resize(loop);
    return w;
}

Song mainSong() {
    Song s;
    s.bpm = 112;
    s.chords = {{60}, {57}, {53}, {55}, {60}, {57}, {53, 55}, {60}};
    const int q[8] = {0, 1, 0, 0, 0, 1, 0, 0};
    // A C array member cannot be assigned from a braced list, hence the copy. The 1s make the bars
    // on root 57 minor.
    std::copy(q, q + 8, s.quality);
    s.melody = {{{76, 2}, {79, 2}, {84, 2}, {79, 2}}, {{81, 3}, {79, 1}, {76, 2}, {72, 2}},
                {{77, 2}, {81, 2}, {84, 2}, {81, 2}}, {{79, 3}, {77, 1}, {76, 2}, {74, 2}},
                {{76, 2}, {79, 2}, {84, 3}, {86, 1}}, {{88, 2}, {86, 2}, {84, 2}, {81, 2}},
                {{81, 2}, {84, 2}, {83, 2}, {86, 2}}, {{84, 6}, {-1, 2}}};
    s.leadWidth = 0.5;
    s.busyDrums = false;
    return s;
}

Song gameSong() {
    Song s;
    s.bpm = 128;
    s.chords = {{53}, {60}, {50}, {58}, {53}, {60}, {58, 60}, {53}};
    const int q[8] = {0, 0, 1, 0, 0, 0, 0, 0};
    std::copy(q, q + 8, s.quality);
    s.melody = {{{72, 1}, {77, 1}, {81, 1}, {77, 1}, {84, 2}, {81, 2}},
                {{79, 1}, {76, 1}, {72, 1}, {76, 1}, {79, 2}, {76, 2}},
                {{81, 1}, {77, 1}, {74, 1}, {77, 1}, {81, 2}, {86, 2}},
                {{77, 2}, {74, 2}, {70, 2}, {74, 2}},
                {{84, 1}, {81, 1}, {77, 1}, {81, 1}, {84, 1}, {86, 1}, {84, 2}},
                {{79, 1}, {81, 1}, {79, 1}, {76, 1}, {72, 2}, {76, 2}},
                {{74, 2}, {77, 2}, {76, 2}, {79, 2}},
                {{77, 4}, {-1, 4}}};
    // A pulse narrower than 0.5 also contains even harmonics, so this lead sounds thinner and more
    // nasal than the square one in mainSong().
    s.leadWidth = 0.3;
    s.busyDrums = true;
    return s;
}

// After a level: slower and warmer, in G, with a light kit.
Song endSong() {
    Song s;
    s.bpm = 92;
    s.chords = {{55}, {52}, {48}, {50}, {55}, {52}, {48, 50}, {55}};
    const int q[8] = {0, 1, 0, 0, 0, 1, 0, 0};
    std::copy(q, q + 8, s.quality);
    s.melody = {{{71, 2}, {74, 2}, {79, 4}},           {{78, 2}, {76, 2}, {71, 4}},
                {{72, 2}, {76, 2}, {79, 2}, {76, 2}}, {{74, 6}, {-1, 2}},
                {{71, 2}, {74, 2}, {79, 2}, {83, 2}}, {{81, 2}, {79, 2}, {76, 4}},
                {{76, 2}, {74, 2}, {72, 2}, {74, 2}}, {{71, 6}, {-1, 2}}};
    s.leadWidth = 0.5;
    s.busyDrums = false;
    s.drums = 0.5;
    return s;
}

struct SoundRecipe {
    const char* name;
    // A plain function pointer without arguments, which is why block() and music() need the small
    // wrappers below.
    Wave (*make)();
    const char* use;
};

Wave tic() {
    return block(1320);
}
Wave tac() {
    return block(760);
}
Wave mainMusic() {
    return music(mainSong());
}
Wave gameMusic() {
    return music(gameSong());
}
Wave endMusic() {
    return music(endSong());
}

// The one list behind both the files and the name map. A "music_" prefix decides how an entry is
// finished, so a new loop must carry it and an effect must not.
const SoundRecipe kSounds[] = {
    {"sound_apparition_interface", whoosh, "a dialog slides in"},
    {"sound_bouton", click, "a button is pressed"},
    {"sound_caisse_cassee", crate, "a crate breaks"},
    {"sound_chaine_cassee", chain, "a link breaks"},
    {"sound_creation_eclair_crea_bombe_fusion", magic, "a bonus is made or two bombs merge"},
    {"sound_declenchement_bombes", boom, "a bomb fires"},
    {"sound_declenchement_eclair", zap, "the colour bomb fires"},
    {"sound_destruction_piece", pop, "a piece explodes"},
    {"sound_echange", swish, "two pieces swap"},
    {"sound_echange_refuse", refused, "a swap that makes no line goes back"},
    {"sound_etoile", starChime, "a star is earned"},
    {"sound_gameend_loose", sadTrombone, "a level is lost"},
    {"sound_gameend_win", fanfare, "a level is won"},
    {"sound_glace_cassee", ice, "a lock breaks"},
    {"sound_tac", tac, "timed level countdown, odd seconds"},
    {"sound_tic", tic, "timed level countdown, even seconds"},
    {"music_main", mainMusic, "music of the start screen and the map (loop)"},
    {"music_game", gameMusic, "music of the levels (loop)"},
    {"music_end", endMusic, "music of a level's end dialog (loop)"},
};

}  // namespace

std::vector<ZuJob> ZuSoundJobs() {
    std::vector<ZuJob> jobs;
    for (const SoundRecipe& recipe : kSounds) {
        const bool isMusic = std::string(recipe.name).compare(0, 6, "music_") == 0;
        jobs.push_back({std::string("sounds/") + recipe.name, isMusic ? 4.0 : 0.2,
                        [recipe, isMusic](ZuJobContext& ctx) {
                            Wave w = recipe.make();
                            // Effects end on exact silence to avoid a click. Loops are left alone,
                            // because a fade would put a dip at the join. The fade comes first so
                            // that the peak is measured on what will be written.
                            if (!isMusic) fadeEdges(w, 0.0, 0.01);
                            normalise(w, isMusic ? 0.8 : 0.9);
                            ctx.sink.writeBytes(std::string(recipe.name) + ".wav", wavBytes(w),
                                                isMusic ? "music" : "sound", recipe.use);
                        }});
    }
    jobs.push_back({"sounds/names", 0.01, [](ZuJobContext& ctx) {
                        std::string text =
                            "# Sound the game asks for <TAB> file that holds it (16-bit PCM WAV, "
                            "22050 Hz, mono)\n";
                        // kSounds has static storage, so the job can read it later without a
                        // capture.
                        for (const SoundRecipe& recipe : kSounds) {
                            text += std::string(recipe.name) + ".m4a\t" + recipe.name + ".wav\n";
                        }
                        ctx.sink.writeText("sound_names.txt", text, "sound-names",
                                           "maps the game's sound names to files");
                    }});
    return jobs;
}

}  // namespace assetgen
