// What the speech server keeps a sound by.
#include "speech/server/store.h"

#include <gtest/gtest.h>

#include <vector>

namespace speech::server {
namespace {

using protocol::Speak;
using protocol::SpokenForm;

// Requests that sound apart are never given one sound: each position, each
// volume and speed, each base and form is kept under a key of its own.
TEST(SoundKeyOf, KeepsApartWhatSoundsApart) {
  struct Case {
    const char* What;
    Speak One;
    Speak Other;
  };
  const std::vector<Case> cases = {
      {"two positions", {100, 25, '0', 12}, {100, 25, '0', 47}},
      {"a position and the digit 0", {100, 25, '0', 10}, {100, 25, '0'}},
      {"two volumes", {100, 25, 'A'}, {30, 25, 'A'}},
      {"two speeds", {100, 25, 'A'}, {100, 26, 'A'}},
      {"a volume and a speed the other way round", {50, 30, 'A'}, {30, 50, 'A'}},
      {"two bases", {100, 25, 'A'}, {100, 25, 'C'}},
      {"two forms", {100, 25, 'A', -1, SpokenForm::Letters}, {100, 25, 'A', -1, SpokenForm::Clear}},
      {"two texts", {100, 25, ' ', -1, {}, "saved"}, {100, 25, ' ', -1, {}, "save"}},
      {"a text and the character it holds", {100, 25, ' ', -1, {}, "\"A"}, {100, 25, '"'}},
      {"a text and a position of its digits", {100, 25, ' ', -1, {}, "#12"}, {100, 25, '0', 12}},
  };
  for (const Case& c : cases) EXPECT_NE(SoundKeyOf(c.One), SoundKeyOf(c.Other)) << c.What;
}


}  // namespace
}  // namespace speech::server
