// Tiled map files: the XML, the layer data in each encoding and compression, tile sets and objects.
#include "engine/core/Ref.h"
#include "engine/core/TMXTiledMap.h"

#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string xml(reinterpret_cast<const char*>(data), size);
    eng::AutoreleasePool pool;  // the map goes with it
    (void)eng::TMXTiledMap::createWithXML(xml, "", "fuzz.tmx");
    return 0;
}
