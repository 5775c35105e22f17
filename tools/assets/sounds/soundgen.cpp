// soundgen: renders one sound recipe into a 16-bit PCM WAV file, levelled to its role.
//
//   soundgen <recipe> <out.wav>     prints "SOUND: <out>: <seconds> s, peak <dB>, <loudness> LUFS ..."
//   soundgen --measure <in.wav>...  prints the measures of existing files
//
// Exit status 1 with a "SOUND: file:line: ..." message for a bad recipe or a sound that misses its
// role (too quiet or loud after levelling, its energy under a phone speaker's range, or harsh), 2 for
// an I/O fault.
#include "SoundMeasure.h"
#include "SoundSynth.h"
#include "WavFile.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

namespace {

void printMeasures(const char* name, const soundgen::Audio& audio, const soundgen::Measures& m) {
    std::printf("SOUND: %s: %.3f s, peak %.1f dB, momentary max %.1f LUFS, integrated %.1f LUFS, "
                "below 150 Hz %.0f %%, centre %.0f Hz\n",
                name, audio.seconds(), m.peakDb, m.momentaryMax, m.integrated, 100.0 * m.lowShare, m.centroidHz);
}

} // namespace

int main(int argc, char** argv) {
    if (argc >= 3 && std::strcmp(argv[1], "--measure") == 0) {
        int rc = 0;
        for (int i = 2; i < argc; ++i) {
            soundgen::Audio a;
            std::string error;
            if (!soundgen::readWav(argv[i], a, error)) {
                std::fprintf(stderr, "SOUND: %s: %s\n", argv[i], error.c_str());
                rc = 2;
                continue;
            }
            printMeasures(argv[i], a, soundgen::measure(a));
        }
        return rc;
    }
    if (argc != 3) {
        std::fprintf(stderr, "usage: soundgen <recipe> <out.wav> | soundgen --measure <in.wav>...\n");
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
    const soundgen::RoleLevel* role = nullptr;
    if (!recipe.role.empty()) {
        role = soundgen::findRole(recipe.role);
        if (!role) {
            std::fprintf(stderr, "SOUND: %s: unknown role \"%s\"\n", argv[1], recipe.role.c_str());
            return 1;
        }
    }
    soundgen::Audio audio = soundgen::render(recipe);
    if (role) soundgen::levelToRole(audio, *role);
    const soundgen::Measures m = soundgen::measure(audio);
    if (role) {
        // The build's check, a little tighter than the shipped files' (MP3 moves the level slightly).
        const std::string fault = soundgen::checkRole(*role, m, 0.5);
        if (!fault.empty()) {
            std::fprintf(stderr, "SOUND: %s: %s\n", argv[1], fault.c_str());
            return 1;
        }
    }
    if (!soundgen::writeWav(argv[2], audio)) {
        std::fprintf(stderr, "SOUND: %s: cannot write\n", argv[2]);
        return 2;
    }
    printMeasures(argv[2], audio, m);
    return 0;
}
