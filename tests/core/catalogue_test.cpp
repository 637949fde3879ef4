// The compact catalogue against a std::map of the same records: order, first value kept, look-up,
// whatever order the records come in.
#include "catalogue/catalogue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace {

using catalogue::Catalogue;
using Record = std::pair<std::u16string, std::uint32_t>;

// Keys over a few units with long shared prefixes, including surrogates, 0xFFFF, prefixes of each
// other and the empty key.
std::vector<Record> RandomRecords(std::size_t count, std::uint32_t seed) {
  const std::u16string units = u"/ab\u4E2D\xD83D\xFFFF";
  std::mt19937 random(seed);
  std::vector<Record> records;
  for (std::size_t i = 0; i < count; ++i) {
    std::u16string key = random() % 3 == 0 ? u"/Tavrin_Data/StreamingAssets/" : u"/";
    for (std::size_t n = random() % 12; n > 0; --n) key += units[random() % units.size()];
    records.emplace_back(key, static_cast<std::uint32_t>(random()));
  }
  return records;
}

using Model = std::map<std::u16string, std::uint32_t>;

// Whether entries holds exactly the model's records, in its order.
bool SameRecords(const Catalogue& entries, const Model& model) {
  return std::vector<Record>(entries.begin(), entries.end()) ==
         std::vector<Record>(model.begin(), model.end());
}

void ExpectSameAsMap(const std::vector<Record>& records, const char* order) {
  SCOPED_TRACE(order);
  Model model;
  Catalogue entries;
  for (const Record& record : records) {
    model.emplace(record.first, record.second);
    entries.emplace(record.first, record.second);
  }
  ASSERT_EQ(entries.size(), model.size());
  EXPECT_TRUE(SameRecords(entries, model));
  for (const auto& [key, crc] : model) {
    const auto found = entries.find(key);
    ASSERT_NE(found, entries.end());
    EXPECT_EQ(found->first, key);
    EXPECT_EQ(found->second, crc);
  }
  for (const std::u16string absent : {u"/zz", u"/a\u4E2D\u4E2D\u4E2D\u4E2D\u4E2Dx", u"\u0001"}) {
    EXPECT_EQ(entries.count(absent), model.count(absent));
  }
}

TEST(Catalogue, HoldsWhatAMapHoldsInAnyOrderOfAdding) {
  std::vector<Record> records = RandomRecords(20000, 1);
  ExpectSameAsMap(records, "as generated, with repeated keys");
  std::vector<Record> sorted = records;
  std::stable_sort(sorted.begin(), sorted.end(),
                   [](const Record& a, const Record& b) { return a.first < b.first; });
  ExpectSameAsMap(sorted, "sorted, repeats in a row");
  std::reverse(sorted.begin(), sorted.end());
  ExpectSameAsMap(sorted, "reversed");
  // Mostly sorted: a file a tool rewrote in part.
  std::stable_sort(records.begin(), records.begin() + 15000,
                   [](const Record& a, const Record& b) { return a.first < b.first; });
  ExpectSameAsMap(records, "sorted, then a tail in no order");
}

TEST(Catalogue, CopiesCompareAndKeepWorking) {
  Catalogue entries = {{u"/b", 2}, {u"/a", 1}, {u"/a", 9}};
  Catalogue copy = entries;
  EXPECT_EQ(copy, (Catalogue{{u"/a", 1}, {u"/b", 2}}));
  copy.emplace(u"/c", 3);
  EXPECT_NE(copy, entries);
  EXPECT_EQ(entries.size(), 2u);
  EXPECT_EQ(copy.find(u"/c")->second, 3u);
  copy.clear();
  EXPECT_TRUE(copy.empty());
  EXPECT_EQ(copy.begin(), copy.end());
  Catalogue moved = std::move(entries);
  EXPECT_EQ(moved.size(), 2u);
  EXPECT_TRUE(entries.empty()) << "a catalogue moved from is empty, not broken";  // NOLINT
  entries.emplace(u"/d", 4);
  EXPECT_EQ(entries, (Catalogue{{u"/d", 4}}));
}

// Keys longer than a block of the arena, and many records: nothing is lost at block edges.
TEST(Catalogue, LongKeysAndBlockEdges) {
  Model model;
  Catalogue entries;
  for (std::uint32_t i = 0; i < 3000; ++i) {
    std::u16string key =
        u"/" + std::u16string(1 + (i * 7919) % 700, static_cast<char16_t>(u'a' + i % 26));
    if (i % 1000 == 0) key += std::u16string(600000, u'x');  // more than a block holds
    model.emplace(key, i);
    entries.emplace(key, i);
  }
  EXPECT_TRUE(SameRecords(entries, model));
}

}  // namespace
