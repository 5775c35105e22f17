// Loudness (K-weighting, 400 ms blocks, gating), low-frequency share and spectral centre; the role table.
#include "SoundMeasure.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdio>
#include <vector>

namespace soundgen {

namespace {

constexpr double kPi = 3.14159265358979323846;

// A biquad in direct form I.
struct Biquad {
    double b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
    double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    double step(double x) {
        const double y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
        return y;
    }
};

// The two stages of the K-weighting for sample rate fs: a high shelf of about +4 dB above 1.7 kHz
// (the head) and a high pass at 38 Hz.
Biquad kShelf(double fs) {
    const double G = 3.999843853973347, f0 = 1681.974450955533, Q = 0.7071752369554196;
    const double K = std::tan(kPi * f0 / fs), Vh = std::pow(10.0, G / 20.0), Vb = std::pow(Vh, 0.4996667741545416);
    const double a0 = 1.0 + K / Q + K * K;
    Biquad f;
    f.b0 = (Vh + Vb * K / Q + K * K) / a0;
    f.b1 = 2.0 * (K * K - Vh) / a0;
    f.b2 = (Vh - Vb * K / Q + K * K) / a0;
    f.a1 = 2.0 * (K * K - 1.0) / a0;
    f.a2 = (1.0 - K / Q + K * K) / a0;
    return f;
}

Biquad kHighPass(double fs) {
    const double f0 = 38.13547087602444, Q = 0.5003270373238773;
    const double K = std::tan(kPi * f0 / fs);
    const double a0 = 1.0 + K / Q + K * K;
    Biquad f;
    f.b0 = 1.0;
    f.b1 = -2.0;
    f.b2 = 1.0;
    f.a1 = 2.0 * (K * K - 1.0) / a0;
    f.a2 = (1.0 - K / Q + K * K) / a0;
    return f;
}

Biquad lowPass(double fs, double f0) {
    const double Q = 0.7071067811865476, w = 2.0 * kPi * f0 / fs, alpha = std::sin(w) / (2.0 * Q), c = std::cos(w);
    const double a0 = 1.0 + alpha;
    Biquad f;
    f.b0 = (1.0 - c) / 2.0 / a0;
    f.b1 = (1.0 - c) / a0;
    f.b2 = (1.0 - c) / 2.0 / a0;
    f.a1 = -2.0 * c / a0;
    f.a2 = (1.0 - alpha) / a0;
    return f;
}

double lufs(double meanSquare) { return meanSquare > 0.0 ? -0.691 + 10.0 * std::log10(meanSquare) : -120.0; }

void fft(std::vector<std::complex<double>>& a) {
    const size_t n = a.size();
    for (size_t i = 1, j = 0; i < n; ++i) {
        size_t bit = n >> 1;
        for (; j & bit; bit >>= 1) j ^= bit;
        j ^= bit;
        if (i < j) std::swap(a[i], a[j]);
    }
    for (size_t len = 2; len <= n; len <<= 1) {
        const std::complex<double> w = std::polar(1.0, -2.0 * kPi / double(len));
        for (size_t i = 0; i < n; i += len) {
            std::complex<double> u(1.0, 0.0);
            for (size_t k = 0; k < len / 2; ++k) {
                const std::complex<double> t = a[i + k + len / 2] * u;
                a[i + k + len / 2] = a[i + k] - t;
                a[i + k] += t;
                u *= w;
            }
        }
    }
}

const RoleLevel kRoles[] = {
    // name          loudness integrated lowShare centroid
    {"soft", -28.0, false, 0.35, 6000.0},        // what repeats many times a second: landings, the clock tick
    {"ui", -24.0, false, 0.35, 6000.0},          // button presses and chain steps
    {"board", -17.0, false, 0.35, 6000.0},       // what happens on the board: clears, ice, spiders, goals
    {"blast", -15.0, false, 0.35, 6000.0},       // boosters and special-piece blasts: the loudest effects
    {"jingle-win", -14.0, false, 0.35, 6000.0},  // the win fanfare and its stars
    {"jingle", -15.0, false, 0.35, 6000.0},      // bonus time, out of moves
    {"jingle-fail", -17.0, false, 0.35, 6000.0}, // a lost level: under the win, sorry rather than loud
    {"music", -26.0, true, 0.40, 6000.0},        // the background music, far under the effects
};

} // namespace

Measures measure(const Audio& a) {
    Measures m;
    const size_t frames = a.frames();
    const int ch = std::max(1, a.channels);
    if (frames == 0) return m;
    const double fs = a.rate;

    // K-weighted squares per channel, summed over channels (both weighted 1).
    std::vector<double> kw(frames, 0.0), mono(frames, 0.0);
    for (int c = 0; c < ch; ++c) {
        Biquad s = kShelf(fs), h = kHighPass(fs);
        for (size_t i = 0; i < frames; ++i) {
            const double x = a.samples[i * ch + c];
            const double y = h.step(s.step(x));
            kw[i] += y * y;
            mono[i] += x / ch;
        }
    }
    // 400 ms blocks every 100 ms; a sound shorter than a block is one block padded with silence.
    const size_t block = size_t(std::llround(0.4 * fs)), hop = size_t(std::llround(0.1 * fs));
    std::vector<double> prefix(frames + 1, 0.0);
    for (size_t i = 0; i < frames; ++i) prefix[i + 1] = prefix[i] + kw[i];
    std::vector<double> blocks;
    for (size_t start = 0;; start += hop) {
        const size_t end = std::min(frames, start + block);
        blocks.push_back((prefix[end] - prefix[std::min(start, frames)]) / double(block));
        if (start + block >= frames) break;
    }
    for (double b : blocks) m.momentaryMax = std::max(m.momentaryMax, lufs(b));
    // gating: absolute at -70 LUFS, then relative at 10 LU under the mean of what passed
    double sum = 0.0;
    int n = 0;
    for (double b : blocks)
        if (lufs(b) > -70.0) sum += b, ++n;
    if (n > 0) {
        const double gate = lufs(sum / n) - 10.0;
        double s2 = 0.0;
        int n2 = 0;
        for (double b : blocks)
            if (lufs(b) > -70.0 && lufs(b) > gate) s2 += b, ++n2;
        if (n2 > 0) m.integrated = lufs(s2 / n2);
    }

    // energy below 150 Hz
    Biquad lp1 = lowPass(fs, 150.0), lp2 = lowPass(fs, 150.0);
    double total = 0.0, low = 0.0;
    for (size_t i = 0; i < frames; ++i) {
        const double y = lp2.step(lp1.step(mono[i]));
        total += mono[i] * mono[i];
        low += y * y;
    }
    m.lowShare = total > 0.0 ? std::min(1.0, low / total) : 0.0;

    // spectral centre: Hann-windowed 2048-point frames, half overlapping, power summed
    const size_t N = 2048;
    std::vector<double> power(N / 2 + 1, 0.0);
    std::vector<std::complex<double>> buf(N);
    for (size_t start = 0; start < frames; start += N / 2) {
        for (size_t k = 0; k < N; ++k) {
            const double x = start + k < frames ? mono[start + k] : 0.0;
            buf[k] = x * (0.5 - 0.5 * std::cos(2.0 * kPi * double(k) / double(N)));
        }
        fft(buf);
        for (size_t k = 0; k <= N / 2; ++k) power[k] += std::norm(buf[k]);
        if (start + N >= frames) break;
    }
    double pw = 0.0, fw = 0.0;
    for (size_t k = 0; k <= N / 2; ++k) {
        pw += power[k];
        fw += power[k] * (double(k) * fs / double(N));
    }
    m.centroidHz = pw > 0.0 ? fw / pw : 0.0;

    double peak = 0.0;
    for (float s : a.samples) peak = std::max(peak, double(std::fabs(s)));
    m.peakDb = peak > 0.0 ? 20.0 * std::log10(peak) : -120.0;
    return m;
}

const RoleLevel* findRole(const std::string& name) {
    for (const RoleLevel& r : kRoles)
        if (name == r.name) return &r;
    return nullptr;
}

double roleLoudness(const RoleLevel& role, const Measures& m) { return role.integrated ? m.integrated : m.momentaryMax; }

std::string checkRole(const RoleLevel& role, const Measures& m, double tolerance) {
    char buf[200];
    std::string out;
    const double l = roleLoudness(role, m);
    if (std::fabs(l - role.loudness) > tolerance) {
        std::snprintf(buf, sizeof buf, "loudness %.1f LUFS, the role \"%s\" wants %.1f +- %.1f", l, role.name,
                      role.loudness, tolerance);
        out += buf;
    }
    if (m.lowShare > role.maxLowShare) {
        std::snprintf(buf, sizeof buf, "%s%.0f %% of the energy below 150 Hz (at most %.0f %%: a phone speaker loses it)",
                      out.empty() ? "" : "; ", 100.0 * m.lowShare, 100.0 * role.maxLowShare);
        out += buf;
    }
    if (m.centroidHz > role.maxCentroidHz) {
        std::snprintf(buf, sizeof buf, "%sspectral centre %.0f Hz (at most %.0f Hz: harsh)", out.empty() ? "" : "; ",
                      m.centroidHz, role.maxCentroidHz);
        out += buf;
    }
    return out;
}

double levelToRole(Audio& audio, const RoleLevel& role) {
    const Measures m = measure(audio);
    const double l = roleLoudness(role, m);
    if (l <= -119.0) return 1.0;
    double gain = std::pow(10.0, (role.loudness - l) / 20.0);
    const double peak = std::pow(10.0, m.peakDb / 20.0);
    const double ceiling = std::pow(10.0, -1.0 / 20.0);
    if (peak * gain > ceiling) gain = ceiling / peak;
    for (float& s : audio.samples) s = float(std::clamp(double(s) * gain, -1.0, 1.0));
    return gain;
}

} // namespace soundgen
