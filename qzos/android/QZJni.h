// The Java bridge: signatures built from a small type description, the stored Java VM and host object
// (the one instance of the host class QZUtil), calls of its instance methods and the text conversions
// at the edge (Java strings are UTF-8 here; the game's texts are GBK or wide).
//
// Without a VM (the desktop game) every call logs "JNI: ..." once per method name and returns void,
// false or an empty text, so nothing needs a Java VM unless the host installs one.
#pragma once

#include <jni.h>

#include <cstdint>
#include <string>
#include <vector>

// Type codes of one JAVA_SIG element; each stands for one descriptor letter.
enum : int32_t {
    JAVA_TYPE_N = 0,  // N: no type
    JAVA_TYPE_Z = 1,  // boolean
    JAVA_TYPE_B = 2,  // byte
    JAVA_TYPE_C = 3,  // char
    JAVA_TYPE_S = 4,  // short
    JAVA_TYPE_I = 5,  // int
    JAVA_TYPE_J = 6,  // long
    JAVA_TYPE_F = 7,  // float
    JAVA_TYPE_D = 8,  // double
    JAVA_TYPE_L = 9,  // object, with its class name
    JAVA_TYPE_V = 10, // void
};

// One element of a method's type description: the parameters in order, then the return type last.
struct JAVA_SIG {
    int32_t type = JAVA_TYPE_V;
    int32_t arrayDepth = 0;            // number of "[" before the type, 0..15
    const char* className = nullptr;   // objects only, dotted ("java.lang.String"); not owned
};

// Shorthands for the common elements.
inline JAVA_SIG qz_jniSigString() { return {JAVA_TYPE_L, 0, "java.lang.String"}; }
inline JAVA_SIG qz_jniSigOf(int32_t type) { return {type, 0, nullptr}; }

// "(" params ")" return, e.g. "(Ljava/lang/String;I)V". An object element without a class name, an
// array depth outside 0..15 or an unknown type code is a programming error: logged with its source
// position, shown in a message box, and the process ends (exit status 0). An empty description gives "".
std::string qz_jniGetSig(const std::vector<JAVA_SIG>& elements);

// The method id of `name` with that signature on the class of the host object, looked up on every call.
// Null (logged, Java exception cleared) when there is no host object or no such method.
jmethodID qz_jniGetQZUtilMethod(const char* name, const std::vector<JAVA_SIG>& elements);

// Calls a void / String instance method of the host object. The variable arguments are, one per
// parameter element, an int (JAVA_TYPE_I) or a jobject (JAVA_TYPE_L); a parameter of any other type
// shows the message box "出错" / "jni" and its slot stays zero. The String result is UTF-8 ("" for null).
void qz_jniCallQZUtilVoidMethod(const char* name, const std::vector<JAVA_SIG>& elements, ...);
std::string qz_jniCallQZUtilStringMethod(const char* name, const std::vector<JAVA_SIG>& elements, ...);

// Host methods whose parameters are all Strings, one per element of `texts` (passed as UTF-8).
void qz_callJavaVoid(const char* name, const std::vector<std::wstring>& texts);
bool qz_callJavaBool(const char* name, const std::vector<std::wstring>& texts);
std::string qz_callJavaString(const char* name, const std::vector<std::wstring>& texts);  // UTF-8

// A parameterless host method returning a String, as wide text. The host answers in UTF-8 (Java's
// modified UTF-8 through JNI), so that is how the answer is decoded.
std::wstring qz_androidCallQZUtilStringMethod(const char* name);

// Java strings at the edge. The new strings are local references of the calling thread.
std::string qz_jniGetString(jstring javaString);       // UTF-8 copy; "" for null
jstring qz_jniGetStringUTF8(const std::string& utf8);
jstring qz_jniGetString(const std::wstring& wide);
jstring qz_jniGetStringGBK(const std::string& gbk);

// The stored handles. Setting the host object stores a new global reference to it (and drops the
// previous one); null forgets it. The environment is that of the calling thread, attached when needed;
// null without a VM.
JavaVM* qz_jniGetJavaVM();
void qz_jniSetJavaVM(JavaVM* vm);
JNIEnv* qz_jniGetJniEnv();
jobject qz_jniGetQZUtil();
void qz_jniSetQZUtil(jobject object);
// True when a VM and a host object are stored: host calls reach Java.
bool qz_jniHasHost();
