// Random field texts on a random machine profile: a set-up whose every
// figure, in its JSON, its terminal lines and its sheet, is finite, or a
// named failure; never inf or nan, no crash, no hang.
//
// The input: the profile's TOML, then the fields' texts, each after a "\n|"
// (teeth, module, angle, starts, hand, hob hand, lead angle, face width,
// feed, feed direction, pressure angle, shift, grade, thickness deviation,
// span, ball). The box is the shop example's.
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "app/run_document.h"
#include "app/setup_run.h"
#include "app/window_description.h"
#include "base/run_failure.h"
#include "base/utf.h"
#include "fuzz_input.h"
#include "pages/setup_sheet.h"
#include "setup/machine_profile.h"

namespace {

void RequireFinite(const nlohmann::json& value) {
  if (value.is_number_float() && !std::isfinite(value.get<double>())) std::abort();
  if (value.is_structured()) {
    for (const auto& item : value) RequireFinite(item);
  }
}

// "inf" or "nan" as a word of their own, as a printed figure would be.
void RequireNoInfinity(std::string_view text) {
  for (const std::string_view word : {"inf", "nan"}) {
    for (std::size_t at = text.find(word); at != std::string_view::npos; at = text.find(word, at + 1)) {
      const bool before = at > 0 && std::isalpha(static_cast<unsigned char>(text[at - 1]));
      const bool after = at + word.size() < text.size() && std::isalpha(static_cast<unsigned char>(text[at + word.size()]));
      if (!before && !after) std::abort();
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace kestrova;
  const std::vector<std::string_view> parts =
      fuzz::Split(std::string_view(reinterpret_cast<const char*>(data), size), "\n|", 17);
  SetupMachine machine;
  try {
    machine.profile = ParseMachineProfile(parts[0], "/fuzz/机床.toml");
  } catch (const RunFailure&) {
    return 0;
  }
  machine.box = {20, 20, 23, 24, 25, 25, 30, 32, 33, 34, 35, 37, 40, 41, 43, 45, 46, 47, 48, 50,
                 52, 53, 55, 57, 58, 59, 60, 61, 62, 65, 67, 70, 71, 73, 75, 79, 80, 83, 85, 89,
                 90, 92, 95, 97, 98, 100};
  machine.library = "/fuzz/挂轮库.txt";
  SetupTexts texts = InitialSetupTexts();
  std::u16string SetupTexts::*const fields[] = {
      &SetupTexts::teeth,          &SetupTexts::module,         &SetupTexts::angle,   &SetupTexts::starts,
      &SetupTexts::hand,           &SetupTexts::hob_hand,       &SetupTexts::lead_angle, &SetupTexts::face_width,
      &SetupTexts::feed,           &SetupTexts::feed_direction, &SetupTexts::pressure_angle, &SetupTexts::shift,
      &SetupTexts::grade,          &SetupTexts::thickness_deviation, &SetupTexts::span, &SetupTexts::ball};
  for (std::size_t i = 1; i < parts.size(); ++i) texts.*fields[i - 1] = FromUtf8(std::string(parts[i]));
  try {
    const SetupResult result = SetupRun(texts, machine, MethodChoice::Auto);
    RequireFinite(SetupDocument(result));
    RequireNoInfinity(SetupSheetHtml(result, {"2026-12-13 06:10:00", "fuzz", {}}));
  } catch (const RunFailure& failure) {
    if (failure.message().empty()) std::abort();
  }
  return 0;
}
