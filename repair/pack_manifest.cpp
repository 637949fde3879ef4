// Writing and reading a repair pack's manifest, and the names of a pack's entries.
#include "repair/pack_manifest.h"

#include <iterator>

#include "checksum/hex.h"
#include "utf8.h"
#include "verify/release.h"

namespace repair {
namespace {

constexpr std::string_view kFirstLine = "tavrin-doctor repair pack";
constexpr std::string_view kReleaseField = "release ";
constexpr std::size_t kCrcDigits = 8;
constexpr std::size_t kSha256Digits = 64;

std::optional<std::string> Utf8ToLatin1(std::string_view text) {
  if (!utf8::is_valid(text.begin(), text.end())) return std::nullopt;
  std::string out;
  for (auto it = text.begin(); it != text.end();) {
    const char32_t code = utf8::next(it, text.end());
    if (code > 0xFF) return std::nullopt;
    out.push_back(static_cast<char>(code));
  }
  return out;
}

std::optional<std::u16string> Utf8ToUtf16(std::string_view text) {
  if (!utf8::is_valid(text.begin(), text.end())) return std::nullopt;
  return utf8::utf8to16(text);
}

bool HasControlCharacter(std::string_view text) {
  for (const unsigned char c : text) {
    if (c < 0x20 || c == 0x7F) return true;
  }
  return false;
}

// The next line of text from *position, without its "\n" (or "\r\n"); nothing at the end.
std::optional<std::string_view> NextLine(std::string_view text, std::size_t* position) {
  if (*position >= text.size()) return std::nullopt;
  std::size_t end = text.find('\n', *position);
  if (end == std::string_view::npos) end = text.size();
  std::string_view line = text.substr(*position, end - *position);
  *position = end + 1;
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  return line;
}

// "CRC32 SHA256 /key", or the older "CRC32 /key": a key begins with "/", a digest never does.
bool AddFileLine(std::string_view line, PackManifest* manifest) {
  if (line.size() < kCrcDigits + 2 || line[kCrcDigits] != ' ') return false;
  ManifestFile file;
  const std::optional<std::uint32_t> crc = checksum::ParseCrcHex(line.substr(0, kCrcDigits));
  std::string_view key_text = line.substr(kCrcDigits + 1);
  if (!crc) return false;
  file.crc = *crc;
  if (key_text.front() != '/') {
    if (key_text.size() < kSha256Digits + 2 || key_text[kSha256Digits] != ' ') return false;
    file.sha256 = checksum::ParseSha256Hex(key_text.substr(0, kSha256Digits));
    if (!file.sha256) return false;
    key_text.remove_prefix(kSha256Digits + 1);
    if (key_text.front() != '/') return false;
  }
  const std::optional<std::u16string> key = KeyOfEntryName(key_text.substr(1));
  return key && manifest->files.emplace(*key, file).second;
}

}  // namespace

std::string ManifestText(const PackManifest& manifest) {
  std::string text(kFirstLine);
  text += '\n';
  text += kReleaseField;
  text += verify::ReleaseUtf8(manifest.release);
  text += '\n';
  for (const auto& [key, file] : manifest.files) {
    text += checksum::CrcHex(file.crc);
    text += ' ';
    if (file.sha256) {
      text += checksum::Sha256Hex(*file.sha256);
      text += ' ';
    }
    text += utf8::utf16to8(key);
    text += '\n';
  }
  return text;
}

std::optional<PackManifest> ParseManifest(std::string_view text) {
  std::size_t position = 0;
  if (NextLine(text, &position) != kFirstLine) return std::nullopt;
  const std::optional<std::string_view> release_line = NextLine(text, &position);
  if (!release_line || release_line->substr(0, kReleaseField.size()) != kReleaseField) {
    return std::nullopt;
  }
  PackManifest manifest;
  const std::string_view release = release_line->substr(kReleaseField.size());
  std::optional<std::string> release_bytes = Utf8ToLatin1(release);
  if (release.empty() || !release_bytes || HasControlCharacter(release)) return std::nullopt;
  manifest.release = std::move(*release_bytes);
  while (const std::optional<std::string_view> line = NextLine(text, &position)) {
    if (line->empty() && position >= text.size()) break;  // the last line's own line feed
    if (!AddFileLine(*line, &manifest)) return std::nullopt;
  }
  return manifest;
}

std::optional<std::string> EntryNameOf(const std::u16string& key) {
  if (key.size() < 2 || key[0] != u'/') return std::nullopt;
  std::string name;
  try {
    name = utf8::utf16to8(std::u16string_view(key).substr(1));
  } catch (const utf8::exception&) {
    return std::nullopt;  // an unpaired surrogate
  }
  if (!KeyOfEntryName(name)) return std::nullopt;
  return name;
}

std::optional<std::u16string> KeyOfEntryName(std::string_view name) {
  if (name.empty() || HasControlCharacter(name)) return std::nullopt;
  if (name.find(':') != std::string_view::npos || name.find('\\') != std::string_view::npos) {
    return std::nullopt;
  }
  for (std::size_t start = 0; start <= name.size();) {
    std::size_t end = name.find('/', start);
    if (end == std::string_view::npos) end = name.size();
    const std::string_view part = name.substr(start, end - start);
    if (part.empty() || part == "." || part == "..") return std::nullopt;
    start = end + 1;
  }
  std::optional<std::u16string> key = Utf8ToUtf16(name);
  if (!key) return std::nullopt;
  key->insert(key->begin(), u'/');
  return key;
}

}  // namespace repair
