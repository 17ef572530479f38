#pragma once

#include <chrono>

#include "bootloader/boot_transfer.h"

namespace kvx {

// Every wait of the conversation with the unit, in one value: the designed
// ones by default. The session, the updater and the scanner take them from
// here, so that a test can pass small ones and never wait in real time.
struct Timings {
  using Ms = std::chrono::milliseconds;

  // How long a request waits for its answer, in the window and in kvxctl.
  Ms answer_time{300};
  // A unit that answers after the answer time must not have its answer
  // taken for the next request's, which it looks like. So after a request
  // goes unanswered, whatever could take its answer next (its own retry, the
  // next request to the unit) waits until the line has been quiet this long,
  // the answer time again (a request's own answer time where that is
  // longer); what comes meanwhile is the late answer. A line that never goes
  // quiet holds it at most three times as long.
  Ms late_answer_guard{300};
  // A fresh connection listens until the line has been quiet this long
  // before its first request: what it hears (the late answer to a program
  // before, noise) is set aside. Held at most three late answer guards.
  Ms first_quiet{100};
  // After STOP the port stays open this long, so that answers on their way
  // are still taken.
  Ms close_wait{1000};
  // Closing the window waits like STOP, then quits; a longer queue of
  // requests (ten clicks at a silent unit take three seconds) is cut off
  // here, so that the window is gone within a few seconds whatever waits.
  Ms quit_close_bound{3000};
  // How long a network port may take to connect before START gives up.
  Ms connect_timeout{3000};
  Ms auto_read_period{200};
  // A scan's probe of an address that may hold no unit. A read of the device
  // register is 8 bytes out and 7 back, about 1.3 ms at 115200 baud; the unit
  // turns around in a few ms and a USB adapter without low latency adds its
  // 16 ms timer. 50 ms covers that with room and still scans 1..255 in about
  // 13 s when nobody answers.
  Ms scan_answer_time{50};
  // The firmware update: the unit restarts into its bootloader, the blocks
  // wait for their "!", then the end frame and the last pause.
  Ms restart_pause{1000};
  Ms block_ack_timeout = BootTransfer::kAckTimeout;
  Ms owed_answer_time = BootTransfer::kOwedAnswerTime;
  Ms end_pause{2000};
  Ms release_pause{1000};
  // Through those last pauses the time left is told this often, so that it
  // counts down rather than standing still.
  Ms time_left_step{100};
  // After an update, the unit is asked for its version once a period until
  // it answers, for at most the limit: it starts its new firmware first.
  Ms comeback_period{1000};
  Ms comeback_limit{10000};
  // A production station asks each port this often whether a unit is
  // plugged in, and whether the one updated is still there.
  Ms station_period{500};
  // A station's port that would not open, or was lost, is tried again after
  // this: an adapter plugged back in is taken within it.
  Ms station_reopen_wait{2000};
  // A station's port that has heard no unit for this long (since it opened,
  // or since its last unit left) looks for a unit waiting in its
  // bootloader, and again after as long. A look sends the update's restart
  // request, its pause and its first block once: about 3 s of the line.
  Ms station_bootloader_look{5000};
  // An end-of-line check shows each LED's colour and each output switched on
  // this long, so that the operator sees it.
  Ms check_step{300};
  // How often a command that ends only at Ctrl+C looks whether it was asked
  // to stop (a signal handler only sets a flag).
  Ms stop_look{100};
};

}  // namespace kvx
