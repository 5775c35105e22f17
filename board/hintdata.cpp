// hintdata: the lesson table.
#include "board/hintdata.h"

namespace {

using __vesk__::hPos;

// One guided level's path lesson. The steps are kept in playing order, and within a step the cells
// are in the order the chain visits them.
struct Lesson {
    int leve;
    std::vector<std::vector<hPos>> steps;
};

// Built on the first call and shared afterwards. lessonKind and getHintPosByLeve both search it by
// level, so its rows need no particular order.
const std::vector<Lesson>& hintdata() {
    static const std::vector<Lesson> table = {
        {0, {{{2, 3}, {3, 4}, {4, 3}}, {{1, 3}, {2, 4}, {3, 3}, {4, 4}, {5, 3}}}},
        {2,
         {{{0, 5}, {1, 5}, {2, 5}, {3, 5}, {4, 5}},
          {{4, 3}, {3, 4}, {4, 5}},
          {{5, 4}, {5, 3}, {5, 2}, {5, 1}, {5, 0}},
          {{4, 1}, {4, 0}, {5, 0}}}},
        {4, {{{1, 4}, {2, 4}, {2, 5}, {3, 6}, {4, 5}}, {{4, 5}, {5, 4}, {4, 3}}}},
        {6,
         {{{2, 2}, {2, 3}, {2, 4}, {2, 5}, {2, 6}, {3, 6}, {4, 6}, {4, 5}, {4, 4}, {4, 3}, {4, 2}, {3, 2}}}},
        {8, {{{4, 5}, {5, 5}, {5, 4}, {5, 3}, {5, 2}}}},
        {12, {{{2, 5}, {3, 5}, {4, 5}}}},
        {14, {{{3, 5}, {3, 4}, {3, 3}}}},
        {17, {{{2, 0}, {3, 0}, {4, 0}}, {{4, 8}, {4, 7}, {4, 6}}}},
        {30, {{{1, 3}, {2, 3}, {3, 3}, {4, 3}, {5, 3}}}},
    };
    return table;
}

} // namespace

// Booster 0 is a valid answer, so callers must test for >= 0 rather than for non-zero.
int lessonBooster(int leve) {
    switch (leve) {
    case 11: return 0;
    case 33: return 1;
    case 49: return 2;
    case 22: return 3;
    case 47: return 4;
    default: return -1;
    }
}

// The first match wins: level 22 gives booster 3 and stops there, while level 0 gives -1 and is
// then found in the table as a path lesson.
LessonKind lessonKind(int leve) {
    if (leve == 5) return LessonKind::moves;
    if (lessonBooster(leve) >= 0) return LessonKind::booster;
    for (const Lesson& l : hintdata())
        if (l.leve == leve) return LessonKind::path;
    return LessonKind::none;
}

std::vector<std::vector<hPos>> getHintPosByLeve(int leve) {
    for (const Lesson& l : hintdata())
        if (l.leve == leve) return l.steps;
    return {};
}

// Written out by hand, not derived from the table, the booster switch or the level 5 test, so a
// lesson added there must be added here too.
const std::vector<int>& lessonLevels() {
    static const std::vector<int> all = {0, 2, 4, 5, 6, 8, 11, 12, 14, 17, 22, 30, 33, 47, 49};
    return all;
}
