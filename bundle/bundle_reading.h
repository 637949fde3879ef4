// A support bundle read back at the desk: whether a zip is one (its manifest.json with the keys
// WriteBundle gives it), and what its reports say of the installation: the release, how many files
// were found whole, differing, unreadable and missing, and each check whose verdict was not ok.
// The bundle comes from outside, so each document is read as a stream within bounds
// (bounded_json.h) and only those fields are kept.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "bundle/bounded_json.h"
#include "platform/platform.h"

namespace bundle {

// Real documents are a few KiB (a verification of a whole broken installation some hundred
// KiB); these bounds are far above them and far below what would hurt.
inline constexpr JsonLimits kBundleDocumentLimits{std::size_t{16} << 20, 32, std::size_t{64} << 10};
// The checks kept of check.json, and the bytes of each text kept: a real one has a dozen, each
// a short id.
inline constexpr std::size_t kMostChecksKept = 64;
inline constexpr std::size_t kLongestBundleText = 256;

enum class BundleState {
  kNotABundle,  // no manifest.json, or one without the bundle's keys: an archive of logs
  kRead,        // a bundle whose manifest and reports were read
  kDamaged,     // a bundle (its manifest, or its reports beside a manifest) that could not be read
};

// Why a bundle is damaged.
enum class BundleDamage {
  kNone,
  kUnreadable,    // a document could not be read from the archive (error says why)
  kOverlapping,   // a document's data overlaps another entry's: never read
  kNotJson,       // a document is not JSON, or not of its shape
  kTooLarge,      // a document is longer than kBundleDocumentLimits allows
  kTooDeep,       // nested deeper
  kTooLongToken,  // a string or number longer
};

struct BundleVerification {
  std::optional<std::string> release;  // as the report names it (UTF-8); none when not checked
  std::uint64_t files = 0;             // files of the release checked
  std::uint64_t missing = 0;
  std::uint64_t differing = 0;
  std::uint64_t unreadable = 0;
  std::uint64_t unlisted = 0;        // files found that the catalogue does not list
  bool ok = false;                   // the report's own verdict
  std::optional<std::string> error;  // why the installation could not be checked, in its words

  std::uint64_t broken() const { return differing + unreadable; }
  // Files found whole: those checked less those with a problem (never below 0).
  std::uint64_t whole() const;
};

// A check of check.json whose verdict was not ok.
struct BundleCheck {
  std::string id;       // "free_space"
  std::string verdict;  // "warning", "problem", ...
};

struct BundleReading {
  BundleState state = BundleState::kNotABundle;
  BundleDamage damage = BundleDamage::kNone;
  std::string damaged_document;                    // its name in the bundle
  platform::Error error;                           // kUnreadable: why
  std::string tool_version;                        // the manifest's
  std::string time;                                // the manifest's, "2026-12-31T05:00:00Z"
  std::optional<BundleVerification> verification;  // none without verification.json
  std::vector<BundleCheck> checks_not_ok;          // in the file's order, at most kMostChecksKept
  std::uint64_t checks = 0;                        // checks in check.json
  bool has_checks = false;                         // check.json was there
};

// Whether an entry of a bundle is one of its documents (read here, never as a log).
bool IsBundleDocument(std::string_view entry_name);

// Reads the zip at path as a bundle. A zip that cannot be listed is kNotABundle: its reading as
// an archive of logs says why.
BundleReading ReadBundle(const platform::NativePath& path);

}  // namespace bundle
