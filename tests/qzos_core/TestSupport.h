// Helpers of the framework core tests: a temporary directory, a recording platform layer, an
// independent GBK reference (the C library's iconv) and a process runner.
#pragma once

#include "qzos/core/QZPlatform.h"
#include "qzos/core/QZText.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iconv.h>
#include <stdexcept>
#include <string>
#include <vector>

namespace qztest {

// A fresh directory under the system's temporary directory, removed with its contents at the end.
class TempDir {
public:
    TempDir()
    {
        std::string base = std::filesystem::temp_directory_path().string() + "/qzcore-XXXXXX";
        std::vector<char> name(base.begin(), base.end());
        name.push_back('\0');
        if (!::mkdtemp(name.data()))
            throw std::runtime_error("mkdtemp failed");
        m_path = std::string(name.data()) + "/";
    }
    ~TempDir() { std::filesystem::remove_all(m_path); }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& path() const { return m_path; }
    std::string file(const std::string& name) const { return m_path + name; }
    void write(const std::string& name, const std::string& bytes) const
    {
        std::filesystem::create_directories(std::filesystem::path(file(name)).parent_path());
        std::ofstream(file(name), std::ios::binary) << bytes;
    }
    std::string read(const std::string& name) const
    {
        std::ifstream in(file(name), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

private:
    std::string m_path;
};

// A message box or a log entry as the platform received it, in UTF-8.
struct MsgBox {
    std::string title;
    std::string text;
};

// Installs itself as the platform layer for its lifetime and records what arrives.
class RecordingPlatform : public QZPlatform {
public:
    RecordingPlatform() { m_before = qz_osSetPlatform(this); }
    ~RecordingPlatform() override { qz_osSetPlatform(m_before); }

    void log(const std::string& utf8) override { logs.push_back(utf8); }
    void msgBox(const std::wstring& title, const std::wstring& text) override
    {
        boxes.push_back({qz_wcharToUtf8(title), qz_wcharToUtf8(text)});
    }

    std::vector<std::string> logs;
    std::vector<MsgBox> boxes;

private:
    QZPlatform* m_before = nullptr;
};

// Converts with the C library's iconv; throws when the input does not convert.
inline std::string iconvConvert(const std::string& text, const char* to, const char* from)
{
    iconv_t cd = ::iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1))
        throw std::runtime_error("iconv_open failed");
    std::string out(text.size() * 4 + 16, '\0');
    char* in = const_cast<char*>(text.data());
    size_t inLeft = text.size();
    char* o = out.data();
    size_t outLeft = out.size();
    size_t rc = ::iconv(cd, &in, &inLeft, &o, &outLeft);
    ::iconv_close(cd);
    if (rc == static_cast<size_t>(-1))
        throw std::runtime_error("iconv cannot convert");
    out.resize(out.size() - outLeft);
    return out;
}

// The GBK bytes of a UTF-8 text, by iconv (independent of the converter under test).
inline std::string gbk(const std::string& utf8)
{
    return iconvConvert(utf8, "CP936", "UTF-8");
}

// Runs a command through the shell; returns its exit status and collects standard output.
inline int run(const std::string& command, std::string* output = nullptr)
{
    FILE* p = ::popen(command.c_str(), "r");
    if (!p)
        return -1;
    std::string out;
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, p)) > 0)
        out.append(buffer, n);
    int status = ::pclose(p);
    if (output)
        *output = out;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

inline std::string shellQuote(const std::string& s)
{
    std::string out = "'";
    for (char c : s)
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

} // namespace qztest

#include "qzos/core/QZFile.h"
#include "engine/services/FileUtils.h"
#include "engine/services/UserDefault.h"

#include <gtest/gtest.h>

namespace qztest {

// Points the engine at a fresh resource directory and a fresh save directory (with its own stored
// settings file) and records the platform layer's output for the length of one test.
class ResourceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        eng::FileUtils::getInstance()->setSearchPaths({res.path()});
        eng::FileUtils::getInstance()->setWritablePath(save.path());
        eng::UserDefault::destroyInstance();
        eng::UserDefault::setStorePath(save.file("UserDefault.store"));
        qz_fileResetDirCache();
    }
    void TearDown() override
    {
        eng::UserDefault::destroyInstance();
        qz_fileResetDirCache();
    }

    // The message boxes so far as "title|text", cleared.
    std::vector<std::string> takeBoxes()
    {
        std::vector<std::string> out;
        for (const MsgBox& b : platform.boxes)
            out.push_back(b.title + "|" + b.text);
        platform.boxes.clear();
        return out;
    }

    TempDir res;
    TempDir save;
    RecordingPlatform platform;
};

} // namespace qztest
