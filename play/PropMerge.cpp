// PropMerge: the merge table of the props carried along a chain.
// Called by nodemove::pushShow through ChainModel::pushShow.
#include "play/PropMerge.h"

#include "board/nodetype.h"

namespace nodemove_rules {

namespace {

constexpr uint32_t W = pieceBits::wide, H = pieceBits::hide, B = pieceBits::bomb;
constexpr uint32_t WH = W | H, WB = W | B, HB = H | B, WHB = W | H | B;

// Index of a prop set in the 3-bit form W = 1, H = 2, B = 4.
constexpr int idx(uint32_t props) { return static_cast<int>((props & pieceBits::props) >> 4); }

struct Entry {
    uint32_t head, prev;
};

// [previous head][new piece], both in the 3-bit form. The B x B entry is a placeholder: it is the
// one random case, decided in mergeProps.
constexpr Entry kTable[8][8] = {
    //          -            W            H            WH           B            WB           HB           WHB
    /* -   */ {{0, 0},      {W, 0},      {H, 0},      {WH, 0},     {B, 0},      {WB, 0},     {HB, 0},     {WHB, 0}},
    /* W   */ {{W, 0},      {WH, 0},     {WH, 0},     {WHB, 0},    {WB, 0},     {WHB, 0},    {WHB, 0},    {WHB, W}},
    /* H   */ {{H, 0},      {WH, 0},     {WH, 0},     {WHB, 0},    {HB, 0},     {WHB, 0},    {WHB, 0},    {WHB, H}},
    /* WH  */ {{WH, 0},     {WHB, 0},    {WHB, 0},    {WHB, H},    {WHB, 0},    {WHB, H},    {WHB, H},    {WHB, WH}},
    /* B   */ {{B, 0},      {WB, 0},     {HB, 0},     {WHB, 0},    {HB, 0},     {WHB, 0},    {WHB, 0},    {WHB, B}},
    /* WB  */ {{WB, 0},     {WHB, 0},    {WHB, 0},    {WHB, W},    {WHB, 0},    {WHB, W},    {WHB, W},    {WHB, WB}},
    /* HB  */ {{HB, 0},     {WHB, 0},    {WHB, 0},    {WHB, H},    {WHB, 0},    {WHB, H},    {WHB, H},    {WHB, HB}},
    /* WHB */ {{WHB, 0},    {WHB, H},    {WHB, H},    {WHB, WH},   {WHB, H},    {WHB, WH},   {WHB, WH},   {WHB, WHB}},
};

} // namespace

PropPair mergeProps(uint32_t prev, uint32_t next, RuleRandom& rnd) {
    prev &= pieceBits::props;
    next &= pieceBits::props;
    if (prev == 0 || next == WHB) return {next, prev};
    if (prev == B && next == B) return {rnd.bit() ? HB : WB, 0};
    const Entry& e = kTable[idx(prev)][idx(next)];
    return {e.head, e.prev};
}

} // namespace nodemove_rules
