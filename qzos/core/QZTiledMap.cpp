// Tiled-map accessors over the engine's TMX node.
#include "qzos/core/QZTiledMap.h"

#include "qzos/core/QZLog.h"

namespace {

// Logs a failed lookup and returns whether the pointer is set. layerOf() and groupOf() use it for
// the log line alone and return their pointer, null or not, so their callers must still check it.
bool present(const void* p, const char* what, const std::string& name)
{
    if (!p) __QZLOG2("TMX: no %s \"%s\" in the map\n", what, name.c_str());
    return p != nullptr;
}

eng::TMXLayer* layerOf(eng::TMXTiledMap* map, const std::string& name)
{
    // A null map takes the same path as an unknown name, so the log line does not tell the two
    // apart.
    eng::TMXLayer* l = map ? map->getLayer(name) : nullptr;
    present(l, "layer", name);
    return l;
}

eng::TMXObjectGroup* groupOf(eng::TMXTiledMap* map, const std::string& name)
{
    eng::TMXObjectGroup* g = map ? map->getObjectGroup(name) : nullptr;
    present(g, "object group", name);
    return g;
}

float number(const eng::ValueMap& m, const char* key)
{
    auto it = m.find(key);
    // A missing key counts as 0, which lets the rectangle and point functions work on an object
    // that was not found.
    return it == m.end() ? 0.0f : it->second.asFloat();
}

std::vector<eng::Vec2> pointsOf(eng::TMXTiledMap* map, const std::string& group, const std::string& name, const char* key)
{
    const eng::ValueMap o = qz_tmGetObject(map, group, name);
    std::vector<eng::Vec2> out;
    auto it = o.find(key);
    // The type is tested before asValueVector() is called; an object without such a list gives no
    // points, just as a missing object does.
    if (it == o.end() || it->second.getType() != eng::Value::Type::VECTOR) return out;
    const float x = number(o, "x"), y = number(o, "y");
    for (const eng::Value& p : it->second.asValueVector()) {
        const eng::ValueMap& m = p.asValueMap();
        // Offsets are relative to the object and count downwards, while the result counts upwards,
        // hence the minus for y. An object at (100, 200) with the offset (10, 30) gives (110,
        // 170).
        out.emplace_back(x + float(m.at("x").asInt()), y - float(m.at("y").asInt()));
    }
    return out;
}

} // namespace

void qz_setUTF82GBKFunction(std::function<std::string(const std::string&)> convert)
{
    // Set through the class, not through a map, so there is no map argument and the hook is not
    // tied to one instance.
    eng::TMXTiledMap::setTextHook(std::move(convert));
}

eng::Size qz_tmGetTiledMapSize(eng::TMXTiledMap* map) { return map ? map->getMapSize() : eng::Size(); }
eng::Size qz_tmGetTileSize(eng::TMXTiledMap* map) { return map ? map->getTileSize() : eng::Size(); }
std::vector<eng::TMXLayer*> qz_tmGetAllLayers(eng::TMXTiledMap* map) { return map ? map->getLayers() : std::vector<eng::TMXLayer*>{}; }
eng::TMXLayer* qz_tmGetLayer(eng::TMXTiledMap* map, const std::string& name) { return layerOf(map, name); }

std::vector<std::string> qz_tmGetAllLayerNames(eng::TMXTiledMap* map)
{
    std::vector<std::string> names;
    // A null map gives an empty list here and therefore no names.
    for (eng::TMXLayer* l : qz_tmGetAllLayers(map)) names.push_back(l->getLayerName());
    return names;
}

