// The advice as support sends it in a reply to a player who has mailed the log already: the same
// words without the closing request to mail it (texts::kSendLogEndings). The window and the
// assistant keep the advice whole; only analyse --for-player-reply takes these.
#pragma once

#include <string>
#include <string_view>

#include "diagnose/finding.h"

namespace texts {

// Which form of the advice is shown: whole (the window, the assistant, analyse), or for support's
// reply.
enum class AdviceForm { kWhole, kReply };

// advice without the request to mail the log it ends with, closed by kReplySentenceEnd; advice
// that ends with no such request, as it is.
std::wstring WithoutSendLogEnding(std::wstring_view advice);

// FindingText and kAdviceFallback in the form asked for.
std::wstring AdviceText(diagnose::Finding finding, AdviceForm form);
std::wstring FallbackAdvice(AdviceForm form);

}  // namespace texts
