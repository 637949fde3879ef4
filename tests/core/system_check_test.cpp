// The system check's verdicts from facts made up: a table of facts and the verdict and finding
// each check must give, on Windows and elsewhere; the path helpers the checks stand on.
#include "diagnose/system_check.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <string>
#include <vector>

namespace {

using diagnose::CheckFacts;
using diagnose::CheckFinding;
using diagnose::CheckId;
using diagnose::CheckResult;
using diagnose::SpecialFolder;
using diagnose::Verdict;
using platform::SwitchState;

constexpr std::uint64_t kGiB = std::uint64_t{1} << 30;

// A Windows machine where every check is ok.
CheckFacts HealthyWindows() {
  CheckFacts facts;
  facts.windows = true;
  facts.free_bytes = 100 * kGiB;
  facts.game_path = u"D:\\Games\\Tavrin";
  facts.profile_path = u"C:\\Users\\ana";
  facts.known_folders = {{SpecialFolder::kDesktop, u"C:\\Users\\ana\\Desktop"},
                         {SpecialFolder::kDocuments, u"C:\\Users\\ana\\Documents"},
                         {SpecialFolder::kProgramFiles, u"C:\\Program Files (x86)"},
                         {SpecialFolder::kOneDrive, u"C:\\Users\\ana\\OneDrive"}};
  facts.controlled_folder_access = SwitchState::kOff;
  facts.longest_path = u"D:\\Games\\Tavrin\\Tavrin_Data\\Managed\\Assembly-CSharp.dll";
  facts.long_paths = SwitchState::kAbsent;
  facts.os = {true, "Windows", "10.0.19045", "", "", 64, 32};
  facts.gpus = std::vector<platform::GpuAdapter>{
      {"NVIDIA GeForce GTX 1050", "", "", "", "31.0.15.3623", "6-7-2023"}};
  return facts;
}

CheckFacts HealthyLinux() {
  CheckFacts facts = HealthyWindows();
  facts.windows = false;
  facts.game_path = u"/home/ana/Games/Tavrin";
  facts.profile_path = u"/home/ana";
  facts.known_folders.clear();
  facts.controlled_folder_access = SwitchState::kUnknown;
  facts.long_paths = SwitchState::kUnknown;
  facts.longest_path = u"/home/ana/Games/Tavrin/Tavrin_Data/Managed/Assembly-CSharp.dll";
  facts.path_limit = 4096;
  facts.os = {false, "Linux", "6.1.0-18-amd64", "#1 SMP", "x86_64", 64, 64};
  facts.gpus = std::vector<platform::GpuAdapter>{{"card0", "0x8086", "0x3e92", "i915", "", ""}};
  return facts;
}

struct Case {
  const char* name;
  std::function<CheckFacts()> facts;
  CheckId id;
  Verdict verdict;
  CheckFinding finding;
};

template <typename Change>
std::function<CheckFacts()> Windows(Change change) {
  return [change] {
    CheckFacts facts = HealthyWindows();
    change(facts);
    return facts;
  };
}
template <typename Change>
std::function<CheckFacts()> Linux(Change change) {
  return [change] {
    CheckFacts facts = HealthyLinux();
    change(facts);
    return facts;
  };
}
const auto kAsIs = [](CheckFacts&) {};

const Case kCases[] = {
    // Free space against its two thresholds, and no figure at all.
    {"plenty", Windows(kAsIs), CheckId::kFreeSpace, Verdict::kOk, CheckFinding::kEnoughSpace},
    {"just enough", Windows([](CheckFacts& f) { f.free_bytes = 4 * kGiB; }), CheckId::kFreeSpace,
     Verdict::kOk, CheckFinding::kEnoughSpace},
    {"little", Windows([](CheckFacts& f) { f.free_bytes = 4 * kGiB - 1; }), CheckId::kFreeSpace,
     Verdict::kWarn, CheckFinding::kLittleSpace},
    {"too little", Windows([](CheckFacts& f) { f.free_bytes = kGiB - 1; }), CheckId::kFreeSpace,
     Verdict::kProblem, CheckFinding::kTooLittleSpace},
    {"no figure", Windows([](CheckFacts& f) { f.free_bytes.reset(); }), CheckId::kFreeSpace,
     Verdict::kUnknown, CheckFinding::kNoFact},
    // The characters of the game's and the profile's paths.
    {"ascii game", Windows(kAsIs), CheckId::kPathCharacters, Verdict::kOk,
     CheckFinding::kAsciiPath},
    {"chinese game", Windows([](CheckFacts& f) { f.game_path = u"D:\\游戏\\Tavrin"; }),
     CheckId::kPathCharacters, Verdict::kWarn, CheckFinding::kNonAsciiPath},
    {"accented game on linux", Linux([](CheckFacts& f) { f.game_path = u"/home/josé/Tavrin"; }),
     CheckId::kPathCharacters, Verdict::kWarn, CheckFinding::kNonAsciiPath},
    {"accented profile", Windows([](CheckFacts& f) { f.profile_path = u"C:\\Users\\José"; }),
     CheckId::kProfileCharacters, Verdict::kWarn, CheckFinding::kNonAsciiPath},
    {"no profile", Windows([](CheckFacts& f) { f.profile_path.reset(); }),
     CheckId::kProfileCharacters, Verdict::kUnknown, CheckFinding::kNoFact},
    // The folder the game lies in; OneDrive wins over the Documents it holds.
    {"ordinary folder", Windows(kAsIs), CheckId::kSpecialFolder, Verdict::kOk,
     CheckFinding::kOrdinaryFolder},
    {"desktop, other case",
     Windows([](CheckFacts& f) { f.game_path = u"c:\\users\\ANA\\desktop\\Tavrin"; }),
     CheckId::kSpecialFolder, Verdict::kWarn, CheckFinding::kInDesktop},
    {"program files",
     Windows([](CheckFacts& f) { f.game_path = u"C:/Program Files (x86)/Tavrin"; }),
     CheckId::kSpecialFolder, Verdict::kWarn, CheckFinding::kInProgramFiles},
    {"documents in onedrive", Windows([](CheckFacts& f) {
       f.known_folders[1].path = u"C:\\Users\\ana\\OneDrive\\Documents";
       f.game_path = u"C:\\Users\\ana\\OneDrive\\Documents\\Tavrin";
     }),
     CheckId::kSpecialFolder, Verdict::kWarn, CheckFinding::kInOneDrive},
    {"a name that only begins like one",
     Windows([](CheckFacts& f) { f.game_path = u"C:\\Users\\ana\\Desktop2\\Tavrin"; }),
     CheckId::kSpecialFolder, Verdict::kOk, CheckFinding::kOrdinaryFolder},
    {"no known folders", Windows([](CheckFacts& f) { f.known_folders.clear(); }),
     CheckId::kSpecialFolder, Verdict::kUnknown, CheckFinding::kNoFact},
    {"special folders on linux", Linux(kAsIs), CheckId::kSpecialFolder, Verdict::kUnknown,
     CheckFinding::kNotThisSystem},
    // Writing into the game folder.
    {"writable", Windows(kAsIs), CheckId::kWritable, Verdict::kOk, CheckFinding::kWritable},
    {"read-only", Linux([](CheckFacts& f) { f.writable_error = platform::Error(EACCES); }),
     CheckId::kWritable, Verdict::kProblem, CheckFinding::kNotWritable},
    // Controlled Folder Access: on matters only for the folders it guards.
    {"access off", Windows(kAsIs), CheckId::kControlledFolderAccess, Verdict::kOk,
     CheckFinding::kAccessOff},
    {"access never set",
     Windows([](CheckFacts& f) { f.controlled_folder_access = SwitchState::kAbsent; }),
     CheckId::kControlledFolderAccess, Verdict::kOk, CheckFinding::kAccessOff},
    {"access on, game elsewhere",
     Windows([](CheckFacts& f) { f.controlled_folder_access = SwitchState::kOn; }),
     CheckId::kControlledFolderAccess, Verdict::kOk, CheckFinding::kAccessOnElsewhere},
    {"access on, game in documents", Windows([](CheckFacts& f) {
       f.controlled_folder_access = SwitchState::kOn;
       f.game_path = u"C:\\Users\\ana\\Documents\\Games\\Tavrin";
     }),
     CheckId::kControlledFolderAccess, Verdict::kWarn, CheckFinding::kAccessOnProtected},
    {"access unreadable",
     Windows([](CheckFacts& f) { f.controlled_folder_access = SwitchState::kUnknown; }),
     CheckId::kControlledFolderAccess, Verdict::kUnknown, CheckFinding::kNoFact},
    {"access on linux", Linux(kAsIs), CheckId::kControlledFolderAccess, Verdict::kUnknown,
     CheckFinding::kNotThisSystem},
    // The longest path against the limit, with and without the long-path setting.
    {"short paths", Windows(kAsIs), CheckId::kLongPaths, Verdict::kOk, CheckFinding::kPathsShort},
    {"at the limit", Windows([](CheckFacts& f) { f.longest_path = std::u16string(259, u'a'); }),
     CheckId::kLongPaths, Verdict::kOk, CheckFinding::kPathsShort},
    {"over, setting off",
     Windows([](CheckFacts& f) { f.longest_path = std::u16string(260, u'a'); }),
     CheckId::kLongPaths, Verdict::kProblem, CheckFinding::kPathsLongDisabled},
    {"over, setting on", Windows([](CheckFacts& f) {
       f.longest_path = std::u16string(260, u'a');
       f.long_paths = SwitchState::kOn;
     }),
     CheckId::kLongPaths, Verdict::kWarn, CheckFinding::kPathsLongEnabled},
    {"not listed", Windows([](CheckFacts& f) { f.longest_path.reset(); }), CheckId::kLongPaths,
     Verdict::kUnknown, CheckFinding::kNoFact},
    {"long on linux", Linux([](CheckFacts& f) { f.longest_path = std::u16string(300, u'a'); }),
     CheckId::kLongPaths, Verdict::kOk, CheckFinding::kPathsShort},
    // The system.
    {"windows 10", Windows(kAsIs), CheckId::kOs, Verdict::kOk, CheckFinding::kSupportedSystem},
    {"windows 7", Windows([](CheckFacts& f) { f.os.version = "6.1.7601"; }), CheckId::kOs,
     Verdict::kOk, CheckFinding::kSupportedSystem},
    {"windows vista", Windows([](CheckFacts& f) { f.os.version = "6.0.6002"; }), CheckId::kOs,
     Verdict::kProblem, CheckFinding::kOldWindows},
    {"windows xp", Windows([](CheckFacts& f) { f.os.version = "5.1.2600"; }), CheckId::kOs,
     Verdict::kProblem, CheckFinding::kOldWindows},
    {"linux 5.1 is no old windows", Linux([](CheckFacts& f) { f.os.version = "5.1.0"; }),
     CheckId::kOs, Verdict::kOk, CheckFinding::kSupportedSystem},
    {"no version", Windows([](CheckFacts& f) { f.os.version.clear(); }), CheckId::kOs,
     Verdict::kUnknown, CheckFinding::kNoFact},
    // The display adapters.
    {"vendor driver", Windows(kAsIs), CheckId::kGpu, Verdict::kOk, CheckFinding::kAdaptersFound},
    {"basic display only", Windows([](CheckFacts& f) {
       platform::GpuAdapter basic;
       basic.name = "Microsoft Basic Display Adapter";
       f.gpus = std::vector<platform::GpuAdapter>{basic};
     }),
     CheckId::kGpu, Verdict::kWarn, CheckFinding::kBasicDisplayDriver},
    {"no adapters said", Linux([](CheckFacts& f) { f.gpus.reset(); }), CheckId::kGpu,
     Verdict::kUnknown, CheckFinding::kNoFact},
    {"an empty list", Linux([](CheckFacts& f) { f.gpus.emplace(); }), CheckId::kGpu,
     Verdict::kUnknown, CheckFinding::kNoFact},
};

TEST(SystemCheck, EachCheckJudgesItsFacts) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const std::vector<CheckResult> results = diagnose::RunSystemChecks(c.facts());
    ASSERT_EQ(results.size(), 9u);
    const CheckResult& result = results[static_cast<std::size_t>(c.id)];
    EXPECT_EQ(result.id, c.id);
    EXPECT_EQ(result.verdict, c.verdict);
    EXPECT_EQ(result.finding, c.finding);
  }
}

