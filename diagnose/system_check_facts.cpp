// The system check's facts: each asked of platform/ once, the game folder walked once, each
// catalogued file looked up (its size, never its bytes).
#include "diagnose/system_check_facts.h"

#include "catalogue/walk.h"
#include "platform/path_text.h"
#include "verify/release.h"

namespace diagnose {
namespace {

// The path as UTF-16; a name that is no valid text with U+FFFD in place of what is not.
std::u16string Utf16Of(const platform::NativePath& path) {
  if (std::optional<std::u16string> text = platform::ToUtf16(path)) return *text;
  return platform::ToUtf16(platform::FromUtf8(platform::ToDisplay(path))).value_or(u"");
}

char16_t Separator() { return platform::BackslashSeparatesFolders() ? u'\\' : u'/'; }

void AddKnownFolder(SpecialFolder kind, const platform::NativePath& path,
                    std::vector<KnownFolder>* folders) {
  if (!path.empty()) folders->push_back({kind, Utf16Of(path)});
}

std::vector<KnownFolder> KnownFolders() {
  const platform::SpecialFolders special = platform::SpecialFolderPaths();
  std::vector<KnownFolder> folders;
  AddKnownFolder(SpecialFolder::kDesktop, special.desktop, &folders);
  AddKnownFolder(SpecialFolder::kDocuments, special.documents, &folders);
  for (const auto& path : special.program_files) {
    AddKnownFolder(SpecialFolder::kProgramFiles, path, &folders);
  }
  for (const auto& path : special.onedrive)
    AddKnownFolder(SpecialFolder::kOneDrive, path, &folders);
  return folders;
}

// The release's catalogue against the folder: how many files it names, how many are missing,
// the sizes of those there. Nothing is added when no catalogue is found.
void AddCatalogueFacts(const platform::NativePath& game, const verify::CatalogueSearch& catalogues,
                       CheckFacts* facts) {
  const verify::ReleaseResult release =
      verify::LoadRelease(verify::MarkerPath(game), game, catalogues.folder,
                          verify::StandardVersionTable(), verify::MarkerWriting::kLeave);
  if (release.status != verify::VerifyStatus::kChecked) return;
  facts->release = release.release;
  for (const auto& [key, crc] : release.entries) {
    ++facts->catalogued_files;
    const std::optional<platform::NativePath> relative = platform::FromUtf16(key);
    const std::int64_t size = relative ? platform::PathSize(game + *relative) : -1;
    if (size < 0) {
      ++facts->missing_files;
    } else {
      facts->present_bytes += static_cast<std::uint64_t>(size);
    }
  }
}

class ListingObserver : public catalogue::WalkObserver {
 public:
  void OnCannotList(const platform::Error&) override { complete = false; }
  bool complete = true;
};

}  // namespace

std::optional<std::u16string> LongestPathBelow(const platform::NativePath& folder, bool* complete) {
  const std::u16string root = Utf16Of(folder);
  std::u16string longest = root;
  ListingObserver observer;
  const bool listed = catalogue::ForEachFile(
      folder,
      [&](const platform::NativePath& full_path) {
        // Only the longest is kept, so the walk holds no more than one path.
        std::u16string path = Utf16Of(full_path);
        if (path.size() <= longest.size()) return;
        for (std::size_t i = root.size(); i < path.size(); ++i) {
          if (path[i] == u'/') path[i] = Separator();
        }
        longest = std::move(path);
      },
      &observer);
  if (!listed) return std::nullopt;
  *complete = observer.complete;
  return longest;
}

CheckFacts GatherCheckFacts(const platform::NativePath& game_directory,
                            const verify::CatalogueSearch& catalogues) {
  CheckFacts facts;
  const platform::NativePath game = platform::FullPath(game_directory);
  facts.free_bytes = platform::FreeBytes(game);
  AddCatalogueFacts(game_directory, catalogues, &facts);
  facts.game_path = Utf16Of(game);
  const platform::NativePath profile = platform::ProfileFolder();
  if (!profile.empty()) facts.profile_path = Utf16Of(profile);
  facts.known_folders = KnownFolders();
  facts.writable_error = platform::CheckFolderWritable(game_directory);
  facts.controlled_folder_access = platform::ControlledFolderAccess();
  facts.longest_path = LongestPathBelow(game, &facts.walk_complete);
  facts.path_limit = platform::PathLimit();
  facts.long_paths = platform::LongPathsEnabled();
  facts.os = platform::OperatingSystem();
  facts.windows = facts.os.windows;
  facts.gpus = platform::GpuAdapters();
  return facts;
}

}  // namespace diagnose
