// ProgressTimer: bar and radial partial sprites; ProgressTo and ProgressFromTo actions.
#include "engine/core/ProgressTimer.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace eng {

ProgressTimer* ProgressTimer::create(Sprite* sprite) {
    auto* p = new ProgressTimer();
    if (p->initWithSprite(sprite)) {
        p->autorelease();
        return p;
    }
    delete p;
    return nullptr;
}

// A null sprite is accepted: the timer then has zero size and draws nothing. setSprite comes last
// because it builds the geometry from the type, percentage and midpoint set above it.
bool ProgressTimer::initWithSprite(Sprite* sprite) {
    if (!Node::init()) return false;
    setAnchorPoint({0.5f, 0.5f});
    m_type = Type::RADIAL;
    m_percentage = 0;
    m_midpoint = {0.5f, 0.5f};
    m_barChangeRate = {1, 1};
    setSprite(sprite);
    return true;
}

// The vertices are computed from the sprite's quad at this moment; a later change to that quad
// shows only once updateProgress runs again.
void ProgressTimer::setSprite(Sprite* sprite) {
    m_sprite = sprite;
    setContentSize(sprite ? sprite->getContentSize() : Size::zero());
    updateProgress();
}

void ProgressTimer::setType(Type type) {
    m_type = type;
    updateProgress();
}

void ProgressTimer::setPercentage(float percentage) {
    m_percentage = std::clamp(percentage, 0.0f, 100.0f);
    updateProgress();
}

void ProgressTimer::setMidpoint(const Vec2& midpoint) {
    // updateRadial relies on this range: with the midpoint inside the sprite, the distances to the
    // edges along a ray are never negative.
    m_midpoint = {std::clamp(midpoint.x, 0.0f, 1.0f), std::clamp(midpoint.y, 0.0f, 1.0f)};
    updateProgress();
}

void ProgressTimer::setBarChangeRate(const Vec2& rate) {
    m_barChangeRate = {std::clamp(rate.x, 0.0f, 1.0f), std::clamp(rate.y, 0.0f, 1.0f)};
    updateProgress();
}

void ProgressTimer::setReverseDirection(bool reverse) {
    m_reverse = reverse;
    updateProgress();
}

// The colour is stored in each vertex, so the geometry has to be rebuilt after the node's colour
// has changed.
void ProgressTimer::setColor(const Color3B& color) {
    Node::setColor(color);
    if (m_sprite) m_sprite->setColor(color);
    updateProgress();
}

void ProgressTimer::setOpacity(uint8_t opacity) {
    Node::setOpacity(opacity);
    if (m_sprite) m_sprite->setOpacity(opacity);
    updateProgress();
}

// Displayed colour and opacity are baked into the vertices, so refreshing them means a rebuild.
void ProgressTimer::updateColor() { updateProgress(); }

// Needs a non-null m_sprite; updateProgress checks that before any call. Corner 0 is the origin,
// corner 1 lies along x and corner 2 along y, so a = (0.5, 0) is halfway between corners 0 and 1.
// Position and uv use the same weights, which keeps the texture in place as the shape changes. The
// colour is the timer's own displayed one.
Vertex ProgressTimer::vertexAt(const Vec2& a) const {
    Vertex q[4];
    m_sprite->getQuad(q);
    Vertex v;
    v.position = q[0].position + (q[1].position - q[0].position) * a.x + (q[2].position - q[0].position) * a.y;
    v.uv = q[0].uv + (q[1].uv - q[0].uv) * a.x + (q[2].uv - q[0].uv) * a.y;
    const Color3B& c = getDisplayedColor();
    v.color = Color4B(c.r, c.g, c.b, getDisplayedOpacity());
    return v;
}

// Both lists are emptied first, so wherever an update returns early there is nothing left to draw.
void ProgressTimer::updateProgress() {
    m_vertices.clear();
    m_indices.clear();
    if (!m_sprite) return;
    if (m_type == Type::BAR) updateBar();
    else updateRadial();
}

