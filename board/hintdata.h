// hintdata: the lessons of the guided levels — which levels teach what, and the chains of the
// path lessons, step by step. Fixed data shared by the play scene and the level compiler's check.
#pragma once

#include "board/hPos.h"

#include <vector>

// What a guided level teaches (levels are 0-based).
enum class LessonKind { none, path, moves, booster };

LessonKind lessonKind(int leve);

// The booster a booster lesson teaches (0 hammer ... 4), or -1 for any other level.
int lessonBooster(int leve);

// The steps of a path lesson, each an ordered list of cells (column, row; row 0 at the bottom);
// an empty list for any other level. Level 6's second step is found on the board during play and
// is not part of this table.
std::vector<std::vector<__vesk__::hPos>> getHintPosByLeve(int leve);

// Every guided level, ascending.
const std::vector<int>& lessonLevels();
