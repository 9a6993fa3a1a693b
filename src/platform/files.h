// Files as the run uses them: a library read in sequence, a report appended
// whole or not at all, the report's fixed place.
#pragma once

#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>

namespace kestrova::platform {

// A file open for sequential reading, closed when the object goes.
// The name is the operator's text exactly as typed; a relative name is
// resolved against the current directory. Throws RunFailure(FileNotFound)
// naming the file when it cannot be opened, or when it is a folder.
class InputFile {
 public:
  explicit InputFile(std::u16string_view name);
  ~InputFile();
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;

  // The next byte, or EOF at the end. A read error throws
  // RunFailure(FileNotFound) naming the file.
  int Next() {
    if (position_ < filled_) return static_cast<unsigned char>(buffer_[position_++]);
    return Refill();
  }
  // The next byte without consuming it, or EOF.
  int Peek() {
    const int c = Next();
    if (c != EOF) --position_;
    return c;
  }

  const std::u16string& name() const { return name_; }

 private:
  int Refill();

  std::u16string name_;
  std::FILE* file_ = nullptr;
  char buffer_[1 << 16];
  std::size_t position_ = 0;
  std::size_t filled_ = 0;
};

// Appends `bytes` to the file at `path`, creating it when missing, in one
// write. If anything fails after the file was opened, the file is cut back to
// its length before the call: it gains the whole of `bytes` or nothing.
// Throws RunFailure(ReportNotWritable) naming the path and the cause.
void AppendWhole(const std::filesystem::path& path, std::string_view bytes);

// Lets a write beyond the process's file size limit fail with an error the
// report writer can undo, instead of ending the program half way (SIGXFSZ).
// Both front ends call it at start.
void IgnoreFileSizeSignal();

// The path for messages and the terminal.
std::u16string DisplayPath(const std::filesystem::path& path);

}  // namespace kestrova::platform
