// The ".." component test, written once for names of any code unit.
#include "checksum/climbs_out.h"

namespace checksum {
namespace {

template <typename Char>
bool HasParentComponent(std::basic_string_view<Char> name) {
  constexpr Char kSeparators[] = {Char('/'), Char('\\'), Char(0)};
  constexpr Char kParent[] = {Char('.'), Char('.'), Char(0)};
  std::size_t start = 0;
  while (start <= name.size()) {
    std::size_t end = name.find_first_of(kSeparators, start);
    if (end == std::basic_string_view<Char>::npos) end = name.size();
    if (name.substr(start, end - start) == kParent) return true;
    start = end + 1;
  }
  return false;
}

}  // namespace

bool ClimbsOut(std::string_view name) { return HasParentComponent(name); }

bool ClimbsOut(std::u16string_view name) { return HasParentComponent(name); }

}  // namespace checksum
