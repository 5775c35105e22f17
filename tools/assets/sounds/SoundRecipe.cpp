// Reads sound recipes: a line-based text of directives, layers, instruments and note sequences.
//
//   rate 44100 | channels 1|2 | length S | tempo BPM | loop BEATS | peak DB | fade S
//   reverb mix=M room=R damp=D          echo time=S feedback=F mix=M
//   tone  key=value ...                 noise key=value ...        (one layer each)
//   instrument NAME  (layer lines, frequencies relative to the note)  end
//   seq NAME at=BEAT times=N every=BEATS gate=G: C5/1 E5/0.5@0.8 C4+E4+G4/2 r/1 ...
//
// A "#" that begins a word starts a comment (note names such as C#5 are not comments).
#include "SoundRecipe.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <sstream>

namespace soundgen {

// Moves in a straight line from one end to the other: 200>800 gives 500 at x = 0.5. A still ramp
// returns from and does not read to.
double Ramp::at(double x) const {
    return moves ? from + (to - from) * x : from;
}

// Equal steps of x multiply the value by equal factors, which the ear hears as even steps of
// pitch: 200>800 gives 400 at x = 0.5, where at() gives 500. An end at or below zero has no usable
// ratio, so such a ramp falls back to the straight line, as does a still one.
double Ramp::atExp(double x) const {
    if (!moves || from <= 0.0 || to <= 0.0) return at(x);
    return from * std::pow(to / from, x);
}

// A negative dur means unset, while 0 is a real length. The defaults give 0.002 + 0.1 = 0.102 s.
// The release is left out because the renderer adds it after the hold.
double Layer::soundingTime() const {
    return dur >= 0.0 ? dur : attack + decay;
}

namespace {

// Longest time any one value may give, so that a slip cannot ask for gigabytes of samples.
constexpr double kMaxSeconds = 600.0;

// Carries only the fault itself. parseRecipe catches it and puts the source name and line number
// in front, so code that throws it has to run inside parseRecipe's try block.
struct LineError {
    std::string what;
};

// Cuts at whitespace and stops at the first word that begins with #, so "C#5/1 #high" gives just
// "C#5/1". A blank or comment-only line gives an empty list; parseRecipe skips those, so the
// helpers it calls may read words[0].
std::vector<std::string> splitWords(const std::string& line) {
    std::vector<std::string> words;
    std::istringstream in(line);
    std::string w;
    while (in >> w) {
        if (w[0] == '#') break;
        words.push_back(w);
    }
    return words;
}

// The whole text has to be one finite number. The key serves only the message.
double number(const std::string& text, const std::string& key) {
    if (text.empty()) throw LineError{"key \"" + key + "\" has no value"};
    char* end = nullptr;
    double v = std::strtod(text.c_str(), &end);
    // The three tests refuse text with no number in it, leftovers as in "3x", and inf or nan. A
    // nan must stop here because range checks such as beats <= 0 are false for it and would let it
    // through.
    if (end == text.c_str() || *end != '\0' || !std::isfinite(v))
        throw LineError{"key \"" + key + "\": \"" + text + "\" is not a number"};
    return v;
}

// Reads "440" as a still value and "880>220" as a moving one. With a > sign both sides need a
// number, so "440>" is refused by the empty check in number().
Ramp ramp(const std::string& text, const std::string& key) {
    Ramp r;
    auto gt = text.find('>');
    if (gt == std::string::npos) {
        r.from = r.to = number(text, key);
    } else {
        r.from = number(text.substr(0, gt), key);
        r.to = number(text.substr(gt + 1), key);
        r.moves = true;
    }
    return r;
}

// "0,4,7" gives three values. Empty text gives an empty list, but an empty piece between two
// commas throws.
std::vector<double> numberList(const std::string& text, const std::string& key) {
    std::vector<double> out;
    std::string piece;
    std::istringstream in(text);
    while (std::getline(in, piece, ',')) out.push_back(number(piece, key));
    return out;
}

// Stores one key in its field; a key given twice keeps the later value. Only the form of the value
// is checked here. Ranges wait for parseLayer, which sees the finished layer.
void setLayerKey(Layer& l, const std::string& key, const std::string& value) {
    if (key == "at") l.at = number(value, key);
    else if (key == "dur") l.dur = number(value, key);
    else if (key == "a") l.attack = number(value, key);
    else if (key == "d") l.decay = number(value, key);
    else if (key == "s") l.sustain = number(value, key);
    else if (key == "r") l.release = number(value, key);
    else if (key == "amp") l.amp = number(value, key);
    else if (key == "pan") l.pan = number(value, key);
    else if (key == "f") l.freq = ramp(value, key);
    else if (key == "duty") l.duty = number(value, key);
    else if (key == "q") l.q = number(value, key);
    else if (key == "voices") l.voices = static_cast<int>(number(value, key));
    else if (key == "detune") l.detune = number(value, key);
    else if (key == "step") l.arpStep = number(value, key);
    else if (key == "drive") l.drive = number(value, key);
    else if (key == "seed") l.seed = static_cast<uint32_t>(number(value, key));
    else if (key == "lp") l.lowpass = ramp(value, key);
    else if (key == "hp") l.highpass = ramp(value, key);
    else if (key == "bp") l.bandpass = ramp(value, key);
    else if (key == "arp") l.arp = numberList(value, key);
    else if (key == "vib") {
        // "5,0.3" is a vibrato of 5 Hz that swings 0.3 semitones either way.
        auto v = numberList(value, key);
        if (v.size() != 2) throw LineError{"vib wants rate,depth"};
        l.vibRate = v[0];
        l.vibDepth = v[1];
    } else if (key == "fm") {
        // Splits at the first comma and lets the index be a ramp: "2,5>0" gives a ratio of 2 and
        // an index that falls from 5 to 0 while the layer sounds.
        auto comma = value.find(',');
        if (comma == std::string::npos) throw LineError{"fm wants ratio,index[>index]"};
        l.fmRatio = number(value.substr(0, comma), key);
        l.fmIndex = ramp(value.substr(comma + 1), key);
    } else if (key == "sweep") {
        if (value == "lin") l.linearSweep = true;
        else if (value == "exp") l.linearSweep = false;
        else throw LineError{"sweep is lin or exp, not \"" + value + "\""};
    } else if (key == "wave") {
        if (value == "sine") l.wave = Wave::Sine;
        else if (value == "triangle") l.wave = Wave::Triangle;
        else if (value == "square") l.wave = Wave::Square;
        else if (value == "saw") l.wave = Wave::Saw;
        else if (value == "noise") l.wave = Wave::Noise;
        else throw LineError{"unknown wave \"" + value + "\""};
    } else if (key == "color") {
        if (value == "white") l.noise = NoiseColor::White;
        else if (value == "pink") l.noise = NoiseColor::Pink;
        else if (value == "brown") l.noise = NoiseColor::Brown;
        else throw LineError{"unknown noise color \"" + value + "\""};
    } else {
        throw LineError{"unknown key \"" + key + "\""};
    }
}

// Starts from the defaults in Layer and lets each word change one field. The range checks come
// after the loop, so the order of the keys on the line does not matter.
Layer parseLayer(const std::vector<std::string>& words, int line) {
    Layer l;
    l.line = line;
    // This is only the starting value: a wave= key later on the line replaces it.
    if (words[0] == "noise") l.wave = Wave::Noise;
    for (size_t i = 1; i < words.size(); ++i) {
        const std::string& w = words[i];
        // The one word that takes no value. Inside an instrument it makes expand() use a pitch
        // multiplier of 1, so the layer's frequencies are plain Hz whatever note is played.
        if (w == "fixed") {
            l.fixedPitch = true;
            continue;
        }
        auto eq = w.find('=');
        if (eq == std::string::npos) throw LineError{"expected key=value, got \"" + w + "\""};
        setLayerKey(l, w.substr(0, eq), w.substr(eq + 1));
    }
    if (l.attack < 0 || l.decay < 0 || l.release < 0) throw LineError{"envelope times must be 0 or more"};
    if (l.at < 0) throw LineError{"at must be 0 or more"};
    // Each time is held to the limit by itself, not their sum. The last entry bounds the spread of
    // an arp: three offsets with step 0.1 count as 0.3 s. An unset dur is negative and passes.
    for (double t : {l.at, l.dur, l.attack, l.decay, l.release, l.arpStep * double(l.arp.size())})
        if (t > kMaxSeconds) throw LineError{"times are limited to 600 s"};
    // The renderer runs its oscillator loop once per voice for each sample, so the upper bound
    // also limits the cost.
    if (l.voices < 1 || l.voices > 16) throw LineError{"voices must be 1 to 16"};
    // The filter divides by q.
    if (l.q <= 0) throw LineError{"q must be above 0"};
    if (!l.arp.empty() && l.arpStep < 0) throw LineError{"step must be 0 or more"};
    return l;
}

Step parseStep(const std::string& word) {
    Step s;
    auto slash = word.find('/');
    if (slash == std::string::npos) throw LineError{"step \"" + word + "\" wants NOTE/BEATS"};
    std::string notes = word.substr(0, slash);
    std::string rest = word.substr(slash + 1);
    auto atSign = rest.find('@');
    if (atSign != std::string::npos) {
        s.velocity = number(rest.substr(atSign + 1), "velocity");
        rest = rest.substr(0, atSign);
    }
    s.beats = number(rest, "beats");
    if (s.beats <= 0) throw LineError{"step \"" + word + "\" has no length"};
    if (notes != "r") {
        std::string piece;
        std::istringstream in(notes);
        while (std::getline(in, piece, '+')) {
            double f = noteFrequency(piece);
            if (f <= 0) throw LineError{"\"" + piece + "\" is not a note"};
            s.freqs.push_back(f);
        }
    }
    return s;
}

// Takes the raw line rather than its words because the colon may touch a key: split by spaces
// first, "at=2: C5/1" would give at the value "2:".
Sequence parseSequence(const std::string& line, int lineNo) {
    Sequence seq;
    seq.line = lineNo;
    auto colon = line.find(':');
    if (colon == std::string::npos) throw LineError{"seq wants \"seq NAME keys: steps\""};
    auto head = splitWords(line.substr(0, colon));
    auto body = splitWords(line.substr(colon + 1));
    if (head.size() < 2) throw LineError{"seq needs an instrument name"};
    // head[0] is the word seq itself. The name is not looked up here, since the instrument may be
    // defined further down; parseRecipe checks it at the end.
    seq.instrument = head[1];
    for (size_t i = 2; i < head.size(); ++i) {
        auto eq = head[i].find('=');
        if (eq == std::string::npos) throw LineError{"expected key=value, got \"" + head[i] + "\""};
        std::string key = head[i].substr(0, eq), value = head[i].substr(eq + 1);
        if (key == "at") seq.startBeat = number(value, key);
        else if (key == "times") seq.times = static_cast<int>(number(value, key));
        else if (key == "every") seq.everyBeats = number(value, key);
        else if (key == "gate") seq.gate = number(value, key);
        else throw LineError{"unknown seq key \"" + key + "\""};
    }
    if (seq.times < 1 || seq.times > 10000) throw LineError{"times must be 1 to 10000"};
    // An every of 0 is allowed and means that repeats follow each other at the sequence's own
    // length.
    if (seq.startBeat < 0 || seq.everyBeats < 0) throw LineError{"at and every must be 0 or more"};
    // There is no upper bound: with gate=1.5 a one-beat note sounds for 1.5 beats and overlaps the
    // next.
    if (seq.gate <= 0) throw LineError{"gate must be above 0"};
    for (const auto& w : body) seq.steps.push_back(parseStep(w));
    if (seq.steps.empty()) throw LineError{"seq has no steps"};
    return seq;
}

// Writes straight through the pointers into the recipe. Keys that are not named keep their values,
// so a second reverb line changes only what it mentions.
void parseKeys(const std::vector<std::string>& words,
               const std::map<std::string, double*>& keys) {
    for (size_t i = 1; i < words.size(); ++i) {
        auto eq = words[i].find('=');
        if (eq == std::string::npos) throw LineError{"expected key=value, got \"" + words[i] + "\""};
        auto it = keys.find(words[i].substr(0, eq));
        if (it == keys.end()) throw LineError{"unknown key \"" + words[i].substr(0, eq) + "\""};
        *it->second = number(words[i].substr(eq + 1), it->first);
    }
}

// The list holds the directive and its number; a comment at the end of the line is already gone.
double single(const std::vector<std::string>& words) {
    if (words.size() != 2) throw LineError{"\"" + words[0] + "\" takes one number"};
    return number(words[1], words[0]);
}

} // namespace

// Counts semitones as MIDI does, with A4 = 69. "C#5" gives (5 + 1) * 12 + 1 = 73, four semitones
// above A4, so 440 * 2^(4/12), about 554.4 Hz. Octaves change at C, so "B#4" equals C5 and "Cb4"
// equals B3.
double noteFrequency(const std::string& name) {
    if (name == "x") return 440.0;
    if (name.size() < 2) return 0.0;
    static const int semis[7] = {9, 11, 0, 2, 4, 5, 7}; // A B C D E F G from C
    char letter = name[0];
    if (letter < 'A' || letter > 'G') return 0.0;
    int semi = semis[letter - 'A'];
    size_t i = 1;
    if (name[i] == '#') { ++semi; ++i; }
    else if (name[i] == 'b') { --semi; ++i; }
    // Exactly one digit must remain. The length test comes first, so for "C#", where i is already
    // past the last letter, the digit tests are not reached.
    if (i + 1 != name.size() || name[i] < '0' || name[i] > '8') return 0.0;
    int octave = name[i] - '0';
    int midi = (octave + 1) * 12 + semi;
    return 440.0 * std::pow(2.0, (midi - 69) / 12.0);
}

// Clears out first, then fills it line by line. After a fault it holds whatever was read up to
// that point, so use it only when the result is true.
bool parseRecipe(const std::string& text, const std::string& source, Recipe& out, std::string& error) {
    out = Recipe{};
    out.source = source;
    std::istringstream in(text);
    std::string line;
    int lineNo = 0;
    // Set between instrument and end. It points into out.instruments; a std::map does not move its
    // elements, so the pointer stays good until end clears it.
    Instrument* open = nullptr;
    int openLine = 0;
    try {
        while (std::getline(in, line)) {
            ++lineNo;
            auto words = splitWords(line);
            if (words.empty()) continue;
            const std::string& op = words[0];
            if (op == "tone" || op == "noise") {
                Layer l = parseLayer(words, lineNo);
                // Looks at the words because the parsed layer cannot tell a given 440 from the
                // default. Inside an instrument freq is a multiple of the note, so without f= the
                // default would multiply each note by 440.
                const bool pitched = std::any_of(words.begin(), words.end(),
                                                 [](const std::string& w) { return w.rfind("f=", 0) == 0; });
                if (open && !pitched) l.freq = Ramp{1.0, 1.0, false}; // the note itself
                if (open) open->layers.push_back(l);
                else out.layers.push_back(l);
            } else if (op == "instrument") {
                if (open) throw LineError{"instrument inside instrument \"" + open->name + "\""};
                if (words.size() != 2) throw LineError{"instrument takes one name"};
                if (out.instruments.count(words[1])) throw LineError{"instrument \"" + words[1] + "\" defined twice"};
                // The subscript creates the entry, so the duplicate check has to come before it;
                // otherwise a second definition would add its layers to the first.
                open = &out.instruments[words[1]];
                open->name = words[1];
                openLine = lineNo;
            } else if (op == "end") {
                if (!open) throw LineError{"end without instrument"};
                if (open->layers.empty()) throw LineError{"instrument \"" + open->name + "\" has no layers"};
                open = nullptr;
            } else if (open) {
                // Has to stand before the directives below: while an instrument is open this
                // branch catches them, and only tone, noise and end get through.
                throw LineError{"\"" + op + "\" inside instrument \"" + open->name + "\""};
            } else if (op == "seq") {
                out.sequences.push_back(parseSequence(line, lineNo));
            } else if (op == "rate") {
                out.rate = static_cast<int>(single(words));
                if (out.rate < 8000 || out.rate > 96000) throw LineError{"rate must be 8000 to 96000"};
            } else if (op == "channels") {
                out.channels = static_cast<int>(single(words));
                if (out.channels != 1 && out.channels != 2) throw LineError{"channels is 1 or 2"};
            } else if (op == "length") {
                out.length = single(words);
                if (out.length > kMaxSeconds) throw LineError{"times are limited to 600 s"};
            } else if (op == "tempo") {
                out.tempo = single(words);
                if (out.tempo <= 0) throw LineError{"tempo must be above 0"};
            } else if (op == "loop") {
                out.loopBeats = single(words);
                if (out.loopBeats * 60.0 / out.tempo > kMaxSeconds) throw LineError{"times are limited to 600 s"};
            } else if (op == "peak") {
                out.peakDb = single(words);
            } else if (op == "role") {
                if (words.size() != 2) throw LineError{"role needs one name"};
                out.role = words[1];
            } else if (op == "fade") {
                out.fadeOut = single(words);
            } else if (op == "reverb") {
                parseKeys(words, {{"mix", &out.reverb.mix}, {"room", &out.reverb.room}, {"damp", &out.reverb.damp}});
            } else if (op == "echo") {
                parseKeys(words, {{"time", &out.echo.time}, {"feedback", &out.echo.feedback}, {"mix", &out.echo.mix}});
                // At 1 or more the repeats would not die away, and tailSeconds() divides by the
                // logarithm of the feedback, which is 0 at 1.
                if (out.echo.feedback >= 1.0) throw LineError{"echo feedback must be below 1"};
            } else {
                throw LineError{"unknown directive \"" + op + "\""};
            }
        }
        if (open) {
            // The text has ended by now, so the message is pointed back at the line that opened
            // the instrument.
            lineNo = openLine;
            throw LineError{"instrument \"" + open->name + "\" has no end"};
        }
        // Runs after the whole text is read, which lets a seq stand above its instrument. expand()
        // relies on this check when it looks the name up with at().
        for (const auto& seq : out.sequences) {
            if (!out.instruments.count(seq.instrument)) {
                lineNo = seq.line;
                throw LineError{"seq uses unknown instrument \"" + seq.instrument + "\""};
            }
        }
        // Instruments alone are silent until a seq plays them, so they do not count here.
        if (out.layers.empty() && out.sequences.empty()) throw LineError{"the recipe makes no sound"};
    } catch (const LineError& e) {
        error = source + ":" + std::to_string(lineNo) + ": " + e.what;
        return false;
    }
    return true;
}

} // namespace soundgen
