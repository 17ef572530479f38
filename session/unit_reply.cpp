#include "session/unit_reply.h"

namespace kvx {

bool UnitReply::End(ReplyEnd end, const UnitAnswer& answer) {
  if (end_) return false;
  end_ = end;
  answer_ = answer;
  return true;
}

bool UnitReply::Fail(ReplyError error, const QString& message) {
  if (!End(ReplyEnd::kLineLost)) return false;
  error_ = error;
  error_string_ = message;
  return true;
}

void UnitReply::Tell() {
  if (!end_) return;
  emit Finished(*end_);
}

}  // namespace kvx
