#include "cli/terminal.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <iostream>
#include <memory>

#include "base/number_chars.h"
#include "base/utf.h"
#include "convert/field_text.h"
#include "platform/command_line.h"

namespace kestrova::cli {

UsageError::UsageError(std::u16string message) : std::runtime_error(ToUtf8(message)), message_(std::move(message)) {}

Language UserLanguage() { return {platform::UserReadsChinese()}; }

std::string Red(std::string_view utf8) {
  static const bool colour = platform::TerminalShowsColour();
  return colour ? "\x1b[31m" + std::string(utf8) + "\x1b[0m" : std::string(utf8);
}

void Print(std::string_view utf8) { std::cout << platform::TerminalText(FromUtf8(utf8)); }

void PrintLine(std::string_view utf8) {
  Print(utf8);
  std::cout << '\n';
}

void Complain(const std::u16string& message) {
  std::cerr << platform::TerminalText(u"kestrova-cli: " + message) << '\n';
  std::cerr.flush();
}

std::vector<std::string> Arguments(int argc, char** argv) {
  std::vector<std::string> split;
  for (std::string& argument : platform::CommandLineArguments(argc, argv)) {
    if (argument.size() > 3 && argument.starts_with("--") && argument.back() == '=' &&
        argument.find('=') == argument.size() - 1) {
      split.push_back(argument.substr(0, argument.size() - 1));
      split.emplace_back();
    } else {
      split.push_back(std::move(argument));
    }
  }
  return split;
}

UsageError FromParseError(const CLI::ParseError& error, const Language& language) {
  const std::string what = error.what();

  // CLI11 says "<subject>: <reason>" or "<reason>: <subject>"; the subject is
  // what the user typed, and is kept as it is.
  const std::size_t colon = what.find(": ");
  const std::string after = colon == std::string::npos ? what : what.substr(colon + 2);
  const std::string before = colon == std::string::npos ? what : what.substr(0, colon);
  std::string message;
  if (dynamic_cast<const CLI::ExtrasError*>(&error) != nullptr) {
    message = language("无法识别的参数：", "unexpected arguments: ") + after;
  } else if (dynamic_cast<const CLI::ArgumentMismatch*>(&error) != nullptr) {
    message = language("选项缺少值或值的个数不对：", "wrong number of values for ") + before;
  } else if (dynamic_cast<const CLI::ConversionError*>(&error) != nullptr ||
             dynamic_cast<const CLI::ValidationError*>(&error) != nullptr) {
    message = language("选项的值无效：", "invalid value: ") + what;
  } else if (dynamic_cast<const CLI::OptionNotFound*>(&error) != nullptr) {
    message = language("没有这个选项：", "no such option: ") + what;
  } else {
    message = language("参数有误：", "") + what;
  }
  return UsageError(FromUtf8(message));
}

double StrictNumber(std::string_view option, const std::string& text, double minimum, bool above,
                    const Language& language) {
  double value = 0;
  const char* first = text.data();
  const char* last = text.data() + text.size();
  const auto [end, ec] = FromChars(first, last, value, std::chars_format::general);
  const bool decimal = text.find_first_not_of("0123456789.eE-") == std::string::npos;
  const bool in_range = above ? value > minimum : value >= minimum;
  if (text.empty() || !decimal || ec != std::errc{} || end != last || !std::isfinite(value) || !in_range) {
    const std::string bound = (above ? language("大于 ", "above ") : language("不小于 ", "at least ")) +
                              std::string(minimum == 0 ? "0" : std::to_string(minimum));
    throw UsageError(FromUtf8(std::string(option) + language(" 的值“", " takes a finite decimal number ") +
                              (language.chinese ? text + "”无效：须为" + bound + "的有限十进制数"
                                                : bound + ", not \"" + text + "\"")));
  }
  return value;
}

void RequireFieldText(std::string_view option, const std::optional<std::string>& text,
                      const Language& language) {
  if (!text || !HasControlCharacter(FromUtf8(*text))) return;
  throw UsageError(FromUtf8(std::string(option) +
                            language(" 的值里有换行或其他控制字符，输入框里不能有这样的字符",
                                     " holds a line break or another control character, which no field can hold")));
}

bool ParseCommandLine(CLI::App& app, std::vector<std::string> arguments, const Language& language) {
  try {
    std::reverse(arguments.begin(), arguments.end());  // CLI11 takes them last first
    app.parse(arguments);
  } catch (const CLI::CallForHelp& e) {
    app.exit(e);
    return false;
  } catch (const CLI::CallForVersion& e) {
    app.exit(e);
    return false;
  } catch (const CLI::ParseError& e) {
    throw FromParseError(e, language);
  }
  return true;
}

int ReportFailure(const RunFailure& failure, bool as_json,
                  const std::function<void(nlohmann::json& error)>& amend) {
  if (as_json) {
    nlohmann::json document = FailureDocument(failure);
    if (amend) amend(document["error"]);
    if (PrintDocument(document)) return kExitFailure;
  }
  Complain(failure.message());
  return kExitFailure;
}

int Deliver(bool as_json, const std::function<nlohmann::json()>& document, const std::function<void()>& print,
            const std::optional<RunFailure>& late, const std::u16string& unprinted) {
  bool printed = false;
  if (as_json) {
    nlohmann::json whole = document();
    if (late) whole["error"] = FailureDocument(*late)["error"];
    printed = PrintDocument(whole);
  } else {
    print();
    std::cout.flush();
    printed = static_cast<bool>(std::cout);
  }
  if (!printed) Complain(unprinted);
  if (late && !as_json) Complain(late->message());
  return printed && !late ? kExitSuccess : kExitFailure;
}

bool PrintDocument(const nlohmann::json& document) {
  std::cout << document.dump(2) << '\n';
  std::cout.flush();
  return static_cast<bool>(std::cout);
}

int ReportUsageError(const UsageError& error, bool as_json, const Language& language) {
  if (as_json) {
    if (!PrintDocument(FailureDocument("Usage", error.message()))) Complain(error.message());
  } else {
    Complain(error.message() + FromUtf8(language("。用 --help 查看用法。", ". Run with --help for more information.")));
  }
  return kExitUsage;
}

std::size_t DisplayColumns(std::string_view utf8) {
  std::size_t columns = 0;
  for (char16_t c : FromUtf8(utf8)) {
    if (c >= 0xDC00 && c <= 0xDFFF) continue;  // the second half of a pair
    columns += (c >= 0x2E80 && c <= 0xA4CF) || (c >= 0xFF00 && c <= 0xFF60) ? 2 : 1;
  }
  return columns;
}

std::string TerminalFormatter::make_option(const CLI::Option* option, bool is_positional) const {
  const std::string name = "  " + make_option_name(option, is_positional) + make_option_opts(option);
  const std::string description = make_option_desc(option);
  const std::size_t width = get_column_width();
  std::string out = name;
  const std::size_t used = DisplayColumns(name);
  if (!description.empty()) {
    out += used >= width ? "\n" + std::string(width, ' ') : std::string(width - used, ' ');
    for (const char c : description) {
      out += c;
      if (c == '\n') out += std::string(width, ' ');
    }
  }
  return out + "\n";
}

void UseHelpLanguage(CLI::App& app, const Language& language) {
  auto formatter = std::make_shared<TerminalFormatter>();
  formatter->label("Usage", language("用法", "Usage"));
  formatter->label("OPTIONS", language("选项", "OPTIONS"));
  formatter->label("TEXT", language("文本", "TEXT"));
  formatter->label("NUMBER", language("数", "NUMBER"));
  formatter->label("TEETH", language("齿数", "TEETH"));
  formatter->label("FILE", language("文件", "FILE"));
  formatter->label("HAND", language("左|右", "左|右"));
  formatter->column_width(33);
  app.formatter(formatter);
  app.option_defaults()->group(language("选项", "Options"));
}

bool AsksForJson(const std::vector<std::string>& arguments) {
  for (const std::string& argument : arguments) {
    if (argument == "--json") return true;
  }
  return false;
}

}  // namespace kestrova::cli
