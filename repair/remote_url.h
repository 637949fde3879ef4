// The address of a repair source on a server, as the user or the publisher's mirror list gives
// it: only https://, a folder (ending in "/") or a zip archive (ending in ".zip"), and the
// address of each catalogue key below a folder, every path segment percent-encoded.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace repair {

// Longer addresses are refused: far above a real mirror's, bounded for what comes from outside.
inline constexpr std::size_t kLongestSourceUrl = 2048;

enum class UrlKind { kFolder, kZip };

enum class UrlRefusal {
  kNone,
  kPlainHttp,       // http://: the files would travel unchecked by anyone on the way
  kOtherScheme,     // no https:// address at all (ftp://, file://, ...)
  kNoHost,          // nothing, or no plain host[:port], after "https://"
  kCredentials,     // user:password@ in the address: a secret in the clear, never sent
  kQuery,           // "?" or "#": keys are appended to the path, a query would swallow them
  kBadText,         // spaces, control characters, non-ASCII, a bad %XX, or too long
  kNotFolderOrZip,  // the path ends neither in "/" (a folder) nor in ".zip" (an archive)
};

struct SourceUrl {
  std::string text;  // as given, checked
  UrlKind kind = UrlKind::kFolder;
};

// Whether text looks like an address rather than a path: "scheme://..." with a letter first.
bool LooksLikeUrl(std::string_view text);

// text checked as a repair source's address; nothing with *refusal saying why not.
std::optional<SourceUrl> ParseSourceUrl(std::string_view text, UrlRefusal* refusal);

// The address of key's file below the folder address base ("https://h/p/" + "Tavrin_Data/a%20b"):
// each segment of the key's UTF-8 percent-encoded but for letters, digits and "-._~". Nothing
// for a key that is no plain relative path (EntryNameOf, KeyOfEntryName) or one of whose
// segments decodes to "." or ".." or holds a separator once its own %XX are decoded (a server
// that decodes twice must not be led out of the mirror either).
std::optional<std::string> KeyUrl(const std::string& base, const std::u16string& key);

}  // namespace repair
