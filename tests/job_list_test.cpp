// The job list as the shop keeps it: CSV from Excel or WPS, in GBK or UTF-8.
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/job_list.h"
#include "app/jobs_run.h"
#include "app/run_document.h"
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

std::string Crlf(const std::string& text, const std::string& end = "\r\n") {
  std::string out;
  for (char c : text) out += c == '\n' ? end : std::string(1, c);
  return out;
}

// UTF-16 with its BOM, as Excel's "Unicode 文本" saves it.
std::string Utf16(const std::string& utf8, bool little) {
  std::string out = little ? "\xFF\xFE" : "\xFE\xFF";
  for (const char16_t c : U16(utf8)) {
    const char low = static_cast<char>(c & 0xFF);
    const char high = static_cast<char>(c >> 8);
    out += little ? std::string{low, high} : std::string{high, low};
  }
  return out;
}

// The same two jobs, saved every way a shop saves them.
TEST(JobList, EncodingsLayoutsAndColumnNames) {
  const std::string utf8 = "名称,齿数,模数,螺旋角,旋向\n" "A-1,113,3,0,右\n" "B-2,57,2.5,\"9°9'9\"\"\",左\n";
  const std::string tabs = "名称\t齿数\t模数\t螺旋角\t旋向\n" "A-1\t113\t3\t0\t右\n" "B-2\t57\t2.5\t9°9'9\"\t左\n";
  struct Case {
    std::string name;
    std::string bytes;
    int first_line = 2;
  };
  const std::vector<Case> cases = {
      {"CSV (逗号分隔): GBK, CR LF", Crlf(platform::EncodeText(U16(utf8), "GBK"))},
      {"CSV UTF-8: a BOM, CR LF", "\xEF\xBB\xBF" + Crlf(utf8)},
      {"UTF-8 without a BOM, LF, no end to the last line", utf8.substr(0, utf8.size() - 1)},
      {"Excel for Mac: CR alone", Crlf(utf8, "\r")},
      {"Unicode 文本: UTF-16 LE, tabs, CR LF", Utf16(Crlf(tabs), true)},
      {"UTF-16 BE, tabs", Utf16(tabs, false)},
      {"sep=; names the separator, a line Excel hides: the header is still row 1",
       "sep=;\r\n名称;齿数;模数;螺旋角;旋向\r\nA-1;113;3;0;右\r\nB-2;57;2.5;9°9'9\";左\r\n"},
      {"semicolons without sep=", "名称;齿数;模数;螺旋角;旋向\nA-1;113;3;0;右\nB-2;57;2,5;9°9'9\";左\n"},
      {"English names in another order and case", "Hand,ANGLE,Teeth,MODULE,name\n右,0,113,3,A-1\n左,9°9'9\",57,2.5,B-2\n"},
      {"units, symbols and the window's labels", "名称,齿数 z=,模数(mm),螺旋角 β,工件旋向：\nA-1,113,3,0,右\nB-2,57,2.5,9°9'9\",左\n"},
      {"法向模数 mn= and 齿宽（mm）", "名称,齿数,法向模数 mn=,螺旋角,旋向,齿宽（mm）\nA-1,113,3,0,右,\nB-2,57,2.5,9°9'9\",左,\n"},
      {"blanks around cells, an unknown column, a blank line, a trailing comma",
       "备注, teeth ,name,螺旋角, hand,模数\nx, 113 ,A-1,0,右,3,\n\n,57,B-2,\"9°9'9\"\"\",左,2.5\n", 2},
  };
  for (const Case& c : cases) {
    const JobList list = ParseJobList(c.bytes, u"清单.csv");
    ASSERT_EQ(list.rows.size(), 2u) << c.name;
    EXPECT_FALSE(list.rows[0].problem) << c.name << ": " << U8(list.rows[0].problem.value_or(u""));
    EXPECT_FALSE(list.rows[1].problem) << c.name << ": " << U8(list.rows[1].problem.value_or(u""));
    EXPECT_FALSE(list.present[static_cast<std::size_t>(JobColumn::Starts)]) << c.name;
    EXPECT_EQ(Cell(list.rows[0], JobColumn::Name), "A-1") << c.name;
    EXPECT_EQ(Cell(list.rows[0], JobColumn::Teeth), "113") << c.name;
    EXPECT_EQ(Cell(list.rows[0], JobColumn::Module), "3") << c.name;
    EXPECT_EQ(Cell(list.rows[1], JobColumn::Angle), "9°9'9\"") << c.name;
    EXPECT_EQ(Cell(list.rows[1], JobColumn::Hand), "左") << c.name;
    EXPECT_EQ(Cell(list.rows[1], JobColumn::Starts), "(none)") << c.name;
    EXPECT_EQ(list.rows[0].line, c.first_line) << c.name;
    EXPECT_EQ(list.rows[1].line, c.first_line + (c.name.starts_with("blanks") ? 2 : 1)) << c.name;
  }
}

