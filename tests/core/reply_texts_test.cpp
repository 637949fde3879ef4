// The advice in support's reply form: each text that asks the player to mail the log loses
// exactly that request and still ends as a sentence; the others stay as they are; the whole form
// is the window's, untouched.
#include "resources/reply_texts.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "resources/diagnose_texts.h"
#include "resources/texts.h"

namespace {

struct Advice {
  std::string name;
  std::wstring whole;
  std::wstring reply;
};

// Every advice text the command line shows: each finding's, then the fallback.
std::vector<Advice> EveryAdvice() {
  std::vector<Advice> advice;
  for (int i = 0; i <= static_cast<int>(diagnose::Finding::kCrash); ++i) {
    const auto finding = static_cast<diagnose::Finding>(i);
    advice.push_back({"finding " + std::to_string(i), texts::FindingText(finding),
                      texts::AdviceText(finding, texts::AdviceForm::kReply)});
    EXPECT_EQ(texts::AdviceText(finding, texts::AdviceForm::kWhole),
              std::wstring(texts::FindingText(finding)));
  }
  advice.push_back(
      {"fallback", texts::kAdviceFallback, texts::FallbackAdvice(texts::AdviceForm::kReply)});
  EXPECT_EQ(texts::FallbackAdvice(texts::AdviceForm::kWhole), texts::kAdviceFallback);
  return advice;
}

bool EndsWith(const std::wstring& text, const std::wstring& tail) {
  return text.size() >= tail.size() &&
         text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

TEST(ReplyTexts, EachAdviceLosesExactlyItsRequestToMailTheLog) {
  const std::wstring mailbox = texts::Wide(TAVRIN_CUSTOMER_SERVICE_EMAIL);
  const std::wstring end = texts::kReplySentenceEnd;
  int shortened = 0;
  for (const Advice& advice : EveryAdvice()) {
    SCOPED_TRACE(advice.name + ": " + texts::Utf8(advice.whole));
    // A request worded otherwise than the known endings would be left in: caught here.
    EXPECT_EQ(advice.reply.find(mailbox), std::wstring::npos) << texts::Utf8(advice.reply);
    EXPECT_EQ(advice.reply.find(L"output_log.txt发送"), std::wstring::npos);
    if (advice.whole.find(mailbox) == std::wstring::npos) {
      EXPECT_EQ(advice.reply, advice.whole) << "no request, nothing to drop";
      continue;
    }
    ++shortened;
    ASSERT_TRUE(EndsWith(advice.reply, end)) << texts::Utf8(advice.reply);
    const std::wstring kept = advice.reply.substr(0, advice.reply.size() - end.size());
    ASSERT_FALSE(kept.empty());
    EXPECT_EQ(std::wstring(L"，；。、：").find(kept.back()), std::wstring::npos)
        << "the sentence closes after words, not after a comma: " << texts::Utf8(advice.reply);
    bool one_ending = false;
    for (const wchar_t* ending : texts::kSendLogEndings)
      one_ending |= advice.whole == kept + ending;
    EXPECT_TRUE(one_ending) << "the whole text is the reply's words and one known ending";
  }
  // The fallback, the impossible allocation, the exception storm and the crash ask for the log.
  EXPECT_EQ(shortened, 4);
}

TEST(ReplyTexts, ReadAsTheirOwnSentences) {
  EXPECT_EQ(texts::FallbackAdvice(texts::AdviceForm::kReply),
            L"没有检测出问题，请使用本工具的版本校验功能。");
  EXPECT_EQ(texts::AdviceText(diagnose::Finding::kCrash, texts::AdviceForm::kReply),
            L"游戏发生了崩溃，日志中没有找到明确的原因。请使用本工具的版本校验功能检查游戏文件，"
            L"并更新显卡驱动后再试。");
}

TEST(ReplyTexts, OnlyAnEndingAtTheEndIsDropped) {
  const std::wstring ending = texts::kSendLogEndings[0];
  struct Case {
    const char* name;
    std::wstring advice;
    std::wstring reply;
  };
  const Case cases[] = {
      {"at the end", L"请重启后再试" + ending, L"请重启后再试。"},
      {"in the middle", L"请重启后再试" + ending + L"再见。", L"请重启后再试" + ending + L"再见。"},
      {"the request alone: no empty sentence", ending, ending},
      {"none", L"请重启。", L"请重启。"},
      {"empty", L"", L""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(texts::WithoutSendLogEnding(c.advice), c.reply) << c.name;
  }
}

}  // namespace
