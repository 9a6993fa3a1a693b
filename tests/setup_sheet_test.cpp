// The set-up sheet: its content, the drawings to scale, escaping, and
// writing it whole, never over another file.
#include <cmath>
#include <cstdlib>
#include <map>
#include <optional>
#include <sstream>
#include <vector>
#include <string>

#include <gtest/gtest.h>

#include "app/setup_run.h"
#include "app/window_description.h"
#include "base/utf.h"
#include "pages/setup_sheet.h"
#include "pages/train_drawing.h"
#include "setup_environment.h"
#include "test_files.h"
#include "test_text.h"

namespace kestrova {
namespace {

using testing::ReadBytes;
using testing::U16;
using testing::U8;
using testing::WriteBytes;

class SheetTest : public testing::SetupEnvironment {
 protected:
  static std::string Sheet(const SetupResult& result) { return SetupSheetHtml(result, {"2026-12-13 06:10:00", "9.9.9", {}}); }
};

// The value of the attribute `name` in the element `element`.
std::string Attribute(const std::string& element, const std::string& name) {
  const std::size_t start = element.find(" " + name + "=\"") + name.size() + 3;
  return element.substr(start, element.find('"', start) - start);
}

// The centres of the pitch circles of one drawing, by gear name.
std::map<std::string, std::pair<double, double>> PitchCentres(const std::string& svg) {
  std::map<std::string, std::pair<double, double>> centres;
  for (std::size_t at = svg.find("<circle"); at != std::string::npos; at = svg.find("<circle", at + 1)) {
    const std::string element = svg.substr(at, svg.find("/>", at) - at);
    if (element.find(" data-gear=") == std::string::npos) continue;
    centres[Attribute(element, "data-gear")] = {std::stod(Attribute(element, "cx")),
                                                std::stod(Attribute(element, "cy"))};
  }
  return centres;
}

TEST_F(SheetTest, TheShopExampleWithBothTrainsDrawnToScale) {
  const std::string html = Sheet(SetupRun(Texts()));
  for (const char* part : {"<!DOCTYPE html>", "<meta charset=\"utf-8\">", "@page { size: A4 portrait",
                           "滚齿机调整卡", "Y3150E", "齿数 z</th><td>57", "8/19（精确）", "20/25 × 30/57",
                           "20/95 × 34/100", "滚刀安装角：6°4&#39;9.00&quot;（同旋向，β − λ）", "编制：", "审核：",
                           "操作者：", "第二名、第三名", "2026-12-13 06:10:00", "Kestrova 9.9.9"}) {
    EXPECT_NE(html.find(part), std::string::npos) << part;
  }
  // Self-contained: no script and nothing fetched from outside.
  for (const char* outside : {"<script", " src=", "<link", "url(", "@import"}) {
    EXPECT_EQ(html.find(outside), std::string::npos) << outside;
  }
  // Two drawings, each well-formed XML with the centre distances of its gears.
  std::size_t at = 0;
  int drawings = 0;
  const std::array<std::array<double, 4>, 2> trains = {{{20, 25, 30, 57}, {20, 95, 34, 100}}};
  while ((at = html.find("<svg", at)) != std::string::npos) {
    const std::size_t end = html.find("</svg>", at) + 6;
    const std::string svg = html.substr(at, end - at);
    const std::filesystem::path file = work() / ("drawing" + std::to_string(drawings) + ".svg");
    WriteBytes(file, svg);
    EXPECT_EQ(std::system(("xmllint --noout '" + file.string() + "'").c_str()), 0) << svg;
    const auto centres = PitchCentres(svg);
    ASSERT_EQ(centres.size(), 4u) << svg;
    const auto& g = trains[static_cast<std::size_t>(drawings)];
    const std::string p = drawings == 0 ? "" : "2";
    auto distance = [&](const std::string& x, const std::string& y) {
      return std::hypot(centres.at(x + p).first - centres.at(y + p).first,
                        centres.at(x + p).second - centres.at(y + p).second);
    };
    EXPECT_NEAR(distance("a", "b"), 2 * (g[0] + g[1]) / 2, 0.002);  // gear_module 2
    EXPECT_NEAR(distance("c", "d"), 2 * (g[2] + g[3]) / 2, 0.002);
    EXPECT_NEAR(distance("b", "c"), 0, 1e-9);  // one stud
    ++drawings;
    at = end;
  }
  EXPECT_EQ(drawings, 2);
}

// The drawings' labels, each taken as a box 1 em wide per CJK character and
// 0.6 em per other character, from 0.8 em above its baseline to 0.2 em
// below: none overlaps another or leaves the viewBox, and the text stands
// the same size on paper in both drawings.
TEST_F(SheetTest, LabelsNeitherCollideNorLeaveTheDrawing) {
  struct Case {
    std::string teeth;
    std::optional<std::string> shaft_distance;
    bool smallest = false;  // a long machine name and job name, differential indexing: the drawings at their least
  };
  const std::vector<Case> cases = {
      {"57", std::nullopt}, {"97", "180"}, {"57", "150"}, {"24", std::nullopt}, {"113", std::nullopt, true}};
  for (const Case& c : cases) {
    std::string profile = ReadBytes(std::filesystem::path(KESTROVA_EXAMPLES) / "机床.toml");
    if (c.shaft_distance) profile += "shaft_distance = " + *c.shaft_distance + "\n";
    if (c.smallest) {
      std::string name;
      while (name.size() < 600) name += "第二车间靠窗的那台滚齿机";
      profile.replace(profile.find("\"Y3150E\""), 8, "\"" + name + "\"");
    }
    WriteBytes(work() / "机床.toml", profile);
    SetupTexts texts = Texts();
    texts.teeth = U16(c.teeth);
    if (c.smallest) texts.angle = u"0";
    std::string job;
    while (c.smallest && job.size() < 250) job += "JX-2026-减速机输出轴齿轮";
    const std::string html = SetupSheetHtml(SetupRun(texts), {"2026-12-13 06:10:00", "9.9.9", job});
    std::vector<double> paper_sizes;
    for (std::size_t at = html.find("<svg"); at != std::string::npos; at = html.find("<svg", at + 1)) {
      const std::string svg = html.substr(at, html.find("</svg>", at) - at);
      const std::string head = svg.substr(0, svg.find('>'));
      double view[4];
      std::istringstream(Attribute(head, "viewBox")) >> view[0] >> view[1] >> view[2] >> view[3];
      const double font = std::stod(Attribute(head, "font-size"));
      if (c.smallest) {
        EXPECT_LE(std::stod(Attribute(head, "height")), 28.1) << "not at the drawings' least height";
      }
      paper_sizes.push_back(font * std::stod(Attribute(head, "width")) / view[2]);
      struct Box {
        double left, top, right, bottom;
        std::string words;
      };
      std::vector<Box> boxes;
      for (std::size_t t = svg.find("<text"); t != std::string::npos; t = svg.find("<text", t + 1)) {
        const std::string element = svg.substr(t, svg.find("</text>", t) - t);
        const std::string words = element.substr(element.find('>') + 1);
        double ems = 0;
        for (const char16_t unit : U16(words)) ems += unit >= 0x2E80 ? 1.0 : 0.6;
        const double x = std::stod(Attribute(element, "x"));
        const double y = std::stod(Attribute(element, "y"));
        boxes.push_back({x, y - 0.8 * font, x + ems * font, y + 0.2 * font, words});
      }
      ASSERT_EQ(boxes.size(), 7u) << svg;  // three shafts, two centre distances, the clearance, the scale
      for (std::size_t i = 0; i < boxes.size(); ++i) {
        const Box& box = boxes[i];
        EXPECT_GE(box.left, view[0]) << c.teeth << " " << box.words;
        EXPECT_GE(box.top, view[1]) << c.teeth << " " << box.words;
        EXPECT_LE(box.right, view[0] + view[2]) << c.teeth << " " << box.words;
        EXPECT_LE(box.bottom, view[1] + view[3]) << c.teeth << " " << box.words;
        for (std::size_t j = i + 1; j < boxes.size(); ++j) {
          const Box& other = boxes[j];
          const bool apart = box.right <= other.left || other.right <= box.left || box.bottom <= other.top ||
                             other.bottom <= box.top;
          EXPECT_TRUE(apart) << c.teeth << ": “" << box.words << "” on “" << other.words << "”";
        }
      }
    }
    ASSERT_EQ(paper_sizes.size(), 2u);
    EXPECT_NEAR(paper_sizes[0], kLabelMm, 0.01) << c.teeth;
    EXPECT_NEAR(paper_sizes[1], kLabelMm, 0.01) << c.teeth;
  }
}

TEST_F(SheetTest, EveryTextFromAUserIsEscaped) {
  std::string profile = ReadBytes(work() / "机床.toml");
  profile.replace(profile.find("\"Y3150E\""), 8, "\"<script>alert(1)</script>\"");
  WriteBytes(work() / "<b>机床&.toml", profile);
  SetupTexts texts = Texts();
  texts.machine_file = (work() / "<b>机床&.toml").u16string();
  texts.angle = u"9°9'9\"";  // the marks ' and " are markup too
  const std::string html = Sheet(SetupRun(texts));
  EXPECT_EQ(html.find("<script"), std::string::npos);
  EXPECT_NE(html.find("&lt;script&gt;alert(1)&lt;/script&gt;"), std::string::npos);
  EXPECT_NE(html.find("&lt;b&gt;机床&amp;.toml"), std::string::npos);
  EXPECT_NE(html.find("9°9&#39;9&quot;"), std::string::npos);
  EXPECT_EQ(html.find("<b>机床"), std::string::npos);
  // A job list's 名称 heads the sheet, escaped; a sheet of no job has no such line.
  const std::string job = SetupSheetHtml(SetupRun(texts), {"2026-12-13 06:10:00", "9.9.9", "<i>A-1</i> 输出轴"});
  EXPECT_NE(job.find("<span class=\"job\">　名称：&lt;i&gt;A-1&lt;/i&gt; 输出轴</span>"), std::string::npos);
  EXPECT_EQ(job.find("<i>"), std::string::npos);
  EXPECT_EQ(html.find("class=\"job\""), std::string::npos);
}

TEST(TrainLayout, RightAngleOrTheShaftDistance) {
  const auto square = LayTrain({20, 25, 30, 57}, 2, std::nullopt);
  ASSERT_TRUE(square);
  EXPECT_EQ(square->input_to_stud, 45);
  EXPECT_EQ(square->stud_to_output, 87);
  EXPECT_EQ(square->clearance_mm, 45 - 32);  // c's tip radius 2·32/2
  // Where the machine's shaft distance is given, the stud sits where both meet it.
  const auto fixed = LayTrain({20, 25, 30, 57}, 2, 100);
  ASSERT_TRUE(fixed);
  EXPECT_NEAR(std::hypot(fixed->stud.x - fixed->input.x, fixed->stud.y - fixed->input.y), 45, 1e-9);
  EXPECT_NEAR(std::hypot(fixed->stud.x - fixed->output.x, fixed->stud.y - fixed->output.y), 87, 1e-9);
  EXPECT_NEAR(std::hypot(fixed->output.x - fixed->input.x, fixed->output.y - fixed->input.y), 100, 1e-9);
  EXPECT_FALSE(LayTrain({20, 25, 30, 57}, 2, 140));  // 45 + 87 < 140
  EXPECT_FALSE(LayTrain({20, 25, 30, 57}, 2, 30));   // 87 - 45 > 30
}

TEST_F(SheetTest, WrittenWholeAndNeverOverAnotherFile) {
  const SetupResult result = SetupRun(Texts());
  const auto now = std::chrono::system_clock::now();
  // By default beside the report, named by z and the time; the same second twice gets -2.
  const std::filesystem::path first = WriteSetupSheet(result, std::nullopt, now);
  const std::filesystem::path second = WriteSetupSheet(result, std::nullopt, now);
  EXPECT_EQ(first.parent_path(), drive());
  EXPECT_TRUE(U8(first.filename().u16string()).starts_with("调整卡-57齿-")) << first;
  EXPECT_TRUE(U8(second.filename().u16string()).ends_with("-2.html")) << second;
  EXPECT_EQ(ReadBytes(first), ReadBytes(second));
  // A named file that exists is left as it was.
  WriteBytes(work() / "mine.html", "mine");
  EXPECT_RUN_FAILURE(WriteSetupSheet(result, (work() / "mine.html").u16string(), now),
                     FailureKind::SheetNotWritten, "文件已存在");
  EXPECT_EQ(ReadBytes(work() / "mine.html"), "mine");
  EXPECT_RUN_FAILURE(WriteSetupSheet(result, (work() / "nowhere" / "x.html").u16string(), now),
                     FailureKind::SheetNotWritten, "找不到文件夹");
  const std::filesystem::path named = WriteSetupSheet(result, (work() / "卡.html").u16string(), now);
  EXPECT_EQ(ReadBytes(named), ReadBytes(first));
  // No temporary file is left anywhere.
  for (const auto& folder : {work(), drive()}) {
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
      EXPECT_EQ(entry.path().filename().string().find(".tmp-"), std::string::npos) << entry.path();
    }
  }
}

}  // namespace
}  // namespace kestrova
