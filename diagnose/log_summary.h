// Totals over the analyses of many logs: how many logs raised each finding, crashed, rendered on
// each vendor's GPU or ran each engine, so that a batch of logs can be read at a glance.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

#include "diagnose/analysis.h"

namespace diagnose {

// Every vendor, in the order the totals give them.
inline constexpr std::array<GpuVendor, 4> kGpuVendors = {GpuVendor::kIntel, GpuVendor::kNvidia,
                                                         GpuVendor::kAmd, GpuVendor::kOther};

// Orders version texts as a person reads them: runs of digits compare as numbers, so "5.6.6f2"
// comes before "2018.4.14f1" and "2019.4.9f1" before "2019.4.30f1"; the rest compares byte by
// byte, and texts that differ only in leading zeros are told apart by them.
struct VersionOrder {
  bool operator()(const std::string& left, const std::string& right) const;
};

// Totals over logs, each added once. The counts are of logs, not of lines: a log that raised a
// finding on many lines counts once for it.
struct LogSummary {
  std::uint64_t analysed = 0;      // logs read, whole or in part: every count below is theirs
  std::uint64_t unreadable = 0;    // logs that could not be opened (nothing was read)
  std::uint64_t read_in_part = 0;  // of the analysed, those whose reading failed part way
  std::uint64_t crashes = 0;       // logs with a crash line
  // Logs that raised each finding, by the rule's index in kAnalysisRules.
  std::array<std::uint64_t, kAnalysisRules.size()> findings{};
  // Logs whose GPU was each vendor's, by the vendor's index in kGpuVendors.
  std::array<std::uint64_t, kGpuVendors.size()> gpu_vendors{};
  std::uint64_t no_gpu = 0;           // logs that named no GPU
  std::uint64_t integrated_gpus = 0;  // logs whose GPU is integrated
  // Logs per engine version, as the logs give it.
  std::map<std::string, std::uint64_t, VersionOrder> engines;
  std::uint64_t no_engine = 0;  // logs that named no engine

  // Every log added, read or not.
  std::uint64_t logs() const { return analysed + unreadable; }

  // Counts one log: what was read of it, or that it could not be opened.
  void Add(const AnalysisResult& result);

  // The count of rule, one of kAnalysisRules.
  std::uint64_t LogsWith(const AnalysisRule& rule) const;
  // The count of vendor.
  std::uint64_t LogsWith(GpuVendor vendor) const;
};

}  // namespace diagnose
