// The words for the catalogue used and the catalogues passed over.
#include "resources/catalogue_choice_texts.h"

#include "platform/path_text.h"
#include "resources/outcome_texts.h"
#include "resources/texts.h"

namespace texts {
namespace {

const char* FileTrustReason(platform::FileTrust trust) {
  switch (trust) {
    case platform::FileTrust::kOtherOwner:
      return kReasonOtherOwner;
    case platform::FileTrust::kWritableByOthers:
      return kReasonWritableByOthers;
    case platform::FileTrust::kFolderOtherOwner:
      return kReasonFolderOtherOwner;
    case platform::FileTrust::kFolderWritableByOthers:
    case platform::FileTrust::kTrusted:
      break;
  }
  return kReasonFolderWritableByOthers;
}

}  // namespace

std::string CatalogueUsedLine(const std::string& release, const platform::NativePath& catalogue) {
  return Fill(kCliCatalogueUsed, {{"release", ReleaseShown(release)},
                                  {"path", Printable(platform::ToUserPath(catalogue))}});
}

std::string CatalogueUsedLine(const verify::Verification& verification) {
  const bool read_whole = verification.catalogue_problem == verify::CatalogueProblem::kNone &&
                          !verification.catalogue_path.empty();
  if (!read_whole || !verification.release) return {};
  std::string line = CatalogueUsedLine(*verification.release, verification.catalogue_path);
  if (verification.sha256_checked) {
    line += Fill(kCliSha256ListUsed,
                 {{"path", Printable(platform::ToUserPath(verification.sha256_list_path))}});
  }
  return line;
}

std::string PassedOverLine(const verify::PassedOverCatalogue& passed_over) {
  return Fill(kCliCataloguePassedOver,
              {{"path", Printable(platform::ToUserPath(passed_over.catalogue))},
               {"reason", FileTrustReason(passed_over.reason)}});
}

const char* FileTrustId(platform::FileTrust trust) {
  switch (trust) {
    case platform::FileTrust::kOtherOwner:
      return kTrustIdOtherOwner;
    case platform::FileTrust::kWritableByOthers:
      return kTrustIdWritableByOthers;
    case platform::FileTrust::kFolderOtherOwner:
      return kTrustIdFolderOtherOwner;
    case platform::FileTrust::kFolderWritableByOthers:
    case platform::FileTrust::kTrusted:
      break;
  }
  return kTrustIdFolderWritableByOthers;
}

}  // namespace texts