TEST(SystemCheck, ExitStatusFollowsTheWorstVerdict) {
  EXPECT_FALSE(diagnose::AnyProblem(diagnose::RunSystemChecks(HealthyWindows())));
  CheckFacts full = HealthyWindows();
  full.free_bytes = 0;
  EXPECT_TRUE(diagnose::AnyProblem(diagnose::RunSystemChecks(full)));
  // Unknowns and warnings are no problem.
  CheckFacts bare;
  bare.windows = true;
  bare.game_path = u"C:\\Users\\José\\Desktop\\Tavrin";
  bare.known_folders = {{SpecialFolder::kDesktop, u"C:\\Users\\José\\Desktop"}};
  EXPECT_FALSE(diagnose::AnyProblem(diagnose::RunSystemChecks(bare)));
}

// The evidence names the offending component and character, a surrogate pair as one.
TEST(SystemCheck, NonAsciiNamesComponentAndCodePoint) {
  struct {
    std::u16string path;
    bool windows;
    char32_t code_point;
    std::u16string component;
  } const cases[] = {
      {u"D:\\Games\\Café\\Tavrin", true, U'é', u"Café"},
      {u"/home/ana/游戏/Tavrin", false, U'游', u"游戏"},
      // On POSIX a backslash is part of the name.
      {u"/srv/a\\b\u00e9/x", false, U'é', u"a\\bé"},
      {u"C:\\x\\\U0001F600y", true, U'\U0001F600', u"\U0001F600y"},
  };
  for (const auto& c : cases) {
    const auto found = diagnose::FirstNonAscii(c.path, c.windows);
    ASSERT_TRUE(found.has_value());
    EXPECT_EQ(found->code_point, c.code_point);
    EXPECT_EQ(found->component, c.component);
  }
  EXPECT_FALSE(diagnose::FirstNonAscii(u"C:\\Games\\Tavrin", true).has_value());
  EXPECT_EQ(diagnose::CodePointName(U'é'), "U+00E9");
  EXPECT_EQ(diagnose::CodePointName(U'\U0001F600'), "U+1F600");

  CheckFacts facts = HealthyWindows();
  facts.game_path = u"D:\\Spiele\\Über\\Tavrin";
  const CheckResult result = diagnose::CheckPathCharacters(facts);
  ASSERT_EQ(result.evidence.size(), 3u);
  EXPECT_EQ(result.evidence[1].key, "component");
  EXPECT_EQ(result.evidence[1].value.text, "Über");
  EXPECT_EQ(result.evidence[2].value.text, "U+00DC");
}

