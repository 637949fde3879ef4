// Any bytes as a release's SHA-256 list: a list that reads whole writes back, line by line, to a
// list that reads to the same keys and digests, and no key it names can leave the game folder.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "catalogue/sha256_list.h"
#include "checksum/climbs_out.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  catalogue::Sha256List list;
  if (!catalogue::ParseSha256List(text, &list).ok()) {
    if (!list.empty()) std::abort();  // a refused list is used in no part
    return 0;
  }
  std::string again;
  for (std::size_t i = 0; i < list.size(); ++i) {
    const std::u16string key = list.KeyAt(i);
    if (key.size() < 2 || key[0] != u'/' || checksum::ClimbsOut(key)) std::abort();
    again += *catalogue::Sha256ListLine(key, *list.Find(key)) + "\n";
  }
  catalogue::Sha256List reread;
  if (!catalogue::ParseSha256List(again, &reread).ok() || reread.size() != list.size())
    std::abort();
  for (std::size_t i = 0; i < list.size(); ++i) {
    if (reread.KeyAt(i) != list.KeyAt(i) ||
        reread.Find(list.KeyAt(i)) != list.Find(list.KeyAt(i))) {
      std::abort();
    }
  }
  return 0;
}
