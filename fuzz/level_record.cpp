// The level file: records of 5216 bytes read from any bytes, then written back; what was read
// must write and read again to the same bytes.
#include "board/nodefile.h"
#include "board/nodegame.h"

#include "FuzzCheck.h"

#include <cstdint>
#include <memory>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static std::unique_ptr<nodegame[]> levels(new nodegame[nodefile::levelCount]);
    static std::unique_ptr<nodegame[]> again(new nodegame[nodefile::levelCount]);
    const auto quiet = [](const std::string&) {};
    const int n = nodefile::load(data, size, levels.get(), "fuzz.dat", quiet);
    FUZZ_CHECK(n >= 0 && n <= nodefile::levelCount);
    const std::vector<uint8_t> bytes = nodefile::save(levels.get());
    nodefile::load(bytes.data(), bytes.size(), again.get(), "again.dat", quiet);
    FUZZ_CHECK(nodefile::save(again.get()) == bytes);
    return 0;
}
