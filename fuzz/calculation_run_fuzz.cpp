// A whole run: five field texts and the library's bytes, separated by "||".
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "app/calculation_run.h"
#include "base/run_failure.h"
#include "fuzz_input.h"
#include "base/utf.h"

namespace {

std::filesystem::path Folder() {
  static const std::filesystem::path folder = [] {
    char pattern[] = "/tmp/kestrova-fuzz-run-XXXXXX";
    const char* made = mkdtemp(pattern);
    if (made == nullptr) std::abort();
    setenv("KESTROVA_DRIVE_D", made, 1);
    return std::filesystem::path(made);
  }();
  return folder;
}

std::string Read(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::filesystem::path folder = Folder();
  const std::filesystem::path report = folder / "Marlune.txt";
  const std::filesystem::path library = folder / "lib.txt";
  const auto parts = kestrova::fuzz::Split(
      std::string_view(reinterpret_cast<const char*>(data), size), "||", 6);
  if (parts.size() < 6) return 0;
  {
    std::ofstream out(library, std::ios::binary | std::ios::trunc);
    out.write(parts[5].data(), static_cast<std::streamsize>(parts[5].size()));
  }
  const std::string earlier = "earlier report\r\n";
  {
    std::ofstream out(report, std::ios::binary | std::ios::trunc);
    out << earlier;
  }
  auto field = [](std::string_view bytes) {
    return kestrova::fuzz::Utf16(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
  };
  // The first field chooses between the library written above and a name of its own.
  const std::u16string name =
      parts[0].empty() ? kestrova::FromUtf8(library.string()) : field(parts[0]);
  const kestrova::FieldTexts texts{name, field(parts[1]), field(parts[2]), field(parts[3]),
                                   field(parts[4])};
  try {
    const kestrova::RunResult result = kestrova::CalculationRun(texts, {.open_viewer = false});
    // The whole report was appended below the earlier one.
    if (result.report_lines.size() != 8) std::abort();
    const std::string after = Read(report);
    if (after.compare(0, earlier.size(), earlier) != 0 || after.size() <= earlier.size()) std::abort();
  } catch (const kestrova::RunFailure&) {
    if (Read(report) != earlier) std::abort();  // nothing of a failed run is written
  }
  return 0;
}
