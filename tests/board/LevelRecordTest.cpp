// The level record's byte layout, its bulk operations, and the level store's loading rules.
#include "board/NodeBinding.h"
#include "board/nodefile.h"
#include "board/nodegame.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// Stores v with its lowest byte first, whatever the host's byte order: 0x210 at 4996 gives the
// bytes 10 02 00 00 (hex). The caller keeps at + 4 within the vector, because operator[] does not
// check.
void put32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

// The top byte is widened to unsigned before its shift; as a plain int, a byte of 0x80 or more
// would be shifted into the sign bit.
uint32_t get32(const std::vector<uint8_t>& b, size_t at) {
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<uint32_t>(b[at + 3]) << 24;
}

// One record written by hand at the documented offsets.
std::vector<uint8_t> handRecord(int leveId) {
    // The sizes add up as 9 rows of 560 bytes (5040), 32 tag numbers of 4 bytes (up to 5168), 32
    // one-byte flags (up to 5200), the level index and 12 reserved bytes.
    std::vector<uint8_t> b(5216, 0);
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 7; ++x) {
            // A row is 7 cells of 80 bytes, and row 0 comes first. Cell (6,8) is thus at 8 * 560 +
            // 6 * 80 = 4960, the base of the literal offsets below. Within a cell the layers are
            // 16 bytes apart: back 0, ice 16, saga 32, rails 48.
            size_t cell = y * 560 + x * 80;
            put32(b, cell + 0, 9);      // back: playable
            put32(b, cell + 32, 256);   // saga: random colour
            // The position words must hold the cell's own x and y, since toBytes writes true
            // positions and the tests compare its output with these bytes.
            put32(b, cell + 64, x);
            put32(b, cell + 68, y);
        }
    put32(b, 4960 + 16, 8);             // (6,8) ice, thickness 2
    put32(b, 4960 + 20, 2);
    put32(b, 4992, 3);                  // (6,8) saga kind at 4992: red ...
    put32(b, 4996, 0x210);              // ... row prop, roped
    put32(b, 4960 + 48, 13);            // (6,8) rails top and left
    put32(b, 4960 + 52, 0xA0);
    put32(b, 72, 0xDEADBEEF);           // (0,0) reserved word: kept
    put32(b, 5040, 25);                 // moves
    put32(b, 5040 + 4 * 16, 7);         // rope number
    put32(b, 5040 + 4 * 27, 0xFFFFFFFF); // bomb-magenta: -1 (signed)
    put32(b, 5152, 0x01020304);         // reserved tag 28
    b[5168 + 1] = 1;                    // yellow in play
    b[5168 + 3] = 1;
    // Using 2 instead of 1 shows that the flag byte is kept as it is: a loader that reduced it to
    // 0 or 1 would fail both the tagOpen[11] check and the byte comparison.
    b[5168 + 11] = 2;                   // any non-zero byte is on
    b[5196] = 0x55;                     // reserved flag 28
    put32(b, 5200, static_cast<uint32_t>(leveId));
    b[5215] = 0x77;
    return b;
}

} // namespace

TEST(LevelRecord, FieldsSitAtTheirFileOffsets) {
    std::vector<uint8_t> bytes = handRecord(42);
    auto rec = std::make_unique<nodegame>();
    rec->fromBytes(bytes.data());

    const nodedata& top = rec->board[8][6];
    EXPECT_EQ(top.saga.kind, 3);
    EXPECT_EQ(top.saga.bits, 0x210u);
    EXPECT_TRUE(top.saga.isRope());
    EXPECT_EQ(top.ices.kind, 8);
    EXPECT_EQ(top.ices.bits, 2u);
    // Each rail edge is one bit: 0xA0 is 0x80 for the top plus 0x20 for the left, so the bottom
    // test must be false.
    EXPECT_TRUE(top.rail.isRailT() && top.rail.isRailL() && !top.rail.isRailB());
    EXPECT_EQ(top.pos, __vesk__::hPos(6, 8));
    EXPECT_EQ(rec->board[0][0].back.kind, 9);
    EXPECT_EQ(rec->board[3][2].pos, __vesk__::hPos(2, 3));
    EXPECT_EQ(rec->tagNum[0], 25);
    EXPECT_EQ(rec->tagNum[16], 7);
    EXPECT_EQ(rec->tagNum[27], -1);
    EXPECT_EQ(rec->tagOpen[1], 1);
    EXPECT_EQ(rec->tagOpen[2], 0);
    EXPECT_EQ(rec->tagOpen[11], 2);
    EXPECT_EQ(rec->leveId, 42);

    // Written back, the bytes are the same.
    std::vector<uint8_t> out(5216, 0xCC);
    // The buffer starts as 0xCC, so a byte that toBytes failed to write would differ from the
    // hand-made record, even where the record holds zero.
    rec->toBytes(out.data());
    EXPECT_EQ(out, bytes);
}

