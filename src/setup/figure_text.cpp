#include "setup/figure_text.h"

#include <charconv>
#include <cmath>

namespace kestrova {

std::string ShortestText(double value) {
  char buffer[64];
  return std::string(buffer, std::to_chars(buffer, buffer + sizeof buffer, value).ptr);
}

std::string FixedText(double value, int decimals) {
  char buffer[400];
  std::string text(buffer,
                   std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals).ptr);
  return text.find_first_not_of("-0.") == std::string::npos && text[0] == '-' ? text.substr(1) : text;
}

std::string WholeText(double value) { return std::to_string(static_cast<long long>(std::llround(value))); }

std::string GearsText(const std::array<double, 4>& gears, std::string_view between) {
  return WholeText(gears[0]) + "/" + WholeText(gears[1]) + std::string(between) + WholeText(gears[2]) + "/" +
         WholeText(gears[3]);
}

std::string SwapWords(std::string_view swapped, std::string_view first, std::string_view second) {
  const std::string a(first), b(second);
  if (swapped == "a2-c2") return "（" + a + " 对调）";
  if (swapped == "b2-d2") return "（" + b + " 对调）";
  if (swapped == "both") return "（" + a + " 和 " + b + " 都对调）";
  return "";
}

}  // namespace kestrova
