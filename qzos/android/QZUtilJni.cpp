// The wrapper of the host class QZUtil: method names, signatures and the texts at the edge.
#include "qzos/android/QZUtilJni.h"

#include "qzos/android/QZJni.h"
#include "qzos/core/QZText.h"

#include <vector>

namespace {

// A description of n String parameters and the given result.
std::vector<JAVA_SIG> strings(int n, JAVA_SIG result)
{
    // The result goes last, behind the parameters: strings(2, V) gives String, String, V. The
    // count n has to match the number of texts passed in the same call.
    std::vector<JAVA_SIG> e(static_cast<size_t>(n), qz_jniSigString());
    e.push_back(result);
    return e;
}

// Local references made for one call, deleted when it returns (calls may come every frame).
struct LocalStrings {
    std::vector<jstring> refs;
    // Hands the reference straight back so that it can stand as an argument of the call. A null is
    // stored too and skipped on deletion.
    jstring add(jstring s)
    {
        refs.push_back(s);
        return s;
    }
    // Fetches the environment again instead of keeping it from the call; when there is none,
    // nothing is deleted.
    ~LocalStrings()
    {
        if (JNIEnv* env = qz_jniGetJniEnv())
            for (jstring s : refs)
                if (s)
                    env->DeleteLocalRef(s);
    }
};

bool callBool(const char* name)
{
    return qz_callJavaBool(name, {});
}

} // namespace

QZUtilJni& QZUtilJni::getInstance()
{
    static QZUtilJni instance;
    return instance;
}

void QZUtilJni::doConfirmURLOnGL(const std::string& title, const std::string& text, const std::string& url,
                                 const std::string& yesCaption, const std::string& noCaption)
{
    // Declared before the call, so the references are deleted after qz_jniCallQZUtilVoidMethod has
    // returned. The arguments may be evaluated in any order, which does not matter because
    // deletion does not depend on the order in refs.
    LocalStrings l;
    qz_jniCallQZUtilVoidMethod("doConfirmURLOnGL", strings(5, qz_jniSigOf(JAVA_TYPE_V)),
                               l.add(qz_jniGetStringGBK(title)), l.add(qz_jniGetStringGBK(text)),
                               l.add(qz_jniGetStringGBK(url)), l.add(qz_jniGetStringGBK(yesCaption)),
                               l.add(qz_jniGetStringGBK(noCaption)));
}

void QZUtilJni::doRateOnGL(const std::string& appName, const std::string& appUrl)
{
    LocalStrings l;
    qz_jniCallQZUtilVoidMethod("doRateOnGL", strings(2, qz_jniSigOf(JAVA_TYPE_V)),
                               l.add(qz_jniGetStringGBK(appName)), l.add(qz_jniGetStringGBK(appUrl)));
}

void QZUtilJni::doMsgBoxOnGL(const std::wstring& title, const std::wstring& text)
{
    // Both texts are wide already and go as a list; no signature or local reference is handled
    // here.
    qz_callJavaVoid("doMsgBoxOnGL", {title, text});
}

void QZUtilJni::doShowMoreAppsGL(const std::string& url)
{
    qz_callJavaVoid("doShowMoreAppsGL", {qz_gbkToWchar(url)});
}

void QZUtilJni::doShareScreenGL(const std::wstring& text, const std::string& screenshotPath)
{
    // Just the path is converted, as text is already wide like the list's other entry.
    qz_callJavaVoid("doShareScreenGL", {text, qz_gbkToWchar(screenshotPath)});
}

bool QZUtilJni::hasSDCard() { return callBool("hasSDCard"); }
std::wstring QZUtilJni::getSDCardPath() { return qz_androidCallQZUtilStringMethod("getSDCardPath"); }
bool QZUtilJni::isShowingCBGL() { return callBool("isShowingCBGL"); }
bool QZUtilJni::isShowingAdmobGL() { return callBool("isShowingAdmobGL"); }
bool QZUtilJni::canShowCBGL() { return callBool("canShowCBGL"); }
bool QZUtilJni::canShowAdmobGL() { return callBool("canShowAdmobGL"); }
// Without parameters the signature list holds nothing but the result type.
void QZUtilJni::doShowCBGL() { qz_jniCallQZUtilVoidMethod("doShowCBGL", {qz_jniSigOf(JAVA_TYPE_V)}); }
void QZUtilJni::doShowAdmobGL() { qz_jniCallQZUtilVoidMethod("doShowAdmobGL", {qz_jniSigOf(JAVA_TYPE_V)}); }

std::wstring QZUtilJni::getInfo(QZHostInfo which)
{
    return qz_androidCallQZUtilStringMethod(qz_hostInfoMethod(which));
}
