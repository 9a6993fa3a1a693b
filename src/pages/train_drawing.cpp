#include "pages/train_drawing.h"

#include "base/utf.h"
#include "setup/figure_text.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

namespace kestrova {

namespace {

// A coordinate or a length in the drawing: three decimals of a millimetre.
std::string Mm(double value) {
  char buffer[32];
  const auto end = std::to_chars(buffer, buffer + sizeof buffer, std::round(value * 1000) / 1000,
                                 std::chars_format::fixed, 3).ptr;
  std::string text(buffer, end);
  text.erase(text.find_last_not_of('0') + 1);
  if (text.back() == '.') text.pop_back();
  return text == "-0" ? "0" : text;
}


// A round length for the scale bar, about a quarter of `span`.
double ScaleBarLength(double span) {
  for (const double length : {200.0, 100.0, 50.0, 20.0, 10.0, 5.0}) {
    if (length <= span / 3) return length;
  }
  return 2;
}

}  // namespace

std::string EscapeMarkup(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&#39;"; break;
      default: out += c;
    }
  }
  return out;
}

std::string TrainSvg(const TrainLayout& layout, const std::array<std::string_view, 4>& names, double width_mm,
                     double height_mm) {
  const double m = layout.module;
  const auto& [a, b, c, d] = layout.teeth;
  const Point centre[4] = {layout.input, layout.stud, layout.stud, layout.output};
  // The box that holds every tip circle, with room for the labels beside
  // the shafts and the scale bar below.
  double left = 1e300, right = -1e300, top = 1e300, bottom = -1e300;
  for (std::size_t i = 0; i < 4; ++i) {
    const double r = TipRadius(layout.teeth[i], m);
    left = std::min(left, centre[i].x - r);
    right = std::max(right, centre[i].x + r);
    top = std::min(top, centre[i].y - r);
    bottom = std::max(bottom, centre[i].y + r);
  }
  const double span = std::max(right - left, bottom - top);
  const double font = span / 20;
  auto reach = [&](Point p, double before, double after) {  // labels running left and right of a point
    left = std::min(left, p.x - before);
    right = std::max(right, p.x + after);
  };
  const std::string input_label = "输入轴 " + std::string(names[0]) + "=" + WholeText(a);
  const std::string stud_label =
      "中间轴 " + std::string(names[1]) + "=" + WholeText(b) + "，" + std::string(names[2]) + "=" + WholeText(c);
  const std::string output_label = "输出轴 " + std::string(names[3]) + "=" + WholeText(d);
  // Chinese characters take a full em, digits and letters about half.
  auto length = [&](const std::string& words) {
    double ems = 0;
    for (const char16_t unit : FromUtf8(words)) ems += unit >= 0x2E80 ? 1.0 : 0.6;
    return font * ems;
  };
  reach(layout.input, length(input_label) + font, 0);
  reach(layout.stud, 0, length(stud_label) + font);
  reach(layout.output, 0, length(output_label) + font);
  left -= font * 0.5;
  right += font * 0.5;
  top -= font * 1.5;
  bottom += font * 3.5;
  const double view_width = right - left;
  const double view_height = bottom - top;
  const double scale = std::min(width_mm / view_width, height_mm / view_height);
  const double stroke = span / 400;

  std::string svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + Mm(view_width * scale) +
                    "mm\" height=\"" + Mm(view_height * scale) + "mm\" viewBox=\"" + Mm(left) + " " + Mm(top) +
                    " " + Mm(view_width) + " " + Mm(view_height) + "\" font-size=\"" + Mm(font) +
                    "\" stroke-width=\"" + Mm(stroke) + "\">\n";
  auto circle = [&](Point p, double r, const std::string& attributes) {
    svg += "<circle cx=\"" + Mm(p.x) + "\" cy=\"" + Mm(p.y) + "\" r=\"" + Mm(r) + "\" " + attributes + "/>\n";
  };
  auto line = [&](Point p, Point q, const std::string& attributes) {
    svg += "<line x1=\"" + Mm(p.x) + "\" y1=\"" + Mm(p.y) + "\" x2=\"" + Mm(q.x) + "\" y2=\"" + Mm(q.y) + "\" " +
           attributes + "/>\n";
  };
  auto text = [&](Point p, const std::string& words, const std::string& attributes = "") {
    svg += "<text x=\"" + Mm(p.x) + "\" y=\"" + Mm(p.y) + "\"" + (attributes.empty() ? "" : " " + attributes) +
           ">" + EscapeMarkup(words) + "</text>\n";
  };
  // The gears: b and c share the stud, c drawn dashed as the one behind.
  const char* fills[] = {"#dbe8f5", "#f5e6d3", "none", "#dcefdc"};
  for (std::size_t i = 0; i < 4; ++i) {
    const std::string dash = i == 2 ? " stroke-dasharray=\"" + Mm(stroke * 6) + "\"" : "";
    circle(centre[i], TipRadius(layout.teeth[i], m),
           "fill=\"" + std::string(fills[i]) + "\" fill-opacity=\"0.6\" stroke=\"#555\"" + dash);
    circle(centre[i], PitchRadius(layout.teeth[i], m),
           "data-gear=\"" + EscapeMarkup(names[i]) + "\" fill=\"none\" stroke=\"#000\" stroke-dasharray=\"" +
               Mm(stroke * 4) + " " + Mm(stroke * 2) + "\"");
  }
  // The centre distances, each written beside its line.
  line(layout.input, layout.stud, "stroke=\"#1a4f8a\"");
  line(layout.stud, layout.output, "stroke=\"#1a4f8a\"");
  auto between = [](Point p, Point q, double share) { return Point{p.x + (q.x - p.x) * share, p.y + (q.y - p.y) * share}; };
  text(between(layout.input, layout.stud, 0.62),
       "m(" + std::string(names[0]) + "+" + std::string(names[1]) + ")/2=" + Mm(layout.input_to_stud) + " mm",
       "fill=\"#1a4f8a\" text-anchor=\"middle\" dy=\"" + Mm(-font * 0.45) + "\"");
  text(between(layout.stud, layout.output, 0.5),
       "m(" + std::string(names[2]) + "+" + std::string(names[3]) + ")/2=" + Mm(layout.stud_to_output) + " mm",
       "fill=\"#1a4f8a\" dx=\"" + Mm(font * 0.4) + "\"");
  // The clearance between c and the input shaft, where it is smallest.
  line(layout.clearance_from, layout.clearance_to, "stroke=\"#c00\" stroke-width=\"" + Mm(stroke * 4) + "\"");
  text(between(layout.clearance_from, layout.clearance_to, 0.5),
       std::string(names[2]) + "与输入轴间隙 " + Mm(layout.clearance_mm) + " mm",
       "fill=\"#c00\" text-anchor=\"middle\" dy=\"" + Mm(font * 1.25) + "\"");
  // The shafts, labelled with their place and tooth counts.
  const double shaft = std::max(m * 2, span / 80);
  for (const Point p : {layout.input, layout.stud, layout.output}) circle(p, shaft, "fill=\"#000\"");
  text(layout.input, input_label, "text-anchor=\"end\" dx=\"" + Mm(-font * 0.6) + "\" dy=\"" + Mm(-font * 0.4) + "\"");
  text(layout.stud, stud_label, "dx=\"" + Mm(font * 0.6) + "\" dy=\"" + Mm(font * 1.2) + "\"");
  text(layout.output, output_label, "dx=\"" + Mm(font * 0.6) + "\" dy=\"" + Mm(-font * 0.4) + "\"");
  // The scale bar.
  const double bar = ScaleBarLength(span);
  const Point bar_start{left + font, bottom - font * 1.3};
  const Point bar_end{bar_start.x + bar, bar_start.y};
  line(bar_start, bar_end, "stroke=\"#000\" stroke-width=\"" + Mm(stroke * 3) + "\"");
  for (const Point p : {bar_start, bar_end}) line({p.x, p.y - font * 0.4}, {p.x, p.y + font * 0.4}, "stroke=\"#000\"");
  char ratio[32];
  std::snprintf(ratio, sizeof ratio, "%.1f", 1 / scale);
  text({bar_end.x + font * 0.5, bar_end.y + font * 0.35}, Mm(bar) + " mm（比例 1:" + ratio + "）");
  svg += "</svg>\n";
  return svg;
}

}  // namespace kestrova
