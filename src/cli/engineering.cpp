#include "cli/engineering.h"

#include <charconv>
#include <cmath>

#include "base/number_chars.h"
#include "base/utf.h"
#include "cli/terminal.h"
#include "setup/figure_text.h"
#include "platform/file.h"

namespace kestrova::cli {

namespace {

using nlohmann::json;

// `value` in `format` with `precision`, as std::to_chars writes it.
std::string Number(double value, std::chars_format format, int precision) { return ToChars(value, format, precision); }

std::string Gears(const std::array<double, 4>& g) {
  auto whole = [](double v) { return Number(v, std::chars_format::general, 15); };
  return whole(g[0]) + "/" + whole(g[1]) + "*" + whole(g[2]) + "/" + whole(g[3]);
}

// Pads to `columns` terminal columns.
std::string Pad(const std::string& text, std::size_t columns) {
  const std::size_t used = DisplayColumns(text);
  return used >= columns ? text + " " : text + std::string(columns - used, ' ');
}

const char* const kRankNames[] = {"第一名", "第二名", "第三名"};

json OrNull(const std::optional<double>& value) { return value ? json(*value) : json(nullptr); }

}  // namespace


std::vector<std::string> DetailsTable(const std::array<RankSetup, 3>& ranks, bool with_face_width) {
  const std::size_t widths[] = {8, 16, 16, 12, 15, 10, 16};
  auto row = [&](const std::vector<std::string>& cells) {
    std::string line;
    for (std::size_t i = 0; i < cells.size(); ++i) line += i + 1 < cells.size() ? Pad(cells[i], widths[i]) : cells[i];
    while (!line.empty() && line.back() == ' ') line.pop_back();
    return line;
  };
  std::vector<std::string> lines;
  lines.push_back(row({"名次", "a2/b2*c2/d2", "传动比", "相对误差", "实际螺旋角β′", "Δβ(″)",
                       with_face_width ? "螺旋线偏差(µm)" : "螺旋线偏差", "挂法"}));
  for (const RankSetup& rank : ranks) {
    const char* name = kRankNames[rank.rank - 1];
    if (rank.placeholder) {
      lines.push_back(row({name, "9/9*9/9", "（空缺：没有组合排到这一名）"}));
      continue;
    }
    const RankRow& r = rank.row;
    std::string mounting = "挂不上";
    if (rank.mounting) mounting = "能挂上 " + Gears(rank.mounting->gears) + SwapWords(rank.mounting->swapped, "a2、c2", "b2、d2");
    lines.push_back(row({
        name,
        Gears({r.a2, r.b2, r.c2, r.d2}),
        Number(*rank.ratio, std::chars_format::general, 10),
        rank.relative_error ? Number(*rank.relative_error, std::chars_format::scientific, 2) : "—",
        rank.helix_angle_deg ? DegreesMinutesSeconds(*rank.helix_angle_deg) : "—",
        rank.helix_angle_error_arcsec ? FixedText(*rank.helix_angle_error_arcsec, 2) : "—",
        rank.helix_deviation_um ? FixedText(*rank.helix_deviation_um, 2) : (with_face_width ? "—" : "需 --face-width"),
        mounting,
    }));
  }
  return lines;
}

json RunDocument(const FieldTexts& texts, const RunResult& result, const std::array<RankSetup, 3>& ranks,
                 double clearance, std::optional<double> face_width) {
  json document;
  document["inputs"] = {{"library", ToUtf8(texts.file_name)}, {"constant", ToUtf8(texts.constant)},
                        {"angle", ToUtf8(texts.angle)},       {"module", ToUtf8(texts.module)},
                        {"starts", ToUtf8(texts.starts)}};
  document["values"] = {{"constant", result.inputs.constant},
                        {"angle_deg", result.inputs.angle_deg},
                        {"module", result.inputs.module},
                        {"starts", result.inputs.starts}};
  document["target_ratio"] = result.target_ratio;
  json report = json::array();
  for (const std::u16string& line : result.report_lines) report.push_back(ToUtf8(line));
  document["report"] = report;
  document["report_file"] = ToUtf8(platform::DisplayPath(result.report_file));
  document["clearance"] = clearance;
  document["face_width"] = OrNull(face_width);
  json rows = json::array();
  for (const RankSetup& rank : ranks) {
    json row = {{"rank", rank.rank}, {"placeholder", rank.placeholder}};
    for (const char* key : {"a2", "b2", "c2", "d2", "ratio", "error", "relative_error", "helix_angle_deg",
                            "helix_angle_error_arcsec", "helix_deviation_um", "mounting"}) {
      row[key] = nullptr;
    }
    if (!rank.placeholder) {
      row["a2"] = rank.row.a2;
      row["b2"] = rank.row.b2;
      row["c2"] = rank.row.c2;
      row["d2"] = rank.row.d2;
      row["ratio"] = OrNull(rank.ratio);
      row["error"] = rank.row.error;
      row["relative_error"] = OrNull(rank.relative_error);
      row["helix_angle_deg"] = OrNull(rank.helix_angle_deg);
      row["helix_angle_error_arcsec"] = OrNull(rank.helix_angle_error_arcsec);
      row["helix_deviation_um"] = OrNull(rank.helix_deviation_um);
      json mounting = {{"fits", rank.fits}, {"arrangement", nullptr}, {"swapped", nullptr}};
      if (rank.mounting) {
        mounting["arrangement"] = rank.mounting->gears;
        mounting["swapped"] = std::string(rank.mounting->swapped);
      }
      row["mounting"] = mounting;
    }
    rows.push_back(row);
  }
  document["ranks"] = rows;
  return document;
}

}  // namespace kestrova::cli
