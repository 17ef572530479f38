#pragma once

#include <functional>
#include <string>
#include <vector>

#include "session/line_account.h"
#include "sim/faults.h"

namespace kvx {

// The virtual unit playing each cause of a request left unanswered, and how
// every front end names it: the start of the sentence (its counts and what
// to check follow) and the note that ends a traffic line for one attempt,
// in English and in Polish.
struct PlayedCause {
  const char* name;
  // Sets the faults that play the cause: from the start, or once an update
  // is complete (the unit is found and updated first).
  std::function<void(sim::Faults&, bool after_update)> play;
  SilenceCause cause;
  const char* code;
  const char* english;
  const char* english_note;
  const char* polish;
  const char* polish_note;
  // A count kvxctl's JSON gives for it, and its value after three attempts.
  const char* count;
  int three_attempts;
};

inline const std::vector<PlayedCause>& PlayedCauses() {
  const auto silent = [](sim::Faults& f, bool after_update) {
    if (after_update) {
      f.silent_after_update = true;
    } else {
      f.silent_from_frame = 1;
    }
  };
  const auto answers = [](std::function<void(sim::Faults&)> damage) {
    return [damage](sim::Faults& f, bool after_update) {
      damage(f);
      f.answer_faults_after_update = after_update;
    };
  };
  static const std::vector<PlayedCause> kCauses{
      {"silent", silent, SilenceCause::kSilent, "silent", "nothing came back from address 1", "nothing came back",
       "nic nie wróciło z adresu 1", "nic nie wróciło", "silent", 3},
      {"garbled", answers([](sim::Faults& f) { f.bad_crc = true; }), SilenceCause::kGarbled, "garbled",
       "answers came back but failed their check", "bad CRC: 1", "odpowiedzi wróciły, ale nie przeszły kontroli",
       "złe CRC: 1", "bad_crc", 3},
      {"other_address", answers([](sim::Faults& f) { f.answer_from_address = 2; }), SilenceCause::kOtherAddress,
       "other_address", "the unit at address 2 answered (asked: 1)", "answer from address 2",
       "odpowiedziało urządzenie o adresie 2 (pytano: 1)", "odpowiedź z adresu 2", "answered_from", 2},
      {"echo_only",
       [silent](sim::Faults& f, bool after_update) {
         f.echo = true;
         silent(f, after_update);
       },
       SilenceCause::kEchoOnly, "echo_only", "only the adapter's echo came back", "echo only",
       "wróciło tylko echo adaptera", "tylko echo", "echo_only", 3},
      {"cut_short", answers([](sim::Faults& f) { f.cut_short_after = 4; }), SilenceCause::kCutShort, "cut_short",
       "answers came back cut short", "cut short, bytes: 4", "odpowiedzi wróciły urwane", "urwana, bajtów: 4", "held",
       4},
      {"mismatch", answers([](sim::Faults& f) { f.mismatch = true; }), SilenceCause::kMismatch, "mismatch",
       "the unit answered, but not this request", "does not fit the request: 1",
       "urządzenie odpowiedziało, ale nie na to zapytanie", "nie pasuje do zapytania: 1", "mismatch", 3},
  };
  return kCauses;
}

}  // namespace kvx
