// Faults of the disk and the system: each ends in a named failure, and the
// report file keeps its earlier bytes and gains the whole report or nothing.
#include <fcntl.h>
#include <sched.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <random>
#include <string>

#include <gtest/gtest.h>

#include "app/calculation_run.h"
#include "base/run_failure.h"
#include "gears/gear_library.h"
#include "report/append_whole.h"
#include "platform/text_encoding.h"
#include "test_files.h"
#include "test_text.h"

namespace kestrova {
namespace {

using testing::ReadBytes;
using testing::RunEnvironment;
using testing::RunInChild;
using testing::U16;
using testing::U8;
using testing::WriteBytes;

class IoFaultTest : public RunEnvironment {
 protected:
  void SetUp() override {
    RunEnvironment::SetUp();
    WriteFourGearLibrary();
    WriteBytes(report(), earlier_);
  }
  FieldTexts Texts() const { return {library().u16string(), u"10", u"90", u"20", u"1"}; }

  // The exit status of a run in a child process: 0 done, else 10 + the failure kind.
  int RunInChildAs(bool unprivileged) {
    return RunInChild(
        [&] {
          try {
            CalculationRun(Texts(), {.open_viewer = false});
            return 0;
          } catch (const RunFailure& failure) {
            return 10 + static_cast<int>(failure.kind());
          }
        },
        unprivileged);
  }

  const std::string earlier_ = std::string(2000, 'x') + "\r\n";
};

constexpr int Failed(FailureKind kind) { return 10 + static_cast<int>(kind); }

TEST_F(IoFaultTest, ReadOnlyReportFile) {
  // The operator, not root, must be able to reach the files.
  chmod(work().c_str(), 0755);
  chmod(drive().c_str(), 0755);
  chmod(library().c_str(), 0644);
  chmod(report().c_str(), 0444);
  EXPECT_EQ(RunInChildAs(true), Failed(FailureKind::ReportNotWritable));
  EXPECT_EQ(ReadBytes(report()), earlier_);
}

TEST_F(IoFaultTest, UnreadableLibrary) {
  chmod(work().c_str(), 0755);
  chmod(library().c_str(), 0);
  EXPECT_EQ(RunInChildAs(true), Failed(FailureKind::LibraryNotReadable));
  EXPECT_EQ(ReadBytes(report()), earlier_);
}

TEST_F(IoFaultTest, DiskFullInTheMiddleOfTheReport) {
  // The file may grow by 48 bytes only: the report is cut off part way, and
  // what got in must be taken back.
  const int status = RunInChild(
      [&] {
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{static_cast<rlim_t>(earlier_.size() + 48), RLIM_INFINITY};
        setrlimit(RLIMIT_FSIZE, &limit);
        try {
          CalculationRun(Texts(), {.open_viewer = false});
          return 0;
        } catch (const RunFailure& failure) {
          return 10 + static_cast<int>(failure.kind()) +
                 (U8(failure.message()).find("文件太大") != std::string::npos ? 100 : 0);
        }
      },
      false);
  EXPECT_EQ(status, Failed(FailureKind::ReportNotWritable) + 100);
  EXPECT_EQ(ReadBytes(report()), earlier_);
}

TEST_F(IoFaultTest, ReportPathIsAFolder) {
  std::filesystem::remove(report());
  std::filesystem::create_directory(report());
  EXPECT_RUN_FAILURE(CalculationRun(Texts(), {.open_viewer = false}), FailureKind::ReportNotWritable,
                     "这是一个文件夹");
  EXPECT_TRUE(std::filesystem::is_directory(report()));
}

TEST_F(IoFaultTest, EditorMissingAfterACompleteReport) {
  setenv("PATH", (work() / "no-bin").c_str(), 1);
  EXPECT_RUN_FAILURE(CalculationRun(Texts()), FailureKind::EditorNotStarted, "无法启动文本编辑器：xdg-open");
  const std::string after = ReadBytes(report());
  ASSERT_EQ(after.substr(0, earlier_.size()), earlier_);
  const std::string added = after.substr(earlier_.size());
  EXPECT_EQ(std::count(added.begin(), added.end(), '\n'), 8);
  EXPECT_EQ(added.substr(added.size() - 48), std::string(46, '-') + "\r\n");
}

TEST_F(IoFaultTest, BinaryGarbageLibrariesFailOrSucceedCleanly) {
  std::mt19937 random(7);
  int failures = 0;
  for (int round = 0; round < 300; ++round) {
    std::string bytes(static_cast<std::size_t>(random() % 600), '\0');
    for (char& c : bytes) c = random() % 4 ? static_cast<char>(random() % 256) : "0123456789,\r\n\""[random() % 14];
    if (round % 3 == 0) bytes = "t\r\n" + std::to_string(random() % 120) + "\r\nh\r\n" + bytes;
    WriteBytes(library(), bytes);
    try {
      CalculationRun(Texts(), {.open_viewer = false});
    } catch (const RunFailure& failure) {
      ++failures;
      EXPECT_NE(failure.kind(), FailureKind::ReportNotWritable);
    }
  }
  EXPECT_GT(failures, 0);
}

long PeakKilobytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

// A file of `size` bytes: `head`, then NUL bytes up to `size`, then `tail`.
void WriteSparse(const std::filesystem::path& path, const std::string& head, std::size_t size,
                 const std::string& tail) {
  WriteBytes(path, head);
  std::filesystem::resize_file(path, size);
  std::ofstream(path, std::ios::binary | std::ios::app) << tail;
}

// `head`, then `size` NUL bytes made on demand, then `tail`.
class HugeSource : public ByteSource {
 public:
  HugeSource(std::string head, std::size_t size, std::string tail)
      : bytes_{std::move(head), {}, std::move(tail)}, nuls_(size) {}
  std::size_t Read(std::span<char> buffer) override {
    while (part_ < 3) {
      const std::size_t left = (part_ == 1 ? nuls_ : bytes_[part_].size()) - at_;
      if (left == 0) {
        ++part_, at_ = 0;
        continue;
      }
      const std::size_t n = std::min(left, buffer.size());
      if (part_ == 1) {
        std::fill_n(buffer.data(), n, '\0');
      } else {
        std::copy_n(bytes_[part_].data() + at_, n, buffer.data());
      }
      at_ += n;
      return n;
    }
    return 0;
  }

