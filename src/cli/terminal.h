// What kestrova-cli's commands share: the terminal's charset, usage errors
// in the user's language, strict option values, and failures as text or as
// a JSON document.
#pragma once

#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include <CLI/CLI.hpp>
#include <nlohmann/json.hpp>

#include "app/run_document.h"
#include "base/run_failure.h"

namespace kestrova::cli {

// Exit statuses: a run that succeeded, one that failed, a usage error.
inline constexpr int kExitSuccess = 0;
inline constexpr int kExitFailure = 1;
inline constexpr int kExitUsage = 2;

// A command line that cannot be run as given; the message names the option.
class UsageError : public std::runtime_error {
 public:
  explicit UsageError(std::u16string message);
  const std::u16string& message() const noexcept { return message_; }

 private:
  std::u16string message_;
};

// The words that differ between a Chinese and an English user.
struct Language {
  bool chinese;
  // Picks the text for the user's language.
  const char* operator()(const char* chinese_text, const char* english_text) const {
    return chinese ? chinese_text : english_text;
  }
};
Language UserLanguage();

// Writes UTF-8 `text` to standard output, or `line` and a line end, in the
// terminal's charset.
void Print(std::string_view utf8);
void PrintLine(std::string_view utf8);

// `utf8` in red where the terminal shows colours, else as it is.
std::string Red(std::string_view utf8);

// "kestrova-cli: <message>" on standard error, in the terminal's charset.
void Complain(const std::u16string& message);

// The program's arguments in UTF-8, with "--opt=" split into "--opt" and the
// empty text (CLI11 alone would take the next argument as the value).
std::vector<std::string> Arguments(int argc, char** argv);

// A CLI11 parse error as a usage error in the user's language:
//   "--bogus" -> "无法识别的参数：--bogus"
UsageError FromParseError(const CLI::ParseError& error, const Language& language);

// An option's value as a finite decimal number (no hexadecimal, nan or inf),
// at least `minimum`, or above it when `above`. Anything else, the empty
// text included, is a UsageError naming the option:
//   StrictNumber("--face-width", "0x10", 0, true, language) -> UsageError
double StrictNumber(std::string_view option, const std::string& text, double minimum, bool above,
                    const Language& language);

// A text option that becomes a field text: a line break or another control
// character cannot be typed into a field, so it is a UsageError naming the
// option.
void RequireFieldText(std::string_view option, const std::optional<std::string>& text,
                      const Language& language);


// Parses `arguments` (UTF-8, without the program's name) into `app`. False
// when --help or --version answered already; a bad command line throws
// UsageError in the user's language.
bool ParseCommandLine(CLI::App& app, std::vector<std::string> arguments, const Language& language);

// A run that failed before its result: under --json the failure document
// (`amend` may add to its "error" member), otherwise the message on standard
// error. Gives kExitFailure.
int ReportFailure(const RunFailure& failure, bool as_json,
                  const std::function<void(nlohmann::json& error)>& amend = {});

// The end of a command whose result is ready. Under --json `document` is
// printed, with an "error" member for `late`, a step after the result that
// failed (starting the editor or the browser); otherwise `print` writes the
// lines and `late` goes to standard error. When standard output cannot take
// them, `unprinted` says so on standard error. Gives the exit status.
int Deliver(bool as_json, const std::function<nlohmann::json()>& document, const std::function<void()>& print,
            const std::optional<RunFailure>& late, const std::u16string& unprinted);

// Prints `document` (UTF-8 JSON, whatever the locale) on standard output.
// False when standard output cannot take it.
bool PrintDocument(const nlohmann::json& document);

// A usage error: under --json as a document on standard output, otherwise on
// standard error with a pointer to --help. Gives kExitUsage.
int ReportUsageError(const UsageError& error, bool as_json, const Language& language);

// Columns in a terminal: two for CJK ideographs and full-width forms, one for
// the rest (Greek letters and primes included):
//   DisplayColumns("挂轮库 a") -> 8
std::size_t DisplayColumns(std::string_view utf8);

// CLI11's help, its columns lined up by terminal columns rather than bytes,
// so that Chinese descriptions start where the English ones do.
class TerminalFormatter : public CLI::Formatter {
 public:
  std::string make_option(const CLI::Option* option, bool is_positional) const override;
};

// Sets up `app`'s help in the user's language: the labels, the groups and
// the formatter above.
void UseHelpLanguage(CLI::App& app, const Language& language);

// Whether the arguments ask for --json, for errors found before they are parsed.
bool AsksForJson(const std::vector<std::string>& arguments);

}  // namespace kestrova::cli
