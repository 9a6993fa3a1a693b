#include "base/run_failure.h"

#include "base/utf.h"

namespace kestrova {

std::u16string_view KindName(FailureKind kind) {
  switch (kind) {
    case FailureKind::DivisionByZero: return u"除数为零";
    case FailureKind::FileNotFound: return u"文件未找到";
    case FailureKind::InputPastEndOfFile: return u"输入超出文件尾";
    case FailureKind::SubscriptOutOfRange: return u"下标越界";
    case FailureKind::TypeMismatch: return u"类型不匹配";
    case FailureKind::Overflow: return u"溢出";
    case FailureKind::InvalidArgument: return u"无效的过程调用或参数";
    case FailureKind::ReportNotWritable: return u"无法写入报告文件";
    case FailureKind::EditorNotStarted: return u"无法启动文本编辑器";
    case FailureKind::LibraryNotReadable: return u"无法读取挂轮库文件";
    case FailureKind::NothingMountable: return u"挂轮库里没有能挂上的组合";
    case FailureKind::InvalidToothCount: return u"齿数无效";
    case FailureKind::ControlCharacter: return u"输入含有控制字符";
    case FailureKind::BadMachineProfile: return u"机床文件有误";
    case FailureKind::NoIndexTrain: return u"挂轮库配不出精确的分齿挂轮";
    case FailureKind::NoWholeSetup: return u"挂轮库配不出整套挂轮";
    case FailureKind::SheetNotWritten: return u"无法写入调整卡";
    case FailureKind::BrowserNotStarted: return u"无法启动浏览器";
    case FailureKind::NoDifferentialIndexing: return u"配不出差动分齿";
    case FailureKind::BadJobList: return u"工件清单有误";
    case FailureKind::OverviewNotWritten: return u"无法写入调整总表";
    case FailureKind::Cancelled: return u"已取消";
  }
  return u"未知错误";
}

std::string_view KindId(FailureKind kind) {
  switch (kind) {
    case FailureKind::DivisionByZero: return "DivisionByZero";
    case FailureKind::FileNotFound: return "FileNotFound";
    case FailureKind::InputPastEndOfFile: return "InputPastEndOfFile";
    case FailureKind::SubscriptOutOfRange: return "SubscriptOutOfRange";
    case FailureKind::TypeMismatch: return "TypeMismatch";
    case FailureKind::Overflow: return "Overflow";
    case FailureKind::InvalidArgument: return "InvalidArgument";
    case FailureKind::ReportNotWritable: return "ReportNotWritable";
    case FailureKind::EditorNotStarted: return "EditorNotStarted";
    case FailureKind::LibraryNotReadable: return "LibraryNotReadable";
    case FailureKind::NothingMountable: return "NothingMountable";
    case FailureKind::InvalidToothCount: return "InvalidToothCount";
    case FailureKind::ControlCharacter: return "ControlCharacter";
    case FailureKind::BadMachineProfile: return "BadMachineProfile";
    case FailureKind::NoIndexTrain: return "NoIndexTrain";
    case FailureKind::NoWholeSetup: return "NoWholeSetup";
    case FailureKind::SheetNotWritten: return "SheetNotWritten";
    case FailureKind::BrowserNotStarted: return "BrowserNotStarted";
    case FailureKind::NoDifferentialIndexing: return "NoDifferentialIndexing";
    case FailureKind::BadJobList: return "BadJobList";
    case FailureKind::OverviewNotWritten: return "OverviewNotWritten";
    case FailureKind::Cancelled: return "Cancelled";
  }
  return "Unknown";
}

namespace {

std::u16string ComposeMessage(FailureKind kind, std::u16string_view detail) {
  std::u16string message(KindName(kind));
  if (!detail.empty()) {
    message += u"：";
    message += detail;
  }
  return message;
}

}  // namespace

RunFailure::RunFailure(FailureKind kind, std::u16string_view detail, Field field)
    : std::runtime_error(ToUtf8(ComposeMessage(kind, detail))),
      kind_(kind),
      detail_(detail),
      field_(field),
      message_(ComposeMessage(kind, detail)) {}

RunFailure RunFailure::InField(Field field, std::u16string_view label) const {
  RunFailure moved = label.empty() || std::u16string_view(detail_).substr(0, label.size()) == label
                         ? RunFailure(kind_, detail_, field)
                         : RunFailure(kind_, std::u16string(label) + u"的" + detail_, field);
  moved.gear_to_add_ = gear_to_add_;
  return moved;
}

RunFailure RunFailure::WithGearToAdd(std::optional<long long> teeth) const {
  RunFailure with = *this;
  with.gear_to_add_ = teeth;
  return with;
}

}  // namespace kestrova
