// The level source text: tokens, grids and statements in, a checked level record out; and back.
#include "tools/levelc/LevelText.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <optional>

namespace levelc {

// Converts between the text of a level and its binary record, in both directions. Reading splits
// the source into lines of tokens that remember their position, collects grids and tag values
// inside a Parser, checks them against each other, and fills the record only if nothing failed.
// Writing walks the record the other way, turning each cell layer into symbols and each tag into a
// statement, and refuses contents that the text could not express. The two directions share the
// layer order, the tag names and the limits, so a new symbol or tag has to be taught to both.
std::string LevelError::text() const {
    return file + ":" + std::to_string(line) + ":" + std::to_string(column) + ": " + message;
}

namespace {

// Caps the length of the caller's list, counting entries already in it. Errors past the cap are
// dropped but still make the parse fail.
constexpr std::size_t maxErrors = 20;
constexpr int maxMoves = 999;
constexpr int maxGoal = 9999;

// The position in this table is the tag number. Colours must stay at 1 to 5, because their tag
// doubles as the digit used in the text, and the code treats tags above 5 as needing a flag. There
// must be tags::count names: a shorter list would leave null pointers for tagByName to compare
// with.
const std::array<const char*, tags::count> tagNames = {
    "moves",       "yellow",     "green",        "red",         "cyan",         "magenta",    "row",
    "column",      "bomb",       "colourfree",   "ice",         "spider",       "monster",    "block",
    "key",         "net",        "rope",         "line",        "line-yellow",  "line-green", "line-red",
    "line-cyan",   "line-magenta", "bomb-yellow", "bomb-green", "bomb-red",     "bomb-cyan",  "bomb-magenta",
};

// The numeric order is used as an index into m_grids, sym and used. Parser::run copies grids 0 to
// 3 into back, ices, saga and rail, and formatLevel lists its pointers in the same order, so
// reordering these values means changing both.
enum class Layer { tiles, ice, pieces, rails };
constexpr int layerCount = 4;

const char* layerName(Layer l) {
    switch (l) {
    case Layer::tiles: return "tiles";
    case Layer::ice: return "ice";
    case Layer::pieces: return "pieces";
    default: return "rails";
    }
}

// These names are also the keywords that open a grid in the source.
std::optional<Layer> layerByName(const std::string& s) {
    for (int i = 0; i < layerCount; ++i)
        if (s == layerName(static_cast<Layer>(i))) return static_cast<Layer>(i);
    return std::nullopt;
}

struct Token {
    std::string text;
    int column = 0; // 1-based
};

// Parser::run stores a line only when it has at least one token, so code that receives a
// SourceLine may read tokens[0] without a test.
struct SourceLine {
    int number = 0; // 1-based
    std::vector<Token> tokens;
};

// Splits at blanks; '#' starts a comment that runs to the end of the line.
std::vector<Token> tokenize(std::string_view line) {
    std::vector<Token> out;
    std::size_t i = 0;
    while (i < line.size()) {
        char c = line[i];
        // A '#' also ends a symbol it touches: "1k#note" gives the token "1k".
        if (c == '#') break;
        // The carriage return counts as a blank so that files with CRLF line ends parse the same
        // way.
        if (c == ' ' || c == '\t' || c == '\r') {
            ++i;
            continue;
        }
        std::size_t start = i;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r' && line[i] != '#') ++i;
        // Columns count bytes from 1, and a tab counts as one column.
        out.push_back({std::string(line.substr(start, i - start)), static_cast<int>(start) + 1});
    }
    return out;
}

bool allOf(const std::string& s, std::string_view chars) {
    // An empty string is refused, although it contains no foreign character.
    return !s.empty() && s.find_first_not_of(chars) == std::string::npos;
}

// The layer a symbol belongs to, judged by its first character; none for an unknown symbol and
// for '.', which every grid accepts.
std::optional<Layer> layerOfSymbol(const std::string& t) {
    char c = t[0];
    if (c == 'o' || c == '=') return Layer::tiles;
    if (c == 'I') return Layer::ice;
    // The digits 0 and 6 to 9 are claimed here too, so that parsePiece can report a colour out of
    // range instead of an unknown symbol.
    if ((c >= '0' && c <= '9') || c == '?' || c == 'C' || c == 'S' || c == 'X' || c == 'M') return Layer::pieces;
    // Rails are judged by the whole symbol, not just its first character: "BL" is a rail and "BX"
    // is unknown. parseRail relies on this when it takes any letter other than B, L and R for the
    // top edge.
    if (allOf(t, "BLRT")) return Layer::rails;
    return std::nullopt;
}

// A small decimal number after a letter ("S3", "X12"); nullopt when not all digits.
std::optional<int> smallNumber(const std::string& digits) {
    if (digits.empty() || !allOf(digits, "0123456789")) return std::nullopt;
    // Long numbers are replaced by a value above every limit, so std::stoi cannot overflow and the
    // caller reports a range error.
    if (digits.size() > 6) return 999999;
    return std::stoi(digits);
}

std::string quoted(const std::string& s) { return "'" + s + "'"; }

bool parseTile(const std::string& t, nodetype& out, std::string& err) {
    if (t == "o") out = {kinds::back, 0};
    else if (t == "=") out = {kinds::bridge, 0};
    else {
        err = "unknown tile symbol " + quoted(t) + " (tiles: o playable, = bridge, . none)";
        return false;
    }
    return true;
}

bool parseIce(const std::string& t, nodetype& out, std::string& err) {
    // A lone "I" leaves no digits and is an unknown symbol, while "I3" is a number and gets the
    // range message. The thickness itself becomes the bits of the node.
    std::optional<int> n = smallNumber(t.substr(1));
    if (!n) {
        err = "unknown ice symbol " + quoted(t) + " (ice: I1 or I2, . none)";
        return false;
    }
    if (*n < 1 || *n > 2) {
        err = "ice thickness " + std::to_string(*n) + " is out of range (1 or 2)";
        return false;
    }
    out = {kinds::ice, static_cast<uint32_t>(*n)};
    return true;
}

// Adds to the bits the caller passes in, which lets the colour-free piece start with its glow. On
// failure bits may be half filled, and the callers then leave their output untouched.
bool parsePieceFlags(const std::string& flags, bool colourFree, uint32_t& bits, std::string& err) {
    // The letters and the values below are parallel: the position of a letter selects its bit, so
    // both lists must change together.
    static constexpr std::string_view letters = "klwhbgnr";
    static constexpr uint32_t values[] = {pieceBits::key,  pieceBits::lock, pieceBits::wide, pieceBits::hide,
                                          pieceBits::bomb, pieceBits::glow, pieceBits::nets, pieceBits::rope};
    std::string seen;
    for (char f : flags) {
        std::size_t i = letters.find(f);
        if (i == std::string_view::npos) {
            err = std::string("unknown piece flag '") + f + "' (flags: k key, l lock, w row, h column, b bomb, g glow, n net, r rope)";
            return false;
        }
        if (seen.find(f) != std::string::npos) {
            err = std::string("flag '") + f + "' is given twice";
            return false;
        }
        seen += f;
        // The glow is refused as well, because parsePiece has already set it for this piece.
        if (colourFree && (f == 'k' || f == 'l' || f == 'g' || f == 'n' || f == 'r')) {
            err = "the colour-free piece takes only the prop flags w, h and b";
            return false;
        }
        bits |= values[i];
    }
    bool key = seen.find('k') != std::string::npos, lock = seen.find('l') != std::string::npos;
    bool net = seen.find('n') != std::string::npos, rope = seen.find('r') != std::string::npos;
    if (key && lock) {
        err = "a piece cannot be both a key (k) and a lock (l)";
        return false;
    }
    // Key and lock are values of one low field, which pieceSymbol compares as a whole. The field
    // is therefore cleared before the value is stored, not just combined with it.
    if (key) bits = (bits & ~pieceBits::lowMask) | pieceBits::key;
    if (lock) bits = (bits & ~pieceBits::lowMask) | pieceBits::lock;
    if (net && rope) {
        err = "a piece cannot carry both a net (n) and a rope (r)";
        return false;
    }
    // Together with the two pair checks above, this is the same set of rules that pieceSymbol
    // enforces when writing, so a change here needs one there.
    if (net && (key || lock)) {
        err = "a key or a lock cannot carry a net";
        return false;
    }
    return true;
}

bool parsePiece(const std::string& t, nodetype& out, std::string& err) {
    char c = t[0];
    std::string rest = t.substr(1);
    if (c >= '1' && c <= '5') {
        uint32_t bits = 0;
        if (!parsePieceFlags(rest, false, bits, err)) return false;
        // The digit is the kind itself: "3wg" becomes kind 3 with the wide and glow bits.
        out = {c - '0', bits};
        return true;
    }
    if (c >= '0' && c <= '9') {
        err = std::string("colour ") + c + " is out of range (1 to 5)";
        return false;
    }
    if (c == '?') {
        uint32_t bits = 0;
        if (!parsePieceFlags(rest, false, bits, err)) return false;
        out = {kinds::randomColour, bits};
        return true;
    }
    if (c == 'C') {
        // A colour-free piece carries the glow bit without it being spelled out. pieceSymbol
        // expects exactly that bit besides the props before it writes a C.
        uint32_t bits = pieceBits::glow;
        if (!parsePieceFlags(rest, true, bits, err)) return false;
        out = {kinds::colourFree, bits};
        return true;
    }
    if (c == 'M') {
        if (!rest.empty()) {
            err = "unknown piece symbol " + quoted(t) + " (a monster is M alone)";
            return false;
        }
        out = {kinds::monster, 0};
        return true;
    }
    // S<strength> or X<counter>
    bool block = c == 'S';
    // layerOfSymbol admits no other first letters to the pieces grid, so whatever is left here
    // starts with S or X.
    const char* what = block ? "block strength" : "spider counter";
    // The limit depends on the letter: "S6" is out of range, while "X6" is a valid spider.
    int hi = block ? 5 : 9;
    std::optional<int> n = smallNumber(rest);
    if (!n) {
        err = "unknown piece symbol " + quoted(t) + (block ? " (a block is S1 to S5)" : " (a spider is X1 to X9)");
        return false;
    }
    if (*n < 1 || *n > hi) {
        err = std::string(what) + " " + std::to_string(*n) + " is out of range (1 to " + std::to_string(hi) + ")";
        return false;
    }
    out = {block ? kinds::solid : kinds::spider, static_cast<uint32_t>(*n)};
    return true;
}

bool parseRail(const std::string& t, nodetype& out, std::string& err) {
    uint32_t bits = 0;
    for (char c : t) {
        uint32_t b = c == 'B' ? railBits::bottom : c == 'L' ? railBits::left : c == 'R' ? railBits::right : railBits::top;
        // Edges may come in any order, so "LB" and "BL" give the same bits; only a repeated edge
        // is an error.
        if (bits & b) {
            err = std::string("rail edge '") + c + "' is given twice";
            return false;
        }
        bits |= b;
    }
    out = {kinds::rail, bits};
    return true;
}

// Parses one cell symbol of grid `layer`; a symbol of another layer gets an error naming it.
bool parseCell(Layer layer, const std::string& t, nodetype& out, std::string& err) {
    // The cell is reset first and the layer parsers assign it only on success, so a bad symbol
    // leaves the same empty cell as '.'.
    out = {};
    if (t == ".") return true;
    std::optional<Layer> home = layerOfSymbol(t);
    if (!home) {
        err = "unknown symbol " + quoted(t) + " in the " + layerName(layer) + " grid";
        return false;
    }
    if (*home != layer) {
        err = quoted(t) + " belongs in the " + layerName(*home) + " grid, not the " + layerName(layer) + " grid";
        return false;
    }
    switch (layer) {
    case Layer::tiles: return parseTile(t, out, err);
    case Layer::ice: return parseIce(t, out, err);
    case Layer::pieces: return parsePiece(t, out, err);
    default: return parseRail(t, out, err);
    }
}

std::optional<int> tagByName(const std::string& s) {
    for (int i = 0; i < tags::count; ++i)
        if (s == tagNames[i]) return i;
    // Colours can also be given by digit: "goal 3 20" means the same as "goal red 20".
    if (s.size() == 1 && s[0] >= '1' && s[0] <= '5') return s[0] - '0';
    return std::nullopt;
}

// Holds the state of one parse. Grids and tags pile up in the members and nothing resets them, so
// each source needs a new Parser. The file name and the error list are held by reference and must
// outlive it.
class Parser {
public:
    Parser(const std::string& file, std::vector<LevelError>& errors) : m_file(file), m_errors(errors) {}

