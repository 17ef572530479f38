#pragma once

#include <optional>
#include <vector>

#include "session/port_list.h"

namespace kvx {

// The system's port list as a test sets it; nullopt plays a list that
// cannot be read.
class FakePortList : public PortListSource {
 public:
  std::optional<std::vector<PortEntry>> ports = std::vector<PortEntry>{};

  std::optional<std::vector<PortEntry>> List() const override { return ports; }
};

}  // namespace kvx
