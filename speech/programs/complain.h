// The programs' one line on standard error: "PLAYMODL: " and what went wrong.
#pragma once

#include <string>

namespace speech::programs {

void Complain(const std::string& message);

}  // namespace speech::programs
