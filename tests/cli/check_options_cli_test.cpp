// crc --check side by side with GNU sha256sum -c: the same situations as a SHA-256 list, a CRC
// list and an SFV list give the same exit status and the same lines, option by option.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/run_cli.h"
#include "support/temp_tree.h"

namespace {

// A line of a list, written in each form.
struct ListLine {
  enum Kind { kRight, kWrong, kBad, kComment, kBlank } kind;
  const char* name;  // the file it names (kRight, kWrong), or the line itself (kBad, kComment)
};

// The files in the working folder, their CRC-32 (the standard check values of these texts).
struct File {
  const char* name;
  const char* content;
  const char* crc;
};
const File kFiles[] = {{"abc.txt", "abc", "352441c2"}, {"digits 9.txt", "123456789", "cbf43926"}};

// The checked situations: each a list, from all good to nothing to check.
struct Situation {
  const char* what;
  std::vector<ListLine> lines;
};
const Situation kSituations[] = {
    {"all match", {{ListLine::kRight, "abc.txt"}, {ListLine::kRight, "digits 9.txt"}}},
    {"one differs", {{ListLine::kRight, "abc.txt"}, {ListLine::kWrong, "digits 9.txt"}}},
    {"one missing", {{ListLine::kRight, "abc.txt"}, {ListLine::kWrong, "missing.txt"}}},
    {"one bad line", {{ListLine::kRight, "abc.txt"}, {ListLine::kBad, "garbage"}}},
    {"comments and blanks",
     {{ListLine::kComment, "# made by hand"},
      {ListLine::kBlank, ""},
      {ListLine::kRight, "abc.txt"}}},
    {"only missing", {{ListLine::kWrong, "missing.txt"}}},
    {"only a differing file", {{ListLine::kWrong, "abc.txt"}}},
    {"only bad lines", {{ListLine::kBad, "garbage"}, {ListLine::kBad, "more garbage"}}},
    {"everything at once",
     {{ListLine::kRight, "abc.txt"},
      {ListLine::kBad, "garbage"},
      {ListLine::kWrong, "digits 9.txt"},
      {ListLine::kWrong, "missing.txt"}}},
};

// The option sets, the last of --quiet, --status and --warn winning as in sha256sum.
const std::vector<std::string> kOptionSets[] = {
    {},
    {"--quiet"},
    {"--status"},
    {"--strict"},
    {"--ignore-missing"},
    {"-w"},
    {"--warn", "--status"},
    {"--status", "--warn"},
    {"--quiet", "--strict", "--ignore-missing"},
    {"--status", "--ignore-missing"},
};

std::string Replace(std::string text, const std::string& from, const std::string& to) {
  for (std::size_t at = 0; (at = text.find(from, at)) != std::string::npos; at += to.size()) {
    text.replace(at, from.size(), to);
  }
  return text;
}

class CheckOptionsCli : public testing::Test {
 protected:
  void SetUp() override {
    for (const File& file : kFiles) tree.Write(file.name, file.content);
    CliCall hashes;
    hashes.program = "sha256sum";
    hashes.cwd = tree.root();
    for (const File& file : kFiles) hashes.args.push_back(file.name);
    const CliRun run = RunCli(hashes);
    if (run.status != 0) GTEST_SKIP() << "no sha256sum to compare with: " << run.err;
    for (std::size_t i = 0, at = 0; i < std::size(kFiles); ++i, at = run.out.find('\n', at) + 1) {
      sha256.push_back(run.out.substr(at, 64));
    }
  }

  enum class Form { kSha256, kCrc, kSfv };

  // The list of situation in form: the right checksum of a file, or zeros for a wrong one.
  std::string List(const Situation& situation, Form form) const {
    std::string list;
    for (const ListLine& line : situation.lines) {
      if (line.kind == ListLine::kBad || line.kind == ListLine::kComment) {
        list += std::string(line.name) + "\n";
        continue;
      }
      if (line.kind == ListLine::kBlank) {
        list += "\n";
        continue;
      }
      const std::string sum = Sum(line, form);
      list += form == Form::kSfv ? std::string(line.name) + " " + sum + "\n"
                                 : sum + "  " + line.name + "\n";
    }
    return list;
  }

  std::string Sum(const ListLine& line, Form form) const {
    for (std::size_t i = 0; line.kind == ListLine::kRight && i < std::size(kFiles); ++i) {
      if (std::string(kFiles[i].name) == line.name) {
        return form == Form::kSha256 ? sha256[i] : kFiles[i].crc;
      }
    }
    return std::string(form == Form::kSha256 ? 64 : 8, '0');
  }

  // Checks situation's list in form with options; sha256sum's words are put in ours, so that
  // its runs can be compared with ours line by line.
  CliRun Check(const Situation& situation, Form form, const std::vector<std::string>& options) {
    tree.Write("list", List(situation, form));
    CliCall call;
    call.cwd = tree.root();
    call.args = {"--check", "list"};
    if (form == Form::kSha256) {
      call.program = "sha256sum";
    } else {
      call.args.insert(call.args.begin(), "crc");
    }
    call.args.insert(call.args.end(), options.begin(), options.end());
    CliRun run = RunCli(call);
    if (form == Form::kSha256) {
      run.err = Replace(Replace(run.err, "sha256sum: ", "tavrin-doctor-cli: "), "SHA256 checksum",
                        "CRC-32 checksum");
    }
    return run;
  }

  TempTree tree;
  std::vector<std::string> sha256;  // of kFiles, in order
};

TEST_F(CheckOptionsCli, EveryOptionAsSha256sumHasItOnEverySituation) {
  for (const Situation& situation : kSituations) {
    for (const std::vector<std::string>& options : kOptionSets) {
      std::string trace = situation.what;
      for (const std::string& option : options) trace += " " + option;
      SCOPED_TRACE(trace);
      const CliRun expected = Check(situation, Form::kSha256, options);
      for (const Form form : {Form::kCrc, Form::kSfv}) {
        const CliRun run = Check(situation, form, options);
        EXPECT_EQ(run.status, expected.status) << (form == Form::kSfv ? "SFV" : "CRC");
        EXPECT_EQ(run.out, expected.out) << (form == Form::kSfv ? "SFV" : "CRC");
        EXPECT_EQ(run.err, expected.err) << (form == Form::kSfv ? "SFV" : "CRC");
      }
    }
  }
}

// What sha256sum leaves to the reader: a list that cannot be read is no check at all.
TEST_F(CheckOptionsCli, AListThatCannotBeReadIsStatusTwoWhateverTheOptions) {
  for (const std::vector<std::string>& options : kOptionSets) {
    std::vector<std::string> args = {"crc", "-c", "absent.list"};
    args.insert(args.end(), options.begin(), options.end());
    const CliRun run = RunCli(args, tree.root());
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err, "tavrin-doctor-cli: absent.list: No such file or directory\n");
    EXPECT_EQ(run.out, "");
  }
}

}  // namespace
