// nodecont: the running level's counters: goals per tag, score, stars, census, chain bonus.
#pragma once

#include "board/hArray.h"
#include "board/nodegame.h"
#include "board/nodetype.h"

#include <functional>
#include <vector>

class nodenode;

class nodecont {
public:
    static constexpr int bonusSize = 80;
    static constexpr int maxRcont = 75; // setRcont clamps both numbers to 0..75

    int tagCount[tags::slots] = {}; // items collected per tag; 0 and 28..31 stay 0
    int score = 0;
    int stars = 0;                  // 0..3
    int starScore[3] = {};          // thresholds for one, two and three stars
    nodetype countType;             // scratch copy of the item being counted
    std::vector<int> tagList;       // result buffer of cstype
    __vesk__::hArray<int, 9> typeCount; // board census: [0] colour pieces, [1] ice thickness,
                                        // [2] monsters, [3] block strength, [4] nets, [5] keys,
                                        // [6] locks, [7] spiders, [8] ropes
    float lenBonus[bonusSize] = {}; // score bonus by chain length
    float extBonus[bonusSize] = {}; // score bonus by extra pieces taken with the chain
    float bonusRate = 1.0f;         // multiplier on every removed item's points
    int lastCount = 0;              // the clamped numbers of the last setRcont
    int lastExtra = 0;

    // Fills the bonus tables; everything else starts at zero.
    nodecont();

    // The process-wide instance, created on first use. The creation hook (setOnCreate) is where
    // the game registers release() with the timer's exit list.
    static nodecont* getInstance();
    static void release();
    static void setOnCreate(std::function<void()> hook);
    // The timer's running angle, for the star count of a level without thresholds.
    static void setAngleSource(std::function<float()> source);

    // Zeroes the per-level counters: tagCount, score, stars and the thresholds.
    void clearLevel();
    // Star thresholds for a level (harder levels and more moves need more points).
    void setRgame(const nodegame& rec);
    // Prepares the scoring of one removal: chain length and extra pieces; (0, 0) ends it.
    void setRcont(int count, int extra);
    // Scores and counts one removed item shown by `node` (its live type), with its points label.
    void reset(nodenode* node);
    // Counts one item into tagCount (first match wins; a netted piece counts as a net only).
    void reset(const nodetype& type);
    // Scores one removed item of this type: points (base x bonusRate, truncated) go to `score`,
    // the item is counted and the stars are updated. Returns the points.
    int scoreItem(const nodetype& type);
    // Base points of one removed item before the chain bonus.
    static int basePoints(const nodetype& type);
    // The tags an item would count towards, rebuilt in tagList on every call.
    const std::vector<int>& cstype(const nodetype& type);
    // Stars from the score and the thresholds.
    void updateStars();
};
