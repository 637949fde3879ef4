// Text conversions and placeholder filling for the text table.
#include "resources/texts.h"

#include <algorithm>
#include <iterator>

#include "utf8.h"

namespace texts {
namespace {

template <typename Char>
std::basic_string<Char> FillPattern(
    std::basic_string_view<Char> pattern,
    std::initializer_list<std::pair<std::basic_string_view<Char>, std::basic_string_view<Char>>>
        values) {
  std::basic_string<Char> out;
  std::size_t at = 0;
  while (at < pattern.size()) {
    const std::size_t open = pattern.find(Char('{'), at);
    const std::size_t close =
        open == pattern.npos ? pattern.npos : pattern.find(Char('}'), open + 1);
    if (close == pattern.npos) break;
    out.append(pattern.substr(at, open - at));
    const std::basic_string_view<Char> name = pattern.substr(open + 1, close - open - 1);
    const std::basic_string_view<Char> whole = pattern.substr(open, close - open + 1);
    std::basic_string_view<Char> value = whole;
    for (const auto& [key, given] : values) {
      if (key == name) value = given;
    }
    out.append(value);
    at = close + 1;
  }
  out.append(pattern.substr(std::min(at, pattern.size())));
  return out;
}

}  // namespace

std::string Utf8(std::wstring_view text) {
  std::string out;
  if constexpr (sizeof(wchar_t) == 2) {
    utf8::utf16to8(text.begin(), text.end(), std::back_inserter(out));
  } else {
    utf8::utf32to8(text.begin(), text.end(), std::back_inserter(out));
  }
  return out;
}

std::wstring Wide(std::string_view text) {
  const std::string valid = utf8::replace_invalid(std::string(text));
  std::wstring out;
  if constexpr (sizeof(wchar_t) == 2) {
    utf8::utf8to16(valid.begin(), valid.end(), std::back_inserter(out));
  } else {
    utf8::utf8to32(valid.begin(), valid.end(), std::back_inserter(out));
  }
  return out;
}

std::string Fill(std::string_view pattern, Values values) { return FillPattern(pattern, values); }

std::wstring Fill(std::wstring_view pattern,
                  std::initializer_list<std::pair<std::wstring_view, std::wstring_view>> values) {
  return FillPattern(pattern, values);
}

}  // namespace texts
