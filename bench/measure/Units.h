// Figures as the result tables print them.
#pragma once

#include <string>

namespace bench {

// `value` through a printf pattern holding one floating-point conversion.
std::string format(const char* pattern, double value);
// Seconds in the unit that suits them: µs, ms or s, with two decimals.
std::string duration(double seconds);

}  // namespace bench