// A quote opens a quoted cell only as the cell's first character, as in
// Excel: an inch mark or the seconds of an angle typed unquoted are text,
// and never join two jobs into one.
TEST(JobList, QuotesAsExcelReadsThem) {
  struct Case {
    std::string name;
    std::string bytes;
    std::vector<std::string> names;  // of the rows, in order
    std::vector<int> lines;
  };
  const std::vector<Case> cases = {
      {"inch marks in unquoted names",
       "名称,齿数,模数,螺旋角\n2\" 泵轴齿轮,40,3,0\nJX-202,57,3,0\n3\" 法兰齿轮,113,3,0\nJX-204,24,3,0\n",
       {"2\" 泵轴齿轮", "JX-202", "3\" 法兰齿轮", "JX-204"}, {2, 3, 4, 5}},
      {"angles with their marks, unquoted",
       "名称,齿数,模数,螺旋角\nA,40,3,9°9'9\"\nB,57,3,0\nC,113,3,15°30'20\"\nD,24,3,0\n",
       {"A", "B", "C", "D"}, {2, 3, 4, 5}},
      {"quoted cells: a comma, a doubled quote, a line break as Excel writes it (LF in a CR LF file)",
       "名称,齿数,模数,螺旋角\r\n\"A, 输出轴\",57,3,0\r\n\"第二\nthird line\",40,\"2\",0\r\n\"say \"\"x\"\"\",24,1,0\r\n",
       {"A, 输出轴", "第二\nthird line", "say \"x\""}, {2, 3, 4}},
      {"a quoted cell's CR LF reads as LF", "名称,齿数,模数,螺旋角\n\"a\r\nb\",57,3,0\n", {"a\nb"}, {2}},
      // A never-quote export writes the quotes a name has as they are:
      // Excel keeps what follows the closing quote in the cell.
      {"text after a closing quote stays in the cell, and no row is swallowed",
       "名称,齿数,模数,螺旋角\n\"A型\"齿轮,57,3,0\nB,40,3,0\n2\" 泵轴,24,3,0\nD,113,3,0\n",
       {"A型齿轮", "B", "2\" 泵轴", "D"}, {2, 3, 4, 5}},
      {"a doubled quote inside, and after the closing one",
       "名称,齿数,模数,螺旋角\n\"D\"\"型\",57,3,0\n\"E\" \"F\" ,40,3,0\n", {"D\"型", "E \"F\""}, {2, 3}},
  };
  for (const Case& c : cases) {
    const JobList list = ParseJobList(c.bytes, u"l.csv");
    ASSERT_EQ(list.rows.size(), c.names.size()) << c.name;
    for (std::size_t i = 0; i < c.names.size(); ++i) {
      EXPECT_EQ(Cell(list.rows[i], JobColumn::Name), c.names[i]) << c.name;
      EXPECT_EQ(list.rows[i].line, c.lines[i]) << c.name;
      EXPECT_FALSE(list.rows[i].problem) << c.name;
    }
  }
  const JobList angles = ParseJobList(cases[1].bytes, u"l.csv");
  EXPECT_EQ(Cell(angles.rows[2], JobColumn::Teeth), "113");
  EXPECT_EQ(Cell(angles.rows[2], JobColumn::Angle), "15°30'20\"");
}