void ProgressTimer::updateBar() {
    // At 50% with change rate (1, 0) and midpoint (0, 0.5), half is (0.25, 0.5). The x range
    // -0.25..0.25 then slides to 0..0.5, and y stays 0..1: the left half of the sprite.
    const float alpha = m_percentage / 100.0f;
    // Half the visible extent on each axis: full (0.5) on axes that do not change.
    const Vec2 half{((1.0f - m_barChangeRate.x) + alpha * m_barChangeRate.x) * 0.5f,
                    ((1.0f - m_barChangeRate.y) + alpha * m_barChangeRate.y) * 0.5f};
    Vec2 lo = m_midpoint - half, hi = m_midpoint + half;
    // Keep the extent inside the sprite by sliding it away from the edge it passes.
    if (lo.x < 0) { hi.x -= lo.x; lo.x = 0; }
    if (hi.x > 1) { lo.x -= hi.x - 1; hi.x = 1; }
    if (lo.y < 0) { hi.y -= lo.y; lo.y = 0; }
    if (hi.y > 1) { lo.y -= hi.y - 1; hi.y = 1; }
    // At 0% an axis with change rate 1 has no extent, and the lists stay empty.
    if (hi.x - lo.x <= 0 || hi.y - lo.y <= 0) return;
    if (m_reverse) {
        // The complement of the bar's centre part is not a single quad; reverse bars show the same
        // extent mirrored about the midpoint.
        Vec2 rl{2 * m_midpoint.x - hi.x, 2 * m_midpoint.y - hi.y}, rh{2 * m_midpoint.x - lo.x, 2 * m_midpoint.y - lo.y};
        lo = {std::clamp(rl.x, 0.0f, 1.0f), std::clamp(rl.y, 0.0f, 1.0f)};
        hi = {std::clamp(rh.x, 0.0f, 1.0f), std::clamp(rh.y, 0.0f, 1.0f)};
    }
    m_vertices = {vertexAt({lo.x, lo.y}), vertexAt({hi.x, lo.y}), vertexAt({lo.x, hi.y}), vertexAt({hi.x, hi.y})};
    // Two triangles sharing the diagonal from lower right to upper left, both wound the same way.
    m_indices = {0, 1, 2, 3, 2, 1};
}

// Builds a fan around the midpoint: the edge point straight up, the corners passed by the sweep,
// then the edge point where it ends. At 25% from the centre the rim is (0.5, 1), (1, 1), (1, 0.5),
// which makes two triangles.
void ProgressTimer::updateRadial() {
    if (m_percentage <= 0) return;
    const float twoPi = 6.28318530718f;
    const float sweep = twoPi * m_percentage / 100.0f;
    const Vec2 m = m_midpoint;
    const float sign = m_reverse ? -1.0f : 1.0f;
    // Angle measured from straight up, clockwise (counter-clockwise when reversed).
    auto angleOf = [&](const Vec2& p) {
        // The arguments are swapped from the usual atan2(y, x), which puts zero at straight up. A
        // point directly to the right gets a quarter turn. `sign` must be applied here and in
        // boundaryAt alike, or corners and end points would disagree when reversed.
        float a = std::atan2(sign * (p.x - m.x), p.y - m.y);
        if (a < 0) a += twoPi;
        return a;
    };
    // Follows a ray from the midpoint to the sprite's edge: tx and ty are the distances to the
    // vertical and horizontal sides, and the nearer one is hit first. A nearly zero component
    // counts as never reaching its side, which avoids dividing by it.
    auto boundaryAt = [&](float a) {
        const Vec2 d{sign * std::sin(a), std::cos(a)};
        const float inf = std::numeric_limits<float>::infinity();
        float tx = d.x > 1e-6f ? (1 - m.x) / d.x : d.x < -1e-6f ? -m.x / d.x : inf;
        float ty = d.y > 1e-6f ? (1 - m.y) / d.y : d.y < -1e-6f ? -m.y / d.y : inf;
        float t = std::min(tx, ty);
        if (!std::isfinite(t)) t = 0;
        return Vec2{std::clamp(m.x + d.x * t, 0.0f, 1.0f), std::clamp(m.y + d.y * t, 0.0f, 1.0f)};
    };
    std::vector<std::pair<float, Vec2>> corners;
    for (Vec2 c : {Vec2{0, 0}, Vec2{1, 0}, Vec2{0, 1}, Vec2{1, 1}}) {
        // A corner that is itself the midpoint has no direction from it.
        if (c == m) continue;
        corners.push_back({angleOf(c), c});
    }
    // Fan triangles join neighbouring rim points, so the corners must follow the order of the
    // sweep.
    std::sort(corners.begin(), corners.end(), [](auto& a, auto& b) { return a.first < b.first; });
    // Corners at exactly angle 0 or at the sweep's end are left out by the strict comparisons
    // below, since boundaryAt already supplies those points.
    std::vector<Vec2> rim{boundaryAt(0)};
    for (auto& [a, c] : corners)
        if (a > 0 && a < sweep) rim.push_back(c);
    rim.push_back(boundaryAt(std::min(sweep, twoPi)));
    m_vertices.push_back(vertexAt(m));
    for (const Vec2& p : rim) m_vertices.push_back(vertexAt(p));
    // Vertex 0 is the hub, and each triangle joins it to two consecutive rim points. There are at
    // most seven vertices, so 16-bit indices are ample.
    for (size_t i = 1; i + 1 < m_vertices.size(); ++i) {
        m_indices.push_back(0);
        m_indices.push_back(uint16_t(i));
        m_indices.push_back(uint16_t(i + 1));
    }
}

