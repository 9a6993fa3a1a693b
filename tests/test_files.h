// Temporary folders and files for the tests, and the run environment: the
// report folder (KESTROVA_DRIVE_D) and a fake xdg-open first on PATH. Tests
// never write outside temporary folders.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <algorithm>
#include <iterator>
#include <optional>
#include <vector>

#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

namespace kestrova::testing {

namespace fs = std::filesystem;

// A fresh folder under the system's temporary folder, removed with the object.
class TempFolder {
 public:
  TempFolder() {
    std::string pattern = (fs::temp_directory_path() / "kestrova-test-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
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

inline void WriteBytes(const fs::path& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

inline std::string ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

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

  // The editor's log once the fake editor, started without waiting, has written it.
  std::string WaitForEditorLog(std::size_t lines = 1) const {
    for (int i = 0; i < 500; ++i) {
      const std::string log = ReadBytes(editor_log());
      if (static_cast<std::size_t>(std::count(log.begin(), log.end(), '\n')) >= lines) return log;
      usleep(10'000);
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

}  // namespace kestrova::testing
