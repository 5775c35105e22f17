// The Java bridge: signature builder, stored VM and host object, host calls and strings at the edge.
#include "qzos/android/QZJni.h"

#include "qzos/core/QZLog.h"
#include "qzos/core/QZString.h"
#include "qzos/core/QZText.h"

#include <cstdarg>
#include <cstdlib>
#include <set>

namespace {

// Only the VM is stored, because a JNIEnv belongs to one thread while the VM pointer serves the
// whole process. qz_jniGetJniEnv derives the environment from it on each call.
JavaVM* s_vm = nullptr;
// Being global, it stays valid on other threads and after the native call that handed the object
// over has returned. qz_jniSetQZUtil owns it and releases it on replacement.
jobject s_host = nullptr;  // global reference

// Descriptor letters by type code.
constexpr char kLetters[] = "NZBCSIJFDLV";
constexpr int32_t kMaxArrayDepth = 15;

// GBK texts of the messages.
const char kNeedClassName[] = "\xD0\xE8\xD2\xAA\xC0\xE0\xD0\xCD\xC3\xFB\xB3\xC6";  // "需要类型名称"
const char kErrorTitle[] = "\xB3\xF6\xB4\xED";                                     // "出错"

// One "JNI: ..." line per method name and kind of problem, so a missing host does not flood the log.
void logOnce(const std::string& what, const char* name)
{
    // The key joins problem and name. The missing-method text contains the signature, so the same
    // name with another signature is logged once more.
    static std::set<std::string> s_logged;
    if (s_logged.insert(what + '\n' + name).second)
        __QZLOG2("JNI: %s (QZUtil.%s)\n", what.c_str(), name);
}

// The three checks in qz_jniGetSig all end here with the same "class name" text; only `detail`
// tells them apart. `file` and `line` point at the failed check, not at the caller that built the
// description.
[[noreturn]] void sigProgrammingError(const char* file, int line, const char* detail)
{
    __QZLOG(file, line)("JNI: %s: %s", kNeedClassName, detail);
    qz_msgBox(kNeedClassName, "%s(%d): %s", file, line, detail);
    std::exit(0);
}

// A pending Java exception is described to the log and cleared: later JNI calls must not run with one
// pending (that is undefined behaviour, usually a crash of the VM).
bool clearException(JNIEnv* env, const char* name)
{
    if (!env->ExceptionCheck())
        return false;
    // Describing needs the exception still pending, so it comes before the clear.
    env->ExceptionDescribe();
    env->ExceptionClear();
    __QZLOG2("JNI: QZUtil.%s threw a Java exception (cleared)\n", name);
    return true;
}

// UTF-8 (standard, 4-byte sequences included) to UTF-16; a malformed byte becomes U+FFFD. Java
// strings are made from UTF-16 because NewStringUTF takes modified UTF-8, which a 4-byte sequence
// is not.
std::u16string utf8ToUtf16(const std::string& s)
{
    std::u16string out;
    // The byte count is enough: four bytes give at most two units, and a malformed byte gives one.
    out.reserve(s.size());
    size_t i = 0;
    while (i < s.size()) {
        const auto b = static_cast<unsigned char>(s[i]);
        // `extra` is the number of continuation bytes announced by the lead byte, or -1 for a byte
        // that cannot start a sequence. For E4 B8 AD it is 2; the payload starts as 4, becomes
        // 0x138 and ends as 0x4E2D.
        int extra = b < 0x80 ? 0 : (b >> 5) == 0x6 ? 1 : (b >> 4) == 0xE ? 2 : (b >> 3) == 0x1E ? 3 : -1;
        uint32_t cp = extra == 0 ? b : extra == 1 ? (b & 0x1F) : extra == 2 ? (b & 0x0F) : (b & 0x07);
        // A sequence cut off by the end of the text is rejected here, before the loop reads past
        // it.
        bool ok = extra >= 0 && i + static_cast<size_t>(extra) < s.size();
        for (int k = 1; ok && k <= extra; ++k) {
            const auto c = static_cast<unsigned char>(s[i + k]);
            if ((c & 0xC0) != 0x80)
                ok = false;
            else
                cp = (cp << 6) | (c & 0x3F);
        }
        // Smallest code point allowed for each length, indexed by `extra`. This rejects overlong
        // forms: C0 80 decodes to 0, below 0x80, and so becomes two U+FFFD. Encoded surrogates and
        // values above 0x10FFFF are rejected too.
        static constexpr uint32_t kMin[] = {0, 0x80, 0x800, 0x10000};
        if (ok && (cp < kMin[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)))
            ok = false;
        if (!ok) {
            out.push_back(u'\uFFFD');
            // Only the lead byte is skipped, so a valid character right after a broken sequence is
            // still decoded.
            ++i;
            continue;
        }
        i += extra + 1;
        if (cp >= 0x10000) {
            // Splits into a surrogate pair: U+1F600 leaves 0xF600, whose upper bits 0x3D give D83D
            // and whose lower ten bits 0x200 give DE00.
            cp -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(cp));
        }
    }
    return out;
}

