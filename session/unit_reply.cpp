#include "session/unit_reply.h"

namespace kvx {

void UnitReply::End(ReplyEnd end, const UnitAnswer& answer) {
  if (end_) return;
  end_ = end;
  answer_ = answer;
  switch (end) {
    case ReplyEnd::kAnswered:
      emit Answered(answer);
      break;
    case ReplyEnd::kRefused:
      emit Refused(std::get<kvx::Refused>(answer).exception_code);
      break;
    case ReplyEnd::kUnanswered:
      emit Unanswered();
      break;
    case ReplyEnd::kLineLost:
      emit LineLost();
      break;
  }
  emit Finished(end);
}

void UnitReply::EndLate(const UnitAnswer& answer) {
  if (end_ != ReplyEnd::kUnanswered) return;
  answer_ = answer;
  emit AnsweredLate(answer);
}

}  // namespace kvx
