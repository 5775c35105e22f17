// NodemoveReplay: reading and writing recorded games, and the comparable result of a game.
#include "play/nodemove_replay.h"

#include "board/nodecont.h"
#include "board/ptp.h"
#include "engine/core/Director.h"
#include "engine/core/EventDispatcher.h"
#include "engine/core/EventListener.h"
#include "engine/core/Touch.h"
#include "pieces/nodedwon.h"
#include "pieces/nodenode.h"
#include "play/drawhint.h"
#include "play/nodemove.h"
#include "qzos/ui/QZMenu.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace {

// The tags by the names the level sources use.
const char* const tagNames[tags::count] = {
    "moves",      "yellow",       "green",       "red",        "cyan",      "magenta",     "row",
    "column",     "bomb",         "colourfree",  "ice",        "spider",    "monster",     "block",
    "key",        "net",          "rope",        "line",       "line-yellow", "line-green", "line-red",
    "line-cyan",  "line-magenta", "bomb-yellow", "bomb-green", "bomb-red",  "bomb-cyan",   "bomb-magenta",
};

// Gives the words that parse accepts, so a formatted recording can be read back. The default
// covers cancelled.
const char* phaseName(NodemoveReplay::Phase p) {
    switch (p) {
    case NodemoveReplay::Phase::began: return "down";
    case NodemoveReplay::Phase::moved: return "move";
    case NodemoveReplay::Phase::ended: return "up";
    default: return "cancel";
    }
}

// Accepts a string only if all of it is a decimal number within lo..hi; "12x" stops at the x and
// fails. The output is left untouched on failure.
bool parseLong(const std::string& s, long long lo, long long hi, long long& out) {
    // Needed because strtoll on an empty string leaves end at the terminator, which would
    // otherwise pass as 0.
    if (s.empty()) return false;
    // strtoll reports overflow through errno and does not reset it on success, so an older error
    // has to be cleared first.
    errno = 0;
    char* end = nullptr;
    const long long v = std::strtoll(s.c_str(), &end, 10);
    if (errno != 0 || *end != '\0' || v < lo || v > hi) return false;
    out = v;
    return true;
}

bool parseFloat(const std::string& s, float& out) {
    if (s.empty()) return false;
    errno = 0;
    char* end = nullptr;
    const float v = std::strtof(s.c_str(), &end);
    // The range test is written as a negation so that NaN is rejected too: every comparison with
    // it is false. Infinity fails the bounds.
    if (errno != 0 || *end != '\0' || !(v > -1e6f && v < 1e6f)) return false;
    out = v;
    return true;
}

} // namespace

