// A platform layer for tests that records log lines and message boxes (in UTF-8, a box as
// "title|text") while it is installed, and puts the previous layer back when it goes.
#pragma once

#include "qzos/core/QZPlatform.h"
#include "qzos/core/QZText.h"

#include <string>
#include <vector>

namespace testsupport {

class RecordingPlatform : public QZPlatform {
public:
    RecordingPlatform() { m_before = qz_osSetPlatform(this); }
    ~RecordingPlatform() override { qz_osSetPlatform(m_before); }
    RecordingPlatform(const RecordingPlatform&) = delete;
    RecordingPlatform& operator=(const RecordingPlatform&) = delete;

    void log(const std::string& utf8) override { logs.push_back(utf8); }
    void msgBox(const std::wstring& title, const std::wstring& text) override
    {
        boxes.push_back(qz_wcharToUtf8(title) + "|" + qz_wcharToUtf8(text));
    }
    // Whether some log line contains `part`.
    bool logged(const std::string& part) const
    {
        for (const std::string& l : logs) {
            if (l.find(part) != std::string::npos) return true;
        }
        return false;
    }

    std::vector<std::string> logs;
    std::vector<std::string> boxes;

private:
    QZPlatform* m_before = nullptr;
};

} // namespace testsupport
