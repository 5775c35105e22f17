// Loudness and spectrum measures of rendered sounds, and the level each kind of sound is made to.
// The build renders every recipe to its role's loudness and refuses a sound that misses it or puts
// its energy where a phone's speaker cannot play it; the tests measure the shipped files the same way.
#pragma once

#include "SoundSynth.h"

#include <string>

namespace soundgen {

struct Measures {
    double momentaryMax = -120.0;  // LUFS: the loudest 400 ms (short sounds padded with silence)
    double integrated = -120.0;    // LUFS: gated over the whole sound (-70 absolute, -10 relative)
    double lowShare = 0.0;         // share of the energy below 150 Hz (a phone speaker plays little of it)
    double centroidHz = 0.0;       // spectral centre of gravity of the whole sound
    double peakDb = -120.0;        // dBFS of the loudest sample
};

// K-weighted loudness as for broadcast metering, on any rate.
Measures measure(const Audio& audio);

// What a role asks of its sounds. `loudness` is the momentary maximum for effects and jingles, the
// integrated loudness for music (`integrated` set).
struct RoleLevel {
    const char* name;
    double loudness;      // LUFS
    bool integrated;
    double maxLowShare;   // 0..1
    double maxCentroidHz;
};

// The role table (README.md of assets/sounds explains it); nullptr for an unknown role.
const RoleLevel* findRole(const std::string& name);
// The loudness a role is measured by.
double roleLoudness(const RoleLevel& role, const Measures& m);
// How far a sound may miss its role's loudness, in LU (MP3 encoding moves it a little).
constexpr double kLoudnessTolerance = 1.0;
// Empty when the sound fits its role; otherwise what is wrong, for a message.
std::string checkRole(const RoleLevel& role, const Measures& m, double tolerance = kLoudnessTolerance);

// Scales the sound to its role's loudness, never above a peak of -1 dBFS. Returns the gain applied.
double levelToRole(Audio& audio, const RoleLevel& role);

} // namespace soundgen
