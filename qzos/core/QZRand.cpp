// The framework's pseudo-random generator.
#include "qzos/core/QZRand.h"

#include "qzos/core/QZPlatform.h"
#include "qzos/core/QZText.h"
#include "qzos/core/QZTime.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

namespace {

// The state of 4.3BSD random() at start: the table that seeding with 1 and 310 discarded draws gives.
constexpr uint32_t kInitialTable[QZRand::kDegree] = {
    0x9a319039, 0x32d9c024, 0x9b663182, 0x5da1f342, 0xde3b81e0, 0xdf0a6fb5, 0xf103bc02, 0x48f340fb,
    0x7449e56b, 0xbeb1dbb0, 0xab5c5918, 0x946554fd, 0x8c2e680f, 0xeb3d799f, 0xb11ee0b7, 0x2d436b86,
    0xda672e2a, 0x1588ca88, 0xe369735d, 0x904f35f7, 0xd7158fd6, 0x6fa6f051, 0x616e6b96, 0xac94efdc,
    0x36413f93, 0xc622c298, 0xf5a42ab8, 0x8a88d77b, 0xf5ad9d0e, 0x8999220b, 0x27fb47b9,
};

// Bounds of a float range scaled to thousandths, as a 32-bit integer (saturating, never undefined).
int32_t thousandths(float v)
{
    // The added half makes up for floats just below their decimal value: 0.7f is about 0.69999999,
    // which gives 700 here, where truncation alone would give 699.
    double x = std::trunc(static_cast<double>(v) * 1000.0 + 0.5);
    // The negated comparison also catches NaN, which becomes INT32_MIN; casting NaN or an
    // out-of-range double to an integer is undefined.
    if (!(x > -2147483648.0))
        return INT32_MIN;
    if (x > 2147483647.0)
        return INT32_MAX;
    return static_cast<int32_t>(x);
}

// Built at first use, so calls made while other files' static objects are being initialised
// already find a complete generator.
QZRand& shared()
{
    static QZRand instance;
    return instance;
}

} // namespace

QZRand::QZRand()
{
    // The table has to be in place before saveStatus takes its snapshot, which lets restoreStatus
    // work on a new generator.
    std::memcpy(m_state, kInitialTable, sizeof m_state);
    saveStatus();
}

// With m_saved empty, restoreStatus on a copy is refused by setStatus's size check until
// saveStatus has been called on it.
QZRand::QZRand(const QZRand& other)
    : m_saved()
    , m_front(other.m_front)
    , m_rear(other.m_rear)
{
    std::memcpy(m_state, other.m_state, sizeof m_state);
}

QZRand& QZRand::operator=(const QZRand& other)
{
    if (this != &other) {
        std::memcpy(m_state, other.m_state, sizeof m_state);
        m_front = other.m_front;
        m_rear = other.m_rear;
    }
    return *this;
}

void QZRand::seed(uint32_t s)
{
    // Seeds that differ in the top bit alone give the same sequence. For s = 1, word 0 is 1 and
    // word 1 is 1103515145 + 12345 = 1103527490; later words wrap in unsigned arithmetic.
    m_state[0] = s & 0x7FFFFFFFu;
    for (int i = 1; i < kDegree; ++i)
        m_state[i] = m_state[i - 1] * 1103515145u + 12345u;
    m_front = kSeparation;
    m_rear = 0;
}

void QZRand::seedNow()
{
    const double now = qz_timeNowSec();
    uint64_t bits = 0;
    std::memcpy(&bits, &now, sizeof bits);
    seed((static_cast<uint32_t>(bits) + static_cast<uint32_t>(bits >> 32)) & 0x7FFFFFFFu);
}

