// Any bytes as a crash log for the analysis, fed in pieces of 1-97 bytes: the same facts and
// findings (and crash signature) as one whole feed, however the pieces cut a marker, a byte-order
// mark or a code unit.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "diagnose/analysis.h"

namespace {

bool Same(const diagnose::Analysis& a, const diagnose::Analysis& b) {
  if (a.lines != b.lines || a.bytes != b.bytes || a.crash_line != b.crash_line ||
      a.findings.size() != b.findings.size()) {
    return false;
  }
  for (std::size_t i = 0; i < a.findings.size(); ++i) {
    if (a.findings[i].rule != b.findings[i].rule || a.findings[i].line != b.findings[i].line ||
        a.findings[i].count != b.findings[i].count) {
      return false;
    }
  }
  if (a.crash_signature.has_value() != b.crash_signature.has_value() ||
      (a.crash_signature && a.crash_signature->Key() != b.crash_signature->Key())) {
    return false;
  }
  const diagnose::SystemFacts& x = a.system;
  const diagnose::SystemFacts& y = b.system;
  return x.gpu == y.gpu && x.gpu_vendor == y.gpu_vendor && x.integrated_gpu == y.integrated_gpu &&
         x.gpu_line == y.gpu_line && x.os == y.os && x.engine == y.engine && x.bits == y.bits;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::size_t piece = 1 + data[0] % 97;
  const std::string_view log(reinterpret_cast<const char*>(data) + 1, size - 1);
  diagnose::LogAnalyser analyser;
  for (std::size_t at = 0; at < log.size(); at += piece) analyser.Feed(log.substr(at, piece));
  analyser.Finish();
  if (!Same(analyser.Result(), diagnose::AnalyseBuffer(log))) std::abort();
  return 0;
}