// Loads two records that differ just in the node words and positions, then expects the same result
// from both. This is what lets a record be read from a file whose pointer words hold leftovers.
TEST(LevelRecord, RunTimeWordsOfTheFileAreIgnored) {
    std::vector<uint8_t> clean = handRecord(3);
    std::vector<uint8_t> dirty = clean;
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 7; ++x) {
            size_t cell = y * 560 + x * 80;
            for (int layer = 0; layer < 4; ++layer) {
                // Kind and bits fill the first 8 bytes of a layer, and the node words are the 8
                // bytes after them. For the saga layer of cell (0,0) that means offsets 40 and 44.
                put32(dirty, cell + 16 * layer + 8, 0x12345678); // node pointers
                put32(dirty, cell + 16 * layer + 12, 0x9ABCDEF0);
            }
            put32(dirty, cell + 64, 99); // wrong positions
            put32(dirty, cell + 68, static_cast<uint32_t>(-5));
        }
    auto a = std::make_unique<nodegame>();
    auto b = std::make_unique<nodegame>();
    a->fromBytes(clean.data());
    b->fromBytes(dirty.data());
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 7; ++x) {
            const nodedata& c = b->board[y][x];
            EXPECT_EQ(c.pos, __vesk__::hPos(x, y));
            EXPECT_EQ(c.back.node, nullptr);
            EXPECT_EQ(c.saga.node, nullptr);
        }
    std::vector<uint8_t> outA(5216), outB(5216);
    a->toBytes(outA.data());
    b->toBytes(outB.data());
    EXPECT_EQ(outA, outB);
    EXPECT_EQ(outB, clean); // node words are written as zero, positions as their true value
}

namespace {
// Static storage lets the detach lambda record nodes without capturing anything. The list is not
// cleared by the test, so it holds the nodes of all calls made while that binding was installed.
struct Detached {
    static std::vector<const nodenode*> seen;
};
std::vector<const nodenode*> Detached::seen;
} // namespace

TEST(LevelRecord, BulkOperationsKeepOrClearWhatTheySay) {
    auto rec = std::make_unique<nodegame>();
    std::vector<uint8_t> bytes = handRecord(0);
    rec->fromBytes(bytes.data());
    // These are made-up addresses used as marks. The test compares their values and never follows
    // them, so nothing reached from here may dereference a node.
    nodenode* n1 = reinterpret_cast<nodenode*>(0x1000);
    nodenode* n2 = reinterpret_cast<nodenode*>(0x2000);
    rec->board[8][6].saga.node = n1;
    rec->board[0][3].back.node = n2;
    // The position is spoiled on purpose, so that the check after rsFree proves it puts positions
    // right as well as dropping nodes.
    rec->board[5][5].pos = {0, 0};

    NodeBinding b;
    b.detach = [](nodenode* n) { Detached::seen.push_back(n); };
    NodeBinding::install(b);
    rec->rsFree();
    // The binding is shared by the whole program, so it is replaced with a default one as soon as
    // rsFree is done; otherwise later tests would keep adding to the list.
    NodeBinding::install(NodeBinding{});
    EXPECT_EQ(Detached::seen, (std::vector<const nodenode*>{n2, n1})); // bottom row first
    EXPECT_EQ(rec->board[8][6].saga.node, nullptr);
    EXPECT_EQ(rec->board[5][5].pos, __vesk__::hPos(5, 5));
    rec->rsData();
    std::vector<uint8_t> out(5216);
    rec->toBytes(out.data());
    EXPECT_EQ(out, bytes); // rsFree then rsData: kinds and bits unchanged

    rec->board[2][2].ices.node = n1;
    // rsUion and rsData clear different things: the first resets kinds and bits, the second drops
    // node pointers. The pointer set on (2,2) must therefore outlive this call and go with the
    // next.
    rec->rsUion();
    EXPECT_EQ(rec->board[8][6].saga.kind, 0);
    EXPECT_EQ(rec->board[0][0].back.kind, 0);
    EXPECT_EQ(rec->board[2][2].ices.node, n1); // rsUion leaves node pointers alone
    EXPECT_EQ(rec->tagNum[0], 25);             // and the tags
    rec->rsData();
    EXPECT_EQ(rec->board[2][2].ices.node, nullptr);
}

