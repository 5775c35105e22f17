// TMX reading: the XML through pugixml, layer data decoded and checked against its layer's size,
// tile sets (inline or in a .tsx file), object groups and properties; then the tile sprites.
#include "engine/core/TMXTiledMap.h"

#include "engine/core/Sprite.h"
#include "engine/core/TextureCache.h"
#include "engine/services/FileUtils.h"
#include "engine/services/ServiceLog.h"

#include <cstdlib>
#include <cstring>
#include <pugixml.hpp>
#include <stdexcept>
#include <zlib.h>

namespace eng {

namespace {

// Turns TMX XML into a map node with tile sprites, object groups and properties. create reads the
// file, createWithXML makes the map, and load parses the root, then the tile sets, then layers and
// object groups, with buildTiles adding sprites for each layer. Helpers throw TmxError on
// malformed input; load catches it, stores and logs the message, and createWithXML deletes the
// half-built map. Tile sets must be complete before the layers, because buildTiles searches them
// by tile id. The text hook and the last error are shared by all maps.
std::function<std::string(const std::string&)> s_textHook;
// Holds the message of the latest failed load and is emptied again when a map loads successfully.
std::string s_lastError;

// A malformed file: the message becomes the log line.
struct TmxError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Names, types and property keys and values pass through the hook; file paths do not.
std::string text(const char* utf8)
{
    return s_textHook ? s_textHook(utf8) : std::string(utf8);
}

// A whole number attribute within [lo, hi]; `fallback` when absent.
int intAttr(const pugi::xml_node& n, const char* name, int fallback, int lo, int hi)
{
    pugi::xml_attribute a = n.attribute(name);
    // The fallback is returned without a range check. Callers use this to detect a missing
    // attribute: with fallback -1 and a lower bound of 1, a negative result can only mean that it
    // was absent.
    if (!a) return fallback;
    char* end = nullptr;
    const long v = std::strtol(a.value(), &end, 10);
    // The number must fill the whole attribute, so an empty value and "12px" are both rejected, as
    // is anything outside the bounds.
    if (end == a.value() || *end != '\0' || v < lo || v > hi)
        throw TmxError(std::string("<") + n.name() + "> " + name + "=\"" + a.value() + "\" is not a whole number from " +
                       std::to_string(lo) + " to " + std::to_string(hi));
    return int(v);
}

ValueMap properties(const pugi::xml_node& owner)
{
    ValueMap out;
    for (pugi::xml_node p : owner.child("properties").children("property")) {
        // A value may stand in the attribute or as the element's text; the attribute wins when
        // both are there. The result stays a string whatever type the file declares, and a
        // repeated name keeps its last value.
        const char* value = p.attribute("value") ? p.attribute("value").value() : p.child_value();
        out[text(p.attribute("name").value())] = Value(text(value));
    }
    return out;
}

std::vector<uint8_t> base64(const char* s)
{
    static int8_t table[256];
    static bool ready = false;
    if (!ready) {
        // Filling with -1 marks characters outside the alphabet; the decoding loop relies on the
        // negative value to reject them.
        std::memset(table, -1, sizeof table);
        const char* a = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
        for (int i = 0; i < 64; ++i) table[uint8_t(a[i])] = int8_t(i);
        ready = true;
    }
    std::vector<uint8_t> out;
    uint32_t acc = 0;
    int bits = 0, pad = 0;
    for (const char* p = s; *p; ++p) {
        const uint8_t c = uint8_t(*p);
        if (c == ' ' || c == '\n' || c == '\r' || c == '\t') continue;
        if (c == '=') {
            ++pad;
            continue;
        }
        // Once padding has begun, only more padding or white space may follow.
        if (pad || table[c] < 0) throw TmxError(std::string("bad base64 data (character '") + char(c) + "')");
        // Six bits enter per character and a byte leaves as soon as eight are there. For "TWFu", T
        // = 19 and W = 22 give 19 * 64 + 22 = 1238 with 12 bits; shifted right by 4 that is 77,
        // the letter M, and 4 bits wait for the next character. Older bits run off the top of the
        // accumulator without harm, because the cast keeps only the low eight.
        acc = (acc << 6) | uint32_t(table[c]);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out.push_back(uint8_t(acc >> bits));
        }
    }
    // Six leftover bits mean a lone last character, which cannot form a byte. Two or three
    // characters in the last group leave 4 or 2 bits and are accepted, with or without their
    // padding.
    if (pad > 2 || bits >= 6) throw TmxError("bad base64 data (truncated)");
    return out;
}

// Inflates zlib or gzip data into exactly `expected` bytes; more or less is an error, so a small
// file can never unpack into more than its layer needs.
std::vector<uint8_t> inflateExactly(const std::vector<uint8_t>& in, size_t expected)
{
    // The spare byte makes oversized data visible: for 16 expected bytes the buffer holds 17, and
    // filling the last one proves that there is too much.
    std::vector<uint8_t> out(expected + 1);
    z_stream z {};
    // 15 asks for the largest window, and adding 32 lets zlib recognise a zlib or gzip header by
    // itself.
    if (inflateInit2(&z, 15 + 32) != Z_OK) throw TmxError("zlib cannot start");
    z.next_in = const_cast<Bytef*>(in.data());
    z.avail_in = uInt(in.size());
    z.next_out = out.data();
    z.avail_out = uInt(out.size());
    const int rc = inflate(&z, Z_FINISH);
    const size_t produced = out.size() - z.avail_out;
    // Freed before the checks, so none of the throws below leaks the inflate state.
    inflateEnd(&z);
    if (rc != Z_STREAM_END) {
        if (produced > expected) throw TmxError("compressed data unpacks to more than the layer's tiles");
        throw TmxError("bad compressed data");
    }
    if (produced != expected)
        throw TmxError("compressed data holds " + std::to_string(produced / 4) + " tiles, the layer " +
                       std::to_string(expected / 4));
    out.resize(expected);
    return out;
}

std::vector<uint32_t> layerData(const pugi::xml_node& data, size_t count)
{
    const std::string encoding = data.attribute("encoding").value();
    const std::string compression = data.attribute("compression").value();
    std::vector<uint32_t> gids;
    gids.reserve(count);
    if (encoding == "base64") {
        std::vector<uint8_t> bytes = base64(data.child_value());
        if (compression == "zlib" || compression == "gzip") bytes = inflateExactly(bytes, count * 4);
        else if (!compression.empty()) throw TmxError("compression \"" + compression + "\" is not supported");
        // Uncompressed base64 has not been measured yet. Each tile takes 4 bytes, so a 10 x 10
        // layer needs exactly 400, and the loop below indexes without further checks.
        if (bytes.size() != count * 4)
            throw TmxError("data holds " + std::to_string(bytes.size() / 4) + " tiles, the layer " + std::to_string(count));
        // Bytes are joined lowest first, whatever the machine's own byte order: 01 00 00 80
        // becomes 0x80000001.
        for (size_t i = 0; i < count; ++i)
            gids.push_back(uint32_t(bytes[i * 4]) | uint32_t(bytes[i * 4 + 1]) << 8 | uint32_t(bytes[i * 4 + 2]) << 16 |
                           uint32_t(bytes[i * 4 + 3]) << 24);
    } else if (encoding == "csv") {
        const char* p = data.child_value();
        while (*p) {
            while (*p == ' ' || *p == '\n' || *p == '\r' || *p == '\t' || *p == ',') ++p;
            if (!*p) break;
            char* end = nullptr;
            // Parsing in 64 bits lets a number too large for a tile id be noticed instead of being
            // cut down to 32 bits.
            const unsigned long long v = std::strtoull(p, &end, 10);
            if (end == p || v > 0xFFFFFFFFull) throw TmxError("bad CSV data near \"" + std::string(p, strnlen(p, 12)) + "\"");
            // Checked before the push, so surplus data stops at the layer's size instead of
            // growing the list.
            if (gids.size() == count) throw TmxError("CSV data holds more tiles than the layer's " + std::to_string(count));
            gids.push_back(uint32_t(v));
            p = end;
        }
    } else if (encoding.empty()) {
        for (pugi::xml_node t : data.children("tile")) {
            if (gids.size() == count) throw TmxError("more <tile> elements than the layer's " + std::to_string(count));
            // A tile element without a gid counts as an empty cell and still takes its place in
            // the grid.
            gids.push_back(uint32_t(t.attribute("gid").as_ullong(0)));
        }
    } else {
        throw TmxError("encoding \"" + encoding + "\" is not supported");
    }
    // Catches too few tiles in the CSV and element forms; code that indexes by row and column
    // depends on the exact count.
    if (gids.size() != count)
        throw TmxError("data holds " + std::to_string(gids.size()) + " tiles, the layer " + std::to_string(count));
    return gids;
}

// Reads pairs such as "0,0 10,5 -3,20" into maps with x and y. The numbers are kept as written,
// without the y conversion that the object's own position gets, and an empty list gives an empty
// result.
ValueVector points(const char* list)
{
    ValueVector out;
    const char* p = list;
    while (*p) {
        char* end = nullptr;
        const double x = std::strtod(p, &end);
        // The comma has to follow x directly. Stray text after a pair is caught here as well,
        // because the next round finds no number.
        if (end == p || *end != ',') throw TmxError(std::string("bad points \"") + list + "\"");
        p = end + 1;
        const double y = std::strtod(p, &end);
        if (end == p) throw TmxError(std::string("bad points \"") + list + "\"");
        p = end;
        while (*p == ' ') ++p;
        out.push_back(Value(ValueMap {{"x", Value(x)}, {"y", Value(y)}}));
    }
    return out;
}

} // namespace

