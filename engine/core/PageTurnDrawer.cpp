// PageTurnDrawer: the page curl of page-turn transitions, on any renderer.
#include "engine/core/PageTurnDrawer.h"

#include "engine/core/Director.h"
#include "engine/core/Scene.h"
#include "engine/core/TransitionScene.h"

#include <algorithm>
#include <cmath>

namespace eng {

namespace {
// Shows a page-turn transition as a sheet rolling up around a leaning cylinder. Once installed, a
// hook in TransitionScene leads to draw, which visits the lower scene directly, captures the upper
// one in a texture, and has buildMesh bend a grid carrying that texture. The shadow, the front
// faces and the back faces are then drawn in that order, each over the last. The mesh and the page
// texture are members reused from frame to frame.
constexpr float kPi = 3.14159265358979f;
// Grid of the page mesh; fine enough that the cylinder looks round at 720 × 1280.
constexpr int kCols = 36, kRows = 64;
// The fold line leans so that the lower free corner lifts first.
constexpr float kFoldLean = 0.28f;  // radians
} // namespace

// The hook captures this, so it must be gone before the object is.
PageTurnDrawer::~PageTurnDrawer() { uninstall(); }

void PageTurnDrawer::install() {
    TransitionScene::setDrawHook([this](TransitionScene& t, Renderer& r, const AffineTransform& w) { return draw(t, r, w); });
    m_installed = true;
}

void PageTurnDrawer::uninstall() {
    // A drawer that never installed its hook leaves the current one alone.
    if (m_installed) TransitionScene::setDrawHook(nullptr);
    m_installed = false;
    m_page = nullptr;
}

// Works in page units with the origin at the lower left; draw applies the world transform later.
// The output is emptied first, so a size without area yields no triangles.
void PageTurnDrawer::buildMesh(const Size& size, float curl, Mesh& out) {
    out.front.clear();
    out.back.clear();
    out.shadow.clear();
    out.frontIdx.clear();
    out.backIdx.clear();
    out.shadowIdx.clear();
    const float W = size.width, H = size.height;
    if (W <= 0 || H <= 0) return;
    curl = std::clamp(curl, 0.0f, 1.0f);
    // n points from the bound (left) edge towards the free corner (lower right).
    const Vec2 n{std::cos(kFoldLean), -std::sin(kFoldLean)};
    // Cylinder radius: 89.6 for a 720 × 1280 page.
    const float R = std::max(W, H) * 0.07f;
    float dmin = 1e30f, dmax = -1e30f;
    for (Vec2 c : {Vec2{0, 0}, Vec2{W, 0}, Vec2{0, H}, Vec2{W, H}}) {
        dmin = std::min(dmin, c.dot(n));
        dmax = std::max(dmax, c.dot(n));
    }
    // Fold position: just past the free corner when flat, past the bound edge by the curl's
    // reach when gone; eased so the page starts and lands gently.
    const float e = curl * curl * (3 - 2 * curl);
    // With curl 0 the fold sits at dmax and no point lies beyond it, so the page is flat. With
    // curl 1 even the cylinder's rim, at f + R, is 2 units short of dmin, so nothing is left over
    // the page area.
    const float f = dmax + (dmin - R - 2 - dmax) * e;

    struct Mapped {
        Vec2 pos;
        float theta;
    };
    auto map = [&](const Vec2& p) {
        // d is the distance past the fold, and it is kept as arc length on the cylinder. With R =
        // 89.6, d = 140.7 is a quarter turn and lands 89.6 past the fold; d = 281.5 is a half
        // turn, back at the fold; d = 381.5 lies flat, 100 behind it.
        const float d = p.dot(n) - f;
        if (d <= 0) return Mapped{p, 0.0f};
        const Vec2 foot = p - n * d;
        if (d <= kPi * R) {
            const float th = d / R;
            return Mapped{foot + n * (R * std::sin(th)), th};
        }
        return Mapped{foot - n * (d - kPi * R), kPi};
    };

    std::vector<Mapped> grid((kCols + 1) * (kRows + 1));
    std::vector<Vec2> uv(grid.size());
    for (int j = 0; j <= kRows; ++j)
        for (int i = 0; i <= kCols; ++i) {
            const Vec2 p{W * float(i) / kCols, H * float(j) / kRows};
            grid[size_t(j * (kCols + 1) + i)] = map(p);
            uv[size_t(j * (kCols + 1) + i)] = {p.x / W, p.y / H};  // bottom-up texture rows
        }
    auto shade = [](float theta, bool back) -> Color4B {
        float s;
        // The front darkens from 1.0 when flat to 0.62 at a quarter turn; the back brightens from
        // 0.70 there to 1.0 at a half turn. The min holds front vertices that lie past the quarter
        // turn at 0.62.
        if (!back) s = 0.62f + 0.38f * std::cos(std::min(theta, kPi / 2));
        else s = 0.70f + 0.30f * (theta - kPi / 2) / (kPi / 2);
        const uint8_t v = uint8_t(std::clamp(s, 0.0f, 1.0f) * 255.0f);
        return {v, v, v, 255};
    };
    auto emit = [&](int a, int b, int c) {
        const Mapped &A = grid[size_t(a)], &B = grid[size_t(b)], &C = grid[size_t(c)];
        const float projected = (B.pos - A.pos).cross(C.pos - A.pos);
        if (std::fabs(projected) < 1e-4f) return;  // edge-on
        // Page triangles are laid out counter-clockwise; a flipped one shows its back.
        const bool back = projected < 0;
        auto& verts = back ? out.back : out.front;
        auto& idx = back ? out.backIdx : out.frontIdx;
        // Keeps indices within 16 bits. The grid makes 36 · 64 · 2 = 4608 triangles, at most 13824
        // vertices, so the present size stays well below the limit.
        if (verts.size() + 3 > 65535) return;
        const uint16_t base = uint16_t(verts.size());
        // Vertices are not shared between triangles, because the same grid point is shaded
        // differently on the front and on the back.
        for (int k : {a, b, c}) verts.push_back({grid[size_t(k)].pos, shade(grid[size_t(k)].theta, back), uv[size_t(k)]});
        for (uint16_t k = 0; k < 3; ++k) idx.push_back(uint16_t(base + k));
    };
    for (int j = 0; j < kRows; ++j)
        for (int i = 0; i < kCols; ++i) {
            const int a = j * (kCols + 1) + i, b = a + 1, c = a + (kCols + 1), d = c + 1;
            // Both halves of a cell must wind counter-clockwise, since emit tells front from back
            // by the sign of the area.
            emit(a, b, c);
            emit(b, d, c);
        }
    // Shadow on the uncovered scene beyond the curl's rim, fading out.
    if (curl > 0 && curl < 1) {
        const Vec2 along{-n.y, n.x};
        // No page point is farther than W + H from the origin, so the strip spans the page at any
        // fold position.
        const float L = W + H;
        // The dark edge starts half a radius inside the rim, where the curl drawn later covers it;
        // the fade ends 1.6 R beyond the rim.
        const Vec2 o = n * (f + R * 0.5f);
        const float reach = R * 1.6f;
        const Color4B dark{0, 0, 0, 110}, clear{0, 0, 0, 0};
        out.shadow = {{o - along * L, dark, {0, 0}},
                      {o + along * L, dark, {0, 0}},
                      {o + n * (R * 0.5f + reach) - along * L, clear, {0, 0}},
                      {o + n * (R * 0.5f + reach) + along * L, clear, {0, 0}}};
        out.shadowIdx = {0, 1, 2, 3, 2, 1};
    }
}

bool PageTurnDrawer::draw(TransitionScene& t, Renderer& renderer, const AffineTransform& world) {
    auto* turn = dynamic_cast<TransitionPageTurn*>(&t);
    // False is returned before anything has been drawn.
    if (!turn) return false;
    Scene* top = turn->isInSceneOnTop() ? turn->getInScene() : turn->getOutScene();
    Scene* bottom = turn->isInSceneOnTop() ? turn->getOutScene() : turn->getInScene();
    if (!top || !bottom) return false;
    const Size win = Director::getInstance()->getWinSize();
    const int w = int(std::ceil(win.width)), h = int(std::ceil(win.height));
    // The texture is kept while the window size stays the same and made anew when it changes.
    if (!m_page || m_page->getTexture()->getPixelsWide() != w || m_page->getTexture()->getPixelsHigh() != h)
        m_page = RenderTexture::create(w, h);
    if (!m_page) return false;
    // Backwards, the page unrolls: progress 0.25 gives curl 0.75.
    const float curl = turn->isBackwards() ? 1.0f - t.getProgress() : t.getProgress();

    bottom->visit(renderer, world, 0);
    // The clear is fully transparent, so parts the top scene leaves empty do not hide the bottom
    // one.
    m_page->beginWithClear(0, 0, 0, 0);
    m_page->visitNode(top);
    m_page->end();

    buildMesh(win, curl, m_mesh);
    // Takes the vertices by value, leaving m_mesh in page space.
    auto toWorld = [&](std::vector<Vertex> v) {
        for (Vertex& x : v) x.position = world.apply(x.position);
        return v;
    };
    Texture* tex = m_page->getTexture();
    const BlendFunc pageBlend = BlendFunc::alphaPremultiplied();
    if (!m_mesh.shadowIdx.empty()) {
        auto s = toWorld(m_mesh.shadow);
        renderer.drawTriangles(nullptr, s.data(), s.size(), m_mesh.shadowIdx.data(), m_mesh.shadowIdx.size(),
                               BlendFunc::alphaNonPremultiplied());
    }
    if (!m_mesh.frontIdx.empty()) {
        auto f = toWorld(m_mesh.front);
        renderer.drawTriangles(tex, f.data(), f.size(), m_mesh.frontIdx.data(), m_mesh.frontIdx.size(), pageBlend);
    }
    if (!m_mesh.backIdx.empty()) {
        auto b = toWorld(m_mesh.back);
        renderer.drawTriangles(tex, b.data(), b.size(), m_mesh.backIdx.data(), m_mesh.backIdx.size(), pageBlend);
        // The paper's back: the print shows through faintly; the shading keeps the roll round.
        for (Vertex& v : b) {
            // shade wrote equal r, g and b, so red alone gives the brightness back. Alpha 200
            // leaves about 22% of the textured pass beneath visible.
            const float shade = float(v.color.r) / 255.0f;
            v.color = {uint8_t(250 * shade), uint8_t(248 * shade), uint8_t(240 * shade), 200};
        }
        renderer.drawTriangles(nullptr, b.data(), b.size(), m_mesh.backIdx.data(), m_mesh.backIdx.size(),
                               BlendFunc::alphaNonPremultiplied());
    }
    return true;
}

} // namespace eng
