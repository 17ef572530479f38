/*
 * Checks both directions of the Telnet codec against fixed bytes written as hex text. Encoding is
 * a static call without state, while decoding runs on one codec object that must carry
 * half-finished commands from one chunk to the next. Each decode case calls Opening first, feeds
 * the chunks in order, then compares the joined data and the joined replies.
 */
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "link/telnet_codec.h"
#include "tests/support/hex.h"

namespace kvx {
namespace {

TEST(TelnetCodecOpening, AsksForBinaryComPortAnd115200_8N1) {
  TelnetCodec codec;
  // The baud rate travels as four bytes, high byte first: 00 01 C2 00 is 0x1C200, or 115200.
  EXPECT_EQ(ToHex(codec.Opening()),
            "FF FB 00 FF FD 00 FF FB 2C "     // WILL BINARY, DO BINARY, WILL COM-PORT-OPTION
            "FF FA 2C 01 00 01 C2 00 FF F0 "  // SET-BAUDRATE 115200
            "FF FA 2C 02 08 FF F0 "           // SET-DATASIZE 8
            "FF FA 2C 03 01 FF F0 "           // SET-PARITY NONE
            "FF FA 2C 04 01 FF F0");          // SET-STOPSIZE 1
}

struct EncodeCase {
  const char* name;
  const char* data;
  const char* sent;
};

class TelnetEncode : public testing::TestWithParam<EncodeCase> {};

TEST_P(TelnetEncode, DoublesIac) {
  EXPECT_EQ(ToHex(TelnetCodec::Encode(FromHex(GetParam().data))), ToHex(FromHex(GetParam().sent)));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TelnetEncode,
    testing::Values(EncodeCase{"empty", "", ""},
                    EncodeCase{"plain_frame", "01 03 00 01 00 01 D5 CA", "01 03 00 01 00 01 D5 CA"},
                    EncodeCase{"one_iac", "FF", "FF FF"},
                    EncodeCase{"iac_among_data", "01 FF 02 FF FF 03", "01 FF FF 02 FF FF FF FF 03"}),
    [](const auto& info) { return std::string(info.param.name); });

struct DecodeCase {
  const char* name;
  // The chunks as received, split at '|'.
  const char* chunks;
  // Line bytes left once commands and subnegotiations are removed and each FF FF pair is reduced
  // to one FF.
  const char* data;
  // An empty text asserts that the codec stays silent. WILL (FB) is refused with DONT (FE), and DO
  // (FD) with WONT (FC).
  const char* replies;
};

class TelnetDecode : public testing::TestWithParam<DecodeCase> {};

TEST_P(TelnetDecode, KeepsTheLineBytesAndAnswersNegotiation) {
  TelnetCodec codec;
  // Decoding starts after the codec has made its own offers. The returned bytes are dropped here,
  // so only answers given by Decode count as replies.
  codec.Opening();
  Bytes data;
  Bytes replies;
  std::string_view rest = GetParam().chunks;
  // The last chunk has no '|' after it, so substr takes all that remains and the loop ends before
  // remove_prefix. Without that break, npos + 1 would wrap to 0, and the same chunk would be
  // decoded forever. "01 FF|FF 02" makes two Decode calls on the same codec.
  while (true) {
    const size_t cut = rest.find('|');
    const TelnetCodec::Decoded decoded = codec.Decode(FromHex(rest.substr(0, cut)));
    data.insert(data.end(), decoded.data.begin(), decoded.data.end());
    replies.insert(replies.end(), decoded.replies.begin(), decoded.replies.end());
    if (cut == std::string_view::npos) break;
    rest.remove_prefix(cut + 1);
  }
  EXPECT_EQ(ToHex(data), ToHex(FromHex(GetParam().data)));
  EXPECT_EQ(ToHex(replies), ToHex(FromHex(GetParam().replies)));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TelnetDecode,
    testing::Values(DecodeCase{"plain_data", "01 03 02 00 2A", "01 03 02 00 2A", ""},
                    DecodeCase{"doubled_iac_is_one_data_byte", "01 FF FF 02", "01 FF 02", ""},
                    DecodeCase{"doubled_iac_split_across_chunks", "01 FF|FF 02", "01 FF 02", ""},
                    DecodeCase{"command_split_after_iac", "01 FF|FB 03 02", "01 02", "FF FD 03"},
                    DecodeCase{"command_split_before_option", "01 FF FB|03 02", "01 02", "FF FD 03"},
                    DecodeCase{"agreed_options_need_no_answer", "FF FD 00 FF FB 00 FF FD 2C 07", "07", ""},
                    DecodeCase{"unknown_do_refused_once", "FF FD 18 FF FD 18", "", "FF FC 18"},
                    DecodeCase{"unknown_will_refused_once", "FF FB 01 FF FB 01", "", "FF FE 01"},
                    DecodeCase{"dont_binary_acknowledged", "FF FE 00", "", "FF FC 00"},
                    DecodeCase{"wont_binary_acknowledged", "FF FC 00", "", "FF FE 00"},
                    DecodeCase{"com_port_answer_dropped", "01 FF FA 2C 65 00 01 C2 00 FF F0 02", "01 02", ""},
                    DecodeCase{"subnegotiation_with_doubled_iac", "FF FA 2C 6A FF FF FF F0 05", "05", ""},
                    DecodeCase{"subnegotiation_split_everywhere", "FF|FA|2C|6B|30|FF|F0|09", "09", ""},
                    DecodeCase{"nop_and_go_ahead_dropped", "01 FF F1 02 FF F9 03", "01 02 03", ""}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kvx
