// The framework start-up (see QZInit.h).
#include "qzos/android/QZInit.h"

#include "engine/core/Director.h"
#include "engine/core/EngineVersion.h"
#include "engine/core/GLView.h"
#include "engine/core/TextureCache.h"
#include "engine/services/AudioEngine.h"
#include "qzos/android/QZAdControl.h"
#include "qzos/core/MyScheduler.h"
#include "qzos/core/QZGateAtlas.h"
#include "qzos/core/QZGeometry.h"
#include "qzos/core/QZHooks.h"
#include "qzos/core/QZIni.h"
#include "qzos/core/QZLog.h"
#include "qzos/core/QZPlayer.h"
#include "qzos/core/QZText.h"
#include "qzos/core/QZTiledMap.h"
#include "qzos/core/QZVersion.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

bool s_inited = false;

// "中文" followed by "%d%s" with 100 and "_OK" must give "中文100_OK", 10 bytes.
void textSelfTest()
{
    const char* const cjk = "\xD6\xD0\xCE\xC4";
    char out[64];
    std::snprintf(out, sizeof out, "\xD6\xD0\xCE\xC4%d%s", 100, "_OK");
    if (std::strcmp(out, (std::string(cjk) + "100_OK").c_str()) != 0 || std::strlen(out) != 10)
        qz_msgBox("Invalid NDK", "Need A NDK with CJK Support.");
}

// The engine's text of the build that matches this framework: the engine's name and version, then
// the framework's name and version.
std::string matchingEngineText() { return "eng 1.0 / QZOS V" + std::to_string(QZ_VERSION_MAJOR) + "." + std::to_string(QZ_VERSION_MINOR); }

void engineBuildCheck()
{
    if (qz_initEngineMatches(eng::engineVersionText())) return;
    // "换库需要换全" / "the engine's folder was not replaced: it has no version matching this framework"
    qz_msgBox("\xBB\xBB\xBF\xE2\xD0\xE8\xD2\xAA\xBB\xBB\xC8\xAB",
              "\xD2\xFD\xC7\xE6\xC4\xBF\xC2\xBC\xC3\xBB\xD3\xD0\xCC\xE6\xBB\xBB\xA3\xAC\xC3\xBB\xD3\xD0\xD3\xEB\xB1\xBE"
              "\xBF\xF2\xBC\xDC\xBF\xE2\xC6\xA5\xC5\xE4\xB5\xC4\xB0\xE6\xB1\xBE (%s)",
              eng::engineVersionText());
    std::_Exit(0);
}

// The music resumes on return only where the game's switches allow it: with the sound switch off
// nothing comes back.
void resumeMusicIfAllowed()
{
    QZPlayer* p = QZPlayer::getInstance();
    if (p->isSoundEnable() && p->isMusicEnable()) eng::AudioEngine::getInstance()->resumeBackgroundMusic();
}

} // namespace

bool qz_initEngineMatches(const char* engineText) { return engineText && matchingEngineText() == engineText; }

bool qz_initIsDone() { return s_inited; }

void qz_initResetForTest() { s_inited = false; }

void qz_init()
{
    if (s_inited) return;
    textSelfTest();
    qz_setUTF82GBKFunction([](const std::string& t) { return qz_utf8ToGbk(t); });
    qz_gateInstallAtlasHook();
    eng::AudioEngine::getInstance()->playEffect("nothing2play.wav", false, 1.0f, 0.0f, 1.0f);
    __QZLOG2("V%d.%03d\n", QZ_VERSION_MAJOR, QZ_VERSION_MINOR);
    qz_multiTouchSetEnabled(false);
    s_inited = true;
    engineBuildCheck();
    qz_gateRecordResources();
    MyScheduler::installOnDirector();
    eng::TextureCache::setDefaultAlphaPixelFormat(8);
    eng::Director* d = eng::Director::getInstance();
    if (!d->getOpenGLView()) d->setOpenGLView(eng::GLView::create("My Game"));
    qz_hookAtEnterBackground([] {
        eng::Director::getInstance()->pause();
        eng::AudioEngine::getInstance()->pauseBackgroundMusic();
    });
    qz_hookAtEnterForeground([] {
        eng::Director::getInstance()->resume();
        resumeMusicIfAllowed();
        qz_adShowAdEx(false, true, true, true);
    });
    qz_dsAutoSet();
    qz_iniInit();
    qz_httpSendHeartBeat();
}
