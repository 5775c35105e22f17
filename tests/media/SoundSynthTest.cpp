// The sound recipe reader and the synthesiser: recipe faults, envelopes, pitch, loops, loudness.
#include "SoundRecipe.h"
#include "SoundSynth.h"
#include "WavFile.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

using namespace soundgen;

namespace {

// The ASSERT macros cannot be used in a function that returns a value, so a fault is recorded with
// EXPECT and the test goes on with whatever the reader left in r.
Recipe parseOk(const std::string& text) {
    Recipe r;
    std::string error;
    EXPECT_TRUE(parseRecipe(text, "t.snd", r, error)) << error;
    return r;
}

// Zero crossings upwards per second over the middle of the sound: its fundamental for a pure tone.
double crossingsPerSecond(const Audio& a, double from, double to) {
    // Sample indices equal frame indices only for mono sound, and nothing is clamped here: the
    // span must lie inside the rendered samples.
    const size_t i0 = size_t(from * a.rate), i1 = size_t(to * a.rate);
    int n = 0;
    // Counting only steps from below zero to zero or above gives one count per cycle, and a sample
    // of exactly zero is not counted twice.
    for (size_t i = i0 + 1; i < i1; ++i)
        if (a.samples[i - 1] < 0 && a.samples[i] >= 0) ++n;
    // The count is whole, so the resolution is one over the span: about 3.3 Hz over 0.3 s but 10
    // Hz over 0.1 s. The tolerances in the tests allow for that.
    return n / (to - from);
}

} // namespace

// Compares the whole message, so file name, line and wording are all fixed. An instrument left
// open is reported at the line that opens it, an empty one at its end line.
TEST(SoundRecipe, FaultsNameTheLine) {
    struct Case {
        const char* text;
        const char* error;
    } cases[] = {
        {"tone f=440\nblip a=1\n", "t.snd:2: unknown directive \"blip\""},
        {"tone f=44o\n", "t.snd:1: key \"f\": \"44o\" is not a number"},
        {"# only a comment\n", "t.snd:1: the recipe makes no sound"},
        {"tone wave=piano\n", "t.snd:1: unknown wave \"piano\""},
        {"tone colour=red\n", "t.snd:1: unknown key \"colour\""},
        {"instrument a\n tone\n", "t.snd:1: instrument \"a\" has no end"},
        {"instrument a\nend\n", "t.snd:2: instrument \"a\" has no layers"},
        {"seq lead: C5/1\n", "t.snd:1: seq uses unknown instrument \"lead\""},
        {"instrument a\n tone\nend\nseq a: H5/1\n", "t.snd:4: \"H5\" is not a note"},
        {"instrument a\n tone\nend\nseq a: C5\n", "t.snd:4: step \"C5\" wants NOTE/BEATS"},
        {"echo time=0.1 feedback=1.2\ntone\n", "t.snd:1: echo feedback must be below 1"},
        {"channels 3\n", "t.snd:1: channels is 1 or 2"},
        {"tone at=-0.5\n", "t.snd:1: at must be 0 or more"},
        {"tone dur=1e9\n", "t.snd:1: times are limited to 600 s"},
        {"instrument a\n tone\nend\nseq a at=-1: C4/1\n", "t.snd:4: at and every must be 0 or more"},
    };
    for (const auto& c : cases) {
        Recipe r;
        std::string error;
        EXPECT_FALSE(parseRecipe(c.text, "t.snd", r, error)) << c.text;
        EXPECT_EQ(error, c.error) << c.text;
    }
}

TEST(SoundRecipe, NotesAndSequences) {
    EXPECT_DOUBLE_EQ(noteFrequency("A4"), 440.0);
    // Equal temperament from A4: C4 lies nine semitones below, 440 * 2^(-9/12) = 261.626.
    EXPECT_NEAR(noteFrequency("C4"), 261.626, 0.001);
    EXPECT_NEAR(noteFrequency("C#5"), noteFrequency("Db5"), 1e-9);
    EXPECT_NEAR(noteFrequency("A5"), 880.0, 1e-9);
    // 0 is the answer for a name that is not accepted: here one without an octave and one whose
    // octave is too high.
    EXPECT_EQ(noteFrequency("A"), 0.0);
    EXPECT_EQ(noteFrequency("A9"), 0.0);

    // In a step, + joins the notes of a chord, the number after / is the length in beats and the
    // one after @ the velocity. A rest, r, still takes a place in steps but has no frequencies.
    Recipe r = parseOk("instrument p  # pluck\n tone d=0.2\n tone f=2 amp=0.1\nend\n"
                       "seq p at=4 times=2 every=8 gate=0.5: C4+E4/1@0.5 r/1 G4/2\n");
    ASSERT_EQ(r.sequences.size(), 1u);
    const Sequence& s = r.sequences[0];
    EXPECT_EQ(s.startBeat, 4.0);
    EXPECT_EQ(s.times, 2);
    EXPECT_EQ(s.everyBeats, 8.0);
    ASSERT_EQ(s.steps.size(), 3u);
    EXPECT_EQ(s.steps[0].freqs.size(), 2u);
    EXPECT_EQ(s.steps[0].velocity, 0.5);
    EXPECT_TRUE(s.steps[1].freqs.empty());
    // Instrument layers without f= play the note itself, f=2 an octave up.
    EXPECT_EQ(r.instruments.at("p").layers[0].freq.from, 1.0);
    EXPECT_EQ(r.instruments.at("p").layers[1].freq.from, 2.0);
}

