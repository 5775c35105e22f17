// System-font text through SDL2_ttf. A family name ("Arial") is looked up among the installed
// fonts (file name without extension, spaces ignored, any case); a missing one falls back to
// DejaVu Sans, which the project installs, and the substitution is logged once per name.
#pragma once

#include "engine/core/FontService.h"

#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

typedef struct _TTF_Font TTF_Font;

namespace eng {

class SdlFontService : public FontService {
public:
    // Initialises SDL2_ttf; `fontDirectories` are searched for family names (default: the
    // system's font folders and ~/.fonts).
    SdlFontService();
    explicit SdlFontService(std::vector<std::string> fontDirectories);
    ~SdlFontService() override;
    SdlFontService(const SdlFontService&) = delete;
    SdlFontService& operator=(const SdlFontService&) = delete;

    bool renderText(const TextRequest& request, Image& out) override;
    std::string resolveFont(const std::string& fontName) override;
    bool isReady() const { return m_ready; }

    // The lines the text is broken into at `width` pixels (0 = only at "\n").
    std::vector<std::string> breakLines(TTF_Font* font, const std::string& text, int width) const;

private:
    TTF_Font* fontFor(const std::string& file, int pixelSize);
    void indexFonts();

    bool m_ready = false;
    std::vector<std::string> m_dirs;
    bool m_indexed = false;
    std::map<std::string, std::string> m_index;  // normalised stem -> path
    std::map<std::string, std::string> m_resolved;
    std::map<std::pair<std::string, int>, TTF_Font*> m_fonts;
};

} // namespace eng
