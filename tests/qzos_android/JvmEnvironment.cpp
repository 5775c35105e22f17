// The test executable's Java VM, the host class helpers and the sanitizer settings a VM needs.
#include "JvmEnvironment.h"

#include "qzos/android/QZJni.h"
#include "qzos/android/QZJniNatives.h"

#include <gtest/gtest.h>

// The VM relies on SIGSEGV for its own null checks and safepoints: AddressSanitizer must leave that
// signal to it. What the VM allocates lives until exit, so leaks are only checked outside of it.
extern "C" const char* __asan_default_options()
{
    // The sanitizer runtime reads these options at start-up. The first keeps its own SIGSEGV
    // handler out, the second lets the VM install one.
    return "handle_segv=0:allow_user_segv_handler=1:detect_leaks=1";
}
extern "C" const char* __lsan_default_suppressions()
{
    // One pattern per line. A leak is ignored when a frame of its allocation stack matches, which
    // leaves leaks of the tested code visible.
    return "leak:libjvm.so\nleak:libjli.so\nleak:libjava.so\nleak:libzip.so\nleak:libnio.so\nleak:libnet.so\n";
}

namespace jvmtest {
namespace {

JavaVM* s_vm = nullptr;
JNIEnv* s_env = nullptr;
// Remembers a failed start so that it is not tried again: later calls return at once and vm()
// gives null.
bool s_failed = false;

class JvmEnvironment : public ::testing::Environment {
public:
    // Nothing to tear down: the VM ends with the process.
    void SetUp() override {}
};
// GoogleTest takes ownership of the object. Registration happens during static initialisation, and
// the pointer itself is not needed afterwards.
[[maybe_unused]] ::testing::Environment* const s_registered = ::testing::AddGlobalTestEnvironment(new JvmEnvironment);

// A JNIEnv belongs to one thread, so s_env is usable only on the thread that comes here first.
void start()
{
    if (s_vm || s_failed)
        return;
    // The options keep a pointer into this string, so it must stay alive until JNI_CreateJavaVM
    // has returned.
    std::string classPath = std::string("-Djava.class.path=") + QZUTIL_CLASS_PATH;
    JavaVMOption options[] = {
        {const_cast<char*>(classPath.c_str()), nullptr},
        {const_cast<char*>("-Xrs"), nullptr},              // the VM leaves SIGINT / SIGTERM alone
        {const_cast<char*>("-Xmx64m"), nullptr},
        {const_cast<char*>("-XX:+UseSerialGC"), nullptr},
        {const_cast<char*>("-XX:TieredStopAtLevel=1"), nullptr},
        {const_cast<char*>("-Dfile.encoding=UTF-8"), nullptr},
        {const_cast<char*>("-Xcheck:jni"), nullptr},       // misuse of JNI is reported, not ignored
    };
    JavaVMInitArgs args {};
    args.version = JNI_VERSION_1_8;
    args.nOptions = sizeof options / sizeof options[0];
    args.options = options;
    // A misspelt or unsupported option makes the start fail instead of being passed over.
    args.ignoreUnrecognized = JNI_FALSE;
    void* env = nullptr;
    if (JNI_CreateJavaVM(&s_vm, &env, &args) != JNI_OK) {
        s_vm = nullptr;
        s_failed = true;
        return;
    }
    s_env = static_cast<JNIEnv*>(env);
}

jclass hostClass()
{
    // Gives a local reference, which each caller deletes when it is done.
    jclass c = env()->FindClass(QZ_JNI_HOST_CLASS);
    EXPECT_NE(c, nullptr) << "class " << QZ_JNI_HOST_CLASS << " not on " << QZUTIL_CLASS_PATH;
    return c;
}

} // namespace

JavaVM* vm()
{
    start();
    // The function returns a value, so ASSERT cannot be used. The failure is recorded in the
    // running test and the caller gets null.
    EXPECT_NE(s_vm, nullptr) << "JNI_CreateJavaVM failed";
    return s_vm;
}

JNIEnv* env()
{
    vm();
    return s_env;
}

jobject newHostObject()
{
    JNIEnv* e = env();
    jclass c = hostClass();
    if (!c)
        return nullptr;
    EXPECT_TRUE(qz_jniRegisterNatives(e, c));
    jobject o = e->NewObject(c, e->GetMethodID(c, "<init>", "()V"));
    EXPECT_FALSE(e->ExceptionCheck());
    e->DeleteLocalRef(c);
    return o;
}

// Java hands over each call as one string with the name and arguments separated by the character
// 0x1F, and this splits them again.
std::vector<std::vector<std::string>> takeCalls()
{
    JNIEnv* e = env();
    jclass c = hostClass();
    auto array = static_cast<jobjectArray>(
        e->CallStaticObjectMethod(c, e->GetStaticMethodID(c, "takeCalls", "()[Ljava/lang/String;")));
    EXPECT_FALSE(e->ExceptionCheck());
    std::vector<std::vector<std::string>> calls;
    for (jsize i = 0; array && i < e->GetArrayLength(array); ++i) {
        auto s = static_cast<jstring>(e->GetObjectArrayElement(array, i));
        EXPECT_FALSE(e->ExceptionCheck());
        const std::string record = qz_jniGetString(s);
        // The thread was attached by starting the VM, so no returning Java frame would free these
        // references. Each one is released inside the loop.
        e->DeleteLocalRef(s);
        std::vector<std::string> parts;
        size_t start = 0;
        for (;;) {
            const size_t sep = record.find('\x1f', start);
            // Empty arguments are kept: "doMsgBoxOnGL", "t" and a trailing separator give three
            // parts, the last one empty. A record without a separator gives just the name.
            parts.push_back(record.substr(start, sep == std::string::npos ? std::string::npos : sep - start));
            if (sep == std::string::npos)
                break;
            start = sep + 1;
        }
        calls.push_back(parts);
    }
    if (array)
        e->DeleteLocalRef(array);
    e->DeleteLocalRef(c);
    return calls;
}

void setAdsReady(bool chartboost, bool admob)
{
    JNIEnv* e = env();
    jclass c = hostClass();
    e->CallStaticVoidMethod(c, e->GetStaticMethodID(c, "setAdsReady", "(ZZ)V"), chartboost ? JNI_TRUE : JNI_FALSE,
                            admob ? JNI_TRUE : JNI_FALSE);
    EXPECT_FALSE(e->ExceptionCheck());
    e->DeleteLocalRef(c);
}

void dismissAds()
{
    JNIEnv* e = env();
    jclass c = hostClass();
    e->CallStaticVoidMethod(c, e->GetStaticMethodID(c, "dismissAds", "()V"));
    EXPECT_FALSE(e->ExceptionCheck());
    e->DeleteLocalRef(c);
}

} // namespace jvmtest
