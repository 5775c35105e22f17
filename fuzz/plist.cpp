// Property lists and sprite-frame atlases: the XML reader, the mapping to values, and the frames an
// atlas dictionary makes (no texture: the geometry alone).
#include "engine/core/Plist.h"
#include "engine/core/SpriteFrameCache.h"

#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    eng::Value root;
    std::string error;
    if (!eng::Plist::parse(text, root, &error) || root.getType() != eng::Value::Type::MAP) return 0;
    for (const auto& [name, entry] : root.asValueMap()) {
        eng::Rect r;
        eng::Vec2 p;
        eng::Plist::parseRect(entry.asString(), r);
        eng::Plist::parsePoint(name, p);
    }
    eng::SpriteFrameCache* cache = eng::SpriteFrameCache::getInstance();
    cache->addSpriteFramesWithDictionary(root.asValueMap(), nullptr, "fuzz.plist");
    cache->removeSpriteFrames();
    return 0;
}
