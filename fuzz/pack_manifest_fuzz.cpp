// Any bytes as a repair pack's manifest, and as the name of one of its entries: a manifest that
// parses writes back to the same manifest, and a name that stands for a key is a plain relative
// path that the key names again, never one that could leave the game folder.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "repair/pack_manifest.h"

namespace {

void CheckManifest(std::string_view text) {
  const std::optional<repair::PackManifest> manifest = repair::ParseManifest(text);
  if (!manifest) return;
  const std::optional<repair::PackManifest> again =
      repair::ParseManifest(repair::ManifestText(*manifest));
  if (!again || again->release != manifest->release || again->files != manifest->files) {
    std::abort();
  }
}

void CheckName(std::string_view name) {
  const std::optional<std::u16string> key = repair::KeyOfEntryName(name);
  if (!key) return;
  if (key->size() < 2 || (*key)[0] != u'/' || repair::EntryNameOf(*key) != std::string(name)) {
    std::abort();
  }
  const std::string wrapped = "/" + std::string(name) + "/";
  if (wrapped.find("/../") != std::string::npos || wrapped.find("/./") != std::string::npos ||
      wrapped.find("//") != std::string::npos || name.find(':') != std::string_view::npos ||
      name.find('\\') != std::string_view::npos) {
    std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
  if (data[0] % 2 == 0) {
    CheckManifest(bytes);
  } else {
    CheckName(bytes);
  }
  return 0;
}