eng::TMXTilesetInfo* qz_tmGetLayerTileSet(eng::TMXLayer* layer) { return layer ? layer->getTileSet() : nullptr; }
// The overloads taking a map and a name look the layer up with layerOf() and pass the result on
// even when null. The layer overload then returns its null, empty or zero value, so a missing
// layer is logged once and needs no second check.
eng::TMXTilesetInfo* qz_tmGetLayerTileSet(eng::TMXTiledMap* map, const std::string& n) { return qz_tmGetLayerTileSet(layerOf(map, n)); }
eng::Size qz_tmGetLayerSize(eng::TMXLayer* layer) { return layer ? layer->getLayerSize() : eng::Size(); }
eng::Size qz_tmGetLayerSize(eng::TMXTiledMap* map, const std::string& n) { return qz_tmGetLayerSize(layerOf(map, n)); }
std::vector<uint32_t> qz_tmGetLayerTiles(eng::TMXLayer* layer) { return layer ? layer->getTiles() : std::vector<uint32_t>{}; }
std::vector<uint32_t> qz_tmGetLayerTiles(eng::TMXTiledMap* map, const std::string& n) { return qz_tmGetLayerTiles(layerOf(map, n)); }

uint32_t qz_tmGetLayerTileGID(eng::TMXLayer* layer, int x, int y)
{
    // A null layer gives 0, which in TMX is also the number of an empty cell; callers cannot tell
    // the two apart. The coordinates are passed on without a range check.
    return layer ? layer->getTileGIDAt(eng::Vec2(float(x), float(y))) : 0;
}

uint32_t qz_tmGetLayerTileGID(eng::TMXTiledMap* map, const std::string& n, int x, int y)
{
    return qz_tmGetLayerTileGID(layerOf(map, n), x, y);
}

eng::TMXObjectGroup* qz_tmGetObjectGroup(eng::TMXTiledMap* map, const std::string& name) { return groupOf(map, name); }

std::vector<eng::TMXObjectGroup*> qz_tmGetAllObjectGroups(eng::TMXTiledMap* map)
{
    std::vector<eng::TMXObjectGroup*> out;
    if (map)
        for (const auto& g : map->getObjectGroups()) out.push_back(g.get());
    return out;
}

std::vector<std::string> qz_tmGetAllObjectGroupNames(eng::TMXTiledMap* map)
{
    std::vector<std::string> names;
    for (eng::TMXObjectGroup* g : qz_tmGetAllObjectGroups(map)) names.push_back(g->getGroupName());
    return names;
}

eng::ValueMap qz_tmGetObject(eng::TMXObjectGroup* group, const std::string& name)
{
    // Silent, because the overload taking a map has already had groupOf() log the missing group.
    if (!group) return {};
    eng::ValueMap o = group->getObject(name);
    // An empty result is what marks an object as not found, here and for the callers further down.
    if (o.empty()) __QZLOG2("TMX: no object \"%s\" in group \"%s\"\n", name.c_str(), group->getGroupName().c_str());
    return o;
}

eng::ValueMap qz_tmGetObject(eng::TMXTiledMap* map, const std::string& groupName, const std::string& name)
{
    return qz_tmGetObject(groupOf(map, groupName), name);
}

eng::ValueMap qz_tmGetTiledMapProperties(eng::TMXTiledMap* map) { return map ? map->getProperties() : eng::ValueMap{}; }

eng::ValueMap qz_tmGetLayerProperties(eng::TMXTiledMap* map, const std::string& n)
{
    eng::TMXLayer* l = layerOf(map, n);
    return l ? l->getProperties() : eng::ValueMap{};
}

eng::ValueMap qz_tmGetTileProperties(eng::TMXTiledMap* map, uint32_t gid) { return map ? map->getPropertiesForGID(gid) : eng::ValueMap{}; }

eng::ValueMap qz_tmGetObjectGroupProperties(eng::TMXTiledMap* map, const std::string& n)
{
    eng::TMXObjectGroup* g = groupOf(map, n);
    return g ? g->getProperties() : eng::ValueMap{};
}

eng::ValueMap qz_tmGetObjectProperties(eng::TMXTiledMap* map, const std::string& group, const std::string& name)
{
    const eng::ValueMap o = qz_tmGetObject(map, group, name);
    // Custom properties sit in a nested map under this key, apart from built-in values such as "x"
    // and "width". An object without them, or no object at all, gives an empty map.
    auto it = o.find("properties");
    return it == o.end() ? eng::ValueMap{} : it->second.asValueMap();
}