 private:
  std::string bytes_[3];
  std::size_t nuls_;
  std::size_t part_ = 0;
  std::size_t at_ = 0;
};

TEST_F(IoFaultTest, HundredMegabyteLinesParseInBoundedMemory) {
  const std::size_t hundred_mb = 100u << 20;
  const long before = PeakKilobytes();

  // A title line of 100 MB is dropped as any title is.
  HugeSource title("title", hundred_mb, "\r\n4\r\nh\r\n30\r\n40\r\n50\r\n60\r\n");
  EXPECT_EQ(ParseGearLibrary(title, u"lib.txt").slots[3].value, 60);

  // An entry of 100 MB is not a number, and is named as too long.
  HugeSource entry("t\r\n4\r\nh\r\n30\r\n40\r\n5", hundred_mb, "\r\n60\r\n");
  const GearLibrary library = ParseGearLibrary(entry, u"lib.txt");
  EXPECT_RUN_FAILURE(SearchTopThree(library, 0.5), FailureKind::TypeMismatch, "第 3 个齿数“5");
  EXPECT_RUN_FAILURE(SearchTopThree(library, 0.5), FailureKind::TypeMismatch, "太长");
  EXPECT_LT(PeakKilobytes() - before, 32 * 1024);
}

TEST_F(IoFaultTest, LibraryFilesBeyondAMegabyteAreNotRead) {
  WriteSparse(library(), "title", 2u << 30, "\r\n4\r\nh\r\n30\r\n40\r\n50\r\n60\r\n");
  EXPECT_RUN_FAILURE(CalculationRun(Texts(), {.open_viewer = false}), FailureKind::LibraryNotReadable,
                     "挂轮库文件过大");
  EXPECT_EQ(ReadBytes(report()), earlier_);
}

TEST_F(IoFaultTest, ANumberItemLongerThanAnyNumberIsNamedAsTooLong) {
  WriteBytes(library(), "t\r\n4\r\nh\r\n30\r\n40\r\n30" + std::string(5000, ' ') + "\r\n60\r\n");
  EXPECT_RUN_FAILURE(CalculationRun(Texts(), {.open_viewer = false}), FailureKind::TypeMismatch,
                     "第 3 个齿数“30");
  EXPECT_RUN_FAILURE(CalculationRun(Texts(), {.open_viewer = false}), FailureKind::TypeMismatch, "太长");
  EXPECT_EQ(ReadBytes(report()), earlier_);
}

// Several runs at once on one report file, half of them under a file size
// limit that their report would pass: every run that succeeded has its
// report in the file exactly once, whole, and a failed run has none.
TEST_F(IoFaultTest, ConcurrentRunsWithFaultsLoseNoReport) {
  constexpr int kRounds = 5;
  constexpr int kRuns = 8;
  int runs = 0;
  int successes = 0;
  int lost = 0;
  std::string expected_file = earlier_;
  for (int round = 0; round < kRounds; ++round) {
    std::vector<pid_t> children;
    for (int run = 0; run < kRuns; ++run) {
      const pid_t pid = fork();
      if (pid == 0) {
        // Each run's constant text is its own, so its report can be found.
        const std::u16string constant = u"10 #" + testing::U16(std::to_string(round * kRuns + run));
        if (run % 2 == 1) {
          std::signal(SIGXFSZ, SIG_IGN);
          const rlimit limit{static_cast<rlim_t>(std::filesystem::file_size(report()) + 100), RLIM_INFINITY};
          setrlimit(RLIMIT_FSIZE, &limit);
        }
        try {
          CalculationRun({library().u16string(), constant, u"90", u"20", u"1"}, {.open_viewer = false});
          _exit(0);
        } catch (const RunFailure&) {
          _exit(1);
        }
      }
      children.push_back(pid);
    }
    std::vector<bool> succeeded;
    for (pid_t pid : children) {
      int status = 0;
      waitpid(pid, &status, 0);
      succeeded.push_back(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    const std::string file = ReadBytes(report());
    ASSERT_EQ(file.compare(0, expected_file.size(), expected_file), 0) << "an earlier report changed";
    const std::string added = file.substr(expected_file.size());
    std::size_t found_length = 0;
    for (int run = 0; run < kRuns; ++run) {
      ++runs;
      const std::string id = std::to_string(round * kRuns + run);
      // The report's line "10 #<id>*sinβ/mn/K=0.5000000" names its run.
      const std::string marker = "10 #" + id + platform::ToAnsi(u"*sinβ");
      const std::size_t count = [&] {
        std::size_t n = 0;
        for (std::size_t at = added.find(marker); at != std::string::npos; at = added.find(marker, at + 1)) ++n;
        return n;
      }();
      const bool success = succeeded[static_cast<std::size_t>(run)];
      EXPECT_EQ(count, success ? 1u : 0u) << "run " << id;
      if (success) ++successes;
      if (success && count == 0) ++lost;
    }
    // Whole reports only: eight lines each, nothing else.
    for (std::size_t at = 0; at < added.size();) {
      const std::size_t end = [&] {
        std::size_t e = at;
        for (int line = 0; line < 8; ++line) e = added.find("\r\n", e) + 2;
        return e;
      }();
      ASSERT_GT(end, at + 8);
      const std::string one = added.substr(at, end - at);
      EXPECT_EQ(std::count(one.begin(), one.end(), '\n'), 8);
      EXPECT_EQ(one.substr(0, 48), std::string(46, '-') + "\r\n");
      EXPECT_EQ(one.substr(one.size() - 48), std::string(46, '-') + "\r\n");
      found_length = end;
      at = end;
    }
    EXPECT_EQ(found_length, added.size());
    expected_file = file;
  }
  EXPECT_EQ(runs, kRounds * kRuns);
  EXPECT_GE(successes, kRounds * kRuns / 2);
  EXPECT_EQ(lost, 0);
  std::printf("concurrent runs: %d, succeeded: %d, reports lost: %d\n", runs, successes, lost);
}

// A report file held by another run: this one waits, then gives up with a
// named failure, the file untouched.
TEST_F(IoFaultTest, AReportFileHeldTooLongIsNamed) {
  const int fd = ::open(report().c_str(), O_RDWR);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(flock(fd, LOCK_EX), 0);
  EXPECT_RUN_FAILURE(AppendWhole(report(), "abc", std::chrono::milliseconds(200)),
                     FailureKind::ReportNotWritable, "报告文件正被另一次计算占用");
  flock(fd, LOCK_UN);
  AppendWhole(report(), "abc", std::chrono::milliseconds(200));
  ::close(fd);
  EXPECT_EQ(ReadBytes(report()), earlier_ + "abc");
}

// A real full disk: a small tmpfs in a mount namespace of a child's own.
// Needs the right to mount, which CI's root has; others skip.
TEST_F(IoFaultTest, AFullDiskIsNamedAndTheReportFileKeepsItsBytes) {
  const std::filesystem::path disk = work() / "small-disk";
  std::filesystem::create_directory(disk);
  const int status = testing::RunInChild(
      [&] {
        if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            mount("tmpfs", disk.c_str(), "tmpfs", 0, "size=64k") != 0) {
          return 77;
        }
        setenv("KESTROVA_DRIVE_D", disk.c_str(), 1);
        const std::string earlier(60 * 1024, 'x');
        WriteBytes(disk / "Marlune.txt", earlier);
        // Fill what is left of the disk.
        WriteBytes(disk / "filler", std::string(3 * 1024, 'f'));
        for (int i = 0; std::filesystem::space(disk).available > 0 && i < 64; ++i) {
          std::ofstream(disk / ("f" + std::to_string(i)), std::ios::binary) << std::string(512, 'f');
        }
        const bool named = testing::FailsAs([&] { CalculationRun(Texts(), {.open_viewer = false}); },
                                            FailureKind::ReportNotWritable, "磁盘已满");
        return named && ReadBytes(disk / "Marlune.txt") == earlier ? 0 : 1;
      },
      false);
  if (status == 77) GTEST_SKIP() << "no right to mount a small file system here";
  EXPECT_EQ(status, 0);
}

TEST_F(IoFaultTest, FieldTextsOfAnyContent) {
  const std::u16string lone = u"9\xD800\xDC00\xDFFF";
  const std::u16string controls(u"\0\x01\x1b\r\n\t\x7f", 7);
  const std::u16string huge(1'000'000, u'9');
  const std::vector<FieldTexts> cases = {
      {library().u16string(), lone, lone, u"20" + lone, lone},
      {library().u16string(), controls, controls, controls + u"2", u"1" + controls},
      {library().u16string(), huge, u"9°" + huge, u"20", u"1"},
      {library().u16string(), u"1", huge + u"'" + huge, huge, u"1"},
      {lone, u"9", u"9", u"20", u"1"},
      {controls, u"9", u"9", u"20", u"1"},
  };
  for (const FieldTexts& texts : cases) {
    WriteBytes(report(), earlier_);
    try {
      const RunResult result = CalculationRun(texts, {.open_viewer = false});
      EXPECT_EQ(result.report_lines.size(), 8u);
      EXPECT_GT(ReadBytes(report()).size(), earlier_.size());
    } catch (const RunFailure& failure) {
      EXPECT_LT(failure.message().size(), 400u);
      EXPECT_EQ(ReadBytes(report()), earlier_);
    }
  }
}

}  // namespace
}  // namespace kestrova
