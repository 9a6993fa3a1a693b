// The job list as the shop keeps it: CSV from Excel or WPS, in GBK or UTF-8.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/job_list.h"
#include "app/jobs_run.h"
#include "app/window_description.h"
#include "pages/job_overview.h"
#include "base/utf.h"
#include "platform/text_encoding.h"
#include "setup_environment.h"
#include "test_text.h"

namespace kestrova {
namespace {

using testing::U16;
using testing::U8;

std::string Cell(const JobRow& row, JobColumn column) {
  const auto& cell = row.cells[static_cast<std::size_t>(column)];
  return cell ? U8(*cell) : "(none)";
}

// The same two jobs, saved every way a shop saves them.
TEST(JobList, EncodingsLayoutsAndColumnNames) {
  const std::string utf8 = "名称,齿数,螺旋角,旋向\n" "A-1,113,0,右\n" "B-2,57,\"9°9'9\"\"\",左\n";
  auto crlf = [](std::string text) {
    std::string out;
    for (char c : text) out += c == '\n' ? std::string("\r\n") : std::string(1, c);
    return out;
  };
  struct Case {
    std::string name;
    std::string bytes;
  };
  const std::vector<Case> cases = {
      {"CSV (逗号分隔): GBK, CR LF", crlf(platform::EncodeText(U16(utf8), "GBK"))},
      {"CSV UTF-8: a BOM, CR LF", "\xEF\xBB\xBF" + crlf(utf8)},
      {"UTF-8, LF, no end to the last line", utf8.substr(0, utf8.size() - 1)},
      {"English names in another order", "hand,angle,teeth,name\n右,0,113,A-1\n左,\"9°9'9\"\"\",57,B-2\n"},
      {"mixed names, blanks around cells, an unknown column and a blank line",
       "备注, teeth ,name,螺旋角, hand\nx, 113 ,A-1,0,右\n\n,57,B-2,\"9°9'9\"\"\",左\n"},
  };
  for (const Case& c : cases) {
    const JobList list = ParseJobList(c.bytes, u"清单.csv");
    ASSERT_EQ(list.rows.size(), 2u) << c.name;
    EXPECT_TRUE(list.present[static_cast<std::size_t>(JobColumn::Teeth)]) << c.name;
    EXPECT_FALSE(list.present[static_cast<std::size_t>(JobColumn::Module)]) << c.name;
    EXPECT_EQ(Cell(list.rows[0], JobColumn::Name), "A-1") << c.name;
    EXPECT_EQ(Cell(list.rows[0], JobColumn::Teeth), "113") << c.name;
    EXPECT_EQ(Cell(list.rows[1], JobColumn::Angle), "9°9'9\"") << c.name;
    EXPECT_EQ(Cell(list.rows[1], JobColumn::Hand), "左") << c.name;
    EXPECT_EQ(Cell(list.rows[1], JobColumn::Module), "(none)") << c.name;
    EXPECT_EQ(list.rows[0].line, 2) << c.name;
  }
}

// Quoted cells hold commas, quotes and line breaks; a row's line is where it starts.
TEST(JobList, QuotedCells) {
  const JobList list = ParseJobList(
      "name,teeth,module\n\"A, 输出轴\",57,3\n\"第二\nthird line\",40,\"2\"\n\"say \"\"x\"\"\",24,1\n", u"l.csv");
  ASSERT_EQ(list.rows.size(), 3u);
  EXPECT_EQ(Cell(list.rows[0], JobColumn::Name), "A, 输出轴");
  EXPECT_EQ(Cell(list.rows[1], JobColumn::Name), "第二\nthird line");
  EXPECT_EQ(Cell(list.rows[1], JobColumn::Module), "2");
  EXPECT_EQ(list.rows[1].line, 3);
  EXPECT_EQ(list.rows[2].line, 5);
  EXPECT_EQ(Cell(list.rows[2], JobColumn::Name), "say \"x\"");
}

TEST(JobList, WhatIsNoJobList) {
  struct Case {
    std::string bytes;
    std::string message;
  };
  const std::vector<Case> cases = {
      {std::string("\x89PNG\r\n\x1a\n\0\0\0", 12), "不是 CSV 文本文件"},
      {"name,module\nA,3\n", "没有“齿数”（teeth）这一列"},
      {"齿数,teeth\n1,2\n", "是同一列"},
      {"齿数,齿数\n1,2\n", "有两列同名"},
      {"name,teeth\n\"A,57\n", "的引号没有配对"},
      {"", "第 1 行不是列名"},
      {"名称,齿数\r\n\r\n,\r\n", "里没有工件"},
  };
  for (const Case& c : cases) {
    EXPECT_RUN_FAILURE(ParseJobList(c.bytes, u"l.csv"), FailureKind::BadJobList, c.message) << c.message;
  }
}

// A row's texts: its cells, the window's initial texts where the list has no
// column; an empty cell fails, but not in 名称, 导程角 or 齿宽.
TEST(JobList, RowsBecomeSetupTexts) {
  const JobList list = ParseJobList("齿数,螺旋角,导程角,齿宽\n57,15,,\n40,,3°,30\n", u"l.csv");
  const SetupTexts first = JobSetupTexts(list.rows[0], u"机床.toml", std::nullopt);
  EXPECT_EQ(first.teeth, u"57");
  EXPECT_EQ(first.angle, u"15");
  EXPECT_EQ(first.module, InitialSetupTexts().module);
  EXPECT_EQ(first.lead_angle, u"");
  EXPECT_EQ(first.face_width, u"");
  EXPECT_RUN_FAILURE(JobSetupTexts(list.rows[1], u"机床.toml", std::nullopt), FailureKind::InvalidArgument,
                     "第 3 行，列“螺旋角”（angle）为空");
  // A row with too few cells fails alone, among good ones.
  const JobList ragged = ParseJobList("齿数,螺旋角\n57,15\n40\n24,0\n", u"l.csv");
  ASSERT_EQ(ragged.rows.size(), 3u);
  EXPECT_RUN_FAILURE(JobSetupTexts(ragged.rows[1], u"机床.toml", std::nullopt), FailureKind::BadJobList,
                     "第 3 行列数比第 1 行少");
  EXPECT_EQ(JobSetupTexts(ragged.rows[2], u"机床.toml", std::nullopt).teeth, u"24");
}

class JobsRunTest : public testing::SetupEnvironment {};

// Every job of the list, the methods counted, and the gears to buy: 113
// makes two jobs exact (113 and 226 = 2·113), then 107 and 109 one each, the
// smaller first on the tie.
TEST_F(JobsRunTest, EveryJobAndTheGearsWorthBuying) {
  const JobList list = ParseJobList(
      "名称,齿数,螺旋角\nA,113,0\nB,226,0\nC,109,0\nD,107,0\nE,57,\"9°9'9\"\"\"\nF,abc,0\n", u"l.csv");
  const std::u16string machine = (work() / "机床.toml").u16string();
  const JobsResult run = JobsRun(list, ReadSetupMachine(machine, std::nullopt), 2);
  ASSERT_EQ(run.jobs.size(), 6u);
  for (std::size_t i = 0; i < run.jobs.size(); ++i) EXPECT_EQ(run.jobs[i].line, static_cast<int>(i) + 2);
  ASSERT_TRUE(run.jobs[4].result) << U8(run.jobs[4].failure->message());
  EXPECT_EQ(run.jobs[4].result->method, SetupMethod::Exact);
  ASSERT_TRUE(run.jobs[0].result);
  EXPECT_EQ(run.jobs[0].result->method, SetupMethod::Differential);
  ASSERT_TRUE(run.jobs[5].failure);
  EXPECT_EQ(run.jobs[5].failure->kind(), FailureKind::InvalidToothCount);
  EXPECT_FALSE(run.jobs[5].exact_problem);  // a bad cell is no job for a gear
  EXPECT_EQ(run.summary.exact, 1);
  EXPECT_EQ(run.summary.differential, 4);
  EXPECT_EQ(run.summary.failed, 1);
  EXPECT_EQ(FailedText(run.summary.failed, run.summary.failed_why), "失败 1（齿数无效 1）");
  EXPECT_EQ(FailedText(0, {}), "失败 0");
  ASSERT_EQ(run.summary.gears_to_buy.size(), 3u);
  EXPECT_EQ(run.summary.gears_to_buy[0].teeth, 113);
  EXPECT_EQ(run.summary.gears_to_buy[0].lines, (std::vector<int>{2, 3}));
  EXPECT_EQ(run.summary.gears_to_buy[1].teeth, 107);
  EXPECT_EQ(run.summary.gears_to_buy[1].lines, (std::vector<int>{5}));
  EXPECT_EQ(run.summary.gears_to_buy[2].teeth, 109);
  // The same set-up as a run of its own.
  SetupTexts texts = Texts();
  texts.teeth = u"113";
  texts.angle = u"0";
  texts.lead_angle.clear();
  texts.face_width.clear();
  const SetupResult alone = SetupRun(texts);
  EXPECT_EQ(run.jobs[0].result->setups[0].index.train.gears, alone.setups[0].index.train.gears);
  EXPECT_EQ(run.jobs[0].result->setups[0].indexing->delta, alone.setups[0].indexing->delta);
}

}  // namespace
}  // namespace kestrova