TEST(SystemCheck, WithinAFolderOnlyAtAComponentBoundary) {
  EXPECT_TRUE(diagnose::IsWithin(u"C:\\A\\B", u"C:\\A", true));
  EXPECT_TRUE(diagnose::IsWithin(u"C:\\A", u"c:\\a\\", true));
  EXPECT_TRUE(diagnose::IsWithin(u"C:/A/B", u"C:\\A", true));
  EXPECT_FALSE(diagnose::IsWithin(u"C:\\AB", u"C:\\A", true));
  EXPECT_FALSE(diagnose::IsWithin(u"C:\\", u"", true));
  EXPECT_FALSE(diagnose::IsWithin(u"/home/Ana/x", u"/home/ana", false));
}

// Without a catalogue the threshold alone decides; with one, its counts are shown beside it.
TEST(SystemCheck, FreeSpaceSaysWhatItStandsOn) {
  CheckFacts facts = HealthyWindows();
  auto keys = [](const CheckResult& result) {
    std::vector<std::string> names;
    for (const auto& evidence : result.evidence) names.push_back(evidence.key);
    return names;
  };
  EXPECT_EQ(
      keys(diagnose::CheckFreeSpace(facts)),
      (std::vector<std::string>{"free_bytes", "basis", "warn_below_bytes", "problem_below_bytes"}));
  facts.release = "1.0.3";
  facts.catalogued_files = 10;
  facts.missing_files = 2;
  facts.present_bytes = 12345;
  const CheckResult with = diagnose::CheckFreeSpace(facts);
  EXPECT_EQ(keys(with), (std::vector<std::string>{
                            "free_bytes", "basis", "warn_below_bytes", "problem_below_bytes",
                            "release", "catalogued_files", "missing_files", "present_bytes"}));
  EXPECT_EQ(with.evidence[6].value.number, 2u);
}

}  // namespace