// Expects an id that belongs to this set. With first id 1, 8 columns, 32 x 32 tiles, margin 1 and
// spacing 2, id 11 is local tile 10 in column 2 and row 1, so its rectangle starts at (1 + 2 * 34,
// 1 + 34) = (69, 35).
Rect TMXTilesetInfo::rectForGID(uint32_t gid) const
{
    const int local = int((gid & TMXLayer::GID_MASK) - firstGid);
    // A column count of 0 is possible when the image size is unknown; 1 keeps the division and
    // remainder below defined.
    const int cols = columns > 0 ? columns : 1;
    return {float(margin + (local % cols) * (tileSize.width + spacing)),
            float(margin + (local / cols) * (tileSize.height + spacing)), tileSize.width, tileSize.height};
}

Value TMXLayer::getProperty(const std::string& name) const
{
    auto it = m_properties.find(name);
    return it == m_properties.end() ? Value() : it->second;
}

uint32_t TMXLayer::getTileGIDAt(const Vec2& tile) const
{
    const int x = int(tile.x), y = int(tile.y);
    // Positions outside the layer read as 0, the same as an empty cell.
    if (x < 0 || y < 0 || x >= int(m_layerSize.width) || y >= int(m_layerSize.height)) return 0;
    // Rows are stored from the top of the map: in a layer 10 wide, tile (3, 2) is entry 23. The
    // mask strips the flip flags.
    return m_tiles[size_t(y) * size_t(m_layerSize.width) + size_t(x)] & GID_MASK;
}

