// The framework version check of the scene factories.
#include "qzos/core/QZVersion.h"

#include "engine/core/Director.h"
#include "qzos/core/QZLog.h"

void qz_checkVersion(int major, int minor)
{
    if (major == QZ_VERSION_MAJOR && minor == QZ_VERSION_MINOR)
        return;
    // "头文件和库文件不匹配" / "头文件和库文件不匹配；库 = v%d.%d, 头文件 = v%d.%d"
    qz_msgBox("\xCD\xB7\xCE\xC4\xBC\xFE\xBA\xCD\xBF\xE2\xCE\xC4\xBC\xFE\xB2\xBB\xC6\xA5\xC5\xE4",
              "\xCD\xB7\xCE\xC4\xBC\xFE\xBA\xCD\xBF\xE2\xCE\xC4\xBC\xFE\xB2\xBB\xC6\xA5\xC5\xE4\xA3\xBB\xBF\xE2 = "
              "v%d.%d, \xCD\xB7\xCE\xC4\xBC\xFE = v%d.%d",
              QZ_VERSION_MAJOR, QZ_VERSION_MINOR, major, minor);
    eng::Director::getInstance()->end();
}
