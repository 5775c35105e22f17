// nodefile: the level store, the 135 level records of "nodesave.dat" held for the whole process.
#pragma once

#include "board/nodegame.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class nodefile {
public:
    static constexpr int levelCount = 135;
    static constexpr std::size_t recordBytes = nodegame::byteSize;
    static constexpr std::size_t fileBytes = levelCount * recordBytes; // 704160
    static constexpr std::size_t spareBytes = 16;                      // the store's tail
    static constexpr std::size_t storeBytes = fileBytes + spareBytes;  // 704176

    using Source = std::function<std::vector<uint8_t>()>;
    using Log = std::function<void(const std::string&)>;

    // The 135 records, created on first use: cleared, filled from the level source, rsData() on
    // each. Callers index it with a level index already known to be 0..134.
    static nodegame* getInstance();
    // Frees the records and forgets the instance (the next getInstance() loads again).
    static void release();

    // Where the level bytes come from; `name` is used in messages. The default reads the file
    // named by the environment variable QZ_LEVEL_FILE, else "nodesave.dat" in the working
    // directory; the game points it at its resources.
    static void setSource(Source source, std::string name = "nodesave.dat");
    // Run once right after the store is created (the game registers release() with the timer's
    // exit list there).
    static void setOnCreate(std::function<void()> hook);
    // Receives the "LEVEL: ..." messages; the default writes them to standard error.
    static void setLog(Log log);

    // Fills `levels` (levelCount records, each already cleared) from the bytes of a level file.
    // Whole records only: a record the bytes do not fully cover stays cleared with its own index
    // in leveId; bytes past the store (704176) are ignored. A size other than 704160 or 704176
    // is reported through `log`. Returns the number of records loaded.
    static int load(const uint8_t* data, std::size_t size, nodegame* levels, const std::string& name, const Log& log);
    // The level file form of `levels` (levelCount records): exactly fileBytes bytes.
    static std::vector<uint8_t> save(const nodegame* levels);

    // Reads a whole file; empty when missing or unreadable.
    static std::vector<uint8_t> readFile(const std::string& path);
};
