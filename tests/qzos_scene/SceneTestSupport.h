// Helpers of the scene-stack tests: named framework scenes and a platform layer that records log
// lines and message boxes (in UTF-8).
#pragma once

#include "engine/core/Engine.h"
#include "qzos/core/QZPlatform.h"
#include "qzos/core/QZScene.h"
#include "qzos/core/QZText.h"

#include <string>
#include <vector>

namespace qzscenetest {

class RecordingPlatform : public QZPlatform {
public:
    RecordingPlatform() { m_before = qz_osSetPlatform(this); }
    ~RecordingPlatform() override { qz_osSetPlatform(m_before); }
    void log(const std::string& utf8) override { logs.push_back(utf8); }
    void msgBox(const std::wstring& title, const std::wstring& text) override
    {
        boxes.push_back(qz_wcharToUtf8(title) + "|" + qz_wcharToUtf8(text));
    }
    std::vector<std::string> logs;
    std::vector<std::string> boxes;

private:
    QZPlatform* m_before = nullptr;
};

// A framework scene with a name (autoreleased).
inline QZScene* named(const char* name)
{
    QZScene* s = QZScene::create();
    s->setSceneName(name);
    return s;
}

} // namespace qzscenetest
