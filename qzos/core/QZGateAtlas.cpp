// Laid-out image records and atlas loading through the engine's atlas hook.
#include "qzos/core/QZGateAtlas.h"

#include "engine/core/Director.h"
#include "engine/core/Node.h"
#include "engine/core/Plist.h"
#include "engine/core/SpriteFrameCache.h"
#include "engine/core/TextureCache.h"
#include "qzos/core/QZFile.h"
#include "qzos/core/QZGeometry.h"
#include "qzos/core/QZLog.h"
#include "qzos/core/QZText.h"

#include <cmath>
#include <map>
#include <set>

// "物理文件（无对应plist）"
const char* const QZ_GATE_STANDALONE_ATLAS = "\xCE\xEF\xC0\xED\xCE\xC4\xBC\xFE\xA3\xA8\xCE\xDE\xB6\xD4\xD3\xA6plist\xA3\xA9";

namespace {

// What is known about pictures and atlases, keyed by GBK names. The three maps are filled through
// the qz_gateAdd... functions, where the first entry for a name stays. The two sets are separate
// because an atlas can have its records long before its texture is loaded, and because a purge
// forgets the compiled set while the records remain valid.
struct Records {
    std::map<std::string, eng::Vec2> position;
    std::map<std::string, std::string> atlas;
    std::map<std::string, eng::Size> size;
    std::set<std::string> parsed;
    // An atlas enters this set after its texture has loaded, so a failed load is tried again on
    // the next request.
    std::set<std::string> compiled;
};

Records& records()
{
    // Built on first use, so it does not depend on the initialization order of other source files.
    static Records r;
    return r;
}

// One picture of an atlas as the file describes it.
struct FrameGeometry {
    eng::Rect rect;      // texture pixels
    eng::Vec2 offset;    // centre of the trimmed picture relative to the centre of the source (y up)
    eng::Size source;    // the untrimmed picture
    bool rotated = false;
};

// The result refers into `entry` or to the shared Null value, so it must not outlive the entry.
const eng::Value& field(const eng::ValueMap& entry, const char* key)
{
    auto it = entry.find(key);
    return it == entry.end() ? eng::Value::Null : it->second;
}

// Reads entry `name` of `atlas`; false (logged with the atlas, frame and key) for a broken entry.
bool readGeometry(const std::string& atlas, const std::string& name, const eng::Value& value, int format,
                  FrameGeometry& out)
{
    // Returns false in every case, so that a reader can log and leave in one statement.
    auto broken = [&](const char* key) {
        __QZLOG2("ATLAS: %s: frame \"%s\": missing or malformed \"%s\"; skipped\n", atlas.c_str(), name.c_str(), key);
        return false;
    };
    if (value.getType() != eng::Value::Type::MAP)
        return broken("frame dictionary");
    const eng::ValueMap& entry = value.asValueMap();
    // Format 0 keeps each number under its own key. The four rectangle keys are required; offset
    // and original size may be absent.
    if (format == 0) {
        for (const char* key : {"x", "y", "width", "height"}) {
            if (field(entry, key).isNull())
                return broken(key);
        }
        out.rect = {field(entry, "x").asFloat(), field(entry, "y").asFloat(), field(entry, "width").asFloat(),
                    field(entry, "height").asFloat()};
        out.offset = {field(entry, "offsetX").asFloat(), field(entry, "offsetY").asFloat()};
        // Negative original sizes are taken by their absolute value. When both come out as 0, the
        // trimmed size stands in for the source.
        out.source = {std::fabs(field(entry, "originalWidth").asFloat()),
                      std::fabs(field(entry, "originalHeight").asFloat())};
        if (out.source.width == 0 && out.source.height == 0)
            out.source = out.rect.size;
        out.rotated = false;
    } else {
        // Formats 1 and 2 hold the geometry as text. "frame" must be there and parse; "offset" and
        // "sourceSize" may be absent, but when present they must parse too.
        const eng::Value& frame = field(entry, "frame");
        if (frame.getType() != eng::Value::Type::STRING || !eng::Plist::parseRect(frame.asString(), out.rect))
            return broken("frame");
        const eng::Value& offset = field(entry, "offset");
        out.offset = {};
        if (!offset.isNull() && !eng::Plist::parsePoint(offset.asString(), out.offset))
            return broken("offset");
        const eng::Value& source = field(entry, "sourceSize");
        // Preset to the trimmed size, which stays in force when the entry has no "sourceSize".
        eng::Vec2 s{out.rect.size.width, out.rect.size.height};
        if (!source.isNull() && !eng::Plist::parsePoint(source.asString(), s))
            return broken("sourceSize");
        out.source = {s.x, s.y};
        // Rotation is read in format 2 and is false for format 1 even if the key is there.
        out.rotated = format == 2 && field(entry, "rotated").asBool();
    }
    if (out.rect.size.width < 0 || out.rect.size.height < 0)
        return broken("frame");
    return true;
}

int formatOf(const eng::ValueMap& content)
{
    auto meta = content.find("metadata");
    // An atlas without "metadata" is read as format 0.
    return meta == content.end() ? 0 : meta->second["format"].asInt();
}

// The pointer leads into `content` and is valid while that map lives. Null means no "frames"
// dictionary, which walkFrames takes as a file without pictures, not as an error.
const eng::ValueMap* framesOf(const eng::ValueMap& content)
{
    auto it = content.find("frames");
    if (it == content.end() || it->second.getType() != eng::Value::Type::MAP)
        return nullptr;
    return &it->second.asValueMap();
}

bool bothFramesExist(const std::string& name)
{
    const eng::SpriteFrameCache* cache = eng::SpriteFrameCache::getInstance();
    // Both X and X1 must be present; if one is gone, walkFrames adds the pair again.
    return cache->hasSpriteFrame(name) && cache->hasSpriteFrame(name + "1");
}

// Stores sizes and centres for X and X1, measured from the lower left corner of the source
// picture. With a source of 100 x 80, a trimmed size of 40 x 30 and an offset of (10, -5), X is
// 100 x 80 at (50, 40) and X1 is 40 x 30 at (10 + 50, -5 + 40) = (60, 35).
void recordGeometry(const std::string& name, const FrameGeometry& g)
{
    qz_gateAddSizeRecordOfPng1(name, g.source);
    qz_gateAddSizeRecordOfPng1(name + "1", g.rect.size);
    qz_gateAddPositionRecordOfPng1(name, {g.source.width / 2, g.source.height / 2});
    // The centre of the trimmed picture on the canvas.
    qz_gateAddPositionRecordOfPng1(name + "1", {g.offset.x + g.source.width / 2, g.offset.y + g.source.height / 2});
}

// Records of one atlas; `texture` null when only parsing. Frame names in the file are UTF-8.
void walkFrames(const std::string& atlas, const eng::ValueMap& content, eng::Texture* texture)
{
    const int format = formatOf(content);
    if (format < 0 || format > 2) {
        __QZLOG2("ATLAS: %s: metadata format %d is not read (0, 1 or 2 are); no frames\n", atlas.c_str(), format);
        return;
    }
    const eng::ValueMap* frames = framesOf(content);
    if (!frames)
        return;
    eng::SpriteFrameCache* cache = eng::SpriteFrameCache::getInstance();
    for (const auto& [utf8Name, entry] : *frames) {
        const std::string name = qz_utf8ToGbk(utf8Name);
        // Recorded before the geometry is read, so even a picture with a broken entry knows its
        // atlas. Records use the GBK name, the frame cache the UTF-8 name.
        qz_gateAddPlistRecordOfPng1(name, atlas);
        qz_gateAddPlistRecordOfPng1(name + "1", atlas);
        FrameGeometry g;
        if (!readGeometry(atlas, name, entry, format, g))
            continue;
        // Frames the cache already holds stay; their records are made again all the same, since the
        // records may have been forgotten while the cache kept the frames.
        if (texture && !bothFramesExist(utf8Name)) {
            // X: the ordinary trimmed frame; X1: the same texels as a picture of their own.
            cache->addSpriteFrame(eng::SpriteFrame::createWithTexture(texture, g.rect, g.rotated, g.offset, g.source),
                                  utf8Name);
            // A zero offset and a source equal to the trimmed size make X1 a picture without a
            // transparent border, centred on itself.
            cache->addSpriteFrame(
                eng::SpriteFrame::createWithTexture(texture, g.rect, g.rotated, eng::Vec2::zero(), g.rect.size),
                utf8Name + "1");
        }
        recordGeometry(name, g);
    }
}

std::string directoryOf(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    // The slash is kept so that a file name can be appended: "ui/main.plist" gives "ui/", and a
    // bare name gives "".
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string withPngExtension(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    const size_t dot = path.find_last_of('.');
    // A dot before the last slash belongs to a directory, so "v1.2/hero" becomes "v1.2/hero.png"
    // and not "v1.png". "ui/main.plist" becomes "ui/main.png".
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return path + ".png";
    return path.substr(0, dot) + ".png";
}

bool readAtlas(const std::string& atlas, eng::ValueMap& content)
{
    std::string error;
    if (eng::Plist::readFile(qz_gbkToUtf8(atlas), content, &error))
        return true;
    __QZLOG2("ATLAS: %s: %s\n", atlas.c_str(), error.c_str());
    return false;
}

void parseContent(const std::string& atlas, const eng::ValueMap& content)
{
    // Marked once the file has been read. An unreadable atlas does not get this far and is read
    // again on the next request.
    records().parsed.insert(atlas);
    walkFrames(atlas, content, nullptr);
}

// Compiles `atlas` with its parsed `content` (read here when null).
void compile(const std::string& atlas, const std::string& texture, const eng::ValueMap* given)
{
    Records& r = records();
    eng::ValueMap read;
    if (!given) {
        // Skips reading the file when there is nothing left to do. After qz_gatePurgeCachedData
        // the atlas is parsed but not compiled, so it is read again to restore its frames.
        if (r.parsed.count(atlas) && r.compiled.count(atlas))
            return;
        if (!readAtlas(atlas, read))
            return;
        given = &read;
    }
    if (!r.parsed.count(atlas))
        parseContent(atlas, *given);
    // Needed besides the test above, since content given by the atlas hook bypasses that one.
    if (r.compiled.count(atlas))
        return;
    // The texture is chosen in order: the argument, the metadata name beside the atlas, then the
    // atlas name with ".png". For "ui/main.plist" with metadata "sheet.png" that is
    // "ui/sheet.png". All paths here are UTF-8.
    std::string texturePath = qz_gbkToUtf8(texture);
    if (texturePath.empty()) {
        auto meta = given->find("metadata");
        if (meta != given->end()) {
            const std::string name = meta->second["textureFileName"].asString();
            if (!name.empty())
                texturePath = directoryOf(qz_gbkToUtf8(atlas)) + name;
        }
    }
    if (texturePath.empty())
        texturePath = withPngExtension(qz_gbkToUtf8(atlas));
    eng::Texture* tex = eng::TextureCache::getInstance()->addImage(texturePath);
    if (!tex) {
        __QZLOG2("ATLAS: %s: texture \"%s\" cannot be loaded; no frames\n", atlas.c_str(), texturePath.c_str());
        return;
    }
    // The second walk, now with a texture, adds the frames; records made by the first walk stay as
    // they are.
    walkFrames(atlas, *given, tex);
    r.compiled.insert(atlas);
}

} // namespace

eng::Vec2 qz_positionOfPng1InPack(const std::string& name)
{
    auto it = records().position.find(name);
    return it == records().position.end() ? eng::Vec2{} : it->second;
}

eng::Vec2 qz_gateGetPositionOfPng1InScreen(const std::string& name)
{
    // With gate 960 x 720 at origin (160, 0) and a visible screen of 1280 x 720 at (0, 0), canvas
    // position (260, 360) becomes (100, 360), then x = 100 * 1280 / 960 = 133.33, cut to 133, and
    // y stays 360. Positions left of the gate turn negative and are cut towards zero.
    const eng::Vec2 p = qz_positionOfPng1InPack(name) - qz_gateOrigin();
    const eng::Size gate = qz_gateSize();
    const eng::Size visible = qz_vsSize();
    const eng::Vec2 origin = qz_vsOrigin();
    const float x = std::trunc(p.x * visible.width / gate.width);
    const float y = std::trunc(p.y * visible.height / gate.height);
    return {std::trunc(x + origin.x), std::trunc(y + origin.y)};
}

eng::Vec2 qz_gatePositionRelateTo(const std::string& firstName, eng::Node* firstNode, const std::string& secondName,
                                  eng::Node* secondNode)
{
    const eng::Vec2 base = firstNode ? firstNode->getPosition() : eng::Vec2{};
    // With the first node at (300, 200) and canvas positions (100, 100) and (150, 80), the result
    // is (350, 180). A name without a record enters the sum as (0, 0).
    const eng::Vec2 p = base + (qz_positionOfPng1InPack(secondName) - qz_positionOfPng1InPack(firstName));
    if (secondNode)
        secondNode->setPosition(p);
    return p;
}

std::string qz_gateGetPlistForPng1(const std::string& name)
{
    auto it = records().atlas.find(name);
    return it == records().atlas.end() ? std::string() : it->second;
}

std::string qz_gateGetFileForPng1(const std::string& name)
{
    const std::string atlas = qz_gateGetPlistForPng1(name);
    if (atlas.empty() || atlas == QZ_GATE_STANDALONE_ATLAS)
        return name;
    // Derived from the atlas name alone; the metadata's texture name, which compile prefers, is
    // not looked at.
    return withPngExtension(atlas);
}

eng::Size qz_gateGetSizeOfPng1(const std::string& name)
{
    auto it = records().size.find(name);
    if (it != records().size.end())
        return it->second;
    qz_msgBox("\xD5\xD2\xB2\xBB\xB5\xBD\xB4\xF3\xD0\xA1", "png1=%s", name.c_str()); // 找不到大小
    return {};
}

void qz_gateAddPositionRecordOfPng1(const std::string& name, const eng::Vec2& position)
{
    // emplace leaves an existing entry untouched, so repeated walks over an atlas cannot move a
    // picture.
    records().position.emplace(name, position);
}

void qz_gateAddPlistRecordOfPng1(const std::string& name, const std::string& atlas)
{
    records().atlas.emplace(name, atlas);
}

void qz_gateAddSizeRecordOfPng1(const std::string& name, const eng::Size& size) { records().size.emplace(name, size); }

void qz_gateParsePlist(const std::string& atlas)
{
    if (records().parsed.count(atlas))
        return;
    eng::ValueMap content;
    if (readAtlas(atlas, content))
        parseContent(atlas, content);
}

void qz_gateCompilePlist(const std::string& atlas) { compile(atlas, std::string(), nullptr); }

void qz_gateCompilePlist(const std::string& atlas, const std::string& texture) { compile(atlas, texture, nullptr); }

// The frame-miss hook ends up here, so a missing frame can load its atlas on demand, provided the
// name was recorded beforehand.
void qz_gateCompilePlistForPng1(const std::string& name)
{
    const std::string atlas = qz_gateGetPlistForPng1(name);
    if (atlas.empty() || atlas == QZ_GATE_STANDALONE_ATLAS)
        return;
    qz_gateCompilePlist(atlas);
}

void qz_gateInstallAtlasHook()
{
    // A picture named by file that lives in an atlas: the atlas recorded for the name is loaded.
    eng::SpriteFrameCache::getInstance()->setFrameMissHook(
        [](const std::string& name) { qz_gateCompilePlistForPng1(qz_utf8ToGbk(name)); });
    eng::SpriteFrameCache::getInstance()->setAtlasLoadHook(
        [](const std::string& plist, const std::string& textureFile, const eng::ValueMap& content) {
            // An unreadable file is left to the engine, which reports it.
            if (content.empty())
                return false;
            // The engine's content is passed on, so the file is not read a second time. The names
            // are converted because records are keyed in GBK.
            compile(qz_utf8ToGbk(plist), qz_utf8ToGbk(textureFile), &content);
            return true;
        });
}

void qz_gateRecordResources()
{
    // The callback returns false to keep the walk going to the end of the list. Since the first
    // record stays, list order decides when a ".png" file and an atlas picture share a name.
    qz_fileEnumResource([](const std::string& name) {
        if (qz_fileIsSuffix(name, ".plist"))
            qz_gateParsePlist(name);
        else if (qz_fileIsSuffix(name, ".png") && name.find("._") == std::string::npos)
            qz_gateAddPlistRecordOfPng1(name, QZ_GATE_STANDALONE_ATLAS);
        return false;
    });
}

double qz_gateGetMemoryUsage()
{
    uint64_t bytes = 0;
    eng::TextureCache::getInstance()->forEachTexture([&bytes](const std::string&, eng::Texture* t) {
        // Every texture of this engine holds 32 bits per pixel.
        bytes += uint64_t(t->getPixelsWide()) * uint64_t(t->getPixelsHigh()) * 32 / 8;
    });
    return double(bytes) / 1048576.0;
}

void qz_gatePurgeCachedData()
{
    // Without this, compile would return early and frames dropped by the purge would not be added
    // again. The parsed set and the records stay, so positions and sizes remain available.
    records().compiled.clear();
    eng::Director::getInstance()->purgeCachedData();
}

void qz_gateResetRecordsForTest() { records() = Records{}; }
