#include <gtest/gtest.h>

#include <string>

#include "LogLevelGuard.h"
#include "core/Log.h"
#include "core/SimpleException.h"

namespace {

TEST(SimpleException, CutsMessageAt255Characters)
{
    std::string longText(400, 'x');
    SimpleException e("f.cpp", 7, "%s", longText.c_str());
    EXPECT_EQ(e.Message(), std::string(255, 'x'));
    EXPECT_EQ(e.Line(), 7);
}

TEST(SimpleException, PrintsFileLineAndMessage)
{
    testing::internal::CaptureStderr();
    SimpleException("src/a.cpp", 12, "bad %d", 5).Print("ERR: ");
    SimpleException("src/a.cpp", 12, "%s", "").Print("WARN:");
    SimpleException("src/a.cpp", 12, "line").PrintMessage("");
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "ERR: src/a.cpp(12): bad 5\nWARN:Unknown error occured\nline");
}

TEST(SimpleException, SourceFileIsRelativeToTheRepository)
{
    try {
        QVX_THROW("x");
    } catch (const SimpleException& e) {
        EXPECT_EQ(e.SourceFile(), "tests/core/SimpleException_test.cpp");
    }
}

TEST(Log, LevelDecidesWhatPrints)
{
    LogLevelGuard guard;
    struct Case {
        uint32_t level;
        const char* expected;
    } cases[] = {
        {1, ""},
        {2, "E"},
        {3, "EW"},
        {4, "EWD"},
        {5, "EWDd"},
        {0xFFFFFFFF, "EWDd"},
    };
    for (const Case& c : cases) {
        g_logLevel = c.level;
        testing::internal::CaptureStderr();
        QVX_ERR("E");
        QVX_WARN("W");
        QVX_DBG("D");
        QVX_DBG2("d");
        std::string out = testing::internal::GetCapturedStderr();
        std::string seen;
        for (const char* tag : {"ERR: ", "WARN:", "DBG: ", "DBG2:"})
            if (out.find(tag) != std::string::npos)
                seen += out[out.find(tag) + out.substr(out.find(tag)).find("): ") + 3];
        EXPECT_EQ(seen, c.expected) << "level " << c.level;
    }
}

TEST(Log, CatchBoundaryTurnsExceptionsIntoTheFailureValue)
{
    LogLevelGuard guard;
    g_logLevel = 3;
    testing::internal::CaptureStderr();
    int a = QVX_CATCH_BOUNDARY(-1, LogLevel::kError, LogLevel::kAlways, [] () -> int { QVX_THROW("boom"); });
    int b = QVX_CATCH_BOUNDARY(-1, LogLevel::kError, LogLevel::kAlways, [] () -> int { throw 5; });
    int c = QVX_CATCH_BOUNDARY(-1, LogLevel::kError, LogLevel::kAlways, [] { return 7; });
    std::string out = testing::internal::GetCapturedStderr();
    EXPECT_EQ(a, -1);
    EXPECT_EQ(b, -1);
    EXPECT_EQ(c, 7);
    EXPECT_NE(out.find("ERR: tests/core/SimpleException_test.cpp("), std::string::npos);
    EXPECT_NE(out.find("): boom\n"), std::string::npos);
    EXPECT_NE(out.find("): Unhandled exception caught\n\n"), std::string::npos);
}

}  // namespace