// Returns a copy of the first object with that name, so changes to it do not reach the group; no
// match gives an empty map.
ValueMap TMXObjectGroup::getObject(const std::string& name) const
{
    for (const Value& o : m_objects) {
        const ValueMap& m = o.asValueMap();
        auto it = m.find("name");
        if (it != m.end() && it->second.asString() == name) return m;
    }
    return {};
}

TMXTiledMap::~TMXTiledMap() = default;

// Text is converted while a map loads, so the hook must be set before that; maps that are already
// loaded keep their strings.
void TMXTiledMap::setTextHook(std::function<std::string(const std::string&)> hook) { s_textHook = std::move(hook); }
const std::string& TMXTiledMap::lastError() { return s_lastError; }

TMXTiledMap* TMXTiledMap::create(const std::string& tmxFile)
{
    const std::string xml = FileUtils::getInstance()->getStringFromFile(tmxFile);
    if (xml.empty()) {
        s_lastError = "TMX: " + tmxFile + ": missing or empty";
        serviceLog("%s\n", s_lastError.c_str());
        return nullptr;
    }
    // The folder comes from the resolved path, so tile set files and pictures named in the map are
    // looked up beside it.
    const std::string path = FileUtils::getInstance()->fullPathForFilename(tmxFile);
    const size_t slash = path.rfind('/');
    return createWithXML(xml, slash == std::string::npos ? "" : path.substr(0, slash + 1), tmxFile);
}

TMXTiledMap* TMXTiledMap::createWithXML(const std::string& xml, const std::string& folder, const std::string& label)
{
    auto* map = new TMXTiledMap();
    // Node initialisation has to precede load, which sets the content size and adds children.
    if (!map->init() || !map->load(xml, folder, label)) {
        delete map;
        return nullptr;
    }
    map->autorelease();
    s_lastError.clear();
    return map;
}

