// Which release of the game is installed, and that release's catalogue.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

#include "catalogue/catalogue.h"
#include "catalogue/catalogue_io.h"
#include "platform/platform.h"

namespace verify {

// CRC-32 of the main assembly (its 32 bits taken as a signed key) -> release string.
using VersionTable = std::map<std::int32_t, std::string>;

// The four shipped releases, "1.0.0" to "1.0.3".
VersionTable StandardVersionTable();

// The release as UTF-8, each of its bytes one character (the marker holds ISO 8859-1): how the
// reports write it, and the texts before they make it printable.
std::string ReleaseUtf8(const std::string& release);

// Longest release string taken from the marker's first line.
inline constexpr std::size_t kMaxReleaseChars = 254;

// How far a verification gets. LoadRelease ends at one of the first four: kChecked when it found
// the release and read its catalogue, so that the entries can be checked; VerifyInstallation
// adds kEmptyCatalogue, and then kChecked says the entries were checked.
enum class VerifyStatus {
  kChecked,          // the catalogue's entries can be (or were) checked
  kWrongDirectory,   // no readable marker and no main assembly: not a game directory
  kUnknownAssembly,  // no readable marker, and the main assembly's CRC-32 names no release
  kNoCatalogue,      // no usable release, or no catalogue file for it
  kEmptyCatalogue,   // the release's catalogue holds no record, so nothing can be checked
  // Asked to check SHA-256 too, but the release has no SHA-256 list beside its catalogue that
  // reads whole and names every catalogued file (Verification::sha256_list_read, list_lacks).
  kNoSha256List,
};

// Why a release has no usable catalogue (kNoCatalogue).
enum class CatalogueProblem {
  kNone,
  kEmptyRelease,  // the marker is empty (or the main assembly could not be read)
  kNotAFileName,  // the release string could name a file elsewhere, so it is not looked up
  kNotRead,       // the catalogue file could not be read whole; catalogue_read says how and why
  // The catalogue reads whole but lacks files the release's SHA-256 list names: it was cut at a
  // record boundary (Verification::catalogue_lacks).
  kLacksListedKeys,
};

struct ReleaseResult {
  VerifyStatus status = VerifyStatus::kChecked;
  // The release string: the bytes of the marker's first line, each byte one character, or the
  // release the main assembly names.
  std::string release;
  bool release_known = false;   // release was read from a marker or found from the assembly
  bool marker_written = false;  // the marker was created from the main assembly
  // The marker could not be created (a read-only game folder): why. The release found from the
  // main assembly is used all the same.
  platform::Error marker_error;  // naming the marker
  CatalogueProblem problem = CatalogueProblem::kNone;
  platform::NativePath catalogue_path;   // the catalogue file looked for; empty if none was
  catalogue::ReadResult catalogue_read;  // how reading it went
  catalogue::Catalogue entries;
};

// The marker file of a game directory: game_directory + "/Launcher.tav".
platform::NativePath MarkerPath(const platform::NativePath& game_directory);

// The first line of a marker's bytes: up to a line feed (a carriage return before it dropped),
// cut at a NUL and at kMaxReleaseChars characters.
std::string FirstLineOf(std::string_view bytes);
// The same, read from an open file: only as many bytes as the line can use are read.
std::string FirstLine(platform::File& file);

// A release string usable as a file name in the catalogue directory: not empty, not "." or "..",
// no "/", "\", ":" and no control characters. Anything else could name a file elsewhere.
bool IsPlainFileName(const std::string& release);

// Whether finding the release from the main assembly may create the marker: a run that has
// promised to write nothing (a dry run) only reads.
enum class MarkerWriting { kCreate, kLeave };

// Works out the release of game_directory from the marker at marker_path or, when that cannot be
// read, from the main assembly (then creating the marker there, where it can be created and
// marker_writing allows), and reads the catalogue file named by the release from
// catalogue_directory.
ReleaseResult LoadRelease(const platform::NativePath& marker_path,
                          const platform::NativePath& game_directory,
                          const platform::NativePath& catalogue_directory,
                          const VersionTable& versions,
                          MarkerWriting marker_writing = MarkerWriting::kCreate);

}  // namespace verify
