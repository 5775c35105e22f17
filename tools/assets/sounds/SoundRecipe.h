// The sound recipe: what one sound file is made of (tones, noises, instruments, note sequences, room).
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace soundgen {

// A value that may move from `from` to `to` over a layer's sounding time.
struct Ramp {
    double from = 0.0;
    double to = 0.0;
    bool moves = false;
    double at(double x) const;            // linear, x in [0, 1]
    double atExp(double x) const;         // geometric (for frequencies), both ends above 0
};

enum class Wave { Sine, Triangle, Square, Saw, Noise };
enum class NoiseColor { White, Pink, Brown };

// One sounding voice: an oscillator or a noise source through its envelope and filters.
// Times in seconds, frequencies in Hz (inside an instrument: multiples of the note's frequency
// unless `fixedPitch`), amplitudes linear.
struct Layer {
    Wave wave = Wave::Sine;
    NoiseColor noise = NoiseColor::White;
    double at = 0.0;
    double dur = -1.0;                    // < 0: the note's length (instruments) or a + d (effects)
    double attack = 0.002, decay = 0.1, sustain = 0.0, release = 0.02;
    double amp = 0.5;
    double pan = 0.0;                     // -1 left .. 1 right
    Ramp freq{440.0, 440.0, false};
    bool linearSweep = false;             // frequency ramps geometrically unless set
    bool fixedPitch = false;
    double duty = 0.5;                    // square waves
    double vibRate = 0.0, vibDepth = 0.0; // Hz, semitones
    double fmRatio = 0.0;                 // 0: no frequency modulation
    Ramp fmIndex{0.0, 0.0, false};
    Ramp lowpass{0.0, 0.0, false};        // 0: off
    Ramp highpass{0.0, 0.0, false};
    Ramp bandpass{0.0, 0.0, false};
    double q = 0.707;
    int voices = 1;
    double detune = 0.0;                  // cents between the outermost unison voices
    std::vector<double> arp;              // semitone offsets, one copy of the layer each
    double arpStep = 0.0;                 // seconds between arp copies
    double drive = 0.0;                   // 0: clean; above: tanh saturation
    uint32_t seed = 1;
    int line = 0;                         // source line, for messages

    double soundingTime() const;          // dur, or attack + decay when dur is unset
};

struct Instrument {
    std::string name;
    std::vector<Layer> layers;
};

// One step of a sequence: a rest (no frequencies), a note or a chord.
struct Step {
    std::vector<double> freqs;
    double beats = 1.0;
    double velocity = 1.0;
};

struct Sequence {
    std::string instrument;
    double startBeat = 0.0;
    int times = 1;
    double everyBeats = 0.0;              // 0: the sequence's own length
    double gate = 0.9;                    // sounding part of each step
    std::vector<Step> steps;
    int line = 0;
};

struct Reverb {
    double mix = 0.0;                     // 0: off
    double room = 0.7;                    // 0..1
    double damp = 0.4;                    // 0..1
};

struct Echo {
    double time = 0.0;                    // 0: off
    double feedback = 0.3;
    double mix = 0.25;
};

struct Recipe {
    std::string source;                   // file name, for messages
    int rate = 44100;
    int channels = 1;
    double length = -1.0;                 // < 0: as long as the sound rings
    double tempo = 120.0;                 // beats per minute
    double loopBeats = 0.0;               // > 0: a seamless loop of exactly this many beats
    double peakDb = -1.0;                 // the loudest sample is scaled to this level
    double fadeOut = 0.005;               // seconds of fade at the very end (not for loops)
    std::string role;                     // what the sound is for: sets its loudness (empty: peak only)
    Reverb reverb;
    Echo echo;
    std::vector<Layer> layers;
    std::map<std::string, Instrument> instruments;
    std::vector<Sequence> sequences;
};

// Parses recipe text. On a fault returns false and sets `error` to "file:line: what".
bool parseRecipe(const std::string& text, const std::string& source, Recipe& out, std::string& error);

// Frequency of a note name such as "A4", "C#5", "Eb3" (A4 = 440 Hz); "x" is A4. Returns 0 if bad.
double noteFrequency(const std::string& name);

} // namespace soundgen
