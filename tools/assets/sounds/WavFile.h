// 16-bit PCM WAV files: writing rendered audio, reading it back for checks.
#pragma once

#include "SoundSynth.h"

#include <string>

namespace soundgen {

// Writes 16-bit little-endian PCM; samples are rounded to the nearest step. False on an I/O fault.
bool writeWav(const std::string& path, const Audio& audio);

// Reads a 16-bit PCM WAV written by writeWav (or any plain PCM16 file). False with `error` set if the
// file is missing, truncated or of another format.
bool readWav(const std::string& path, Audio& audio, std::string& error);

} // namespace soundgen