// Builds the recording in a local value and moves it to out at the very end, so a bad line leaves
// the caller's object unchanged. The first error stops the reading and names the file and line.
bool NodemoveReplay::parse(const std::string& text, const std::string& file, NodemoveReplay& out, std::string& error) {
    NodemoveReplay r;
    std::istringstream in(text);
    std::string line;
    int number = 0;
    auto fail = [&](const std::string& what) {
        error = "REPLAY: " + file + ":" + std::to_string(number) + ": " + what;
        return false;
    };
    while (std::getline(in, line)) {
        ++number;
        // A comment may also follow data on the same line. Lines left empty are skipped but still
        // counted, which keeps the reported numbers right.
        if (const size_t hash = line.find('#'); hash != std::string::npos) line.resize(hash);
        std::istringstream words(line);
        std::vector<std::string> w;
        for (std::string s; words >> s;) w.push_back(s);
        if (w.empty()) continue;
        long long v = 0;
        // May appear anywhere or not at all: a repeated line replaces the earlier value, and
        // without one the default of NodemoveReplay stays. The seed works the same way.
        if (w[0] == "level") {
            if (w.size() != 2 || !parseLong(w[1], 1, 135, v)) return fail("want 'level <1..135>'");
            r.level = static_cast<int>(v);
            continue;
        }
        if (w[0] == "seed") {
            if (w.size() != 2 || !parseLong(w[1], 0, 0xFFFFFFFFll, v)) return fail("want 'seed <0..4294967295>'");
            r.seed = static_cast<uint32_t>(v);
            continue;
        }
        Touch t;
        if (w.size() != 5) return fail("want '<frame> down|move|up|cancel <id> <x> <y>', got " + std::to_string(w.size()) + " words");
        // Reads the full signed 64-bit range first, so a number that is valid but too large gets
        // the clearer message about maxFrame below.
        if (!parseLong(w[0], 0, 0x7FFFFFFFFFFFFFFFll, v)) return fail("bad frame number '" + w[0] + "'");
        if (uint64_t(v) > maxFrame)
            return fail("frame " + w[0] + " is past the longest a level may last (" + std::to_string(maxFrame) +
                        " frames, an hour)");
        t.frame = static_cast<uint64_t>(v);
        // Equal frames are allowed, as several touches can fall in one frame: 10, 10, 12 passes,
        // while 10, 9 fails. Playback relies on this order because it only ever steps forward.
        if (!r.touches.empty() && t.frame < r.touches.back().frame) return fail("frame " + w[0] + " comes before the previous touch's");
        if (w[1] == "down") t.phase = Phase::began;
        else if (w[1] == "move") t.phase = Phase::moved;
        else if (w[1] == "up") t.phase = Phase::ended;
        else if (w[1] == "cancel") t.phase = Phase::cancelled;
        else return fail("unknown touch phase '" + w[1] + "' (down, move, up, cancel)");
        if (!parseLong(w[2], 0, 1000, v)) return fail("bad touch id '" + w[2] + "'");
        t.id = static_cast<int>(v);
        if (!parseFloat(w[3], t.point.x) || !parseFloat(w[4], t.point.y)) return fail("bad point '" + w[3] + " " + w[4] + "'");
        r.touches.push_back(t);
    }
    out = std::move(r);
    return true;
}

// Writes what parse reads, for example "120 down 0 360.000 512.500". Coordinates are rounded to
// three decimals, so a reloaded point can differ slightly from the one recorded.
std::string NodemoveReplay::format() const {
    std::string s = "# a recorded game: frame, touch phase, touch id, design coordinates\n";
    s += "level " + std::to_string(level) + "\nseed " + std::to_string(seed) + "\n";
    char buf[96];
    for (const Touch& t : touches) {
        std::snprintf(buf, sizeof buf, "%llu %s %d %.3f %.3f\n", static_cast<unsigned long long>(t.frame), phaseName(t.phase),
                      t.id, t.point.x, t.point.y);
        s += buf;
    }
    return s;
}

bool NodemoveReplay::load(const std::string& path, NodemoveReplay& out, std::string& error) {
    // Binary mode keeps the bytes as they are; a carriage return at a line end does no harm, since
    // parse splits on whitespace.
    std::ifstream f(path, std::ios::binary);
    if (!f) {
        error = "REPLAY: " + path + ": cannot be read";
        return false;
    }
    std::stringstream ss;
    ss << f.rdbuf();
    return parse(ss.str(), path, out, error);
}

bool NodemoveReplay::save(const std::string& path) const {
    // Written beside and renamed over, so a crash never leaves half a file under the name.
    const std::string tmp = path + ".tmp";
    {
        // The enclosing block closes the stream before the rename, which some platforms refuse for
        // an open file.
        std::ofstream f(tmp, std::ios::binary | std::ios::trunc);
        if (!f) return false;
        f << format();
        // Pushes buffered data out so that a write error, such as a full disk, shows in the
        // stream's state before the old file is replaced.
        f.flush();
        if (!f) return false;
    }
    return std::rename(tmp.c_str(), path.c_str()) == 0;
}