TEST(JobColumnOfHeader, EveryLabelOfTheSetupWindowNamesItsColumn) {
  struct Case {
    std::u16string label;
    JobColumn column;
  };
  for (const Case& c : std::vector<Case>{{u"齿数 z=", JobColumn::Teeth},
                                         {u"法向模数 mn=", JobColumn::Module},
                                         {u"螺旋角 β=", JobColumn::Angle},
                                         {u"工件旋向：", JobColumn::Hand},
                                         {u"进给量 f=", JobColumn::Feed},
                                         {u"滚刀头数 K=", JobColumn::Starts},
                                         {u"滚刀导程角 λ=", JobColumn::LeadAngle},
                                         {u"齿宽 B(mm)=", JobColumn::FaceWidth},
                                         {u"滚刀旋向：", JobColumn::HobHand},
                                         {u"进给方向：", JobColumn::FeedDirection},
                                         {u" Hob_Lead_Angle ", JobColumn::LeadAngle},
                                         {u"齿宽【mm】", JobColumn::FaceWidth}}) {
    EXPECT_EQ(JobColumnOfHeader(c.label), c.column) << U8(c.label);
  }
  for (const std::u16string other : {u"备注", u"齿数2", u"", u"teethx", u"模"}) {
    EXPECT_FALSE(JobColumnOfHeader(other)) << U8(other);
  }
}

TEST(JobList, WhatIsNoJobList) {
  struct Case {
    std::string bytes;
    std::string message;
  };
  const std::vector<Case> cases = {
      {std::string("\x89PNG\r\n\x1a\n\0\0\0", 12), "不是 CSV 文本文件"},
      {"name,module,angle\nA,3,0\n", "工件清单缺少“齿数”一列"},
      {"名称,齿数,螺旋角\nA,57,0\n", "工件清单缺少“模数”一列"},
      {"名称,齿数,模数\nA,57,3\n", "工件清单缺少“螺旋角”一列（直齿填 0）"},
      {"齿数,teeth,模数,螺旋角\n1,2,3,0\n", "第 1 行“齿数”和“teeth”是同一列"},
      {"\n齿数,模数(mm),模数,螺旋角\n1,2,3,0\n", "第 2 行“模数(mm)”和“模数”是同一列"},
      {"name,teeth,module,angle\n\"A,57,3,0\n", "第 2 行的引号没有配对"},
      {"sep=,\nname,teeth,module,angle\nB,1,2,0\n\"A,57,3,0\n", "第 3 行（文件第 4 行）的引号没有配对"},
      {"", "里没有表头"},
      {"名称,齿数,模数,螺旋角\r\n\r\n,,,\r\n", "第 1 行的表头之下没有一行"},
      {"\xFF\xFE\x41", "不是完整的 UTF-16 文本"},
  };
  for (const Case& c : cases) {
    EXPECT_RUN_FAILURE(ParseJobList(c.bytes, u"l.csv"), FailureKind::BadJobList, c.message) << c.message;
  }
}

