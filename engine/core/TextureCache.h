// Textures by file name (or any key): each picture is loaded once and shared.
#pragma once

#include "engine/core/GraphicsDevice.h"
#include "engine/core/Image.h"
#include "engine/core/RefPtr.h"
#include "engine/core/Renderer.h"

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace eng {

class TextureCache {
public:
    // Process-wide; destroyInstance releases every cached texture (call it before the device that
    // made them goes away).
    static TextureCache* getInstance();
    static void destroyInstance();

    // The texture of an image file, loaded on first use through FileUtils and the graphics
    // device; keyed by the resolved full path. Null (and a logged "TEXTURE: ..." line) when the
    // file is missing or cannot be decoded. The cache keeps a reference.
    Texture* addImage(const std::string& path);
    // A texture from an image already in memory, cached under `key`.
    Texture* addImage(const Image* image, const std::string& key);
    // A texture decoded from encoded picture data (PNG bytes), cached under `key`.
    Texture* addImageData(const uint8_t* data, size_t size, const std::string& key);

    // How a picture file becomes pixels (the platform's decoder, the one its devices use).
    using PictureDecoder = bool (*)(const uint8_t* data, size_t size, Image& out);
    // Picture files decoded ahead of their first use, on worker threads (two, so that a large
    // picture does not hold up the others); each one's texture is made at the next tick of the
    // main thread after its decode. An addImage before that makes it then (waiting for a decode
    // still under way). The files are read here, in the order given, which is the order they are
    // decoded in; files already cached, pending or missing are passed over.
    // Without a decoder the current device decodes, and nothing happens on the headless device,
    // whose decoding reads only the size. With one, decoding starts even before any device is
    // current (while the window opens); the texture is made by the device current at its use.
    void prefetch(const std::vector<std::string>& paths, PictureDecoder decoder = nullptr);
    // Blocks until every prefetched picture has been decoded.
    void waitForPrefetches();
    // Decoded prefetched pictures not yet made textures.
    size_t getPrefetchedCount();
    // Makes the texture of a decoded prefetched picture now (the main thread's queue does it for
    // each as it is decoded); nothing when it is still decoding or was taken.
    void makePrefetchedTexture(const std::string& key);

    // Null when absent. `key` is a file name (resolved like addImage) or a key given to addImage.
    Texture* getTextureForKey(const std::string& key) const;
    // The key under which `texture` is cached, or "".
    std::string getTextureFilePath(const Texture* texture) const;

    void removeTexture(Texture* texture);
    void removeTextureForKey(const std::string& key);
    void removeAllTextures();
    // Drops textures that only the cache still holds.
    void removeUnusedTextures();

    size_t getTextureCount() const { return m_textures.size(); }
    // Sum of width × height × bits per pixel / 8 over the cached textures.
    uint64_t getTotalBytes() const;
    void forEachTexture(const std::function<void(const std::string& key, Texture* texture)>& f) const;
    // "key" => "<key>" rc=<references> <w> x <h> @ 32 bpp => <KB> KB, one line each, and a total.
    std::string getCachedTextureInfo() const;

    // The pixel format new textures are asked for (the framework sets it at start-up). Stored for
    // the record: every texture here is RGBA 8888 whatever the value.
    static void setDefaultAlphaPixelFormat(int format) { s_defaultFormat = format; }
    static int getDefaultAlphaPixelFormat() { return s_defaultFormat; }

    ~TextureCache();

private:
    TextureCache() = default;
    std::string keyFor(const std::string& path) const;
    struct Prefetch {
        std::string key;
        GraphicsDevice* device = nullptr;  // the one current when it was asked for (null: any)
        PictureDecoder decoder = nullptr;  // null: the device's own
        std::vector<uint8_t> bytes;
        Image image;
        bool done = false, ok = false;
    };
    // The pending decode of `key` taken out of the queue, finished (null when there is none).
    std::shared_ptr<Prefetch> takePrefetch(const std::string& key);
    void decodeLoop();
    // The texture of a finished decode; the decoded picture is let go (and, when large, its memory
    // handed back) before this returns.
    RefPtr<Texture> textureOf(std::shared_ptr<Prefetch> p);
    // Hands the memory of the decoded pictures already made textures back to the system; called
    // after each picture of at least kLargePicture bytes.
    void releaseDecodedMemory();
    static constexpr size_t kLargePicture = 256 * 1024;

    std::mutex m_prefetchMutex;
    std::condition_variable m_prefetchChanged;
    std::map<std::string, std::shared_ptr<Prefetch>> m_prefetches;  // by key, until addImage takes them
    std::deque<std::shared_ptr<Prefetch>> m_decodeQueue;
    std::vector<std::thread> m_decoders;
    bool m_stopDecoding = false;

    std::map<std::string, RefPtr<Texture>> m_textures;
    static inline int s_defaultFormat = 2;
};

} // namespace eng
