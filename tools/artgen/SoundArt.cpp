#include "SoundArt.h"

#include "OutputSet.h"
#include "Synth.h"

#include <array>
#include <vector>

namespace artgen {

namespace {

// A struck, bell-like tone: quick attack, upper partials dying first.
void Bell(Synth& s, double start, double duration, double hz, double level, double decay) {
    s.Tone(start, duration, hz, hz, level, {0.002, decay, 0.05},
           {{1.0, 1.0, 1.0}, {2.0, 0.35, 0.5}, {3.0, 0.14, 0.3}, {4.2, 0.06, 0.2}});
}

// A wooden mallet tone (marimba-like): the fourth-ish overtone gives the knock.
void Mallet(Synth& s, double start, double duration, double hz, double level) {
    s.Tone(start, duration, hz, hz, level, {0.002, 0.3, 0.08}, {{1.0, 1.0, 1.0}, {3.93, 0.2, 0.12}});
}

Synth Click() {
    Synth s(0.09, false);
    s.Tone(0, 0.06, 2200, 1300, 0.6, {0.0008, 0.012, 0.01}, {{1.0, 1.0, 1.0}, {2.0, 0.2, 0.5}});
    s.Tone(0, 0.07, 880, 660, 0.35, {0.001, 0.02, 0.01});
    s.Noise(0, 0.012, 0.25, {0.0002, 0.003, 0.004}, 2000, 9000);
    return s;
}

Synth Move() {
    Synth s(0.22, false);
    s.Noise(0, 0.22, 0.7, {0.07, 0.07, 0.06}, 500, 3200);
    s.Tone(0, 0.17, 420, 780, 0.22, {0.015, 0.06, 0.04});
    return s;
}

Synth Stop() {
    Synth s(0.16, false);
    s.Tone(0, 0.15, 520, 360, 0.6, {0.001, 0.035, 0.02}, {{1.0, 1.0, 1.0}, {2.7, 0.3, 0.4}}, 0.05);
    s.Tone(0, 0.05, 1500, 1500, 0.14, {0.0005, 0.008, 0.01});
    s.Noise(0, 0.015, 0.2, {0.0003, 0.004, 0.005}, 800, 5000);
    return s;
}

Synth Collapse() {
    Synth s(0.7, false);
    s.Tone(0, 0.08, 300, 1000, 0.5, {0.001, 0.025, 0.02}); // the pop of landing
    Bell(s, 0.02, 0.65, Synth::NoteHz(88), 0.34, 0.18);    // E6
    Bell(s, 0.07, 0.6, Synth::NoteHz(95), 0.2, 0.14);      // B6
    s.Echo(0.09, 0.3, 0.18);
    return s;
}

Synth Coin() {
    Synth s(0.55, false);
    auto partials = {Partial{1.0, 1.0, 1.0}, Partial{2.0, 0.3, 0.5}, Partial{3.0, 0.12, 0.3}};
    s.Tone(0, 0.085, Synth::NoteHz(83), Synth::NoteHz(83), 0.42, {0.001, 0.06, 0.012}, partials);  // B5
    s.Tone(0.075, 0.47, Synth::NoteHz(88), Synth::NoteHz(88), 0.5, {0.001, 0.14, 0.06}, partials); // E6
    return s;
}

Synth Win() {
    Synth s(2.6, false);
    const std::array<int, 4> arpeggio = {72, 76, 79, 84}; // C5 E5 G5 C6
    for (size_t i = 0; i < arpeggio.size(); ++i) {
        Bell(s, 0.11 * static_cast<double>(i), 1.1, Synth::NoteHz(arpeggio[i]), 0.32, 0.32);
    }
    // The held chord, soft bass under it, and a sprinkle of high notes on top.
    for (int note : {72, 76, 79, 84}) {
        s.Tone(0.46, 2.0, Synth::NoteHz(note), Synth::NoteHz(note), 0.11, {0.03, 0.8, 0.4},
               {{1.0, 1.0, 1.0}, {2.0, 0.3, 0.6}, {3.0, 0.1, 0.4}});
    }
    s.Tone(0.46, 1.9, Synth::NoteHz(48), Synth::NoteHz(48), 0.2, {0.01, 0.7, 0.4},
           {{1.0, 1.0, 1.0}, {2.0, 0.25, 0.6}});
    const std::array<int, 5> sparkle = {91, 96, 100, 103, 108}; // G6 C7 E7 G7 C8
    for (size_t i = 0; i < sparkle.size(); ++i) {
        Bell(s, 0.55 + 0.09 * static_cast<double>(i), 0.5, Synth::NoteHz(sparkle[i]), 0.07, 0.1);
    }
    s.Echo(0.18, 0.3, 0.22);
    s.LowPass(9000);
    return s;
}

struct Chord {
    int bass;
    std::array<int, 3> triad;
};

struct MelodyNote {
    double beat; // from the start of the bar
    int note;
    double beats;
};

Synth Music() {
    constexpr double Beat = 0.5;
    constexpr double Bar = 4 * Beat;
    // I - vi - IV - V, twice; the last bar's G leads back into the first bar's C across the loop.
    const std::array<Chord, 8> chords = {{
        {48, {60, 64, 67}},
        {45, {57, 60, 64}},
        {41, {57, 60, 65}},
        {43, {55, 59, 62}},
        {48, {60, 64, 67}},
        {45, {57, 60, 64}},
        {41, {57, 60, 65}},
        {43, {55, 59, 62}},
    }};
    const std::array<std::vector<MelodyNote>, 8> melody = {{
        {{0, 76, 1}, {1, 79, 0.5}, {1.5, 81, 0.5}, {2, 79, 1}, {3, 76, 1}},
        {{0, 72, 1}, {1, 76, 0.5}, {1.5, 74, 0.5}, {2, 72, 1.5}, {3.5, 69, 0.5}},
        {{0, 69, 0.5}, {0.5, 72, 0.5}, {1, 77, 1}, {2, 76, 0.5}, {2.5, 74, 0.5}, {3, 72, 1}},
        {{0, 74, 1}, {1, 79, 1}, {2, 74, 0.5}, {2.5, 76, 0.5}, {3, 74, 1}},
        {{0, 79, 1}, {1, 76, 0.5}, {1.5, 79, 0.5}, {2, 84, 1}, {3, 81, 1}},
        {{0, 81, 0.5}, {0.5, 79, 0.5}, {1, 76, 1}, {2, 72, 1}, {3, 76, 1}},
        {{0, 77, 1}, {1, 81, 0.5}, {1.5, 79, 0.5}, {2, 77, 0.5}, {2.5, 76, 0.5}, {3, 74, 1}},
        {{0, 74, 1}, {1, 71, 1}, {2, 74, 1}, {3, 67, 1}},
    }};

    Synth bed(SoundArt::MusicSeconds, true);
    Synth lead(SoundArt::MusicSeconds, true);
    for (size_t bar = 0; bar < chords.size(); ++bar) {
        double t0 = static_cast<double>(bar) * Bar;
        const Chord& chord = chords[bar];
        // Pad: two slightly detuned voices per chord note, slow swell, tails crossing into the next bar.
        for (int note : chord.triad) {
            double hz = Synth::NoteHz(note);
            for (double detune : {0.997, 1.003}) {
                bed.Tone(t0, Bar + 0.7, hz * detune, hz * detune, 0.045, {0.45, 0.0, 0.8},
                         {{1.0, 1.0, 1.0}, {2.0, 0.22, 1.0}, {3.0, 0.07, 1.0}});
            }
        }
        // Bass on beats one and three, a passing note before the next bar.
        double bassHz = Synth::NoteHz(chord.bass);
        for (double beat : {0.0, 2.0}) {
            bed.Tone(t0 + beat * Beat, 0.9, bassHz, bassHz, 0.24, {0.008, 0.4, 0.12},
                     {{1.0, 1.0, 1.0}, {2.0, 0.2, 0.6}});
        }
        bed.Tone(t0 + 3.5 * Beat, 0.4, bassHz * 1.5, bassHz * 1.5, 0.12, {0.008, 0.2, 0.1});
        // Soft arpeggio an octave above the pad, on every eighth.
        const std::array<int, 8> pattern = {0, 1, 2, 1, 0, 1, 2, 1};
        for (size_t i = 0; i < pattern.size(); ++i) {
            int note = chord.triad[static_cast<size_t>(pattern[i])] + 12;
            lead.Tone(t0 + static_cast<double>(i) * Beat / 2, 0.35, Synth::NoteHz(note), Synth::NoteHz(note),
                      0.045, {0.003, 0.12, 0.06});
        }
        // Shaker on the off-beats.
        for (int i = 0; i < 4; ++i) {
            bed.Noise(t0 + (i + 0.5) * Beat, 0.08, 0.05, {0.004, 0.03, 0.03}, 5000, 12000);
        }
        for (const MelodyNote& n : melody[bar]) {
            Mallet(lead, t0 + n.beat * Beat, n.beats * Beat + 0.5, Synth::NoteHz(n.note), 0.17);
        }
    }
    lead.Echo(0.75 * Beat, 0.3, 0.25);
    bed.MixIn(lead, 1.0);
    bed.LowPass(8000);
    return bed;
}

} // namespace

void SoundArt::Generate(OutputSet& out) {
    out.WriteWav("Sounds/Click", Click().ToPcm(0.55), Synth::SampleRate);
    out.WriteWav("Sounds/Move", Move().ToPcm(0.4), Synth::SampleRate);
    out.WriteWav("Sounds/Stop", Stop().ToPcm(0.5), Synth::SampleRate);
    out.WriteWav("Sounds/Collapse", Collapse().ToPcm(0.6), Synth::SampleRate);
    out.WriteWav("Sounds/Coin", Coin().ToPcm(0.55), Synth::SampleRate);
    out.WriteWav("Sounds/Win", Win().ToPcm(0.7), Synth::SampleRate);
    out.WriteWav("Sounds/Music", Music().ToPcm(0.55), Synth::SampleRate);
}

} // namespace artgen