// A row's texts: its cells, the window's initial texts where the list has no
// column; an empty cell fails, but not in 名称, 导程角 or 齿宽.
TEST(JobList, RowsBecomeSetupTexts) {
  const JobList list = ParseJobList("名称,齿数,模数,螺旋角,导程角,齿宽\nA,57,3,15,,\nB,40,3,,3°,30\n", u"l.csv");
  const SetupTexts first = JobSetupTexts(list.rows[0], u"机床.toml", std::nullopt);
  EXPECT_EQ(first.teeth, u"57");
  EXPECT_EQ(first.angle, u"15");
  EXPECT_EQ(first.module, u"3");
  EXPECT_EQ(first.lead_angle, u"");
  EXPECT_EQ(first.face_width, u"");
  // The columns the list lacks take their defaults.
  EXPECT_EQ(first.starts, u"1");
  EXPECT_EQ(first.hand, u"");  // from the angle's sign
  EXPECT_EQ(first.hob_hand, u"右");
  EXPECT_EQ(first.feed, u"1");
  EXPECT_EQ(first.feed_direction, u"向下");
  EXPECT_RUN_FAILURE(JobSetupTexts(list.rows[1], u"机床.toml", std::nullopt), FailureKind::InvalidArgument,
                     "第 3 行（B，z = 40），列“螺旋角”（angle）为空");
  // A row short of cells, or with more text than the header has columns,
  // may have its cells shifted: it fails alone, among good ones.
  const JobList ragged = ParseJobList("齿数,模数,螺旋角\n57,3,15\n40,3\n24,1,0,\n30,3,0,7\n", u"l.csv");
  ASSERT_EQ(ragged.rows.size(), 4u);
  EXPECT_RUN_FAILURE(JobSetupTexts(ragged.rows[1], u"机床.toml", std::nullopt), FailureKind::BadJobList,
                     "第 3 行（z = 40）列数比表头少");
  EXPECT_EQ(JobSetupTexts(ragged.rows[2], u"机床.toml", std::nullopt).teeth, u"24");
  EXPECT_RUN_FAILURE(JobSetupTexts(ragged.rows[3], u"机床.toml", std::nullopt), FailureKind::BadJobList,
                     "第 5 行（z = 30）列数比表头多");
  // A quoted line break that makes a row of too few cells names both lines,
  // and the rows after it keep their own cells.
  const JobList broken = ParseJobList("名称,齿数,模数,螺旋角\n\"A\n\",57\nB,40,3,0\n", u"l.csv");
  ASSERT_EQ(broken.rows.size(), 2u);
  EXPECT_RUN_FAILURE(JobSetupTexts(broken.rows[0], u"机床.toml", std::nullopt), FailureKind::BadJobList,
                     "第 2 行（A ，z = 57）（文件第 2 到 3 行）列数比表头少");
  EXPECT_EQ(broken.rows[1].line, 3);
  EXPECT_EQ(JobSetupTexts(broken.rows[1], u"机床.toml", std::nullopt).teeth, u"40");
}

class JobsRunTest : public testing::SetupEnvironment {};

// Every job of the list, the methods counted, and the gears to buy: 113
// makes two jobs exact (113 and 226 = 2·113), then 107 and 109 one each, the
// smaller first on the tie.
TEST_F(JobsRunTest, EveryJobAndTheGearsWorthBuying) {
  const JobList list = ParseJobList(
      "名称,齿数,模数,螺旋角\nA,113,20,0\nB,226,20,0\nC,109,20,0\nD,107,20,0\nE,57,20,\"9°9'9\"\"\"\nF,abc,20,0\n",
      u"l.csv");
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

// A set-up whose rank 1 differential is far off is shown, but counts as
// failed: in the summary, the window's box and the reasons.
TEST_F(JobsRunTest, AnUnusableDifferentialCountsAsFailed) {
  const JobList list = ParseJobList("名称,齿数,模数,螺旋角,进给量\nA,997,20,0,0.4\nB,40,20,0,1\n", u"l.csv");
  const JobsResult run = JobsRun(list, ReadSetupMachine((work() / "机床.toml").u16string(), std::nullopt), 2);
  ASSERT_TRUE(run.jobs[0].result);
  EXPECT_TRUE(run.jobs[0].unusable);
  EXPECT_FALSE(run.jobs[1].unusable);
  EXPECT_EQ(run.summary.exact, 1);
  EXPECT_EQ(run.summary.differential, 0);
  EXPECT_EQ(run.summary.failed, 1);
  EXPECT_EQ(FailedText(run.summary.failed, run.summary.failed_why), "失败 1（差动挂轮误差过大 1）");
  ASSERT_TRUE(JobsWarning(run));
  EXPECT_EQ(U8(*JobsWarning(run)), "共 2 个工件，其中 1 个没有配出挂轮：原因见调整总表。");
}

TEST(LinesText, RunsOfConsecutiveLinesAreJoined) {
  struct Case {
    std::vector<int> lines;
    std::string text;
  };
  for (const Case& c : std::vector<Case>{{{}, ""},
                                         {{4}, "4"},
                                         {{4, 5, 6, 7, 8, 9, 12}, "4–9, 12"},
                                         {{2, 3}, "2–3"},
                                         {{1, 3, 5}, "1, 3, 5"},
                                         {{998, 999, 1000, 1001}, "998–1001"}}) {
    EXPECT_EQ(LinesText(c.lines), c.text);
  }
}

// The overview names the box and the defaults the list's missing columns
// took, puts the cautions before the table, repeats its heads on every
// printed page, and shows β, mn, the feed train and the direction.
TEST_F(JobsRunTest, TheOverviewSaysWhatTheOperatorNeeds) {
  const JobList list = ParseJobList("名称,齿数,模数,螺旋角,旋向\nA,113,3,0,右\nB,57,2.5,15,左\n", u"l.csv");
  const SetupMachine machine = ReadSetupMachine((work() / "机床.toml").u16string(), std::nullopt);
  const JobsResult run = JobsRun(list, machine, 2);
  EXPECT_EQ(U8(run.defaults), "头数 1，滚刀旋向 右，导程角 不给，齿宽 不给，进给量 1，进给方向 向下，压力角 20°，变位系数 0，精度等级 7，齿厚偏差 不给");
  Overview overview;
  overview.machine = machine.profile;
  overview.box = run.box;
  overview.defaults = run.defaults;
  for (const JobOutcome& job : run.jobs) overview.rows.push_back({job.line, job.name, job.teeth, &*job.result, {}});
  const std::string html = JobOverviewHtml(overview, {"2026-12-13 10:00:00", "1.0.0", {}});
  for (const std::string& part : std::vector<std::string>{"<thead>", "第 \" counter(page) \" 页 / 共 \" counter(pages) \" 页",
                                 "清单里没有的列按默认：头数 1", "挂轮库 " + U8(machine.library.u16string()),
                                 "差动分齿：见表前注意", "15 左", "2.5", "26/52，"}) {
    EXPECT_NE(html.find(part), std::string::npos) << part;
  }
  EXPECT_LT(html.find("切削中不得改变进给量"), html.find("<thead>")) << "the cautions come before the table";
}

}  // namespace
}  // namespace kestrova

