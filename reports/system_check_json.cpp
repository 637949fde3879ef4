// The system check's JSON: each check's evidence as the record the core gathered, its verdict and
// finding by their stable names, its advice in words.
#include "reports/system_check_json.h"

#include "platform/platform.h"
#include "resources/system_check_texts.h"

namespace {

Json EvidenceJson(const diagnose::EvidenceRecord& record);

Json ValueJson(const diagnose::EvidenceValue& value) {
  switch (value.kind) {
    case diagnose::EvidenceValue::Kind::kNumber:
      return value.number;
    case diagnose::EvidenceValue::Kind::kFlag:
      return value.flag;
    case diagnose::EvidenceValue::Kind::kRecords: {
      Json list = Json::array();
      for (const diagnose::EvidenceRecord& record : value.records) {
        list.push_back(EvidenceJson(record));
      }
      return list;
    }
    case diagnose::EvidenceValue::Kind::kText:
      break;
  }
  return value.text;
}

Json EvidenceJson(const diagnose::EvidenceRecord& record) {
  Json object = Json::object();
  for (const diagnose::Evidence& evidence : record)
    object[evidence.key] = ValueJson(evidence.value);
  return object;
}

}  // namespace

Json CheckEvidenceJson(const diagnose::CheckResult& result) {
  Json evidence = EvidenceJson(result.evidence);
  if (!result.error.ok()) evidence["error"] = platform::ErrorText(result.error.code());
  return evidence;
}

Json SystemCheckJson(const std::string& game, const std::vector<diagnose::CheckResult>& results) {
  Json checks = Json::array();
  for (const diagnose::CheckResult& result : results) {
    checks.push_back({{"id", diagnose::CheckIdName(result.id)},
                      {"verdict", diagnose::VerdictName(result.verdict)},
                      {"evidence", CheckEvidenceJson(result)},
                      {"advice", texts::CheckAdvice(result.finding)}});
  }
  return {{"checks", checks},
          {"tool_version", TAVRIN_VERSION},
          {"game", game},
          {"problem", diagnose::AnyProblem(results)}};
}
