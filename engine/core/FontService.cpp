// FontService: the current text renderer and the stand-in that only measures.
#include "engine/core/FontService.h"

#include "engine/core/BMFontConfiguration.h"

#include <algorithm>
#include <cmath>

namespace eng {

namespace {

// Without a font engine: every character is 0.55 em wide, lines are 1.2 em apart; words wrap at
// the requested width. The picture is transparent.
class MeasuringFontService : public FontService {
public:
    bool renderText(const TextRequest& r, Image& out) override {
        const float em = std::max(1.0f, r.fontSize);
        const float charW = 0.55f * em, lineH = std::ceil(1.2f * em);
        const int perLine = r.dimensions.width > 0 ? std::max(1, int(r.dimensions.width / charW)) : 1 << 30;
        int lines = 1, col = 0, widest = 0;
        for (char32_t c : utf8ToUtf32(r.text)) {
            if (c == U'\n' || col >= perLine) {
                widest = std::max(widest, col);
                ++lines;
                col = c == U'\n' ? 0 : 1;
                continue;
            }
            ++col;
        }
        widest = std::max(widest, col);
        int w = r.dimensions.width > 0 ? int(r.dimensions.width) : int(std::ceil(widest * charW));
        int h = r.dimensions.height > 0 ? int(r.dimensions.height) : int(lines * lineH);
        return out.initWithSize(std::max(1, w), std::max(1, h));
    }
    std::string resolveFont(const std::string&) override { return {}; }
};

MeasuringFontService g_measuring;
FontService* g_current = nullptr;

} // namespace

FontService& FontService::current() { return g_current ? *g_current : g_measuring; }

void FontService::setCurrent(FontService* service) { g_current = service; }

} // namespace eng
