/*
 * Checks how RxCharPump announces waiting bytes to a handler. Line counts what waits: an arrival
 * raises the count and calls Deliver, and a handler lowers it and reports that through Taken.
 * Bytes that come while a handler runs are announced after it returns, and bytes it leaves wait
 * for the next arrival.
 */
#include "session/rx_char_pump.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <stdexcept>
#include <vector>

namespace kvx {
namespace {

// Bytes waiting at a port, taken by handlers through the pump's accounting.
struct Line {
  RxCharPump pump;
  int64_t waiting = 0;
  std::vector<int> events;

  template <typename Handler>
  void Arrive(int64_t count, const Handler& handler) {
    waiting += count;
    pump.Deliver([this] { return waiting; },
                 [&](int announced) {
                   events.push_back(announced);
                   handler(announced);
                 });
  }
  void Take(int64_t count) {
    waiting -= count;
    pump.Taken(count);
  }
};

TEST(RxCharPump, AnnouncesBytesThatArriveDuringTheHandlerOnceItReturns) {
  Line line;
  int depth = 0;
  int deepest = 0;
  std::function<void(int)> handler = [&](int count) {
    deepest = std::max(deepest, ++depth);
    line.Take(count);
    // Only the first event brings more, or the arrivals would not end. The 5 are taken, 3 arrive
    // at depth 1, and their event follows once the depth is back to 0.
    if (line.events.size() == 1) line.Arrive(3, handler);  // as from a modal box's event loop inside it
    --depth;
  };
  line.Arrive(5, handler);
  EXPECT_EQ(line.events, (std::vector<int>{5, 3}));
  EXPECT_EQ(deepest, 1);
  EXPECT_EQ(line.waiting, 0);
}

TEST(RxCharPump, StopsWhenTheHandlerTakesNothing) {
  Line line;
  line.Arrive(4, [](int) {});
  EXPECT_EQ(line.events, std::vector<int>{4});
  // The next arrival announces everything that waits.
  line.Arrive(2, [&](int count) { line.Take(count); });
  EXPECT_EQ(line.events, (std::vector<int>{4, 6}));
}

TEST(RxCharPump, DeliversAgainAfterAHandlerThrew) {
  Line line;
  EXPECT_THROW(line.Arrive(1, [](int) { throw std::runtime_error("handler failed"); }),
               std::runtime_error);
  EXPECT_FALSE(line.pump.delivering());
  line.Arrive(1, [&](int count) { line.Take(count); });
  // The first byte was never taken, so the second arrival announces 1 + 1 = 2.
  EXPECT_EQ(line.events, (std::vector<int>{1, 2}));
}

}  // namespace
}  // namespace kvx
