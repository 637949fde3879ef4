// The text report of a verification, shared by verify, analyse --verify, repair and publish.
#include "cli/verify_report.h"

#include "cli/standard_output.h"
#include "platform/path_text.h"
#include "resources/catalogue_choice_texts.h"
#include "resources/outcome_texts.h"
#include "resources/sha256_texts.h"
#include "resources/texts.h"
#include "resources/verify_texts.h"

void PrintPassedOver(const std::vector<verify::PassedOverCatalogue>& passed_over) {
  if (passed_over.empty()) return;
  FlushStandardOutput();
  for (const verify::PassedOverCatalogue& catalogue : passed_over) {
    PrintLine(texts::PassedOverLine(catalogue), stderr);
  }
}

void PrintCatalogueChoice(const verify::Verification& result) {
  PrintPassedOver(result.catalogues_passed_over);
  if (const std::string used = texts::CatalogueUsedLine(result); !used.empty()) {
    FlushStandardOutput();
    PrintLine(used, stderr);
  }
}
void PrintVerificationText(const verify::Verification& result, double seconds,
                           std::FILE* status_stream, const std::string& error_subject) {
  PrintCatalogueChoice(result);
  if (!result.marker_error.ok()) {
    PrintLine(texts::MarkerNotWrittenLine(platform::ToUserPath(result.marker_path), result),
              status_stream);
  }
  if (const wchar_t* error = texts::VerifyStatusText(result.status)) {
    PrintLine(
        error_subject.empty() ? texts::Utf8(error) : texts::PlayerTextLine(error_subject, error),
        status_stream);
    if (result.status == verify::VerifyStatus::kNoCatalogue) {
      PrintLine(texts::CatalogueLookupLine(result), status_stream);
    }
    if (result.status == verify::VerifyStatus::kNoSha256List) {
      PrintLine(texts::Sha256ListLine(result), status_stream);
    }
    return;
  }
  for (const verify::Problem& p : result.report.problems) {
    PrintLine(texts::ProblemLine(p));
    // The report names the entry; standard error names the file that could not be read.
    if (p.kind == verify::ProblemKind::kUnreadable) {
      FlushStandardOutput();
      PrintLine(texts::ErrorLine(p.error), stderr);
    }
  }
  for (const verify::Problem& p : result.unlisted) {
    PrintLine(texts::ProblemLine(p));
  }
  PrintLine(texts::VerifySummary(result, seconds));
  if (result.ok()) PrintLine(texts::Utf8(texts::kVersionCorrect));
}
