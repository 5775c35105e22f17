// Shows part of a sprite by a percentage: a bar growing from a midpoint along the change rate's
// axes, or a radial sweep around the midpoint. Plus the actions that animate the percentage.
#pragma once

#include "engine/core/Action.h"
#include "engine/core/Node.h"
#include "engine/core/Sprite.h"

#include <vector>

namespace eng {

class ProgressTimer : public Node {
public:
    enum class Type { RADIAL, BAR };

    // Autoreleased; the sprite is retained and drawn by the timer (it is not a child).
    static ProgressTimer* create(Sprite* sprite);
    bool initWithSprite(Sprite* sprite);

    void setType(Type type);
    Type getType() const { return m_type; }
    // 0..100, clamped.
    void setPercentage(float percentage);
    float getPercentage() const { return m_percentage; }
    // Bar: where the bar starts, as a fraction of the sprite (0, 0) lower left; it grows from
    // there towards both sides along the axes whose change rate is 1. Radial: the sweep's centre.
    void setMidpoint(const Vec2& midpoint);
    Vec2 getMidpoint() const { return m_midpoint; }
    // Bar only: per axis, 1 = the bar grows along it, 0 = always full along it.
    void setBarChangeRate(const Vec2& rate);
    Vec2 getBarChangeRate() const { return m_barChangeRate; }
    // Radial: counter-clockwise instead of clockwise.
    void setReverseDirection(bool reverse);
    bool isReverseDirection() const { return m_reverse; }

    void setSprite(Sprite* sprite);
    Sprite* getSprite() const { return m_sprite.get(); }
    void setColor(const Color3B& color) override;
    void setOpacity(uint8_t opacity) override;

    void draw(Renderer& renderer, const AffineTransform& transform, uint32_t flags) override;
    // The triangles drawn (node space), for tests: bar = one quad, radial = a fan.
    const std::vector<Vertex>& getVertices() const { return m_vertices; }
    const std::vector<uint16_t>& getIndices() const { return m_indices; }

protected:
    ProgressTimer() = default;
    void updateColor() override;
    void updateProgress();
    void updateBar();
    void updateRadial();
    // Vertex of the sprite's quad at a fraction (0..1, y up) of it, colour from the sprite.
    Vertex vertexAt(const Vec2& alpha) const;

    RefPtr<Sprite> m_sprite;
    Type m_type = Type::RADIAL;
    float m_percentage = 0.0f;
    Vec2 m_midpoint{0.5f, 0.5f};
    Vec2 m_barChangeRate{1.0f, 1.0f};
    bool m_reverse = false;
    std::vector<Vertex> m_vertices;
    std::vector<uint16_t> m_indices;
};

// Percentage from its value at start to `to` over the duration (target: a ProgressTimer).
class ProgressTo : public ActionInterval {
public:
    static ProgressTo* create(float seconds, float percent);
    bool initWithDuration(float seconds, float percent);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    ProgressTo* clone() const override;
    ProgressTo* reverse() const override { return nullptr; }

private:
    float m_to = 0, m_from = 0;
};

class ProgressFromTo : public ActionInterval {
public:
    static ProgressFromTo* create(float seconds, float fromPercentage, float toPercentage);
    bool initWithDuration(float seconds, float fromPercentage, float toPercentage);
    void update(float t) override;
    ProgressFromTo* clone() const override;
    ProgressFromTo* reverse() const override;

private:
    float m_to = 0, m_from = 0;
};

} // namespace eng
