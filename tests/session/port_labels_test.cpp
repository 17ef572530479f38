// Short names for ports side by side, as a station's status shows them.
#include "session/port_labels.h"

#include <gtest/gtest.h>

#include <string>

namespace kvx {
namespace {

// Ports and labels pair up by position. The list is passed as a whole because a label depends on
// its neighbours: the same by-path name is cut to "2" beside a similar one and kept from "pci-" on
// when alone.
struct LabelCase {
  const char* name;
  QStringList ports;
  QStringList labels;
};

class PortLabelsTest : public testing::TestWithParam<LabelCase> {};

// Comparing the lists whole checks the number and order of the labels as well as their text.
TEST_P(PortLabelsTest, TellThePortsApartInShort) { EXPECT_EQ(ShortPortLabels(GetParam().ports), GetParam().labels); }

// Two long names lose the start and end they share, so the by-id pair keeps only A10K8B2C and
// B77QZ1XY. With nothing useful shared, a label is an ellipsis and the last 15 characters, 16 in
// all. Where the last part is the same, as with the two kvx paths, the full paths are kept.
INSTANTIATE_TEST_SUITE_P(
    Names, PortLabelsTest,
    testing::Values(LabelCase{"usb_adapters", {"/dev/ttyUSB0", "/dev/ttyUSB1"}, {"ttyUSB0", "ttyUSB1"}},
                    LabelCase{"pseudo_terminals_keep_their_folder", {"/dev/pts/3", "/dev/pts/12"}, {"pts/3", "pts/12"}},
                    LabelCase{"network_ports_without_their_scheme",
                              {"tcp://10.0.0.5:4001", "rfc2217://10.0.0.6:4001"},
                              {"10.0.0.5:4001", "10.0.0.6:4001"}},
                    LabelCase{"by_path_keeps_where_they_differ",
                              {"/dev/serial/by-path/pci-0000:00:14.0-usb-0:2:1.0-port0",
                               "/dev/serial/by-path/pci-0000:00:14.0-usb-0:3:1.0-port0"},
                              {"2", "3"}},
                    LabelCase{"by_id_keeps_the_serial_numbers",
                              {"/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A10K8B2C-if00-port0",
                               "/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_B77QZ1XY-if00-port0"},
                              {"A10K8B2C", "B77QZ1XY"}},
                    LabelCase{"one_long_name_stays_whole",
                              {"/dev/serial/by-path/pci-0000:00:14.0-usb-0:2:1.0-port0"},
                              {"pci-0000:00:14.0-usb-0:2:1.0-port0"}},
                    LabelCase{"long_names_with_nothing_shared_keep_their_ends",
                              {"/tmp/line-alpha-0123456789abcdef", "/tmp/bench-beta-fedcba9876543210"},
                              {QString::fromUtf8("\u2026123456789abcdef"), QString::fromUtf8("\u2026edcba9876543210")}},
                    LabelCase{"the_same_name_in_two_folders_stays_whole",
                              {"/tmp/a/kvx", "/tmp/b/kvx"},
                              {"/tmp/a/kvx", "/tmp/b/kvx"}}),
    [](const testing::TestParamInfo<LabelCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kvx