    bool run(std::string_view source, int index, nodegame& out);

private:
    struct Grid {
        int line = 0; // line of the grid's name, 0 when absent
        nodetype cells[9][7];
        int rowLine[9] = {};  // source line of each row, by board row y
        int column[9][7] = {}; // source column of each cell's symbol
    };

    void error(int line, int column, std::string msg) {
        // The failure flag is set outside the size test, so a full list cannot turn a bad source
        // into a success.
        if (m_errors.size() < maxErrors) m_errors.push_back({m_file, line, column, std::move(msg)});
        m_failed = true;
    }
    void error(const SourceLine& l, const Token& t, std::string msg) { error(l.number, t.column, std::move(msg)); }

    std::optional<int> number(const SourceLine& l, const Token& t, int lo, int hi, const char* what);
    std::size_t readGrid(const std::vector<SourceLine>& lines, std::size_t i, Layer layer);
    void statement(const SourceLine& l);
    void setNumber(const SourceLine& l, const Token& at, int tag, int n);
    void setFlag(const SourceLine& l, const Token& at, int tag);

    const std::string& m_file;
    std::vector<LevelError>& m_errors;
    bool m_failed = false;
    Grid m_grids[layerCount];
    int m_tagNum[tags::count] = {};
    bool m_tagOpen[tags::count] = {};
    int m_numLine[tags::count] = {};  // line that gave the number, 0 when none
    int m_flagLine[tags::count] = {}; // line that set the flag, 0 when none
    int m_coloursLine = 0;
    int m_lastLine = 1; // the line number of the end of the source
};

std::optional<int> Parser::number(const SourceLine& l, const Token& t, int lo, int hi, const char* what) {
    if (!allOf(t.text, "0123456789")) {
        error(l, t, std::string(what) + " must be a whole number, not " + quoted(t.text));
        return std::nullopt;
    }
    int n = t.text.size() > 6 ? 9999999 : std::stoi(t.text);
    if (n < lo || n > hi) {
        error(l, t, std::string(what) + " " + std::to_string(n) + " is out of range (" + std::to_string(lo) + " to " +
                        std::to_string(hi) + ")");
        return std::nullopt;
    }
    return n;
}

// The first value is kept and a repeat is an error. "goal" and "number" share this slot, so "goal
// row 5" followed by "number row 3" is reported as a duplicate.
void Parser::setNumber(const SourceLine& l, const Token& at, int tag, int n) {
    if (m_numLine[tag]) {
        error(l, at, std::string("the number of '") + tagNames[tag] + "' is already given on line " +
                         std::to_string(m_numLine[tag]));
        return;
    }
    m_numLine[tag] = l.number;
    m_tagNum[tag] = n;
}

// A goal on a tag above 5 also comes through here, so a separate flag line for the same tag is a
// duplicate.
void Parser::setFlag(const SourceLine& l, const Token& at, int tag) {
    if (m_flagLine[tag]) {
        error(l, at, std::string("the flag of '") + tagNames[tag] + "' is already set on line " +
                         std::to_string(m_flagLine[tag]));
        return;
    }
    m_flagLine[tag] = l.number;
    m_tagOpen[tag] = true;
}

void Parser::statement(const SourceLine& l) {
    const std::vector<Token>& t = l.tokens;
    const std::string& word = t[0].text;
    // The count includes the keyword. With too many tokens the error points at the first extra
    // one, as at the 5 in "moves 30 5"; with too few it points at the last one present.
    auto wantCount = [&](std::size_t n, const char* form) {
        if (t.size() == n) return true;
        const Token& at = t.size() > n ? t[n] : t.back();
        error(l, at, std::string("'") + word + "' takes the form: " + form);
        return false;
    };

    if (word == "moves") {
        if (!wantCount(2, "moves <count>")) return;
        if (std::optional<int> n = number(l, t[1], 1, maxMoves, "the move count")) setNumber(l, t[0], tags::moves, *n);
        return;
    }
    if (word == "colours") {
        if (t.size() < 2) {
            error(l, t[0], "'colours' needs at least one colour (yellow green red cyan magenta, or 1 to 5)");
            return;
        }
        if (m_coloursLine) {
            error(l, t[0], "the colours are already given on line " + std::to_string(m_coloursLine));
            return;
        }
        // Recorded before the colours are examined, so a line with a bad colour does not also lead
        // to the message that the colours line is missing.
        m_coloursLine = l.number;
        for (std::size_t i = 1; i < t.size(); ++i) {
            std::optional<int> tag = tagByName(t[i].text);
            // Names such as "moves" or "row" are known tags but not colours, so the range test is
            // needed besides the lookup.
            if (!tag || *tag < 1 || *tag > 5) {
                error(l, t[i], "unknown colour " + quoted(t[i].text) + " (yellow green red cyan magenta, or 1 to 5)");
                continue;
            }
            // Flags 1 to 5 are set by this loop alone, and a second colours line is refused above,
            // so an open flag here means a repeat within the line.
            if (m_tagOpen[*tag]) {
                error(l, t[i], "colour " + quoted(t[i].text) + " is listed twice");
                continue;
            }
            setFlag(l, t[i], *tag);
        }
        return;
    }
    if (word == "goal" || word == "number" || word == "flag") {
        bool isFlag = word == "flag";
        if (!wantCount(isFlag ? 2 : 3, isFlag ? "flag <tag>" : (word == "goal" ? "goal <tag> <count>" : "number <tag> <count>")))
            return;
        std::optional<int> tag = tagByName(t[1].text);
        if (!tag) {
            error(l, t[1], "unknown tag " + quoted(t[1].text) + " (see the tag table of the level format)");
            return;
        }
        if (*tag >= 1 && *tag <= 5 && isFlag) {
            error(l, t[1], "colours in play are set with the colours line");
            return;
        }
        // "flag moves" is allowed and sets the flag of tag 0, which formatLevel writes back in the
        // same form.
        if (*tag == tags::moves && !isFlag) {
            error(l, t[1], "the move count is set with the moves line");
            return;
        }
        if (isFlag) {
            setFlag(l, t[1], *tag);
            return;
        }
        std::optional<int> n = number(l, t[2], 1, maxGoal, word == "goal" ? "the goal count" : "the number");
        if (!n) return;
        // For tags above 5, "goal" and "number" differ only in the flag set below: "goal row 12"
        // opens the tag and "number row 12" leaves it closed. For a colour the two store the same
        // thing.
        setNumber(l, t[1], *tag, *n);
        // A goal of tags 6..27 is active only with its flag; colour goals need none.
        if (word == "goal" && *tag > 5) setFlag(l, t[1], *tag);
        return;
    }
    error(l, t[0], "unknown statement " + quoted(word) +
                       " (moves, colours, goal, number, flag, or a grid: tiles, ice, pieces, rails)");
}

// Reads the 9 rows that follow a grid's name at lines[i]; returns the index of the next line.
std::size_t Parser::readGrid(const std::vector<SourceLine>& lines, std::size_t i, Layer layer) {
    const SourceLine& head = lines[i];
    Grid& g = m_grids[static_cast<int>(layer)];
    if (head.tokens.size() > 1) error(head, head.tokens[1], std::string("the ") + layerName(layer) + " grid's rows start on the next line");
    // A repeated grid is still read, overwriting the first, so that its own rows are checked too;
    // the recorded error keeps the result from being used.
    if (g.line) {
        error(head, head.tokens[0], std::string("a second ") + layerName(layer) + " grid (the first is on line " +
                                        std::to_string(g.line) + ")");
    }
    g.line = head.number;
    ++i;
    int row = 0;
    for (; row < 9 && i < lines.size(); ++row, ++i) {
        const SourceLine& l = lines[i];
        // A keyword ends a short grid early. Without this test the following statements would be
        // consumed as rows and reported as bad cells.
        if (layerByName(l.tokens[0].text) || l.tokens[0].text == "moves" || l.tokens[0].text == "colours" ||
            l.tokens[0].text == "goal" || l.tokens[0].text == "number" || l.tokens[0].text == "flag")
            break;
        int y = 8 - row; // the first row written is the top row
        if (l.tokens.size() != 7) {
            const Token& at = l.tokens.size() > 7 ? l.tokens[7] : l.tokens.back();
            error(l, at, "row has " + std::to_string(l.tokens.size()) + " cells, want 7");
        }
        // Extra symbols are ignored and missing ones leave their cells empty; the count error
        // above already covers both.
        for (std::size_t x = 0; x < std::min<std::size_t>(7, l.tokens.size()); ++x) {
            std::string err;
            if (!parseCell(layer, l.tokens[x].text, g.cells[y][x], err)) error(l, l.tokens[x], err);
            g.column[y][x] = l.tokens[x].column;
        }
        g.rowLine[y] = l.number;
    }
    if (row < 9) {
        // A grid cut short is reported at the line that ended it, or at the end of the source if
        // no line follows.
        int at = i < lines.size() ? lines[i].number : m_lastLine;
        error(at, 1, std::string("the ") + layerName(layer) + " grid has " + std::to_string(row) + " rows, want 9");
    }
    return i;
}

// Works in phases: split into lines, read grids and statements, test what must be present, compare
// pieces and ice with the tiles, then fill the record. Errors do not stop the earlier phases, so
// one run can report many, and out is left untouched unless all of them succeed.
bool Parser::run(std::string_view source, int index, nodegame& out) {
    std::vector<SourceLine> lines;
    int number = 0;
    std::size_t start = 0;
    // The comparison includes the end, so an empty source counts as one line and a final newline
    // starts one more, which becomes m_lastLine.
    while (start <= source.size()) {
        std::size_t end = source.find('\n', start);
        if (end == std::string_view::npos) end = source.size();
        ++number;
        std::vector<Token> tokens = tokenize(source.substr(start, end - start));
        // Blank and comment lines are counted but not stored, so they may stand between the rows
        // of a grid.
        if (!tokens.empty()) lines.push_back({number, std::move(tokens)});
        start = end + 1;
    }
    m_lastLine = number;

    for (std::size_t i = 0; i < lines.size();) {
        if (std::optional<Layer> layer = layerByName(lines[i].tokens[0].text)) {
            // readGrid moves past at least the heading line, so the loop advances even when no
            // rows follow.
            i = readGrid(lines, i, *layer);
        } else {
            statement(lines[i]);
            ++i;
        }
    }

    if (!m_numLine[tags::moves]) error(1, 1, "no moves line (the level's move count)");
    if (!m_coloursLine) error(1, 1, "no colours line (the colours in play)");
    if (!m_grids[static_cast<int>(Layer::tiles)].line) error(1, 1, "no tiles grid");
    if (!m_grids[static_cast<int>(Layer::pieces)].line) error(1, 1, "no pieces grid");

    // Ice and pieces need a playable tile under them; rails may sit on any cell.
    const Grid& tiles = m_grids[static_cast<int>(Layer::tiles)];
    int playable = 0;
    for (int y = 0; y < 9; ++y) {
        for (int x = 0; x < 7; ++x) {
            bool onBoard = tiles.cells[y][x].isBack();
            playable += onBoard;
            // Without a tiles grid this comparison is skipped, since every piece and ice cell
            // would repeat the error already given.
            if (onBoard || !tiles.line) continue;
            for (Layer layer : {Layer::ice, Layer::pieces}) {
                const Grid& g = m_grids[static_cast<int>(layer)];
                // A nonzero kind means that a symbol was parsed here, so the row line and column
                // used for the message are filled in.
                if (g.line && g.cells[y][x].kind != 0)
                    error(g.rowLine[y], g.column[y][x],
                          std::string(layer == Layer::ice ? "ice" : "a piece") + " on a cell without a playable tile");
            }
        }
    }
    if (tiles.line && playable == 0) error(tiles.line, 1, "the tiles grid has no playable cell (o)");

    if (m_failed) return false;

    // Starts from a fresh record so that fields not assigned below keep nothing from the caller's
    // old contents.
    out = nodegame{};
    for (int y = 0; y < 9; ++y) {
        for (int x = 0; x < 7; ++x) {
            nodedata& c = out.board[y][x];
            c.back = m_grids[0].cells[y][x];
            c.ices = m_grids[1].cells[y][x];
            c.saga = m_grids[2].cells[y][x];
            c.rail = m_grids[3].cells[y][x];
            c.pos = __vesk__::hPos(x, y);
        }
    }
    for (int t = 0; t < tags::count; ++t) {
        out.tagNum[t] = m_tagNum[t];
        out.tagOpen[t] = m_tagOpen[t] ? 1 : 0;
    }
    out.leveId = index;
    return true;
}

// ---- writing ----

std::string pieceSymbol(const nodetype& t, std::string& err) {
    // Both parts must be zero: an empty kind with stray bits falls through to the error at the
    // end, so the bits are not lost.
    if (t.kind == 0 && t.bits == 0) return ".";
    if (isColourKind(t.kind)) {
        uint32_t low = t.low();
        // Two tests in one: the low field must be empty, a key or a lock, and no bit above the
        // lowest ten may be set, since there is no letter for it.
        if ((low != 0 && low != pieceBits::key && low != pieceBits::lock) || (t.bits & ~0x3FFu)) {
            err = "colour piece bits are not a combination of key, lock, props, glow, net and rope";
            return {};
        }
        if ((t.bits & pieceBits::nets) && (t.bits & pieceBits::rope)) {
            err = "a piece carries both a net and a rope";
            return {};
        }
        if ((t.bits & pieceBits::nets) && low != 0) {
            err = "a key or lock carries a net";
            return {};
        }
        std::string s = t.kind == kinds::randomColour ? "?" : std::string(1, static_cast<char>('0' + t.kind));
        // Letters come out in a fixed order whatever order the source used, so "3gw" is written
        // back as "3wg".
        if (low == pieceBits::key) s += 'k';
        if (low == pieceBits::lock) s += 'l';
        if (t.bits & pieceBits::wide) s += 'w';
        if (t.bits & pieceBits::hide) s += 'h';
        if (t.bits & pieceBits::bomb) s += 'b';
        if (t.bits & pieceBits::glow) s += 'g';
        if (t.bits & pieceBits::nets) s += 'n';
        if (t.bits & pieceBits::rope) s += 'r';
        return s;
    }
    // With the props masked out, only the glow may remain. It is implied by the C and therefore
    // not written.
    if (t.kind == kinds::colourFree && (t.bits & ~pieceBits::props) == pieceBits::glow) {
        std::string s = "C";
        if (t.bits & pieceBits::wide) s += 'w';
        if (t.bits & pieceBits::hide) s += 'h';
        if (t.bits & pieceBits::bomb) s += 'b';
        return s;
    }
    if (t.isSold()) return "S" + std::to_string(t.bits);
    if (t.isSpid()) return "X" + std::to_string(t.bits);
    if (t.isMons()) return "M";
    err = "kind " + std::to_string(t.kind) + " with bits " + std::to_string(t.bits) + " is not a piece";
    return {};
}

// Failure is signalled through err, with an empty string as the result; the caller must test err
// before using the symbol.
std::string layerSymbol(Layer layer, const nodetype& t, std::string& err) {
    if (layer == Layer::pieces) return pieceSymbol(t, err);
    if (t.kind == 0 && t.bits == 0) return ".";
    if (layer == Layer::tiles) {
        if (t.isBack()) return "o";
        if (t.kind == kinds::bridge && t.bits == 0) return "=";
    } else if (layer == Layer::ice) {
        if (t.isIces()) return "I" + std::to_string(t.bits);
    } else if (t.kind == kinds::rail && t.bits != 0 && (t.bits & ~railBits::all) == 0) {
        // The condition above refuses a rail without edges, which would give an empty symbol and
        // shift the rest of the row when read back.
        std::string s;
        if (t.bits & railBits::bottom) s += 'B';
        if (t.bits & railBits::left) s += 'L';
        if (t.bits & railBits::right) s += 'R';
        if (t.bits & railBits::top) s += 'T';
        return s;
    }
    err = "kind " + std::to_string(t.kind) + " with bits " + std::to_string(t.bits) + " does not belong in the " +
          layerName(layer) + " layer";
    return {};
}

// Rows are written from y = 8 down to 0, matching readGrid, which takes the first row as the top
// one.
std::string gridText(Layer layer, const std::string (&sym)[9][7]) {
    std::size_t width = 1;
    for (const auto& row : sym)
        for (const std::string& s : row) width = std::max(width, s.size());
    std::string out = std::string(layerName(layer)) + "\n";
    for (int y = 8; y >= 0; --y) {
        std::string line = " ";
        for (int x = 0; x < 7; ++x) {
            line += ' ';
            line += sym[y][x];
            // Symbols are padded to the widest one in the grid: at width 3 a '.' gets two blanks.
            // The last column is not padded, which avoids trailing blanks.
            if (x < 6) line += std::string(width - sym[y][x].size(), ' ');
        }
        out += line + "\n";
    }
    return out;
}

} // namespace

// Any number outside the table gives "?", so the result can be put into a message without a test.
const char* tagName(int tag) { return tag >= 0 && tag < tags::count ? tagNames[tag] : "?"; }

bool parseLevel(std::string_view source, const std::string& file, int index, nodegame& out,
                std::vector<LevelError>& errors) {
    Parser p(file, errors);
    return p.run(source, index, out);
}

// Stops at the first problem, unlike parsing, and assigns out only at the end, so a failure leaves
// the caller's text as it was.
bool formatLevel(const nodegame& rec, std::string& out, std::string& error) {
    auto fail = [&](std::string msg) {
        error = std::move(msg);
        return false;
    };
    // Slots past the named tags have no spelling in the text, so a nonzero value would be lost
    // without notice.
    for (int t = tags::count; t < tags::slots; ++t)
        if (rec.tagNum[t] || rec.tagOpen[t]) return fail("reserved tag slot " + std::to_string(t) + " is not zero");
    for (uint8_t b : rec.reserved)
        if (b) return fail("the reserved bytes at the record's end are not zero");

    std::string sym[layerCount][9][7];
    bool used[layerCount] = {};
    for (int y = 0; y < 9; ++y) {
        for (int x = 0; x < 7; ++x) {
            const nodedata& c = rec.board[y][x];
            std::string where = "cell (column " + std::to_string(x) + ", row " + std::to_string(y) + ")";
            if (c.reserved[0] || c.reserved[1]) return fail(where + ": reserved bytes are not zero");
            const nodetype* layers[layerCount] = {&c.back, &c.ices, &c.saga, &c.rail};
            for (int l = 0; l < layerCount; ++l) {
                std::string err;
                sym[l][y][x] = layerSymbol(static_cast<Layer>(l), *layers[l], err);
                if (!err.empty()) return fail(where + ": " + err);
                // Remembers whether the layer has anything but dots, which decides below whether
                // an optional grid is written.
                used[l] = used[l] || sym[l][y][x] != ".";
            }
            // The same rule as in Parser::run; a record that broke it would produce a text that
            // cannot be compiled again.
            if (!c.back.isBack() && (c.ices.kind || c.saga.kind))
                return fail(where + ": ice or a piece on a cell without a playable tile");
        }
    }

    int moves = rec.tagNum[tags::moves];
    if (moves < 1 || moves > maxMoves) return fail("move count " + std::to_string(moves) + " is out of range (1 to 999)");
    std::string text = "# Level " + std::to_string(rec.leveId + 1) + "\n";
    text += "moves " + std::to_string(moves) + "\n";
    std::string colours;
    for (int k = 1; k <= 5; ++k) {
        if (rec.tagOpen[k] > 1) return fail(std::string("flag of '") + tagNames[k] + "' is neither 0 nor 1");
        if (rec.tagOpen[k]) colours += std::string(" ") + tagNames[k];
    }
    // The parser requires a colours line with at least one colour, so a record without one has no
    // valid text.
    if (colours.empty()) return fail("no colour in play");
    text += "colours" + colours + "\n";
    if (rec.tagOpen[0] > 1) return fail("flag of 'moves' is neither 0 nor 1");
    if (rec.tagOpen[0]) text += "flag moves\n";
    for (int t = 1; t < tags::count; ++t) {
        int n = rec.tagNum[t];
        uint8_t f = rec.tagOpen[t];
        if (n < 0 || n > maxGoal) return fail(std::string("number of '") + tagNames[t] + "' is out of range (0 to 9999)");
        if (f > 1) return fail(std::string("flag of '") + tagNames[t] + "' is neither 0 nor 1");
        // Colour flags are left out here because the colours line has already written them.
        bool flag = t > 5 && f;
        std::string name = tagNames[t];
        // Number and flag together select the statement. For tag 6, 12 with the flag gives "goal
        // row 12", 12 without it gives "number row 12", and the flag alone gives "flag row"; with
        // neither, nothing is written. Reading these back restores the same pair.
        if (n && (t <= 5 || flag)) text += "goal " + name + " " + std::to_string(n) + "\n";
        else if (n) text += "number " + name + " " + std::to_string(n) + "\n";
        else if (flag) text += "flag " + name + "\n";
    }
    for (int l = 0; l < layerCount; ++l) {
        Layer layer = static_cast<Layer>(l);
        // Tiles and pieces are written even when they hold only dots, because the parser demands
        // both grids.
        if (!used[l] && (layer == Layer::ice || layer == Layer::rails)) continue; // an empty grid is left out
        text += "\n" + gridText(layer, sym[l]);
    }
    out = std::move(text);
    return true;
}

} // namespace levelc
