// The keys of every JSON output in the order docs/cli.md documents them: scripts that read the
// output as text (a grep, a diff against an earlier run) rely on that order, not only on the keys.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "support/run_cli.h"
#include "support/sample_installation.h"
#include "support/temp_tree.h"

namespace {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;  // keeps the keys in the order they were read
using Keys = std::vector<std::string>;

const Keys kVerifyKeys = {"release",
                          "files",
                          "bytes",
                          "ok",
                          "error",
                          "missing",
                          "differing",
                          "unreadable",
                          "unlisted",
                          "catalogue",
                          "catalogue_problem",
                          "catalogue_error",
                          "damaged_at",
                          "marker_error",
                          "catalogues_searched",
                          "catalogues_passed_over",
                          "sha256_list",
                          "sha256_list_problem",
                          "sha256_checked",
                          "catalogue_lacks"};
const Keys kDifferingKeys = {"path", "expected", "actual"};
const Keys kUnreadableKeys = {"path", "reason"};
const Keys kAnalyseKeys = {"log",   "lines",    "bytes",  "system",
                           "crash", "findings", "verify", "error"};
const Keys kIdentifyKeys = {"closest",
                            "exact",
                            "files",
                            "bytes",
                            "error",
                            "releases",
                            "skipped",
                            "catalogues_searched",
                            "catalogues_passed_over"};
const Keys kScoreKeys = {"release",   "catalogue", "files",     "matching",
                         "differing", "missing",   "unreadable"};
const Keys kSkippedKeys = {"release", "catalogue", "catalogue_problem", "catalogue_error",
                           "damaged_at"};

// The sample installation with one problem of each kind verify tells apart: a missing file, a
// changed one, a pipe where a file should be, and a file the catalogue does not name.
void BreakGame(const TempTree& tree) {
  tree.Write("game/UnityPlayer.dll", "changed");
  fs::remove(tree.Path("game/Tavrin.exe"));
  fs::remove(tree.Path("game/Tavrin_Data/sharedassets0.assets"));
  ASSERT_EQ(mkfifo(tree.Path("game/Tavrin_Data/sharedassets0.assets").c_str(), 0600), 0);
  tree.Write("game/stray.dll", "x");
}

// The catalogue cut inside its last record, as a half-copied file is.
void CutCatalogue(const TempTree& tree) {
  const std::string whole = tree.Read("1.0.3");
  tree.Write("1.0.3", whole.substr(0, whole.size() - 3));
}

// The keys of the object at pointer, in the order the output wrote them.
Keys KeysAt(const Json& document, const std::string& pointer) {
  Keys keys;
  for (const auto& item : document.at(Json::json_pointer(pointer)).items()) {
    keys.push_back(item.key());
  }
  return keys;
}

struct Place {
  std::string pointer;  // a JSON pointer; "" is the whole object
  Keys keys;
};

struct Case {
  const char* name;
  std::function<void(const TempTree&)> prepare;  // may be empty
  std::vector<std::string> args;                 // run in the tree holding game/ and 1.0.3
  std::vector<Place> places;
};

TEST(JsonKeyOrderCli, EveryObjectListsItsKeysInTheDocumentedOrder) {
  const Case cases[] = {
      {"verify, a problem of each kind",
       BreakGame,
       {"verify", "game", "--json", "--unlisted"},
       {{"", kVerifyKeys}, {"/differing/0", kDifferingKeys}, {"/unreadable/0", kUnreadableKeys}}},
      {"verify, a damaged catalogue",
       CutCatalogue,
       {"verify", "game", "--json"},
       {{"", kVerifyKeys}}},
      {"verify --identify, a damaged catalogue beside",
       [](const TempTree& tree) {
         const std::string whole = tree.Read("1.0.3");
         tree.Write("1.0.1", whole.substr(0, whole.size() - 3));
       },
       {"verify", "game", "--identify", "--json"},
       {{"", kIdentifyKeys}, {"/releases/0", kScoreKeys}, {"/skipped/0", kSkippedKeys}}},
      {"analyse --verify",
       BreakGame,
       {"analyse", "game", "--json", "--verify"},
       {{"", kAnalyseKeys},
        {"/system", {"gpu", "gpu_vendor", "integrated_gpu", "os", "engine", "bits"}},
        {"/crash", {"line"}},
        {"/findings/0", {"id", "line", "count", "text"}},
        {"/verify", kVerifyKeys},
        {"/verify/differing/0", kDifferingKeys},
        {"/verify/unreadable/0", kUnreadableKeys}}},
      {"analyse --verify, a log that cannot be opened",
       [](const TempTree& tree) { fs::remove(tree.Path("game/Tavrin_Data/output_log.txt")); },
       {"analyse", "game", "--json", "--verify"},
       {{"", kAnalyseKeys}, {"/verify", kVerifyKeys}}},
      {"diagnose",
       nullptr,
       {"diagnose", "game", "--json"},
       {{"", {"log", "advice", "fallback"}}, {"/advice/0", {"rule", "line", "text"}}}},
      {"show",
       nullptr,
       {"show", "1.0.3", "--json"},
       {{"", {"catalogue", "entries"}}, {"/entries/0", {"path", "crc"}}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempTree tree;
    CopySampleInstallation(tree);
    if (c.prepare) c.prepare(tree);
    const CliRun run = RunCli(c.args, tree.root());
    ASSERT_FALSE(run.out.empty()) << run.err;
    const Json document = Json::parse(run.out);  // one object: analyse has one log here
    for (const Place& place : c.places) {
      EXPECT_EQ(KeysAt(document, place.pointer), place.keys) << "at \"" << place.pointer << "\"";
    }
  }
}

}  // namespace