// Collects score, stars and goal counts from the shared nodecont, and moves, end state and board
// from the scene. Both must therefore still belong to the same game when this is called.
NodemoveResult NodemoveResult::of(const nodemove& scene) {
    NodemoveResult r;
    const nodecont* cont = nodecont::getInstance();
    r.score = cont->score;
    r.stars = cont->stars;
    r.moves = scene.moves;
    r.over = scene.isOver;
    for (int tag : scene.tagIds) r.goals.push_back({tag, cont->tagCount[tag], scene.game.tagNum[tag]});
    char buf[32];
    // Rows are written from index 8 down to 0, seven cells each.
    for (int y = 8; y >= 0; --y) {
        for (int x = 0; x < 7; ++x) {
            const nodedata& c = scene.game.board[y][x];
            const nodenode* n = c.saga.node;
            // A cell without a back is "#" whatever it holds, and one without a piece is ".". A
            // piece is its kind, followed by its bits in hexadecimal when they are not zero: kind
            // 4 with bits 26 gives "4:1a", with bits 0 just "4".
            if (!c.back.isBack())
                r.board += "#";
            else if (!n || n->type.kind == 0)
                r.board += ".";
            else if (n->type.bits)
                std::snprintf(buf, sizeof buf, "%d:%x", n->type.kind, n->type.bits), r.board += buf;
            else
                r.board += std::to_string(n->type.kind);
            r.board += x < 6 ? " " : "\n";
        }
    }
    return r;
}

// Produces fixed labels in a fixed order, so the results of two runs can be compared as plain
// text. A goal reads like "GOAL red: 3/10", and a tag outside the name table is shown as "?"
// instead of being used as an index.
std::string NodemoveResult::text() const {
    std::string s = "SCORE: " + std::to_string(score) + "\nSTARS: " + std::to_string(stars) + "\nMOVES: " +
                    std::to_string(moves) + "\nOVER: " + (over ? "yes" : "no") + "\n";
    for (const Goal& g : goals)
        s += std::string("GOAL ") + (g.tag >= 0 && g.tag < tags::count ? tagNames[g.tag] : "?") + ": " + std::to_string(g.got) + "/" + std::to_string(g.required) + "\n";
    s += "BOARD:\n" + board;
    return s;
}