namespace kestrova {
namespace {

// A cell as a spreadsheet writes it: always quoted, quoted where it must
// be, or never (a never-quote export writes the text as it is).
enum class Quoting { Always, Minimal, Never };

std::string CsvCell(const std::string& text, char separator, Quoting quoting) {
  const bool must = text.find_first_of(std::string("\"\r\n") + separator) != std::string::npos;
  if (quoting == Quoting::Never || (quoting == Quoting::Minimal && !must)) return text;
  std::string out = "\"";
  for (const char c : text) out += c == '"' ? std::string("\"\"") : std::string(1, c);
  return out + "\"";
}

// Random lists, saved every way, each job against a set-up of its own
// cells: no row takes another's data or vanishes, however alike the rows and
// whatever quotes, inch marks or line breaks their names hold.
TEST_F(JobsRunTest, EveryJobEqualsTheSetupOfItsOwnCells) {
  const std::u16string machine_file = (work() / "机床.toml").u16string();
  const SetupMachine machine = ReadSetupMachine(machine_file, std::nullopt);
  // Each column's values, the first of each the plainest.
  const std::vector<std::vector<std::string>> values = {
      {},  // 名称: below
      {"57", "40", "113", "97", "24"},
      {"3", "2.5", "2", "3 mm"},
      {"0", "15", "9°9'9\"", "20°30'"},
      {"1", "2"},
      {"右", "左", "右旋", "L"},
      {"右", "左"},
      {"", "3°5'"},
      {"", "40", "25"},
      {"1", "0.8"},
      {"向下", "向上"},
      {"20", "25", "14.5"},
      {"0", "0.3", "-0.2"},
      {"7", "6", "8"},
      {"", "-80/-160", "-50/-100"},
  };
  // Names as typed, and as a never-quote export's reader gets them back.
  struct Name {
    std::string typed;
    std::string never_read;  // empty: a never-quote export cannot hold it
  };
  const std::vector<Name> names = {
      {"JX-1", "JX-1"},         {"2\" 泵轴", "2\" 泵轴"},  {"\"A型\"齿轮", "A型齿轮"},
      {"D\"型", "D\"型"},        {"第一\n第二", ""},        {"A, 输出轴", ""},
      {"", ""},
  };
  std::random_device device;
  const unsigned seed = device();
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::mt19937 random(seed);
  const auto pick = [&](std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(random); };
  for (int list_number = 0; list_number < 12; ++list_number) {
    const char separator = std::string(",;\t")[pick(3)];
    const auto quoting = static_cast<Quoting>(pick(3));
    const std::string end = pick(2) == 0 ? "\r\n" : "\n";
    // Every column, in a random order.
    std::vector<std::size_t> order(kJobColumns);
    for (std::size_t c = 0; c < kJobColumns; ++c) order[c] = c;
    std::shuffle(order.begin(), order.end(), random);
    std::string bytes;
    for (std::size_t i = 0; i < order.size(); ++i) {
      bytes += (i == 0 ? "" : std::string(1, separator)) +
               std::string(JobColumnNames(static_cast<JobColumn>(order[i]))[pick(2)]);
    }
    bytes += end;
    // Rows: a first one at random, then each a copy of an earlier one with
    // one column changed, or a fresh one.
    std::vector<std::vector<std::string>> rows;
    std::vector<std::string> read_names;
    for (int r = 0; r < 8; ++r) {
      std::vector<std::string> row(kJobColumns);
      if (!rows.empty() && pick(3) != 0) {
        row = rows[pick(rows.size())];
        const std::size_t column = 1 + pick(kJobColumns - 1);
        row[column] = values[column][pick(values[column].size())];
      } else {
        for (std::size_t c = 1; c < kJobColumns; ++c) row[c] = values[c][pick(values[c].size())];
      }
      Name name = names[pick(names.size())];
      while (quoting == Quoting::Never && name.never_read.empty() && !name.typed.empty()) name = names[pick(names.size())];
      row[0] = name.typed;
      read_names.push_back(quoting == Quoting::Never ? name.never_read : name.typed);
      rows.push_back(row);
      for (std::size_t i = 0; i < order.size(); ++i) {
        bytes += (i == 0 ? "" : std::string(1, separator)) + CsvCell(row[order[i]], separator, quoting);
      }
      bytes += end;
    }
    const JobList list = ParseJobList(bytes, u"随机.csv");
    ASSERT_EQ(list.rows.size(), rows.size()) << bytes;
    const JobsResult run = JobsRun(list, machine, 2);
    for (std::size_t r = 0; r < rows.size(); ++r) {
      SCOPED_TRACE("row " + std::to_string(r + 2) + " of\n" + bytes);
      EXPECT_EQ(run.jobs[r].line, static_cast<int>(r) + 2);
      EXPECT_EQ(U8(run.jobs[r].name), read_names[r]);
      SetupTexts own = InitialSetupTexts();
      own.machine_file = machine_file;
      const std::vector<std::u16string SetupTexts::*> fields = {
          nullptr, &SetupTexts::teeth, &SetupTexts::module, &SetupTexts::angle, &SetupTexts::starts,
          &SetupTexts::hand, &SetupTexts::hob_hand, &SetupTexts::lead_angle, &SetupTexts::face_width,
          &SetupTexts::feed, &SetupTexts::feed_direction, &SetupTexts::pressure_angle, &SetupTexts::shift,
          &SetupTexts::grade, &SetupTexts::thickness_deviation};
      for (std::size_t c = 1; c < kJobColumns; ++c) own.*fields[c] = U16(rows[r][c]);
      nlohmann::json expected;
      try {
        expected = SetupDocument(SetupRun(own, machine, MethodChoice::Auto));
      } catch (const RunFailure& failure) {
        expected = FailureDocument(failure);
      }
      const JobOutcome& job = run.jobs[r];
      const nlohmann::json got = job.result ? SetupDocument(*job.result) : FailureDocument(*job.failure);
      EXPECT_EQ(got.dump(), expected.dump());
    }
  }
}

}  // namespace
}  // namespace kestrova