std::string qz_tmGetObjectDescription(eng::TMXTiledMap* map, const std::string& group, const std::string& name)
{
    std::string out;
    // The map returned by the call lives until the loop ends, so the references into it stay
    // valid. Lists and nested maps are shown by their size, for example "points=4 points"; a
    // missing object gives an empty string.
    for (const auto& [key, value] : qz_tmGetObject(map, group, name)) {
        const auto t = value.getType();
        out += key + "=" +
               (t == eng::Value::Type::VECTOR ? std::to_string(value.asValueVector().size()) + " points"
                : t == eng::Value::Type::MAP  ? std::to_string(value.asValueMap().size()) + " entries"
                                              : value.asString()) +
               "\n";
    }
    return out;
}

eng::Rect qz_tmGetObjectRect(eng::TMXTiledMap* map, const std::string& group, const std::string& name)
{
    const eng::ValueMap o = qz_tmGetObject(map, group, name);
    // The values are taken as the engine's node delivers them, without the conversion that
    // qz_tmConvertTMXRectToSceneRect() does. A missing object gives a rectangle of zeros.
    return {number(o, "x"), number(o, "y"), number(o, "width"), number(o, "height")};
}

// An ellipse is described by its bounding box, so it reads the same four keys as a rectangle.
eng::Rect qz_tmGetObjectEllipse(eng::TMXTiledMap* map, const std::string& g, const std::string& n) { return qz_tmGetObjectRect(map, g, n); }
eng::Rect qz_tmGetObjectTile(eng::TMXTiledMap* map, const std::string& g, const std::string& n) { return qz_tmGetObjectRect(map, g, n); }

std::vector<eng::Vec2> qz_tmGetObjectPolygon(eng::TMXTiledMap* map, const std::string& g, const std::string& n)
{
    // Polygons and polylines differ only in the key under which their points are stored.
    return pointsOf(map, g, n, "points");
}

std::vector<eng::Vec2> qz_tmGetObjectPolyline(eng::TMXTiledMap* map, const std::string& g, const std::string& n)
{
    return pointsOf(map, g, n, "polylinePoints");
}

float qz_tmConvertTMXyToSceneY(eng::TMXTiledMap* map, float y)
{
    // Map height in tiles times tile height is the height in pixels. With 20 rows of 32 the value
    // 100 becomes 540, and applying the function again gives 100 back.
    return qz_tmGetTiledMapSize(map).height * qz_tmGetTileSize(map).height - y;
}

eng::Rect qz_tmConvertTMXRectToSceneRect(eng::TMXTiledMap* map, const eng::Rect& r)
{
    // The origin moves from the top edge to the bottom edge, so the height is added before
    // flipping. In a map 640 high, a rectangle at (64, 96) of 32 by 64 has its lower edge at 160
    // and gets the origin (64, 480).
    return {r.origin.x, qz_tmConvertTMXyToSceneY(map, r.origin.y + r.size.height), r.size.width, r.size.height};
}

eng::Rect qz_tmGetTileRectLT2RD(eng::TMXTiledMap* map, int x, int y, int w, int h)
{
    const eng::Size t = qz_tmGetTileSize(map);
    // x and y name the top left tile, with rows counted downwards. Tile (2, 3) with a size of 1 by
    // 2 tiles of 32 gives the rectangle at (64, 96) of 32 by 64, which is then flipped.
    return qz_tmConvertTMXRectToSceneRect(map, {float(x) * t.width, float(y) * t.height, float(w) * t.width, float(h) * t.height});
}

eng::Rect qz_tmGetTileRectLD2RT(eng::TMXTiledMap* map, int x, int y, int w, int h)
{
    return qz_tmGetTileRectLT2RD(map, x, y + h - 1, w, h);
}
