// The one failure type of a calculation run.
//
// Every step throws RunFailure where it finds a fault; only the two front ends
// (the window and kestrova-cli) catch it. The message is Chinese, starts with
// the standard name of the failure kind and adds what is known: the file, the
// entry, the field.
#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace kestrova {

enum class FailureKind {
  DivisionByZero,
  FileNotFound,
  InputPastEndOfFile,
  SubscriptOutOfRange,
  TypeMismatch,
  Overflow,
  InvalidArgument,
  ReportNotWritable,
  EditorNotStarted,
  LibraryNotReadable,
  NothingMountable,
  InvalidToothCount,  // a library entry that is no positive whole number
  ControlCharacter,   // a field text holding a line break or another control character
  BadMachineProfile,  // a machine profile that cannot be used: bad TOML, a key missing or wrong
  NoIndexTrain,       // the box holds no exact index train for the workpiece
  NoWholeSetup,       // index trains exist, but none leaves a mountable differential train
  SheetNotWritten,    // the set-up sheet could not be written
  BrowserNotStarted,  // the browser could not be started on the sheet
  NoDifferentialIndexing,  // no substitute tooth count gives a set-up, or the machine has no feed chain
  BadJobList,              // a job list that is no CSV table of jobs
  OverviewNotWritten,      // the job list's overview (调整总表) could not be written
  Cancelled,               // the operator stopped the run (取消): nothing was written
};

// The window field a failure belongs to, so that the operator can be taken to
// it: the library file's name (Text1), C, β, mn or K (Text2 to Text5).
// The set-up adds the machine profile, the workpiece's tooth count, the two
// hands, the hob's lead angle, the face width, the feed and its direction.
enum class Field {
  None, Library, Constant, Angle, Module, Starts,
  Machine, Teeth, Hand, HobHand, LeadAngle, FaceWidth, Feed, FeedDirection,
  JobList,
  PressureAngle, Shift, Addendum, RootClearance, Grade, Standard, ThicknessDeviation, Span, Ball,
  IndexTrain, EfPair, DifferentialTrain, Direction, FeedGears, FeedBox,
};

// The standard wording of a kind, e.g. KindName(FailureKind::Overflow) -> u"溢出".
std::u16string_view KindName(FailureKind kind);

// A kind's name for other programs: KindId(FailureKind::Overflow) -> "Overflow".
std::string_view KindId(FailureKind kind);

class RunFailure : public std::runtime_error {
 public:
  // Message = KindName(kind), then "：" and detail when detail is not empty.
  // RunFailure(FailureKind::FileNotFound, u"挂轮库.txt").message() -> u"文件未找到：挂轮库.txt"
  RunFailure(FailureKind kind, std::u16string_view detail = {}, Field field = Field::None);

  FailureKind kind() const noexcept { return kind_; }
  const std::u16string& message() const noexcept { return message_; }
  const std::u16string& detail() const noexcept { return detail_; }
  Field field() const noexcept { return field_; }
  // The tooth count of one gear that, bought and added to the box, would
  // make the set-up possible; only a failed set-up names one.
  std::optional<long long> gear_to_add() const noexcept { return gear_to_add_; }
  RunFailure WithGearToAdd(std::optional<long long> teeth) const;

  // The same failure, belonging to `field`, with `label` (the field's name)
  // before the detail unless the detail starts with it already:
  //   RunFailure(FailureKind::Overflow, u"数值“1e400”超出范围")
  //       .InField(Field::Constant, u"常数C").message()
  //     -> u"溢出：常数C的数值“1e400”超出范围"
  RunFailure InField(Field field, std::u16string_view label) const;

 private:
  FailureKind kind_;
  std::u16string detail_;
  Field field_;
  std::u16string message_;
  std::optional<long long> gear_to_add_;
};

// ASCII text (digits, file-format words) as UTF-16, for composing messages.
//   AsciiText(std::to_string(42)) -> u"42"
inline std::u16string AsciiText(std::string_view ascii) { return {ascii.begin(), ascii.end()}; }

// At most `limit` code units of `text`, with "…" where it was cut, so that a
// message quoting a field or a file entry stays readable.
//   Excerpt(u"abcdef", 3) -> u"abc…"
inline std::u16string Excerpt(std::u16string_view text, std::size_t limit = 40) {
  if (text.size() <= limit) return std::u16string(text);
  return std::u16string(text.substr(0, limit)) + u"…";
}

}  // namespace kestrova