int32_t QZRand::rand()
{
    // The sum wraps modulo 2^32 and is stored back, so each draw changes one state word. The shift
    // drops the lowest bit and keeps the result non-negative as int32_t.
    m_state[m_front] += m_state[m_rear];
    const int32_t result = static_cast<int32_t>(m_state[m_front] >> 1);
    // Both positions move on by one per draw. Starting from 3 and 0, they stand at 30 and 27 after
    // 27 draws, and the next draw takes them to 0 and 28.
    if (++m_front >= kDegree) {
        m_front = 0;
        ++m_rear;
    } else if (++m_rear >= kDegree) {
        m_rear = 0;
    }
    return result;
}

int32_t QZRand::randInt(int32_t a, int32_t b)
{
    if (a > b)
        std::swap(a, b);
    const uint32_t r = static_cast<uint32_t>(rand());
    // Computed unsigned because b - a can overflow int32_t. For 1 to 6 the span is 6 and the
    // offset 0 to 5. The full int32_t range wraps to 0, which the next line must catch before it
    // divides.
    const uint32_t span = static_cast<uint32_t>(b) - static_cast<uint32_t>(a) + 1u;
    const uint32_t offset = span == 0 ? r : r % span;
    return static_cast<int32_t>(static_cast<uint32_t>(a) + offset);
}

float QZRand::randFloat(float a, float b)
{
    if (a > b)
        std::swap(a, b);
    const int32_t i = randInt(thousandths(a), thousandths(b));
    // Rounding the bounds to thousandths can step outside the range: a = 0.7004 becomes 700, that
    // is 0.7, and the clamp lifts it back to a.
    return std::clamp(static_cast<float>(i) / 1000.0f, a, b);
}

std::vector<uint8_t> QZRand::getStatus() const
{
    std::vector<uint8_t> out(kStatusSize);
    // At the start positions 3 and 0 this word is 196608. With the 31 state words of 4 bytes it
    // fills the 128 bytes.
    const uint32_t positions = static_cast<uint32_t>(m_front) * 65536u + static_cast<uint32_t>(m_rear);
    std::memcpy(out.data(), &positions, 4);
    std::memcpy(out.data() + 4, m_state, sizeof m_state);
    return out;
}

void QZRand::setStatus(const std::vector<uint8_t>& bytes)
{
    // Refused before anything is written, so the generator goes on with its current sequence.
    if (bytes.size() < kStatusSize) {
        qz_osLog(qz_utf8ToWchar("RAND: status of " + std::to_string(bytes.size()) +
                                " bytes ignored, a status has 128 bytes"));
        return;
    }
    uint32_t positions = 0;
    std::memcpy(&positions, bytes.data(), 4);
    std::memcpy(m_state, bytes.data() + 4, sizeof m_state);
    m_front = static_cast<int>(std::min<uint32_t>(positions >> 16, kDegree - 1));
    m_rear = static_cast<int>(std::min<uint32_t>(positions & 0xFFFFu, kDegree - 1));
}

void QZRand::saveStatus()
{
    m_saved = getStatus();
}

void QZRand::restoreStatus()
{
    setStatus(m_saved);
}

void QZRand::reset()
{
    std::memcpy(m_state, kInitialTable, sizeof m_state);
    m_front = kSeparation;
    m_rear = 0;
}

void qz_randSeed(uint32_t s)
{
    shared().seed(s);
}

void qz_randSeedNow()
{
    shared().seedNow();
}

int32_t qz_rand()
{
    return shared().rand();
}

int32_t qz_randInt(int32_t a, int32_t b)
{
    return shared().randInt(a, b);
}

float qz_randFloat(float a, float b)
{
    return shared().randFloat(a, b);
}

std::vector<uint8_t> qz_randGetStatus()
{
    return shared().getStatus();
}

void qz_randSetStatus(const std::vector<uint8_t>& bytes)
{
    shared().setStatus(bytes);
}

void qz_randReset()
{
    // The assignment operator copies state and positions but not m_saved, so a status saved in the
    // shared instance outlives the reset.
    shared() = QZRand();
}
