// Laid-out images: the artists' canvas positions of atlas pictures, and the atlas loading that
// records them. Every atlas picture X gets a second frame "X1" (a "png1" name: the trimmed picture
// alone) and a record of where its centre lies on the design canvas, so that code asking for "X1"
// gets the picture at its designed place (qz_gateGetPositionOfPng1InScreen).
//
// Names and atlas files are GBK (ASCII in practice); they are converted for the engine. Records are
// kept for the life of the process; the first record made for a name stays.
#pragma once

#include "engine/math/Vec2.h"

#include <string>

namespace eng {
class Node;
}

// The atlas record of a stand-alone image file (one that no atlas holds): "物理文件（无对应plist）".
extern const char* const QZ_GATE_STANDALONE_ATLAS;

// Canvas position of the picture's centre (design canvas, y up), or (0, 0) when unknown.
eng::Vec2 qz_positionOfPng1InPack(const std::string& name);
// The canvas position mapped onto the visible screen: p = position − gate origin, scaled from the
// gate size to the visible size with the fractions dropped, plus the visible origin, truncated.
eng::Vec2 qz_gateGetPositionOfPng1InScreen(const std::string& name);
// firstNode's position + (canvas position of secondName − canvas position of firstName), unscaled;
// secondNode, when given, is moved there. A null firstNode counts as standing at (0, 0).
eng::Vec2 qz_gatePositionRelateTo(const std::string& firstName, eng::Node* firstNode, const std::string& secondName,
                                  eng::Node* secondNode = nullptr);
// The atlas that holds the picture, QZ_GATE_STANDALONE_ATLAS, or "".
std::string qz_gateGetPlistForPng1(const std::string& name);
// The picture file that holds the picture: its atlas's (the atlas name with ".png"), or the
// picture's own name when it stands alone or has no record.
std::string qz_gateGetFileForPng1(const std::string& name);
// The picture's size: the untrimmed source size for X, the trimmed size for X1. Unknown names show
// the message box "找不到大小" / "png1=<name>" and give (0, 0).
eng::Size qz_gateGetSizeOfPng1(const std::string& name);

// Add a record unless the name has one.
void qz_gateAddPositionRecordOfPng1(const std::string& name, const eng::Vec2& position);
void qz_gateAddPlistRecordOfPng1(const std::string& name, const std::string& atlas);
void qz_gateAddSizeRecordOfPng1(const std::string& name, const eng::Size& size);

// Makes the records of an atlas without loading its texture; once per atlas (start-up does it for
// every atlas in the resource list, so that any name knows its atlas before the atlas is loaded).
void qz_gateParsePlist(const std::string& atlas);
// Loads an atlas: records, then (once, while its texture loads) frames X and X1 of every picture
// into the engine's sprite-frame cache. The texture is `texture` when given, else the atlas'
// metadata "textureFileName" (beside the atlas file), else the atlas name with ".png".
void qz_gateCompilePlist(const std::string& atlas);
void qz_gateCompilePlist(const std::string& atlas, const std::string& texture);
// Compiles the atlas recorded for `name`; nothing for stand-alone images and unknown names.
void qz_gateCompilePlistForPng1(const std::string& name);
// Routes every atlas the engine loads (SpriteFrameCache::addSpriteFramesWithFile) through
// qz_gateCompilePlist, and a picture the engine is asked for by a file name that is no file to the
// atlas recorded for that name. Framework start-up installs it.
void qz_gateInstallAtlasHook();

// Start-up's walk over the resource list: every ".plist" is parsed as an atlas (files without
// "frames", such as particle files, give no records) and every ".png" whose name holds no "._" is
// recorded as a stand-alone image. Suffixes are compared without regard to ASCII case.
void qz_gateRecordResources();

// Texture memory in MiB: the sum over cached textures of width × height × bits per pixel / 8,
// divided by 1048576.
double qz_gateGetMemoryUsage();
// Forgets which atlases were compiled and purges the director's cached data.
void qz_gatePurgeCachedData();

// Tests: forgets every record and which atlases were parsed and compiled.
void qz_gateResetRecordsForTest();
