// soundgen: renders one sound recipe into a 16-bit PCM WAV file.
//
//   soundgen <recipe> <out.wav>     prints "SOUND: <out>: <seconds> s, peak <dB>, rms <dB>"
//
// Exit status 1 with a "SOUND: file:line: ..." message for a bad recipe, 2 for an I/O fault.
#include "SoundSynth.h"
#include "WavFile.h"

#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: soundgen <recipe> <out.wav>\n");
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "SOUND: %s: cannot open\n", argv[1]);
        return 2;
    }
    std::ostringstream text;
    text << in.rdbuf();
    soundgen::Recipe recipe;
    std::string error;
    if (!soundgen::parseRecipe(text.str(), argv[1], recipe, error)) {
        std::fprintf(stderr, "SOUND: %s\n", error.c_str());
        return 1;
    }
    soundgen::Audio audio = soundgen::render(recipe);
    if (!soundgen::writeWav(argv[2], audio)) {
        std::fprintf(stderr, "SOUND: %s: cannot write\n", argv[2]);
        return 2;
    }
    auto db = [](double v) { return v > 0 ? 20.0 * std::log10(v) : -999.0; };
    std::printf("SOUND: %s: %.3f s, peak %.1f dB, rms %.1f dB\n", argv[2], audio.seconds(),
                db(soundgen::peakOf(audio)), db(soundgen::rmsOf(audio)));
    return 0;
}
