/*
 * Renders sounds by adding voices into one buffer of doubles and converting it to 16-bit samples
 * at the end. Tone and Noise shape their samples with Level and hand them to Add, which wraps or
 * drops positions outside the buffer. Echo and LowPass work on what the buffer holds when they are
 * called, so voices added later stay untouched by them. Levels may pass 1 on the way, because
 * ToPcm scales the result.
 */
#include "Synth.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace artgen {

namespace {

constexpr double TwoPi = 2.0 * std::numbers::pi;

// Multiplies attack, decay and release, so they overlap in a short voice. Decay is a separate
// argument because Tone scales it per partial. With a 0.002 s attack, t = 0.001 gives a rise of
// 0.5; the decay starts counting once the attack is over.
double Level(const Envelope& env, double t, double duration, double decay) {
    double a = 1.0;
    if (env.attack > 0 && t < env.attack) {
        double x = t / env.attack;
        a = x * x * (3 - 2 * x);
    }
    double d = decay > 0 ? std::exp(-std::max(0.0, t - env.attack) / decay) : 1.0;
    double r = 1.0;
    if (env.release > 0 && t > duration - env.release) {
        r = std::max(0.0, (duration - t) / env.release);
    }
    return a * d * r;
}

// Step size for a one-pole low-pass at the given cutoff: about 0.133 for 1000 Hz. Higher cutoffs
// approach 1, which follows the input directly.
double OnePoleCoefficient(double hz) {
    return 1.0 - std::exp(-TwoPi * hz / Synth::SampleRate);
}

} // namespace

Synth::Synth(double seconds, bool loop)
    : _samples(static_cast<size_t>(std::llround(seconds * SampleRate)), 0.0), _loop(loop) {}

// Equal temperament with note 69 at 440 Hz; twelve notes up, 81 gives 880 Hz.
double Synth::NoteHz(int midiNote) {
    return 440.0 * std::pow(2.0, (midiNote - 69) / 12.0);
}

void Synth::Add(int64_t index, double value) {
    int64_t n = static_cast<int64_t>(_samples.size());
    if (_loop) {
        // The second modulo handles negative positions, as % keeps the sign: with n = 100, -1
        // becomes 99.
        index = ((index % n) + n) % n;
    } else if (index < 0 || index >= n) {
        return;
    }
    _samples[static_cast<size_t>(index)] += value;
}

double Synth::NextNoise() {
    // xorshift32: the same noise on every machine and every run.
    _noiseState ^= _noiseState << 13;
    // The state must never be zero, since xorshift would then return zero forever. It carries on
    // between Noise calls, so their order changes the samples.
    _noiseState ^= _noiseState >> 17;
    _noiseState ^= _noiseState << 5;
    return (_noiseState / 4294967295.0) * 2.0 - 1.0;
}

void Synth::Tone(double start, double duration, double fromHz, double toHz, double level, Envelope env,
                 std::initializer_list<Partial> partials, double glide) {
    int64_t first = std::llround(start * SampleRate);
    int64_t count = std::llround(duration * SampleRate);
    double glideSamples = (glide > 0 ? glide : duration) * SampleRate;
    // Both frequencies must be above zero for the logarithm. A glide from 440 to 880 Hz is at
    // about 622 Hz halfway, equal steps in pitch rather than in hertz.
    double logRatio = std::log(toHz / fromHz);
    for (const Partial& p : partials) {
        double phase = 0.0;
        double decay = env.decay * p.decayScale;
        for (int64_t i = 0; i < count; ++i) {
            double t = static_cast<double>(i) / SampleRate;
            double hz = fromHz * p.ratio;
            if (logRatio != 0.0) {
                hz *= std::exp(logRatio * std::min(1.0, static_cast<double>(i) / glideSamples));
            }
            if (hz >= SampleRate / 2.0) {
                break; // above the Nyquist limit a partial only folds back as noise
            }
            Add(first + i, std::sin(phase) * level * p.level * Level(env, t, duration, decay));
            // Adding up the phase keeps the wave continuous while the pitch moves. Below Nyquist a
            // step is less than Pi, so one subtraction is enough to wrap it.
            phase += TwoPi * hz / SampleRate;
            if (phase > TwoPi) {
                phase -= TwoPi;
            }
        }
    }
}

