// The renderer of sound recipes: expands layers, arps and note sequences into voice instances,
// synthesises each (band-limited oscillators, FM, coloured noise, state-variable filters), mixes
// them, adds echo and a small stereo room, wraps loops seamlessly and normalises the peak.
#include "SoundSynth.h"

#include <algorithm>
#include <cmath>

namespace soundgen {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kTwoPi = 2.0 * kPi;

// Deterministic noise source: xorshift32, one per voice instance.
struct Rng {
    // The state must not be 0: shifts and xors would keep it there for good. That is why the
    // constructor replaces a zero seed.
    uint32_t s;
    explicit Rng(uint32_t seed) : s(seed ? seed : 0x9e3779b9u) {}
    uint32_t nextBits() {
        s ^= s << 13;
        s ^= s >> 17;
        s ^= s << 5;
        return s;
    }
    // Drops the low 8 bits and scales the other 24, so 0 gives -1 and the largest value stays just
    // below 1.
    double next() { return (nextBits() >> 8) * (2.0 / 16777216.0) - 1.0; } // [-1, 1)
};

// Blends a layer's seed with a running number, so copies of one layer get different noise while
// the same recipe still renders the same. Unsigned overflow wraps and is part of the mixing; the
// result is never 0.
uint32_t mixSeed(uint32_t a, uint32_t b) {
    uint32_t h = a * 0x85ebca6bu ^ (b + 0x9e3779b9u + (a << 6) + (a >> 2));
    h ^= h >> 16;
    h *= 0x7feb352du;
    h ^= h >> 15;
    return h ? h : 1u;
}

// Removes the step discontinuity of naive square and saw waves (t: phase 0..1, dt: phase step).
double polyBlep(double t, double dt) {
    // Just after the jump the correction runs from -1 at t = 0 to 0 at t = dt; the branch below
    // climbs from 0 to 1 just before it. A saw subtracts this and so passes through 0 at the jump.
    // With dt = 0 neither branch is taken, so nothing is divided by 0.
    if (t < dt) {
        t /= dt;
        return t + t - t * t - 1.0;
    }
    if (t > 1.0 - dt) {
        t = (t - 1.0) / dt;
        return t * t + t + t + 1.0;
    }
    return 0.0;
}

// Zero-delay-feedback state-variable filter; cutoff may change every sample.
struct Svf {
    // The filter's memory from one sample to the next. Each signal therefore needs an Svf of its
    // own, fed in time order.
    double ic1 = 0.0, ic2 = 0.0;
    // lastFc starts outside the clamped range, so the first run() computes the coefficients.
    double lastFc = -1.0, a1 = 0.0, a2 = 0.0, a3 = 0.0, k = 1.0;
    void run(double x, double fc, double q, double rate, double& lp, double& bp, double& hp) {
        // Near half the sample rate the tangent below grows without bound. At 44100 Hz the cutoff
        // stops at 19845 Hz.
        fc = std::clamp(fc, 10.0, 0.45 * rate);
        if (fc != lastFc) { // the coefficients only change while the cutoff sweeps
            lastFc = fc;
            const double g = std::tan(kPi * fc / rate);
            // q is read only when the cutoff changes, so it has to stay the same for the filter's
            // life, as it does for a layer.
            k = 1.0 / q;
            a1 = 1.0 / (1.0 + g * (g + k));
            a2 = g * a1;
            a3 = g * a2;
        }
        // v1 and v2 are this sample's band and low outputs, solved directly instead of from the
        // last sample's output. The memories are then updated from them, and the high output is
        // what remains of the input.
        double v3 = x - ic2;
        double v1 = a1 * ic1 + a2 * v3;
        double v2 = ic2 + a2 * ic1 + a3 * v3;
        ic1 = 2.0 * v1 - ic1;
        ic2 = 2.0 * v2 - ic2;
        lp = v2;
        bp = v1;
        hp = x - k * v1 - v2;
    }
};

// One sounding copy of a layer.
struct Instance {
    // Points into the recipe and does not own the layer, so the recipe must outlive its instances.
    const Layer* layer;
    double start;     // seconds
    double hold;      // seconds the layer sounds before its release
    double pitchMul;  // frequency multiplier
    double velocity;
    uint32_t seed;
    double end() const { return start + hold + layer->release; }
};

// The sum of the instances, in doubles, so levels above 1 do no harm before render() scales them.
// In mono, right stays empty: check channels before touching it.
struct Mix {
    int channels;
    std::vector<double> left, right;
    // Only grows, and fills with silence, so what was mixed earlier stays.
    void ensure(size_t frames) {
        if (left.size() < frames) {
            left.resize(frames, 0.0);
            if (channels == 2) right.resize(frames, 0.0);
        }
    }
};

// Adds one instance to the mix, sample by sample: source, filters, drive, then envelope and pan.
// Phases, noise and filter memory are local, so instances do not affect each other.
void renderInstance(const Instance& in, int rate, Mix& mix) {
    const Layer& l = *in.layer;
    const double total = in.hold + l.release;
    if (total <= 0.0) return;
    const size_t first = static_cast<size_t>(std::llround(in.start * rate));
    const size_t count = static_cast<size_t>(std::ceil(total * rate));
    // Makes room for the frames written below, so first + i stays in range.
    mix.ensure(first + count);

    Rng rng(in.seed);
    const int voices = std::max(1, l.voices);
    std::vector<double> phase(voices), ratio(voices);
    for (int v = 0; v < voices; ++v) {
        // Unison voices start at random points of their cycle so that they do not all peak
        // together at the start. A single voice starts at 0.
        phase[v] = voices > 1 ? (rng.nextBits() >> 8) / 16777216.0 : 0.0;
        // Spreads the voices evenly around the pitch: detune 20 with three voices gives -10, 0 and
        // 10 cents. The test also avoids dividing by voices - 1 = 0.
        const double cents = voices > 1 ? l.detune * (double(v) / (voices - 1) - 0.5) : 0.0;
        ratio[v] = std::pow(2.0, cents / 1200.0);
    }
    double modPhase = 0.0;
    double pink0 = 0, pink1 = 0, pink2 = 0, brown = 0;
    Svf lowpass, highpass, bandpass;
    // Equal-power panning. The centre is 45 degrees, where cosine and sine times the root of 2 are
    // both 1; hard left gives about 1.41 and 0.
    const double panAngle = (std::clamp(l.pan, -1.0, 1.0) + 1.0) * kPi / 4.0;
    const double gainL = mix.channels == 2 ? std::cos(panAngle) * std::sqrt(2.0) : 1.0;
    const double gainR = std::sin(panAngle) * std::sqrt(2.0);
    // Detuned voices add up in power rather than amplitude, so four of them are scaled by 0.5.
    const double voiceGain = 1.0 / std::sqrt(double(voices));
    // Undoes the loss of the tanh below, so an input of 1 still comes out as 1 at any drive.
    const double driveNorm = l.drive > 0 ? 1.0 / std::tanh(l.drive) : 1.0;
    // Only keeps the division for p away from 0; the envelope gets the real hold.
    const double hold = std::max(in.hold, 1e-6);

    for (size_t i = 0; i < count; ++i) {
        const double t = double(i) / rate;
        const double env = envelopeAt(l, in.hold, t);
        // Runs from 0 to 1 over the hold and stays at 1 in the release, so ramps rest at their end
        // value while the sound fades.
        const double p = std::min(1.0, t / hold);
        double f = (l.linearSweep ? l.freq.at(p) : l.freq.atExp(p)) * in.pitchMul;
        // A depth of 1 semitone multiplies the frequency by at most 2^(1/12), about 1.06.
        if (l.vibDepth != 0.0) f *= std::exp2(l.vibDepth * std::sin(kTwoPi * l.vibRate * t) / 12.0);
        f = std::max(f, 0.0);

        double y = 0.0;
        if (l.wave == Wave::Noise) {
            // One draw per sample whatever voices says; the noise path skips the voice loop and
            // its gain.
            double w = rng.next();
            switch (l.noise) {
            case NoiseColor::White: y = w; break;
            // Three smoothed copies of the noise with different speeds, plus a little of the raw
            // noise, add up to roughly the slope of pink noise.
            case NoiseColor::Pink:
                pink0 = 0.99765 * pink0 + w * 0.0990460;
                pink1 = 0.96300 * pink1 + w * 0.2965164;
                pink2 = 0.57000 * pink2 + w * 1.0526913;
                y = (pink0 + pink1 + pink2 + w * 0.1848) * 0.25;
                break;
            // A running sum of the noise; the division lets it leak so that it cannot drift away.
            case NoiseColor::Brown:
                brown = (brown + 0.02 * w) / 1.02;
                y = brown * 3.5;
                break;
            }
        } else {
            double mod = 0.0;
            // The modulator runs at fmRatio times the current pitch: ratio 2 on a 440 Hz note is
            // 880 Hz. Its phase is kept within one cycle.
            if (l.fmRatio > 0.0) {
                mod = l.fmIndex.at(p) * std::sin(kTwoPi * modPhase);
                modPhase += f * l.fmRatio / rate;
                modPhase -= std::floor(modPhase);
            }
            for (int v = 0; v < voices; ++v) {
                const double fv = f * ratio[v];
                // A step of half a cycle per sample is the highest pitch the rate can carry.
                const double dt = std::min(fv / rate, 0.5);
                double ph = phase[v];
                double s = 0.0;
                switch (l.wave) {
                case Wave::Sine: s = std::sin(kTwoPi * ph + mod); break;
                case Wave::Triangle: {
                    // mod is in radians while the phase counts cycles, hence the division.
                    double q = ph + mod / kTwoPi;
                    q -= std::floor(q);
                    // Peaks at 1 for q = 0.5 and falls to -1 at both ends. It has no jumps, so it
                    // needs no polyBlep.
                    s = 1.0 - 4.0 * std::fabs(q - 0.5);
                    break;
                }
                case Wave::Saw: s = 2.0 * ph - 1.0 - polyBlep(ph, dt); break;
                case Wave::Square: {
                    // Keeps the two edges of the square apart.
                    const double duty = std::clamp(l.duty, 0.05, 0.95);
                    s = ph < duty ? 1.0 : -1.0;
                    // The rise at phase 0 adds the correction and the fall at duty subtracts it. q
                    // is the phase counted from that fall, wrapped into 0..1.
                    s += polyBlep(ph, dt);
                    double q = ph - duty;
                    if (q < 0.0) q += 1.0;
                    s -= polyBlep(q, dt);
                    break;
                }
                case Wave::Noise: break;
                }
                y += s;
                ph += dt;
                phase[v] = ph - std::floor(ph);
            }
            y *= voiceGain;
        }

        double lp, bp, hp;
        // Each filter is switched by the start of its ramp, so one that starts at 0 stays off
        // throughout. The filters run in series, high pass first.
        if (l.highpass.from > 0.0) {
            highpass.run(y, l.highpass.atExp(p), 0.707, rate, lp, bp, hp);
            y = hp;
        }
        if (l.lowpass.from > 0.0) {
            lowpass.run(y, l.lowpass.atExp(p), l.q, rate, lp, bp, hp);
            y = lp;
        }
        if (l.bandpass.from > 0.0) {
            bandpass.run(y, l.bandpass.atExp(p), l.q, rate, lp, bp, hp);
            y = bp;
        }
        // Comes before the envelope, so the amount of distortion does not change as the sound
        // fades.
        if (l.drive > 0.0) y = std::tanh(l.drive * y) * driveNorm;

        const double out = y * env * l.amp * in.velocity;
        mix.left[first + i] += out * gainL;
        if (mix.channels == 2) mix.right[first + i] += out * gainR;
    }
}

// Makes one instance, or one per arp offset. Offsets 0,4,7 with step 0.08 start at 0, 0.08 and
// 0.16 s with pitches times 1, about 1.26 and about 1.5. Each copy keeps the full hold, so close
// steps overlap. The address of l is stored, so pass a layer of the recipe, not a copy.
void addLayerInstances(const Layer& l, double start, double hold, double pitchMul, double velocity,
                       uint32_t seed, std::vector<Instance>& out) {
    if (l.arp.empty()) {
        out.push_back({&l, start, hold, pitchMul, velocity, seed});
        return;
    }
    for (size_t i = 0; i < l.arp.size(); ++i) {
        out.push_back({&l, start + i * l.arpStep, hold, pitchMul * std::pow(2.0, l.arp[i] / 12.0), velocity,
                       mixSeed(seed, static_cast<uint32_t>(i))});
    }
}

// Turns the recipe into a flat list, free layers first, then the sequences. The counter goes up
// per layer use, so adding a layer or note changes the noise seeds of what follows it.
std::vector<Instance> expand(const Recipe& r) {
    std::vector<Instance> out;
    uint32_t counter = 0;
    for (const Layer& l : r.layers) {
        addLayerInstances(l, l.at, l.soundingTime(), 1.0, 1.0, mixSeed(l.seed, ++counter), out);
    }
    const double secPerBeat = 60.0 / r.tempo;
    for (const Sequence& seq : r.sequences) {
        const Instrument& inst = r.instruments.at(seq.instrument);
        double ownBeats = 0.0;
        for (const Step& s : seq.steps) ownBeats += s.beats;
        // Steps of 1, 0.5 and 0.5 beats repeat every 2 beats by default; a larger every leaves a
        // gap and a smaller one overlaps the repeats.
        const double every = seq.everyBeats > 0.0 ? seq.everyBeats : ownBeats;
        for (int rep = 0; rep < seq.times; ++rep) {
            double beat = seq.startBeat + rep * every;
            for (const Step& s : seq.steps) {
                for (double f : s.freqs) {
                    for (const Layer& l : inst.layers) {
                        // A dur of 0 or more wins over the note. Otherwise one beat at tempo 120
                        // and gate 0.9 holds for 0.5 * 0.9 = 0.45 s.
                        const double hold = l.dur >= 0.0 ? l.dur : s.beats * seq.gate * secPerBeat;
                        addLayerInstances(l, beat * secPerBeat + l.at, hold, l.fixedPitch ? 1.0 : f, s.velocity,
                                          mixSeed(l.seed, ++counter), out);
                    }
                }
                beat += s.beats;
            }
        }
    }
    return out;
}

// A small stereo room after the classic eight-comb, four-allpass design.
class Room {
public:
    Room(const Reverb& p, int rate, int channels) : m_channels(channels) {
        static const int combs[8] = {1116, 1188, 1277, 1356, 1422, 1491, 1557, 1617};
        static const int allpasses[4] = {556, 441, 341, 225};
        // The delays are counted in samples at 44100 Hz and scaled, so the room sounds the same
        // size at other rates.
        const double scale = rate / 44100.0;
        // Lies between 0.7 and 0.98, below 1, so the echoes die out.
        m_feedback = 0.7 + 0.28 * std::clamp(p.room, 0.0, 1.0);
        m_damp = 0.4 * std::clamp(p.damp, 0.0, 1.0);
        m_wet = 3.0 * p.mix;
        for (int c = 0; c < channels; ++c) {
            // The second channel's delays are slightly longer, so the two sides ring differently
            // and the room sounds wide.
            const int spread = c == 0 ? 0 : 23;
            for (int n : combs) m_comb[c].push_back({std::vector<double>(size_t((n + spread) * scale) + 1, 0.0)});
            for (int n : allpasses) m_all[c].push_back({std::vector<double>(size_t((n + spread) * scale) + 1, 0.0)});
        }
    }
    // Adds the room's answer to the dry signal in place (mono: left only).
    void process(std::vector<double>& left, std::vector<double>& right) {
        for (size_t i = 0; i < left.size(); ++i) {
            // Taken before the loop writes to left, so the right side does not hear the left
            // side's answer. The input is small because eight ringing combs are summed.
            const double input = (m_channels == 2 ? (left[i] + right[i]) * 0.5 : left[i]) * 0.015;
            for (int c = 0; c < m_channels; ++c) {
                double acc = 0.0;
                // The combs run side by side on the same input. The smoothing in store makes high
                // notes die sooner than low ones.
                for (auto& comb : m_comb[c]) {
                    double y = comb.buf[comb.pos];
                    comb.store = y * (1.0 - m_damp) + comb.store * m_damp;
                    comb.buf[comb.pos] = input + comb.store * m_feedback;
                    if (++comb.pos == comb.buf.size()) comb.pos = 0;
                    acc += y;
                }
                // The allpasses run one after another, each fed by the last, which thickens the
                // echoes.
                for (auto& ap : m_all[c]) {
                    double b = ap.buf[ap.pos];
                    double y = -acc + b;
                    ap.buf[ap.pos] = acc + b * 0.5;
                    if (++ap.pos == ap.buf.size()) ap.pos = 0;
                    acc = y;
                }
                (c == 0 ? left : right)[i] += acc * m_wet;
            }
        }
    }

private:
    struct Line {
        std::vector<double> buf;
        size_t pos = 0;
        double store = 0.0;
    };
    int m_channels;
    double m_feedback, m_damp, m_wet;
    std::vector<Line> m_comb[2], m_all[2];
};

// The line is a ring as long as the delay, so the slot at pos holds the value from one delay ago
// and is read before it is overwritten. With feedback 0.3 and mix 0.25 a click of 1 returns as
// 0.25, then 0.075, then 0.0225.
void applyEcho(const Echo& e, int rate, std::vector<double>& ch) {
    const size_t delay = std::max<size_t>(1, size_t(e.time * rate));
    std::vector<double> line(delay, 0.0);
    size_t pos = 0;
    for (double& x : ch) {
        const double delayed = line[pos];
        line[pos] = x + delayed * e.feedback;
        if (++pos == delay) pos = 0;
        x += delayed * e.mix;
    }
}

// Removes the small DC offset that coloured noise and asymmetric waves leave (about 10 Hz).
void blockDc(int rate, std::vector<double>& ch) {
    const double a = std::exp(-kTwoPi * 10.0 / rate);
    double x1 = 0.0, y1 = 0.0;
    for (double& x : ch) {
        const double y = x - x1 + a * y1;
        x1 = x;
        y1 = y;
        x = y;
    }
}

// The offset goes first so that echo and room do not carry it on. The echo comes before the room,
// so its repeats ring in the room too.
void applyRoom(const Recipe& r, Mix& mix) {
    blockDc(r.rate, mix.left);
    if (mix.channels == 2) blockDc(r.rate, mix.right);
    if (r.echo.time > 0.0) {
        applyEcho(r.echo, r.rate, mix.left);
        if (mix.channels == 2) applyEcho(r.echo, r.rate, mix.right);
    }
    if (r.reverb.mix > 0.0) {
        Room room(r.reverb, r.rate, mix.channels);
        room.process(mix.left, mix.right);
    }
}

// Estimates how long echo and room ring on. The echo part counts repeats until they are 60 dB
// down: time 0.2 with feedback 0.3 gives 0.2 * (1 + 5.74), about 1.35 s. The lower bound on the
// feedback keeps the logarithm defined.
double tailSeconds(const Recipe& r) {
    double tail = 0.0;
    if (r.echo.time > 0.0 && r.echo.mix > 0.0) {
        const double fb = std::max(r.echo.feedback, 0.05);
        tail += r.echo.time * (1.0 + std::log(0.001) / std::log(fb));
    }
    if (r.reverb.mix > 0.0) tail += 0.6 + 2.0 * r.reverb.room;
    return tail;
}

} // namespace

