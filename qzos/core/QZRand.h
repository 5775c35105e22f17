// The framework's pseudo-random generator: the additive feedback generator of 4.3BSD random() (type 3:
// 31 state words, separation 3) with its own seeding, ranges that include both ends, and a 128-byte
// status that can be read, saved, restored and copied to replay a sequence. One shared instance backs
// the qz_rand* functions.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class QZRand {
public:
    static constexpr int kDegree = 31;
    static constexpr int kSeparation = 3;
    static constexpr size_t kStatusSize = 128;

    // The 4.3BSD initial table, front index 3, rear index 0; that status is also the saved status.
    QZRand();
    // Copies the other generator's status; the saved status starts empty.
    QZRand(const QZRand& other);
    // Copies the other generator's status; this generator keeps its own saved status.
    QZRand& operator=(const QZRand& other);

    // State word 0 = s without its top bit, word i = word i-1 * 1103515145 + 12345 (mod 2^32).
    void seed(uint32_t s);
    // Seeds from the bit pattern of qz_timeNowSec(): its 32-bit halves added, top bit cleared.
    void seedNow();

    // Next value, 0 .. 2147483647.
    int32_t rand();
    // From min(a, b) to max(a, b), both included.
    int32_t randInt(int32_t a, int32_t b);
    // From min(a, b) to max(a, b), both included, in steps of 0.001.
    float randFloat(float a, float b);

    // The status block: word 0 = front index * 65536 + rear index, words 1..31 the state (native order).
    std::vector<uint8_t> getStatus() const;
    // Loads the first 128 bytes of `bytes`; a shorter buffer is refused with a log line. Positions out
    // of range are clamped to the 31 words.
    void setStatus(const std::vector<uint8_t>& bytes);
    void saveStatus();
    void restoreStatus();
    // Loads the status of a new generator; the saved status stays as it was.
    void reset();

private:
    uint32_t m_state[kDegree];
    std::vector<uint8_t> m_saved;
    int m_front = kSeparation;
    int m_rear = 0;
};

void qz_randSeed(uint32_t s);
void qz_randSeedNow();
int32_t qz_rand();
int32_t qz_randInt(int32_t a, int32_t b);
float qz_randFloat(float a, float b);
std::vector<uint8_t> qz_randGetStatus();
void qz_randSetStatus(const std::vector<uint8_t>& bytes);
// Assigns a new QZRand to the shared instance.
void qz_randReset();