TEST(SoundSynth, EnvelopeShape) {
    Layer l;
    l.attack = 0.1;
    l.decay = 0.2;
    l.sustain = 0.5;
    l.release = 0.1;
    // The attack is linear, the decay and release are squared curves. At t = 0.2 half the decay is
    // left, so 0.5 * 0.5 = 0.25 of the drop from 1 to 0.5 remains: 0.625. At 1.05, half way
    // through the release, 0.25 of the sustain level remains: 0.125.
    struct Case {
        double hold, t, level;
    } cases[] = {
        {1.0, -0.01, 0.0}, {1.0, 0.0, 0.0}, {1.0, 0.05, 0.5}, {1.0, 0.1, 1.0},
        {1.0, 0.2, 0.5 + 0.5 * 0.25}, {1.0, 0.3, 0.5}, {1.0, 0.9, 0.5},
        {1.0, 1.05, 0.5 * 0.25}, {1.0, 1.1, 0.0}, {1.0, 2.0, 0.0},
        {0.05, 0.05, 0.5}, // released during the attack: from the level reached
    };
    for (const auto& c : cases) EXPECT_NEAR(envelopeAt(l, c.hold, c.t), c.level, 1e-9) << c.hold << " " << c.t;
}

TEST(SoundSynth, PitchSweepAndPeak) {
    Audio a = render(parseOk("peak -6\ntone f=440 a=0.01 d=0.5 s=1 r=0.01 dur=0.5\n"));
    // Measured between 0.1 and 0.4 s to stay clear of the attack and the release.
    EXPECT_NEAR(crossingsPerSecond(a, 0.1, 0.4), 440.0, 5.0);
    EXPECT_NEAR(20 * std::log10(peakOf(a)), -6.0, 0.01);
    // Geometric sweep: halfway through, the pitch is the geometric mean of its ends.
    Audio s = render(parseOk("tone f=200>800 a=0.01 d=1 s=1 r=0.01 dur=1\n"));
    // The sweep follows 200 * 4^t: sqrt(200 * 800) = 400 in the middle, about 230 at 0.1 s and
    // about 696 at 0.9 s. A linear sweep would read 500 in the middle and fail.
    EXPECT_NEAR(crossingsPerSecond(s, 0.45, 0.55), 400.0, 20.0);
    EXPECT_LT(crossingsPerSecond(s, 0.05, 0.15), 260.0);
    EXPECT_GT(crossingsPerSecond(s, 0.85, 0.95), 620.0);
}

TEST(SoundSynth, SameRecipeSameSamples) {
    const char* text = "reverb mix=0.2\nnoise color=pink bp=2000 a=0.01 d=0.3 seed=4\n"
                       "tone wave=saw voices=3 detune=20 f=220 lp=2000>500 d=0.3\n";
    Audio a = render(parseOk(text)), b = render(parseOk(text));
    ASSERT_EQ(a.samples.size(), b.samples.size());
    // Exact equality on purpose: random state carried over from the first render to the second
    // would show up here. The recipe therefore includes noise, detuned voices and reverb.
    EXPECT_EQ(a.samples, b.samples);
    // One more layer, even a very quiet one, must change the result, so the equality above cannot
    // come from output that ignores the recipe.
    Audio c = render(parseOk(std::string(text) + "noise seed=5 amp=0.01 d=0.1\n"));
    EXPECT_NE(a.samples, c.samples);
}

TEST(SoundSynth, LoopIsExactAndSeamless) {
    // A note that rings past the end of a 4-beat loop at 120 bpm (2 s) is wrapped to its start.
    Recipe r = parseOk("tempo 120\nloop 4\nchannels 2\nreverb mix=0.3 room=0.8\n"
                       "instrument t\n tone wave=triangle a=0.01 d=0.2 s=0.6 r=0.5\nend\n"
                       "seq t at=3: A4/1\n");
    // Beat 3 is at 1.5 s and the note is held for one beat, so its release starts exactly at the
    // loop's end at 2 s. The whole 0.5 s release has to be mixed in at the start.
    Audio a = render(r);
    EXPECT_EQ(a.channels, 2);
    EXPECT_EQ(a.frames(), size_t(2 * 44100));
    double startEnergy = 0;
    // Samples are interleaved, so 2 * i picks the left channel; 4410 frames are the first 0.1 s.
    for (size_t i = 0; i < 4410; ++i) startEnergy += std::fabs(a.samples[2 * i]);
    EXPECT_GT(startEnergy / 4410, 0.01) << "the release should sound at the loop's start";
    // size() - 2 is the left sample of the last frame, compared with the left sample of the first,
    // which follows it when the loop repeats.
    const float jump = std::fabs(a.samples[0] - a.samples[a.samples.size() - 2]);
    EXPECT_LT(jump, 0.05f);
}

TEST(SoundSynth, WavRoundTrip) {
    Audio a = render(parseOk("peak -3\ntone f=330 d=0.05\n"));
    const std::string path = std::string(QZ_BINARY_DIR) + "/tests/media/roundtrip.wav";
    ASSERT_TRUE(writeWav(path, a));
    Audio b;
    std::string error;
    ASSERT_TRUE(readWav(path, b, error)) << error;
    EXPECT_EQ(b.rate, 44100);
    EXPECT_EQ(b.channels, 1);
    ASSERT_EQ(b.samples.size(), a.samples.size());
    // The tolerance is two steps of a 16-bit sample, 2 / 32768. ASSERT stops at the first bad
    // sample instead of reporting thousands.
    for (size_t i = 0; i < a.samples.size(); ++i) ASSERT_NEAR(a.samples[i], b.samples[i], 1.0 / 16384) << i;
    std::remove(path.c_str());
    // With the file removed, reading must report failure.
    EXPECT_FALSE(readWav(path, b, error));
}
