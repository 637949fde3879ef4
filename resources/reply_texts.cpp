// The reply form of the advice: the known endings dropped, so that a new ending worded otherwise
// stays in the text (and fails the test that no reply asks for the log) rather than being cut in
// the middle of a sentence.
#include "resources/reply_texts.h"

#include "resources/diagnose_texts.h"
#include "resources/texts.h"

namespace texts {

std::wstring WithoutSendLogEnding(std::wstring_view advice) {
  for (const wchar_t* ending : kSendLogEndings) {
    const std::wstring_view tail(ending);
    if (advice.size() > tail.size() && advice.substr(advice.size() - tail.size()) == tail) {
      return std::wstring(advice.substr(0, advice.size() - tail.size())) + kReplySentenceEnd;
    }
  }
  return std::wstring(advice);
}

std::wstring AdviceText(diagnose::Finding finding, AdviceForm form) {
  const wchar_t* whole = FindingText(finding);
  return form == AdviceForm::kReply ? WithoutSendLogEnding(whole) : std::wstring(whole);
}

std::wstring FallbackAdvice(AdviceForm form) {
  return form == AdviceForm::kReply ? WithoutSendLogEnding(kAdviceFallback)
                                    : std::wstring(kAdviceFallback);
}

}  // namespace texts
