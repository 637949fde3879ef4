// The system check: the Windows causes a game will not start for that support desks ask about
// (free space, the characters of the game's and the profile's paths, the folder the game lies
// in, Controlled Folder Access, long paths, the system, the GPUs), each judged from facts alone.
// Gathering the facts is game_check_facts.h's; the words are resources/system_check_texts.h's.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace diagnose {

enum class Verdict { kOk, kWarn, kProblem, kUnknown };

// The checks, in the order they are reported; their ids (CheckIdName) are a contract.
enum class CheckId {
  kFreeSpace,
  kPathCharacters,
  kProfileCharacters,
  kSpecialFolder,
  kWritable,
  kControlledFolderAccess,
  kLongPaths,
  kOs,
  kGpu,
};

// What a check found, which decides its advice (the words are the edge's).
enum class CheckFinding {
  kNoFact,              // the system did not say: nothing to judge (verdict unknown)
  kNotThisSystem,       // a Windows setting, on a system that has none
  kEnoughSpace,         // free space at or above kFreeSpaceWarnBytes
  kLittleSpace,         // below kFreeSpaceWarnBytes
  kTooLittleSpace,      // below kFreeSpaceProblemBytes
  kAsciiPath,           // every character is ASCII
  kNonAsciiPath,        // a character beyond ASCII (first_offender says where)
  kOrdinaryFolder,      // the game lies in none of the special folders
  kInOneDrive,          // below a OneDrive folder: files may be online-only, synchronised, locked
  kInDesktop,           // below the Desktop
  kInDocuments,         // below Documents
  kInProgramFiles,      // below Program Files: writes need an administrator
  kWritable,            // a file can be made in the game folder
  kNotWritable,         // it cannot (the error says why)
  kAccessOff,           // Controlled Folder Access off (or never set: off is Windows' default)
  kAccessOnElsewhere,   // on, the game outside the folders it protects
  kAccessOnProtected,   // on, and the game in a folder it protects: its writes may be blocked
  kPathsShort,          // the longest path fits the system's limit
  kPathsLongEnabled,    // a path reaches the limit; long paths are on, which old programs ignore
  kPathsLongDisabled,   // a path reaches the limit and long paths are off
  kSupportedSystem,     // a system the game runs on
  kOldWindows,          // older than Windows 7, which the game's engine needs
  kAdaptersFound,       // display adapters with their drivers
  kBasicDisplayDriver,  // only Windows' basic display driver: no vendor driver installed
};

// One fact shown as evidence: a name (a JSON key, a contract) and its value.
struct Evidence;
using EvidenceRecord = std::vector<Evidence>;
struct EvidenceValue {
  enum class Kind { kText, kNumber, kFlag, kRecords };
  Kind kind = Kind::kText;
  std::string text;  // UTF-8
  std::uint64_t number = 0;
  bool flag = false;
  std::vector<EvidenceRecord> records;  // a list of objects (the GPUs)
};
struct Evidence {
  std::string key;
  EvidenceValue value;
};

struct CheckResult {
  CheckId id = CheckId::kFreeSpace;
  Verdict verdict = Verdict::kUnknown;
  CheckFinding finding = CheckFinding::kNoFact;
  EvidenceRecord evidence;
  platform::Error error;  // the system's reason, where one was given (writable)
};

// Free space: below the first a repair or the game's own writes (logs, saves, the engine's
// cache) are likely to fail; below the second they may. The catalogue names files without their
// sizes, so it tells how many files a repair would write, not how many bytes.
inline constexpr std::uint64_t kFreeSpaceProblemBytes = std::uint64_t{1} << 30;  // 1 GiB
inline constexpr std::uint64_t kFreeSpaceWarnBytes = std::uint64_t{4} << 30;     // 4 GiB

// The longest full path (in UTF-16 units, without the terminating NUL) that Windows programs
// not declared long-path aware can open: MAX_PATH (260) less the NUL.
inline constexpr std::uint64_t kWindowsPathLimit = 259;

// Windows' special folders the game may lie in.
enum class SpecialFolder { kOneDrive, kDesktop, kDocuments, kProgramFiles };
struct KnownFolder {
  SpecialFolder kind;
  std::u16string path;  // full path
};

// What the system check judges. A fact the system did not give is empty.
struct CheckFacts {
  bool windows = false;  // the judgement of Windows (else of a POSIX system, the game under Wine)
  // Free space on the game's volume, and what the release's catalogue says of the game folder.
  std::optional<std::uint64_t> free_bytes;
  std::optional<std::string> release;  // the release whose catalogue was read
  std::uint64_t catalogued_files = 0;
  std::uint64_t missing_files = 0;  // catalogued files not in the game folder (a look-up each)
  std::uint64_t present_bytes = 0;  // the sizes of the catalogued files that are there
  // Full paths, UTF-16.
  std::u16string game_path;
  std::optional<std::u16string> profile_path;
  std::vector<KnownFolder> known_folders;  // those the system named
  platform::Error writable_error;          // platform::CheckFolderWritable's answer
  platform::SwitchState controlled_folder_access = platform::SwitchState::kUnknown;
  // The game folder's longest full path; empty when the folder could not be listed.
  std::optional<std::u16string> longest_path;
  bool walk_complete = true;  // every folder was listed (else the longest of those that were)
  std::uint64_t path_limit = kWindowsPathLimit;  // the system's own: PATH_MAX on POSIX
  platform::SwitchState long_paths = platform::SwitchState::kUnknown;
  platform::OsFacts os;
  std::optional<std::vector<platform::GpuAdapter>> gpus;  // empty when the system did not say
};

// A check's stable id for scripts: "free_space", "path_characters", ...
const char* CheckIdName(CheckId id);
// "ok", "warn", "problem", "unknown".
const char* VerdictName(Verdict verdict);

// The first character of path beyond ASCII (a surrogate pair is one character), and the path
// component (between separators, "/" and on Windows "\") holding it.
struct NonAsciiCharacter {
  char32_t code_point = 0;
  std::u16string component;
};
std::optional<NonAsciiCharacter> FirstNonAscii(const std::u16string& path, bool windows);
// "U+00E9", at least four hex digits.
std::string CodePointName(char32_t code_point);

// Whether path is folder or lies below it: separators "/" and "\" alike, ASCII letters of any
// case alike on Windows (exactly elsewhere), a trailing separator of folder ignored.
bool IsWithin(const std::u16string& path, const std::u16string& folder, bool windows);

// Each check alone, then all of them in CheckId order.
CheckResult CheckFreeSpace(const CheckFacts& facts);
CheckResult CheckPathCharacters(const CheckFacts& facts);
CheckResult CheckProfileCharacters(const CheckFacts& facts);
CheckResult CheckSpecialFolder(const CheckFacts& facts);
CheckResult CheckWritable(const CheckFacts& facts);
CheckResult CheckControlledFolderAccess(const CheckFacts& facts);
CheckResult CheckLongPaths(const CheckFacts& facts);
CheckResult CheckOs(const CheckFacts& facts);
CheckResult CheckGpu(const CheckFacts& facts);
std::vector<CheckResult> RunSystemChecks(const CheckFacts& facts);

// Whether any result is a problem (the command's exit status 1).
bool AnyProblem(const std::vector<CheckResult>& results);

}  // namespace diagnose