// Band-limits by subtraction: a low-pass at toHz, minus a further low-pass of that at fromHz.
void Synth::Noise(double start, double duration, double level, Envelope env, double fromHz, double toHz) {
    int64_t first = std::llround(start * SampleRate);
    int64_t count = std::llround(duration * SampleRate);
    double upperA = OnePoleCoefficient(toHz);
    double lowerA = OnePoleCoefficient(fromHz);
    double upper = 0.0, lower = 0.0;
    for (int64_t i = 0; i < count; ++i) {
        double t = static_cast<double>(i) / SampleRate;
        upper += upperA * (NextNoise() - upper); // everything below toHz
        lower += lowerA * (upper - lower);       // the part of that below fromHz, taken away
        Add(first + i, (upper - lower) * level * Level(env, t, duration, env.decay));
    }
}

void Synth::Echo(double delay, double feedback, double wet) {
    size_t n = _samples.size();
    size_t d = static_cast<size_t>(std::llround(delay * SampleRate));
    if (d == 0 || d >= n) {
        return;
    }
    std::vector<double> echo(n, 0.0);
    // A loop feeds its own end back into its start; a few rounds let the repeats settle.
    int rounds = _loop ? 4 : 1;
    for (int round = 0; round < rounds; ++round) {
        for (size_t i = _loop ? 0 : d; i < n; ++i) {
            // Adding n first keeps the unsigned subtraction from going below zero. With feedback
            // 0.5 and wet 0.4, a single sample of 1 returns as 0.4 after one delay and 0.2 after
            // two.
            size_t j = (i + n - d) % n;
            echo[i] = _samples[j] + echo[j] * feedback;
        }
    }
    for (size_t i = 0; i < n; ++i) {
        _samples[i] += echo[i] * wet;
    }
}

void Synth::LowPass(double hz) {
    double a = OnePoleCoefficient(hz);
    double y = 0.0;
    if (_loop) {
        // Start from the state the end of the loop leaves, so the first samples match the last.
        for (double x : _samples) {
            y += a * (x - y);
        }
    }
    for (double& x : _samples) {
        y += a * (x - y);
        x = y;
    }
}

void Synth::MixIn(const Synth& other, double gain) {
    size_t n = std::min(_samples.size(), other._samples.size());
    for (size_t i = 0; i < n; ++i) {
        _samples[i] += other._samples[i] * gain;
    }
}

std::vector<int16_t> Synth::ToPcm(double peak) const {
    double loudest = 0.0;
    for (double x : _samples) {
        loudest = std::max(loudest, std::abs(x));
    }
    double scale = loudest > 0 ? peak / loudest : 0.0;
    // A one-shot ends in silence even when an echo tail is still ringing: cutting it would click.
    size_t n = _samples.size();
    // 220 samples, about 5 ms. A loop gets no fade, which would leave a dip at its seam.
    size_t fade = _loop ? 0 : std::min(n, static_cast<size_t>(SampleRate / 200));
    std::vector<int16_t> pcm;
    pcm.reserve(n);
    for (size_t i = 0; i < n; ++i) {
        // The gain falls from 219/220 to exactly 0 on the last sample. The peak is measured before
        // this fade.
        double gain =
            (i + fade >= n && fade > 0) ? static_cast<double>(n - 1 - i) / static_cast<double>(fade) : 1.0;
        double v = std::clamp(_samples[i] * scale * gain, -1.0, 1.0);
        pcm.push_back(static_cast<int16_t>(std::lround(v * 32767.0)));
    }
    return pcm;
}

} // namespace artgen