jstring newJavaString(const std::u16string& u16)
{
    JNIEnv* env = qz_jniGetJniEnv();
    if (!env)
        return nullptr;
    // The length is passed in UTF-16 units, so a zero character inside the text does not end it.
    jstring s = env->NewString(reinterpret_cast<const jchar*>(u16.data()), static_cast<jsize>(u16.size()));
    if (clearException(env, "<new String>"))
        return nullptr;
    return s;
}

enum class ResultKind { Void, Bool, String };

struct CallResult {
    bool called = false;
    bool flag = false;
    std::string utf8;
};

// The one place where a host method runs: lookup by name and signature on the host object's class,
// the call, and the Java exception check.
CallResult callHost(const char* name, const std::vector<JAVA_SIG>& elements, const jvalue* args, ResultKind kind)
{
    CallResult r;
    JNIEnv* env = qz_jniGetJniEnv();
    // The lookup has already logged a missing host or method, so the early return stays silent and
    // the caller gets the defaults: false and an empty text.
    jmethodID id = qz_jniGetQZUtilMethod(name, elements);
    if (!env || !id)
        return r;
    r.called = true;
    switch (kind) {
    case ResultKind::Void:
        env->CallVoidMethodA(s_host, id, args);
        clearException(env, name);
        break;
    case ResultKind::Bool:
        // After an exception the returned value means nothing, hence the reset to false below.
        r.flag = env->CallBooleanMethodA(s_host, id, args) == JNI_TRUE;
        if (clearException(env, name))
            r.flag = false;
        break;
    case ResultKind::String: {
        // The exception has to be cleared before qz_jniGetString, which makes JNI calls itself.
        // The returned local reference is dropped by hand, since it would otherwise stay until
        // control returns to Java or the thread detaches.
        auto s = static_cast<jstring>(env->CallObjectMethodA(s_host, id, args));
        if (!clearException(env, name))
            r.utf8 = qz_jniGetString(s);
        if (s)
            env->DeleteLocalRef(s);
        break;
    }
    }
    return r;
}

// One jvalue per parameter element from the variable arguments: ints and objects only.
std::vector<jvalue> takeArgs(const std::vector<JAVA_SIG>& elements, va_list args)
{
    // The last element is the return type and takes no argument. The test for empty keeps size() -
    // 1 from wrapping around to a huge count.
    std::vector<jvalue> values(elements.empty() ? 0 : elements.size() - 1);
    for (size_t i = 0; i < values.size(); ++i) {
        // `j` is the 64-bit member, so this zeroes the whole union before a narrower member is
        // written.
        values[i].j = 0;
        if (elements[i].arrayDepth == 0 && elements[i].type == JAVA_TYPE_I)
            values[i].i = va_arg(args, int);
        else if (elements[i].type == JAVA_TYPE_L || elements[i].arrayDepth > 0)
            values[i].l = va_arg(args, jobject);
        else
            qz_msgBox(kErrorTitle, "jni");
    }
    return values;
}

