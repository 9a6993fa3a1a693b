#include <csignal>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/calculation_run.h"
#include "base/run_failure.h"
#include "convert/conversions.h"
#include "platform/text_encoding.h"
#include "test_files.h"
#include "test_text.h"

#ifndef _WIN32
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace kestrova {
namespace {

using testing::ReadBytes;
using testing::U16;
using testing::U8;
using testing::WriteBytes;

TEST(TargetRatio, InitialTexts) {
  EXPECT_EQ(ParseAngleText(u"9°9'9\""), 9.1525);
  EXPECT_EQ(TargetRatio(u"9", u"9°9'9\"", u"20 mm", u"1", kProgramPi), 0.071578244647740971);
}

TEST(TargetRatio, ConstantAndStartsEnterRoundedTo15Digits) {
  // sin(90°) with the program's pi is exactly 1, so the ratio shows C / mn / K.
  EXPECT_EQ(TargetRatio(u"1.23456789012345678", u"90", u"1", u"1", kProgramPi), 1.23456789012346);
  EXPECT_EQ(TargetRatio(u"10", u"90", u"20", u"1", kProgramPi), 0.5);
  EXPECT_EQ(TargetRatio(u"1", u"90", u"1", u"3.00000000000000001", kProgramPi), 1.0 / 3);
  EXPECT_EQ(TargetRatio(u"", u"9°9'9\"", u"20 mm", u"1", kProgramPi), 0);
}

TEST(TargetRatio, ModuleOrStartsOfZeroIsADivisionByZero) {
  for (const auto& [module, starts, field] : std::vector<std::tuple<std::u16string, std::u16string, std::string>>{
           {u"mm", u"1", "mn“mm”"}, {u"0", u"1", "mn"}, {u"-0", u"1", "mn"},
           {u"20", u"0", "K“0”"}, {u"20", u"", "K"}}) {
    EXPECT_RUN_FAILURE(TargetRatio(u"9", u"9°9'9\"", module, starts, kProgramPi),
                       FailureKind::DivisionByZero, field);
  }
}

TEST(TargetRatio, FullWidthDigitsReadAsTheirAsciiTwins) {
  struct Case {
    std::u16string constant, angle, module, starts;  // as a full-width input method types them
    std::u16string ascii_angle;
  };
  const std::vector<Case> cases = {
      {u"９", u"９°９'９\"", u"２０　ｍｍ", u"１", u"9°9'9\""},
      {u"９", u"９．５", u"２０", u"１", u"9.5"},
      {u"９", u"－９°３０'", u"２０", u"１", u"-9°30'"},
      {u"９", u"＋１Ｅ１", u"２ｅ１", u"１", u"+1E1"},
      {u"９", u"9°9′9″", u"20", u"1", u"9°9'9\""},  // look-alike marks as before
  };
  for (const Case& c : cases) {
    const double ascii = TargetRatio(u"9", c.ascii_angle, u"20", u"1", kProgramPi);
    EXPECT_NE(ascii, 0);
    EXPECT_EQ(TargetRatio(c.constant, c.angle, c.module, c.starts, kProgramPi), ascii) << U8(c.angle);
  }
  // What only looks like a number still reads as none.
  EXPECT_EQ(TargetRatio(u"九", u"9", u"20", u"1", kProgramPi), 0);
}

#ifndef _WIN32  // the report and editor of other systems

using testing::RunEnvironment;

class CalculationRunTest : public RunEnvironment {
 protected:
  void SetUp() override {
    RunEnvironment::SetUp();
    WriteFourGearLibrary();
  }
  FieldTexts Texts(std::u16string constant, std::u16string angle, std::u16string module,
                   std::u16string starts) const {
    return {library().u16string(), std::move(constant), std::move(angle), std::move(module),
            std::move(starts)};
  }
};

TEST_F(CalculationRunTest, ExampleRunAppendsTheReportAndOpensTheEditor) {
  const RunResult result = CalculationRun(Texts(u"10", u"90", u"20", u"1"));
  EXPECT_EQ(result.target_ratio, 0.5);
  const std::vector<std::string> rank_lines = {
      "第一名a2/b2*c2/d2=30/50*40/60=0.4000000误差为：0.1000000",
      "第二名a2/b2*c2/d2=30/40*50/60=0.6250000误差为：0.1250000",
      "第三名a2/b2*c2/d2=30/40*60/50=0.9000000误差为：0.4000000",
  };
  for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(U8(result.report_lines[4 + i]), rank_lines[i]);
  EXPECT_EQ(U8(result.report_lines[3]), "10*sinβ/mn/K=0.5000000");
  EXPECT_NE(ReadBytes(report()).find(platform::ToAnsi(u"误差为：0.4000000\r\n")), std::string::npos);
  EXPECT_EQ(WaitForEditorLog(), report().string() + "\n");
}

TEST_F(CalculationRunTest, TwoRunsAppendTwoIdenticalReports) {
  CalculationRun(Texts(u"9", u"9°9'9\"", u"20 mm", u"1"), {.open_viewer = false});
  const std::string first = ReadBytes(report());
  CalculationRun(Texts(u"9", u"9°9'9\"", u"20 mm", u"1"), {.open_viewer = false});
  EXPECT_EQ(ReadBytes(report()), first + first);
}

TEST_F(CalculationRunTest, EmptyConstantCompletesWithTargetZero) {
  const RunResult result = CalculationRun(Texts(u"", u"9°9'9\"", u"20 mm", u"1"), {.open_viewer = false});
  EXPECT_EQ(result.target_ratio, 0);
  // Smallest ratios first: 30/50*40/60 = 0.4 is the smallest of the six.
  EXPECT_EQ(result.table.ranks[0], (RankRow{30, 50, 40, 60, 0.4}));
}

TEST_F(CalculationRunTest, FailuresLeaveTheReportUntouched) {
  WriteBytes(report(), "earlier\r\n");
  struct Case {
    FieldTexts texts;
    FailureKind kind;
  };
  const std::vector<Case> cases = {
      {Texts(u"9", u"9°9'9\"", u"mm", u"1"), FailureKind::DivisionByZero},
      {Texts(u"9", u"9°9'9\"", u"20", u"0"), FailureKind::DivisionByZero},
      {Texts(u"9", u"9'9°9\"", u"20", u"1"), FailureKind::InvalidArgument},
      {Texts(u"9e9", u"90", u"1", u"1"), FailureKind::Overflow},
      {{U16((work() / "absent.txt").string()), u"9", u"9", u"20", u"1"}, FailureKind::FileNotFound},
  };
  for (const Case& c : cases) EXPECT_RUN_FAILURE(CalculationRun(c.texts), c.kind, "");
  EXPECT_EQ(ReadBytes(report()), "earlier\r\n");
  EXPECT_EQ(ReadBytes(editor_log()), "");
}

TEST_F(CalculationRunTest, ControlCharactersInAFieldFailOnThatField) {
  WriteBytes(report(), "earlier\r\n");
  const FieldTexts good = Texts(u"9", u"9°9'9\"", u"20 mm", u"1");
  const std::vector<std::pair<std::u16string FieldTexts::*, Field>> fields = {
      {&FieldTexts::file_name, Field::Library}, {&FieldTexts::constant, Field::Constant},
      {&FieldTexts::angle, Field::Angle},       {&FieldTexts::module, Field::Module},
      {&FieldTexts::starts, Field::Starts}};
  for (const auto& [member, field] : fields) {
    for (const std::u16string& tail : std::vector<std::u16string>{u"\n", u"\r\n", u"\t", std::u16string(1, u'\0'), u"\x7F"}) {
      FieldTexts texts = good;
      texts.*member += tail;
      try {
        CalculationRun(texts);
        ADD_FAILURE() << "no failure for field " << static_cast<int>(field);
      } catch (const RunFailure& failure) {
        EXPECT_EQ(failure.kind(), FailureKind::ControlCharacter);
        EXPECT_EQ(failure.field(), field);
      }
    }
  }
  EXPECT_EQ(ReadBytes(report()), "earlier\r\n");
}

TEST_F(CalculationRunTest, EntriesThatAreNoWholeToothCountFailBeforeTheReport) {
  struct Case {
    std::string entries;  // the library's item lines
    FailureKind kind;
    std::string message;
  };
  const std::vector<Case> cases = {
      {"20.5,30,40,50,60.4,70", FailureKind::InvalidToothCount, "挂轮库第 1 项“20.5”不是正整数齿数"},
      {"20,30,40,50,60.4,70", FailureKind::InvalidToothCount, "挂轮库第 5 项“60.4”不是正整数齿数"},
      {"-20,30,40,50,60,70", FailureKind::InvalidToothCount, "第 1 项“-20”不是正整数齿数"},
      {"20,0,40,50,60,70", FailureKind::InvalidToothCount, "第 2 项“0”不是正整数齿数"},
      {"20,30,,50,60,70", FailureKind::InvalidToothCount, "第 3 项为空"},
      {"20,30,40,50,60,1e999", FailureKind::Overflow, ""},
      {"20,abc,40,50,60.5,70", FailureKind::TypeMismatch, "第 2 个齿数“abc”不是数字"},
  };
  WriteBytes(report(), "earlier\r\n");
  for (const Case& c : cases) {
    WriteBytes(library(), "Gears\r\n6,\r\n" + c.entries + "\r\n");
    EXPECT_RUN_FAILURE(CalculationRun(Texts(u"9", u"9", u"20", u"1")), c.kind, c.message) << c.entries;
  }
  EXPECT_EQ(ReadBytes(report()), "earlier\r\n");
  // Whole numbers in any form are tooth counts; what lies past the count is not read.
  WriteBytes(library(), "Gears\r\n4,\r\n20.0,3e1,40,50,0.5\r\n");
  const RunResult result = CalculationRun(Texts(u"10", u"90", u"20", u"1"), {.open_viewer = false});
  EXPECT_EQ(result.table.ranks[0].a2, 20);
}

TEST_F(CalculationRunTest, AFailedFirstRunLeavesNoReportFile) {
  setenv("KESTROVA_DRIVE_D", (work() / "full").c_str(), 1);
  std::filesystem::create_directory(work() / "full");
  const std::filesystem::path report_file = work() / "full" / "Marlune.txt";
  // A run in a child under a size limit of 0 bytes, which fails the
  // reservation as a full disk does: exit status 0 when it failed so.
  auto run_on_a_full_disk = [&] {
    const pid_t child = fork();
    if (child == 0) {
      const rlimit none{0, 0};
      setrlimit(RLIMIT_FSIZE, &none);
      signal(SIGXFSZ, SIG_IGN);
      try {
        CalculationRun(Texts(u"9", u"9", u"20", u"1"), {.open_viewer = false});
      } catch (const RunFailure& failure) {
        _exit(failure.kind() == FailureKind::ReportNotWritable ? 0 : 2);
      }
      _exit(1);
    }
    int status = 0;
    if (waitpid(child, &status, 0) != child) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  };
  EXPECT_EQ(run_on_a_full_disk(), 0);
  EXPECT_FALSE(std::filesystem::exists(report_file));
  // A run that finds the file keeps it, however empty.
  WriteBytes(report_file, "");
  EXPECT_EQ(run_on_a_full_disk(), 0);
  EXPECT_TRUE(std::filesystem::exists(report_file));
}

TEST_F(CalculationRunTest, EditorFailureComesAfterTheCompleteReport) {
  setenv("PATH", (work() / "empty-bin").c_str(), 1);
  EXPECT_THROW(CalculationRun(Texts(u"10", u"90", u"20", u"1")), RunFailure);
  const std::string written = ReadBytes(report());
  EXPECT_EQ(std::count(written.begin(), written.end(), '\n'), 8);
}

#endif  // _WIN32

}  // namespace
}  // namespace kestrova
