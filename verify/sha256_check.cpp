// Comparing an installation with its release's SHA-256 list.
#include "verify/sha256_check.h"

#include <algorithm>
#include <set>

#include "checksum/file_digests.h"
#include "utf8.h"

namespace verify {
namespace {

// The problem a second read with SHA-256 finds in an entry that matched by CRC-32; nothing when
// its bytes are the list's.
std::optional<Problem> Sha256ProblemOf(const platform::NativePath& path, const std::u16string& key,
                                       std::uint32_t expected, const checksum::Sha256Digest& listed,
                                       VerifyObserver* observer) {
  const checksum::FileDigests read =
      checksum::DigestsOfFile(path, [observer](std::uint64_t bytes) { observer->OnBytes(bytes); });
  checksum::FileCrc as_crc;
  as_crc.status = read.status;
  as_crc.crc = read.crc;
  as_crc.size = read.size;
  as_crc.error = read.error;
  std::optional<Problem> problem = ProblemOf(key, expected, as_crc);
  if (!problem && read.sha256 != listed) {
    problem = Problem();
    problem->kind = ProblemKind::kDiffering;
    problem->path = key;
    problem->expected = expected;
    problem->actual = read.crc;
  }
  if (problem && problem->kind == ProblemKind::kDiffering) {
    problem->sha256_checked = true;
    problem->expected_sha256 = listed;
    problem->actual_sha256 = read.sha256;
  }
  return problem;
}

void CatalogueLacks(Verification* result, const std::u16string& key) {
  if (result->catalogue_lacks++ == 0 || key < result->catalogue_lacks_first) {
    result->catalogue_lacks_first = key;
  }
}

void ListLacks(Verification* result, const std::u16string& key) {
  if (result->list_lacks++ == 0) result->list_lacks_first = key;
}

// The keys either side lacks, by one walk over both in order: the catalogue's UTF-16 order and the
// list's UTF-8 order agree unless a key holds a surrogate pair. False, counting nothing, when
// they disagree (the caller then looks each key up).
bool CountLackingInOrder(const catalogue::Catalogue& entries, const catalogue::Sha256List& list,
                         Verification* result) {
  std::size_t next = 0;
  std::string name, previous;
  for (const auto& [key, crc] : entries) {
    if (key.size() < 2 || key[0] != u'/') {
      ListLacks(result, key);  // no list line can name it
      continue;
    }
    try {
      name = utf8::utf16to8(std::u16string_view(key).substr(1));
    } catch (const utf8::exception&) {
      return false;
    }
    if (!previous.empty() && name <= previous) return false;
    for (; next < list.size() && list.NameAt(next) < name; ++next) {
      CatalogueLacks(result, list.KeyAt(next));
    }
    if (next < list.size() && list.NameAt(next) == name) {
      ++next;
    } else {
      ListLacks(result, key);
    }
    previous.swap(name);
  }
  for (; next < list.size(); ++next) CatalogueLacks(result, list.KeyAt(next));
  return true;
}

void CountLackingByLookUp(const catalogue::Catalogue& entries, const catalogue::Sha256List& list,
                          Verification* result) {
  list.ForEachKey([&](const std::u16string& key) {
    if (entries.count(key) == 0) CatalogueLacks(result, key);
  });
  for (const auto& entry : entries) {
    if (!list.Find(entry.first)) ListLacks(result, entry.first);
  }
}

}  // namespace

void ReadReleaseSha256List(const catalogue::Catalogue& entries, Verification* result) {
  result->sha256_list_path = catalogue::Sha256ListPathFor(result->catalogue_path);
  auto list = std::make_shared<catalogue::Sha256List>();
  result->sha256_list_read = catalogue::ReadSha256ListFile(result->sha256_list_path, list.get());
  if (!result->sha256_list_read.ok()) return;
  if (!CountLackingInOrder(entries, *list, result)) {
    result->catalogue_lacks = result->list_lacks = 0;
    result->catalogue_lacks_first.clear();
    result->list_lacks_first.clear();
    CountLackingByLookUp(entries, *list, result);
  }
  result->sha256_list = std::move(list);
}

void CheckAgainstSha256List(const platform::NativePath& game_directory,
                            const catalogue::Catalogue& entries, VerifyObserver* observer,
                            Verification* result) {
  std::set<std::u16string> found;
  for (const Problem& problem : result->report.problems) found.insert(problem.path);
  std::vector<Problem>& problems = result->report.problems;
  const std::size_t first_added = problems.size();
  for (const auto& [key, expected] : entries) {
    if (found.count(key) > 0) continue;
    const std::optional<platform::NativePath> path = EntryPath(game_directory, key);
    const std::optional<checksum::Sha256Digest> listed = result->sha256_list->Find(key);
    if (!path || !listed) continue;  // never opened (already missing), or counted in list_lacks
    observer->OnEntry(*path);
    if (std::optional<Problem> problem = Sha256ProblemOf(*path, key, expected, *listed, observer)) {
      problems.push_back(std::move(*problem));
      if (!observer->OnProblem(problems.back())) break;
    }
    if (!observer->KeepChecking()) break;
  }
  if (problems.size() != first_added) {
    std::stable_sort(problems.begin(), problems.end(),
                     [](const Problem& a, const Problem& b) { return a.path < b.path; });
  }
  result->sha256_checked = true;
}

}  // namespace verify
