// Why a request went unanswered, in the words every front end shows: the
// sentence with what to check, and the note that ends a traffic line, for
// every cause, in English and in Polish.
#include <gtest/gtest.h>

#include <QTranslator>
#include <string>

#include "session/line_account_text.h"
#include "station/station_language.h"

namespace kvx {
namespace {

// Runs hand-built line accounts through UnansweredText and UnansweredNote and compares the whole
// strings, so a changed comma, figure or unit fails the row. Each row is used twice, once with no
// translator installed by the test and once after UseLanguage has switched to Polish. No port or
// unit takes part: the counters in the account alone decide which cause is worded. A new cause
// needs one row with both languages filled in.
struct WordsCase {
  // Becomes the end of the test's name, as in Causes/CauseWordsTest.InEnglish/silent, so it must
  // be unique among the rows and hold only letters, digits and underscores.
  const char* name;
  // Counters a row leaves out keep their defaults. Several may be set at once, and the row then
  // pins which one wins: "late" also has silent = 1, yet the late answer is what gets told.
  // Figures may be derived too: other_function = 1 and mismatch = 2 give "frames: 3", and 412345
  // microseconds give "412.3 ms".
  LineAccount account;
  const char* english;
  // Made from the account alone, without the asked address or the attempts. In "other_address" its
  // 2 is the address seen, not the count of 3 such answers.
  const char* english_note;
  // Compared as UTF-8 bytes, which is what toStdString gives, so this file must stay in UTF-8. The
  // decimal point stays a dot in Polish as well: "412.3 ms".
  const char* polish;
  const char* polish_note;
};

class CauseWordsTest : public testing::TestWithParam<WordsCase> {
 protected:
  // The expected sentences spell this address out, as in "from address 1" and "asked: 1"; another
  // value here means editing those rows in both languages.
  static constexpr BusAddress kAsked{1};
};

TEST_P(CauseWordsTest, InEnglish) {
  // The last argument is the name of the address setting as the reader knows it; it comes back
  // word for word in "or --address is wrong".
  EXPECT_EQ(UnansweredText(GetParam().account, kAsked, QStringLiteral("--address")).toStdString(), GetParam().english);
  EXPECT_EQ(UnansweredNote(GetParam().account).toStdString(), GetParam().english_note);
}

TEST_P(CauseWordsTest, InPolish) {
  // Must outlive both calls below: Qt does not own an installed translator, and destroying it
  // takes it out of the application, which keeps Polish from reaching later tests.
  QTranslator translator;
  UseLanguage(Language::kPolish, translator);
  EXPECT_EQ(UnansweredText(GetParam().account, kAsked, QStringLiteral("--address")).toStdString(), GetParam().polish);
  EXPECT_EQ(UnansweredNote(GetParam().account).toStdString(), GetParam().polish_note);
}

INSTANTIATE_TEST_SUITE_P(
    Causes, CauseWordsTest,
    testing::Values(
        WordsCase{"silent",
                  {.written = 3, .timed_out = 3, .silent = 3},
                  "nothing came back from address 1 (attempts: 3): check the address, the port, the unit's power and "
                  "the A and B wires",
                  "nothing came back",
                  "nic nie wróciło z adresu 1 (prób: 3): sprawdź adres, port, zasilanie urządzenia i przewody A i B",
                  "nic nie wróciło"},
        WordsCase{"garbled",
                  {.written = 3, .timed_out = 3, .bytes = 21, .bad_crc = 3},
                  "answers came back but failed their check (bad CRC: 3, attempts: 3, bytes: 21): check the line's "
                  "speed (115200 8N1), its termination and noise on the wires",
                  "bad CRC: 3",
                  "odpowiedzi wróciły, ale nie przeszły kontroli (złe CRC: 3, prób: 3, bajtów: 21): sprawdź prędkość "
                  "łącza (115200 8N1), jego terminację i zakłócenia na przewodach",
                  "złe CRC: 3"},
        WordsCase{"garbled_without_a_frame",
                  {.written = 1, .timed_out = 1, .bytes = 12},
                  "bytes came back but made no answer (bytes: 12, attempts: 1): check the line's speed (115200 8N1), "
                  "its termination and noise on the wires",
                  "bytes without an answer: 12",
                  "wróciły bajty, ale nie złożyły się w odpowiedź (bajtów: 12, prób: 1): sprawdź prędkość łącza "
                  "(115200 8N1), jego terminację i zakłócenia na przewodach",
                  "bajty bez odpowiedzi: 12"},
        WordsCase{"other_address",
                  {.written = 3, .timed_out = 3, .bytes = 21, .other_address = 3, .other_address_seen = 2},
                  "the unit at address 2 answered (asked: 1): two units may share an address, or --address is wrong",
                  "answer from address 2",
                  "odpowiedziało urządzenie o adresie 2 (pytano: 1): dwa urządzenia mogą mieć ten sam adres albo "
                  "--address jest błędny",
                  "odpowiedź z adresu 2"},
        WordsCase{"echo_only",
                  {.written = 3, .timed_out = 3, .echo_only = 3, .echoes = 3},
                  "only the adapter's echo came back (attempts: 3): the unit does not answer; check the address, the "
                  "unit's power and the A and B wires",
                  "echo only",
                  "wróciło tylko echo adaptera (prób: 3): urządzenie nie odpowiada; sprawdź adres, zasilanie "
                  "urządzenia i przewody A i B",
                  "tylko echo"},
        WordsCase{"cut_short",
                  {.written = 3, .timed_out = 3, .cut_short = 3, .held = 4, .bytes = 12},
                  "answers came back cut short (bytes of the last: 4, attempts: 3): check the A and B wires, the "
                  "unit's power, and that the answer time is long enough for the line",
                  "cut short, bytes: 4",
                  "odpowiedzi wróciły urwane (bajtów ostatniej: 4, prób: 3): sprawdź przewody A i B, zasilanie "
                  "urządzenia i czy czas odpowiedzi wystarcza dla łącza",
                  "urwana, bajtów: 4"},
        WordsCase{"mismatch",
                  {.written = 3, .timed_out = 3, .bytes = 27, .other_function = 1, .mismatch = 2},
                  "the unit answered, but not this request (frames: 3): another program may be asking on the same "
                  "line, or the unit's firmware does not know the request",
                  "does not fit the request: 3",
                  "urządzenie odpowiedziało, ale nie na to zapytanie (ramek: 3): na tym łączu może pytać inny program "
                  "albo oprogramowanie urządzenia nie zna tego zapytania",
                  "nie pasuje do zapytania: 3"},
        WordsCase{"late",
                  {.written = 1, .late = 1, .took = std::chrono::microseconds(412345), .timed_out = 1, .silent = 1},
                  "the unit at address 1 answered, but late: after 412.3 ms; a longer answer time would take its "
                  "answers in time",
                  "late: 412.3 ms",
                  "urządzenie o adresie 1 odpowiedziało, ale za późno: po 412.3 ms; dłuższy czas odpowiedzi "
                  "przyjąłby jego odpowiedzi na czas",
                  "spóźniona: 412.3 ms"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kvx
