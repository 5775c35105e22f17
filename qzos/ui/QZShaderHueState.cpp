// QZShaderHueState: the hue rotation matrix and the recoloured texture copies that apply it.
#include "qzos/ui/QZShaderHueState.h"

#include "engine/core/Image.h"
#include "engine/core/Sprite.h"
#include "engine/core/TextureCache.h"
#include "qzos/core/QZLog.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

using Matrix = QZShaderHueState::Matrix;

// Row-major product a · b: applied to a colour, b acts first and a second, so chains in
// hueRotation read from right to left.
Matrix multiply(const Matrix& a, const Matrix& b)
{
    Matrix out{};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            out[r * 3 + c] = a[r * 3] * b[c] + a[r * 3 + 1] * b[3 + c] + a[r * 3 + 2] * b[6 + c];
    return out;
}

Matrix transpose(const Matrix& m) { return {m[0], m[3], m[6], m[1], m[4], m[7], m[2], m[5], m[8]}; }

// These three take the sine and cosine themselves, so hueRotation can pass exact ratios such as
// 1/√2 without working out an angle.
Matrix aboutRed(float s, float c) { return {1, 0, 0, 0, c, -s, 0, s, c}; }
Matrix aboutGreen(float s, float c) { return {c, 0, s, 0, 1, 0, -s, 0, c}; }
Matrix aboutBlue(float s, float c) { return {c, -s, 0, s, c, 0, 0, 0, 1}; }

// Clamping comes before the narrowing cast: 300 becomes 255, where the cast alone would wrap it to
// 44.
uint8_t clampByte(float v) { return uint8_t(std::lround(std::clamp(v, 0.0f, 255.0f))); }

} // namespace

// ---- programs -----------------------------------------------------------------------------------

QZShader* QZShader::getInstance()
{
    static QZShader s_shader;
    return &s_shader;
}

QZShader::QZShader()
    : m_hue(new QZShaderProgram("qz_shader_hue_mvp"), false),
      m_hueNoMVP(new QZShaderProgram("qz_shader_hue_no_mvp"), false)
{
}

QZShaderProgram* QZShader::getHueProgram() { return m_hue.get(); }

QZShaderProgram* QZShader::getHueProgramNoMVP() { return m_hueNoMVP.get(); }

// ---- the state ----------------------------------------------------------------------------------

QZShaderHueState* QZShaderHueState::create(eng::Node* node, QZShaderProgram* program)
{
    // The cast also yields null for a null node, so one test covers both cases.
    auto* sprite = dynamic_cast<eng::Sprite*>(node);
    if (!sprite || !program)
        return nullptr;
    auto* state = new QZShaderHueState(sprite, program);
    state->autorelease();
    return state;
}

QZShaderHueState::QZShaderHueState(eng::Sprite* sprite, QZShaderProgram* program)
    : m_node(sprite), m_program(program), m_source(sprite->getTexture())
{
    updateColor();
}

QZShaderHueState::~QZShaderHueState() = default;

void QZShaderHueState::setHue(float degrees)
{
    m_hue = degrees;
    updateColorMatrix();
}

void QZShaderHueState::updateColor()
{
    updateColorMatrix();
    updateAlpha();
}

void QZShaderHueState::updateAlpha() { m_alpha = m_node->getDisplayedOpacity() / 255.0f; }

void QZShaderHueState::updateColorMatrix()
{
    const float opacity = m_node->getDisplayedOpacity() / 255.0f;
    m_matrix = hueRotation(m_hue);
    // Only the reported matrix carries opacity; recolour() bakes with a fresh, unscaled rotation,
    // so fading never darkens the pixels of a copy.
    for (float& v : m_matrix)
        v *= opacity;
    recolour();
}

Matrix QZShaderHueState::hueRotation(float degrees)
{
    // With r2 as both sine and cosine, the red turn takes (1, 1, 1) to (1, 0, √2); the green turn
    // then takes that to (0, 0, √3), which lies on the blue axis.
    const float r2 = 1.0f / std::sqrt(2.0f);
    // Red axis by 45°, then the green axis so that grey (1, 1, 1) lies on the blue axis.
    const Matrix toBlue = multiply(aboutGreen(-1.0f / std::sqrt(3.0f), std::sqrt(2.0f / 3.0f)), aboutRed(r2, r2));
    const float t = degrees * float(M_PI) / 180.0f;
    // Rotations are orthogonal: their inverses are their transposes.
    return multiply(transpose(toBlue), multiply(aboutBlue(std::sin(t), std::cos(t)), toBlue));
}

void QZShaderHueState::applyMatrix(const Matrix& m, eng::Image& image)
{
    uint8_t* p = image.getData();
    // Pixels are walked as four bytes each, and the fourth is left alone.
    const size_t n = image.getDataLen() / 4;
    for (size_t i = 0; i < n; ++i, p += 4) {
        // All three channels are read before any is written, because each result needs the old
        // values of the others.
        const float r = p[0], g = p[1], b = p[2];
        p[0] = clampByte(m[0] * r + m[1] * g + m[2] * b);
        p[1] = clampByte(m[3] * r + m[4] * g + m[5] * b);
        p[2] = clampByte(m[6] * r + m[7] * g + m[8] * b);
    }
}

// Keeps three things in step: the original in m_source, the texture last put on the sprite in
// m_baked, and its angle. Copies are made from the original's file, so going from 30° to 90° bakes
// 90° afresh and turns never add up.
void QZShaderHueState::recolour()
{
    eng::Texture* shown = m_node->getTexture();
    if (!shown)
        return;
    // The sprite was given another picture since the last recolouring: that is the new original.
    if (shown != m_baked.get())
        m_source = shown;
    // An update that changed only the opacity ends here, without a cache lookup.
    if (m_baked && shown == m_baked.get() && m_bakedHue == m_hue)
        return;
    eng::TextureCache* cache = eng::TextureCache::getInstance();
    const std::string sourceKey = cache->getTextureFilePath(m_source.get());
    // The remainder catches full turns as well as zero: 360 and -720 both show the original.
    if (std::fmod(m_hue, 360.0f) == 0.0f || sourceKey.empty()) {
        // No turn, or a picture that is no file (a render target): shown as it is.
        if (sourceKey.empty() && m_hue != 0.0f)
            __QZLOG2("HUE: the sprite's texture is not from a file; the hue is not applied\n");
        // Recording the original as the baked texture lets the next call recognise it as this
        // state's own choice, not as a new picture.
        m_baked = m_source;
        m_bakedHue = m_hue;
        m_node->setTexture(m_source.get());
        return;
    }
    char suffix[48];
    // The angle is part of the key with three decimals, so 120 gives "#hue=120.000", and sprites
    // with the same file and angle share one copy.
    std::snprintf(suffix, sizeof suffix, "#hue=%.3f", m_hue);
    const std::string key = sourceKey + suffix;
    eng::Texture* copy = cache->getTextureForKey(key);
    if (!copy) {
        eng::Image image;
        if (!image.initWithImageFile(sourceKey)) {
            __QZLOG2("HUE: %s: the picture cannot be read again; the hue is not applied\n", sourceKey.c_str());
            // m_baked and m_bakedHue stay as they were, so the sprite keeps its present texture
            // and a later update tries again.
            return;
        }
        applyMatrix(hueRotation(m_hue), image);
        copy = cache->addImage(&image, key);
        if (!copy)
            return;
    }
    // Must name the texture set on the sprite below; otherwise the next call would take the copy
    // for a new original and rotate from there.
    m_baked = copy;
    m_bakedHue = m_hue;
    m_node->setTexture(copy);
}
