// A change-gear train (setup/train_layout.h) drawn as SVG, to scale.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "setup/train_layout.h"

namespace kestrova {

// The train as an inline SVG element (UTF-8), as large as fits `width_mm` by
// `height_mm` on paper: the
// pitch and tip circles (each pitch circle carries data-gear="a" ... "d"),
// the three shafts labelled with their place and tooth counts, the centre
// distances, the clearance between c and the input shaft, and a scale bar.
// `names` are the four gears' names, e.g. {"a", "b", "c", "d"} or
// {"a2", "b2", "c2", "d2"}. All text in it is escaped.
std::string TrainSvg(const TrainLayout& layout, const std::array<std::string_view, 4>& names,
                     double width_mm, double height_mm);

// `text` with & < > " ' written as character references, for HTML and XML.
std::string EscapeMarkup(std::string_view text);

}  // namespace kestrova
