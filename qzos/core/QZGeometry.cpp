// Visible screen, design size and the gate table of the design modes.
#include "qzos/core/QZGeometry.h"

#include "engine/core/Director.h"
#include "engine/core/GLView.h"
#include "qzos/core/QZText.h"

namespace {

// Index into kGateTable. The three qz_gateSetDesignSize functions are its writers and store 0, 1
// or 2, which is why gateRow needs no range check; a new mode needs a new row as well.
int s_designMode = 0;

struct GateRow {
    eng::Size designLandscape, designPortrait;
    eng::Size gateLandscape, gatePortrait;
    eng::Vec2 originLandscape, originPortrait;
};

// In the first two rows the origin centres the gate on the design canvas: (1280 - 960) / 2 = 160
// and (1280 - 1080) / 2 = 100, along x in landscape and along y in portrait.
constexpr GateRow kGateTable[3] = {
    {{1280, 720}, {720, 1280}, {960, 720}, {720, 960}, {160, 0}, {0, 160}},
    {{1280, 720}, {720, 1280}, {1080, 720}, {720, 1080}, {100, 0}, {0, 100}},
    {{1280, 768}, {768, 1280}, {1024, 720}, {720, 1024}, {128, 0}, {24, 0}},
};

const GateRow& gateRow() { return kGateTable[s_designMode]; }

// May be null, so callers test it before use.
eng::GLView* view() { return eng::Director::getInstance()->getOpenGLView(); }

// What the desktop window aids were last given.
struct FrameAids {
    bool landscape = false;
    eng::Size size;
    // Kept in GBK as given, so qz_frameUpdateTitle can apply it again later.
    std::string title;
    float zoomFactor = 1.0f;
};
FrameAids s_frame;

} // namespace

// ---- visible screen -------------------------------------------------------------------------------

eng::Size qz_vsSize() { return eng::Director::getInstance()->getVisibleSize(); }

eng::Size qz_vsSize(float fx, float fy)
{
    const eng::Size s = qz_vsSize();
    return {s.width * fx, s.height * fy};
}

eng::Vec2 qz_vsOrigin() { return eng::Director::getInstance()->getVisibleOrigin(); }

eng::Rect qz_vsRect() { return {qz_vsOrigin(), qz_vsSize()}; }

eng::Vec2 qz_vsAt(float fx, float fy)
{
    const eng::Vec2 o = qz_vsOrigin();
    const eng::Size s = qz_vsSize();
    // Fractions are measured from the visible origin: with origin (0, 40) and size 1280 x 640,
    // (0.5, 0.5) gives (640, 40 + 320) = (640, 360). Values outside 0 to 1 are not clamped and
    // give points off the visible area.
    return {o.x + fx * s.width, o.y + fy * s.height};
}

eng::Vec2 qz_vsAt(const eng::Vec2& fractions) { return qz_vsAt(fractions.x, fractions.y); }

float qz_vsWidth() { return qz_vsSize().width; }
float qz_vsWidth(float f) { return qz_vsSize().width * f; }
float qz_vsHeight() { return qz_vsSize().height; }
float qz_vsHeight(float f) { return qz_vsSize().height * f; }
float qz_vsX() { return qz_vsOrigin().x; }
// A position including the origin, unlike qz_vsWidth(f), which is a bare length.
float qz_vsX(float f) { return qz_vsOrigin().x + f * qz_vsWidth(); }
float qz_vsY() { return qz_vsOrigin().y; }
float qz_vsY(float f) { return qz_vsOrigin().y + f * qz_vsHeight(); }

// ---- design size ------------------------------------------------------------------------------------

eng::Size qz_dsSize() { return eng::Director::getInstance()->getWinSize(); }
float qz_dsWidth() { return qz_dsSize().width; }
float qz_dsHeight() { return qz_dsSize().height; }

eng::Vec2 qz_dsCenter()
{
    const eng::Size s = qz_dsSize();
    // The centre of the design area, taken without the visible origin.
    return {s.width / 2, s.height / 2};
}

eng::Vec2 qz_dsOrigin() { return {0, 0}; }

int qz_gateGetDesignMode() { return s_designMode; }

// The gate is looked up on every request rather than kept from the first one, so that it follows a
// change of design mode or orientation made after it was first asked for.
eng::Size qz_gateDesignSize() { return qz_frameIsLandscape() ? gateRow().designLandscape : gateRow().designPortrait; }
eng::Size qz_gateSize() { return qz_frameIsLandscape() ? gateRow().gateLandscape : gateRow().gatePortrait; }
eng::Vec2 qz_gateOrigin() { return qz_frameIsLandscape() ? gateRow().originLandscape : gateRow().originPortrait; }

void qz_gateSetDesignSize1280x768()
{
    // The mode must be set before qz_dsAutoSet, which reads the design size from the row it
    // selects. Without a view the mode is still kept and applies at the next qz_dsAutoSet.
    s_designMode = 2;
    qz_dsAutoSet();
}

void qz_gateSetDesignSize1280x720_1080()
{
    s_designMode = 1;
    qz_dsAutoSet();
}

void qz_gateSetDesignSize1280x720_960()
{
    s_designMode = 0;
    qz_dsAutoSet();
}

void qz_dsAutoSet()
{
    if (eng::GLView* v = view()) {
        // The orientation comes from the window frame: in mode 0 a frame wider than high gives
        // 1280 x 720, otherwise 720 x 1280.
        const eng::Size ds = qz_gateDesignSize();
        v->setDesignResolutionSize(ds.width, ds.height, eng::ResolutionPolicy::NO_BORDER);
    }
}

// Applies the design size afresh, which matters after a frame change that turns landscape into
// portrait or back.
void qz_frameUpdate() { qz_dsAutoSet(); }

// ---- window aids ------------------------------------------------------------------------------------

bool qz_frameIsLandscape()
{
    eng::GLView* v = view();
    // Without a view the answer is portrait, and so are the gate and design sizes looked up
    // through it.
    if (!v)
        return false;
    const eng::Size f = v->getFrameSize();
    // A square frame counts as portrait.
    return f.width > f.height;
}

// Stores the values without touching the view; qz_frameIsLandscape goes by the view's frame size,
// not by this flag.
void qz_frameSetLandscape(bool landscape, const eng::Size& size)
{
    s_frame.landscape = landscape;
    s_frame.size = size;
}

void qz_frameSetTitle(const std::string& title)
{
    // Stored first because qz_frameUpdateTitle reads it from here. A title set before the view
    // exists is shown once qz_frameUpdateTitle is called again.
    s_frame.title = title;
    qz_frameUpdateTitle();
}

void qz_frameUpdateTitle()
{
    // An empty title leaves the window's present title alone.
    if (eng::GLView* v = view(); v && !s_frame.title.empty())
        v->setTitle(qz_gbkToUtf8(s_frame.title));
}

void qz_frameSetZoomFactor(float factor) { s_frame.zoomFactor = factor; }

bool qz_frameIsZoom() { return false; }

void qz_frameSwitchZoom() {}

void qz_frameSetDestopCenter() {}
