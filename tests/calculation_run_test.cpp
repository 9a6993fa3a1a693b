#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/calculation_run.h"
#include "base/run_failure.h"
#include "convert/conversions.h"
#include "platform/text_encoding.h"
#include "test_files.h"
#include "test_text.h"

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

TEST_F(CalculationRunTest, EditorFailureComesAfterTheCompleteReport) {
  setenv("PATH", (work() / "empty-bin").c_str(), 1);
  EXPECT_THROW(CalculationRun(Texts(u"10", u"90", u"20", u"1")), RunFailure);
  const std::string written = ReadBytes(report());
  EXPECT_EQ(std::count(written.begin(), written.end(), '\n'), 8);
}

#endif  // _WIN32

}  // namespace
}  // namespace kestrova
