// End-to-end runs of kestrova-cli in a temporary folder.
#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "app/calculation_run.h"
#include "app/run_document.h"
#include "app/setup_run.h"
#include "app/window_description.h"
#include "cli/engineering.h"
#include "cli/terminal.h"

#include "platform/text_encoding.h"
#include "test_files.h"
#include "test_text.h"

namespace kestrova {
namespace {

using testing::ReadBytes;
using testing::RunEnvironment;
using testing::U16;
using testing::WriteBytes;

std::string ShellQuote(const std::string& word) {
  std::string quoted = "'";
  for (char c : word) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

class CliTest : public RunEnvironment {
 protected:
  void SetUp() override {
    RunEnvironment::SetUp();
    // The shop library as a shop PC writes it: GBK, CR LF.
    WriteBytes(work() / "挂轮库.txt",
               platform::EncodeText(u"挂轮库\r\n4\r\n齿数\r\n30\r\n40\r\n50\r\n60\r\n", "GBK"));
  }

  struct Outcome {
    int status;
    std::string out;
    std::string err;
  };

  Outcome Run(const std::vector<std::string>& arguments, const std::string& before = "") {
    std::string command = "cd " + ShellQuote(work().string()) + " && " + before + ShellQuote(KESTROVA_CLI_PATH);
    for (const auto& argument : arguments) command += " " + ShellQuote(argument);
    command += " >" + ShellQuote((work() / "out.txt").string()) + " 2>" +
               ShellQuote((work() / "err.txt").string()) + " </dev/null";
    const int raw = std::system(command.c_str());
    return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, ReadBytes(work() / "out.txt"),
            ReadBytes(work() / "err.txt")};
  }
};

TEST_F(CliTest, DefaultsPrintTheReportAndAppendIt) {
  const Outcome outcome = Run({});
  ASSERT_EQ(outcome.status, 0) << outcome.err;
  EXPECT_EQ(outcome.err, "");
  const std::string rule(46, '-');
  const std::string expected = rule + "\n" +
                               "常数=9        工件螺旋角β=9°9'9\"\n"
                               "工件法向模数mn=20 mm        滚刀头数K=1\n"
                               "9*sinβ/mn/K=0.0715782\n"
                               "第一名a2/b2*c2/d2=30/50*40/60=0.4000000误差为：0.3284218\n"
                               "第二名a2/b2*c2/d2=30/40*50/60=0.6250000误差为：0.5534218\n"
                               "第三名a2/b2*c2/d2=30/40*60/50=0.9000000误差为：0.8284218\n" +
                               rule + "\n";
  EXPECT_EQ(outcome.out, expected);
  std::string crlf;
  for (char c : expected) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
  EXPECT_EQ(ReadBytes(report()), platform::ToAnsi(U16(crlf)));
  EXPECT_EQ(ReadBytes(editor_log()), "");  // no editor without --open
}

TEST_F(CliTest, OptionsNegativeValuesAndOpen) {
  const Outcome outcome =
      Run({"--constant", "10", "--angle=-90", "--module=20", "--starts", "-1", "--open"});
  ASSERT_EQ(outcome.status, 0) << outcome.err;
  EXPECT_NE(outcome.out.find("常数=10       工件螺旋角β=-90\n"), std::string::npos);
  EXPECT_NE(outcome.out.find("10*sinβ/mn/K=0.5000000\n"), std::string::npos);
  EXPECT_EQ(WaitForEditorLog(), report().string() + "\n");

  const Outcome angle = Run({"--angle=-9°9'9\"", "--library", (work() / "挂轮库.txt").string()});
  ASSERT_EQ(angle.status, 0) << angle.err;
  EXPECT_NE(angle.out.find("工件螺旋角β=-9°9'9\"\n"), std::string::npos);
}

TEST_F(CliTest, RunFailureExitsOneAndLeavesTheReportUntouched) {
  WriteBytes(report(), "earlier\r\n");
  const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
      {{"--module", "mm"}, "除数为零"},
      {{"--library", "absent.txt"}, "中找不到“absent.txt”"},
      {{"--library", "no-folder/absent.txt"}, "找不到文件夹“"},
      {{"--angle", "9'9°"}, "无效的过程调用或参数"},
  };
  for (const auto& [arguments, message] : cases) {
    const Outcome outcome = Run(arguments);
    EXPECT_EQ(outcome.status, 1);
    EXPECT_EQ(outcome.out, "");
    EXPECT_NE(outcome.err.find(message), std::string::npos) << outcome.err;
  }
  EXPECT_EQ(ReadBytes(report()), "earlier\r\n");
}

TEST_F(CliTest, FullDiskTakesBackThePartOfTheReportThatGotIn) {
  const std::string earlier(2000, 'x');
  WriteBytes(report(), earlier);
  // The file may reach 2048 bytes: the report breaks off after 48.
  const Outcome outcome = Run({}, "ulimit -f 2 && ");
  EXPECT_EQ(outcome.status, 1);
  EXPECT_NE(outcome.err.find("无法写入报告文件"), std::string::npos) << outcome.err;
  EXPECT_EQ(ReadBytes(report()), earlier);
}

TEST_F(CliTest, EditorThatCannotBeStartedAfterTheReport) {
  const Outcome outcome = Run({"--open"}, "PATH=/nonexistent ");
  EXPECT_EQ(outcome.status, 1);
  EXPECT_NE(outcome.err.find("无法启动文本编辑器：xdg-open"), std::string::npos) << outcome.err;
  const std::string written = ReadBytes(report());
  EXPECT_EQ(std::count(written.begin(), written.end(), '\n'), 8);
}

// An editor start that xdg-open reports as failed is a failure, after the
// report is written all the same.
TEST_F(CliTest, EditorThatReportsAnErrorAfterTheReport) {
  WriteBytes(bin() / "xdg-open", "#!/bin/sh\nexit 3\n");
  std::filesystem::permissions(bin() / "xdg-open", std::filesystem::perms::owner_all);
  const Outcome outcome = Run({"--open"});
  EXPECT_EQ(outcome.status, 1);
  EXPECT_NE(outcome.err.find("无法启动文本编辑器：xdg-open 报告失败（退出码 3）"), std::string::npos) << outcome.err;
  const std::string written = ReadBytes(report());
  EXPECT_EQ(std::count(written.begin(), written.end(), '\n'), 8);
}

TEST_F(CliTest, UsageErrorsExitTwoHelpAndVersionZero) {
  EXPECT_EQ(Run({"--bogus"}).status, 2);
  EXPECT_EQ(Run({"--module"}).status, 2);
  EXPECT_EQ(Run({"extra"}).status, 2);
  const Outcome help = Run({"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.out.find("--library"), std::string::npos);
  const Outcome version = Run({"--version"});
  EXPECT_EQ(version.status, 0);
  EXPECT_NE(version.out.find("kestrova-cli"), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(report()));
}

TEST_F(CliTest, AnEmptyOptionValueIsTheEmptyText) {
  struct Case {
    std::vector<std::string> arguments;
    std::string line;  // a line the report must hold
  };
  const std::vector<Case> cases = {
      {{"--constant=", "--angle=25"}, "常数=         工件螺旋角β=25\n"},
      {{"--constant", "", "--angle=25"}, "常数=         工件螺旋角β=25\n"},
      {{"--angle=", "--constant=10"}, "常数=10       工件螺旋角β=\n"},
      {{"--module=", "--starts="}, "\n工件法向模数mn=              滚刀头数K=\n"},
  };
  for (const Case& c : cases) {
    const Outcome outcome = Run(c.arguments);
    if (c.arguments[0] == "--module=") {
      // An empty mn reads as 0: the run fails, naming the field.
      EXPECT_EQ(outcome.status, 1);
      EXPECT_NE(outcome.err.find("工件法向模数mn“”读作 0"), std::string::npos) << outcome.err;
      continue;
    }
    ASSERT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_NE(outcome.out.find(c.line), std::string::npos) << outcome.out;
  }
}

TEST_F(CliTest, InputMethodAngleMarksGiveTheSameGears) {
  // The report repeats the typed text; the numbers below it must not differ.
  auto numbers = [](const std::string& out) { return out.substr(out.find("\n9*sinβ")); };
  const std::string ascii = numbers(Run({"--angle=9°9'9\""}).out);
  for (const char* typed : {"9°9’9”", "9°9′9″", "9°9＇9＂", "9º9'9\"", "9˚9'9\""}) {
    const Outcome outcome = Run({std::string("--angle=") + typed});
    ASSERT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_EQ(numbers(outcome.out), ascii) << typed;
  }
}

TEST_F(CliTest, InputsThatAreNotFilesFailAtOnce) {
  WriteBytes(report(), "earlier\r\n");
  const std::string fifo = (work() / "fifo").string();
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  struct Case {
    std::string name;
    std::vector<std::string> arguments;
    std::string before;  // shell words before the command
    std::string message;
  };
  // `timeout` turns a hang into status 124.
  const std::vector<Case> cases = {
      {"a FIFO as the library", {"--library", fifo}, "timeout 5 ", "不是普通文件"},
      {"/dev/zero as the library", {"--library", "/dev/zero"}, "timeout 5 ", "不是普通文件"},
      {"a folder as the library", {"--library", work().string()}, "timeout 5 ", "这是一个文件夹"},
      {"a FIFO as the report file", {}, "KESTROVA_DRIVE_D=" + ShellQuote((work() / "fifo-drive").string()) + " timeout 5 ",
       "不是普通文件"},
  };
  std::filesystem::create_directory(work() / "fifo-drive");
  ASSERT_EQ(mkfifo((work() / "fifo-drive" / "Marlune.txt").c_str(), 0600), 0);
  for (const Case& c : cases) {
    const Outcome outcome = Run(c.arguments, c.before);
    EXPECT_EQ(outcome.status, 1) << c.name;
    EXPECT_NE(outcome.err.find(c.message), std::string::npos) << c.name << ": " << outcome.err;
  }
  EXPECT_EQ(ReadBytes(report()), "earlier\r\n");
}

TEST_F(CliTest, HelpInTheUsersLanguage) {
  const Outcome chinese = Run({"--help"}, "LC_ALL= LANG=zh_CN.UTF-8 ");
  EXPECT_EQ(chinese.status, 0);
  EXPECT_NE(chinese.out.find("用法"), std::string::npos) << chinese.out;
  EXPECT_NE(chinese.out.find("工件螺旋角"), std::string::npos);
  const Outcome english = Run({"--help"}, "LC_ALL= LANG=C.UTF-8 ");
  EXPECT_NE(english.out.find("Usage"), std::string::npos) << english.out;
  EXPECT_NE(english.out.find("helix angle"), std::string::npos);
}

TEST_F(CliTest, HelpColumnsLineUpInATerminal) {
  for (const std::string before : {"LC_ALL= LANG=zh_CN.UTF-8 ", "LC_ALL= LANG=C.UTF-8 "}) {
    for (const std::vector<std::string>& arguments : {std::vector<std::string>{"--help"}, {"setup", "--help"}}) {
      const Outcome help = Run(arguments, before);
      ASSERT_EQ(help.status, 0);
      std::set<std::size_t> starts;  // the terminal column where each description starts
      std::istringstream lines(help.out);
      for (std::string line; std::getline(lines, line);) {
        if (!line.starts_with("  -")) continue;
        const std::size_t gap = line.find("  ", 2);
        ASSERT_NE(gap, std::string::npos) << line;
        starts.insert(cli::DisplayColumns(line.substr(0, line.find_first_not_of(' ', gap))));
      }
      EXPECT_EQ(starts.size(), 1u) << help.out;
      if (before.find("zh_CN") != std::string::npos) {
        for (const char* english : {"FLOAT", "TEXT", "OPTIONS", "Usage"}) {
          EXPECT_EQ(help.out.find(english), std::string::npos) << english << "\n" << help.out;
        }
      }
    }
  }
}

TEST_F(CliTest, OutputThatCannotBeWrittenSaysTheReportWasAppended) {
  for (const std::string redirect : {" >&-", " >/dev/full"}) {
    const std::string command = "cd " + ShellQuote(work().string()) + " && " + ShellQuote(KESTROVA_CLI_PATH) +
                                redirect + " 2>" + ShellQuote((work() / "err.txt").string());
    const int raw = std::system(command.c_str());
    EXPECT_EQ(WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, 1) << redirect;
    EXPECT_NE(ReadBytes(work() / "err.txt").find("报告已追加到 " + report().string()), std::string::npos)
        << ReadBytes(work() / "err.txt");
  }
  const std::string written = ReadBytes(report());
  EXPECT_EQ(std::count(written.begin(), written.end(), '\n'), 16);
}

TEST_F(CliTest, JsonDocumentParsesBackWithTheNumbersExact) {
  const Outcome outcome = Run({"--json", "--face-width", "40"});
  ASSERT_EQ(outcome.status, 0) << outcome.err;
  const nlohmann::json doc = nlohmann::json::parse(outcome.out);
  EXPECT_EQ(doc["inputs"]["angle"], "9°9'9\"");
  EXPECT_EQ(doc["inputs"]["module"], "20 mm");
  EXPECT_EQ(doc["values"]["angle_deg"].get<double>(), 9.1525);
  EXPECT_EQ(doc["values"]["module"].get<double>(), 20);
  // The shortest text that gives back the very double.
  EXPECT_EQ(doc["target_ratio"].get<double>(), TargetRatio(u"9", u"9°9'9\"", u"20 mm", u"1", kProgramPi));
  EXPECT_EQ(doc["report"].size(), 8u);
  EXPECT_EQ(doc["report"][4], "第一名a2/b2*c2/d2=30/50*40/60=0.4000000误差为：0.3284218");
  EXPECT_EQ(doc["report_file"], report().string());
  EXPECT_EQ(doc["clearance"].get<double>(), 15);
  EXPECT_EQ(doc["face_width"].get<double>(), 40);
  ASSERT_EQ(doc["ranks"].size(), 3u);
  const nlohmann::json& first = doc["ranks"][0];
  EXPECT_EQ(first["rank"], 1);
  EXPECT_EQ(first["placeholder"], false);
  EXPECT_EQ(first["a2"].get<double>(), 30);
  EXPECT_EQ(first["d2"].get<double>(), 60);
  EXPECT_EQ(first["ratio"].get<double>(), ((30.0 / 50) * 40) / 60);
  EXPECT_TRUE(first["helix_angle_deg"].is_number());  // sin β′ = 0.4·20·1/9
  EXPECT_TRUE(doc["ranks"][2]["helix_angle_deg"].is_null());  // sin β′ = 0.9·20·1/9 > 1
  EXPECT_EQ(first["mounting"]["fits"], true);
  EXPECT_EQ(first["mounting"]["swapped"], "none");
  // Nothing of --json goes into the report file but the report.
  const std::string written = ReadBytes(report());
  EXPECT_EQ(std::count(written.begin(), written.end(), '\n'), 8);
}

TEST_F(CliTest, JsonFailureAndNothingMountable) {
  WriteBytes(report(), "earlier\r\n");
  const Outcome missing = Run({"--json", "--library", "absent.txt"});
  EXPECT_EQ(missing.status, 1);
  const nlohmann::json error = nlohmann::json::parse(missing.out)["error"];
  EXPECT_EQ(error["kind"], "FileNotFound");
  EXPECT_NE(error["message"].get<std::string>().find("absent.txt"), std::string::npos);

  const Outcome none = Run({"--mountable", "--clearance", "1000"});
  EXPECT_EQ(none.status, 1);
  EXPECT_NE(none.err.find("挂轮库里没有能挂上的组合"), std::string::npos) << none.err;
  EXPECT_EQ(ReadBytes(report()), "earlier\r\n");
}

TEST_F(CliTest, DetailsTableAfterTheReport) {
  const Outcome outcome = Run({"--details", "--constant", "3", "--face-width", "40"});
  ASSERT_EQ(outcome.status, 0) << outcome.err;
  const std::string table = outcome.out.substr(outcome.out.rfind(std::string(46, '-')) + 47);
  EXPECT_NE(table.find("实际螺旋角β′"), std::string::npos) << table;
  for (const char* rank : {"第一名", "第二名", "第三名"}) EXPECT_NE(table.find(rank), std::string::npos);
  EXPECT_NE(table.find("能挂上"), std::string::npos) << table;
  // The deviation as the machine cuts it: the lead is set, the blank keeps
  // its diameter, so 1000·B·|sin β′ − sin β|/cos β = 1000·B·error·mn·K/(C·cos β).
  WriteBytes(report(), "");
  const Outcome json = Run({"--details", "--constant", "3", "--face-width", "40", "--json"});
  ASSERT_EQ(json.status, 0) << json.err;
  const nlohmann::json doc = nlohmann::json::parse(json.out);
  const double beta = doc["values"]["angle_deg"].get<double>() / 180 * kProgramPi;
  for (const nlohmann::json& rank : doc["ranks"]) {
    const double expected = 1000 * 40 * rank["error"].get<double>() * 20 * 1 / (3 * std::cos(beta));
    EXPECT_NEAR(rank["helix_deviation_um"].get<double>(), expected, 1e-9 * expected) << rank;
  }
}

TEST_F(CliTest, OptionValuesThatMakeNoSenseAreUsageErrors) {
  WriteBytes(report(), "earlier\r\n");
  struct Case {
    std::vector<std::string> arguments;
    std::string option;  // the message names it
  };
  const std::vector<Case> cases = {
      {{"--face-width", "-40"}, "--face-width"}, {{"--face-width", "0"}, "--face-width"},
      {{"--face-width", "nan"}, "--face-width"}, {{"--face-width", "inf"}, "--face-width"},
      {{"--face-width", "0x10"}, "--face-width"}, {{"--face-width="}, "--face-width"},
      {{"--face-width", "40mm"}, "--face-width"}, {{"--clearance", "nan"}, "--clearance"},
      {{"--clearance", "inf"}, "--clearance"},   {{"--clearance", "-1"}, "--clearance"},
      {{"--clearance="}, "--clearance"},         {{"--mountable", "--clearance", "1e999"}, "--clearance"},
      {{"--constant", "9\n"}, "--constant"},     {{"--library", "挂轮库.txt\r\n"}, "--library"},
      {{"--angle", "9\t"}, "--angle"},
  };
  for (const Case& c : cases) {
    const Outcome outcome = Run(c.arguments);
    EXPECT_EQ(outcome.status, 2) << c.arguments[0] << " " << (c.arguments.size() > 1 ? c.arguments[1] : "");
    EXPECT_EQ(outcome.out, "");
    EXPECT_NE(outcome.err.find(c.option), std::string::npos) << outcome.err;
  }
  EXPECT_EQ(ReadBytes(report()), "earlier\r\n");
  // Sensible values still run.
  for (const std::vector<std::string>& good :
       {std::vector<std::string>{"--clearance", "0", "--mountable"}, {"--face-width", "40.5", "--details"},
        {"--face-width", "4e1"}, {"--clearance", "15.5"}}) {
    EXPECT_EQ(Run(good).status, 0) << good[0] << " " << good[1];
  }
}

TEST_F(CliTest, UnderJsonEveryOutcomeIsADocument) {
  // A usage error, in the user's language.
  for (const auto& [before, words] : std::vector<std::pair<std::string, std::string>>{
           {"LC_ALL= LANG=zh_CN.UTF-8 ", "无法识别的参数"}, {"LC_ALL= LANG=C.UTF-8 ", "unexpected"}}) {
    const Outcome usage = Run({"--json", "--bogus"}, before);
    EXPECT_EQ(usage.status, 2);
    const nlohmann::json error = nlohmann::json::parse(usage.out)["error"];
    EXPECT_EQ(error["kind"], "Usage");
    EXPECT_NE(error["message"].get<std::string>().find(words), std::string::npos) << usage.out;
    EXPECT_NE(error["message"].get<std::string>().find("--bogus"), std::string::npos) << usage.out;
  }
  const Outcome strict = Run({"--json", "--face-width", "nan"});
  EXPECT_EQ(strict.status, 2);
  EXPECT_EQ(nlohmann::json::parse(strict.out)["error"]["kind"], "Usage");

  // The report appended but the editor not started: the ranks stay.
  const Outcome editor = Run({"--json", "--open"}, "PATH=/nonexistent ");
  EXPECT_EQ(editor.status, 1);
  const nlohmann::json document = nlohmann::json::parse(editor.out);
  EXPECT_EQ(document["error"]["kind"], "EditorNotStarted");
  EXPECT_EQ(document["ranks"].size(), 3u);
  EXPECT_EQ(document["report"].size(), 8u);

  // Standard output full: said on standard error.
  const std::string command = "cd " + ShellQuote(work().string()) + " && " + ShellQuote(KESTROVA_CLI_PATH) +
                              " --json >/dev/full 2>" + ShellQuote((work() / "err.txt").string());
  const int raw = std::system(command.c_str());
  EXPECT_EQ(WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, 1);
  EXPECT_NE(ReadBytes(work() / "err.txt").find("报告已追加到"), std::string::npos);
}

TEST_F(CliTest, ARealTrainOfFourNinesIsShownAsARank) {
  WriteBytes(work() / "nines.txt", "Gears\r\n4,\r\n9,9,9,9\r\n");
  const Outcome details = Run({"--library=nines.txt", "--constant=200", "--angle=90", "--details"});
  ASSERT_EQ(details.status, 0) << details.err;
  const std::string table = details.out.substr(details.out.rfind(std::string(46, '-')));
  EXPECT_NE(table.find("第一名  9/9*9/9"), std::string::npos) << table;
  EXPECT_EQ(table.find("第一名  9/9*9/9         （空缺"), std::string::npos) << table;
  const Outcome json = Run({"--library=nines.txt", "--constant=200", "--angle=90", "--json"});
  const nlohmann::json ranks = nlohmann::json::parse(json.out)["ranks"];
  EXPECT_EQ(ranks[0]["placeholder"], false);
  EXPECT_EQ(ranks[0]["error"].get<double>(), 9);
  EXPECT_EQ(ranks[1]["placeholder"], true);
}

TEST_F(CliTest, AFailedFirstRunLeavesNoFileAndAGbkTerminalReadsGbk) {
  const Outcome full = Run({}, "ulimit -f 0 && ");
  EXPECT_EQ(full.status, 1);
  EXPECT_FALSE(std::filesystem::exists(report()));

  // Under a GBK locale the lines and messages are GBK, as the report is; JSON
  // stays UTF-8. (The default library's Chinese name would be GBK too.)
  std::filesystem::copy_file(work() / "挂轮库.txt", work() / "lib.txt");
  const std::string gbk = "LC_ALL=zh_CN.GBK ";
  const Outcome lines = Run({"--library=lib.txt"}, gbk);
  ASSERT_EQ(lines.status, 0) << lines.err;
  EXPECT_NE(lines.out.find(platform::EncodeText(u"常数=9", "GBK")), std::string::npos);
  const Outcome failure = Run({"--library", "absent.txt"}, gbk);
  EXPECT_NE(failure.err.find(platform::EncodeText(u"文件未找到", "GBK")), std::string::npos) << failure.err;
  const Outcome json = Run({"--json", "--library=lib.txt"}, gbk);
  EXPECT_EQ(nlohmann::json::parse(json.out)["report"][1].get<std::string>().substr(0, 8), "常数=9");
}

// Terminal columns: two for a CJK character, one for the rest.
std::size_t Columns(const std::string& utf8) {
  std::size_t columns = 0;
  for (char16_t c : U16(utf8)) columns += (c >= 0x2E80 && c <= 0xA4CF) || (c >= 0xFF00 && c <= 0xFF60) ? 2 : 1;
  return columns;
}

TEST(DetailsTable, ColumnsLineUpAndATinyNegativeShowsNoSign) {
  std::array<RankSetup, 3> ranks{};
  for (int i = 0; i < 3; ++i) {
    RankSetup& rank = ranks[static_cast<std::size_t>(i)];
    rank.rank = i + 1;
    rank.row = {20, 40, 30, 60, 1e-12, true};
    rank.ratio = 0.25;
    rank.relative_error = 1e-12;
    rank.helix_angle_deg = 9.1525;
    rank.helix_angle_error_arcsec = -1e-9;
    rank.mounting = MountingArrangement(20, 40, 30, 60, 15);
  }
  ranks[2].placeholder = true;
  for (const bool with_face_width : {false, true}) {
    if (with_face_width) {
      for (RankSetup& rank : ranks) rank.helix_deviation_um = -0.0;
    }
    const std::vector<std::string> lines = cli::DetailsTable(ranks, with_face_width);
    ASSERT_EQ(lines.size(), 4u);
    const std::size_t header = Columns(lines[0].substr(0, lines[0].find("挂法")));
    for (std::size_t i = 1; i <= 2; ++i) {
      EXPECT_EQ(lines[i].find("-0.00"), std::string::npos) << lines[i];
      EXPECT_NE(lines[i].find(" 0.00 "), std::string::npos) << lines[i];
      EXPECT_EQ(Columns(lines[i].substr(0, lines[i].find("能挂上"))), header) << lines[0] << "\n" << lines[i];
    }
  }
}

class CliSetupTest : public CliTest {
 protected:
  void SetUp() override {
    CliTest::SetUp();
    for (const char* name : {"机床.toml", "挂轮库.txt"}) {
      std::filesystem::copy_file(std::filesystem::path(KESTROVA_EXAMPLES) / name, work() / name,
                                 std::filesystem::copy_options::overwrite_existing);
    }
  }
};

TEST_F(CliSetupTest, TheShopExampleAsJson) {
  const Outcome outcome = Run({"setup", "--teeth", "57", "--json", "--face-width", "40", "--hob-lead-angle",
                               "3°5'", "--hand", "左"});
  ASSERT_EQ(outcome.status, 0) << outcome.err << outcome.out;
  const nlohmann::json doc = nlohmann::json::parse(outcome.out);
  EXPECT_EQ(doc["machine"]["name"], "Y3150E");
  EXPECT_EQ(doc["machine"]["library"], (work() / "挂轮库.txt").string());
  EXPECT_EQ(doc["machine"]["index_ef"], nlohmann::json::parse("[[36,36],[48,24],[24,48]]"));
  EXPECT_EQ(doc["workpiece"]["teeth"], 57);
  EXPECT_EQ(doc["workpiece"]["angle_deg"].get<double>(), 9.1525);
  EXPECT_EQ(doc["differential_target"].get<double>(), TargetRatio(u"9", u"9°9'9\"", u"20 mm", u"1", kProgramPi));
  ASSERT_EQ(doc["setups"].size(), 3u);
  const nlohmann::json& first = doc["setups"][0];
  EXPECT_EQ(first["rank"], 1);
  EXPECT_EQ(first["index"]["target"], nlohmann::json::parse("[8,19]"));
  EXPECT_EQ(first["index"]["gears"], nlohmann::json::parse("[20,25,30,57]"));
  EXPECT_EQ(first["differential"]["gears"], nlohmann::json::parse("[20,95,34,100]"));
  EXPECT_EQ(first["differential"]["swapped"], "none");
  EXPECT_NEAR(first["differential"]["helix_deviation_um"].get<double>(), 0.06, 0.005);
  // Opposite hands: β + λ.
  EXPECT_DOUBLE_EQ(doc["setting_angle_deg"].get<double>(), 9.1525 + (3 + 5.0 / 60));
  EXPECT_EQ(doc["hands"]["relation"], "异旋向");
  EXPECT_FALSE(std::filesystem::exists(report())) << "the set-up writes no report";
}

TEST_F(CliSetupTest, TextSpurAndFailures) {
  const Outcome text = Run({"setup", "--teeth=57"});
  ASSERT_EQ(text.status, 0) << text.err;
  for (const char* part : {"机床：Y3150E", "分齿挂轮  e/f=36/36  a/b·c/d=8/19", "a/b*c/d=20/25*30/57",
                           "差动挂轮  a2/b2*c2/d2=20/95*34/100", "滚刀安装角"}) {
    EXPECT_NE(text.out.find(part), std::string::npos) << part << "\n" << text.out;
  }
  const Outcome spur = Run({"setup", "--teeth", "40", "--angle", "0", "--json"});
  ASSERT_EQ(spur.status, 0) << spur.err;
  const nlohmann::json doc = nlohmann::json::parse(spur.out);
  EXPECT_TRUE(doc["differential_target"].is_null());
  EXPECT_TRUE(doc["setups"][0]["differential"].is_null());
  EXPECT_EQ(doc["setups"][0]["index"]["gears"], nlohmann::json::parse("[20,20,24,40]"));

  const Outcome prime = Run({"setup", "--teeth", "113", "--json", "--method", "exact"});
  EXPECT_EQ(prime.status, 1);
  const nlohmann::json error = nlohmann::json::parse(prime.out)["error"];
  EXPECT_EQ(error["kind"], "NoIndexTrain");
  EXPECT_EQ(error["add_gear"], 113);
  const Outcome prime_text = Run({"setup", "--teeth", "113", "--method", "exact"});
  EXPECT_NE(prime_text.err.find("添一个 113 齿的挂轮即可"), std::string::npos) << prime_text.err;
  // In auto the machine's feed chain indexes it differentially, and the
  // exact method's failure and its gear to buy come along as a note.
  const Outcome automatic = Run({"setup", "--teeth", "113", "--json"});
  ASSERT_EQ(automatic.status, 0) << automatic.err;
  const nlohmann::json indexed = nlohmann::json::parse(automatic.out);
  EXPECT_EQ(indexed["method"], "differential");
  EXPECT_EQ(indexed["exact_failure"]["kind"], "NoIndexTrain");
  EXPECT_EQ(indexed["exact_failure"]["add_gear"], 113);
  const Outcome automatic_text = Run({"setup", "--teeth", "113"});
  EXPECT_NE(automatic_text.out.find("若添一个 113 齿的挂轮，可用精确分齿"), std::string::npos) << automatic_text.out;
  EXPECT_NE(automatic_text.out.find("分齿方法：差动分齿"), std::string::npos) << automatic_text.out;

  // A profile whose box is missing, and a missing profile.
  std::filesystem::remove(work() / "挂轮库.txt");
  const Outcome no_box = Run({"setup", "--teeth", "57"});
  EXPECT_EQ(no_box.status, 1);
  EXPECT_NE(no_box.err.find("机床文件有误"), std::string::npos) << no_box.err;
  EXPECT_NE(no_box.err.find("第 10 行，键 library"), std::string::npos) << no_box.err;
  const Outcome no_machine = Run({"setup", "--teeth", "57", "--machine", "absent.toml"});
  EXPECT_EQ(no_machine.status, 1);
  EXPECT_NE(no_machine.err.find("absent.toml"), std::string::npos) << no_machine.err;
  EXPECT_FALSE(std::filesystem::exists(report()));
}

// The smaller things a user meets on the command line.
TEST_F(CliSetupTest, WhatAUserMeets) {
  // Full-width digits in --teeth read as the window reads them.
  const Outcome wide = Run({"setup", "--teeth", "５７"});
  EXPECT_EQ(wide.status, 0) << wide.err;
  EXPECT_NE(wide.out.find("工件：z=57"), std::string::npos) << wide.out;
  // The printed path without "..".
  std::filesystem::create_directories(work() / "sub");
  const Outcome starts = Run({"setup", "--teeth", "57", "--machine", "sub/../机床.toml"});
  EXPECT_EQ(starts.out.find("/../"), std::string::npos) << starts.out;
  EXPECT_NE(starts.out.find("（" + (work() / "机床.toml").string() + "）"), std::string::npos) << starts.out;
  // A folder is no sheet's name.
  const Outcome folder = Run({"setup", "--teeth", "57", "--sheet", "."});
  EXPECT_EQ(folder.status, 1);
  EXPECT_NE(folder.err.find("是文件夹"), std::string::npos) << folder.err;
  EXPECT_EQ(folder.err.find("文件已存在"), std::string::npos) << folder.err;
  // Every failure document has add_gear, null where no gear would help.
  const Outcome no_machine = Run({"setup", "--teeth", "57", "--machine", "absent.toml", "--json"});
  EXPECT_TRUE(nlohmann::json::parse(no_machine.out)["error"].at("add_gear").is_null()) << no_machine.out;
  const Outcome run = Run({"--library", "absent.txt", "--json"});
  EXPECT_TRUE(nlohmann::json::parse(run.out)["error"].at("add_gear").is_null()) << run.out;
}

// xdg-open that exits with an error is a browser that did not start; one
// still running after 2 seconds (a browser in the foreground) counts as started.
TEST_F(CliSetupTest, TheBrowsersVerdictCounts) {
  struct Case {
    std::string script;
    int status;
  };
  const std::vector<Case> cases = {
      {"#!/bin/sh\nexit 3\n", 1},
      {"#!/bin/sh\nkill -9 $$\n", 1},
      {"#!/bin/sh\nexit 0\n", 0},
      {"#!/bin/sh\nsleep 4\n", 0},
  };
  int sheet = 0;
  for (const Case& c : cases) {
    testing::WriteBytes(bin() / "xdg-open", c.script);
    std::filesystem::permissions(bin() / "xdg-open", std::filesystem::perms::owner_all);
    const std::string name = "s" + std::to_string(++sheet) + ".html";
    const Outcome outcome = Run({"setup", "--teeth", "57", "--sheet", name, "--open-sheet", "--json"});
    EXPECT_EQ(outcome.status, c.status) << c.script << outcome.err;
    const nlohmann::json doc = nlohmann::json::parse(outcome.out);
    EXPECT_EQ(doc.contains("error"), c.status != 0) << c.script << outcome.out;
    if (c.status != 0) {
      EXPECT_EQ(doc["error"]["kind"], "BrowserNotStarted") << outcome.out;
    }
    EXPECT_TRUE(std::filesystem::exists(work() / name)) << "the sheet stays written";
  }
}

// kestrova-cli jobs: each job's document is setup's for the same cells; the
// sheets never go over a file; a failed job makes the exit status 1.
// The gear's card as JSON: the worked gears, the deviations' limits, the
// other standard, where the ball comes from, W that the face cannot hold.
TEST_F(CliSetupTest, TheGearsCardInJson) {
  std::string profile = ReadBytes(work() / "机床.toml");
  WriteBytes(work() / "球.toml", profile + "measuring_balls = [3.0, 3.5, 5.0]\n");
  WriteBytes(work() / "大球.toml", profile + "measuring_balls = [50]\n");
  struct Case {
    std::vector<std::string> options;  // after setup --json
    nlohmann::json expected;           // the parts to check: {section: {key: value}}
  };
  const std::vector<Case> cases = {
      {{"--teeth", "113", "--module", "3", "--shift", "0.2", "--face-width", "40"},
       {{"measurement", {{"span", 14}, {"base_tangent_mm", 124.8965}, {"over_balls_mm", 351.2793}, {"ball_mm", 5.04},
                         {"ball_from", "rule"}, {"base_tangent_fits", true}}},
        {"accuracy", {{"standard", "GB/T 10095.1-2008"}, {"grade", 7}, {"single_pitch_um", 14}, {"total_pitch_um", 65},
                      {"profile_um", 21}, {"helix_um", 19}, {"helix_slope_um", 14}}},
        {"gear", {{"whole_depth_mm", 6.75}, {"shift", 0.2}}}}},
      {{"--teeth", "57", "--module", "2", "--angle", "0", "--face-width", "30", "--standard", "2013", "--grade", "5"},
       {{"measurement", {{"span", 7}, {"base_tangent_mm", 39.9743}, {"over_balls_mm", 118.4665}}},
        {"accuracy", {{"standard", "ISO 1328-1:2013"}, {"single_pitch_um", 6}, {"total_pitch_um", 20},
                      {"profile_um", 8}, {"helix_um", 9.5}, {"helix_slope_um", 6.5}}}}},
      {{"--teeth", "57", "--module", "2", "--angle", "15", "--machine", "球.toml"},
       {{"measurement", {{"ball_mm", 3.5}, {"ball_from", "shop"}, {"base_tangent_fits", nullptr}}},
        {"accuracy", {{"helix_um", nullptr}, {"helix_slope_um", nullptr}, {"total_pitch_um", 37}}}}},
      {{"--teeth", "57", "--module", "2", "--angle", "15", "--machine", "大球.toml", "--face-width", "14"},
       {{"measurement", {{"ball_mm", 3.36}, {"ball_from", "rule"}, {"base_tangent_fits", false}}}}},
      {{"--teeth", "57", "--module", "2", "--angle", "0", "--span", "8", "--ball", "4"},
       {{"measurement", {{"span", 8}, {"span_given", true}, {"ball_mm", 4}, {"ball_from", "given"}}}}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> arguments = {"setup", "--json"};
    arguments.insert(arguments.end(), c.options.begin(), c.options.end());
    const Outcome outcome = Run(arguments);
    ASSERT_EQ(outcome.status, 0) << outcome.err << outcome.out;
    const nlohmann::json doc = nlohmann::json::parse(outcome.out);
    for (const auto& [section, figures] : c.expected.items()) {
      for (const auto& [key, value] : figures.items()) {
        const nlohmann::json& got = doc[section][key];
        if (value.is_number_float()) {
          EXPECT_NEAR(got.get<double>(), value.get<double>(), 5e-5) << c.options[1] << " " << key;
        } else {
          EXPECT_EQ(got, value) << c.options[1] << " " << section << "." << key;
        }
      }
    }
    // Every set-up with a differential and B is judged, none without B.
    for (const nlohmann::json& setup : doc["setups"]) {
      if (setup["differential"].is_null()) continue;
      EXPECT_EQ(setup["differential"]["verdict"].is_null(), doc["workpiece"]["face_width"].is_null());
    }
  }
  // The deviations move W by exactly E·cos αn.
  const nlohmann::json limits = nlohmann::json::parse(
      Run({"setup", "--json", "--teeth", "57", "--module", "2", "--angle", "0", "--thickness-deviation=-80/-160"}).out)
      ["measurement"];
  const double w = limits["base_tangent_mm"];
  EXPECT_NEAR(limits["base_tangent_limits_mm"][0].get<double>() - w, -0.080 * std::cos(20 * std::numbers::pi / 180), 1e-12);
  EXPECT_NEAR(limits["base_tangent_limits_mm"][1].get<double>() - w, -0.160 * std::cos(20 * std::numbers::pi / 180), 1e-12);
  EXPECT_LT(limits["over_balls_limits_mm"][1].get<double>(), limits["over_balls_limits_mm"][0].get<double>());
  EXPECT_EQ(limits["thickness_deviation_um"], nlohmann::json::parse("[-80, -160]"));
  EXPECT_EQ(Run({"setup", "--teeth", "57", "--standard", "1995"}).status, 2);
}

// Every rank that setup gives, typed back as its sheet prints it, checks
// as right, with the same method, Δ, error and lead deviation.
TEST_F(CliSetupTest, EverySetupChecksBackAsRight) {
  const std::vector<std::vector<std::string>> jobs = {
      {"--teeth", "57", "--face-width", "40"},
      {"--teeth", "57", "--angle", "0"},
      {"--teeth", "57", "--hand", "左", "--face-width", "40"},
      {"--teeth", "48", "--module", "2", "--angle", "15", "--starts", "2", "--face-width", "30"},
      {"--teeth", "64", "--module", "2.5", "--angle", "10", "--hob-hand", "左", "--feed-direction", "向上"},
      {"--teeth", "113", "--module", "3", "--angle", "0", "--face-width", "40"},
      {"--teeth", "113", "--module", "3", "--face-width", "40", "--hand", "左"},
      {"--teeth", "127", "--module", "4", "--angle", "15", "--feed-direction", "向上", "--face-width", "50"},
  };
  auto pair = [](const nlohmann::json& two) {
    return std::to_string(two[0].get<std::int64_t>()) + "/" + std::to_string(two[1].get<std::int64_t>());
  };
  auto train = [](const nlohmann::json& four) {
    std::string text;
    for (std::size_t i = 0; i < 4; ++i) text += (i == 0 ? "" : i == 2 ? "*" : "/") + std::to_string(four[i].get<int>());
    return text;
  };
  for (const std::vector<std::string>& job : jobs) {
    std::vector<std::string> setup = {"setup", "--json"};
    setup.insert(setup.end(), job.begin(), job.end());
    const Outcome found = Run(setup);
    ASSERT_EQ(found.status, 0) << found.err << found.out;
    const nlohmann::json doc = nlohmann::json::parse(found.out);
    for (const nlohmann::json& rank : doc["setups"]) {
      std::vector<std::string> check = {"check", "--json", "--index", train(rank["index"]["mount"]), "--ef",
                                        std::to_string(rank["index"]["e"].get<int>()) + "/" +
                                            std::to_string(rank["index"]["f"].get<int>())};
      if (!rank["differential"].is_null()) {
        check.insert(check.end(), {"--differential", train(rank["differential"]["mount"]), "--direction",
                                   rank["direction"].get<std::string>()});
      }
      if (!rank["delta"].is_null()) {
        check.insert(check.end(), {"--feed-gears", pair(doc["feed"]["gears"]), "--feed-box", pair(doc["feed"]["box"])});
      }
      check.insert(check.end(), job.begin(), job.end());
      const Outcome checked = Run(check);
      const std::string what = job[1] + " rank " + std::to_string(rank["rank"].get<int>());
      ASSERT_EQ(checked.status, 0) << what << checked.err << checked.out;
      const nlohmann::json back = nlohmann::json::parse(checked.out);
      EXPECT_EQ(back["method"], doc["method"]) << what;
      EXPECT_EQ(back["delta"], rank["delta"]) << what;
      EXPECT_EQ(back["not_in_box"], nlohmann::json::array()) << what;
      if (rank["differential"].is_null()) {
        EXPECT_TRUE(back["differential"].is_null()) << what;
        continue;
      }
      EXPECT_NEAR(back["differential"]["error"].get<double>(), rank["differential"]["error"].get<double>(), 1e-15)
          << what;
      if (!rank["u"].is_null() && rank.contains("u")) {
        EXPECT_EQ(back["differential"]["needed"], rank["u"]) << what;
      }
      if (!rank["differential"]["helix_deviation_um"].is_null()) {
        EXPECT_NEAR(back["differential"]["helix_deviation_um"].get<double>(),
                    rank["differential"]["helix_deviation_um"].get<double>(), 1e-9)
            << what;
        EXPECT_EQ(back["differential"]["verdict"], rank["differential"]["verdict"]) << what;
      }
    }
  }
}

// What a check names: the tooth count a changed train divides, a direction
// the wrong way, a gear the box has not got, a train that does not mount.
TEST_F(CliSetupTest, ACheckNamesWhatIsWrong) {
  const std::vector<std::string> job = {"--teeth", "57", "--face-width", "40", "--hand", "左", "--ef", "36/36"};
  struct Case {
    std::vector<std::string> trains;
    std::string text;     // a part of the terminal's text
    std::string pointer;  // a JSON pointer into the document, and its value
    nlohmann::json value;
  };
  const std::vector<Case> cases = {
      {{"--index", "20/25*28/57", "--differential", "20/95*34/100", "--direction", "opposite"},
       "这组分齿挂轮分的是 61.07 齿，不是 57 齿", "/index/indexes_teeth", {855, 14}},
      // Within a tooth, a differential that does not make Δ = −1: an index
      // gear one tooth off, named first; differential indexing second.
      {{"--index", "20/25*30/56", "--differential", "20/95*34/100", "--direction", "opposite", "--feed-gears",
        "26/52", "--feed-box", "49/35"},
       "不对：这组分齿挂轮分的是 56 齿，不是 57 齿", "/index_first", true},
      {{"--index", "20/25*30/56", "--differential", "20/95*34/100", "--direction", "same", "--feed-gears",
        "26/52", "--feed-box", "49/35"},
       "若按差动分齿看：Δ=-1", "/delta", {-1, 1}},
      {{"--index", "20/25*29/57", "--differential", "20/95*34/100", "--direction", "opposite"},
       "这组分齿挂轮分的是 58.97 齿，不是 57 齿", "/method", "wrong"},
      {{"--index", "20/25*30/57", "--differential", "20/95*34/100", "--direction", "same"},
       "附加转动方向反了：应与工作台转向相反", "/differential/direction_wrong", true},
      {{"--index", "20/25*30/57", "--differential", "20/95*34/101", "--direction", "opposite"},
       "挂轮库里没有（或不够）：101", "/not_in_box", {101}},
      {{"--index", "20/57*30/25", "--differential", "20/95*34/100", "--direction", "opposite"},
       "分齿挂轮挂不上（c + d = 55，比 b + 间隙 = 72 小：b 会碰到输出轴）", "/mounting/fits", false},
      {{"--index", "20/25*30/57"}, "不对：螺旋齿轮要挂差动挂轮", "/method", "wrong"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> arguments = {"check"};
    arguments.insert(arguments.end(), c.trains.begin(), c.trains.end());
    arguments.insert(arguments.end(), job.begin(), job.end());
    const Outcome text = Run(arguments);
    EXPECT_EQ(text.status, 1) << c.text << text.out << text.err;
    EXPECT_NE(text.out.find(c.text), std::string::npos) << text.out;
    arguments.push_back("--json");
    const Outcome document = Run(arguments);
    EXPECT_EQ(document.status, 1);
    const nlohmann::json parsed = nlohmann::json::parse(document.out);
    EXPECT_EQ(parsed[nlohmann::json::json_pointer(c.pointer)], c.value) << c.text;
    EXPECT_EQ(parsed["right"], false);
  }
  // Usage: the index train is required; a differential takes its direction.
  EXPECT_EQ(Run({"check", "--teeth", "57"}).status, 2);
  EXPECT_EQ(Run({"check", "--teeth", "57", "--index", "20/25*30/57", "--differential", "20/95*34/100"}).status, 2);
  // Without the feed, a train one tooth off is named before the feed is asked for.
  const Outcome off = Run({"check", "--teeth", "57", "--face-width", "40", "--hand", "左", "--ef", "36/36", "--index",
                           "20/25*30/56", "--differential", "20/95*34/100", "--direction", "相反"});
  EXPECT_EQ(off.status, 1);
  EXPECT_NE(off.err.find("这组分齿挂轮分的是 56 齿，不是 57 齿；若这是差动分齿"), std::string::npos) << off.err;
  // The hands' relation and the setting angle as the set-up gives them.
  for (const auto& [hob, relation, angle] : {std::tuple{"左", "同旋向", 9.1525 - 3}, {"右", "异旋向", 9.1525 + 3}}) {
    const Outcome right = Run({"check", "--json", "--teeth", "57", "--hand", "左", "--hob-hand", hob, "--ef", "36/36",
                               "--hob-lead-angle", "3", "--index", "20/25*30/57", "--differential", "20/95*34/100",
                               "--direction", hob == std::string("左") ? "相同" : "相反"});
    const nlohmann::json parsed = nlohmann::json::parse(right.out);
    EXPECT_EQ(parsed["hands"]["relation"], relation) << right.out;
    EXPECT_NEAR(parsed["setting_angle_deg"].get<double>(), angle, 1e-12) << right.out;
  }
  // A prime's differential indexing needs the feed gears: named, on the feed's field.
  const Outcome no_feed = Run({"check", "--teeth", "113", "--angle", "0", "--module", "3", "--ef", "36/36",
                               "--index", "30/55*37/95", "--differential", "25/62*57/83", "--direction", "opposite"});
  EXPECT_EQ(no_feed.status, 1);
  EXPECT_NE(no_feed.err.find("--feed-gears"), std::string::npos) << no_feed.err;
  // Trains that are no trains fail on their option's field.
  const Outcome bad = Run({"check", "--teeth", "57", "--index", "20/25*30", "--json"});
  EXPECT_EQ(bad.status, 1);
  EXPECT_NE(nlohmann::json::parse(bad.out)["error"]["message"].get<std::string>().find("分齿挂轮“20/25*30”"),
            std::string::npos);
}

TEST_F(CliSetupTest, JobsGiveEachJobTheSetupDocument) {
  WriteBytes(work() / "清单.csv", platform::EncodeText(
                                    u"名称,齿数,模数,螺旋角,旋向,齿宽,压力角,变位系数,精度等级,齿厚偏差\r\n"
                                           u"甲,57,20,\"9°9'9\"\"\",左,40,20°,0.2,6,-80/-160\r\n"
                                           u"乙/丙,113,20,0,右,,20,0,7,\r\n", "GBK"));
  const Outcome jobs = Run({"jobs", "清单.csv", "--json"});
  ASSERT_EQ(jobs.status, 0) << jobs.err;
  const nlohmann::json doc = nlohmann::json::parse(jobs.out);
  ASSERT_EQ(doc["jobs"].size(), 2u);
  struct Case {
    std::vector<std::string> setup;
    int line;
    std::string name;
  };
  for (const Case& c : std::vector<Case>{{{"setup", "--teeth", "57", "--module", "20", "--hand", "左", "--face-width", "40", "--shift", "0.2", "--grade", "6",
                                           "--thickness-deviation=-80/-160", "--json"}, 2, "甲"},
                                         {{"setup", "--teeth", "113", "--module", "20", "--angle", "0", "--json"}, 3, "乙/丙"}}) {
    nlohmann::json job = doc["jobs"][static_cast<std::size_t>(c.line - 2)];
    EXPECT_EQ(job["line"], c.line);
    EXPECT_EQ(job["name"], c.name);
    job.erase("line");
    job.erase("name");
    const Outcome alone = Run(c.setup);
    nlohmann::json expected = nlohmann::json::parse(alone.out);
    expected.erase("sheet");
    EXPECT_EQ(job, expected) << c.name;
  }
  EXPECT_EQ(doc["summary"]["exact"], 1);
  EXPECT_EQ(doc["summary"]["differential"], 1);
  EXPECT_EQ(doc["summary"]["gears_to_buy"], nlohmann::json::parse(R"([{"teeth":113,"jobs":[3]}])"));

  // The sheets: named by line, name (made safe) and z; never over a file.
  std::filesystem::create_directories(work() / "sheets");
  WriteBytes(work() / "sheets" / "2-甲-57齿.html", "mine");
  const Outcome sheets = Run({"jobs", "清单.csv", "--sheets", "sheets"});
  EXPECT_EQ(sheets.status, 1) << sheets.out;
  EXPECT_NE(sheets.err.find("文件已存在"), std::string::npos) << sheets.err;
  EXPECT_EQ(ReadBytes(work() / "sheets" / "2-甲-57齿.html"), "mine");
  ASSERT_TRUE(std::filesystem::exists(work() / "sheets" / "3-乙_丙-113齿.html"));
  EXPECT_NE(ReadBytes(work() / "sheets" / "3-乙_丙-113齿.html").find("名称：乙/丙</span>"), std::string::npos);

  // The overview: beside Marlune.txt by default, never over a file.
  const Outcome overview = Run({"jobs", "清单.csv", "--overview", "--json"});
  ASSERT_EQ(overview.status, 0) << overview.err;
  const std::string written = nlohmann::json::parse(overview.out)["overview"];
  EXPECT_EQ(std::filesystem::path(written).parent_path(), drive());
  EXPECT_NE(ReadBytes(written).find("调整总表"), std::string::npos);
  WriteBytes(work() / "总表.html", "mine");
  const Outcome taken = Run({"jobs", "清单.csv", "--overview", "总表.html"});
  EXPECT_EQ(taken.status, 1);
  EXPECT_NE(taken.err.find("文件已存在"), std::string::npos) << taken.err;
  EXPECT_EQ(ReadBytes(work() / "总表.html"), "mine");

  // A job that fails makes the status 1, the others still done.
  WriteBytes(work() / "坏.csv", "齿数,模数,螺旋角\n57,3,abc\n40,3,0\n");
  const Outcome bad = Run({"jobs", "坏.csv"});
  EXPECT_EQ(bad.status, 1);
  EXPECT_NE(bad.out.find("螺旋角 β“abc”不是角度"), std::string::npos) << bad.out;
  EXPECT_NE(bad.out.find("40    精确分齿  20/20*24/40"), std::string::npos) << bad.out;
  EXPECT_NE(bad.err.find("1 个工件没有配出挂轮"), std::string::npos) << bad.err;
  EXPECT_NE(bad.out.find("失败 1（无效的过程调用或参数 1）"), std::string::npos) << bad.out;

  // No list, no table: a failure of the whole, nothing written.
  const Outcome missing = Run({"jobs", "无.csv", "--json"});
  EXPECT_EQ(missing.status, 1);
  EXPECT_EQ(nlohmann::json::parse(missing.out)["error"]["kind"], "FileNotFound");
  WriteBytes(work() / "图.csv", std::string("\x89PNG\r\n\0", 8));
  const Outcome binary = Run({"jobs", "图.csv"});
  EXPECT_EQ(binary.status, 1);
  EXPECT_NE(binary.err.find("工件清单有误"), std::string::npos) << binary.err;
  EXPECT_EQ(Run({"jobs"}).status, 2);

  // A machine or a box that cannot be read fails once, before any job.
  const Outcome no_machine = Run({"jobs", "清单.csv", "--machine", "无.toml", "--overview"});
  EXPECT_EQ(no_machine.status, 1);
  EXPECT_NE(no_machine.err.find("无.toml"), std::string::npos) << no_machine.err;
  EXPECT_EQ(no_machine.out, "");
  const Outcome no_box = Run({"jobs", "清单.csv", "--library", "无.txt", "--json"});
  EXPECT_EQ(no_box.status, 1);
  EXPECT_EQ(nlohmann::json::parse(no_box.out)["error"]["kind"], "FileNotFound");
  EXPECT_EQ(nlohmann::json::parse(no_box.out).count("jobs"), 0u);
}

// Lists typed with inch marks and angle marks unquoted, or saved as Excel's
// "Unicode 文本" or with semicolons: every job gets its own set-up, the same
// document setup gives for its cells.
TEST_F(CliSetupTest, JobsReadAsExcelReadsThem) {
  struct Case {
    std::string name;
    std::string bytes;
  };
  const std::string tabs = "名称\t齿数\t模数\t螺旋角\t旋向\r\n2\" 泵轴齿轮\t40\t3\t0\t右旋\r\n"
                           "JX-202\t57\t3\t9°9'9\"\tL\r\n3\" 法兰齿轮\t113\t3\t0\tR\r\n";
  std::string utf16 = "\xFF\xFE";
  for (const char16_t c : FromUtf8(tabs)) utf16 += std::string{static_cast<char>(c & 0xFF), static_cast<char>(c >> 8)};
  for (const Case& c : std::vector<Case>{
           {"commas", "名称,齿数,模数,螺旋角,旋向\n2\" 泵轴齿轮,40,3,0,右\nJX-202,57,3,9°9'9\",左\n3\" 法兰齿轮,113,3,0,右\n"},
           {"sep=;", "sep=;\n名称;齿数;模数;螺旋角;旋向\n2\" 泵轴齿轮;40;3;0;右\nJX-202;57;3;9°9'9\";左\n3\" 法兰齿轮;113;3;0;右\n"},
           {"Unicode 文本", utf16}}) {
    WriteBytes(work() / "英寸.csv", c.bytes);
    const Outcome jobs = Run({"jobs", "英寸.csv", "--json"});
    ASSERT_EQ(jobs.status, 0) << c.name << jobs.out << jobs.err;
    const nlohmann::json doc = nlohmann::json::parse(jobs.out);
    ASSERT_EQ(doc["jobs"].size(), 3u) << c.name;
    const std::vector<std::vector<std::string>> alone = {
        {"setup", "--teeth", "40", "--module", "3", "--angle", "0", "--json"},
        {"setup", "--teeth", "57", "--module", "3", "--hand", "左", "--json"},
        {"setup", "--teeth", "113", "--module", "3", "--angle", "0", "--json"}};
    const int first = 2;  // Excel hides the sep= line: the header is row 1
    for (std::size_t i = 0; i < alone.size(); ++i) {
      nlohmann::json job = doc["jobs"][i];
      EXPECT_EQ(job["line"], first + static_cast<int>(i)) << c.name;
      job.erase("line");
      job.erase("name");
      nlohmann::json expected = nlohmann::json::parse(Run(alone[i]).out);
      expected.erase("sheet");
      EXPECT_EQ(job, expected) << c.name << " line " << first + static_cast<int>(i);
    }
    EXPECT_EQ(doc["jobs"][0]["name"], "2\" 泵轴齿轮") << c.name;
    EXPECT_EQ(doc["jobs"][2]["name"], "3\" 法兰齿轮") << c.name;
  }
}

// The terminal's table lines up by terminal columns, every job on one line;
// a sheet's name is cut at a whole character and shows its name in order.
TEST_F(CliSetupTest, JobsTableAndSheetNamesWithAnyName) {
  const std::string long_name = std::string(59, 'A') + "😀x";
  WriteBytes(work() / "名.csv", "名称,齿数,模数,螺旋角\n\"第一\n二\",40,3,0\n" + long_name +
                                    ",57,3,0\n\u202E甲\x7F,24,3,0\n");
  std::filesystem::create_directories(work() / "sheets");
  const Outcome run = Run({"jobs", "名.csv", "--sheets", "sheets"});
  ASSERT_EQ(run.status, 0) << run.out << run.err;
  // Named by the spreadsheet's rows: a name of two lines is one row.
  for (const char* name : {"2-第一_二-40齿.html", "4-甲-24齿.html"}) {
    EXPECT_TRUE(std::filesystem::exists(work() / "sheets" / name)) << name;
  }
  EXPECT_TRUE(std::filesystem::exists(work() / "sheets" / ("3-" + std::string(59, 'A') + "-57齿.html")));
  // Each job on one line, its teeth under the header's 齿数.
  std::istringstream lines(run.out);
  std::string line;
  std::vector<std::string> table;
  while (std::getline(lines, line) && !line.starts_with("共 ")) table.push_back(line);
  ASSERT_EQ(table.size(), 4u) << run.out;
  EXPECT_NE(table[1].find("第一 二"), std::string::npos) << table[1];
  EXPECT_EQ(table[3].find("\u202E"), std::string::npos) << "a bidirectional control reorders the terminal's line";
  const std::size_t column = cli::DisplayColumns(table[0].substr(0, table[0].find("齿数")));
  for (const auto& [row, teeth] : {std::pair{1, "40"}, {2, "57"}, {3, "24"}}) {
    const std::string& text = table[static_cast<std::size_t>(row)];
    EXPECT_EQ(cli::DisplayColumns(text.substr(0, text.find(std::string("  ") + teeth + " ") + 2)), column) << text;
  }

  // Progress on standard error only where it is a terminal (script gives a pty).
  EXPECT_EQ(run.err.find("已算"), std::string::npos) << run.err;
  const std::string pty = "cd " + ShellQuote(work().string()) + " && LC_ALL= LANG=zh_CN.UTF-8 script -q -e -c " +
                          ShellQuote(ShellQuote(KESTROVA_CLI_PATH) + " jobs 名.csv >/dev/null") + " /dev/null >" +
                          ShellQuote((work() / "pty.txt").string()) + " 2>&1 </dev/null";
  ASSERT_EQ(std::system(pty.c_str()), 0);
  EXPECT_NE(ReadBytes(work() / "pty.txt").find("已算 3 / 3 个工件"), std::string::npos) << ReadBytes(work() / "pty.txt");

  // --sheets given a file; the list after --overview.
  const Outcome file = Run({"jobs", "名.csv", "--sheets", "名.csv"});
  EXPECT_EQ(file.status, 1);
  EXPECT_NE(file.err.find("是文件，不是文件夹"), std::string::npos) << file.err;
  const Outcome after = Run({"jobs", "--overview", "名.csv"}, "LC_ALL= LANG=zh_CN.UTF-8 ");
  EXPECT_EQ(after.status, 2);
  EXPECT_NE(after.err.find("请把工件清单写在 --overview 前面"), std::string::npos) << after.err;
  // An overview that cannot be written says so, not 调整卡.
  const Outcome overview = Run({"jobs", "名.csv", "--overview", "无此夹/总表.html"});
  EXPECT_EQ(overview.status, 1);
  EXPECT_NE(overview.err.find("无法写入调整总表"), std::string::npos) << overview.err;
}

// A field reads alike at every door: the option, the list's cell and the
// window's field take the same forms, within the same bounds, and refuse
// the rest with the same words.
TEST_F(CliSetupTest, EachFieldReadsAlikeAtEveryDoor) {
  struct Case {
    std::string option;  // without its dashes
    std::string column;
    std::string text;
    std::u16string SetupTexts::*field;
    std::string refused;  // empty: read
  };
  const std::vector<Case> cases = {
      {"module", "模数", "３", &SetupTexts::module, ""},
      {"module", "模数", "3 mm", &SetupTexts::module, ""},
      {"module", "模数", "2。5", &SetupTexts::module, ""},
      {"module", "模数", "1e308", &SetupTexts::module, "须为 0.05 到 100 之间的数"},
      {"face-width", "齿宽", "４０", &SetupTexts::face_width, ""},
      {"face-width", "齿宽", "40 mm", &SetupTexts::face_width, ""},
      {"face-width", "齿宽", "1e308", &SetupTexts::face_width, "须为大于 0、不超过 5000 的数"},
      {"face-width", "齿宽", "nan", &SetupTexts::face_width, "齿宽B“nan”"},
      {"hand", "旋向", "右旋", &SetupTexts::hand, ""},
      {"hand", "旋向", "R", &SetupTexts::hand, ""},
      {"hand", "旋向", "L", &SetupTexts::hand, ""},
      {"hand", "旋向", "中", &SetupTexts::hand, "工件旋向“中”须为“左”或“右”"},
      {"hob-hand", "滚刀旋向", "左旋", &SetupTexts::hob_hand, ""},
      {"feed-direction", "进给方向", "向上", &SetupTexts::feed_direction, ""},
      {"feed-direction", "进给方向", "up", &SetupTexts::feed_direction, "须为“向下”或“向上”"},
      {"grade", "精度等级", "1e-400", &SetupTexts::grade, "须为 0 到 12 的整数"},
      {"grade", "精度等级", "８", &SetupTexts::grade, ""},
      {"thickness-deviation", "齿厚偏差", "-0.08/-0.16", &SetupTexts::thickness_deviation, "像是 mm"},
      {"thickness-deviation", "齿厚偏差", "-0.08/-0.16 mm", &SetupTexts::thickness_deviation, ""},
      {"angle", "螺旋角", "-15", &SetupTexts::angle, "是左旋，与旋向“右”不符"},
      {"angle", "螺旋角", "-15°", &SetupTexts::angle, "是左旋，与旋向“右”不符"},
  };
  const auto cell = [](const std::string& text) {
    return text.find_first_of(",\"") == std::string::npos ? text : "\"" + text + "\"";
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.option + " " + c.text);
    // The other fields as the window starts, the hand 右 as it shows it.
    std::vector<std::pair<std::string, std::string>> fields = {
        {"teeth", "57"}, {"module", "3"}, {"angle", "15"}, {"hand", "右"}};
    std::vector<std::string> columns = {"齿数", "模数", "螺旋角", "旋向"};
    const auto same = std::find_if(fields.begin(), fields.end(), [&](const auto& f) { return f.first == c.option; });
    if (same == fields.end()) {
      fields.emplace_back(c.option, c.text);
      columns.push_back(c.column);
    } else {
      same->second = c.text;
    }
    std::vector<std::string> arguments = {"setup", "--json"};
    std::string header, row;
    for (std::size_t i = 0; i < fields.size(); ++i) {
      arguments.insert(arguments.end(), {"--" + fields[i].first, fields[i].second});
      header += (i == 0 ? "" : ",") + columns[i];
      row += (i == 0 ? "" : ",") + cell(fields[i].second);
    }
    const Outcome option = Run(arguments);
    WriteBytes(work() / "门.csv", header + "\n" + row + "\n");
    const Outcome list = Run({"jobs", "门.csv", "--json"});
    ASSERT_NE(list.out, "") << list.err;
    nlohmann::json job = nlohmann::json::parse(list.out)["jobs"][0];
    job.erase("line");
    job.erase("name");
    nlohmann::json alone = nlohmann::json::parse(option.out);
    alone.erase("sheet");
    EXPECT_EQ(job, alone);
    // The window's field: the same words, or the same set-up.
    SetupTexts texts = InitialSetupTexts();
    texts.machine_file = (work() / "机床.toml").u16string();
    texts.teeth = u"57";
    texts.module = u"3";
    texts.angle = u"15";
    texts.hand = u"右";
    texts.*c.field = FromUtf8(c.text);
    if (c.refused.empty()) {
      EXPECT_EQ(option.status, 0) << option.err;
      EXPECT_EQ(SetupDocument(SetupRun(texts))["gear"], alone["gear"]);
      EXPECT_EQ(SetupDocument(SetupRun(texts))["setups"], alone["setups"]);
    } else {
      EXPECT_EQ(option.status, 1);
      EXPECT_NE(alone["error"]["message"].get<std::string>().find(c.refused), std::string::npos) << alone;
      try {
        SetupRun(texts);
        ADD_FAILURE() << "the window read it";
      } catch (const RunFailure& failure) {
        EXPECT_EQ(ToUtf8(failure.message()), alone["error"]["message"].get<std::string>());
      }
    }
  }
}

TEST_F(CliSetupTest, UsageErrors) {
  struct Case {
    std::vector<std::string> arguments;
    std::string option;
  };
  const std::vector<Case> cases = {
      {{"setup"}, "--teeth"},
      {{"setup", "--teeth", "57", "--angle", "9\n"}, "--angle"},
      {{"setup", "--teeth", "57", "--bogus"}, "--bogus"},
  };
  for (const Case& c : cases) {
    const Outcome outcome = Run(c.arguments);
    EXPECT_EQ(outcome.status, 2) << c.option;
    EXPECT_NE(outcome.err.find(c.option), std::string::npos) << outcome.err;
  }
  const Outcome json = Run({"setup", "--json", "--teeth", "57", "--bogus", "x"});
  EXPECT_EQ(json.status, 2);
  EXPECT_EQ(nlohmann::json::parse(json.out)["error"]["kind"], "Usage");
  // K must be whole here.
  const Outcome starts = Run({"setup", "--teeth", "57", "--starts", "1.5"});
  EXPECT_EQ(starts.status, 1);
  EXPECT_NE(starts.err.find("滚刀头数K“1.5”须为 1 到 1000000 的整数"), std::string::npos) << starts.err;
}

}  // namespace
}  // namespace kestrova
