// Whether the unit answers: one missed command makes it silent, three missed
// polls in a row do, broadcasts and restarts expect nothing.
#include "session/answer_watch.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace kvx {
namespace {

// A step as the caller reports it; "reset" starts a new connection.
AnswerWatch::Finding Step(AnswerWatch& watch, const std::string& step) {
  // The step names are the vocabulary of the sequences below. Only misses are in the table,
  // because they share the one call to Unanswered; an answer and a reset call other methods.
  static const std::map<std::string, RequestKind> kMissed = {
      {"command missed", RequestKind::kCommand}, {"side read missed", RequestKind::kSideRead},
      {"poll missed", RequestKind::kPolling},    {"broadcast missed", RequestKind::kBroadcast},
      {"restart missed", RequestKind::kRestart},
  };
  if (step == "answer") return watch.Answered();
  // Reset reports no finding, so an empty one stands in for it. A sequence therefore expects "" at
  // a reset even if the unit was silent until then.
  if (step == "reset") {
    watch.Reset();
    return {};
  }
  const auto missed = kMissed.find(step);
  // A misspelt step has to fail the test here. The empty finding alone would read as "no change"
  // and could match the expected list.
  if (missed == kMissed.end()) {
    ADD_FAILURE() << "no such step: " << step;
    return {};
  }
  return watch.Unanswered(missed->second);
}

// "silent", "answering", or "" when the state did not change.
std::string Change(const AnswerWatch::Finding& finding) {
  // This asks whether the optional holds a value, not whether the unit is silent; the value itself
  // is read on the next line.
  if (!finding.silent) return "";
  return *finding.silent ? "silent" : "answering";
}

// The changes need an entry for each step, with "" where nothing changed, because the vectors are
// compared whole and a different length fails. silent_after is needed besides, since "" does not
// tell which state the unit is in.
struct SequenceCase {
  const char* name;
  std::vector<std::string> steps;
  std::vector<std::string> changes;  // one for each step
  bool silent_after;
};

class AnswerWatchTest : public testing::TestWithParam<SequenceCase> {};

// Each case starts with a new watch and sends all its steps through it in order, so the missed
// polls counted in one step still count in the next.
TEST_P(AnswerWatchTest, ReportsEachChangeOfStateOnce) {
  const SequenceCase& c = GetParam();
  AnswerWatch watch;
  std::vector<std::string> changes;
  for (const std::string& step : c.steps) changes.push_back(Change(Step(watch, step)));
  EXPECT_EQ(changes, c.changes);
  EXPECT_EQ(watch.Silent(), c.silent_after);
}

// A missed command or side read silences the unit at once, whatever the poll count. Polls need
// three in a row: the first two give "", the third "silent", and the fourth "" because the state
// is already reported. Six misses with an answer after each second one never reach three. A
// broadcast or restart between polls neither adds to the count nor clears it, so two polls, both
// of these and one more poll give "silent". A reset clears the count and the silence, so a command
// missed afterwards is reported again.
INSTANTIATE_TEST_SUITE_P(
    Sequences, AnswerWatchTest,
    testing::Values(
        SequenceCase{"a_new_watch_is_answering", {}, {}, false},
        SequenceCase{"an_answer_keeps_the_unit_answering", {"answer"}, {""}, false},
        SequenceCase{
            "a_missed_command_makes_the_unit_silent_once", {"command missed", "command missed"}, {"silent", ""}, true},
        SequenceCase{"a_missed_side_read_is_judged_as_a_command", {"side read missed"}, {"silent"}, true},
        SequenceCase{"three_missed_polls_in_a_row_make_the_unit_silent",
                     {"poll missed", "poll missed", "poll missed", "poll missed"},
                     {"", "", "silent", ""},
                     true},
        SequenceCase{"two_missed_polls_then_a_command_missed",
                     {"poll missed", "poll missed", "command missed"},
                     {"", "", "silent"},
                     true},
        SequenceCase{"an_answer_between_missed_polls_resets_the_count",
                     {"poll missed", "poll missed", "answer", "poll missed", "poll missed", "answer", "poll missed",
                      "poll missed"},
                     {"", "", "", "", "", "", "", ""},
                     false},
        SequenceCase{"the_next_answer_makes_a_silent_unit_answer_again",
                     {"command missed", "answer", "answer"},
                     {"silent", "answering", ""},
                     false},
        SequenceCase{"polls_missed_while_silent_change_nothing_until_an_answer",
                     {"command missed", "poll missed", "poll missed", "poll missed", "answer"},
                     {"silent", "", "", "", "answering"},
                     false},
        SequenceCase{"an_answer_after_silence_starts_the_poll_count_again",
                     {"poll missed", "poll missed", "poll missed", "answer", "poll missed", "poll missed"},
                     {"", "", "silent", "answering", "", ""},
                     false},
        SequenceCase{"broadcast_and_restart_never_make_it_silent",
                     {"broadcast missed", "restart missed", "broadcast missed", "restart missed", "broadcast missed",
                      "restart missed"},
                     {"", "", "", "", "", ""},
                     false},
        SequenceCase{"broadcast_and_restart_leave_the_poll_count_alone",
                     {"poll missed", "poll missed", "broadcast missed", "restart missed", "poll missed"},
                     {"", "", "", "", "silent"},
                     true},
        SequenceCase{"broadcast_and_restart_leave_a_silent_unit_silent",
                     {"command missed", "broadcast missed", "restart missed"},
                     {"silent", "", ""},
                     true},
        SequenceCase{"reset_forgets_the_silence_and_the_count",
                     {"command missed", "reset", "poll missed", "poll missed", "reset", "poll missed", "poll missed"},
                     {"silent", "", "", "", "", "", ""},
                     false},
        SequenceCase{"after_a_reset_a_missed_command_makes_it_silent_again",
                     {"command missed", "reset", "command missed"},
                     {"silent", "", "silent"},
                     true}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kvx
