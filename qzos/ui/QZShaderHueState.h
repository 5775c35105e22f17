// QZShaderHueState: turns the colours of one sprite about the grey axis by a hue angle.
//
// The colour matrix is the one a hue program of a GL renderer would take as its "u_hue" uniform.
// This renderer has no GL programs, so the state applies the rotation to a recoloured copy of the
// sprite's texture (made once per texture and angle, kept in the texture cache) and leaves opacity
// to the sprite's vertex colour, as for every other sprite. The matrix it reports still carries the
// opacity factor, and getAlpha() the "u_alpha" value, for anything that reads them.
#pragma once

#include "engine/core/Ref.h"
#include "engine/core/RefPtr.h"

#include <array>
#include <string>

namespace eng {
class Image;
class Node;
class Sprite;
class Texture;
} // namespace eng

// One of the two hue programs: with and without the model-view-projection matrix. They only name the
// recolouring here.
class QZShaderProgram : public eng::Ref {
public:
    explicit QZShaderProgram(std::string key) : m_key(std::move(key)) {}
    const std::string& getKey() const { return m_key; }

private:
    std::string m_key;
};

// The process-wide owner of the hue programs, made on first use.
class QZShader {
public:
    static QZShader* getInstance();
    QZShaderProgram* getHueProgram();        // with the model-view-projection matrix
    QZShaderProgram* getHueProgramNoMVP();   // without

private:
    QZShader();
    eng::RefPtr<QZShaderProgram> m_hue, m_hueNoMVP;
};

class QZShaderHueState : public eng::Ref {
public:
    // Row-major 3 × 3: rgb' = M · rgb.
    using Matrix = std::array<float, 9>;

    // A hue state for `node`, autoreleased; null when the node is no sprite or there is no program
    // (only textured sprites can be recoloured).
    static QZShaderHueState* create(eng::Node* node, QZShaderProgram* program);

    // Degrees; stores the angle and rebuilds the matrix.
    void setHue(float degrees);
    float getHue() const { return m_hue; }
    // The node's opacity ÷ 255 as of the last update.
    float getAlpha() const { return m_alpha; }
    const Matrix& getColorMatrix() const { return m_matrix; }
    eng::Sprite* getNode() const { return m_node; }
    QZShaderProgram* getProgram() const { return m_program.get(); }

    // Both of the two below.
    void updateColor();
    // Rebuilds the matrix (rotation × opacity ÷ 255) and recolours the sprite when the angle or its
    // texture changed.
    void updateColorMatrix();
    void updateAlpha();

    // The rotation about the grey axis by `degrees`: red → green → blue for positive angles (120°
    // maps red onto green); greys stay.
    static Matrix hueRotation(float degrees);
    // Applies `m` to the colour of every pixel (results clamped to 0..255); alpha is kept.
    static void applyMatrix(const Matrix& m, eng::Image& image);

protected:
    QZShaderHueState(eng::Sprite* sprite, QZShaderProgram* program);
    ~QZShaderHueState() override;

private:
    void recolour();

    eng::Sprite* m_node;  // not retained: the sprite owns its hue state
    eng::RefPtr<QZShaderProgram> m_program;
    float m_hue = 0.0f;
    float m_alpha = 1.0f;
    Matrix m_matrix{1, 0, 0, 0, 1, 0, 0, 0, 1};
    // What the sprite shows: the original texture and the copy made for the angle `m_bakedHue`.
    eng::RefPtr<eng::Texture> m_source;
    eng::RefPtr<eng::Texture> m_baked;
    float m_bakedHue = 0.0f;
};
