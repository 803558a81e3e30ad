// The whole-file write in-process, on Linux and on Windows alike: a new file, a file
// replaced whole, refusals that leave what was there and nothing beside it, and the null
// device written in place; and the file of lines, appended to line by line.
#include "cli/output_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#endif

#include "cli/argument_echo.h"

namespace {

namespace fs = std::filesystem;

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteFile(const fs::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

// Bytes of every value, as raw samples are, a line end among them.
std::vector<unsigned char> Samples(std::size_t count) {
  std::vector<unsigned char> bytes(count);
  for (std::size_t i = 0; i < count; ++i) bytes[i] = static_cast<unsigned char>(i * 7 + 10);
  return bytes;
}

class OutputFileTest : public testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("kovra-output-file-" + std::string(testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override {
    std::error_code ignored;
    fs::remove_all(dir_, ignored);
  }
  std::vector<std::string> Entries() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir_)) {
      names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
  }
  fs::path dir_;
};

TEST_F(OutputFileTest, WritesANewFileAndReplacesAnOldOneWhole) {
  const struct {
    const char* Name;
    const char* Before;  // nullptr: no file there
    std::size_t OldBytes;
  } rows[] = {
      {"no file there", nullptr, 0},
      {"a shorter file", "older samples", 0},
      {"a longer file", nullptr, 1 << 20},
  };
  const std::vector<unsigned char> bytes = Samples(100000);
  for (const auto& row : rows) {
    SCOPED_TRACE(row.Name);
    const fs::path path = dir_ / "out.wav";
    fs::remove(path);
    if (row.Before != nullptr) WriteFile(path, row.Before);
    if (row.OldBytes != 0) WriteFile(path, std::string(row.OldBytes, 'x'));
    std::string error;
    ASSERT_TRUE(WriteOutputFile(path.string(), bytes, error)) << error;
    EXPECT_EQ(error, "");
    EXPECT_TRUE(ReadFile(path) == std::string(bytes.begin(), bytes.end()));
    EXPECT_EQ(Entries(), std::vector<std::string>{"out.wav"});
  }
}

TEST_F(OutputFileTest, ARefusedWriteLeavesWhatWasThereAndNothingBeside) {
  struct Row {
    const char* Name;
    fs::path Path;
    std::function<void()> Before;
  };
  std::vector<Row> rows = {
      {"a folder of that name", dir_ / "out.wav",
       [&] {
         fs::create_directory(dir_ / "out.wav");
         WriteFile(dir_ / "out.wav" / "inside", "kept");
       }},
      {"a folder on the way that is missing", dir_ / "missing" / "out.wav", [] {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.Name);
    row.Before();
    const std::vector<std::string> before = Entries();
    std::string error;
    EXPECT_FALSE(WriteOutputFile(row.Path.string(), Samples(4096), error));
    const std::string named = EchoArgument(row.Path.string()) + ": ";
    EXPECT_EQ(error.rfind(named, 0), 0u) << error;
    EXPECT_GT(error.size(), named.size()) << "no reason given";
    EXPECT_EQ(error.find('\n'), std::string::npos) << error;
    EXPECT_EQ(Entries(), before);
  }
  EXPECT_EQ(ReadFile(dir_ / "out.wav" / "inside"), "kept");
}

#ifdef _WIN32
// Windows refuses to replace a file that another program holds open without sharing its
// deletion, as a player does with the file it plays.
TEST_F(OutputFileTest, AFileHeldOpenElsewhereIsLeftAsItWas) {
  const fs::path path = dir_ / "out.wav";
  WriteFile(path, "the recording that plays");
  const HANDLE held = CreateFileA(path.string().c_str(), GENERIC_READ,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  std::string error;
  const bool written = WriteOutputFile(path.string(), Samples(4096), error);
  CloseHandle(held);
  EXPECT_FALSE(written);
  EXPECT_EQ(error.rfind(EchoArgument(path.string()) + ": ", 0), 0u) << error;
  EXPECT_EQ(ReadFile(path), "the recording that plays");
  EXPECT_EQ(Entries(), std::vector<std::string>{"out.wav"});
}
#endif

TEST_F(OutputFileTest, TheNullDeviceIsWrittenInPlace) {
#ifdef _WIN32
  const std::string device = "NUL";
#else
  const std::string device = "/dev/null";
#endif
  std::string error;
  EXPECT_TRUE(WriteOutputFile(device, Samples(4096), error)) << error;
#ifndef _WIN32
  EXPECT_TRUE(fs::is_character_file(device));
#endif
  EXPECT_TRUE(Entries().empty());
}

// Lines go after what the file held, each whole, in a file made when there is none; its
// line ends are the platform's text file's.
TEST_F(OutputFileTest, LinesAreAppendedWholeAfterWhatWasThere) {
#ifdef _WIN32
  const std::string end = "\r\n";
#else
  const std::string end = "\n";
#endif
  for (const char* before : {"", "kept\n"}) {
    SCOPED_TRACE(before);
    const fs::path path = dir_ / "station.log";
    fs::remove(path);
    if (before[0] != '\0') WriteFile(path, before);
    LineFile file;
    std::string error;
    ASSERT_TRUE(OpenLineFile(path.string(), file, error)) << error;
    EXPECT_TRUE(AppendLine(file, "{\"one\":1}\n", error)) << error;
    EXPECT_TRUE(AppendLine(file, "{\"two\":2}\n", error)) << error;
    CloseLineFile(file);
    EXPECT_EQ(file.Handle, -1);
    EXPECT_EQ(ReadFile(path), std::string(before) + "{\"one\":1}" + end + "{\"two\":2}" + end);
  }
}

// A file that cannot be opened, and a line that cannot be written, say which and why in a
// line; the file stays open for the next line.
TEST_F(OutputFileTest, AFileOfLinesThatFailsSaysSo) {
  LineFile file;
  std::string error;
  const fs::path missing = dir_ / "missing" / "station.log";
  EXPECT_FALSE(OpenLineFile(missing.string(), file, error));
  EXPECT_EQ(error.rfind(EchoArgument(missing.string()) + ": ", 0), 0u) << error;
  EXPECT_EQ(file.Handle, -1);
#ifndef _WIN32
  ASSERT_TRUE(OpenLineFile("/dev/full", file, error)) << error;
  for (int i = 0; i < 2; ++i) {
    error.clear();
    EXPECT_FALSE(AppendLine(file, "{}\n", error));
    EXPECT_EQ(error, "/dev/full: No space left on device");
  }
  CloseLineFile(file);
#endif
}

}  // namespace
