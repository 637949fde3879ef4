// Publishing a release for repairs over HTTPS: a known-good installation, verified against its
// catalogue (and SHA-256 list) first, laid out in a folder any static web server can serve as
// the release's folder mirror: every file at its key's path, the catalogue and its SHA-256 list
// beside them (docs/publishing.md).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "repair/mirror_names.h"
#include "verify/catalogue_search.h"
#include "verify/installation.h"

namespace repair {

struct PublishRequest {
  platform::NativePath good_game;  // the known-good installation
  platform::NativePath output;     // the mirror's folder, made when missing
};

enum class PublishStatus {
  kPublished,
  kCannotCheck,     // the good copy could not be verified (verification.status says why)
  kGoodCopyBroken,  // it does not match its catalogue or list: nothing published
  // The release's SHA-256 list is there but cannot be used (verification says how), so the
  // files cannot be vouched for.
  kSha256ListUnusable,
  // Keys that could name a file outside the mirror's folder, or that no web server could serve
  // as a path of plain names on every system (unsafe_keys): nothing published.
  kUnsafeKeys,
  kOutputUnusable,  // the mirror's folder could not be made or opened: error says why
  // The mirror's folder is the good copy's, or one holds the other (as their full paths say): a
  // mirror must not alias the game, nor the game hold its mirror. Nothing published.
  kOutputOverlapsGoodCopy,
  // A file changed after it was verified (its copy was not the catalogue's): changed_key; what
  // was published before it stays, the catalogue is not written.
  kChangedWhileCopying,
  kWriteFailed,  // a file could not be copied (error says why; failed_key names it, if one)
};

struct PublishResult {
  PublishStatus status = PublishStatus::kPublished;
  verify::Verification verification;
  std::vector<std::u16string> unsafe_keys;
  std::u16string changed_key;
  std::u16string failed_key;
  platform::Error error;
  std::uint64_t files = 0;                // files published
  std::uint64_t bytes = 0;                // their bytes
  platform::NativePath catalogue_path;    // the mirror's copy of the catalogue
  platform::NativePath sha256_list_path;  // and of the list (made from the copies when none)
  bool sha256_list_made = false;          // the release had no list: it was computed while copying
};

// What publishing tells while it copies: each key as it starts, the bytes as they are read.
struct PublishProgress {
  std::function<void(const platform::NativePath& copy)> on_file;
  std::function<void(std::uint64_t bytes)> on_bytes;
};

// Verifies request.good_game (catalogues from catalogues, marker never written), then copies
// every catalogued file into request.output at its key's path, each through a temporary that
// replaces the file there only once it reads back as the catalogue's CRC-32 and the list's
// SHA-256, with no link followed inside output; last the catalogue and the list, so that a
// mirror whose catalogue is there is whole.
PublishResult Publish(const PublishRequest& request, const verify::CatalogueSearch& catalogues,
                      const verify::VersionTable& versions, const PublishProgress& progress);

}  // namespace repair
