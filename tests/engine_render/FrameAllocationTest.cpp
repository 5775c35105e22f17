// Steady frames allocate nothing: a scene of moving, turning, tinted sprites of two pictures (one
// nested under a turning parent) stepped and drawn on the software renderer, every C++
// allocation of this thread counted while the frames run. This executable's operator new and
// delete are the counting ones below (malloc and free underneath; counting is off elsewhere).
#include "RenderTestSupport.h"

#include "engine/core/Layer.h"
#include "engine/core/Scene.h"
#include "engine/core/Sprite.h"

#include <cstdlib>
#include <new>

namespace {

thread_local bool t_counting = false;
thread_local long t_allocations = 0;

void* counted(std::size_t size) noexcept {
    if (t_counting) ++t_allocations;
    return std::malloc(size ? size : 1);
}

void* countedOrThrow(std::size_t size) {
    if (void* p = counted(size)) return p;
    throw std::bad_alloc();
}

} // namespace

void* operator new(std::size_t size) { return countedOrThrow(size); }
void* operator new[](std::size_t size) { return countedOrThrow(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return counted(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return counted(size); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

using namespace eng;

namespace {

Texture* picture(const char* name, int size, uint8_t red) {
    Image img;
    img.initWithSize(size, size);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) img.setPixel(x, y, {red, uint8_t(x * 8), uint8_t(y * 8), uint8_t(128 + x * 4)});
    return TextureCache::getInstance()->addImage(&img, name);
}

TEST(FrameAllocations, SteadySpriteFramesAllocateNothing) {
    rt::SdlRuntime sdl("software", 320, 480);
    ASSERT_TRUE(sdl.ok());
    Texture* a = picture("alloc-a", 16, 255);
    Texture* b = picture("alloc-b", 12, 40);
    Scene* scene = Scene::create();
    Layer* layer = Layer::create();
    scene->addChild(layer);
    Sprite* parent = Sprite::createWithTexture(a);
    parent->setPosition(160, 240);
    layer->addChild(parent, 1);
    std::vector<Sprite*> sprites;
    for (int i = 0; i < 400; ++i) {
        // Runs of one picture broken by the other, so that batches close and open every frame.
        Sprite* s = Sprite::createWithTexture(i % 50 < 40 ? a : b);
        s->setColor({uint8_t(100 + i % 155), 200, uint8_t(i % 256)});
        s->setOpacity(uint8_t(155 + i % 100));
        (i % 10 == 0 ? static_cast<Node*>(parent) : layer)->addChild(s, i % 3 - 1);
        sprites.push_back(s);
    }
    float t = 0;
    layer->schedule(
        [&](float dt) {
            t += dt;
            for (size_t i = 0; i < sprites.size(); ++i) {
                sprites[i]->setPosition(float(i * 7 % 320) + 10 * std::sin(t + float(i)), float(i * 13 % 480));
                sprites[i]->setRotation(t * float(20 + i % 40));
            }
            parent->setRotation(t * 30);
        },
        "move");
    Director::getInstance()->runWithScene(scene);
    sdl.app().step(5);  // the scene starts; batches and walks reach their size
    const size_t drawn = sdl.renderer().frameStats().drawRequests;
    t_allocations = 0;
    t_counting = true;
    sdl.app().step(10);
    t_counting = false;
    EXPECT_EQ(t_allocations, 0) << "allocations in 10 steady frames";
    // The frames did draw the sprites, in several batches.
    EXPECT_GE(drawn, 401u);
    EXPECT_GE(sdl.renderer().frameStats().geometryCalls, 8u);
}

} // namespace
