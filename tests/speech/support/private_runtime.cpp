// Every PLAYMODL a test binary runs keeps its speech server in a runtime
// folder of the binary's own, and no server outlives the binary. It says
// letters unless a test asks for another form.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "child.h"

namespace playmodl_test {
namespace {

class PrivateRuntime : public ::testing::Environment {
 public:
  void SetUp() override {
    runtime_ = std::make_unique<SpeechRuntime>();
    setenv("XDG_RUNTIME_DIR", runtime_->Path().c_str(), 1);
    unsetenv("PLAYMODL_SAY");
  }
  void TearDown() override { runtime_.reset(); }

 private:
  std::unique_ptr<SpeechRuntime> runtime_;
};

[[maybe_unused]] ::testing::Environment* const installed = ::testing::AddGlobalTestEnvironment(new PrivateRuntime);

}  // namespace
}  // namespace playmodl_test
