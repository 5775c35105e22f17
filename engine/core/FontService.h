// System-font text rendering behind the labels: the backend draws text with a real font engine;
// without one (headless) a stand-in measures text from the font size so layouts stay close.
#pragma once

#include "engine/core/Image.h"
#include "engine/math/Vec2.h"

#include <string>

namespace eng {

enum class TextHAlignment { LEFT, CENTER, RIGHT };
enum class TextVAlignment { TOP, CENTER, BOTTOM };

struct TextRequest {
    std::string text;      // UTF-8; "\n" breaks lines
    std::string fontName;  // a family name ("Arial") or a font file (".ttf")
    float fontSize = 12;   // pixels of the em square
    // 0 × 0: one line per "\n", as wide as needed. A width wraps words at that width; a height
    // fixes the picture's height (text placed by the vertical alignment, cut off when taller).
    Size dimensions;
    TextHAlignment hAlignment = TextHAlignment::LEFT;
    TextVAlignment vAlignment = TextVAlignment::TOP;
};

class FontService {
public:
    virtual ~FontService() = default;
    // Draws the text white, coverage in alpha, into `out` (at least 1 × 1). False when no font
    // could be opened at all.
    virtual bool renderText(const TextRequest& request, Image& out) = 0;
    // The font file a family name resolves to ("" when the service has no files).
    virtual std::string resolveFont(const std::string& fontName) = 0;

    // Never null: the stand-in unless a backend installed a service. Not owned.
    static FontService& current();
    static void setCurrent(FontService* service);
};

} // namespace eng
