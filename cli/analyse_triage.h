// analyse --triage: one row per input (a log, a support bundle, a file passed over) with its
// release and verification where known, its crash signature, its leading finding and its GPU;
// then the crashes grouped by signature, the most frequent first.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "bundle/bundle_reading.h"
#include "diagnose/analysis.h"
#include "diagnose/log_sources.h"
#include "reports/json.h"
#include "verify/installation.h"

// What a row knows of the installation.
struct TriageInstallation {
  std::optional<std::string> release;  // UTF-8; none when not known
  std::uint64_t files = 0;
  std::uint64_t whole = 0;
  std::uint64_t broken = 0;  // differing or unreadable
  std::uint64_t missing = 0;
  bool ok = false;
};

struct TriageRow {
  std::string name;          // DisplayName: the log, the bundle or the file passed over
  std::string user_name;     // UserName, for the text
  const char* kind = "log";  // "log", "bundle", "passed_over"
  std::uint64_t logs = 0;    // logs read for the row
  std::optional<TriageInstallation> installation;
  std::optional<diagnose::CrashSignature> crash;
  std::string crash_log;             // the log the signature is from (a bundle's entry)
  bool crash_from_previous = false;  // from a bundle's previous log (Player-prev.log)
  const diagnose::AnalysisRule* finding = nullptr;  // the first of the row's findings
  std::optional<std::string> gpu;
  std::optional<std::string> error;  // why the log (or a bundle's log) could not be read
  std::optional<diagnose::PassedOver> passed_over;
};

class Triage {
 public:
  // A log analysed; bundle: the bundle it comes from; verification: analyse --verify's.
  void AddLog(const diagnose::LogSource& source, const diagnose::AnalysisResult& result,
              const bundle::BundleReading* bundle, const verify::Verification* verification);
  void AddPassedOver(const std::vector<diagnose::PassedOver>& passed_over);

  // "== 逐个输入：N 个", a row a line, then "== 崩溃分组：N 种" and a group a line.
  std::vector<std::string> TextLines() const;
  // {"input": {...}} for each row, then {"crash_group": {...}} for each group.
  std::vector<Json> JsonObjects() const;

 private:
  struct Group {
    diagnose::CrashSignature signature;
    std::vector<std::string> inputs;  // the rows' names, in order
  };
  std::vector<Group> SortedGroups() const;
  TriageRow& RowFor(const diagnose::LogSource& source, const bundle::BundleReading* bundle);

  std::vector<TriageRow> m_rows;
  std::map<platform::NativePath, std::size_t> m_bundleRows;  // a bundle's row, by its path
};
