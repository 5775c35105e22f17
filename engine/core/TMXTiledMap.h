// Tiled maps in the TMX format: a map node with one child node per tile layer (its tiles as sprites
// of the tile set's picture), the object groups and the property maps. Layer data may be XML tiles,
// CSV, or base64 (plain, zlib or gzip). Coordinates: tile (x, y) counts from the top-left tile;
// the layer nodes draw with y upwards, row 0 at the top of the map. Object "x" / "y" are converted
// to scene space on loading (y = map height in pixels − y − height); polygon and polyline points
// stay as the file has them (relative to the object, y downwards).
//
// A damaged file (bad XML, bad base64 or compressed data, data larger or smaller than its layer,
// an oversized map, missing tile sets) gives a clear log line under "TMX:"; the map is then not
// made (create gives null), except that a tile whose id no tile set covers is drawn empty.
#pragma once

#include "engine/core/Node.h"
#include "engine/core/RefPtr.h"
#include "engine/core/Value.h"

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace eng {

class Texture;

struct TMXTilesetInfo {
    std::string name;
    uint32_t firstGid = 1;
    Size tileSize;
    int spacing = 0;
    int margin = 0;
    int tileCount = 0;
    int columns = 0;
    std::string imageSource;  // resolved against the map's folder
    Size imageSize;
    ValueMap properties;
    std::map<uint32_t, ValueMap> tileProperties;  // by gid
    // The picture rectangle of `gid` (pixels, from the picture's top-left corner).
    Rect rectForGID(uint32_t gid) const;
};

class TMXLayer : public Node {
public:
    // Flip bits of a gid as the file stores them; the id itself is the rest.
    static constexpr uint32_t FLIPPED_H = 0x80000000u, FLIPPED_V = 0x40000000u, FLIPPED_D = 0x20000000u;
    static constexpr uint32_t GID_MASK = 0x1FFFFFFFu;

    const std::string& getLayerName() const { return m_name; }
    const Size& getLayerSize() const { return m_layerSize; }
    const Size& getMapTileSize() const { return m_tileSize; }
    // Row by row from the top-left tile, width × height ids (flip bits kept).
    const std::vector<uint32_t>& getTiles() const { return m_tiles; }
    // The tile set of the layer's first tile (null when the layer is empty or has none).
    TMXTilesetInfo* getTileSet() const { return m_tileset; }
    const ValueMap& getProperties() const { return m_properties; }
    Value getProperty(const std::string& name) const;
    // The id at tile (x, y) (flip bits removed), 0 outside the layer.
    uint32_t getTileGIDAt(const Vec2& tile) const;

private:
    friend class TMXTiledMap;
    std::string m_name;
    Size m_layerSize;
    Size m_tileSize;
    std::vector<uint32_t> m_tiles;
    TMXTilesetInfo* m_tileset = nullptr;
    ValueMap m_properties;
};

class TMXObjectGroup : public Ref {
public:
    const std::string& getGroupName() const { return m_name; }
    const ValueMap& getProperties() const { return m_properties; }
    // Each object a value map: "id", "name", "type", "x", "y", "width", "height", optional "gid",
    // "ellipse" / "point" (true), "points" / "polylinePoints" (vectors of {"x", "y"}), its
    // properties merged in and also under "properties".
    const ValueVector& getObjects() const { return m_objects; }
    // The first object of that name; an empty map when none.
    ValueMap getObject(const std::string& name) const;

private:
    friend class TMXTiledMap;
    std::string m_name;
    ValueMap m_properties;
    ValueVector m_objects;
};

class TMXTiledMap : public Node {
public:
    // Largest map accepted: 4096 tiles a side and 4,194,304 tiles a layer.
    static constexpr int MAX_SIDE = 4096;
    static constexpr int64_t MAX_TILES = 4194304;

    // Autoreleased; null when the file cannot be read or is malformed (logged).
    static TMXTiledMap* create(const std::string& tmxFile);
    // The map from its text; pictures and tile set files are looked up in `folder` ("" or ending
    // in "/").
    static TMXTiledMap* createWithXML(const std::string& xml, const std::string& folder, const std::string& label);

    const Size& getMapSize() const { return m_mapSize; }
    const Size& getTileSize() const { return m_tileSize; }
    const std::string& getOrientation() const { return m_orientation; }
    TMXLayer* getLayer(const std::string& name) const;
    const std::vector<TMXLayer*>& getLayers() const { return m_layers; }
    TMXObjectGroup* getObjectGroup(const std::string& name) const;
    const std::vector<RefPtr<TMXObjectGroup>>& getObjectGroups() const { return m_groups; }
    const ValueMap& getProperties() const { return m_properties; }
    Value getProperty(const std::string& name) const;
    // The properties of tile `gid` (flip bits removed); an empty map when it has none.
    ValueMap getPropertiesForGID(uint32_t gid) const;
    const std::vector<TMXTilesetInfo>& getTilesets() const { return m_tilesets; }

    // The conversion every text of a map file passes on loading (names, types, properties): the
    // framework installs its UTF-8 to GBK conversion here; none: texts stay UTF-8.
    static void setTextHook(std::function<std::string(const std::string&)> hook);
    // The log line of the last map that could not be made ("" after a good one).
    static const std::string& lastError();

private:
    TMXTiledMap() = default;
    ~TMXTiledMap() override;
    bool load(const std::string& xml, const std::string& folder, const std::string& label);
    void buildTiles(TMXLayer* layer);

    Size m_mapSize;
    Size m_tileSize;
    std::string m_orientation;
    std::vector<TMXTilesetInfo> m_tilesets;
    std::vector<TMXLayer*> m_layers;  // children of the map
    std::vector<RefPtr<TMXObjectGroup>> m_groups;
    ValueMap m_properties;
};

} // namespace eng