// Strings from wide texts, deleted again after the call.
struct StringArgs {
    std::vector<JAVA_SIG> elements;
    std::vector<jvalue> values;
    // `elements` ends up one longer than `values`, with the return type last, as qz_jniGetSig
    // expects. No texts and a void result give "()V".
    explicit StringArgs(const std::vector<std::wstring>& texts, JAVA_SIG result)
    {
        for (const auto& t : texts) {
            elements.push_back(qz_jniSigString());
            jvalue v;
            // Null without a VM; callHost then returns before using the values, and the destructor
            // skips the null.
            v.l = qz_jniGetString(t);
            values.push_back(v);
        }
        elements.push_back(result);
    }
    ~StringArgs()
    {
        if (JNIEnv* env = qz_jniGetJniEnv())
            for (auto& v : values)
                if (v.l)
                    env->DeleteLocalRef(v.l);
    }
    // A copy would delete the same local references a second time.
    StringArgs(const StringArgs&) = delete;
    StringArgs& operator=(const StringArgs&) = delete;
};

} // namespace

// The two bracket tests are separate because a lone element is both first and last: {V} passes
// through both and gives "()V". An int array parameter with a boolean result gives "([I)Z".
std::string qz_jniGetSig(const std::vector<JAVA_SIG>& elements)
{
    std::string sig;
    for (size_t i = 0; i < elements.size(); ++i) {
        const JAVA_SIG& e = elements[i];
        if (i == 0)
            sig += '(';
        if (i + 1 == elements.size())
            sig += ')';
        // This check must precede the kLetters lookup, where the type code is used directly as
        // index.
        if (e.type < JAVA_TYPE_N || e.type > JAVA_TYPE_V)
            sigProgrammingError(__FILE__, __LINE__, qz_format("unknown type code %d", e.type).c_str());
        if (e.arrayDepth < 0 || e.arrayDepth > kMaxArrayDepth)
            sigProgrammingError(__FILE__, __LINE__, qz_format("array depth %d", e.arrayDepth).c_str());
        sig.append(static_cast<size_t>(e.arrayDepth), '[');
        sig += kLetters[e.type];
        if (e.type == JAVA_TYPE_L) {
            if (!e.className || !*e.className)
                sigProgrammingError(__FILE__, __LINE__, qz_format("element %zu", i).c_str());
            // Descriptors use slashes, so the dotted name is converted here: "java.lang.String"
            // becomes "Ljava/lang/String;".
            for (const char* c = e.className; *c; ++c)
                sig += *c == '.' ? '/' : *c;
            sig += ';';
        }
    }
    return sig;
}

jmethodID qz_jniGetQZUtilMethod(const char* name, const std::vector<JAVA_SIG>& elements)
{
    JNIEnv* env = qz_jniGetJniEnv();
    if (!env || !s_host) {
        logOnce("no Java host object: call skipped", name);
        return nullptr;
    }
    const std::string sig = qz_jniGetSig(elements);
    // The class comes from the object itself, which avoids FindClass; on a natively attached
    // thread that would search the system class loader and miss the application's classes.
    jclass cls = env->GetObjectClass(s_host);
    jmethodID id = env->GetMethodID(cls, name, sig.c_str());
    env->DeleteLocalRef(cls);
    if (!id) {
        // GetMethodID leaves a NoSuchMethodError pending, which must go before the next JNI call.
        env->ExceptionClear();
        logOnce("the host class has no method with the signature " + sig, name);
    }
    return id;
}

void qz_jniCallQZUtilVoidMethod(const char* name, const std::vector<JAVA_SIG>& elements, ...)
{
    va_list args;
    va_start(args, elements);
    // The arguments are unpacked into jvalues because callHost uses the JNI calls that take an
    // array, so one function serves both variadic and text callers.
    std::vector<jvalue> values = takeArgs(elements, args);
    va_end(args);
    callHost(name, elements, values.data(), ResultKind::Void);
}

std::string qz_jniCallQZUtilStringMethod(const char* name, const std::vector<JAVA_SIG>& elements, ...)
{
    va_list args;
    va_start(args, elements);
    std::vector<jvalue> values = takeArgs(elements, args);
    va_end(args);
    return callHost(name, elements, values.data(), ResultKind::String).utf8;
}

