#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "LogLevelGuard.h"
#include "core/Log.h"
#include "tool/CommandOptions.h"

namespace {

// The record as a case expects it after parsing; defaults are those of Reset.
struct Expected {
    std::string videoFileName = {};
    std::string soundFileName = {};
    std::string file3gpName = {};
    std::string inputFileName = {};
    std::string outputFileName = {};
    std::string dumpFileName = {};
    uint32_t direction = 0;
    uint32_t audioFormat = 7;
    uint32_t outputAudioFormat = 7;
    uint32_t version = 0;
    uint32_t audioVersion = 0;
    uint32_t videoVersion = 0;
    uint32_t action = 3;
    uint32_t ripDetails = 0;
    bool frameSizeCheck = true;
    uint32_t infoLevel = 0;
    uint32_t logLevel = 3;
};

struct Case {
    const char* name;
    std::vector<const char*> args;  // without the program name
    bool ok;
    const char* error;  // expected in the "ERR: " line when !ok
    Expected expected;
};

const Case kCases[] = {
    // File names by action and direction.
    {"DefaultIsD0", {"v", "s", "o.3gp"}, true, "", {.videoFileName = "v", .soundFileName = "s", .file3gpName = "o.3gp"}},
    {"LoneNameMissesTheOthers", {"v"}, false, "): Input/output files missing.\n", {}},
    {"D1KeepsD0Positions", {"-d1", "v", "s", "in.3gp", "extra"}, true, "",
     {.videoFileName = "v", .soundFileName = "s", .file3gpName = "in.3gp", .direction = 1}},
    {"D2OutputGoesToTwoFields", {"-d2", "in", "out"}, true, "",
     {.videoFileName = "out", .soundFileName = "in", .file3gpName = "out", .direction = 2}},
    {"D2NeedsTwo", {"-d2", "in"}, false, "Input/output files missing.", {}},
    {"D3", {"-d3", "in", "out"}, true, "", {.inputFileName = "in", .outputFileName = "out", .direction = 3}},
    {"D1xIsD1", {"-d1x", "a", "b", "c"}, true, "",
     {.videoFileName = "a", .soundFileName = "b", .file3gpName = "c", .direction = 1}},
    {"DEmpty", {"-d", "a", "b", "c"}, false, "): Unknown direction specified for -d: \n", {}},
    {"D4", {"-d4", "a", "b", "c"}, false, "Unknown direction specified for -d: 4\n", {}},
    {"Dx", {"-dx", "a", "b", "c"}, false, "Unknown direction specified for -d: x\n", {}},
    {"InfoOneName", {"-i", "f"}, true, "", {.inputFileName = "f", .action = 1}},
    {"InfoWithOutput", {"-is", "f", "dump"}, true, "", {.inputFileName = "f", .dumpFileName = "dump", .action = 1, .infoLevel = 1}},
    {"InfoSxIsS", {"-isx", "f"}, true, "", {.inputFileName = "f", .action = 1, .infoLevel = 1}},
    {"InfoV", {"-iv", "f"}, true, "", {.inputFileName = "f", .action = 1, .infoLevel = 2}},
    {"InfoNoName", {"-i"}, false, "): Must specify input proprietary file.\n", {}},
    {"InfoBadLetter", {"-ix", "f"}, false, "): Inavlid INFO switch: x\n", {}},
    {"RipDefaultsOutputToInput", {"-r", "f"}, true, "", {.inputFileName = "f", .dumpFileName = "f", .action = 4}},
    {"RipxIsPlainRip", {"-rx", "f", "o"}, true, "", {.inputFileName = "f", .dumpFileName = "o", .action = 4}},
    {"RipDetailsKeptByLaterR", {"-rd", "-r", "f"}, true, "",
     {.inputFileName = "f", .dumpFileName = "f", .action = 4, .ripDetails = 1}},
    {"RipNoName", {"-rd"}, false, "Must specify input proprietary file.", {}},
    {"LastActionWins", {"-i", "-d2", "a", "b"}, true, "",
     {.videoFileName = "b", .soundFileName = "a", .file3gpName = "b", .direction = 2}},
    // Help ends the parse before the names.
    {"HelpReadsNoNames", {"-hd1"}, true, "", {.action = 2}},
    {"DAfterHelpConverts", {"-hi", "-d3", "a", "b"}, true, "", {.inputFileName = "a", .outputFileName = "b", .direction = 3}},
    {"HelpAlone", {"-h"}, false, "): Unknown option specified for -h: \n", {}},
    {"HelpUnknown", {"-hx"}, false, "Unknown option specified for -h: x\n", {}},
    {"HelpIsCaseSensitive", {"-hD1"}, false, "Unknown option specified for -h: D1\n", {}},
    // Audio formats match leading characters in any case.
    {"AudioAmrnbUpper", {"-d1", "-aAMRNB", "a", "b", "c"}, true, "",
     {.videoFileName = "a", .soundFileName = "b", .file3gpName = "c", .direction = 1, .audioFormat = 8}},
    {"AudioAmrnbSuffix", {"-aamrnb8k", "a", "b", "c"}, true, "",
     {.videoFileName = "a", .soundFileName = "b", .file3gpName = "c", .audioFormat = 8}},
    {"AudioEachKeyword", {"-ag729A", "-atz08", "-aG723_6300x", "a", "b", "c"}, true, "",
     {.videoFileName = "a", .soundFileName = "b", .file3gpName = "c", .audioFormat = 7236}},
    {"AudioWb", {"-aamrwb", "a", "b", "c"}, true, "",
     {.videoFileName = "a", .soundFileName = "b", .file3gpName = "c", .audioFormat = 7222}},
    {"AudioTooShort", {"-atz0", "a", "b", "c"}, false, "): Unknown audio file format: tz0\n", {}},
    {"OutputWav", {"-d2", "-oWAV", "a", "b"}, true, "",
     {.videoFileName = "b", .soundFileName = "a", .file3gpName = "b", .direction = 2, .outputAudioFormat = 1000}},
    {"OutputUnknown", {"-oamrnb", "a", "b"}, false, "Unknown audio file format: amrnb", {}},
    // Versions.
    {"VersionTargets", {"-d3", "-v8", "-va10", "-Vv7", "a", "b"}, true, "",
     {.inputFileName = "a", .outputFileName = "b", .direction = 3, .version = 8, .audioVersion = 10, .videoVersion = 7}},
    {"UpperVWithV10", {"-Vv10", "-d3", "a", "b"}, true, "",
     {.inputFileName = "a", .outputFileName = "b", .direction = 3, .videoVersion = 10}},
    {"Version11", {"-v11", "a", "b", "c"}, false, "): Unknown version specified for -v: 11\n", {}},
    {"Version07", {"-vv07", "a", "b", "c"}, false, "Unknown version specified for -v: 07\n", {}},
    {"VersionAEmpty", {"-va", "a", "b", "c"}, false, "Unknown version specified for -v: \n", {}},
    // Log level, read like a 32-bit atol.
    {"LogLevel5", {"-g5", "a", "b", "c"}, true, "",
     {.videoFileName = "a", .soundFileName = "b", .file3gpName = "c", .logLevel = 5}},
    {"LogLevelBlanksAndSign", {"-g  +4x", "a", "b", "c"}, true, "",
     {.videoFileName = "a", .soundFileName = "b", .file3gpName = "c", .logLevel = 4}},
    {"LogLevelMinusOneEnablesAll", {"-g-1", "a", "b", "c"}, true, "",
     {.videoFileName = "a", .soundFileName = "b", .file3gpName = "c", .logLevel = 0xFFFFFFFF}},
    {"LogLevel2Pow32ClampsNotWraps", {"-g4294967296", "a", "b", "c"}, true, "",
     {.videoFileName = "a", .soundFileName = "b", .file3gpName = "c", .logLevel = 0x7FFFFFFF}},
    {"LogLevelHugeNegativeClamps", {"-g-99999999999999999999", "a", "b", "c"}, true, "",
     {.videoFileName = "a", .soundFileName = "b", .file3gpName = "c", .logLevel = 0x80000000}},
    {"LogLevel0", {"-g0", "a", "b", "c"}, false, "): Invalid log level: 0\n", {}},
    {"LogLevelEmpty", {"-g", "a", "b", "c"}, false, "Invalid log level: \n", {}},
    {"LogLevelText", {"-gx", "a", "b", "c"}, false, "Invalid log level: x\n", {}},
    // Other switches.
    {"FrameSizeCheckOff", {"-uanything", "a", "b", "c"}, true, "",
     {.videoFileName = "a", .soundFileName = "b", .file3gpName = "c", .frameSizeCheck = false}},
    {"UpperCaseDIsUnknown", {"-D1", "a", "b", "c"}, false, "): Unknown command line arg: D\n", {}},
    {"UpperCaseIIsUnknown", {"-I", "a"}, false, "Unknown command line arg: I\n", {}},
    {"NameWithMinusFirstIsASwitch", {"-d3", "-bad", "a"}, false, "Unknown command line arg: b\n", {}},
    {"MinusAfterTheFirstNameIsAName", {"-d3", "a", "-b"}, true, "", {.inputFileName = "a", .outputFileName = "-b", .direction = 3}},
    {"LoneMinusNamesNoLetter", {"-", "a", "b", "c"}, false, "): Unknown command line arg: \n", {}},
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class CommandOptionsParse : public testing::TestWithParam<Case> {
protected:
    void SetUp() override { g_logLevel = 3; }
    void TearDown() override { g_logLevel = saved_; }

private:
    uint32_t saved_ = g_logLevel;
};

TEST_P(CommandOptionsParse, FillsTheRecordOrReportsTheError)
{
    const Case& c = GetParam();
    std::vector<const char*> argv = {"qvxconv"};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    argv.push_back(nullptr);

    CommandOptions options;
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    bool ok = options.Parse(static_cast<int>(argv.size() - 1), argv.data());
    std::string err = testing::internal::GetCapturedStderr();
    testing::internal::GetCapturedStdout();

    ASSERT_EQ(ok, c.ok) << err;
    if (!ok) {
        EXPECT_EQ(err.rfind("ERR: src/tool/CommandOptions.cpp(", 0), 0u) << err;
        EXPECT_NE(err.find(c.error), std::string::npos) << err;
        EXPECT_EQ(err.find('\0'), std::string::npos) << "a NUL byte reached the output";
        return;
    }
    const Expected& e = c.expected;
    EXPECT_EQ(options.videoFileName, e.videoFileName);
    EXPECT_EQ(options.soundFileName, e.soundFileName);
    EXPECT_EQ(options.file3gpName, e.file3gpName);
    EXPECT_EQ(options.inputFileName, e.inputFileName);
    EXPECT_EQ(options.outputFileName, e.outputFileName);
    EXPECT_EQ(options.dumpFileName, e.dumpFileName);
    EXPECT_EQ(options.direction, e.direction);
    EXPECT_EQ(options.audioFormat, e.audioFormat);
    EXPECT_EQ(options.outputAudioFormat, e.outputAudioFormat);
    EXPECT_EQ(options.version, e.version);
    EXPECT_EQ(options.audioVersion, e.audioVersion);
    EXPECT_EQ(options.videoVersion, e.videoVersion);
    EXPECT_EQ(options.action, e.action);
    EXPECT_EQ(options.ripDetails, e.ripDetails);
    EXPECT_EQ(options.frameSizeCheck, e.frameSizeCheck);
    EXPECT_EQ(options.infoLevel, e.infoLevel);
    EXPECT_EQ(g_logLevel, e.logLevel);
}

INSTANTIATE_TEST_SUITE_P(Table, CommandOptionsParse, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<Case>& test) { return std::string(test.param.name); });

std::string ParseErrors(std::vector<const char*> args, bool* ok = nullptr)
{
    args.insert(args.begin(), "qvxconv");
    args.push_back(nullptr);
    CommandOptions options;
    testing::internal::CaptureStderr();
    bool parsed = options.Parse(static_cast<int>(args.size() - 1), args.data());
    if (ok != nullptr)
        *ok = parsed;
    return testing::internal::GetCapturedStderr();
}

TEST(CommandOptions, Version9IsKeptWithAWarningFromLevel3)
{
    LogLevelGuard guard;
    for (const char* sw : {"-v9", "-va9", "-vv9"}) {
        g_logLevel = 3;
        bool ok = false;
        std::string err = ParseErrors({sw, "-d3", "a", "b"}, &ok);
        EXPECT_TRUE(ok) << sw;
        EXPECT_NE(err.find("WARN:src/tool/CommandOptions.cpp("), std::string::npos) << sw;
        EXPECT_NE(err.find("): Version 9 files are not supported for playback in Korvena products\n"), std::string::npos)
            << sw;
        EXPECT_EQ(ParseErrors({"-g2", sw, "-d3", "a", "b"}), "") << sw;
    }
}

TEST(CommandOptions, EarlierLogLevelDecidesWhetherAnErrorPrints)
{
    LogLevelGuard guard;
    g_logLevel = 3;
    EXPECT_EQ(ParseErrors({"-g1", "-dx"}), "");
    EXPECT_NE(ParseErrors({"-g2", "-dx"}), "");
    // A log level past 2^32 must not switch the errors off.
    EXPECT_NE(ParseErrors({"-g4294967296", "-dx"}), "");
}

TEST(CommandOptions, ParseStartsFromDefaults)
{
    CommandOptions options;
    const char* first[] = {"qvxconv", "-rd", "-u", "-aamrwb", "f", nullptr};
    ASSERT_TRUE(options.Parse(5, first));
    const char* second[] = {"qvxconv", "a", "b", "c", nullptr};
    ASSERT_TRUE(options.Parse(4, second));
    EXPECT_EQ(options.action, 3u);
    EXPECT_EQ(options.ripDetails, 0u);
    EXPECT_TRUE(options.frameSizeCheck);
    EXPECT_EQ(options.audioFormat, 7u);
    EXPECT_EQ(options.dumpFileName, "");
}

TEST(CommandOptions, NextSwitchStopsAtTheFirstName)
{
    CommandOptions options;
    const char* argv[] = {"qvxconv", "-d1", "-", "name", "-i", nullptr};
    const char* rest = nullptr;
    EXPECT_EQ(options.NextSwitch(5, argv, &rest), 'd');
    EXPECT_STREQ(rest, "1");
    EXPECT_EQ(options.NextSwitch(5, argv, &rest), 0);
    EXPECT_EQ(rest, argv[2] + 1) << "rest must stay inside the lone minus";
    EXPECT_EQ(options.NextSwitch(5, argv, &rest), CommandOptions::kNoSwitch);
    EXPECT_EQ(options.argIndex, 3u);
    EXPECT_EQ(options.NextSwitch(5, argv, &rest), CommandOptions::kNoSwitch);
    EXPECT_EQ(options.argIndex, 3u);
}

}  // namespace
