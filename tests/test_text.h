// Small helpers shared by the tests: readable text, and the check that a
// statement fails as a run fails.
#pragma once

#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "base/run_failure.h"
#include "base/utf.h"

namespace kestrova::testing {

// UTF-16 shown as UTF-8, so that failures print readable text.
inline std::string U8(std::u16string_view text) { return ToUtf8(text); }
inline std::u16string U16(std::string_view utf8) { return FromUtf8(utf8); }

// Success when `statement` throws RunFailure of `kind` whose message holds
// `part` (UTF-8); otherwise says what happened instead.
template <class Statement>
::testing::AssertionResult FailsAs(Statement&& statement, FailureKind kind, std::string_view part) {
  try {
    statement();
  } catch (const RunFailure& failure) {
    const std::string message = U8(failure.message());
    if (failure.kind() != kind) {
      return ::testing::AssertionFailure() << "failed as another kind: " << message;
    }
    if (message.find(part) == std::string::npos) {
      return ::testing::AssertionFailure() << "message \"" << message << "\" lacks \"" << part << "\"";
    }
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure() << "did not fail";
}

}  // namespace kestrova::testing

// EXPECT_RUN_FAILURE(ReadGearLibrary(u""), FailureKind::FileNotFound, "文件名为空");
#define EXPECT_RUN_FAILURE(statement, kind, part) \
  EXPECT_TRUE(::kestrova::testing::FailsAs([&] { statement; }, kind, part))