void qz_callJavaVoid(const char* name, const std::vector<std::wstring>& texts)
{
    // `a` must live until the call is over: its destructor releases the Java strings.
    StringArgs a(texts, qz_jniSigOf(JAVA_TYPE_V));
    callHost(name, a.elements, a.values.data(), ResultKind::Void);
}

bool qz_callJavaBool(const char* name, const std::vector<std::wstring>& texts)
{
    StringArgs a(texts, qz_jniSigOf(JAVA_TYPE_Z));
    return callHost(name, a.elements, a.values.data(), ResultKind::Bool).flag;
}

std::string qz_callJavaString(const char* name, const std::vector<std::wstring>& texts)
{
    StringArgs a(texts, qz_jniSigString());
    return callHost(name, a.elements, a.values.data(), ResultKind::String).utf8;
}

std::wstring qz_androidCallQZUtilStringMethod(const char* name)
{
    return qz_utf8ToWchar(qz_jniCallQZUtilStringMethod(name, {qz_jniSigString()}));
}

std::string qz_jniGetString(jstring javaString)
{
    JNIEnv* env = qz_jniGetJniEnv();
    if (!env || !javaString)
        return {};
    const jsize n = env->GetStringLength(javaString);
    const jchar* chars = env->GetStringChars(javaString, nullptr);
    if (!chars)
        return {};
    // UTF-16 to wide text (surrogate pairs kept as pairs: qz_wcharToUtf8 joins them, a lone one gives
    // U+FFFD).
    std::wstring wide(chars, chars + n);
    env->ReleaseStringChars(javaString, chars);
    return qz_wcharToUtf8(wide);
}

jstring qz_jniGetStringUTF8(const std::string& utf8)
{
    return newJavaString(utf8ToUtf16(utf8));
}

jstring qz_jniGetString(const std::wstring& wide)
{
    std::u16string u16;
    u16.reserve(wide.size());
    for (wchar_t w : wide) {
        auto cp = static_cast<uint32_t>(w);
        // Where wchar_t has 32 bits, a code point above 0xFFFF is split into a pair. Where it has
        // 16 bits the text already holds pairs, and they pass through unchanged.
        if (cp >= 0x10000 && cp <= 0x10FFFF) {
            cp -= 0x10000;
            u16.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
            u16.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
        } else {
            u16.push_back(cp > 0x10FFFF ? u'\uFFFD' : static_cast<char16_t>(cp));
        }
    }
    return newJavaString(u16);
}

jstring qz_jniGetStringGBK(const std::string& gbk)
{
    // GBK goes through wide text, so this needs no encoder of its own.
    return qz_jniGetString(qz_gbkToWchar(gbk));
}

JavaVM* qz_jniGetJavaVM()
{
    return s_vm;
}

void qz_jniSetJavaVM(JavaVM* vm)
{
    s_vm = vm;
}

JNIEnv* qz_jniGetJniEnv()
{
    if (!s_vm)
        return nullptr;
    void* env = nullptr;
    jint rc = s_vm->GetEnv(&env, JNI_VERSION_1_6);
    // A detached thread is attached here and `env` filled in by that call. `rc` still holds
    // JNI_EDETACHED afterwards, which is why the next test lets that value pass.
    if (rc == JNI_EDETACHED && s_vm->AttachCurrentThread(&env, nullptr) != JNI_OK)
        return nullptr;
    else if (rc != JNI_OK && rc != JNI_EDETACHED)
        return nullptr;
    return static_cast<JNIEnv*>(env);
}

jobject qz_jniGetQZUtil()
{
    return s_host;
}

void qz_jniSetQZUtil(jobject object)
{
    JNIEnv* env = qz_jniGetJniEnv();
    // Without an environment no reference can be created or released, so the handle is only
    // forgotten.
    if (!env) {
        s_host = nullptr;
        return;
    }
    jobject before = s_host;
    // The new reference is made before the old one is deleted, so passing the stored object
    // itself, as returned by qz_jniGetQZUtil, still works.
    s_host = object ? env->NewGlobalRef(object) : nullptr;
    if (before)
        env->DeleteGlobalRef(before);
}

bool qz_jniHasHost()
{
    return s_vm && s_host;
}
