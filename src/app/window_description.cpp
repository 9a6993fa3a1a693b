#include "app/window_description.h"

#include <cmath>

namespace kestrova {

namespace {

constexpr double kFieldPoints = 15.75;

constexpr std::array kControls = {
    ControlDescription{"Command4", ControlKind::Button, u"a2/b2*c2/d2=±9*sin(β)/mn/K", 1845, 1470, 6030,
                       645, 18, 0},
    ControlDescription{"Label1", ControlKind::Label, u"文件名：", 150, 120, 1410, 450, kFieldPoints, 1},
    ControlDescription{"Text1", ControlKind::TextField, u"挂轮库.txt", 1290, 105, 2340, 435, kFieldPoints, 2},
    ControlDescription{"Label2", ControlKind::Label, u"常数=", 3735, 120, 930, 450, kFieldPoints, 3},
    ControlDescription{"Text2", ControlKind::TextField, u"9", 4590, 90, 795, 435, kFieldPoints, 4},
    ControlDescription{"Label3", ControlKind::Label, u"工件螺旋角β=", 5610, 120, 2145, 375, kFieldPoints, 5},
    ControlDescription{"Text3", ControlKind::TextField, u"9°9'9\"", 7710, 90, 2235, 435, kFieldPoints, 6},
    ControlDescription{"Label4", ControlKind::Label, u"工件法向模数mn=", 150, 825, 2460, 420, kFieldPoints, 7},
    ControlDescription{"Text4", ControlKind::TextField, u"20 mm", 2565, 795, 1395, 435, kFieldPoints, 8},
    ControlDescription{"Label5", ControlKind::Label, u"滚刀头数K=", 4470, 840, 1680, 465, kFieldPoints, 9},
    ControlDescription{"Text5", ControlKind::TextField, u"1", 6105, 795, 765, 435, kFieldPoints, 10},
    ControlDescription{"Label6", ControlKind::Label, u"运行耗时比较长，要耐心等待。", 2640, 2370, 4740,
                       465, kFieldPoints, 11},
};

constexpr WindowDescription kForm6{"Form6", u"Kestrova", 10290, 2895, u"宋体", kFieldPoints, kControls};

std::u16string TextOf(std::string_view name) { return std::u16string(FindControl(name)->text); }

}  // namespace

const WindowDescription& Form6Description() { return kForm6; }

const ControlDescription* FindControl(std::string_view name) {
  for (const ControlDescription& control : kControls) {
    if (control.name == name) return &control;
  }
  return nullptr;
}

FieldTexts InitialFieldTexts() {
  return {TextOf("Text1"), TextOf("Text2"), TextOf("Text3"), TextOf("Text4"), TextOf("Text5")};
}

std::string_view FieldControlName(Field field) {
  switch (field) {
    case Field::Library: return "Text1";
    case Field::Constant: return "Text2";
    case Field::Angle: return "Text3";
    case Field::Module: return "Text4";
    case Field::Starts: return "Text5";
    default: break;  // the set-up's fields are not Form6's
  }
  return {};
}

std::u16string FieldTextAfterEdit(std::u16string_view before, std::u16string_view after) {
  // The text put in lies between what the edit left of the start and of the end.
  std::size_t head = 0;
  while (head < before.size() && head < after.size() && before[head] == after[head]) ++head;
  std::size_t tail = 0;
  while (tail < before.size() - head && tail < after.size() - head &&
         before[before.size() - 1 - tail] == after[after.size() - 1 - tail]) {
    ++tail;
  }
  const std::u16string_view inserted = after.substr(head, after.size() - head - tail);
  const std::size_t line_break = inserted.find_first_of(u"\r\n");
  if (line_break == std::u16string_view::npos) return std::u16string(after);
  return std::u16string(after.substr(0, head)) + std::u16string(inserted.substr(0, line_break)) +
         std::u16string(after.substr(after.size() - tail));
}

int TwipsToPixels(int twips, double dpi) {
  return static_cast<int>(std::lround(twips * dpi / 1440.0));
}

}  // namespace kestrova
