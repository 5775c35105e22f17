// Draws page-turn transitions as a page curling over a cylinder: the top scene is drawn into a
// render texture and mapped onto a fine mesh whose part beyond the fold line wraps round the
// cylinder and lies back over the page, its back side pale; a soft shadow falls on the scene
// below. A window backend installs it as the transitions' draw hook; other transitions are left
// to their own drawing.
#pragma once

#include "engine/core/RefPtr.h"
#include "engine/core/RenderTexture.h"
#include "engine/core/Renderer.h"

#include <vector>

namespace eng {

class TransitionScene;

class PageTurnDrawer {
public:
    // Installs this drawer as TransitionScene's draw hook; uninstall() (or the destructor) removes it.
    void install();
    void uninstall();
    ~PageTurnDrawer();

    // The hook: true when it drew `transition` (a page turn), false otherwise.
    bool draw(TransitionScene& transition, Renderer& renderer, const AffineTransform& world);

    // The curl at `curl` (0 = flat, 1 = gone) for a page of `size` units: triangles in page
    // coordinates with texture coordinates of a bottom-up render texture, drawn in order.
    // Exposed for tests.
    struct Mesh {
        std::vector<Vertex> front, back, shadow;
        std::vector<uint16_t> frontIdx, backIdx, shadowIdx;
    };
    static void buildMesh(const Size& size, float curl, Mesh& out);

private:
    RefPtr<RenderTexture> m_page;
    Mesh m_mesh;
    bool m_installed = false;
};

} // namespace eng
