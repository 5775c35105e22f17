// Accessors of tiled maps (the engine's TMX map node): sizes, layers and their tiles, object groups
// and objects with their shapes, property maps, and the conversions between the map file's y
// (downwards) and the scene's (upwards). A name that is not in the map gives an empty answer and
// a log line "TMX: ...".
#pragma once

#include "engine/core/TMXTiledMap.h"

#include <functional>
#include <string>
#include <vector>

// The conversion of the map files' texts (the framework's start installs qz_utf8ToGbk).
void qz_setUTF82GBKFunction(std::function<std::string(const std::string&)> convert);

eng::Size qz_tmGetTiledMapSize(eng::TMXTiledMap* map);
eng::Size qz_tmGetTileSize(eng::TMXTiledMap* map);
std::vector<eng::TMXLayer*> qz_tmGetAllLayers(eng::TMXTiledMap* map);
eng::TMXLayer* qz_tmGetLayer(eng::TMXTiledMap* map, const std::string& name);
std::vector<std::string> qz_tmGetAllLayerNames(eng::TMXTiledMap* map);

eng::TMXTilesetInfo* qz_tmGetLayerTileSet(eng::TMXLayer* layer);
eng::TMXTilesetInfo* qz_tmGetLayerTileSet(eng::TMXTiledMap* map, const std::string& layerName);
eng::Size qz_tmGetLayerSize(eng::TMXLayer* layer);
eng::Size qz_tmGetLayerSize(eng::TMXTiledMap* map, const std::string& layerName);
std::vector<uint32_t> qz_tmGetLayerTiles(eng::TMXLayer* layer);
std::vector<uint32_t> qz_tmGetLayerTiles(eng::TMXTiledMap* map, const std::string& layerName);
// The id at tile (x, y) counted from the top-left tile; 0 outside.
uint32_t qz_tmGetLayerTileGID(eng::TMXLayer* layer, int x, int y);
uint32_t qz_tmGetLayerTileGID(eng::TMXTiledMap* map, const std::string& layerName, int x, int y);

eng::TMXObjectGroup* qz_tmGetObjectGroup(eng::TMXTiledMap* map, const std::string& name);
std::vector<eng::TMXObjectGroup*> qz_tmGetAllObjectGroups(eng::TMXTiledMap* map);
std::vector<std::string> qz_tmGetAllObjectGroupNames(eng::TMXTiledMap* map);
eng::ValueMap qz_tmGetObject(eng::TMXObjectGroup* group, const std::string& name);
eng::ValueMap qz_tmGetObject(eng::TMXTiledMap* map, const std::string& groupName, const std::string& name);

eng::ValueMap qz_tmGetTiledMapProperties(eng::TMXTiledMap* map);
eng::ValueMap qz_tmGetLayerProperties(eng::TMXTiledMap* map, const std::string& layerName);
eng::ValueMap qz_tmGetTileProperties(eng::TMXTiledMap* map, uint32_t gid);
eng::ValueMap qz_tmGetObjectGroupProperties(eng::TMXTiledMap* map, const std::string& groupName);
eng::ValueMap qz_tmGetObjectProperties(eng::TMXTiledMap* map, const std::string& groupName, const std::string& name);
// "name=value" lines of the object's values, sorted by name.
std::string qz_tmGetObjectDescription(eng::TMXTiledMap* map, const std::string& groupName, const std::string& name);

// The object's "x", "y", "width", "height" (scene space, as loaded).
eng::Rect qz_tmGetObjectRect(eng::TMXTiledMap* map, const std::string& groupName, const std::string& name);
eng::Rect qz_tmGetObjectEllipse(eng::TMXTiledMap* map, const std::string& groupName, const std::string& name);
eng::Rect qz_tmGetObjectTile(eng::TMXTiledMap* map, const std::string& groupName, const std::string& name);
// (object x + point x, object y − point y) per point, the point coordinates as whole numbers.
std::vector<eng::Vec2> qz_tmGetObjectPolygon(eng::TMXTiledMap* map, const std::string& groupName, const std::string& name);
std::vector<eng::Vec2> qz_tmGetObjectPolyline(eng::TMXTiledMap* map, const std::string& groupName, const std::string& name);

// Map height in tiles × tile height − y.
float qz_tmConvertTMXyToSceneY(eng::TMXTiledMap* map, float y);
// The rectangle with y replaced by qz_tmConvertTMXyToSceneY(y + height).
eng::Rect qz_tmConvertTMXRectToSceneRect(eng::TMXTiledMap* map, const eng::Rect& rect);
// w × h tiles whose top-left tile is (x, y) counted from the top, in scene coordinates.
eng::Rect qz_tmGetTileRectLT2RD(eng::TMXTiledMap* map, int x, int y, int w, int h);
// qz_tmGetTileRectLT2RD(map, x, y + h − 1, w, h).
eng::Rect qz_tmGetTileRectLD2RT(eng::TMXTiledMap* map, int x, int y, int w, int h);
