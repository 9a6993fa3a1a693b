// Faults of the disk and the system: each ends in a named failure, and the
// report file keeps its earlier bytes and gains the whole report or nothing.
#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>
#include <random>
#include <string>

#include <gtest/gtest.h>

#include "app/calculation_run.h"
#include "base/run_failure.h"
#include "gears/gear_library.h"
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
