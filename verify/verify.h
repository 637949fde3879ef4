// Checking an installation's files against its catalogue.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "catalogue/catalogue.h"
#include "checksum/file_crc.h"
#include "checksum/sha256.h"
#include "platform/platform.h"

namespace verify {

enum class ProblemKind {
  kMissing,     // no file at the catalogued path (or a path that may not be opened)
  kDiffering,   // the file's CRC-32 is not the catalogued one
  kUnreadable,  // the file is there but could not be read; error says why
  kUnlisted,    // a file of the installation that the catalogue does not name
};

struct Problem {
  ProblemKind kind = ProblemKind::kMissing;
  std::u16string path;  // the catalogue key, or the key the file would have
  std::uint32_t expected = 0;
  std::uint32_t actual = 0;
  platform::Error error;  // kMissing and kUnreadable: the cause and the file's full path
  bool opened = false;    // kUnreadable: the open succeeded and a later read failed
  // Checked against the release's SHA-256 list (verify --sha256): the digests compared. A file
  // with the catalogue's CRC-32 but other bytes is kDiffering with expected == actual.
  bool sha256_checked = false;
  checksum::Sha256Digest expected_sha256{};
  checksum::Sha256Digest actual_sha256{};
};

// The full path of a catalogue entry: the game directory followed by the key. Nothing for a key
// that could name a file outside the installation (no leading "/", a ".." component) or one
// that is not text.
std::optional<platform::NativePath> EntryPath(const platform::NativePath& game_directory,
                                              const std::u16string& key);

// What a catalogued file's checksum says of the entry key, which expects the CRC-32 expected:
// nothing when it matches.
std::optional<Problem> ProblemOf(const std::u16string& key, std::uint32_t expected,
                                 const checksum::FileCrc& file);

// Checks one entry whose full path EntryPath gave (nothing: a key that is never opened, reported
// missing); nothing when it matches.
std::optional<Problem> CheckEntryAt(const std::optional<platform::NativePath>& full_path,
                                    const std::u16string& key, std::uint32_t expected,
                                    const checksum::ByteProgress& progress = {});

// Checks one entry of game_directory; nothing when it matches.
std::optional<Problem> CheckEntry(const platform::NativePath& game_directory,
                                  const std::u16string& key, std::uint32_t expected,
                                  const checksum::ByteProgress& progress = {});

class VerifyObserver {
 public:
  virtual ~VerifyObserver() = default;
  // The check begins: how many entries, and how many bytes they hold (0 when not measured).
  virtual void OnStart(std::uint64_t /*files*/, std::uint64_t /*bytes*/) {}
  // An entry is about to be opened (full path may be empty for a key that is never opened).
  virtual void OnEntry(const platform::NativePath& /*full_path*/) {}
  virtual void OnBytes(std::uint64_t /*bytes*/) {}
  // Return false to stop checking.
  virtual bool OnProblem(const Problem& /*problem*/) { return true; }
  // Asked after each entry, problem or not: return false to stop checking (a window's cancel,
  // which must not wait for the next problem).
  virtual bool KeepChecking() { return true; }
};

struct VerifyReport {
  std::uint64_t files = 0;  // entries checked
  std::uint64_t bytes = 0;  // bytes read
  std::vector<Problem> problems;
  bool stopped = false;  // the observer stopped the check
};

// Checks every entry in key order, telling each problem to the observer as it is found, with
// `workers` threads reading (1: one file after another). The observer is called on this thread,
// in key order, whatever the number of workers.
VerifyReport VerifyEntries(const platform::NativePath& game_directory,
                           const catalogue::Catalogue& entries, VerifyObserver* observer,
                           unsigned workers = 1);

// The bytes of the catalogued files that are there, for progress displays. Nothing is opened.
std::uint64_t PresentBytes(const platform::NativePath& game_directory,
                           const catalogue::Catalogue& entries);

// Files below game_directory that the catalogue does not name, in walk order; the marker and the
// game's run log, written after installation, are never strays. Nothing is opened.
std::vector<Problem> FindUnlisted(const platform::NativePath& game_directory,
                                  const catalogue::Catalogue& entries);

}  // namespace verify
