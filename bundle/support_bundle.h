// The support bundle: one zip a player mails to customer service, holding the doctor's reports
// and the game's logs, every file redacted (redaction.h) before it is written, each log bounded
// in size, and a manifest that says what is inside and how much was left out.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "bundle/redaction.h"
#include "platform/platform.h"

namespace bundle {

// The most of one log a bundle holds: its first and its last half of this, between them a line
//   --- tavrin-doctor: N bytes left out here ---
// (kCutLine with N filled in).
inline constexpr std::uint64_t kMostLogBytes = std::uint64_t{4} * 1024 * 1024;
inline constexpr const char* kCutLineStart = "--- tavrin-doctor: ";
inline constexpr const char* kCutLineEnd = " bytes left out here ---\n";

// A file made by the caller (a report as JSON), and a log read from disk.
struct BundleDocument {
  std::string name;  // its name in the zip, "/" between folders
  std::string text;
};
struct BundleLog {
  std::string name;
  platform::NativePath path;
};

struct BundleRequest {
  platform::NativePath output;  // replaced only by a whole bundle
  Identity identity;
  std::vector<BundleDocument> documents;
  std::vector<BundleLog> logs;
  std::string tool_version;
  std::int64_t time = 0;  // when it was made, seconds since 1970-01-01 UTC
  std::uint64_t most_log_bytes = kMostLogBytes;
};

// A file of the bundle: its name, its size before redaction, whether it was cut (a log over the
// bound), and why a log could not be read (whole: then what was read is kept).
struct BundledFile {
  std::string name;
  std::uint64_t bytes = 0;
  bool cut = false;
  platform::Error error;
};

enum class BundleStatus { kWritten, kWriteFailed };

struct BundleResult {
  BundleStatus status = BundleStatus::kWritten;
  platform::Error error;           // kWriteFailed: why, naming the output
  std::vector<BundledFile> files;  // the documents, the logs, then manifest.json
  RedactionCounts counts;          // over every file
};

// The manifest's name, and its keys in order: tool_version, time ("2026-12-31T05:00:00Z"), os
// (name, version, edition, machine, system_bits, program_bits: platform::OperatingSystem, its
// text redacted too), redactions (user, home, machine, ip, email: how many of each), files (name,
// bytes, cut, error: null or the system's reason).
inline constexpr const char* kManifestName = "manifest.json";

// Writes the bundle through a temporary file beside output that replaces it only when the whole
// archive was written. The user names of every file's profile paths are learned first, so that
// each is left out of every file.
BundleResult WriteBundle(const BundleRequest& request);

// Writes the bundle (request.output aside) as the new file name inside folder, given its name
// only once written whole; nothing that already has the name is touched (kWriteFailed, EEXIST).
BundleResult WriteNewBundle(const BundleRequest& request, const platform::Folder& folder,
                            const platform::NativePath& name);

// The time as ISO 8601 in UTC, to the second.
std::string UtcTimeText(std::int64_t seconds);

}  // namespace bundle
