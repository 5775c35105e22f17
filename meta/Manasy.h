// Manasy: the daily sign-in page and its rules. Once per local calendar day the player signs the next
// day of a seven-day ladder of masonry (5, 12, 20, 32, 50, 72, 100); after seven days every further
// day pays 100. A clock turned back never pays a date twice and keeps the ladder.
#pragma once

#include "engine/core/Layer.h"

#include <array>
#include <cstdint>

class QZMenu;

class Manasy : public eng::Layer {
public:
    static constexpr int dayCount = 7;
    static constexpr std::array<int, dayCount> rewards{5, 12, 20, 32, 50, 72, 100};
    static constexpr int pageZ = 64;
    static constexpr int dayTagBase = 0x28A0;  // tile j (0..6) is tag dayTagBase + j on the panel

    // ---- rules (on the save data) --------------------------------------------------------------------
    // Whether a sign-in is due at `now` (seconds since 1970). Never signed: yes. A last sign-in on
    // an earlier local calendar date (year and day of the year): yes. When the last sign-in lies
    // after now (the clock was turned back): no, until the clock reaches a date after it; the stored
    // time and the ladder's count stay, so turning the clock back and forth never pays twice.
    static bool canSign(int64_t now);
    // Masonry the next sign-in pays with `count` days signed: the ladder, then 100 every day.
    static int rewardFor(int count);
    // Signs today if due: last time := now, count += 1, masonry += reward, a save. Returns the
    // masonry paid, 0 when no sign-in was due.
    static int signIn(int64_t now);
    // Whether two times fall on the same local calendar date.
    static bool sameLocalDate(int64_t a, int64_t b);

    // ---- page ---------------------------------------------------------------------------------------
    // Builds the page and adds it to parent at z 64. Returns it (owned by parent), or null.
    static Manasy* showthis(eng::Node* parent);
    static Manasy* create();
    bool init() override;

    // Parts, for tests.
    eng::Layer* panel = nullptr;
    QZMenu* closeMenu = nullptr;
    QZMenu* todayMenu = nullptr;  // the button to sign with, when a sign-in is due
    int todayIndex = -1;          // its tile (0..6)

protected:
    Manasy() = default;
    ~Manasy() override;

private:
    void addDay(int j, int count, bool allowed);
    void pressSign(QZMenu* button);
    void pressClose();
    bool m_closing = false;
};
