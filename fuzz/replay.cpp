// Replay files: a replay that parses must write back as text that parses to the same replay.
#include "play/nodemove_replay.h"

#include "FuzzCheck.h"

#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    NodemoveReplay r, back;
    std::string error;
    if (!NodemoveReplay::parse(text, "fuzz.replay", r, error)) {
        FUZZ_CHECK(error.find("fuzz.replay") != std::string::npos);
        return 0;
    }
    for (const NodemoveReplay::Touch& t : r.touches) FUZZ_CHECK(t.frame <= NodemoveReplay::maxFrame);
    FUZZ_CHECK(NodemoveReplay::parse(r.format(), "again", back, error));
    FUZZ_CHECK(back.format() == r.format());
    return 0;
}
