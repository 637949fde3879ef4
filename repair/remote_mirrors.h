// The publisher's mirror of each release: a short text file, "mirrors.txt", kept with the
// release catalogues (and shipped with them), one line per release:
//
//   # release   address of a folder mirror or of a zip archive of the release's files
//   1.0.3       https://downloads.example.com/tavrin/1.0.3/
//
// Blank lines and lines beginning with "#" are skipped. Publisher data, but read like any file:
// bounded in size and lines, every address checked as a --from address is (https only).
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "platform/platform.h"
#include "repair/remote_url.h"

namespace repair {

inline constexpr const platform::NativeChar* kMirrorListName = TAVRIN_NATIVE("mirrors.txt");
inline constexpr std::uint64_t kLongestMirrorList = 256u << 10;
inline constexpr std::size_t kMostMirrors = 4096;

enum class MirrorListStatus {
  kOk,
  kMissing,     // no list beside the catalogues: no release has a mirror
  kUnreadable,  // error says why
  kTooLarge,    // over kLongestMirrorList bytes or kMostMirrors lines
  kMalformed,   // a line that is no "RELEASE ADDRESS" line, or a release named twice; see line
  kBadAddress,  // an address refused (refusal says why); see line
};

struct MirrorList {
  MirrorListStatus status = MirrorListStatus::kMissing;
  platform::NativePath path;
  platform::Error error;
  std::size_t line = 0;  // kMalformed, kBadAddress: the line, from 1
  UrlRefusal refusal = UrlRefusal::kNone;
  std::map<std::string, std::string> mirrors;  // release -> address
};

// The list's text parsed (path only for the result).
MirrorList ParseMirrorList(const std::string& text);
// The list in folder (the catalogues' folder).
MirrorList ReadMirrorList(const platform::NativePath& folder);

}  // namespace repair
