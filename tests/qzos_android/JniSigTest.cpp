// Signatures built from type descriptions, and the programming errors that end the process.
#include "qzos/android/QZJni.h"

#include <gtest/gtest.h>

namespace {

// GoogleTest uses the name as part of the test's name, so it must be unique and made of letters
// and digits only.
struct SigCase {
    const char* name;
    std::vector<JAVA_SIG> elements;
    const char* want;
};

const JAVA_SIG S = qz_jniSigString();
// The depth is the number of "[" written before the type, so of(JAVA_TYPE_I, 2) becomes "[[I". The
// class name matters for JAVA_TYPE_L alone.
JAVA_SIG of(int32_t type, int32_t depth = 0, const char* cls = nullptr) { return {type, depth, cls}; }

class JniSigTable : public ::testing::TestWithParam<SigCase> {};

TEST_P(JniSigTable, BuildsTheDescriptor)
{
    // The last element is the result and the others are parameters: {I, Z} gives "(I)Z", a single
    // V gives "()V", and an empty list gives an empty string.
    EXPECT_EQ(qz_jniGetSig(GetParam().elements), GetParam().want);
}

INSTANTIATE_TEST_SUITE_P(
    JniSig, JniSigTable,
    ::testing::Values(
        SigCase {"VoidOnly", {of(JAVA_TYPE_V)}, "()V"},
        SigCase {"TwoStringsVoid", {S, S, of(JAVA_TYPE_V)}, "(Ljava/lang/String;Ljava/lang/String;)V"},
        SigCase {"IntToBoolean", {of(JAVA_TYPE_I), of(JAVA_TYPE_Z)}, "(I)Z"},
        SigCase {"EveryPrimitive",
                 {of(JAVA_TYPE_Z), of(JAVA_TYPE_B), of(JAVA_TYPE_C), of(JAVA_TYPE_S), of(JAVA_TYPE_I),
                  of(JAVA_TYPE_J), of(JAVA_TYPE_F), of(JAVA_TYPE_D), of(JAVA_TYPE_V)},
                 "(ZBCSIJFD)V"},
        SigCase {"NoTypeLetter", {of(JAVA_TYPE_N)}, "()N"},
        SigCase {"StringArrayParam", {of(JAVA_TYPE_L, 1, "java.lang.String"), of(JAVA_TYPE_V)}, "([Ljava/lang/String;)V"},
        SigCase {"IntMatrixToDouble", {of(JAVA_TYPE_I, 2), of(JAVA_TYPE_D)}, "([[I)D"},
        SigCase {"ObjectArrayResult", {of(JAVA_TYPE_L, 1, "java.lang.Object")}, "()[Ljava/lang/Object;"},
        SigCase {"NestedClassDots", {of(JAVA_TYPE_L, 0, "a.b.C$D"), S}, "(La/b/C$D;)Ljava/lang/String;"},
        SigCase {"DeepestArray", {of(JAVA_TYPE_B, 15), of(JAVA_TYPE_V)}, "([[[[[[[[[[[[[[[B)V"},
        SigCase {"EmptyDescription", {}, ""}),
    [](const ::testing::TestParamInfo<SigCase>& param) { return std::string(param.param.name); });

using JniSigDeathTest = ::testing::Test;

TEST_F(JniSigDeathTest, AnObjectWithoutClassNameEndsTheProcessWithStatusZero)
{
    // The threadsafe style runs the test binary anew for the dying statement, instead of
    // continuing in a bare fork.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The log line carries the source position and "需要类型名称" (GBK on the log, UTF-8 on stderr).
    EXPECT_EXIT(qz_jniGetSig({of(JAVA_TYPE_L), of(JAVA_TYPE_V)}), ::testing::ExitedWithCode(0),
                "QZJni\\.cpp\\([0-9]+\\).*element 0");
    // An empty class name counts as missing, just like a null one. The status is 0, so the message
    // is what tells which check ended the process.
    EXPECT_EXIT(qz_jniGetSig({of(JAVA_TYPE_L, 0, ""), of(JAVA_TYPE_V)}), ::testing::ExitedWithCode(0), "element 0");
}

TEST_F(JniSigDeathTest, AnArrayDeeperThanFifteenOrAnUnknownCodeEndsTheProcess)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Fifteen dimensions pass in the DeepestArray case above, so 16 is the first depth refused.
    EXPECT_EXIT(qz_jniGetSig({of(JAVA_TYPE_I, 16), of(JAVA_TYPE_V)}), ::testing::ExitedWithCode(0), "array depth 16");
    EXPECT_EXIT(qz_jniGetSig({of(11), of(JAVA_TYPE_V)}), ::testing::ExitedWithCode(0), "unknown type code 11");
}

} // namespace
