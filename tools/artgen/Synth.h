// A small additive synthesiser for the game's sounds: tones built from partials, filtered noise,
// envelopes, an echo and a gentle low-pass, rendered into a mono buffer. A looping buffer wraps
// every voice and effect tail around its end, so the loop has no seam.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <vector>

namespace artgen {

// Amplitude over a voice's life: a smooth rise over `attack` seconds, then an exponential fall with
// time constant `decay` (0 keeps the level), and a linear fade over the last `release` seconds.
struct Envelope {
    double attack = 0.002;
    double decay = 0.0;
    double release = 0.01;
};

// One overtone of a tone: frequency ratio to the fundamental, level, and how much faster (below 1)
// or slower than the envelope's decay it fades.
struct Partial {
    double ratio = 1.0;
    double level = 1.0;
    double decayScale = 1.0;
};

class Synth {
public:
    static constexpr int SampleRate = 44100;

    Synth(double seconds, bool loop);

    // ---- voices (times in seconds, frequencies in hertz) ------------------------------------------------
    // The pitch glides exponentially from `fromHz` to `toHz` over the first `glide` seconds (0: whole voice).
    void Tone(double start, double duration, double fromHz, double toHz, double level, Envelope env,
              std::initializer_list<Partial> partials = {{1.0, 1.0, 1.0}}, double glide = 0.0);
    // White noise kept between `fromHz` and `toHz` by one-pole filters (gentle slopes).
    void Noise(double start, double duration, double level, Envelope env, double fromHz, double toHz);

    // ---- effects ----------------------------------------------------------------------------------------
    // Repeats after `delay` seconds at level `wet`, each further repeat `feedback` times the last.
    void Echo(double delay, double feedback, double wet);
    void LowPass(double hz);
    void MixIn(const Synth& other, double gain); // same length expected; shorter sources are fine

    // ---- output -----------------------------------------------------------------------------------------
    // 16-bit samples scaled so the loudest one reaches `peak` (0..1) of full scale.
    std::vector<int16_t> ToPcm(double peak) const;

    static double NoteHz(int midiNote);

private:
    void Add(int64_t index, double value);
    double NextNoise();

    std::vector<double> _samples;
    bool _loop = false;
    uint32_t _noiseState = 0x9E3779B9u;
};

} // namespace artgen
