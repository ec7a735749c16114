// Keys typed while the editor is busy (speaking a base, pausing after one,
// ticking): on the scripted backend with bytes arriving at their times, they
// act afterwards exactly as if the editor had been idle.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

#include "editor/editor.h"
#include "harness.h"

namespace {

namespace fs = std::filesystem;
using harness::ReadAll;
using pc::PcKey;
using script::Typed;

// A folder of the test's own, made the current folder while it lives.
struct Scratch : harness::Scratch {
  Scratch() : harness::Scratch("typeahead") {}
};

// The keys the editor read after the start-up answers, as "char,scan" words.
std::string ReadsAfterStart(const script::ScriptBackend& backend, std::size_t start) {
  std::string out;
  std::size_t n = 0;
  for (const auto& e : backend.EventsOf(script::ScriptBackend::EventKind::Read))
    if (n++ >= start) out += std::to_string(e.Key.Char) + "," + std::to_string(e.Key.Scan) + " ";
  return out;
}

std::string Words(const std::vector<PcKey>& keys) {
  std::string out;
  for (PcKey k : keys) out += std::to_string(k.Char) + "," + std::to_string(k.Scan) + " ";
  return out;
}

constexpr PcKey Esc{27, 0};
constexpr PcKey Enter{13, 0};
constexpr PcKey Space{' ', 0};
constexpr PcKey Up{0, pc::scan::Up};
constexpr PcKey Ch(char c) { return PcKey{static_cast<std::uint8_t>(c), 0}; }

std::vector<PcKey> Join(std::initializer_list<std::vector<PcKey>> pieces) { return script::Script(pieces); }
std::vector<PcKey> Text(std::string_view text) { return script::TypeText(text); }

struct TypedCase {
  const char* Name;
  const char* Speak;             // the Speak answer
  std::vector<Typed> Input;      // after the start-up, which takes no time
  std::vector<PcKey> Reads;      // what the editor reads of them
  const char* File;              // the file written, or nothing
  const char* Contents;
};

void PrintTo(const TypedCase& c, std::ostream* os) { *os << c.Name; }

class TypedWhileBusy : public ::testing::TestWithParam<TypedCase> {};

// The speech program takes 250 ms; with speech off a base pauses 100 ms.
TEST_P(TypedWhileBusy, ActsAsTyped) {
  const TypedCase& c = GetParam();
  Scratch scratch;
  harness::Run run;
  run.Backend.RunTakes = 250;
  run.Backend.KeepFrames = false;
  const std::vector<PcKey> start = harness::Answers({c.Speak, "", "", ""});
  harness::RunEditorTyping(run, start, c.Input);
  EXPECT_EQ(ReadsAfterStart(run.Backend, start.size()), Words(c.Reads));
  EXPECT_TRUE(run.Finished);
  EXPECT_EQ(run.ExitCode, 0);
  if (*c.File != '\0') {
    EXPECT_EQ(scratch.Names(), std::vector<std::string>{c.File});
    EXPECT_EQ(ReadAll(c.File), c.Contents);
  } else {
    EXPECT_TRUE(scratch.Names().empty());
  }
}

INSTANTIATE_TEST_SUITE_P(
    Table, TypedWhileBusy,
    ::testing::Values(
        // Esc 10 ms after the base, the name 30 ms after Esc: all during the pause or the speech.
        TypedCase{"EscDuringThePauseThenAName", "Q",
                  {{1000, "A"}, {1010, "\x1b"}, {1040, "seq.txt\r"}, {2000, " "}},
                  Join({{Ch('A'), Esc}, Text("seq.txt"), {Enter, Space}}), "seq.txt", ">seq.txt\r\n    1 A "},
        TypedCase{"EscDuringSpeechThenRun1", "",
                  {{1000, "C"}, {1010, "\x1b"}, {1040, "run1\r"}, {2000, " "}},
                  Join({{Ch('C'), Esc}, Text("run1"), {Enter, Space}}), "run1", ">run1\r\n    1 C "},
        TypedCase{"EscDuringSpeechThenFoo", "",
                  {{1000, "A"}, {1010, "\x1b"}, {1040, "foo\r"}, {2000, " "}},
                  Join({{Ch('A'), Esc}, Text("foo"), {Enter, Space}}), "foo", ">foo\r\n    1 A "},
        // Bytes that arrive together still make one key.
        TypedCase{"AltXTypedDuringSpeech", "",
                  {{1000, "A"}, {1010, "\x1b"}, {1013, "x"}, {1100, "n\r"}, {2000, " "}},
                  {Ch('A'), script::Alt('x'), Ch('n'), Enter, Space}, "n", ">n\r\n    1 A "},
        // An arrow whose bytes straddle the end of the speech run, then Esc alone when idle.
        TypedCase{"ArrowAcrossTheEndOfSpeech", "",
                  {{1000, "A"}, {1249, "\x1b"}, {1250, "["}, {1251, "A"}, {2000, "\x1b"}, {2100, "\r"}},
                  {Ch('A'), Up, Esc, Enter}, "", ""},
        // A refused key ticks (25 ms); three of them, and Esc and a letter typed during them.
        TypedCase{"EscDuringTicks", "Q",
                  {{1000, "\t\t\t"}, {1005, "\x1b"}, {1040, "t\r"}, {2000, " "}},
                  {Ch('\t'), Ch('\t'), Ch('\t'), Esc, Ch('t'), Enter, Space}, "t", ">t\r\n    1  "}),
    [](const auto& param) { return std::string(param.param.Name); });

// 200 bases typed while the first is spoken arrive whole and in order,
// whether they come in one read or one by one.
TEST(TypedWhileBusy, BurstDuringSpeechArrivesWholeAndInOrder) {
  std::string burst;
  for (int i = 0; i < 200; ++i) burst += "ACGTacgt0123456789"[(i * 7) % 18];
  for (bool oneByOne : {false, true}) {
    harness::Run run;
    run.Backend.RunTakes = 250;
    run.Backend.KeepFrames = false;
    std::vector<Typed> typed = {{1000, "A"}};
    if (oneByOne) {
      for (std::size_t i = 0; i < burst.size(); ++i) typed.push_back({1010 + static_cast<pc::Millis>(i), burst.substr(i, 1)});
    } else {
      typed.push_back({1010, burst});
    }
    harness::RunEditorTyping(run, harness::DefaultStart(), typed);
    const std::string stored(core::SeqBuffer.begin(), core::SeqBuffer.begin() + 201);
    EXPECT_EQ(stored, "A" + burst) << (oneByOne ? "one by one" : "in one read");
    EXPECT_EQ(core::EndPos, 202);
  }
}

// A paste far longer than the queue of decoded keys, arriving in reads of a
// terminal's size during the pause after a base: the queue stops at its
// limit, the rest waits, and every key is read in order.
TEST(TypedWhileBusy, PasteBeyondTheQueueLimitIsReadWhole) {
  std::string paste;
  for (std::size_t i = 0; i < pc::KeyDecoder::QueueLimit + 20000; ++i) paste += static_cast<char>('0' + i % 10);
  harness::Run run;
  run.Backend.KeepFrames = false;
  std::vector<Typed> typed = {{1000, "A"}};
  for (std::size_t at = 0; at < paste.size(); at += 4096) typed.push_back({1010, paste.substr(at, 4096)});
  std::size_t most = 0;
  run.Backend.BeforeRead = [&] { most = std::max(most, run.Backend.Decoder.Queued()); };
  const std::vector<PcKey> start = harness::Answers({"Q", "", "", ""});
  harness::RunEditorTyping(run, start, typed);
  std::string read;
  const auto reads = run.Backend.EventsOf(script::ScriptBackend::EventKind::Read);
  for (std::size_t i = start.size(); i < reads.size(); ++i) read += static_cast<char>(reads[i].Key.Char);
  EXPECT_EQ(read.size(), paste.size() + 1);
  EXPECT_TRUE(read == "A" + paste);
  EXPECT_GE(most, pc::KeyDecoder::QueueLimit);
  EXPECT_LE(most, pc::KeyDecoder::QueueLimit + 4096);
}

}  // namespace
