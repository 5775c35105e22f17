// One Java VM per test executable: started on first use with the desktop QZUtil class on its class
// path, kept until the process ends (a VM cannot be started twice in one process).
#pragma once

#include <jni.h>

#include <string>
#include <vector>

namespace jvmtest {

// The VM and the environment of the main thread; fails the calling test when the VM cannot start.
JavaVM* vm();
JNIEnv* env();

// A new instance of org.linkgame.host.QZUtil, its natives registered (local reference).
jobject newHostObject();
// The calls the Java host recorded since the last take, each split into name and arguments.
std::vector<std::vector<std::string>> takeCalls();
// Static controls of the Java host.
void setAdsReady(bool chartboost, bool admob);
void dismissAds();

} // namespace jvmtest