namespace {

std::vector<uint8_t> handFile(size_t size) {
    std::vector<uint8_t> file(size, 0);
    // Copies whole records only, and at most 135 of them; what is left stays zero. A size of
    // 704159 is one byte short of the last record, so the loop stops after 134.
    for (int k = 0; k < 135 && (k + 1) * 5216 <= static_cast<int>(size); ++k) {
        std::vector<uint8_t> r = handRecord(k);
        // The move count marks which record was read: level k has 10 + k moves, so level 134 has
        // 144, and a loader that is off by one record shows at once.
        put32(r, 5040, 10 + k); // moves of level k
        std::memcpy(file.data() + k * 5216, r.data(), 5216);
    }
    return file;
}

// The store keeps one shared instance with its source and callbacks, so each test starts by
// releasing it and ends by removing its own hooks.
class LevelStore : public ::testing::Test {
protected:
    void SetUp() override {
        nodefile::release();
        nodefile::setLog([this](const std::string& line) { m_log.push_back(line); });
    }
    void TearDown() override {
        nodefile::release();
        nodefile::setSource(nullptr);
        nodefile::setOnCreate(nullptr);
        // The log callback holds this fixture's pointer and must be gone before the fixture is
        // destroyed.
        nodefile::setLog(nullptr);
    }
    nodegame* loadBytes(std::vector<uint8_t> bytes) {
        // The source captures its own copy of the bytes, so it stays valid after this call
        // returns. An instance must not exist yet, because getInstance would return that one and
        // not read the new source.
        nodefile::setSource([bytes] { return bytes; }, "test.dat");
        return nodefile::getInstance();
    }
    std::vector<std::string> m_log;
};

} // namespace

TEST_F(LevelStore, RecordKStartsAtOffsetKTimes5216) {
    std::vector<uint8_t> file = handFile(704160);
    EXPECT_EQ(get32(file, 134 * 5216 + 5040), 144u);
    EXPECT_EQ(134 * 5216, 698944);
    int created = 0;
    nodefile::setOnCreate([&] { ++created; });
    nodegame* levels = loadBytes(file);
    for (int k = 0; k < 135; ++k) {
        ASSERT_EQ(levels[k].tagNum[0], 10 + k) << k;
        ASSERT_EQ(levels[k].leveId, k);
        ASSERT_EQ(levels[k].board[8][6].saga.kind, 3);
    }
    EXPECT_EQ(nodefile::getInstance(), levels); // created once
    EXPECT_EQ(created, 1);
    EXPECT_TRUE(m_log.empty());
}

TEST_F(LevelStore, SixteenSpareBytesLoadTheSameLevels) {
    std::vector<uint8_t> file = handFile(704176);
    // The tail is filled with non-zero bytes right after the last record, whose final byte is
    // 0x77. Reading that byte back as reserved[11] shows that the tail did not shift or spoil
    // level 134.
    std::fill(file.end() - 16, file.end(), 0xAB);
    nodegame* levels = loadBytes(file);
    EXPECT_EQ(levels[134].tagNum[0], 144);
    EXPECT_EQ(levels[134].reserved[11], 0x77);
    EXPECT_TRUE(m_log.empty());
}

// The sizes sit around the accepted 704160 and 704176 bytes: 11132 holds two whole records and a
// part, 704159 loses the last level by one byte, and 704177 is one byte past the accepted tail.
TEST_F(LevelStore, WrongSizesAreReportedAndNeverOverrun) {
    struct Case {
        size_t size;
        int loaded;           // whole records that load
        const char* message;  // part of the logged line
    } cases[] = {
        {0, 0, "LEVEL: test.dat: missing or empty; every level is empty"},
        {100, 0, "LEVEL: test.dat: 100 bytes, want 704160 (135 levels of 5216 bytes); no level loaded"},
        {5216 * 2 + 700, 2, "levels 1 to 2 loaded, levels 3 to 135 are empty"},
        {704159, 134, "levels 1 to 134 loaded, level 135 is empty"},
        {704177, 135, "the bytes after level 135 are ignored"},
        {800000, 135, "704160"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        // Without the release, getInstance would hand back the levels of the previous size. The
        // log is emptied too, since exactly one line is expected for each size.
        nodefile::release();
        m_log.clear();
        nodegame* levels = loadBytes(handFile(c.size));
        ASSERT_EQ(m_log.size(), 1u);
        EXPECT_NE(m_log[0].find(c.message), std::string::npos) << m_log[0];
        for (int k = 0; k < 135; ++k) {
            if (k < c.loaded) {
                ASSERT_EQ(levels[k].tagNum[0], 10 + k);
            } else {
                // Not covered, or covered only in part: an empty board of its own index.
                ASSERT_EQ(levels[k].tagNum[0], 0) << k;
                ASSERT_EQ(levels[k].board[0][0].back.kind, 0) << k;
                ASSERT_EQ(levels[k].board[8][6].saga.kind, 0) << k;
                ASSERT_EQ(levels[k].leveId, k);
                ASSERT_EQ(levels[k].board[4][3].pos, __vesk__::hPos(3, 4));
            }
        }
    }
}

TEST_F(LevelStore, SaveWritesTheFileForm) {
    std::vector<uint8_t> file = handFile(704160);
    nodegame* levels = loadBytes(file);
    // Saving yields the file's bytes again, reserved words and odd flag values included, so a load
    // followed by a save loses nothing.
    EXPECT_EQ(nodefile::save(levels), file);
}
