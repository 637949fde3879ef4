// Repairing from a zip archive on a server, the server kept in memory: how many bytes the repair
// asks for and how much memory it holds, against the archive's size. A game of a few small files
// and one large one (SIZE_MIB, default 256) is written to a temporary folder with its catalogue
// and SHA-256 list, zipped, and served by ranges from memory; then each small file is broken and
// repaired, and then the large one:
//   remote_zip_bench [SIZE_MIB]  -> per case: the bytes served, the seconds, the peak RSS
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "archive/zip_writing.h"
#include "catalogue/catalogue_io.h"
#include "checksum/crc32.h"
#include "checksum/sha256.h"
#include "platform/path_text.h"
#include "repair/remote_repair.h"

namespace {

namespace fs = std::filesystem;

const std::string kUrl = "https://bench.invalid/tavrin-1.0.3.zip";

struct Game {
  fs::path root;
  std::vector<std::pair<std::string, std::string>> small;  // name, bytes
  std::string large_name = "Tavrin_Data/resources.assets";
  std::uint64_t large_size = 0;
};

// Bytes that do not deflate, so that the archive is as large as the game.
void Noise(std::uint32_t seed, char* out, std::size_t size) {
  for (std::size_t i = 0; i < size; ++i) {
    seed = seed * 1103515245u + 12345u;
    out[i] = static_cast<char>(seed >> 24);
  }
}

void WriteFile(const fs::path& path, const std::string& bytes) {
  fs::create_directories(path.parent_path());
  std::FILE* file = std::fopen(path.c_str(), "wb");
  std::fwrite(bytes.data(), 1, bytes.size(), file);
  std::fclose(file);
}

std::string ReadFile(const fs::path& path) {
  std::string bytes(fs::file_size(path), '\0');
  std::FILE* file = std::fopen(path.c_str(), "rb");
  bytes.resize(std::fread(bytes.data(), 1, bytes.size(), file));
  std::fclose(file);
  return bytes;
}

// The good game in good/, its catalogue and list in the root, the archive of good/ returned.
std::string MakeGame(Game* game) {
  catalogue::Catalogue entries;
  std::string list;
  for (int i = 0; i < 8; ++i) {
    std::string bytes(64 * 1024 + i, '\0');
    Noise(static_cast<std::uint32_t>(i + 1), bytes.data(), bytes.size());
    game->small.emplace_back("Tavrin_Data/level" + std::to_string(i), bytes);
  }
  std::string large(game->large_size, '\0');
  Noise(99, large.data(), large.size());
  std::vector<std::pair<std::string, std::string>> files = game->small;
  files.emplace_back(game->large_name, std::move(large));
  platform::Error error;
  platform::File zip_file =
      platform::CreateForWriting(platform::FromUtf8((game->root / "good.zip").u8string()), &error);
  archive::ZipWriter zip(zip_file);
  for (const auto& [name, bytes] : files) {
    WriteFile(game->root / "good" / name, bytes);
    entries.emplace(u"/" + fs::u8path(name).u16string(),
                    checksum::Crc32Of(bytes.data(), bytes.size()));
    list +=
        checksum::Sha256Hex(checksum::Sha256Of(bytes.data(), bytes.size())) + "  " + name + "\n";
    zip.BeginEntry(name, bytes.size());
    zip.Write(bytes.data(), bytes.size());
    zip.EndEntry();
  }
  zip.Finish();
  zip_file.CommitAndClose();
  WriteFile(game->root / "1.0.3", catalogue::SerializeCatalogue(entries));
  WriteFile(game->root / "1.0.3.sha256", list);
  fs::copy(game->root / "good", game->root / "game", fs::copy_options::recursive);
  WriteFile(game->root / "game/Launcher.tav", "1.0.3");
  return ReadFile(game->root / "good.zip");
}

// Serves archive by ranges, counting the bytes.
repair::RemoteTransport Server(const std::string& archive, std::uint64_t* served) {
  return [&archive, served](const repair::RemoteRequest& request, repair::RemoteResponse* response,
                            const repair::BodySink& on_body) {
    const std::uint64_t size = archive.size();
    response->total_size = size;
    if (request.first_byte >= size) {
      response->status = 416;
      return platform::Error();
    }
    response->status = 206;
    response->first_byte = request.first_byte;
    std::uint64_t count = request.byte_count.value_or(size - request.first_byte);
    count = std::min(count, size - request.first_byte);
    for (std::uint64_t at = 0; at < count; at += 64 * 1024) {
      const std::size_t piece =
          static_cast<std::size_t>(std::min<std::uint64_t>(64 * 1024, count - at));
      *served += piece;
      if (!on_body(archive.data() + request.first_byte + at, piece)) {
        return platform::Error(ECANCELED);
      }
    }
    return platform::Error();
  };
}

long PeakRssKib() {
  struct rusage usage {};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

void RepairCase(const Game& game, const std::string& archive, const std::string& broken,
                std::uint64_t broken_size) {
  WriteFile(game.root / "game" / broken, "broken");
  std::uint64_t served = 0;
  repair::DownloadSettings settings;
  settings.transport = Server(archive, &served);
  const long rss_before = PeakRssKib();
  const auto start = std::chrono::steady_clock::now();
  const repair::RepairResult result =
      repair::RepairFromUrl(platform::FromUtf8((game.root / "game").u8string()),
                            verify::CatalogueSearch{platform::FromUtf8(game.root.u8string()), {}},
                            verify::StandardVersionTable(), kUrl, settings, {});
  for (const repair::FileRepair& file : result.files) {
    if (file.outcome != repair::RepairOutcome::kRepaired) {
      std::printf("  not repaired: outcome %d failure %d error %d\n",
                  static_cast<int>(file.outcome), static_cast<int>(file.failure),
                  file.error.code());
    }
  }
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf(
      "%-32s ok=%d file=%llu B served=%llu B (archive %zu B) %.3f s peak RSS %ld KiB (before "
      "%ld)\n",
      broken.c_str(), result.ok() ? 1 : 0, static_cast<unsigned long long>(broken_size),
      static_cast<unsigned long long>(served), archive.size(), seconds, PeakRssKib(), rss_before);
}

}  // namespace

int main(int argc, char** argv) {
  Game game;
  game.large_size = std::uint64_t(argc > 1 ? std::atoi(argv[1]) : 256) << 20;
  game.root = fs::temp_directory_path() / ("remote_zip_bench." + std::to_string(getpid()));
  fs::create_directories(game.root);
  const std::string archive = MakeGame(&game);
  std::printf("archive: %zu B in memory (peak RSS so far %ld KiB)\n", archive.size(), PeakRssKib());
  RepairCase(game, archive, game.small[3].first, game.small[3].second.size());
  RepairCase(game, archive, game.large_name, game.large_size);
  fs::remove_all(game.root);
  return 0;
}
