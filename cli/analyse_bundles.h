// The support bundles among the logs analyse reads: each zip is read once as a bundle, its logs
// are reported as one input with the bundle's verification and checks beside their findings, and
// its own documents are not named as files passed over.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "bundle/bundle_reading.h"
#include "diagnose/log_sources.h"
#include "reports/json.h"

class AnalyseBundles {
 public:
  // Whether an archive's entry is one of its bundle's documents (the archive is read as a bundle
  // the first time it is asked about): such an entry need not be looked at as a log.
  bool IsDocumentOfABundle(const platform::NativePath& archive, const std::string& entry);
  // Reads as a bundle each zip archive the sources come from, those not read yet; the documents
  // of the bundles found are taken out of *passed_over.
  void Collect(const std::vector<diagnose::LogSource>& sources,
               std::vector<diagnose::PassedOver>* passed_over);

  // The bundle a log comes from, or nullptr when it comes from none.
  const bundle::BundleReading* Of(const diagnose::LogSource& source) const;
  // The bundle's name as DisplayName gives it.
  static std::string NameOf(const diagnose::LogSource& source);
  // True once per bundle: whether this log is the first of its bundle to be reported.
  bool FirstOfItsBundle(const diagnose::LogSource& source);

 private:
  // The archive read as a bundle once; nullptr when it is none.
  const bundle::BundleReading* Read(const platform::NativePath& archive);

  std::map<platform::NativePath, bundle::BundleReading> m_bundles;  // bundles only
  std::map<platform::NativePath, bool> m_tried;
  std::map<platform::NativePath, bool> m_reported;
};

// A log record's "bundle" key: path, state ("read" or "damaged"), damage (null or its id), error
// (null or the reason), tool_version, time, verification (null or release, files, whole,
// differing, unreadable, missing, unlisted, ok, error), checks, checks_not_ok ([{id, verdict}]).
Json BundleJson(const std::string& name, const bundle::BundleReading& reading);

// The text lines that head a bundle's logs: its heading, its verification, its checks.
std::vector<std::string> BundleTextLines(const std::string& name,
                                         const bundle::BundleReading& reading);