bool TMXTiledMap::load(const std::string& xml, const std::string& folder, const std::string& label)
{
    try {
        pugi::xml_document doc;
        pugi::xml_parse_result parsed = doc.load_buffer(xml.data(), xml.size());
        if (!parsed)
            throw TmxError(std::string("bad XML at byte ") + std::to_string(parsed.offset) + ": " + parsed.description());
        pugi::xml_node root = doc.child("map");
        if (!root) throw TmxError("no <map> element");
        m_orientation = root.attribute("orientation").value();
        const int w = intAttr(root, "width", -1, 1, MAX_SIDE), h = intAttr(root, "height", -1, 1, MAX_SIDE);
        if (w < 0 || h < 0) throw TmxError("<map> needs width and height");
        // The product is formed in 64 bits so that it cannot overflow before it is compared with
        // the limit.
        if (int64_t(w) * h > MAX_TILES) throw TmxError("map of " + std::to_string(w) + " x " + std::to_string(h) + " tiles is too large");
        const int tw = intAttr(root, "tilewidth", -1, 1, 4096), th = intAttr(root, "tileheight", -1, 1, 4096);
        if (tw < 0 || th < 0) throw TmxError("<map> needs tilewidth and tileheight");
        m_mapSize = Size(float(w), float(h));
        m_tileSize = Size(float(tw), float(th));
        setContentSize({float(w * tw), float(h * th)});
        m_properties = properties(root);

        // Tile sets, inline or from their own file.
        std::vector<pugi::xml_document> external;
        for (pugi::xml_node ts : root.children("tileset")) {
            TMXTilesetInfo info;
            info.firstGid = uint32_t(intAttr(ts, "firstgid", 1, 1, int(TMXLayer::GID_MASK)));
            // The first id comes from the map's own element, since it depends on the map;
            // everything else is read from def, which may point into a separate file.
            pugi::xml_node def = ts;
            if (const char* source = ts.attribute("source").value(); *source) {
                const std::string file = folder + source;
                const std::string tsx = FileUtils::getInstance()->getStringFromFile(file);
                // The parsed document is stored in the vector because def is only a handle into it
                // and is read until the end of this round.
                external.emplace_back();
                if (tsx.empty() || !external.back().load_buffer(tsx.data(), tsx.size()) ||
                    !(def = external.back().child("tileset")))
                    throw TmxError(std::string("tile set file \"") + source + "\" is missing or malformed");
            }
            info.name = text(def.attribute("name").value());
            info.tileSize = Size(float(intAttr(def, "tilewidth", tw, 1, 4096)), float(intAttr(def, "tileheight", th, 1, 4096)));
            info.spacing = intAttr(def, "spacing", 0, 0, 4096);
            info.margin = intAttr(def, "margin", 0, 0, 4096);
            info.properties = properties(def);
            pugi::xml_node image = def.child("image");
            if (image) {
                info.imageSource = folder + image.attribute("source").value();
                info.imageSize = Size(float(intAttr(image, "width", 0, 0, 65536)), float(intAttr(image, "height", 0, 0, 65536)));
            }
            // The last column has no spacing after it, so one spacing is added before dividing. An
            // image 272 wide with margin 1, spacing 2 and tiles of 32 gives (272 - 2 + 2) / 34 = 8
            // columns.
            const int fitCols = int((info.imageSize.width - 2 * info.margin + info.spacing) / (info.tileSize.width + info.spacing));
            const int fitRows = int((info.imageSize.height - 2 * info.margin + info.spacing) / (info.tileSize.height + info.spacing));
            // Counts given in the file take precedence over the computed ones. Clamping at 0
            // covers an absent or too small image; a set whose tile count ends up 0 matches no id
            // in buildTiles.
            info.columns = intAttr(def, "columns", std::max(fitCols, 0), 0, 65536);
            info.tileCount = intAttr(def, "tilecount", std::max(fitCols, 0) * std::max(fitRows, 0), 0, 1 << 24);
            for (pugi::xml_node t : def.children("tile")) {
                const int id = intAttr(t, "id", -1, 0, 1 << 24);
                ValueMap props = properties(t);
                // Stored under the map-wide id so that getPropertiesForGID can look it up
                // directly: local tile 3 of a set starting at 65 goes under 68.
                if (id >= 0 && !props.empty()) info.tileProperties[info.firstGid + uint32_t(id)] = std::move(props);
            }
            m_tilesets.push_back(std::move(info));
        }

        // A second pass over the root lets layers use tile sets that appear later in the file.
        // Elements of other kinds are passed over.
        for (pugi::xml_node node : root.children()) {
            const std::string kind = node.name();
            if (kind == "layer") {
                auto* layer = new TMXLayer();
                layer->init();
                layer->autorelease();
                // The layer joins the map before its data is read, so if a later step throws it
                // goes away with the map. Its z order is the number of layers before it: 0 for the
                // first, 1 for the second.
                addChild(layer, int(m_layers.size()));
                m_layers.push_back(layer);
                layer->m_name = text(node.attribute("name").value());
                // A layer may state its own size; the map's size is the default.
                const int lw = intAttr(node, "width", w, 1, MAX_SIDE), lh = intAttr(node, "height", h, 1, MAX_SIDE);
                if (int64_t(lw) * lh > MAX_TILES) throw TmxError("layer \"" + layer->m_name + "\" is too large");
                layer->m_layerSize = Size(float(lw), float(lh));
                layer->m_tileSize = m_tileSize;
                layer->m_properties = properties(node);
                layer->setVisible(intAttr(node, "visible", 1, 0, 1) == 1);
                pugi::xml_node data = node.child("data");
                if (!data) throw TmxError("layer \"" + layer->m_name + "\" has no <data>");
                // The inner catch only adds the layer's name to the message and throws on to the
                // outer one.
                try {
                    layer->m_tiles = layerData(data, size_t(lw) * size_t(lh));
                } catch (const TmxError& e) {
                    throw TmxError("layer \"" + layer->m_name + "\": " + e.what());
                }
                buildTiles(layer);
            } else if (kind == "objectgroup") {
                RefPtr<TMXObjectGroup> group(new TMXObjectGroup());
                group->release();  // the RefPtr holds the only reference
                group->m_name = text(node.attribute("name").value());
                group->m_properties = properties(node);
                const double mapHeight = double(h) * th;
                for (pugi::xml_node o : node.children("object")) {
                    ValueMap m = properties(o);
                    // Custom properties are available twice: at the top level and, as a copy,
                    // under "properties". The fields written next replace top-level entries of the
                    // same name, so a custom "name" survives only in the copy.
                    if (!m.empty()) m["properties"] = Value(m);
                    m["id"] = Value(o.attribute("id").as_int(0));
                    m["name"] = Value(text(o.attribute("name").value()));
                    m["type"] = Value(text(o.attribute("type").value()));
                    const double ow = o.attribute("width").as_double(0), oh = o.attribute("height").as_double(0);
                    m["x"] = Value(o.attribute("x").as_double(0));
                    // The file measures y down from the top edge, while nodes measure up from the
                    // bottom. In a map 480 high, an object at y 100 with height 40 gets 480 - 100
                    // - 40 = 340, its lower edge.
                    m["y"] = Value(mapHeight - o.attribute("y").as_double(0) - oh);
                    m["width"] = Value(ow);
                    m["height"] = Value(oh);
                    // The key exists only for objects that show a tile, and the flip flags are
                    // removed from the id.
                    if (o.attribute("gid")) m["gid"] = Value(int64_t(o.attribute("gid").as_ullong(0) & TMXLayer::GID_MASK));
                    if (o.child("ellipse")) m["ellipse"] = Value(true);
                    if (o.child("point")) m["point"] = Value(true);
                    // A closed outline goes under "points" and an open one under "polylinePoints",
                    // so readers can tell them apart by key.
                    if (pugi::xml_node p = o.child("polygon")) m["points"] = Value(points(p.attribute("points").value()));
                    if (pugi::xml_node p = o.child("polyline"))
                        m["polylinePoints"] = Value(points(p.attribute("points").value()));
                    group->m_objects.push_back(Value(std::move(m)));
                }
                m_groups.push_back(group);
            }
        }
        return true;
    } catch (const TmxError& e) {
        s_lastError = "TMX: " + label + ": " + e.what();
        serviceLog("%s\n", s_lastError.c_str());
        return false;
    }
}

