// A change-gear train (setup/train_layout.h) drawn as SVG, to scale.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "setup/train_layout.h"

namespace kestrova {

// The train as an inline SVG element (UTF-8), as large as fits `width_mm` by
// `height_mm` on paper: the pitch and tip circles (each pitch circle carries
// data-gear="a" ... "d"), the three shafts labelled with their place and
// tooth counts, the centre distances, the clearance between c and the input
// shaft, and a scale bar. The labels (<text class="label">, x and y its start
// and baseline) stand kLabelMm high on paper, outside every tip circle and
// clear of each other, with a leader line back to what they name where they
// stand off; the viewBox holds them all.
// `names` are the four gears' names, e.g. {"a", "b", "c", "d"} or
// {"a2", "b2", "c2", "d2"}. All text in it is escaped.
std::string TrainSvg(const TrainLayout& layout, const std::array<std::string_view, 4>& names,
                     double width_mm, double height_mm);

// The size of the drawings' text on paper, the same in every drawing: mm.
inline constexpr double kLabelMm = 2.6;

// How many ems wide a label's text stands: a full em for a CJK character,
// about 0.6 em for digits, letters and signs.
//   LabelEms("输入轴 a=20") -> 6.0
double LabelEms(std::string_view words);

// `text` with & < > " ' written as character references, for HTML and XML.
std::string EscapeMarkup(std::string_view text);

}  // namespace kestrova
