#include "report/report.h"

#include "base/run_failure.h"
#include "convert/format_fixed.h"
#include "platform/file.h"
#include "platform/process.h"
#include "platform/report_path.h"
#include "platform/text_encoding.h"
#include "report/append_whole.h"

namespace kestrova {

namespace {

constexpr std::size_t kZoneWidth = 14;
const std::u16string kRule(46, u'-');

}  // namespace

std::size_t PrintColumns(std::u16string_view text) {
  std::size_t columns = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char16_t c = text[i];
    if (c < 0x80) {
      columns += 1;
      continue;
    }
    columns += 2;
    const bool pair = c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
                      text[i + 1] <= 0xDFFF;
    if (pair) ++i;
  }
  return columns;
}

std::u16string PadToNextZone(std::u16string line) {
  const std::size_t used = PrintColumns(line) % kZoneWidth;
  if (used != 0) line.append(kZoneWidth - used, u' ');
  return line;
}

std::u16string RankLine(int rank, const RankRow& row) {
  static constexpr std::u16string_view kPrefixes[] = {
      u"第一名a2/b2*c2/d2=", u"第二名a2/b2*c2/d2=", u"第三名a2/b2*c2/d2="};
  std::u16string line(kPrefixes[rank - 1]);
  line += FormatFixed(row.a2, 0) + u"/" + FormatFixed(row.b2, 0) + u"*" + FormatFixed(row.c2, 0) +
          u"/" + FormatFixed(row.d2, 0);
  line += u"=" + FormatFixed(CandidateRatio(row.a2, row.b2, row.c2, row.d2), 7);
  line += u"误差为：" + FormatFixed(row.error, 7);
  return line;
}

std::vector<std::u16string> BuildReport(const ReportTexts& texts, double target_ratio,
                                        const TopThree& table) {
  std::vector<std::u16string> lines;
  lines.reserve(8);
  lines.push_back(kRule);
  lines.push_back(PadToNextZone(u"常数=" + texts.constant) + u"工件螺旋角β=" + texts.angle);
  lines.push_back(PadToNextZone(u"工件法向模数mn=" + texts.module) + u"滚刀头数K=" + texts.starts);
  try {
    lines.push_back(texts.constant + u"*sinβ/mn/K=" + FormatFixed(target_ratio, 7));
  } catch (const RunFailure& failure) {
    throw failure.InField(Field::None, u"传动比 C*sinβ/mn/K");
  }
  for (int rank = 1; rank <= 3; ++rank) {
    try {
      lines.push_back(RankLine(rank, table.ranks[static_cast<std::size_t>(rank - 1)]));
    } catch (const RunFailure& failure) {
      throw failure.InField(Field::Library, u"第 " + AsciiText(std::to_string(rank)) + u" 名");
    }
  }
  lines.push_back(kRule);
  return lines;
}

std::vector<std::u16string> AppendReport(const ReportTexts& texts, double target_ratio,
                                         const TopThree& table) {
  std::vector<std::u16string> lines = BuildReport(texts, target_ratio, table);
  std::u16string whole;
  for (const std::u16string& line : lines) whole += line + u"\r\n";
  AppendWhole(platform::ReportPath(), platform::ToAnsi(whole));
  return lines;
}

void OpenReportViewer() {
  const std::filesystem::path report = platform::ReportPath();
  try {
    platform::StartProgram(platform::TextEditorProgram(), report);
  } catch (const RunFailure& failure) {
    // The report is in the file all the same; say where, so it is not sought in vain.
    throw RunFailure(failure.kind(),
                     failure.detail() + u"。报告已写入 " + platform::DisplayPath(platform::AbsolutePath(report)));
  }
}

}  // namespace kestrova