// The attack rises straight, while decay and release fall on a squared curve, fast at first. A
// stage of length 0 is skipped by its own test, so nothing is divided by 0.
double envelopeAt(const Layer& l, double hold, double t) {
    if (t < 0.0) return 0.0;
    auto held = [&](double tt) {
        if (tt < l.attack) return tt / l.attack;
        tt -= l.attack;
        if (tt < l.decay) {
            const double x = 1.0 - tt / l.decay;
            return l.sustain + (1.0 - l.sustain) * x * x;
        }
        return l.sustain;
    };
    if (t < hold) return held(t);
    const double tr = t - hold;
    if (l.release <= 0.0 || tr >= l.release) return 0.0;
    const double x = 1.0 - tr / l.release;
    // Fades from the level reached at the hold's end, not from the sustain. With attack 0.1 and
    // hold 0.05 it starts at 0.5, so a short note does not click.
    return held(hold) * x * x;
}

Audio render(const Recipe& r) {
    Mix mix{r.channels, {}, {}};
    std::vector<Instance> instances = expand(r);
    double end = 0.0;
    for (const auto& in : instances) end = std::max(end, in.end());
    // The extra frame keeps the buffers from being empty even when no instance sounds.
    mix.ensure(size_t(std::ceil(end * r.rate)) + 1);
    for (const auto& in : instances) renderInstance(in, r.rate, mix);

    size_t frames = 0;
    if (r.loopBeats > 0.0) {
        // Fold everything that rings past the loop's end back onto its start, then run the room
        // over two copies and keep the second: its state at the end matches its start.
        frames = size_t(std::llround(r.loopBeats * 60.0 / r.tempo * r.rate));
        for (int c = 0; c < r.channels; ++c) {
            std::vector<double>& ch = c == 0 ? mix.left : mix.right;
            std::vector<double> folded(frames, 0.0);
            // The remainder puts frame frames + 5 onto frame 5, and a tail longer than the loop
            // wraps several times.
            for (size_t i = 0; i < ch.size(); ++i) folded[i % frames] += ch[i];
            ch.assign(folded.begin(), folded.end());
            ch.insert(ch.end(), folded.begin(), folded.end());
        }
        applyRoom(r, mix);
        for (int c = 0; c < r.channels; ++c) {
            std::vector<double>& ch = c == 0 ? mix.left : mix.right;
            // Drops the first pass, in which echo and room started from silence.
            ch.erase(ch.begin(), ch.begin() + frames);
        }
    } else {
        // A given length is kept to the frame, cutting or padding the sound; otherwise the
        // estimated tail is added.
        frames = r.length >= 0.0 ? size_t(std::llround(r.length * r.rate))
                                 : size_t(std::ceil((end + tailSeconds(r)) * r.rate));
        frames = std::max<size_t>(frames, 1);
        // Has to come before applyRoom, which works in place and can ring only into frames that
        // already exist.
        mix.left.resize(frames, 0.0);
        if (r.channels == 2) mix.right.resize(frames, 0.0);
        applyRoom(r, mix);
    }

    double peak = 0.0;
    for (size_t i = 0; i < frames; ++i) {
        peak = std::max(peak, std::fabs(mix.left[i]));
        if (r.channels == 2) peak = std::max(peak, std::fabs(mix.right[i]));
    }
    // One gain for both channels keeps the stereo balance. A peakDb of -1 brings the loudest
    // sample to about 0.89; silence is left as it is.
    const double gain = peak > 0.0 ? std::pow(10.0, r.peakDb / 20.0) / peak : 1.0;

    if (r.loopBeats <= 0.0 && r.length < 0.0 && peak > 0.0) {
        // Drop the inaudible end (below -60 dB of the peak), keeping at least 10 ms.
        const double floor = peak * std::pow(10.0, -60.0 / 20.0);
        size_t last = frames;
        // In stereo both sides must be quiet before a frame goes. Loops and sounds of a given
        // length skip this, since their frame count is fixed.
        while (last > size_t(0.01 * r.rate) && std::fabs(mix.left[last - 1]) < floor &&
               (r.channels == 1 || std::fabs(mix.right[last - 1]) < floor))
            --last;
        frames = last;
    }

    Audio out;
    out.rate = r.rate;
    out.channels = r.channels;
    out.samples.resize(frames * r.channels);
    // A fade would put a dip at the loop's seam, so loops get none.
    const size_t fade = r.loopBeats > 0.0 ? 0 : std::min(frames, size_t(r.fadeOut * r.rate));
    for (size_t i = 0; i < frames; ++i) {
        double g = gain;
        // The factor starts at 1 and ends at 1 / fade on the last frame.
        if (fade && i >= frames - fade) g *= double(frames - i) / fade;
        out.samples[i * r.channels] = float(std::clamp(mix.left[i] * g, -1.0, 1.0));
        if (r.channels == 2) out.samples[i * 2 + 1] = float(std::clamp(mix.right[i] * g, -1.0, 1.0));
    }
    return out;
}

// The largest absolute sample over all channels together; 0 for an empty sound.
double peakOf(const Audio& a) {
    double p = 0.0;
    for (float s : a.samples) p = std::max(p, double(std::fabs(s)));
    return p;
}

// Averages over all interleaved samples, so stereo gives one figure for both sides. The empty case
// returns early to avoid 0 / 0.
double rmsOf(const Audio& a) {
    if (a.samples.empty()) return 0.0;
    double sum = 0.0;
    for (float s : a.samples) sum += double(s) * s;
    return std::sqrt(sum / a.samples.size());
}

} // namespace soundgen
