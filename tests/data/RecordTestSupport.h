#pragma once
#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace Korvane::Testing {

// Reads a row, writes it, reads that and writes again: the two written texts must be the same
// (a table exported and imported again is unchanged). Returns the first written text.
template <class Record>
std::string ExpectStableRoundTrip(std::string_view row) {
  auto first = Record::DecodeFromJson(row);
  EXPECT_NE(first, nullptr) << row;
  if (!first) return {};
  std::string written = Record::EncodeToJson(*first);
  auto second = Record::DecodeFromJson(written);
  EXPECT_EQ(Record::EncodeToJson(*second), written) << "row: " << row;
  return written;
}

}  // namespace Korvane::Testing