void ProgressTimer::draw(Renderer& renderer, const AffineTransform& t, uint32_t) {
    if (!m_sprite || m_indices.empty()) return;
    // One vertex is enough to test, as all share one colour. The skip is tied to SRC_ALPHA because
    // other source factors can still change the picture at zero alpha.
    if (m_vertices[0].color.a == 0 && m_sprite->getBlendFunc().src == BlendFunc::SRC_ALPHA) return;
    // Transforms a copy, so the stored node-space vertices can be reused on the next draw.
    std::vector<Vertex> world(m_vertices);
    for (Vertex& v : world) v.position = t.apply(v.position);
    renderer.drawTriangles(m_sprite->getTexture(), world.data(), world.size(), m_indices.data(), m_indices.size(),
                           m_sprite->getBlendFunc());
}

// ---- actions ------------------------------------------------------------------------------------

ProgressTo* ProgressTo::create(float seconds, float percent) {
    auto* a = new ProgressTo();
    a->initWithDuration(seconds, percent);
    a->autorelease();
    return a;
}

bool ProgressTo::initWithDuration(float seconds, float percent) {
    if (!ActionInterval::initWithDuration(seconds)) return false;
    m_to = percent;
    return true;
}

void ProgressTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    auto* p = dynamic_cast<ProgressTimer*>(target);
    // Read when the action starts, not when it is created, so it continues from whatever the timer
    // shows then. For another kind of node, update does nothing.
    m_from = p ? p->getPercentage() : 0.0f;
}

void ProgressTo::update(float t) {
    // From 20 to 80, t = 0.5 gives 50. setPercentage clamps the result if t or the end values lead
    // outside 0..100.
    if (auto* p = dynamic_cast<ProgressTimer*>(m_target)) p->setPercentage(m_from + (m_to - m_from) * t);
}

// The start value is not copied; the clone reads its own in startWithTarget.
ProgressTo* ProgressTo::clone() const { return create(m_duration, m_to); }

ProgressFromTo* ProgressFromTo::create(float seconds, float fromPercentage, float toPercentage) {
    auto* a = new ProgressFromTo();
    a->initWithDuration(seconds, fromPercentage, toPercentage);
    a->autorelease();
    return a;
}

bool ProgressFromTo::initWithDuration(float seconds, float fromPercentage, float toPercentage) {
    if (!ActionInterval::initWithDuration(seconds)) return false;
    // Both ends are fixed here, so unlike ProgressTo the timer's current percentage plays no part,
    // and reverse() can simply swap them.
    m_from = fromPercentage;
    m_to = toPercentage;
    return true;
}

void ProgressFromTo::update(float t) {
    if (auto* p = dynamic_cast<ProgressTimer*>(m_target)) p->setPercentage(m_from + (m_to - m_from) * t);
}

ProgressFromTo* ProgressFromTo::clone() const { return create(m_duration, m_from, m_to); }

ProgressFromTo* ProgressFromTo::reverse() const { return create(m_duration, m_to, m_from); }

} // namespace eng
