// TextureCache: one texture per picture file or key.
#include "engine/core/TextureCache.h"

#include "engine/core/GraphicsDevice.h"
#include "engine/services/FileUtils.h"
#include "engine/services/MainThreadQueue.h"
#include "engine/services/ServiceLog.h"

#include <algorithm>
#ifdef __GLIBC__
#include <malloc.h>
#endif
#include <cstdio>
#include <memory>

namespace eng {

namespace {
// Workers decoding prefetched pictures.
constexpr size_t decoderThreads = 2;

// Built on the first call, so nothing depends on the order in which static objects of different
// files are set up.
std::unique_ptr<TextureCache>& instanceSlot() {
    static std::unique_ptr<TextureCache> s;
    return s;
}
} // namespace

// A call after destroyInstance makes a new, empty cache.
TextureCache* TextureCache::getInstance() {
    auto& s = instanceSlot();
    if (!s) s.reset(new TextureCache());
    return s.get();
}

void TextureCache::destroyInstance() { instanceSlot().reset(); }

// Pictures still queued are dropped undecoded, but one already being decoded is finished first,
// because join waits for its worker.
TextureCache::~TextureCache() {
    {
        // The flag changes under the mutex so that a worker between testing its wait condition and
        // going to sleep cannot miss the wake-up and leave join waiting forever.
        std::lock_guard<std::mutex> lock(m_prefetchMutex);
        m_stopDecoding = true;
    }
    m_prefetchChanged.notify_all();
    for (std::thread& t : m_decoders) t.join();
}

// Reads the files here, on the calling thread, and leaves only the decoding to the workers. Paths
// that already have a texture or a pending entry are skipped. Without a decoder of its own the
// call needs a device, so it does nothing when headless.
void TextureCache::prefetch(const std::vector<std::string>& paths, PictureDecoder decoder) {
    if (!decoder && GraphicsDevice::isHeadless()) return;
    std::vector<std::pair<std::string, std::shared_ptr<Prefetch>>> fresh;
    for (const std::string& path : paths) {
        if (path.empty() || m_textures.count(path)) continue;
        const std::string key = keyFor(path);
        if (m_textures.count(key)) continue;
        // Two paths in one call can resolve to the same key, and m_prefetches does not show the
        // first of them yet, as it is filled only after the loop.
        if (std::any_of(fresh.begin(), fresh.end(), [&](const auto& f) { return f.first == key; })) continue;
        {
            // Held for the lookup only, so that the file reading below does not hold up the
            // workers.
            std::lock_guard<std::mutex> lock(m_prefetchMutex);
            if (m_prefetches.count(key)) continue;
        }
        auto p = std::make_shared<Prefetch>();
        p->key = key;
        if (decoder) p->decoder = decoder;
        else p->device = &GraphicsDevice::current();
        p->bytes = FileUtils::getInstance()->getDataFromFile(key);
        if (p->bytes.empty()) continue;  // addImage reports it when it is asked for
        fresh.emplace_back(key, std::move(p));
    }
    if (fresh.empty()) return;
    {
        // Map and queue share each entry: the queue hands it to a worker, the map lets addImage
        // and the main-thread task find it by key.
        std::lock_guard<std::mutex> lock(m_prefetchMutex);
        for (auto& [key, p] : fresh) {
            m_prefetches[key] = p;
            m_decodeQueue.push_back(p);
        }
    }
    while (m_decoders.size() < decoderThreads) m_decoders.emplace_back([this] { decodeLoop(); });
    // Workers started just now may not be waiting yet; they lose nothing, since they test the
    // queue before they sleep.
    m_prefetchChanged.notify_all();
}

// The mutex is held throughout except while waiting, decoding and trimming memory.
void TextureCache::decodeLoop() {
    // Decoding keeps no state of the device's; the cache (and this thread with it) goes before the
    // device does.
    std::unique_lock<std::mutex> lock(m_prefetchMutex);
    for (;;) {
        m_prefetchChanged.wait(lock, [this] { return m_stopDecoding || !m_decodeQueue.empty(); });
        if (m_stopDecoding) return;
        // This reference keeps the entry alive even if takePrefetch removes it from the map during
        // decoding.
        std::shared_ptr<Prefetch> p = m_decodeQueue.front();
        m_decodeQueue.pop_front();
        lock.unlock();
        // Only this thread touches the picture until it is marked done.
        const bool ok = (p->decoder ? p->decoder(p->bytes.data(), p->bytes.size(), p->image)
                                    : p->device->decodeImage(p->bytes.data(), p->bytes.size(), p->image)) &&
                        !p->image.isEmpty();
        // The result is published under the mutex, so whoever sees done set also sees the finished
        // picture and ok.
        lock.lock();
        p->ok = ok;
        p->done = true;
        p->bytes.clear();
        // Idle workers, takePrefetch and waitForPrefetches share this condition variable, hence
        // notify_all: waking just one could pick a thread whose condition still fails.
        m_prefetchChanged.notify_all();
        // The texture is made at the main thread's next tick, one picture at a time as each is
        // decoded, rather than all in the frame that first draws them.
        if (ok) MainThreadQueue::post([key = p->key] { TextureCache::getInstance()->makePrefetchedTexture(key); });
#ifdef __GLIBC__
        // The decoders' scratch memory (a picture's size or more, each) goes back to the system
        // once the queue is empty, instead of staying in this thread's heap, which no other
        // thread's allocations use.
        if (m_decodeQueue.empty()) {
            // Pictures queued while the lock is open are not missed, as the wait at the top of the
            // loop tests the queue again.
            lock.unlock();
            malloc_trim(0);
            lock.lock();
        }
#endif
    }
}

// Hands the entry for `key` to the caller, blocking until it is decoded; null when there is none.
// As the entry leaves the map first, the task posted for it later finds nothing and makes no
// second texture.
std::shared_ptr<TextureCache::Prefetch> TextureCache::takePrefetch(const std::string& key) {
    std::unique_lock<std::mutex> lock(m_prefetchMutex);
    auto it = m_prefetches.find(key);
    if (it == m_prefetches.end()) return nullptr;
    std::shared_ptr<Prefetch> p = it->second;
    m_prefetches.erase(it);
    m_prefetchChanged.wait(lock, [&] { return p->done; });
    return p;
}

// Runs from the task decodeLoop posts. A failed picture gets no task, so its entry stays in the
// map until addImage takes it.
void TextureCache::makePrefetchedTexture(const std::string& key) {
    std::shared_ptr<Prefetch> p;
    {
        std::lock_guard<std::mutex> lock(m_prefetchMutex);
        auto it = m_prefetches.find(key);
        // The entry is gone if addImage took it first; it can be unfinished if the key was then
        // prefetched anew before this older task ran.
        if (it == m_prefetches.end() || !it->second->done) return;
        // Decoded ahead of any device: kept for the device to come (its first use takes it).
        if (!it->second->device && GraphicsDevice::isHeadless()) return;
        p = it->second;
        m_prefetches.erase(it);
    }
    if (!p->ok || m_textures.count(key)) return;
    // Decoded by the platform's decoder, any device with pixels takes it; by a device, only that one.
    if (p->device && p->device != &GraphicsDevice::current()) return;
    if (RefPtr<Texture> tex = textureOf(std::move(p))) m_textures[key] = tex;
}

// Takes the pointer by value so that the caller's reference is given up here, before the memory is
// trimmed. Returns null when the device makes no texture.
RefPtr<Texture> TextureCache::textureOf(std::shared_ptr<Prefetch> p) {
    RefPtr<Texture> tex = GraphicsDevice::current().createTexture(p->image);
    // Read before the reset, after which the picture may be gone.
    const bool large = p->image.getDataLen() >= kLargePicture;
    p.reset();
    if (large) releaseDecodedMemory();
    return tex;
}

void TextureCache::releaseDecodedMemory() {
#ifdef __GLIBC__
    // A decoded picture is made in a decoding thread's heap and freed here once it is a texture:
    // its pages would stay resident in that heap (which only the decoders reuse), beside the
    // texture made of it, until trimmed.
    malloc_trim(0);
#endif
}

// Waits for decoding only; the textures themselves may still be waiting for their main-thread
// tasks.
void TextureCache::waitForPrefetches() {
    std::unique_lock<std::mutex> lock(m_prefetchMutex);
    m_prefetchChanged.wait(lock, [this] { return m_decodeQueue.empty() && std::all_of(m_prefetches.begin(), m_prefetches.end(), [](const auto& kv) { return kv.second->done; }); });
}

// Failed pictures count too, as they are also marked done.
size_t TextureCache::getPrefetchedCount() {
    std::lock_guard<std::mutex> lock(m_prefetchMutex);
    return size_t(std::count_if(m_prefetches.begin(), m_prefetches.end(), [](const auto& kv) { return kv.second->done; }));
}

// A file that is not found keeps its path as key, so lookups and log lines still have a name.
std::string TextureCache::keyFor(const std::string& path) const {
    std::string full = FileUtils::getInstance()->fullPathForFilename(path);
    return full.empty() ? path : full;
}

// Tries the path as given, then the resolved key, then a prefetched picture, and only then reads
// and decodes the file itself. The pointer returned is not retained for the caller.
Texture* TextureCache::addImage(const std::string& path) {
    if (path.empty()) return nullptr;
    if (auto it = m_textures.find(path); it != m_textures.end()) return it->second.get();
    const std::string key = keyFor(path);
    if (auto it = m_textures.find(key); it != m_textures.end()) return it->second.get();
    // A failed prefetch, or one that gives no texture, falls through to the normal load, which
    // logs what went wrong.
    if (std::shared_ptr<Prefetch> p = takePrefetch(key); p && p->ok) {
        if (RefPtr<Texture> tex = textureOf(std::move(p))) {
            m_textures[key] = tex;
            return tex.get();
        }
    }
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

// The key is used as given, without resolving it. If it is taken, the existing texture is returned
// and the new image ignored.
Texture* TextureCache::addImage(const Image* image, const std::string& key) {
    if (!image || image->isEmpty()) return nullptr;
    if (auto it = m_textures.find(key); it != m_textures.end()) return it->second.get();
    RefPtr<Texture> tex = GraphicsDevice::current().createTexture(*image);
    if (!tex) return nullptr;
    m_textures[key] = tex;
    return tex.get();
}

Texture* TextureCache::addImageData(const uint8_t* data, size_t size, const std::string& key) {
    // Looked up before decoding, so a repeated call costs no decode.
    if (auto it = m_textures.find(key); it != m_textures.end()) return it->second.get();
    Image img;
    if (!img.initWithImageData(data, size)) {
        serviceLog("TEXTURE: %s: cannot decode the picture data\n", key.c_str());
        return nullptr;
    }
    return addImage(&img, key);
}

// Looks up only: it neither loads a file nor takes a prefetched picture.
Texture* TextureCache::getTextureForKey(const std::string& key) const {
    if (auto it = m_textures.find(key); it != m_textures.end()) return it->second.get();
    if (auto it = m_textures.find(keyFor(key)); it != m_textures.end()) return it->second.get();
    return nullptr;
}

// Compares pointers one by one, and gives the key, which is a caller's own name for textures added
// from an image or data.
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

// The resolved path is tried only when the exact key removed nothing.
void TextureCache::removeTextureForKey(const std::string& key) {
    if (m_textures.erase(key) == 0) m_textures.erase(keyFor(key));
}

// Pending prefetches are left alone and can still add their textures afterwards.
void TextureCache::removeAllTextures() { m_textures.clear(); }

// A count of 1 means that only the cache's own reference is left. Code holding just the raw
// pointer from addImage is not counted and must retain the texture to keep it.
void TextureCache::removeUnusedTextures() {
    for (auto it = m_textures.begin(); it != m_textures.end();) {
        if (it->second->getReferenceCount() == 1) it = m_textures.erase(it);
        else ++it;
    }
}

// Reckons 4 bytes a pixel whatever the real format: 1024 x 1024 gives 4,194,304 bytes. The casts
// come first so that the product is made in 64 bits.
uint64_t TextureCache::getTotalBytes() const {
    uint64_t total = 0;
    for (const auto& [k, t] : m_textures) total += uint64_t(t->getPixelsWide()) * uint64_t(t->getPixelsHigh()) * 4;
    return total;
}

// `f` must not remove textures, since the loop is still walking the map.
void TextureCache::forEachTexture(const std::function<void(const std::string&, Texture*)>& f) const {
    for (const auto& [k, t] : m_textures) f(k, t.get());
}

std::string TextureCache::getCachedTextureInfo() const {
    std::string out;
    char line[512];
    for (const auto& [k, t] : m_textures) {
        // Shown in whole KB, rounded down: 100 x 100 pixels are 40,000 bytes and print as 39 KB.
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
