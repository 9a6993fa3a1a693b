#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/run_failure.h"
#include "platform/text_encoding.h"
#include "report/report.h"
#include "test_files.h"
#include "test_text.h"

namespace kestrova {
namespace {

using testing::ReadBytes;
using testing::U16;
using testing::U8;
using testing::WriteBytes;

// The table of the 30/40/50/60 library at target 0.5.
const TopThree kExampleTable{{RankRow{30, 50, 40, 60, 0.09999999999999998},
                              RankRow{9, 9, 9, 9, 0.125}, RankRow{30, 40, 50, 60, 0.125}}};

std::vector<std::string> U8Lines(const std::vector<std::u16string>& lines) {
  std::vector<std::string> out;
  for (const auto& line : lines) out.push_back(U8(line));
  return out;
}

TEST(PrintZones, PadToTheNextFourteenColumnZone) {
  struct Case {
    const char* text;
    std::size_t columns;
    std::size_t blanks;
  };
  const std::vector<Case> cases = {
      {"", 0, 0},
      {"常数=9", 6, 8},
      {"常数=10", 7, 7},
      {"12345678901234", 14, 0},   // ends on a zone boundary: next item follows directly
      {"123456789012345", 15, 13},
      {"工件法向模数mn=20 mm", 20, 8},
      {"工件法向模数mn=20", 17, 11},
      {"😀", 2, 12},  // a surrogate pair is one character
  };
  for (const Case& c : cases) {
    const std::u16string text = U16(c.text);
    EXPECT_EQ(PrintColumns(text), c.columns) << c.text;
    EXPECT_EQ(PadToNextZone(text), text + std::u16string(c.blanks, u' ')) << c.text;
  }
}

TEST(BuildReport, TheThirtyFortyFiftySixtyExample) {
  const std::vector<std::string> expected = {
      std::string(46, '-'),
      "常数=10       工件螺旋角β=90",
      "工件法向模数mn=20           滚刀头数K=1",
      "10*sinβ/mn/K=0.5000000",
      "第一名a2/b2*c2/d2=30/50*40/60=0.4000000误差为：0.1000000",
      "第二名a2/b2*c2/d2=9/9*9/9=1.0000000误差为：0.1250000",
      "第三名a2/b2*c2/d2=30/40*50/60=0.6250000误差为：0.1250000",
      std::string(46, '-'),
  };
  // The example's table before the mended start row, to show a placeholder line.
  EXPECT_EQ(U8Lines(BuildReport({u"10", u"90", u"20", u"1"}, 0.5, kExampleTable)), expected);
}

TEST(BuildReport, UnfilledRankAndInitialTexts) {
  const TopThree table{{RankRow{20, 95, 34, 100, 7e-7}, RankRow{}, RankRow{}}};
  const auto lines = U8Lines(BuildReport({u"9", u"9°9'9\"", u"20 mm", u"1"}, 0.07157824464774097, table));
  EXPECT_EQ(lines[1], "常数=9        工件螺旋角β=9°9'9\"");
  EXPECT_EQ(lines[2], "工件法向模数mn=20 mm        滚刀头数K=1");
  EXPECT_EQ(lines[3], "9*sinβ/mn/K=0.0715782");
  EXPECT_EQ(lines[5], "第二名a2/b2*c2/d2=9/9*9/9=1.0000000误差为：9.0000000");
  EXPECT_EQ(lines[6], "第三名a2/b2*c2/d2=9/9*9/9=1.0000000误差为：9.0000000");
}

TEST(Encoding, ReportTextInGbk) {
  EXPECT_EQ(platform::EncodeText(u"常数=", "GBK"), "\xB3\xA3\xCA\xFD=");
  EXPECT_EQ(platform::EncodeText(u"β：°", "GBK"), "\xA6\xC2\xA3\xBA\xA1\xE3");
  EXPECT_EQ(platform::DecodeText("\xB3\xA3\xCA\xFD=", "GBK"), u"常数=");
  // What cannot be converted is replaced; Windows does it by code unit and
  // maps a stray byte into the private use area.
#ifdef _WIN32
  EXPECT_EQ(platform::EncodeText(u"a😀b\xD800", "GBK"), "a??b?");
  EXPECT_EQ(platform::DecodeText("a\xFF", "GBK"), u"a\xF8F5");
#else
  EXPECT_EQ(platform::EncodeText(u"a😀b\xD800", "GBK"), "a?b?");
  EXPECT_EQ(platform::DecodeText("a\xFF", "GBK"), u"a\uFFFD");
#endif
}

#ifndef _WIN32  // the report and editor of other systems

using testing::RunEnvironment;

class AppendReportTest : public RunEnvironment {
 protected:
  std::string Expected(const std::vector<std::u16string>& lines) {
    std::u16string whole;
    for (const auto& line : lines) whole += line + u"\r\n";
    return platform::ToAnsi(whole);
  }
  const ReportTexts texts_{u"10", u"90", u"20", u"1"};
};

TEST_F(AppendReportTest, CreatesTheFileThenAppendsBelowEarlierReports) {
  const auto lines = AppendReport(texts_, 0.5, kExampleTable);
  const std::string one = Expected(lines);
  EXPECT_EQ(ReadBytes(report()), one);
  EXPECT_EQ(one.substr(0, 48), std::string(46, '-') + "\r\n");
  AppendReport(texts_, 0.5, kExampleTable);
  EXPECT_EQ(ReadBytes(report()), one + one);
}

TEST_F(AppendReportTest, FormattingFailureLeavesTheFileUntouched) {
  WriteBytes(report(), "earlier report\r\n");
  for (double target : {3e9, -3e9}) {
    EXPECT_RUN_FAILURE(AppendReport(texts_, target, kExampleTable), FailureKind::Overflow, "") << target;
  }
  TopThree huge = kExampleTable;
  huge.ranks[2].a2 = 1e12;
  EXPECT_THROW(AppendReport(texts_, 0.5, huge), RunFailure);
  EXPECT_EQ(ReadBytes(report()), "earlier report\r\n");
}

TEST_F(AppendReportTest, UnwritableReportIsNamedAndNothingIsLost) {
  // A missing folder for drive D:.
  setenv("KESTROVA_DRIVE_D", (work() / "no-such-drive").c_str(), 1);
  EXPECT_RUN_FAILURE(AppendReport(texts_, 0.5, kExampleTable), FailureKind::ReportNotWritable,
                     "找不到文件夹“" + (work() / "no-such-drive").string() + "”");
  setenv("KESTROVA_DRIVE_D", drive().c_str(), 1);
  // A read-only report file, tried as an operator: root would write anyway.
  WriteBytes(report(), "earlier\r\n");
  chmod(work().c_str(), 0755);
  chmod(drive().c_str(), 0755);
  chmod(report().c_str(), 0444);
  const int status = testing::RunInChild(
      [&] {
        return testing::FailsAs([&] { AppendReport(texts_, 0.5, kExampleTable); },
                                FailureKind::ReportNotWritable, "没有访问权限")
                   ? 0
                   : 1;
      },
      true);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(ReadBytes(report()), "earlier\r\n");
}

TEST_F(AppendReportTest, HomeFolderWhenNoDriveIsSet) {
  unsetenv("KESTROVA_DRIVE_D");
  Save("HOME", drive().string());
  AppendReport(texts_, 0.5, kExampleTable);
  EXPECT_FALSE(ReadBytes(drive() / "Marlune.txt").empty());
}

TEST_F(AppendReportTest, OpenReportViewerStartsTheEditorOnTheReport) {
  OpenReportViewer();
  EXPECT_EQ(WaitForEditorLog(), report().string() + "\n");
}

TEST_F(AppendReportTest, EditorThatCannotBeStartedIsNamed) {
  setenv("PATH", (work() / "empty-bin").c_str(), 1);
  EXPECT_RUN_FAILURE(OpenReportViewer(), FailureKind::EditorNotStarted, "xdg-open");
}

#endif  // _WIN32

}  // namespace
}  // namespace kestrova
