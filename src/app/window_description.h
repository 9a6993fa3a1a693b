// The descriptions of the program's windows, free of any toolkit: each
// control with its name, kind, caption or initial text, place and size in
// twips, font size, tab index and the field of a run it holds. The Qt windows
// and the Windows windows are all built from them, and kestrova-cli takes its
// defaults from Form6's.
#pragma once

#include <array>
#include <functional>
#include <vector>
#include <span>
#include <string>
#include <string_view>

#include "app/calculation_run.h"

namespace kestrova {

// A Choice offers a few fixed texts (a drop-down list), e.g. 左 or 右.
// A Browse button (浏览…) opens the system's file dialog for the field of its
// `field`, starting in the current folder and showing the files of its
// `choices` ("机床文件 (*.toml)|*.toml": a description, then a pattern).
// The Button runs the window's one action. A long action shows its Progress
// (a bar, jobs done out of all), and a Cancel button (取消) stops it; while it
// runs every other control takes no input. Cancel takes no keyboard focus,
// so that a key pressed during the run never stops it by chance.
// A SecondButton runs the window's second action (验算 beside 生成调整卡):
// Enter and Space press it where it has the focus, as the Button.
enum class ControlKind { Label, TextField, Choice, Button, Browse, Progress, Cancel, SecondButton };

struct ControlDescription {
  std::string_view name;     // the form designer's name, e.g. "Text1"
  ControlKind kind;
  std::u16string_view text;  // a caption, or a field's initial text
  int left, top, width, height;  // twips (1/1440 inch), from the client area's corner
  double font_points;
  int tab_index;  // focus order; labels have one too but take no focus
  Field field = Field::None;      // the field of a run this control holds
  std::u16string_view choices{};  // a Choice's texts, "|" between them: u"左|右"; a Browse's filter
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

// 机床调整, the window of kestrova-setup: the fields of a set-up in tab
// order, then those of a check (the trains as mounted), the button
// "生成调整卡", which holds the focus at start, and "验算".
const WindowDescription& SetupWindowDescription();

// 调整总表, the window of kestrova-jobs: 机床文件 and 工件清单, each with its
// 浏览…, then the button "生成总表", which holds the focus at start; below
// them the progress of a run and its 取消.
const WindowDescription& JobsWindowDescription();

// The control named `name` ("Text3") of Form6, or of `window`; nullptr when
// there is none.
const ControlDescription* FindControl(std::string_view name);
const ControlDescription* FindControl(const WindowDescription& window, std::string_view name);

// The name of `window`'s control that holds `field`; empty for none.
std::string_view FieldControlName(const WindowDescription& window, Field field);

// A Choice's texts: ChoiceTexts(u"左|右") -> {u"左", u"右"}.
std::vector<std::u16string_view> ChoiceTexts(std::u16string_view choices);

// The set-up's texts as 机床调整's controls hold them, looked up by name.
struct SetupTexts;
SetupTexts SetupTextsFrom(const std::function<std::u16string(std::string_view name)>& text_of);

// 机床调整's check fields (the trains as mounted), looked up by name.
struct CheckTexts;
CheckTexts CheckTextsFrom(const std::function<std::u16string(std::string_view name)>& text_of);

// 调整总表's texts, looked up by name.
struct JobsTexts;
JobsTexts JobsTextsFrom(const std::function<std::u16string(std::string_view name)>& text_of);

// The set-up's texts as 机床调整 starts: the defaults of kestrova-cli setup too.
//   InitialSetupTexts().machine_file -> u"机床.toml"
SetupTexts InitialSetupTexts();

// The five fields' initial texts, Text1 to Text5:
//   InitialFieldTexts().angle -> u"9°9'9\""
FieldTexts InitialFieldTexts();


// What a one-line field holds after an edit turned `before` into `after`,
// as a Windows edit field pastes: of the text put in, only what stands
// before its first line break. Other edits come back unchanged.
//   FieldTextAfterEdit(u"ab", u"a9\r\nxb") -> u"a9b"
//   FieldTextAfterEdit(u"", u"挂轮库.txt\n")  -> u"挂轮库.txt"
std::u16string FieldTextAfterEdit(std::u16string_view before, std::u16string_view after);

// Where 浏览… opens for a field holding `text`: the folder of the file it
// names, absolute, where that folder exists; else empty (the current folder).
//   BrowseFolder(u"D:\\机床\\Y3150E.toml") -> u"D:\\机床"   BrowseFolder(u"机床.toml") -> the current folder
std::u16string BrowseFolder(std::u16string_view text);

// Twips to pixels at `dpi`, rounded to nearest: TwipsToPixels(10290, 96) -> 686.
int TwipsToPixels(int twips, double dpi);

}  // namespace kestrova
