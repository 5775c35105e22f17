// Renders a sound recipe into sample frames: oscillators, noise, envelopes, filters, room.
#pragma once

#include "SoundRecipe.h"

#include <vector>

namespace soundgen {

// Rendered audio: `channels` interleaved floats per frame, nominally within [-1, 1].
struct Audio {
    int rate = 44100;
    int channels = 1;
    std::vector<float> samples;
    size_t frames() const { return channels ? samples.size() / channels : 0; }
    double seconds() const { return rate ? double(frames()) / rate : 0.0; }
};

// Renders the recipe. Same recipe, same samples (no clock, no global random state).
// A recipe with `loopBeats` gives exactly that many beats, its tails wrapped round to the start.
Audio render(const Recipe& recipe);

// The envelope level of a layer at time t (seconds since it started), for a sounding time `hold`.
double envelopeAt(const Layer& layer, double hold, double t);

// Loudness measures used by the build's checks and the tests.
double peakOf(const Audio& audio);
double rmsOf(const Audio& audio);

} // namespace soundgen
