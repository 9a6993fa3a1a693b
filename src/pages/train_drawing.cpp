#include "pages/train_drawing.h"

#include "base/number_chars.h"
#include "base/utf.h"
#include "setup/figure_text.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <vector>

namespace kestrova {

namespace {

// A coordinate or a length in the drawing: three decimals of a millimetre.
std::string Mm(double value) {
  std::string text = ToChars(std::round(value * 1000) / 1000, std::chars_format::fixed, 3);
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

namespace {

// A label's box in the drawing's units: x grows right, y down.
struct Box {
  double left, top, right, bottom;
  bool Overlaps(const Box& other, double gap) const {
    return left < other.right + gap && other.left < right + gap && top < other.bottom + gap &&
           other.top < bottom + gap;
  }
  // The point of the box nearest to `p`.
  Point Nearest(Point p) const { return {std::clamp(p.x, left, right), std::clamp(p.y, top, bottom)}; }
};

// Whether the box reaches into the circle.
bool Touches(const Box& box, Point centre, double radius) {
  const Point near = box.Nearest(centre);
  return std::hypot(near.x - centre.x, near.y - centre.y) < radius;
}

struct Circle {
  Point centre;
  double radius;
};

struct Label {
  std::string words;
  Point anchor;          // what it names
  double direction_deg;  // where it would rather stand, 0 = right, 90 = down
  std::string colour;
  Box box{};             // where it went
  bool leader = false;   // drawn with a line back to its anchor
};

// The label's box for text `ems` wide at `font`, standing `distance` from
// `anchor` towards `degrees`, its near side facing the anchor.
Box BoxAt(Point anchor, double degrees, double distance, double width, double height) {
  const double radians = degrees * 3.14159265358979 / 180;
  const double ux = std::cos(radians);
  const double uy = std::sin(radians);
  const Point centre{anchor.x + ux * (distance + width / 2 * std::fabs(ux)),
                     anchor.y + uy * (distance + height / 2 * std::fabs(uy))};
  return {centre.x - width / 2, centre.y - height / 2, centre.x + width / 2, centre.y + height / 2};
}

// Places each label, in order, at the first spot near its anchor that keeps
// clear of every tip circle and of the labels placed before it: tried in 16
// directions, the preferred one first, at growing distances.
void PlaceLabels(std::vector<Label>& labels, const std::vector<Circle>& circles, double font) {
  const double height = font * 1.2;
  std::vector<Box> placed;
  for (Label& label : labels) {
    const double width = LabelEms(label.words) * font + font * 0.4;
    bool done = false;
    for (int step = 0; step < 400 && !done; ++step) {
      const double distance = font * 0.3 + step * font * 0.5;
      for (int turn = 0; turn < 16 && !done; ++turn) {
        // The preferred direction, then alternately either side of it.
        const int side = (turn + 1) / 2 * (turn % 2 == 1 ? 1 : -1);
        const Box box = BoxAt(label.anchor, label.direction_deg + side * 22.5, distance, width, height);
        const bool clear =
            std::none_of(circles.begin(), circles.end(), [&](const Circle& c) { return Touches(box, c.centre, c.radius); }) &&
            std::none_of(placed.begin(), placed.end(), [&](const Box& other) { return box.Overlaps(other, font * 0.2); });
        if (!clear) continue;
        label.box = box;
        const Point near = box.Nearest(label.anchor);
        label.leader = std::hypot(near.x - label.anchor.x, near.y - label.anchor.y) > font * 0.8;
        placed.push_back(box);
        done = true;
      }
    }
    if (!done) {  // cannot happen: far enough out every spot is clear
      label.box = BoxAt(label.anchor, label.direction_deg, font * 400, width, height);
      placed.push_back(label.box);
    }
  }
}

}  // namespace

double LabelEms(std::string_view words) {
  double ems = 0;
  for (const char16_t unit : FromUtf8(words)) ems += unit >= 0x2E80 ? 1.0 : 0.6;
  return ems;
}

std::string TrainSvg(const TrainLayout& layout, const std::array<std::string_view, 4>& names, double width_mm,
                     double height_mm) {
  const double m = layout.module;
  const auto& [a, b, c, d] = layout.teeth;
  const Point centre[4] = {layout.input, layout.stud, layout.stud, layout.output};
  std::vector<Circle> circles;
  double left = 1e300, right = -1e300, top = 1e300, bottom = -1e300;
  for (std::size_t i = 0; i < 4; ++i) {
    const double r = TipRadius(layout.teeth[i], m);
    circles.push_back({centre[i], r});
    left = std::min(left, centre[i].x - r);
    right = std::max(right, centre[i].x + r);
    top = std::min(top, centre[i].y - r);
    bottom = std::max(bottom, centre[i].y + r);
  }
  const double span = std::max(right - left, bottom - top);
  const std::string n0(names[0]), n1(names[1]), n2(names[2]), n3(names[3]);
  auto between = [](Point p, Point q, double share) { return Point{p.x + (q.x - p.x) * share, p.y + (q.y - p.y) * share}; };
  auto across = [](Point p, Point q) {  // the direction at a right angle to p->q, upwards or leftwards first
    const double along = std::atan2(q.y - p.y, q.x - p.x) * 180 / 3.14159265358979;
    return along - 90;
  };
  const std::vector<Label> wanted = {
      {"输入轴 " + n0 + "=" + WholeText(a), layout.input, 180, "#000"},
      {"中间轴 " + n1 + "=" + WholeText(b) + "，" + n2 + "=" + WholeText(c), layout.stud, 0, "#000"},
      {"输出轴 " + n3 + "=" + WholeText(d), layout.output, 0, "#000"},
      {"m(" + n0 + "+" + n1 + ")/2=" + Mm(layout.input_to_stud) + " mm", between(layout.input, layout.stud, 0.5),
       across(layout.input, layout.stud), "#1a4f8a"},
      {"m(" + n2 + "+" + n3 + ")/2=" + Mm(layout.stud_to_output) + " mm", between(layout.stud, layout.output, 0.5),
       across(layout.stud, layout.output), "#1a4f8a"},
      {n2 + "与输入轴间隙 " + Mm(layout.clearance_mm) + " mm",
       between(layout.clearance_from, layout.clearance_to, 0.5), 90, "#c00"},
  };
  // The text stands the same size on paper in every drawing: kLabelMm. The
  // scale is what leaves room for it; shrink until the drawing and its
  // labels fit the paper's box.
  double scale = std::min(width_mm, height_mm) / span;
  std::vector<Label> labels;
  Box view{};
  double font = 0;
  for (int attempt = 0; attempt < 40; ++attempt) {
    font = kLabelMm / scale;
    labels = wanted;
    PlaceLabels(labels, circles, font);
    view = {left, top, right, bottom};
    for (const Label& label : labels) {
      view = {std::min(view.left, label.box.left), std::min(view.top, label.box.top),
              std::max(view.right, label.box.right), std::max(view.bottom, label.box.bottom)};
    }
    view.left -= font * 0.5;
    view.right += font * 0.5;
    view.top -= font * 0.5;
    view.bottom += font * 2.6;  // the scale bar and its words, at the bottom left
    const double bar_words = LabelEms(Mm(ScaleBarLength(span)) + " mm（比例 1:999.9）") * font;
    view.right = std::max(view.right, view.left + font + ScaleBarLength(span) + font * 0.5 + bar_words + font * 0.5);
    const double fits = std::min(width_mm / (view.right - view.left), height_mm / (view.bottom - view.top));
    if (fits >= scale * 0.999) break;
    scale = std::max(fits, scale * 0.8);
  }
  const double view_width = view.right - view.left;
  const double view_height = view.bottom - view.top;
  const double stroke = kLabelMm / scale / 12;

  std::string svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + Mm(view_width * scale) +
                    "mm\" height=\"" + Mm(view_height * scale) + "mm\" viewBox=\"" + Mm(view.left) + " " +
                    Mm(view.top) + " " + Mm(view_width) + " " + Mm(view_height) + "\" font-size=\"" + Mm(font) +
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
  // The centre distances and the clearance between c and the input shaft.
  line(layout.input, layout.stud, "stroke=\"#1a4f8a\"");
  line(layout.stud, layout.output, "stroke=\"#1a4f8a\"");
  line(layout.clearance_from, layout.clearance_to, "stroke=\"#c00\" stroke-width=\"" + Mm(stroke * 4) + "\"");
  const double shaft = std::max(m * 2, span / 80);
  for (const Point p : {layout.input, layout.stud, layout.output}) circle(p, shaft, "fill=\"#000\"");
  // The labels, outside the circles, each with a leader line where it stands off.
  for (const Label& label : labels) {
    if (label.leader) {
      line(label.anchor, label.box.Nearest(label.anchor),
           "stroke=\"" + label.colour + "\" stroke-dasharray=\"" + Mm(stroke * 3) + " " + Mm(stroke * 2) + "\"");
    }
    text({label.box.left + font * 0.2, label.box.top + font * 0.95}, label.words,
         "class=\"label\" fill=\"" + label.colour + "\"");
  }
  // The scale bar, below everything.
  const double bar = ScaleBarLength(span);
  const Point bar_start{view.left + font, view.bottom - font * 1.2};
  const Point bar_end{bar_start.x + bar, bar_start.y};
  line(bar_start, bar_end, "stroke=\"#000\" stroke-width=\"" + Mm(stroke * 3) + "\"");
  for (const Point p : {bar_start, bar_end}) line({p.x, p.y - font * 0.4}, {p.x, p.y + font * 0.4}, "stroke=\"#000\"");
  char ratio[32];
  std::snprintf(ratio, sizeof ratio, "%.1f", 1 / scale);
  text({bar_end.x + font * 0.5, bar_end.y + font * 0.35}, Mm(bar) + " mm（比例 1:" + ratio + "）",
       "class=\"label\"");
  svg += "</svg>\n";
  return svg;
}

}  // namespace kestrova
