// The one description of the window Form6, free of any toolkit: each control
// with its name, kind, caption or initial text, place and size in twips, font
// size and tab index. The Qt window and the Windows window are both built
// from it, and kestrova-cli takes its defaults from it.
#pragma once

#include <array>
#include <span>
#include <string>
#include <string_view>

#include "app/calculation_run.h"

namespace kestrova {

enum class ControlKind { Label, TextField, Button };

struct ControlDescription {
  std::string_view name;     // the form designer's name, e.g. "Text1"
  ControlKind kind;
  std::u16string_view text;  // a caption, or a field's initial text
  int left, top, width, height;  // twips (1/1440 inch), from the client area's corner
  double font_points;
  int tab_index;  // focus order; labels have one too but take no focus
};

struct WindowDescription {
  std::string_view name;
  std::u16string_view caption;
  int client_width, client_height;  // twips
  std::u16string_view font_family;
  double font_points;  // the window's font; controls name their own size
  std::span<const ControlDescription> controls;  // in tab order
};

// Form6 as the form designer laid it out, the controls in tab order: the
// button first, so that it holds the focus at start, then the fields.
const WindowDescription& Form6Description();

// The control named `name` ("Text3"); nullptr when there is none.
const ControlDescription* FindControl(std::string_view name);

// The five fields' initial texts, Text1 to Text5:
//   InitialFieldTexts().angle -> u"9°9'9\""
FieldTexts InitialFieldTexts();

// The name of the control that holds `field` ("Text1" for the library's
// name, ... "Text5" for K); empty for Field::None.
std::string_view FieldControlName(Field field);

// What a one-line field holds after an edit turned `before` into `after`,
// as a Windows edit field pastes: of the text put in, only what stands
// before its first line break. Other edits come back unchanged.
//   FieldTextAfterEdit(u"ab", u"a9\r\nxb") -> u"a9b"
//   FieldTextAfterEdit(u"", u"挂轮库.txt\n")  -> u"挂轮库.txt"
std::u16string FieldTextAfterEdit(std::u16string_view before, std::u16string_view after);

// Twips to pixels at `dpi`, rounded to nearest: TwipsToPixels(10290, 96) -> 686.
int TwipsToPixels(int twips, double dpi);

}  // namespace kestrova
