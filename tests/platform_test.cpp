// The system layer on its own: error wording, the file class, file names.
#include <string>
#include <system_error>
#include <vector>

#include <gtest/gtest.h>

#include "platform/file.h"
#include "platform/system_error.h"
#include "test_files.h"
#include "test_text.h"

namespace kestrova {
namespace {

using platform::File;
using testing::ReadBytes;
using testing::TempFolder;
using testing::U8;
using testing::WriteBytes;

TEST(SystemError, ChineseReasonsAndTheNumberWhereThereIsNone) {
  struct Case {
    std::error_code error;
    const char* text;
  };
  const std::vector<Case> cases = {
      {std::make_error_code(std::errc::no_such_file_or_directory), "不存在"},
      {std::make_error_code(std::errc::no_space_on_device), "磁盘已满"},
      {std::make_error_code(std::errc::is_a_directory), "这是一个文件夹"},
      {std::make_error_code(std::errc::file_too_large), "文件太大"},
      {{12345, std::generic_category()}, "系统错误 12345"},
  };
  for (const Case& c : cases) EXPECT_EQ(U8(platform::SystemErrorText(c.error)), c.text) << c.error;
  EXPECT_EQ(U8(platform::SystemFailure(FailureKind::FileNotFound, u"a.txt", cases[0].error).message()),
            "文件未找到：a.txt（不存在）");
}

TEST(File, AppendWriteTruncateAndRead) {
  TempFolder temp;
  const auto path = temp / "f.txt";
  std::error_code error;
  File out = File::Open(path, File::Mode::Append, error);
  ASSERT_FALSE(error) << error.message();
  std::size_t written = 0;
  EXPECT_FALSE(out.Write("abc", written));
  EXPECT_EQ(written, 3u);
  EXPECT_FALSE(out.Truncate(1));
  EXPECT_FALSE(out.Write("xy", written));  // lands at the end, after the cut
  EXPECT_FALSE(out.Sync());
  std::uint64_t size = 0;
  EXPECT_FALSE(out.Size(size));
  EXPECT_EQ(size, 3u);
  EXPECT_FALSE(out.Close());
  EXPECT_FALSE(out.Close());  // a second close does nothing
  EXPECT_EQ(ReadBytes(path), "axy");

  File in = File::Open(path, File::Mode::Read, error);
  ASSERT_FALSE(error);
  char buffer[8];
  std::size_t got = 0;
  EXPECT_FALSE(in.Read(buffer, got));
  EXPECT_EQ(std::string(buffer, got), "axy");
  EXPECT_FALSE(in.Read(buffer, got));
  EXPECT_EQ(got, 0u);
}

TEST(File, OpenFailuresGiveTheirCause) {
  TempFolder temp;
  std::error_code error;
  EXPECT_FALSE(File::Open(temp / "absent.txt", File::Mode::Read, error).is_open());
  EXPECT_EQ(error, std::errc::no_such_file_or_directory);
  for (File::Mode mode : {File::Mode::Read, File::Mode::Append}) {
    EXPECT_FALSE(File::Open(temp.path(), mode, error).is_open());
    EXPECT_EQ(error, std::errc::is_a_directory);
  }
}

TEST(PathFromText, OnlyNamesThatNameAFileExactly) {
  EXPECT_FALSE(platform::PathFromText(u""));
  EXPECT_FALSE(platform::PathFromText(std::u16string(u"a\0b", 3)));
  const auto path = platform::PathFromText(u"挂轮库.txt");
  ASSERT_TRUE(path);
  EXPECT_EQ(U8(platform::DisplayPath(*path)), "挂轮库.txt");
}

// Where the menu starts the programs: ~/Kestrova, or Documents\Kestrova.
TEST(UserFolder, MadeWithTheExamplesAndNeverOverwritten) {
  testing::TempFolder temp;
  // UTF-16 names: a narrow literal would be read in the ANSI code page on Windows.
  const std::filesystem::path box(u"挂轮库.txt");
  const std::filesystem::path machine(u"机床.toml");
  const std::filesystem::path examples = temp / "examples";
  std::filesystem::create_directories(examples / "not-a-file");
  testing::WriteBytes(examples / box, "box");
  testing::WriteBytes(examples / machine, "profile");
  const std::filesystem::path folder = temp / "home" / "Kestrova";
  EXPECT_FALSE(platform::PrepareUserFolder(folder, examples));
  EXPECT_EQ(testing::ReadBytes(folder / box), "box");
  EXPECT_EQ(testing::ReadBytes(folder / machine), "profile");
  EXPECT_FALSE(std::filesystem::exists(folder / "not-a-file"));
  // The user's own edits stay; a file missing since is copied again.
  testing::WriteBytes(folder / box, "mine");
  std::filesystem::remove(folder / machine);
  EXPECT_FALSE(platform::PrepareUserFolder(folder, examples));
  EXPECT_EQ(testing::ReadBytes(folder / box), "mine");
  EXPECT_EQ(testing::ReadBytes(folder / machine), "profile");
  // A folder that cannot be made is an error, not a crash.
  testing::WriteBytes(temp / "file", "");
  EXPECT_TRUE(platform::PrepareUserFolder(temp / "file" / "Kestrova", examples));
  // From the install folder, only the examples named: not the programs beside them.
  testing::WriteBytes(examples / "kestrova.exe", "program");
  const std::filesystem::path named = temp / "documents" / "Kestrova";
  EXPECT_FALSE(platform::PrepareUserFolder(named, examples, {box, machine}));
  EXPECT_TRUE(std::filesystem::exists(named / machine));
  EXPECT_FALSE(std::filesystem::exists(named / "kestrova.exe"));
  const std::optional<std::filesystem::path> work = platform::UserWorkFolder();
  ASSERT_TRUE(work);
  EXPECT_EQ(work->filename(), "Kestrova");
}

}  // namespace
}  // namespace kestrova
