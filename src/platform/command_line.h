// The program's arguments and its terminal.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kestrova::platform {

// The arguments after the program's name, in UTF-8. On Windows they come
// from the wide command line, so no character of a file name or a text is
// lost to the ANSI code page; elsewhere `argv` is read in the locale's
// charset.
std::vector<std::string> CommandLineArguments(int argc, char** argv);

// Whether the user's language is Chinese: the messages locale (LC_ALL,
// LC_MESSAGES, LANG) elsewhere, the user interface language on Windows.
bool UserReadsChinese();

// Makes the terminal show UTF-8 output as text (the Windows console takes
// its code page from the program; elsewhere nothing needs doing).
void UseUtf8Terminal();

// Text for the terminal: in the locale's charset elsewhere (GBK under
// zh_CN.gbk, as the report is), UTF-8 for the Windows console, which
// UseUtf8Terminal set to it.
std::string TerminalText(std::u16string_view text);

// Whether standard output is a terminal that shows colours (ANSI escape
// sequences), and the user has not asked for none (NO_COLOR).
bool TerminalShowsColour();

// Whether standard error is a terminal (a console on Windows), where a long
// run may show its progress; a pipe or a file gets none.
bool ErrorIsTerminal();

}  // namespace kestrova::platform
