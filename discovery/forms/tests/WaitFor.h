#pragma once
#include <chrono>
#include <functional>

namespace discoverytest {

// Processes the GUI thread's events until the condition holds (true) or the limit passes (false).
bool WaitFor(const std::function<bool()>& done, std::chrono::seconds limit = std::chrono::seconds(15));

} // namespace discoverytest
