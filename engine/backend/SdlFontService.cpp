// SdlFontService: font lookup and line layout for system-font labels, drawn with SDL2_ttf.
#include "engine/backend/SdlFontService.h"

#include "engine/services/FileUtils.h"
#include "engine/services/ServiceLog.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace eng {

namespace {

// Turns a label's text and font name into an image of white glyphs whose alpha is their coverage.
// renderText drives the work: resolveFont maps the name to a file, fontFor opens that file at a
// pixel size, breakLines splits the text, and the lines are then copied into the output. Installed
// fonts are matched by file name, ignoring case, spaces, hyphens and underscores, and the folders
// are scanned when a name first needs them. Resolved names and opened fonts, failures included,
// are kept for the life of the service.
std::string normalise(const std::string& name) {
    std::string out;
    for (char c : name)
        if (c != ' ' && c != '-' && c != '_') out += char(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// Accepts only four-character extensions, since resolveFont cuts exactly four characters off; a
// bare .ttf is refused because it leaves no name.
bool hasFontExtension(const std::string& name) {
    std::string lower;
    for (char c : name) lower += char(std::tolower(static_cast<unsigned char>(c)));
    for (const char* e : {".ttf", ".otf", ".ttc"})
        if (lower.size() > 4 && lower.compare(lower.size() - 4, 4, e) == 0) return true;
    return false;
}

// System folders come first, so their copy of a font wins over one in the user's home.
std::vector<std::string> defaultDirectories() {
    std::vector<std::string> d{"/usr/share/fonts", "/usr/local/share/fonts"};
    if (const char* home = std::getenv("HOME")) {
        d.push_back(std::string(home) + "/.fonts");
        d.push_back(std::string(home) + "/.local/share/fonts");
    }
    return d;
}

} // namespace

SdlFontService::SdlFontService() : SdlFontService(defaultDirectories()) {}

SdlFontService::SdlFontService(std::vector<std::string> fontDirectories) : m_dirs(std::move(fontDirectories)) {
    m_ready = TTF_WasInit() || TTF_Init() == 0;
    if (!m_ready) serviceLog("FONT: SDL2_ttf cannot start: %s\n", TTF_GetError());
}

SdlFontService::~SdlFontService() {
    // Takes itself out as the current service before its fonts go, so that later text is not sent
    // to a destroyed object.
    if (&FontService::current() == this) FontService::setCurrent(nullptr);
    // Fonts must be closed while SDL2_ttf is still running. A null entry stands for a file that
    // could not be opened.
    for (auto& [k, f] : m_fonts)
        if (f) TTF_CloseFont(f);
    m_fonts.clear();
    if (m_ready) TTF_Quit();
}

void SdlFontService::indexFonts() {
    if (m_indexed) return;
    // Set before the scan, so the folders are walked once even when they hold no fonts; fonts
    // installed later are not noticed.
    m_indexed = true;
    namespace fs = std::filesystem;
    for (const std::string& dir : m_dirs) {
        std::error_code ec;
        if (!fs::is_directory(dir, ec)) continue;
        for (fs::recursive_directory_iterator it(dir, fs::directory_options::skip_permission_denied, ec), end;
             it != end && !ec; it.increment(ec)) {
            // Entries directly in the folder have depth 0, so files on five levels are indexed and
            // deeper folders are not entered.
            if (it.depth() > 4) {
                it.disable_recursion_pending();
                continue;
            }
            const fs::path& p = it->path();
            if (!hasFontExtension(p.filename().string())) continue;
            // The first folder in the list wins for a name.
            m_index.emplace(normalise(p.stem().string()), p.string());
        }
    }
}

std::string SdlFontService::resolveFont(const std::string& fontName) {
    if (auto it = m_resolved.find(fontName); it != m_resolved.end()) return it->second;
    std::string path;
    if (hasFontExtension(fontName)) {
        path = FileUtils::getInstance()->fullPathForFilename(fontName);
        if (path.empty()) path = FileUtils::getInstance()->fullPathForFilename("fonts/" + fontName);
    }
    if (path.empty()) {
        indexFonts();
        std::string stem = fontName;
        if (hasFontExtension(stem)) stem = stem.substr(0, stem.size() - 4);
        if (size_t slash = stem.find_last_of('/'); slash != std::string::npos) stem = stem.substr(slash + 1);
        const std::string key = normalise(stem);
        // Regular faces often carry a suffix in the file name: Open Sans gives opensans, which may
        // miss, then opensansregular, which matches OpenSans-Regular.ttf.
        for (const std::string& k : {key, key + "regular", key + "mt"})
            if (auto it = m_index.find(k); it != m_index.end()) {
                path = it->second;
                break;
            }
        if (path.empty()) {
            for (const char* fallback : {"dejavusans", "liberationsans", "freesans"})
                if (auto it = m_index.find(fallback); it != m_index.end()) {
                    path = it->second;
                    break;
                }
            if (path.empty() && !m_index.empty()) path = m_index.begin()->second;
            serviceLog("FONT: \"%s\" is not installed; using %s\n", fontName.c_str(),
                       path.empty() ? "nothing (no font found)" : path.c_str());
        }
    }
    m_resolved[fontName] = path;
    return path;
}

TTF_Font* SdlFontService::fontFor(const std::string& file, int pixelSize) {
    auto key = std::make_pair(file, pixelSize);
    if (auto it = m_fonts.find(key); it != m_fonts.end()) return it->second;
    TTF_Font* f = TTF_OpenFont(file.c_str(), pixelSize);
    if (!f) serviceLog("FONT: %s: cannot open: %s\n", file.c_str(), TTF_GetError());
    m_fonts[key] = f;
    return f;
}

std::vector<std::string> SdlFontService::breakLines(TTF_Font* font, const std::string& text, int width) const {
    std::vector<std::string> lines;
    auto measure = [&](const std::string& s) {
        int w = 0, h = 0;
        if (s.empty() || TTF_SizeUTF8(font, s.c_str(), &w, &h) != 0) return 0;
        return w;
    };
    size_t start = 0;
    // The limit is inclusive so that a final newline yields an empty last line: for one letter and
    // a newline, start reaches 2, the size, and one more line is added. Empty text gives one empty
    // line.
    while (start <= text.size()) {
        size_t nl = text.find('\n', start);
        std::string para = text.substr(start, nl == std::string::npos ? std::string::npos : nl - start);
        if (!para.empty() && para.back() == '\r') para.pop_back();
        if (width <= 0 || measure(para) <= width) {
            lines.push_back(para);
        } else {
            // Greedy word wrap; a word wider than the line is cut between characters.
            std::string line;
            size_t i = 0;
            while (i < para.size()) {
                size_t sp = para.find(' ', i);
                std::string word = para.substr(i, sp == std::string::npos ? std::string::npos : sp - i);
                std::string candidate = line.empty() ? word : line + " " + word;
                // With a width of 100, a space of 5 and words of 60, 30 and 50, the first two join
                // at 95; the third would make 150, so it starts a new line.
                if (measure(candidate) <= width) {
                    line = candidate;
                } else if (!line.empty() && measure(word) <= width) {
                    lines.push_back(line);
                    line = word;
                } else {
                    if (!line.empty()) {
                        lines.push_back(line);
                        line.clear();
                    }
                    std::string part;
                    for (size_t k = 0; k < word.size();) {
                        size_t len = 1;
                        unsigned char c = static_cast<unsigned char>(word[k]);
                        // The first byte gives the length of a UTF-8 character, so that a cut does
                        // not fall inside one: 0xE4 starts three bytes.
                        if (c >= 0xF0) len = 4;
                        else if (c >= 0xE0) len = 3;
                        else if (c >= 0xC0) len = 2;
                        std::string ch = word.substr(k, len);
                        // A part takes at least one character even if that is wider than the line,
                        // so the loop still moves on.
                        if (!part.empty() && measure(part + ch) > width) {
                            lines.push_back(part);
                            part.clear();
                        }
                        part += ch;
                        k += len;
                    }
                    line = part;
                }
                if (sp == std::string::npos) break;
                i = sp + 1;
            }
            lines.push_back(line);
        }
        if (nl == std::string::npos) break;
        start = nl + 1;
    }
    return lines;
}

bool SdlFontService::renderText(const TextRequest& r, Image& out) {
    if (!m_ready) return false;
    const std::string file = resolveFont(r.fontName);
    if (file.empty()) return false;
    const int px = std::max(1, int(std::lround(r.fontSize)));
    TTF_Font* font = fontFor(file, px);
    if (!font) return false;
    const int boxW = int(std::lround(r.dimensions.width)), boxH = int(std::lround(r.dimensions.height));
    const std::vector<std::string> lines = breakLines(font, r.text, boxW);
    const int skip = TTF_FontLineSkip(font);
    const int textH = skip * int(lines.size());
    std::vector<int> widths;
    int widest = 0;
    for (const std::string& l : lines) {
        int w = 0, h = 0;
        if (!l.empty()) TTF_SizeUTF8(font, l.c_str(), &w, &h);
        widths.push_back(w);
        widest = std::max(widest, w);
    }
    // A box side of 0 means fit the text; at least one pixel is kept so that empty text still
    // gives an image.
    const int W = std::max(1, boxW > 0 ? boxW : widest), H = std::max(1, boxH > 0 ? boxH : textH);
    if (!out.initWithSize(W, H)) return false;
    int top = 0;
    if (boxH > 0) {
        // For two lines of 30 in a box of 100, centring starts at 20 and bottom alignment at 40.
        // Text taller than the box gives a negative top, and the row check below clips it.
        if (r.vAlignment == TextVAlignment::CENTER) top = (H - textH) / 2;
        else if (r.vAlignment == TextVAlignment::BOTTOM) top = H - textH;
    }
    for (size_t i = 0; i < lines.size(); ++i) {
        // An empty line draws nothing but keeps its height, as y0 is counted from the line's
        // index.
        if (lines[i].empty()) continue;
        SDL_Surface* s = TTF_RenderUTF8_Blended(font, lines[i].c_str(), SDL_Color{255, 255, 255, 255});
        if (!s) continue;
        // RGBA32 fixes the byte order in memory on every platform, so alpha is at offset 3.
        SDL_Surface* rgba = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
        SDL_FreeSurface(s);
        if (!rgba) continue;
        int x0 = 0;
        if (r.hAlignment == TextHAlignment::CENTER) x0 = (W - widths[i]) / 2;
        else if (r.hAlignment == TextHAlignment::RIGHT) x0 = W - widths[i];
        const int y0 = top + int(i) * skip;
        SDL_LockSurface(rgba);
        for (int y = 0; y < rgba->h; ++y) {
            const int dy = y0 + y;
            if (dy < 0 || dy >= H) continue;
            const uint8_t* src = static_cast<const uint8_t*>(rgba->pixels) + size_t(y) * rgba->pitch;
            for (int x = 0; x < rgba->w; ++x) {
                const int dx = x0 + x;
                if (dx < 0 || dx >= W) continue;
                uint8_t* d = out.getData() + (size_t(dy) * W + dx) * 4;
                const uint8_t a = src[x * 4 + 3];
                // A line's surface can be taller than the line skip and overlap its neighbour;
                // keeping the larger alpha stops its clear pixels from wiping out glyphs already
                // drawn.
                if (a > d[3]) {
                    d[0] = d[1] = d[2] = 255;
                    d[3] = a;
                }
            }
        }
        SDL_UnlockSurface(rgba);
        SDL_FreeSurface(rgba);
    }
    return true;
}

} // namespace eng
