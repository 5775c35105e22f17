// Screen geometry: the visible part of the screen, the design size, and the gate — the part of the
// artists' canvas that must show on every screen — for the three design modes.
//
// Visible-screen points are design units (y up) of the GL view's visible area; without a GL view
// the director's defaults (the 720 × 1280 portrait design, all of it visible) apply.
#pragma once

#include "engine/math/Vec2.h"

#include <string>

// ---- visible screen -------------------------------------------------------------------------------
eng::Size qz_vsSize();
eng::Size qz_vsSize(float fx, float fy);
eng::Vec2 qz_vsOrigin();
eng::Rect qz_vsRect();
// origin + (fx × width, fy × height): qz_vsAt(0.5, 0.5) is the centre of the visible screen.
eng::Vec2 qz_vsAt(float fx, float fy);
eng::Vec2 qz_vsAt(const eng::Vec2& fractions);
float qz_vsWidth();
float qz_vsWidth(float f);
float qz_vsHeight();
float qz_vsHeight(float f);
// Origin x, or origin x + f × width; the same for y.
float qz_vsX();
float qz_vsX(float f);
float qz_vsY();
float qz_vsY(float f);

// ---- design size ------------------------------------------------------------------------------------
// The GL view's design resolution.
eng::Size qz_dsSize();
float qz_dsWidth();
float qz_dsHeight();
eng::Vec2 qz_dsCenter();
eng::Vec2 qz_dsOrigin();

// Design modes: 0 "1280x720_960" (the start value), 1 "1280x720_1080", 2 "1280x768".
int qz_gateGetDesignMode();
// Design size, gate size and gate origin of the current mode and orientation:
//   mode  design (landscape / portrait)   gate                    gate origin
//   0     1280×720 / 720×1280             960×720 / 720×960       (160, 0) / (0, 160)
//   1     1280×720 / 720×1280             1080×720 / 720×1080     (100, 0) / (0, 100)
//   2     1280×768 / 768×1280             1024×720 / 720×1024     (128, 0) / (24, 0)
eng::Size qz_gateDesignSize();
eng::Size qz_gateSize();
eng::Vec2 qz_gateOrigin();
// Set mode 2, 1 or 0, then qz_dsAutoSet().
void qz_gateSetDesignSize1280x768();
void qz_gateSetDesignSize1280x720_1080();
void qz_gateSetDesignSize1280x720_960();
// The GL view's design resolution := qz_gateDesignSize() with the no-border policy (nothing without
// a GL view). qz_frameUpdate() is the same.
void qz_dsAutoSet();
void qz_frameUpdate();

// ---- window aids ------------------------------------------------------------------------------------
// Landscape when the window (the GL view's frame) is wider than high; portrait without a GL view.
bool qz_frameIsLandscape();
// Desktop window aids. They keep their arguments for the desktop host and change nothing else;
// qz_frameSetTitle and qz_frameUpdateTitle also give the GL view the title (GBK, converted).
void qz_frameSetLandscape(bool landscape, const eng::Size& size);
void qz_frameSetTitle(const std::string& title);
void qz_frameUpdateTitle();
void qz_frameSetZoomFactor(float factor);
bool qz_frameIsZoom();
void qz_frameSwitchZoom();
void qz_frameSetDestopCenter();
