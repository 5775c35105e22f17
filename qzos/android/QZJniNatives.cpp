// Native methods of QZUtil: start-up hand-over, pause and resume of the director.
#include "qzos/android/QZJniNatives.h"

#include "engine/core/Director.h"
#include "qzos/android/QZSettings.h"
#include "qzos/core/QZBase64.h"
#include "qzos/android/QZHost.h"
#include "qzos/android/QZJni.h"
#include "qzos/core/QZLog.h"

extern "C" {

JNIEXPORT void JNICALL Java_org_linkgame_host_QZUtil_nativeInitOnGL(JNIEnv* env, jobject self)
{
    JavaVM* vm = nullptr;
    // On failure the stored handles and the platform layer stay as they were.
    if (env->GetJavaVM(&vm) != JNI_OK || !vm) {
        __QZLOG2("JNI: nativeInitOnGL: no Java VM behind the calling environment\n");
        return;
    }
    // The order matters. qz_jniSetQZUtil gets its environment from the stored VM and would store
    // null without it; the switch to the Java host comes last, when host calls can already reach
    // Java. `self` is only a local reference, so it must be turned into a global one before this
    // method returns.
    qz_jniSetJavaVM(vm);
    qz_jniSetQZUtil(self);
    qz_osUseJavaHost();
}

JNIEXPORT void JNICALL Java_org_linkgame_host_QZUtil_nativePauseOnGL(JNIEnv*, jobject)
{
    // Only the director stops here; the background music is paused by the hook that qz_init
    // registers.
    eng::Director::getInstance()->pause();
}

JNIEXPORT void JNICALL Java_org_linkgame_host_QZUtil_nativeResumeOnGL(JNIEnv*, jobject)
{
    eng::Director::getInstance()->resume();
}

// The ad services' identifiers for the host, decoded from the offset base64 form.
JNIEXPORT jstring JNICALL Java_org_linkgame_host_QZUtil_nativeGetCBAppIDOnUI(JNIEnv* env, jobject)
{
    // The decoded temporary lives until the end of the statement, long enough for NewStringUTF to
    // copy it. That call reads modified UTF-8, which matches ordinary UTF-8 for plain ASCII
    // identifiers.
    return env->NewStringUTF(qz_base64DecodeString(qz_get_cb_key()).c_str());
}

JNIEXPORT jstring JNICALL Java_org_linkgame_host_QZUtil_nativeGetCBAppSignatureOnUI(JNIEnv* env, jobject)
{
    return env->NewStringUTF(qz_base64DecodeString(qz_get_cb_sign()).c_str());
}

// The name must match the Java declaration letter for letter: here it ends in "UI", not "OnUI"
// like its neighbours.
JNIEXPORT jstring JNICALL Java_org_linkgame_host_QZUtil_nativeGetAdmobIDUI(JNIEnv* env, jobject)
{
    return env->NewStringUTF(qz_base64DecodeString(qz_get_admob_key()).c_str());
}

} // extern "C"

bool qz_jniRegisterNatives(JNIEnv* env, jclass qzUtilClass)
{
    // Each entry pairs a Java name and descriptor with its function. A new native method needs an
    // entry here besides its export, or a host relying on registration will not find it. The casts
    // serve JNI headers that declare these fields as plain char*.
    static const JNINativeMethod kMethods[] = {
        {const_cast<char*>("nativeInitOnGL"), const_cast<char*>("()V"),
         reinterpret_cast<void*>(&Java_org_linkgame_host_QZUtil_nativeInitOnGL)},
        {const_cast<char*>("nativePauseOnGL"), const_cast<char*>("()V"),
         reinterpret_cast<void*>(&Java_org_linkgame_host_QZUtil_nativePauseOnGL)},
        {const_cast<char*>("nativeResumeOnGL"), const_cast<char*>("()V"),
         reinterpret_cast<void*>(&Java_org_linkgame_host_QZUtil_nativeResumeOnGL)},
        {const_cast<char*>("doNeverRateGL"), const_cast<char*>("()V"),
         reinterpret_cast<void*>(&Java_org_linkgame_host_QZUtil_doNeverRateGL)},
        {const_cast<char*>("nativeGetCBAppIDOnUI"), const_cast<char*>("()Ljava/lang/String;"),
         reinterpret_cast<void*>(&Java_org_linkgame_host_QZUtil_nativeGetCBAppIDOnUI)},
        {const_cast<char*>("nativeGetCBAppSignatureOnUI"), const_cast<char*>("()Ljava/lang/String;"),
         reinterpret_cast<void*>(&Java_org_linkgame_host_QZUtil_nativeGetCBAppSignatureOnUI)},
        {const_cast<char*>("nativeGetAdmobIDUI"), const_cast<char*>("()Ljava/lang/String;"),
         reinterpret_cast<void*>(&Java_org_linkgame_host_QZUtil_nativeGetAdmobIDUI)},
    };
    if (env->RegisterNatives(qzUtilClass, kMethods, sizeof kMethods / sizeof kMethods[0]) == JNI_OK)
        return true;
    // A failed registration, for example when the class lacks one of the methods, leaves a Java
    // exception pending.
    env->ExceptionClear();
    __QZLOG2("JNI: could not register the native methods of QZUtil\n");
    return false;
}
