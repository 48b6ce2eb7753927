// keys_text.h - keys as a test compares them: "97" for a character and "0:72" for a key
// read in two halves, separated by spaces.
#pragma once

#include <string>
#include <vector>

#include "pc/core/machine.h"

namespace testing_keys {

inline std::string Show(const std::vector<pc::Key>& keys) {
  std::string s;
  for (const pc::Key& k : keys) {
    if (!s.empty()) s += ' ';
    s += k.ascii != 0 ? std::to_string(k.ascii) : "0:" + std::to_string(k.scan);
  }
  return s;
}

}  // namespace testing_keys
