// Skeleton files: bones, slots, skins and animations from JSON, then a few steps of an animation.
#include "engine/core/Ref.h"
#include "engine/core/SkeletonNode.h"

#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string json(reinterpret_cast<const char*>(data), size);
    eng::AutoreleasePool pool;
    eng::SkeletonNode* node = eng::SkeletonNode::createWithJson(json, "", 1, "fuzz.json");
    if (node) {
        node->setAnimation(0, "wave", true);  // a name the seed has; others are logged and skipped
        for (int i = 0; i < 3; ++i) node->update(0.25f);
    }
    return 0;
}