void TMXTiledMap::buildTiles(TMXLayer* layer)
{
    const int lw = int(layer->m_layerSize.width), lh = int(layer->m_layerSize.height);
    size_t uncovered = 0;
    // Remembers the texture of each set for this layer, null included, so a picture that cannot be
    // read is tried and logged once per layer and not for each tile.
    std::map<const TMXTilesetInfo*, Texture*> textures;
    for (int y = 0; y < lh; ++y)
        for (int x = 0; x < lw; ++x) {
            // Taken by reference because an id without a tile set is cleared in place below.
            uint32_t& raw = layer->m_tiles[size_t(y) * size_t(lw) + size_t(x)];
            const uint32_t gid = raw & TMXLayer::GID_MASK;
            if (gid == 0) continue;
            const TMXTilesetInfo* set = nullptr;
            // The search runs to the end without stopping, so if id ranges overlap the last
            // matching set is used.
            for (const TMXTilesetInfo& ts : m_tilesets)
                if (gid >= ts.firstGid && gid < ts.firstGid + uint32_t(ts.tileCount)) set = &ts;
            if (!set) {
                // Only the first such tile is logged with its position; the total follows after
                // the loop, which keeps a damaged layer from flooding the log.
                if (uncovered++ == 0)
                    serviceLog("TMX: layer \"%s\": tile id %u at (%d, %d) belongs to no tile set; drawn empty\n",
                               layer->m_name.c_str(), gid, x, y);
                // Clearing the cell makes getTileGIDAt agree with what is drawn.
                raw = 0;
                continue;
            }
            // The layer refers to the first set it uses by address, so that entry of m_tilesets
            // must stay where it is for as long as the layer needs it.
            if (!layer->m_tileset) layer->m_tileset = const_cast<TMXTilesetInfo*>(set);
            auto it = textures.find(set);
            if (it == textures.end()) {
                Texture* t = set->imageSource.empty() ? nullptr : TextureCache::getInstance()->addImage(set->imageSource);
                if (!t) serviceLog("TMX: tile set \"%s\": picture \"%s\" cannot be read; its tiles are not drawn\n",
                                   set->name.c_str(), set->imageSource.c_str());
                it = textures.emplace(set, t).first;
            }
            // The cell keeps its id even though no sprite is made for it, so lookups still report
            // the tile.
            if (!it->second) continue;
            Sprite* s = Sprite::createWithTexture(it->second, set->rectForGID(gid));
            if (!s) continue;
            // Sprites are anchored at their centre by default; the lower-left corner lets the grid
            // position be used directly.
            s->setAnchorPoint({0, 0});
            // Row 0 is the top row, so it gets the largest y. With 15 rows and tiles 32 high, row
            // 0 lies at 448 and row 14 at 0.
            s->setPosition(float(x) * m_tileSize.width, float(lh - 1 - y) * m_tileSize.height);
            // The flags are read from the raw value, because gid has already been masked.
            s->setFlippedX((raw & TMXLayer::FLIPPED_H) != 0);
            s->setFlippedY((raw & TMXLayer::FLIPPED_V) != 0);
            layer->addChild(s);
        }
    if (uncovered > 1) serviceLog("TMX: layer \"%s\": %zu tiles in all without a tile set\n", layer->m_name.c_str(), uncovered);
}

TMXLayer* TMXTiledMap::getLayer(const std::string& name) const
{
    for (TMXLayer* l : m_layers)
        if (l->getLayerName() == name) return l;
    return nullptr;
}

TMXObjectGroup* TMXTiledMap::getObjectGroup(const std::string& name) const
{
    for (const auto& g : m_groups)
        if (g->getGroupName() == name) return g.get();
    return nullptr;
}

Value TMXTiledMap::getProperty(const std::string& name) const
{
    auto it = m_properties.find(name);
    return it == m_properties.end() ? Value() : it->second;
}

// Flip flags are ignored. An empty map is returned both for an unknown id and for a tile without
// properties.
ValueMap TMXTiledMap::getPropertiesForGID(uint32_t gid) const
{
    for (const TMXTilesetInfo& ts : m_tilesets) {
        auto it = ts.tileProperties.find(gid & TMXLayer::GID_MASK);
        if (it != ts.tileProperties.end()) return it->second;
    }
    return {};
}

} // namespace eng