namespace nodemove_drive {

namespace {

// Recording and playback both use this counter, so frames in a recording are absolute director
// frames, not frames since the level began.
uint64_t directorFrame() { return eng::Director::getInstance()->getTotalFrames(); }

std::function<bool()> g_stopCheck;
// With no check installed the function object is empty and calling it would throw, so that case is
// tested first and means "go on".
bool stopped() { return g_stopCheck && g_stopCheck(); }

// Sends the touch through the event dispatcher, so the game's listeners handle it as they would a
// real one.
void deliver(const NodemoveReplay::Touch& t) {
    eng::EventDispatcher* d = eng::Director::getInstance()->getEventDispatcher();
    switch (t.phase) {
    case NodemoveReplay::Phase::began: d->handleTouchBegan(t.id, t.point); break;
    case NodemoveReplay::Phase::moved: d->handleTouchMoved(t.id, t.point); break;
    case NodemoveReplay::Phase::ended: d->handleTouchEnded(t.id, t.point); break;
    case NodemoveReplay::Phase::cancelled: d->handleTouchCancelled(t.id, t.point); break;
    }
}

} // namespace

void setStopCheck(std::function<bool()> stop) { g_stopCheck = std::move(stop); }

// True when the board can take a new touch: started, idle, with no fall, removal, new prop piece
// or link in progress. A finished level also counts, so callers that need to tell the two apart
// test isOver themselves.
bool settled(const nodemove& s) {
    return s.isOver || (s.isStart && s.isIdle && !s.isDwon && !s.isRemove && !isPieceKind(s.newProp.type.kind) && !s.isLink);
}

void playReplay(const NodemoveReplay& replay, const std::function<void()>& step, int tailFrames) {
    for (const NodemoveReplay::Touch& t : replay.touches) {
        // The step callback has to advance the director's frame counter, or this loop does not
        // end. A touch whose frame has already been reached is delivered at once, so touches
        // sharing a frame go out with no step between them.
        while (directorFrame() < t.frame) {
            if (stopped()) return;
            step();
        }
        deliver(t);
    }
    // Then the game runs on until the level is over, or the board has stood still for 2 s (the goal
    // panel has counted down and the end test has run, and the idle help has not yet started).
    int still = 0;
    for (int i = 0; i < tailFrames && still < 120 && !stopped(); ++i) {
        // Read again on every pass, because a step may change which scene is current.
        const nodemove* s = lastnodemove;
        if (s && s->isOver) break;
        // One unsettled frame sets the count back to 0, so the 120 frames must be consecutive.
        // tailFrames limits the wait if the board never comes to rest.
        still = (s && settled(*s)) ? still + 1 : 0;
        step();
    }
}

// Turns what the lesson lights up into touches, passed to the callback. The result tells the
// caller whether touches were made, whether to wait for the next step, or whether it may play
// freely.
Guided followGuide(nodemove& s, const std::function<void(NodemoveReplay::Phase, const eng::Vec2&)>& touch) {
    if (!s.overlay) return Guided::free;
    auto at = [&s](const __vesk__::hPos& p) { return s.boardNode->convertToWorldSpace(__vesk__::ptp(p)); };
    auto tap = [&touch](const eng::Vec2& p) {
        touch(NodemoveReplay::Phase::began, p);
        touch(NodemoveReplay::Phase::ended, p);
    };
    std::vector<__vesk__::hPos> cells = s.overlay->showPoss();
    if (!cells.empty()) {
        // With a prop waiting for its target a single tap on the first lit cell is enough;
        // otherwise the lit cells are dragged through as a chain.
        if (s.propWait) {
            tap(at(cells.front()));
            return Guided::acted;
        }
        // The second step of the colour-free lesson lights the piece and its neighbours: two cells.
        if (s.leve == 6 && s.guideStep == 1) cells.resize(2);
        touch(NodemoveReplay::Phase::began, at(cells.front()));
        for (size_t i = 1; i < cells.size(); ++i) touch(NodemoveReplay::Phase::moved, at(cells[i]));
        touch(NodemoveReplay::Phase::ended, at(cells.back()));
        return Guided::acted;
    }
    const eng::Vec2 size = s.overlay->rectSize();
    // A lit area of 10 units or less in either direction counts as no area at all and leads to the
    // waiting result.
    if (size.x > 10.0f && size.y > 10.0f) {
        // The centre of the lit area is compared with the prop buttons in world coordinates,
        // because the overlay and the buttons have different parents.
        const eng::Vec2 c = s.overlay->convertToWorldSpace(s.overlay->rectOrigin() + size * 0.5f);
        for (QZMenu* b : s.propUser) {
            if (!b || !b->isVisible()) continue;
            const eng::Rect r = b->getBoundingBox();
            const eng::Vec2 lo = b->getParent()->convertToWorldSpace(r.origin);
            const eng::Vec2 hi = b->getParent()->convertToWorldSpace({r.origin.x + r.size.width, r.origin.y + r.size.height});
            if (c.x >= lo.x && c.x <= hi.x && c.y >= lo.y && c.y <= hi.y) {
                // The tap goes to the button's own position, converted through its parent, and not
                // to the centre of the lit area.
                tap(b->getParent()->convertToWorldSpace(b->getPosition()));
                return Guided::acted;
            }
        }
        return Guided::free;  // the disc lights the moves or the goals
    }
    return Guided::waiting;  // between steps: the board settles, then the next step is lit
}

void playBot(const std::function<void()>& step, NodemoveReplay& record, uint64_t maxFrames) {
    // The limit counts from the current frame: starting at 300 with 1000 allowed ends the loop at
    // 1300. It is tested between turns, so a chain already begun is finished.
    const uint64_t end = directorFrame() + maxFrames;
    auto touch = [&](NodemoveReplay::Phase phase, const eng::Vec2& p) {
        // The touch is stamped with the current frame and stored before it is delivered, so
        // playback can repeat it on the same frame.
        NodemoveReplay::Touch t{directorFrame(), phase, 0, p};
        record.touches.push_back(t);
        deliver(t);
    };
    while (directorFrame() < end && !stopped()) {
        nodemove* s = lastnodemove;
        if (!s || s->isOver) return;
        if (!s->isStart || !settled(*s)) {
            step();
            continue;
        }
        // A lesson: follow what the guide lights up, one touch a frame, as a player does.
        if (s->isGuide) {
            // The touches are collected before any is sent, since the steps between them change
            // the board and overlay that followGuide reads.
            std::vector<std::pair<NodemoveReplay::Phase, eng::Vec2>> touches;
            const Guided g = followGuide(*s, [&touches](NodemoveReplay::Phase phase, const eng::Vec2& p) {
                touches.emplace_back(phase, p);
            });
            if (g != Guided::free) {
                for (const auto& [phase, p] : touches) {
                    touch(phase, p);
                    step();
                }
                // Waiting yields no touches and so no steps; without this one the frame counter
                // would stand still and the loop would spin.
                if (g == Guided::waiting) step();
                continue;
            }
        }
        // The scripted player's chain; with none the idle help takes over (a free booster after a
        // few seconds, or the end of the level).
        const std::vector<__vesk__::hPos> c = scriptedChain(*s);
        // A chain needs at least two cells. Stepping still lets time pass, so the idle help or the
        // end of the level can come.
        if (c.size() < 2) {
            step();
            continue;
        }
        // Board points to design coordinates.
        auto at = [s](const __vesk__::hPos& p) { return s->boardNode->convertToWorldSpace(__vesk__::ptp(p)); };
        touch(NodemoveReplay::Phase::began, at(c.front()));
        step();
        // The first cell was already touched by the press. A chain of three cells thus gives down,
        // move, move, up: four touches on four successive steps.
        for (size_t i = 1; i < c.size(); ++i) {
            touch(NodemoveReplay::Phase::moved, at(c[i]));
            step();
        }
        touch(NodemoveReplay::Phase::ended, at(c.back()));
        step();
    }
}

// The callbacks keep a reference to record, so it must outlive the returned listener.
eng::EventListener* recordTouches(NodemoveReplay& record) {
    auto* l = eng::EventListenerTouchOneByOne::create();
    // Without this the recorder would claim the touches and the game would not receive them.
    l->setSwallowTouches(false);
    auto add = [&record](NodemoveReplay::Phase phase, eng::Touch* t) {
        record.touches.push_back({directorFrame(), phase, t->getId(), t->getLocation()});
    };
    l->onTouchBegan = [add](eng::Touch* t, eng::Event*) {
        add(NodemoveReplay::Phase::began, t);
        // A one-by-one listener gets the later moves, end or cancel of a touch only if it returned
        // true for its beginning.
        return true;
    };
    l->onTouchMoved = [add](eng::Touch* t, eng::Event*) { add(NodemoveReplay::Phase::moved, t); };
    l->onTouchEnded = [add](eng::Touch* t, eng::Event*) { add(NodemoveReplay::Phase::ended, t); };
    l->onTouchCancelled = [add](eng::Touch* t, eng::Event*) { add(NodemoveReplay::Phase::cancelled, t); };
    // Before every other listener, so the record sees each touch exactly as it arrived.
    eng::Director::getInstance()->getEventDispatcher()->addEventListenerWithFixedPriority(l, -100000);
    return l;
}

} // namespace nodemove_drive
