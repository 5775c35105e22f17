// Logging and message boxes: the exact line formats, the log switch, cutting of long output, and the
// desktop platform layer's logging of message boxes and its hooks.
#include "TestSupport.h"

#include "qzos/core/QZDesktopPlatform.h"
#include "qzos/core/QZLog.h"

#include <gtest/gtest.h>

using qztest::gbk;

// Sends text through the log macros and message boxes and checks what reaches the platform object.
// Most tests use a RecordingPlatform, which takes over as the current platform while it lives and
// stores the output as UTF-8. The later ones work on the desktop platform, through its hooks, and
// on the swapping of platforms itself.
TEST(Log, LineFormatOfQzLog)
{
    qztest::RecordingPlatform platform;
    // The first argument list gives file and line for the prefix, the second is a printf-style
    // format with its values.
    __QZLOG("Page", 12)("x");
    __QZLOG("play/nodemove.cpp", 345)(gbk("分数%d，%s").c_str(), 5, gbk("好").c_str());
    __QZUTF8LOG("a.cpp", 7)("分%s", "数");
    ASSERT_EQ(platform.logs.size(), 3u);
    EXPECT_EQ(platform.logs[0], "Page(12):  ★★QZLOG输出：x\r\n");
    EXPECT_EQ(platform.logs[1], "play/nodemove.cpp(345):  ★★QZLOG输出：分数5，好\r\n");
    EXPECT_EQ(platform.logs[2], "a.cpp(7):  ★★QZLOG输出：分数\r\n");
}

TEST(Log, BareMessagesAndTheSwitch)
{
    qztest::RecordingPlatform platform;
    // The bare form adds neither prefix nor line end; the \n comes from the format.
    __QZLOG2("V%d.%03d\n", 3, 406);
    __QZUTF8LOG2("%s", "游戏");
    __QZLOG2(gbk("超出场景栈界限level=%d").c_str(), 0);
    EXPECT_EQ(platform.logs, (std::vector<std::string>{"V3.406\n", "游戏", "超出场景栈界限level=0"}));
    platform.logs.clear();

    // Expects the switch to be off at the start, so it is turned off again below. The macros
    // without IF_ENABLED log regardless of it.
    EXPECT_FALSE(qz_logIsEnabled());
    __QZLOG_IF_ENABLED("f", 1)("off %d", 1);
    __QZLOG2_IF_ENABLED("off %d", 2);
    EXPECT_TRUE(platform.logs.empty());
    qz_logSetEnabled(true);
    __QZLOG_IF_ENABLED("f", 1)("on %d", 1);
    __QZLOG2_IF_ENABLED("on %d", 2);
    qz_logSetEnabled(false);
    __QZLOG2_IF_ENABLED("off %d", 3);
    EXPECT_EQ(platform.logs, (std::vector<std::string>{"f(1):  ★★QZLOG输出：on 1\r\n", "on 2"}));
    platform.logs.clear();

    __QZLOG_WIN32_ONLY("desktop %s", "only");
    EXPECT_EQ(platform.logs, std::vector<std::string>{"desktop only"});
}

TEST(Log, LongOutputIsCut)
{
    qztest::RecordingPlatform platform;
    const std::string big(70000, 'a');
    __QZLOG2("%s", big.c_str());
    __QZLOG("f", 1)("%s", big.c_str());
    ASSERT_EQ(platform.logs.size(), 2u);
    EXPECT_EQ(platform.logs[0], std::string(65535, 'a'));
    // 65535 GBK bytes in all; the recorder sees the UTF-8 form of the prefix.
    const std::string prefix = "f(1):  ★★QZLOG输出：";
    // In GBK the prefix takes 22 bytes, which leaves 65535 - 22 = 65513 letters. Using its UTF-8
    // size of 27 would give a wrong count.
    EXPECT_EQ(platform.logs[1], prefix + std::string(65535 - gbk(prefix).size(), 'a'));
}

TEST(MsgBox, FormatsConvertsAndForwards)
{
    qztest::RecordingPlatform platform;
    qz_msgBox(gbk("标题").c_str(), gbk("第%d关 %s").c_str(), 3, "ok");
    qz_msgBoxUTF8("标题", "第%d关", 4);
    // Box text has a much lower limit than log lines: 5000 letters are cut to 4095.
    qz_msgBox("t", "%s", std::string(5000, 'b').c_str());
    ASSERT_EQ(platform.boxes.size(), 3u);
    EXPECT_EQ(platform.boxes[0].title, "标题");
    EXPECT_EQ(platform.boxes[0].text, "第3关 ok");
    EXPECT_EQ(platform.boxes[1].title, "标题");
    EXPECT_EQ(platform.boxes[1].text, "第4关");
    EXPECT_EQ(platform.boxes[2].text, std::string(4095, 'b'));
}

TEST(DesktopPlatform, LogsMessageBoxesAndCallsHooks)
{
    QZDesktopPlatform& desktop = QZDesktopPlatform::getInstance();
    // Fatal and placed before the hooks are set, so leaving here changes nothing on the shared
    // instance.
    ASSERT_EQ(&qz_osGetPlatform(), &desktop);
    std::vector<std::string> logs;
    std::vector<std::wstring> boxes;
    // Each setter returns the hook it replaces. The lambdas refer to local vectors, so the old
    // hooks must be back before this test returns.
    auto oldLog = desktop.setLogHook([&](const std::string& line) { logs.push_back(line); });
    auto oldBox = desktop.setMsgBoxHook([&](const std::wstring& t, const std::wstring& x) { boxes.push_back(t + L"|" + x); });
    desktop.setEchoToStderr(false);

    // One box reaches both hooks: as wide title and text, and as a UTF-8 log line starting with
    // MSGBOX.
    qz_msgBox(gbk("错误").c_str(), "level %d", 7);
    qz_osLog(L"LEVEL: \x6E38");

    desktop.setEchoToStderr(true);
    desktop.setLogHook(oldLog);
    desktop.setMsgBoxHook(oldBox);
    EXPECT_EQ(boxes, std::vector<std::wstring>{L"\x9519\x8BEF|level 7"});
    EXPECT_EQ(logs, (std::vector<std::string>{"MSGBOX: 错误: level 7", "LEVEL: 游"}));
}

TEST(DesktopPlatform, PlatformCanBeReplacedAndRestored)
{
    QZPlatform& before = qz_osGetPlatform();
    {
        // Construction makes this the current platform; leaving the block must bring back the
        // previous one, which is why its address is kept.
        qztest::RecordingPlatform platform;
        EXPECT_EQ(&qz_osGetPlatform(), &platform);
        qz_osMsgBox(L"a", L"b");
        EXPECT_EQ(platform.boxes.size(), 1u);
    }
    EXPECT_EQ(&qz_osGetPlatform(), &before);
}
