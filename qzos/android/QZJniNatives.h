// The native methods of the host class QZUtil that belong to the bridge: the hand-over of the VM and
// host object, and the director's pause and resume. They are exported under their JNI names for the
// phone's System.loadLibrary; a host that embeds the VM itself (the desktop tests) registers them.
#pragma once

#include <jni.h>

// Registers the native methods below on `qzUtilClass`; true on success.
bool qz_jniRegisterNatives(JNIEnv* env, jclass qzUtilClass);

// The Java class (slashed form) whose native methods are exported below.
inline constexpr const char* QZ_JNI_HOST_CLASS = "org/linkgame/host/QZUtil";

extern "C" {
// void nativeInitOnGL(): stores the VM of `env` and a global reference to `self`, then switches the
// platform layer to the Java host.
JNIEXPORT void JNICALL Java_org_linkgame_host_QZUtil_nativeInitOnGL(JNIEnv* env, jobject self);
JNIEXPORT void JNICALL Java_org_linkgame_host_QZUtil_nativePauseOnGL(JNIEnv* env, jobject self);
JNIEXPORT void JNICALL Java_org_linkgame_host_QZUtil_nativeResumeOnGL(JNIEnv* env, jobject self);
// void doNeverRateGL(): the player declined the rating prompt for good (qz_setNeverRate, QZShare.cpp).
JNIEXPORT void JNICALL Java_org_linkgame_host_QZUtil_doNeverRateGL(JNIEnv* env, jobject self);
// String nativeGetCBAppIDOnUI(), nativeGetCBAppSignatureOnUI(), nativeGetAdmobIDUI(): the ad
// services' identifiers, decoded from the settings' offset base64 form. They only read settings.
JNIEXPORT jstring JNICALL Java_org_linkgame_host_QZUtil_nativeGetCBAppIDOnUI(JNIEnv* env, jobject self);
JNIEXPORT jstring JNICALL Java_org_linkgame_host_QZUtil_nativeGetCBAppSignatureOnUI(JNIEnv* env, jobject self);
JNIEXPORT jstring JNICALL Java_org_linkgame_host_QZUtil_nativeGetAdmobIDUI(JNIEnv* env, jobject self);
}
