// TextureCache: one texture per picture file or key.
#include "engine/core/TextureCache.h"

#include "engine/core/GraphicsDevice.h"
#include "engine/services/FileUtils.h"
#include "engine/services/ServiceLog.h"

#include <cstdio>
#include <memory>

namespace eng {

namespace {
std::unique_ptr<TextureCache>& instanceSlot() {
    static std::unique_ptr<TextureCache> s;
    return s;
}
} // namespace

TextureCache* TextureCache::getInstance() {
    auto& s = instanceSlot();
    if (!s) s.reset(new TextureCache());
    return s.get();
}

void TextureCache::destroyInstance() { instanceSlot().reset(); }

std::string TextureCache::keyFor(const std::string& path) const {
    std::string full = FileUtils::getInstance()->fullPathForFilename(path);
    return full.empty() ? path : full;
}

Texture* TextureCache::addImage(const std::string& path) {
    if (path.empty()) return nullptr;
    if (auto it = m_textures.find(path); it != m_textures.end()) return it->second.get();
    const std::string key = keyFor(path);
    if (auto it = m_textures.find(key); it != m_textures.end()) return it->second.get();
    std::vector<uint8_t> bytes = FileUtils::getInstance()->getDataFromFile(key);
    if (bytes.empty()) {
        serviceLog("TEXTURE: %s: picture file not found\n", path.c_str());
        return nullptr;
    }
    Image img;
    if (!img.initWithImageData(bytes.data(), bytes.size())) {
        serviceLog("TEXTURE: %s: cannot decode the picture\n", path.c_str());
        return nullptr;
    }
    RefPtr<Texture> tex = GraphicsDevice::current().createTexture(img);
    if (!tex) {
        serviceLog("TEXTURE: %s: the device made no texture (%d x %d)\n", path.c_str(), img.getWidth(),
                   img.getHeight());
        return nullptr;
    }
    m_textures[key] = tex;
    return tex.get();
}

Texture* TextureCache::addImage(const Image* image, const std::string& key) {
    if (!image || image->isEmpty()) return nullptr;
    if (auto it = m_textures.find(key); it != m_textures.end()) return it->second.get();
    RefPtr<Texture> tex = GraphicsDevice::current().createTexture(*image);
    if (!tex) return nullptr;
    m_textures[key] = tex;
    return tex.get();
}

Texture* TextureCache::addImageData(const uint8_t* data, size_t size, const std::string& key) {
    if (auto it = m_textures.find(key); it != m_textures.end()) return it->second.get();
    Image img;
    if (!img.initWithImageData(data, size)) {
        serviceLog("TEXTURE: %s: cannot decode the picture data\n", key.c_str());
        return nullptr;
    }
    return addImage(&img, key);
}

Texture* TextureCache::getTextureForKey(const std::string& key) const {
    if (auto it = m_textures.find(key); it != m_textures.end()) return it->second.get();
    if (auto it = m_textures.find(keyFor(key)); it != m_textures.end()) return it->second.get();
    return nullptr;
}

std::string TextureCache::getTextureFilePath(const Texture* texture) const {
    for (const auto& [k, t] : m_textures)
        if (t.get() == texture) return k;
    return {};
}

void TextureCache::removeTexture(Texture* texture) {
    for (auto it = m_textures.begin(); it != m_textures.end();) {
        if (it->second.get() == texture) it = m_textures.erase(it);
        else ++it;
    }
}

void TextureCache::removeTextureForKey(const std::string& key) {
    if (m_textures.erase(key) == 0) m_textures.erase(keyFor(key));
}

void TextureCache::removeAllTextures() { m_textures.clear(); }

void TextureCache::removeUnusedTextures() {
    for (auto it = m_textures.begin(); it != m_textures.end();) {
        if (it->second->getReferenceCount() == 1) it = m_textures.erase(it);
        else ++it;
    }
}

uint64_t TextureCache::getTotalBytes() const {
    uint64_t total = 0;
    for (const auto& [k, t] : m_textures) total += uint64_t(t->getPixelsWide()) * uint64_t(t->getPixelsHigh()) * 4;
    return total;
}

void TextureCache::forEachTexture(const std::function<void(const std::string&, Texture*)>& f) const {
    for (const auto& [k, t] : m_textures) f(k, t.get());
}

std::string TextureCache::getCachedTextureInfo() const {
    std::string out;
    char line[512];
    for (const auto& [k, t] : m_textures) {
        const uint64_t bytes = uint64_t(t->getPixelsWide()) * t->getPixelsHigh() * 4;
        std::snprintf(line, sizeof line, "\"%s\" rc=%u %d x %d @ 32 bpp => %llu KB\n", k.c_str(),
                      t->getReferenceCount(), t->getPixelsWide(), t->getPixelsHigh(),
                      static_cast<unsigned long long>(bytes / 1024));
        out += line;
    }
    std::snprintf(line, sizeof line, "TextureCache: %zu textures, %.2f MB\n", m_textures.size(),
                  double(getTotalBytes()) / (1024.0 * 1024.0));
    out += line;
    return out;
}

} // namespace eng
