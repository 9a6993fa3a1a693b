// Temporary folders and files for the tests, and the run environment: the
// report folder (KESTROVA_DRIVE_D) and a fake xdg-open first on PATH. Tests
// never write outside temporary folders.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#ifndef _WIN32
#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <gtest/gtest.h>

namespace kestrova::testing {

namespace fs = std::filesystem;

// A fresh folder under the system's temporary folder, removed with the object.
class TempFolder {
 public:
  TempFolder() {
    std::random_device seed;
    std::mt19937_64 random(seed());
    for (int attempt = 0; attempt < 100; ++attempt) {
      path_ = fs::temp_directory_path() / ("kestrova-test-" + std::to_string(random() % 1'000'000'000));
      if (fs::create_directory(path_)) return;
    }
    throw std::runtime_error("cannot make a temporary folder");
  }
  ~TempFolder() {
    std::error_code ignored;
    // Restore write permission first, so that a test's read-only pieces go too.
    for (auto it = fs::recursive_directory_iterator(path_, ignored);
         it != fs::recursive_directory_iterator(); it.increment(ignored)) {
      fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ignored);
    }
    fs::remove_all(path_, ignored);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const fs::path& path() const { return path_; }
  fs::path operator/(std::string_view name) const { return path_ / name; }

 private:
  fs::path path_;
};

// Opens with the wide name on Windows, so that any file name works.
inline std::FILE* OpenFile(const fs::path& path, bool write) {
#ifdef _WIN32
  return _wfopen(path.c_str(), write ? L"wb" : L"rb");
#else
  return std::fopen(path.c_str(), write ? "wb" : "rb");
#endif
}

inline void WriteBytes(const fs::path& path, std::string_view bytes) {
  std::FILE* file = OpenFile(path, true);
  const bool ok = file != nullptr && std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  if (file == nullptr || std::fclose(file) != 0 || !ok) {
    throw std::runtime_error("cannot write " + path.string());
  }
}

// The file's bytes; empty when it is missing.
inline std::string ReadBytes(const fs::path& path) {
  std::string bytes;
  if (std::FILE* file = OpenFile(path, false)) {
    char buffer[1 << 16];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, file)) > 0;) bytes.append(buffer, n);
    std::fclose(file);
  }
  return bytes;
}

#ifndef _WIN32

// Points the report at a temporary drive D: and the editor at a fake
// xdg-open that appends each call's arguments, one line a call, to
// editor_log(). Restores the environment afterwards.
class RunEnvironment : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(drive());
    fs::create_directories(bin());
    const fs::path fake = bin() / "xdg-open";
    WriteBytes(fake, "#!/bin/sh\nprintf '%s\\n' \"$*\" >> '" + editor_log().string() + "'\n");
    fs::permissions(fake, fs::perms::owner_all);
    Save("KESTROVA_DRIVE_D", drive().string());
    const char* path = std::getenv("PATH");
    Save("PATH", bin().string() + ":" + (path ? path : "/usr/bin:/bin"));
  }

  void TearDown() override {
    for (const auto& [name, value] : saved_) {
      if (value) {
        setenv(name.c_str(), value->c_str(), 1);
      } else {
        unsetenv(name.c_str());
      }
    }
  }

  fs::path drive() const { return temp_ / "drive-d"; }
  fs::path bin() const { return temp_ / "bin"; }
  fs::path report() const { return drive() / "Marlune.txt"; }
  fs::path editor_log() const { return temp_ / "editor.log"; }
  fs::path work() const { return temp_.path(); }
  // The library of the gears 30, 40, 50, 60 in the work folder.
  fs::path library() const { return work() / "lib.txt"; }
  void WriteFourGearLibrary() const {
    WriteBytes(library(), "Gears\r\n4\r\nteeth\r\n30\r\n40\r\n50\r\n60\r\n");
  }

  // The editor's log once the fake editor, started without waiting, has written it.
  std::string WaitForEditorLog(std::size_t lines = 1) const {
    for (int i = 0; i < 500; ++i) {
      const std::string log = ReadBytes(editor_log());
      if (static_cast<std::size_t>(std::count(log.begin(), log.end(), '\n')) >= lines) return log;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return ReadBytes(editor_log());
  }

  void Save(const std::string& name, const std::string& value) {
    const char* old = std::getenv(name.c_str());
    saved_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
    setenv(name.c_str(), value.c_str(), 1);
  }

  TempFolder temp_;

 private:
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

// Runs `body` in a child process and gives its exit status (-1 when it died
// by a signal). With `unprivileged`, a root test drops to user nobody first,
// so that file permissions hold as they do for an operator.
template <class Body>
int RunInChild(Body body, bool unprivileged) {
  const pid_t pid = fork();
  if (pid == 0) {
    if (unprivileged && geteuid() == 0) {
      if (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0) _exit(100);
    }
    _exit(body());
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

#endif  // _WIN32

}  // namespace kestrova::testing
