#include "speech/programs/complain.h"

#include <cstdio>

namespace speech::programs {

void Complain(const std::string& message) { std::fprintf(stderr, "PLAYMODL: %s\n", message.c_str()); }

}  // namespace speech::programs
