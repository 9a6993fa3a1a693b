/*
 * Holds the program's windows as constant tables: each WindowDescription is a span over a
 * constexpr array of ControlDescription in tab order, and the accessors hand out references to
 * these static objects. FindControl and FieldControlName search those arrays in order.
 * SetupTextsFrom, CheckTextsFrom and JobsTextsFrom turn a callback from control name to text into
 * a run's texts by mapping each Field to the name of the control that holds it. InitialSetupTexts
 * and InitialFieldTexts feed the same lookups from the tables' own initial texts. The rest are
 * helpers a window needs: paste filtering, the folder 浏览… starts in, and twips to pixels.
 */
#include "app/window_description.h"

#include "app/check_run.h"
#include "app/jobs_run.h"
#include "app/setup_run.h"

#include <cmath>
#include <filesystem>

#include "platform/file.h"

namespace kestrova {

namespace {

// Form6's window font and the size of every label and field on it; only Command4 names its own
// size, 18.
constexpr double kFieldPoints = 15.75;

// Array order is tab order, with Command4 at tab index 0. Each field carries its Field, while
// labels keep Field::None. TextOf dereferences lookups for "Text1" to "Text5", so renaming one of
// those controls breaks InitialFieldTexts.
constexpr std::array kControls = {
    ControlDescription{"Command4", ControlKind::Button, u"a2/b2*c2/d2=±9*sin(β)/mn/K", 1845, 1470, 6030,
                       645, 18, 0},
    ControlDescription{"Label1", ControlKind::Label, u"文件名：", 150, 120, 1410, 450, kFieldPoints, 1},
    ControlDescription{"Text1", ControlKind::TextField, u"挂轮库.txt", 1290, 105, 2340, 435, kFieldPoints, 2,
                       Field::Library},
    ControlDescription{"Label2", ControlKind::Label, u"常数=", 3735, 120, 930, 450, kFieldPoints, 3},
    ControlDescription{"Text2", ControlKind::TextField, u"9", 4590, 90, 795, 435, kFieldPoints, 4, Field::Constant},
    ControlDescription{"Label3", ControlKind::Label, u"工件螺旋角β=", 5610, 120, 2145, 375, kFieldPoints, 5},
    ControlDescription{"Text3", ControlKind::TextField, u"9°9'9\"", 7710, 90, 2235, 435, kFieldPoints, 6,
                       Field::Angle},
    ControlDescription{"Label4", ControlKind::Label, u"工件法向模数mn=", 150, 825, 2460, 420, kFieldPoints, 7},
    ControlDescription{"Text4", ControlKind::TextField, u"20 mm", 2565, 795, 1395, 435, kFieldPoints, 8,
                       Field::Module},
    ControlDescription{"Label5", ControlKind::Label, u"滚刀头数K=", 4470, 840, 1680, 465, kFieldPoints, 9},
    ControlDescription{"Text5", ControlKind::TextField, u"1", 6105, 795, 765, 435, kFieldPoints, 10, Field::Starts},
    ControlDescription{"Label6", ControlKind::Label, u"运行耗时比较长，要耐心等待。", 2640, 2370, 4740,
                       465, kFieldPoints, 11},
};

// The client area is 10290 × 2895 twips, which is 686 pixels wide at 96 dpi.
constexpr WindowDescription kForm6{"Form6", u"Kestrova", 10290, 2895, u"宋体", kFieldPoints, kControls};

// 机床调整: two columns of captions and fields, 12-point Song, the button
// below. Rows are 540 twips apart.
constexpr double kSetupPoints = 12;
// Row n's field stands at kTop + n * kRow, and its label 30 twips lower. For example, row 3 (β)
// has its field at 150 + 1620 = 1770 and its label at 1800.
constexpr int kRow = 540;
constexpr int kTop = 150;
// The machine's row, the first of 机床调整 and of 调整总表.
constexpr ControlDescription kMachineLabel{"Label1", ControlKind::Label, u"机床文件：", 150, kTop + 30, 1600, 360,
                                           kSetupPoints, 0};
// Shared by 机床调整 and 调整总表, so both windows name their machine field "Text1" with tab index 1.
constexpr ControlDescription kMachineField{"Text1", ControlKind::TextField, u"机床.toml", 1800, kTop, 3700, 375,
                                           kSetupPoints, 1, Field::Machine};
// Carries Field::Machine like Text1, but FieldControlName skips Browse controls, so the machine's
// text is always read from Text1. Its `choices` is the dialog's filter: a description, then a
// pattern.
constexpr ControlDescription kMachineBrowse{"Command2", ControlKind::Browse, u"浏览…", 5600, kTop - 15, 1300, 405,
                                            kSetupPoints, 2, Field::Machine, u"机床文件 (*.toml)|*.toml"};
// The tab order reads down the first column, then down the second.
constexpr int kSecond = 3700;  // the second column's captions
// Tab indices run 0 to 45 in array order. The first column is rows 1–7, then the second column's
// rows 1–7, with captions at kSecond and fields mostly at 5700. The check fields follow from row
// 8, then the two buttons on row 12. The fields for z, λ, B, the thickness deviation and every
// check field start empty.
constexpr std::array kSetupControls = {
    kMachineLabel, kMachineField, kMachineBrowse,
    ControlDescription{"Label2", ControlKind::Label, u"齿数 z=", 150, kTop + kRow + 30, 1600, 360, kSetupPoints, 3},
    ControlDescription{"Text2", ControlKind::TextField, u"", 1800, kTop + kRow, 1200, 375, kSetupPoints, 4,
                       Field::Teeth},
    ControlDescription{"Label3", ControlKind::Label, u"法向模数 mn=", 150, kTop + 2 * kRow + 30, 1600, 360,
                       kSetupPoints, 5},
    ControlDescription{"Text3", ControlKind::TextField, u"20 mm", 1800, kTop + 2 * kRow, 1200, 375, kSetupPoints, 6,
                       Field::Module},
    ControlDescription{"Label4", ControlKind::Label, u"螺旋角 β=", 150, kTop + 3 * kRow + 30, 1600, 360,
                       kSetupPoints, 7},
    ControlDescription{"Text4", ControlKind::TextField, u"9°9'9\"", 1800, kTop + 3 * kRow, 1800, 375,
                       kSetupPoints, 8, Field::Angle},
    ControlDescription{"Label5", ControlKind::Label, u"工件旋向：", 150, kTop + 4 * kRow + 30, 1600, 360,
                       kSetupPoints, 9},
    ControlDescription{"Combo1", ControlKind::Choice, u"右", 1800, kTop + 4 * kRow, 900, 1200, kSetupPoints, 10,
                       Field::Hand, u"左|右"},
    ControlDescription{"Label10", ControlKind::Label, u"进给量 f=", 150, kTop + 5 * kRow + 30, 1600, 360,
                       kSetupPoints, 11},
    ControlDescription{"Text8", ControlKind::TextField, u"1", 1800, kTop + 5 * kRow, 1200, 375, kSetupPoints, 12,
                       Field::Feed},
    ControlDescription{"Label12", ControlKind::Label, u"压力角 αn=", 150, kTop + 6 * kRow + 30, 1600, 360,
                       kSetupPoints, 13},
    ControlDescription{"Text9", ControlKind::TextField, u"20°", 1800, kTop + 6 * kRow, 1200, 375, kSetupPoints, 14,
                       Field::PressureAngle},
    ControlDescription{"Label13", ControlKind::Label, u"变位系数 x=", 150, kTop + 7 * kRow + 30, 1600, 360,
                       kSetupPoints, 15},
    ControlDescription{"Text10", ControlKind::TextField, u"0", 1800, kTop + 7 * kRow, 1200, 375, kSetupPoints, 16,
                       Field::Shift},
    ControlDescription{"Label7", ControlKind::Label, u"滚刀头数 K=", kSecond, kTop + kRow + 30, 1950, 360,
                       kSetupPoints, 17},
    ControlDescription{"Text5", ControlKind::TextField, u"1", 5700, kTop + kRow, 900, 375, kSetupPoints, 18,
                       Field::Starts},
    ControlDescription{"Label8", ControlKind::Label, u"滚刀导程角 λ=", kSecond, kTop + 2 * kRow + 30, 1950, 360,
                       kSetupPoints, 19},
    ControlDescription{"Text6", ControlKind::TextField, u"", 5700, kTop + 2 * kRow, 1400, 375, kSetupPoints, 20,
                       Field::LeadAngle},
    ControlDescription{"Label9", ControlKind::Label, u"齿宽 B(mm)=", kSecond, kTop + 3 * kRow + 30, 1950, 360,
                       kSetupPoints, 21},
    ControlDescription{"Text7", ControlKind::TextField, u"", 5700, kTop + 3 * kRow, 1400, 375, kSetupPoints, 22,
                       Field::FaceWidth},
    ControlDescription{"Label6", ControlKind::Label, u"滚刀旋向：", kSecond, kTop + 4 * kRow + 30, 1950, 360,
                       kSetupPoints, 23},
    ControlDescription{"Combo2", ControlKind::Choice, u"右", 5700, kTop + 4 * kRow, 900, 1200, kSetupPoints, 24,
                       Field::HobHand, u"左|右"},
    ControlDescription{"Label11", ControlKind::Label, u"进给方向：", kSecond, kTop + 5 * kRow + 30, 1950, 360,
                       kSetupPoints, 25},
    ControlDescription{"Combo3", ControlKind::Choice, u"向下", 5700, kTop + 5 * kRow, 1100, 1200, kSetupPoints, 26,
                       Field::FeedDirection, u"向下|向上"},
    ControlDescription{"Label14", ControlKind::Label, u"精度等级：", kSecond, kTop + 6 * kRow + 30, 1950, 360,
                       kSetupPoints, 27},
    ControlDescription{"Text11", ControlKind::TextField, u"7", 5700, kTop + 6 * kRow, 900, 375, kSetupPoints, 28,
                       Field::Grade},
    ControlDescription{"Label15", ControlKind::Label, u"齿厚偏差(µm)=", kSecond, kTop + 7 * kRow + 30, 1950, 360,
                       kSetupPoints, 29},
    ControlDescription{"Text12", ControlKind::TextField, u"", 5700, kTop + 7 * kRow, 1400, 375, kSetupPoints, 30,
                       Field::ThicknessDeviation},
    // The check: the trains as the sheet's 挂法 prints them.
    ControlDescription{"Label16", ControlKind::Label, u"验算已挂好的挂轮（按调整卡的挂法填）：", 150,
                       kTop + 8 * kRow + 60, 6800, 360, kSetupPoints, 31},
    ControlDescription{"Label17", ControlKind::Label, u"分齿挂轮：", 150, kTop + 9 * kRow + 30, 1600, 360,
                       kSetupPoints, 32},
    ControlDescription{"Text13", ControlKind::TextField, u"", 1800, kTop + 9 * kRow, 1800, 375, kSetupPoints, 33,
                       Field::IndexTrain},
    ControlDescription{"Label18", ControlKind::Label, u"e/f：", 150, kTop + 10 * kRow + 30, 1600, 360,
                       kSetupPoints, 34},
    ControlDescription{"Text14", ControlKind::TextField, u"", 1800, kTop + 10 * kRow, 1200, 375, kSetupPoints, 35,
                       Field::EfPair},
    ControlDescription{"Label19", ControlKind::Label, u"进给挂轮：", 150, kTop + 11 * kRow + 30, 1600, 360,
                       kSetupPoints, 36},
    ControlDescription{"Text15", ControlKind::TextField, u"", 1800, kTop + 11 * kRow, 1200, 375, kSetupPoints, 37,
                       Field::FeedGears},
    ControlDescription{"Label20", ControlKind::Label, u"差动挂轮：", kSecond, kTop + 9 * kRow + 30, 1350, 360,
                       kSetupPoints, 38},
    ControlDescription{"Text16", ControlKind::TextField, u"", 5100, kTop + 9 * kRow, 2000, 375, kSetupPoints, 39,
                       Field::DifferentialTrain},
    ControlDescription{"Label21", ControlKind::Label, u"附加转动：", kSecond, kTop + 10 * kRow + 30, 1950, 360,
                       kSetupPoints, 40},
    ControlDescription{"Combo4", ControlKind::Choice, u"同向", 5700, kTop + 10 * kRow, 1100, 1200, kSetupPoints, 41,
                       Field::Direction, u"同向|反向"},
    ControlDescription{"Label22", ControlKind::Label, u"进给箱：", kSecond, kTop + 11 * kRow + 30, 1950, 360,
                       kSetupPoints, 42},
    ControlDescription{"Text17", ControlKind::TextField, u"", 5700, kTop + 11 * kRow, 1400, 375, kSetupPoints, 43,
                       Field::FeedBox},
    ControlDescription{"Command1", ControlKind::Button, u"生成调整卡", 900, kTop + 12 * kRow + 120, 2700, 570, 14,
                       44},
    ControlDescription{"Command3", ControlKind::SecondButton, u"验算", 3900, kTop + 12 * kRow + 120, 2400, 570,
                       14, 45},
};

// The client height is 150 + 13 × 540 + 330 = 7500 twips. The buttons sit at 150 + 6480 + 120 =
// 6750 and are 570 tall, so they end 180 twips above the bottom.
constexpr WindowDescription kSetupWindow{"SetupWindow", u"机床调整", 7200, kTop + 13 * kRow + 330, u"宋体",
                                         kSetupPoints, kSetupControls};

// 调整总表: the machine and the job list, each with its 浏览…, and the
// button below; laid out as 机床调整's first rows.
constexpr std::array kJobsControls = {
    kMachineLabel, kMachineField, kMachineBrowse,
    ControlDescription{"Label2", ControlKind::Label, u"工件清单：", 150, kTop + kRow + 30, 1600, 360, kSetupPoints, 3},
    ControlDescription{"Text2", ControlKind::TextField, u"工件清单.csv", 1800, kTop + kRow, 3700, 375, kSetupPoints,
                       4, Field::JobList},
    ControlDescription{"Command3", ControlKind::Browse, u"浏览…", 5600, kTop + kRow - 15, 1300, 405, kSetupPoints, 5,
                       Field::JobList, u"工件清单 (*.csv)|*.csv"},
    ControlDescription{"Command1", ControlKind::Button, u"生成总表", 2400, kTop + 2 * kRow + 120, 2700, 570, 14, 6},
    ControlDescription{"Progress1", ControlKind::Progress, u"", 150, kTop + 3 * kRow + 150, 5350, 300, kSetupPoints,
                       7},
    ControlDescription{"Command4", ControlKind::Cancel, u"取消", 5600, kTop + 3 * kRow + 90, 1300, 405,
                       kSetupPoints, 8},
};

// The height is 150 + 4 × 540 + 250 = 2560 twips. The progress bar spans 1920 to 2220, below the
// button row, which ends at 1980.
constexpr WindowDescription kJobsWindow{"JobsWindow", u"调整总表", 7200, kTop + 4 * kRow + 250, u"宋体",
                                        kSetupPoints, kJobsControls};

// Reads Form6's initial text for `name`. It assumes the control exists, because a null FindControl
// result is dereferenced.
std::u16string TextOf(std::string_view name) { return std::u16string(FindControl(name)->text); }

}  // namespace

// Each accessor returns a reference to a namespace-scope constexpr object, which stays valid for
// the whole program.
const WindowDescription& Form6Description() { return kForm6; }

const WindowDescription& SetupWindowDescription() { return kSetupWindow; }

const WindowDescription& JobsWindowDescription() { return kJobsWindow; }

JobsTexts JobsTextsFrom(const std::function<std::u16string(std::string_view name)>& text_of) {
  // Braced in member order: the machine file's text first, then the job list's.
  return {text_of(FieldControlName(kJobsWindow, Field::Machine)), text_of(FieldControlName(kJobsWindow, Field::JobList))};
}

// A linear scan that returns the first control whose name matches. The names within each of the
// three arrays are distinct.
const ControlDescription* FindControl(const WindowDescription& window, std::string_view name) {
  for (const ControlDescription& control : window.controls) {
    if (control.name == name) return &control;
  }
  return nullptr;
}

const ControlDescription* FindControl(std::string_view name) { return FindControl(kForm6, name); }

// Field::None returns early; otherwise the first label, which carries None, would be returned as
// its holder.
std::string_view FieldControlName(const WindowDescription& window, Field field) {
  if (field == Field::None) return {};
  for (const ControlDescription& control : window.controls) {
    // Browse buttons share their text field's Field, so they are passed over. A field no control
    // holds, such as Field::Library in 机床调整, yields an empty name.
    if (control.field == field && control.kind != ControlKind::Browse) return control.name;
  }
  return {};
}

// Splits at each '|'. An empty input gives no texts, "|右" gives {"", "右"}, and a trailing bar adds
// no empty text. The views point into `choices`' storage.
std::vector<std::u16string_view> ChoiceTexts(std::u16string_view choices) {
  std::vector<std::u16string_view> texts;
  while (!choices.empty()) {
    const std::size_t bar = choices.find(u'|');
    texts.push_back(choices.substr(0, bar));
    choices = bar == std::u16string_view::npos ? std::u16string_view{} : choices.substr(bar + 1);
  }
  return texts;
}

// Only the fields 机床调整 shows are read. Library stays nullopt, and the addendum, root clearance,
// standard, span and ball keep SetupTexts' defaults.
SetupTexts SetupTextsFrom(const std::function<std::u16string(std::string_view name)>& text_of) {
  SetupTexts texts;
  auto take = [&](Field field, std::u16string& into) { into = text_of(FieldControlName(kSetupWindow, field)); };
  take(Field::Machine, texts.machine_file);
  take(Field::Teeth, texts.teeth);
  take(Field::Module, texts.module);
  take(Field::Angle, texts.angle);
  take(Field::Hand, texts.hand);
  take(Field::HobHand, texts.hob_hand);
  take(Field::Starts, texts.starts);
  take(Field::LeadAngle, texts.lead_angle);
  take(Field::FaceWidth, texts.face_width);
  take(Field::Feed, texts.feed);
  take(Field::FeedDirection, texts.feed_direction);
  take(Field::PressureAngle, texts.pressure_angle);
  take(Field::Shift, texts.shift);
  take(Field::Grade, texts.grade);
  take(Field::ThicknessDeviation, texts.thickness_deviation);
  return texts;
}

// Reads the six check fields from 机床调整 through the same name lookup as SetupTextsFrom.
CheckTexts CheckTextsFrom(const std::function<std::u16string(std::string_view name)>& text_of) {
  CheckTexts texts;
  auto take = [&](Field field, std::u16string& into) { into = text_of(FieldControlName(kSetupWindow, field)); };
  take(Field::IndexTrain, texts.index);
  take(Field::EfPair, texts.ef);
  take(Field::DifferentialTrain, texts.differential);
  take(Field::Direction, texts.direction);
  take(Field::FeedGears, texts.feed_gears);
  take(Field::FeedBox, texts.feed_box);
  return texts;
}

// Braced in FieldTexts' member order: Text1 to Text5 hold the library, constant, angle, module and
// starts.
FieldTexts InitialFieldTexts() {
  return {TextOf("Text1"), TextOf("Text2"), TextOf("Text3"), TextOf("Text4"), TextOf("Text5")};
}

// The callback returns each control's initial text, so z, λ, B and the thickness deviation come
// back empty.
SetupTexts InitialSetupTexts() {
  return SetupTextsFrom([](std::string_view name) { return std::u16string(FindControl(kSetupWindow, name)->text); });
}

// A text PathFromText cannot read gives empty. A bare name such as "机床.toml" resolves against the
// current folder, so its parent is that folder.
std::u16string BrowseFolder(std::u16string_view text) {
  const std::optional<std::filesystem::path> path = platform::PathFromText(text);
  if (!path) return {};
  const std::filesystem::path folder = platform::AbsolutePath(*path).parent_path();
  // A folder that does not exist gives empty, which makes the dialog open in the current folder.
  return platform::IsFolder(folder) ? folder.u16string() : std::u16string();
}

// Finds the longest common head and tail of `before` and `after`; what lies between them in
// `after` is the inserted text.
std::u16string FieldTextAfterEdit(std::u16string_view before, std::u16string_view after) {
  // The text put in lies between what the edit left of the start and of the end.
  std::size_t head = 0;
  while (head < before.size() && head < after.size() && before[head] == after[head]) ++head;
  // The tail is bounded by each length minus `head`, so the common head and tail never overlap.
  // For u"ab" to u"a9\r\nxb", head is 1 and tail is 1, leaving "9\r\nx" as inserted.
  std::size_t tail = 0;
  while (tail < before.size() - head && tail < after.size() - head &&
         before[before.size() - 1 - tail] == after[after.size() - 1 - tail]) {
    ++tail;
  }
  const std::u16string_view inserted = after.substr(head, after.size() - head - tail);
  // In that example the first break is at 1, so "a" + "9" + "b" gives "a9b".
  const std::size_t line_break = inserted.find_first_of(u"\r\n");
  // An edit that inserts no line break, a deletion included, keeps `after` exactly as it is.
  if (line_break == std::u16string_view::npos) return std::u16string(after);
  return std::u16string(after.substr(0, head)) + std::u16string(inserted.substr(0, line_break)) +
         std::u16string(after.substr(after.size() - tail));
}

// There are 1440 twips to an inch, and the result is rounded half away from zero: 10290 × 96 /
// 1440 = 686.
int TwipsToPixels(int twips, double dpi) {
  return static_cast<int>(std::lround(twips * dpi / 1440.0));
}

}  // namespace kestrova
