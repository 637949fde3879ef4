// Files passed over, in words and ids.
#include "resources/passed_over_texts.h"

#include "resources/outcome_texts.h"
#include "resources/texts.h"

namespace texts {

std::string PassedOverReason(const diagnose::PassedOver& file) {
  switch (file.reason) {
    case diagnose::PassOver::kNotAUnityLog:
      return kReasonNotAUnityLog;
    case diagnose::PassOver::kUnreadable:
      return Fill(kReasonHeadUnreadable, {{"reason", Reason(file.error)}});
    case diagnose::PassOver::kOverlapping:
      return kReasonOverlappingEntry;
    case diagnose::PassOver::kNestedArchive:
      return kReasonNestedArchive;
    case diagnose::PassOver::kNotAFile:
      return kReasonNotARegularFile;
    case diagnose::PassOver::kLinkToFolder:
      break;
  }
  return kReasonLinkToFolder;
}

std::string PassedOverLine(const diagnose::PassedOver& file) {
  return Fill(kCliPassedOver,
              {{"name", Printable(diagnose::UserName(file))}, {"reason", PassedOverReason(file)}});
}

const char* PassOverId(diagnose::PassOver reason) {
  switch (reason) {
    case diagnose::PassOver::kNotAUnityLog:
      return "not_a_unity_log";
    case diagnose::PassOver::kUnreadable:
      return "unreadable";
    case diagnose::PassOver::kOverlapping:
      return "overlapping";
    case diagnose::PassOver::kNestedArchive:
      return "nested_archive";
    case diagnose::PassOver::kNotAFile:
      return "not_a_file";
    case diagnose::PassOver::kLinkToFolder:
      break;
  }
  return "link_to_folder";
}

}  // namespace texts
