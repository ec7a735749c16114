// The key decoder: byte strings as terminals send them against the PC keys
// they must give, the escape delay, broken UTF-8 and unknown sequences.
#include "pc/keydecoder.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "pc/pckeys.h"

namespace {

using pc::KeyDecoder;
using pc::PcKey;

// A key with a character has scan code 0. The cast to an unsigned byte keeps codes above 127
// positive, so C(130) really holds 130.
constexpr PcKey C(int c) { return PcKey{static_cast<std::uint8_t>(c), 0}; }
// A key without a character has Char 0 and is told apart by its scan code alone; X(0) is what the
// tests expect for an unknown key.
constexpr PcKey X(int scan) { return PcKey{0, static_cast<std::uint8_t>(scan)}; }
// A character the code page has no code for: a key of its own, refused.
constexpr PcKey None = X(pc::scan::NoCharacter);

// Turns keys into text so that a failed comparison prints readable numbers: C('a') becomes "97,0 "
// and X(72) becomes "0,72 ".
std::string Show(const std::vector<PcKey>& keys) {
  std::string s;
  for (PcKey k : keys) s += std::to_string(k.Char) + "," + std::to_string(k.Scan) + " ";
  return s;
}

struct Case {
  const char* Name;
  std::string Bytes;
  std::vector<PcKey> Keys;
};

// Decodes each case in a single DecodeAll call. That call also settles what is still pending at
// the end of the bytes, which is why a trailing Esc can be expected as a key here without any
// timing.
void Check(const std::vector<Case>& cases, KeyDecoder::Config config = {}) {
  for (const Case& c : cases)
    EXPECT_EQ(Show(KeyDecoder::DecodeAll(c.Bytes, config)), Show(c.Keys)) << c.Name;
}

TEST(KeyDecoder, ControlsAndCharacters) {
  // The NUL case builds its string with a length, since a plain literal would end at the NUL and
  // feed nothing.
  std::vector<Case> cases = {
      {"printable", "aZ~ 0", {C('a'), C('Z'), C('~'), C(' '), C('0')}},
      {"ctrl-a ctrl-z", "\x01\x1a", {C(1), C(26)}},
      {"ctrl-c ctrl-s ctrl-q ctrl-z are keys", "\x03\x13\x11\x1a", {C(3), C(19), C(17), C(26)}},
      {"enter is CR, LF stays", "\r\n", {C(13), C(10)}},
      {"tab", "\t", {C(9)}},
      {"both backspaces", std::string("\x7f\x08"), {C(8), C(8)}},
      {"ctrl-@ is the PC's ctrl-2", std::string(1, '\0'), {X(3)}},
      {"ctrl-backslash to ctrl-underscore", "\x1c\x1d\x1e\x1f", {C(28), C(29), C(30), C(31)}},
  };
  Check(cases);
}

TEST(KeyDecoder, Utf8ToCodePage437) {
  // Some literals are split because a hex escape takes in every hex digit after it: "\xac" "a"
  // must not become one escape. The smiley and the house do have codes in the table, 1 and 127,
  // but typing those pictures must not act as a control key, so the decoder has to refuse them
  // itself.
  std::vector<Case> cases = {
      {"e acute", "\xc3\xa9", {C(130)}},
      {"several", "\xc3\x87\xc3\xbc\xe2\x96\x91\xe2\x95\x90\xc2\xa0", {C(128), C(129), C(176), C(205), C(255)}},
      {"euro sign has no code", "\xe2\x82\xac" "a", {None, C('a')}},
      {"cjk has no code", "\xe4\xb8\xad" "b", {None, C('b')}},
      {"emoji has no code", "\xf0\x9f\x98\x80" "c", {None, C('c')}},
      {"smiley is a picture of a control code", "\xe2\x98\xba" "d", {None, C('d')}},
      {"house is a picture of 127", "\xe2\x8c\x82" "e", {None, C('e')}},
  };
  Check(cases);
}

TEST(KeyDecoder, BrokenUtf8IsDroppedAndTheNextKeySurvives) {
  // Malformed bytes give no key at all, unlike a valid character without a code, which gives None.
  // The byte that breaks a sequence is decoded afresh: in c3 c3 a9 the first lead byte is dropped
  // and the remaining pair gives 130.
  std::vector<Case> cases = {
      {"stray continuation", "\x80\xbf" "a", {C('a')}},
      {"latin-1 byte in utf-8", "\xe9" "a", {C('a')}},
      {"lead byte then ascii", "\xc3" "a", {C('a')}},
      {"three-byte cut short", "\xe2\x96" "a", {C('a')}},
      {"lead byte then esc sequence", "\xc3\x1b[A", {X(72)}},
      {"lead byte then another char", "\xc3\xc3\xa9", {C(130)}},
      {"overlong slash", "\xc0\xaf" "a", {C('a')}},
      {"overlong three-byte", "\xe0\x80\xaf" "a", {C('a')}},
      {"overlong four-byte", "\xf0\x80\x80\xaf" "a", {C('a')}},
      {"surrogate", "\xed\xa0\x80" "a", {C('a')}},
      {"beyond U+10FFFF", "\xf4\x90\x80\x80" "a", {C('a')}},
      {"f5 to ff", "\xf5\xfe\xff" "a", {C('a')}},
      {"cut off at the end", "a\xe2\x96", {C('a')}},
  };
  Check(cases);
}

TEST(KeyDecoder, Latin1Locale) {
  // With Utf8 off each byte from 0x80 up is a character by itself, so 0xE9 gives 130 without
  // waiting for more. 0x9B is refused like any other character without a code and does not open a
  // control sequence, so the "a" after it survives.
  KeyDecoder::Config latin1{.Utf8 = false};
  std::vector<Case> cases = {
      {"e acute", "\xe9", {C(130)}},
      {"nbsp and pound", "\xa0\xa3", {C(255), C(156)}},
      {"no code for these", "\xa4\xbe\x80\x9b" "a", {None, None, None, None, C('a')}},
      {"upper-case umlauts", "\xc4\xc5", {C(142), C(143)}},
      {"alt with a latin-1 character", "\x1b\xe9" "a", {X(0), C('a')}},
  };
  Check(cases, latin1);
}

TEST(KeyDecoder, AltKeys) {
  // Esc followed by a letter gives that letter's scan code, whatever its case. Where Alt has no
  // code for the character, the whole combination is a single X(0), even when the character takes
  // two UTF-8 bytes. Esc O is ambiguous, as it also opens the application-mode sequences, so it
  // becomes Alt-O only when nothing follows. A second Esc completes the first one as a key and may
  // itself begin the next combination.
  std::vector<Case> cases = {
      {"alt-x", "\x1bx", {X(45)}},
      {"alt-X", "\x1bX", {X(45)}},
      {"alt-r alt-o alt-s alt-f", "\x1br\x1bo\x1bs\x1b" "f", {X(19), X(24), X(31), X(33)}},
      {"alt-shift-o waits for the delay", "\x1bO", {X(24)}},
      {"alt-q alt-m", "\x1bq\x1bm", {X(16), X(50)}},
      {"alt-backspace both ways", std::string("\x1b\x7f\x1b\x08"), {X(14), X(14)}},
      {"alt-digit is unknown", "\x1b" "1a", {X(0), C('a')}},
      {"alt-ctrl-a is unknown", "\x1b\x01" "a", {X(0), C('a')}},
      {"alt-e-acute is one unknown key", "\x1b\xc3\xa9" "a", {X(0), C('a')}},
      {"esc esc", "\x1b\x1b", {C(27), C(27)}},
      {"esc esc x", "\x1b\x1bx", {C(27), X(45)}},
      {"esc esc up", "\x1b\x1b[A", {C(27), X(72)}},
  };
  Check(cases);
  // Goes through the whole alphabet against LetterScanCode, so the decoder and that function
  // cannot drift apart for letters the table above leaves out.
  for (char c = 'a'; c <= 'z'; ++c)
    EXPECT_EQ(KeyDecoder::DecodeAll(std::string("\x1b") + c), std::vector<PcKey>{X(pc::LetterScanCode(c))}) << c;
}

TEST(KeyDecoder, CursorAndEditingKeys) {
  // The modifier parameter is 1 plus a sum of shift 1, alt 2 and ctrl 4. So 5 is ctrl and gives
  // 141 for up, while 7 is ctrl with alt and gives alt's 152. Shift, 2, is ignored for the arrows.
  // The rxvt forms carry the modifier in the last byte instead: $ for shift, ^ for ctrl, and a
  // lower-case letter for the arrows.
  std::vector<Case> cases = {
      {"xterm arrows", "\x1b[A\x1b[B\x1b[C\x1b[D", {X(72), X(80), X(77), X(75)}},
      {"application arrows", "\x1bOA\x1bOB\x1bOC\x1bOD", {X(72), X(80), X(77), X(75)}},
      {"xterm home end", "\x1b[H\x1b[F\x1bOH\x1bOF", {X(71), X(79), X(71), X(79)}},
      {"vt220 home end", "\x1b[1~\x1b[4~", {X(71), X(79)}},
      {"rxvt home end", "\x1b[7~\x1b[8~", {X(71), X(79)}},
      {"insert delete", "\x1b[2~\x1b[3~", {X(82), X(83)}},
      {"page up down", "\x1b[5~\x1b[6~", {X(73), X(81)}},
      {"shift-up is up", "\x1b[1;2A", {X(72)}},
      {"ctrl-up ctrl-left", "\x1b[1;5A\x1b[1;5D", {X(141), X(115)}},
      {"alt-up alt-right", "\x1b[1;3A\x1b[1;3C", {X(152), X(157)}},
      {"ctrl-alt prefers alt", "\x1b[1;7A", {X(152)}},
      {"ctrl-delete", "\x1b[3;5~", {X(147)}},
      {"old modifier form", "\x1bO5D", {X(115)}},
      {"rxvt shift arrows", "\x1b[a\x1b[d", {X(72), X(75)}},
      {"rxvt ctrl arrows", "\x1bOa\x1bOc", {X(141), X(116)}},
      {"rxvt shift insert", "\x1b[2$", {X(82)}},
      {"rxvt ctrl delete", "\x1b[3^", {X(147)}},
      {"shift-tab", "\x1b[Z", {X(15)}},
  };
  Check(cases);
}

TEST(KeyDecoder, FunctionKeys) {
  // F1 to F10 run from 59 to 68, but F11 and F12 jump to 133 and 134, so they cannot be reached by
  // counting on from F1. The numbers in the sequences have gaps as well: 15 is F5 and 17 is F6. A
  // modifier selects another code for the same key, as in 15;5, which is ctrl-F5 and gives 98.
  std::vector<Case> cases = {
      {"xterm f1-f4", "\x1bOP\x1bOQ\x1bOR\x1bOS", {X(59), X(60), X(61), X(62)}},
      {"vt220 f1-f4", "\x1b[11~\x1b[12~\x1b[13~\x1b[14~", {X(59), X(60), X(61), X(62)}},
      {"f5-f10", "\x1b[15~\x1b[17~\x1b[18~\x1b[19~\x1b[20~\x1b[21~", {X(63), X(64), X(65), X(66), X(67), X(68)}},
      {"f11 f12", "\x1b[23~\x1b[24~", {X(133), X(134)}},
      {"linux console f1-f5", "\x1b[[A\x1b[[B\x1b[[C\x1b[[D\x1b[[E", {X(59), X(60), X(61), X(62), X(63)}},
      {"shift-f1 xterm", "\x1b[1;2P", {X(84)}},
      {"ctrl-f5 alt-f10", "\x1b[15;5~\x1b[21;3~", {X(98), X(113)}},
      {"shift-f12 rxvt ctrl-f11", "\x1b[24$\x1b[23^", {X(136), X(137)}},
  };
  Check(cases);
}

TEST(KeyDecoder, CharactersWithModifiersInCsiForm) {
  // The u form puts the character before the modifier: 120;3 is x with alt, giving 45. The form
  // starting with 27 puts them the other way round: 3;82 is alt with R, giving 19. Characters
  // still pass through the code page, so 233 becomes 130.
  std::vector<Case> cases = {
      {"csi u alt-x", "\x1b[120;3u", {X(45)}},
      {"csi u ctrl-c", "\x1b[99;5u", {C(3)}},
      {"csi u enter", "\x1b[13u", {C(13)}},
      {"modifyOtherKeys alt-R", "\x1b[27;3;82~", {X(19)}},
      {"csi u e acute", "\x1b[233u", {C(130)}},
  };
  Check(cases);
}

TEST(KeyDecoder, KeypadInApplicationMode) {
  // Each expected character is the final byte less 64: q is 113 and gives 49, the digit 1, and M
  // is 77 and gives 13, Enter.
  Check({{"digits and enter", "\x1bOq\x1bOy\x1bOM\x1bOk", {C('1'), C('9'), C(13), C('+')}}});
}

TEST(KeyDecoder, UnknownSequencesGiveOneZeroAndLeakNothing) {
  // An unknown sequence is swallowed up to its final byte, so none of its digits turn up as typed
  // text. A control byte inside a sequence ends it with X(0) and is then a key itself; an Esc
  // there starts a new sequence. Esc O directly before another Esc is Alt-O, but once a parameter
  // such as 5 has followed the O it can only be a broken sequence.
  std::vector<Case> cases = {
      {"unknown csi", "\x1b[99~a", {X(0), C('a')}},
      {"unknown final", "\x1b[5zb", {X(0), C('b')}},
      {"private parameters", "\x1b[?1;2cx", {X(0), C('x')}},
      {"intermediate byte", "\x1b[1 qx", {X(0), C('x')}},
      {"unknown ss3", "\x1bOzx", {X(0), C('x')}},
      {"bracketed paste marker", "\x1b[200~", {X(0)}},
      {"linux console unknown", "\x1b[[Zx", {X(0), C('x')}},
      {"esc other", "\x1b]x", {X(0), C('x')}},
      {"csi broken by a control byte", "\x1b[12\x01", {X(0), C(1)}},
      {"csi broken by esc starts a new key", "\x1b[1;\x1b[A", {X(0), X(72)}},
      {"ss3 followed by esc is alt-o", "\x1bO\x1b[B", {X(24), X(80)}},
      {"ss3 parameters broken off", "\x1bO5\x7f", {X(0), C(8)}},
  };
  Check(cases);
}

TEST(KeyDecoder, OverLongSequenceIsOneUnknownKeyAndItsTailIsSkipped) {
  // Far longer than any real sequence. The tail is skipped up to its final byte, so the A after
  // the hundred semicolons is not taken for an arrow, and a control byte still ends the skipping
  // and comes through as a key.
  std::string params(200, '1');
  Check({{"long csi", "\x1b[" + params + "~x", {X(0), C('x')}},
         {"long csi with semicolons", "\x1b[" + std::string(100, ';') + "Ay", {X(0), C('y')}},
         {"long csi broken by a control byte", "\x1b[" + params + "\r", {X(0), C(13)}}});
}

// Timing: the decoder is told the time at each read and at each wake-up.
class KeyDecoderTiming : public ::testing::Test {
 protected:
  // GoogleTest builds a new fixture for each test, so no pending bytes carry over. The delay is in
  // the same unit as the times given to Feed and Expire.
  KeyDecoder decoder{KeyDecoder::Config{.Utf8 = true, .EscDelay = 25}};
  // Takes the keys out, so a second call in the same test shows only what was decoded since the
  // first.
  std::vector<PcKey> Drain() {
    std::vector<PcKey> keys;
    while (std::optional<PcKey> k = decoder.Next()) keys.push_back(*k);
    return keys;
  }
};

TEST_F(KeyDecoderTiming, LoneEscWaitsForTheDelayThenIsEsc) {
  decoder.Feed("\x1b", 1000);
  EXPECT_FALSE(decoder.HasKey());
  ASSERT_EQ(decoder.Deadline(), 1025);
  // The limit is inclusive: at 1024 the Esc is still open, at 1025 it is a key.
  decoder.Expire(1024);
  EXPECT_FALSE(decoder.HasKey());
  decoder.Expire(1025);
  EXPECT_EQ(Drain(), std::vector<PcKey>{C(27)});
  EXPECT_EQ(decoder.Deadline(), std::nullopt);
}

TEST_F(KeyDecoderTiming, EscThenLetterWithinTheDelayIsAlt) {
  decoder.Feed("\x1b", 1000);
  decoder.Feed("x", 1020);
  EXPECT_EQ(Drain(), std::vector<PcKey>{X(45)});
}

TEST_F(KeyDecoderTiming, EscThenLetterAfterTheDelayIsEscAndTheLetter) {
  decoder.Feed("\x1b", 1000);
  decoder.Feed("x", 1030);  // no wake-up in between: the read itself notices the delay ran out
  EXPECT_EQ(Drain(), (std::vector<PcKey>{C(27), C('x')}));
}

TEST_F(KeyDecoderTiming, EscEscGivesTheFirstAtOnceAndTheSecondAfterTheDelay) {
  decoder.Feed("\x1b\x1b", 1000);
  // No Expire is needed for this one: the second Esc already shows that the first begins neither a
  // sequence nor an Alt key.
  EXPECT_EQ(Drain(), std::vector<PcKey>{C(27)});
  decoder.Expire(1025);
  EXPECT_EQ(Drain(), std::vector<PcKey>{C(27)});
}

TEST_F(KeyDecoderTiming, SequenceArrivingInPiecesWithinTheDelay) {
  decoder.Feed("\x1b[", 1000);
  // Each read restarts the delay. This one moves the deadline from 1025 to 1045, so the last piece
  // at 1040 still belongs to the sequence although the Esc is 40 ms old.
  decoder.Feed("1;", 1020);
  decoder.Expire(1030);  // 10 ms after the last byte: still waiting
  EXPECT_FALSE(decoder.HasKey());
  decoder.Feed("5A", 1040);
  EXPECT_EQ(Drain(), std::vector<PcKey>{X(141)});
}

TEST_F(KeyDecoderTiming, SequenceCutOffByTheDelayIsOneUnknownKey) {
  decoder.Feed("\x1b[1;", 1000);
  decoder.Expire(1025);
  EXPECT_EQ(Drain(), std::vector<PcKey>{X(0)});
  decoder.Feed("5A", 1100);  // the rest, late: plain characters now
  EXPECT_EQ(Drain(), (std::vector<PcKey>{C('5'), C('A')}));
}

TEST_F(KeyDecoderTiming, EscBracketAloneIsOneUnknownKey) {
  // Unlike a lone Esc O, which becomes Alt-O, a lone Esc [ has no Alt key to fall back on.
  decoder.Feed("\x1b[", 1000);
  decoder.Expire(1025);
  EXPECT_EQ(Drain(), std::vector<PcKey>{X(0)});
}

TEST_F(KeyDecoderTiming, UnfinishedUtf8IsDroppedAfterTheDelay) {
  decoder.Feed("\xc3", 1000);
  decoder.Expire(1025);
  EXPECT_TRUE(Drain().empty());
  EXPECT_EQ(decoder.Deadline(), std::nullopt);
  decoder.Feed("\xa9", 1030);  // a stray continuation now
  EXPECT_TRUE(Drain().empty());
}

TEST_F(KeyDecoderTiming, Utf8SplitAcrossReads) {
  decoder.Feed("\xe2\x96", 1000);
  // The three bytes e2 96 91 form one character only if the first two are kept between the reads.
  decoder.Feed("\x91", 1001);
  EXPECT_EQ(Drain(), std::vector<PcKey>{C(176)});
}

TEST_F(KeyDecoderTiming, OverLongSequenceSplitAcrossReadsGivesOneKey) {
  // The decoder has to remember between reads that it is skipping; otherwise the 2s of the next
  // read would come out as keys.
  decoder.Feed("\x1b[" + std::string(40, '1'), 1000);
  decoder.Feed(std::string(40, '2'), 1001);
  decoder.Feed("~z", 1002);
  EXPECT_EQ(Drain(), (std::vector<PcKey>{X(0), C('z')}));
}

// An over-long sequence whose end never comes is skipped only until the
// delay runs out: what is typed later are keys again, digits included.
TEST_F(KeyDecoderTiming, OverLongSequenceCutOffByTheDelayLetsLaterDigitsThrough) {
  decoder.Feed("\x1b[" + std::string(40, '1'), 1000);
  // The unknown key is ready as soon as the sequence grows too long, before any end is seen.
  EXPECT_EQ(Drain(), std::vector<PcKey>{X(0)});
  decoder.Feed("12;", 1100);
  EXPECT_EQ(Drain(), (std::vector<PcKey>{C('1'), C('2'), C(';')}));
}

// Bytes read during a wait are fed with the time they arrived; the program
// asks for the keys only later. What they give depends on the arrival times
// alone, never on when the keys are taken.
struct Arrival {
  pc::Millis At;
  std::string Bytes;
};
struct LateCase {
  // Doubles as the test's name, so it may hold letters and digits only.
  const char* Name;
  std::vector<Arrival> Bytes;
  // The time given to Expire after the last Feed; it has to lie at least the delay after the last
  // arrival for a trailing Esc to come out.
  pc::Millis TakenAt;
  std::vector<PcKey> Keys;
};

// GoogleTest finds this by the argument's type and prints the case's name rather than the bytes of
// the struct.
void PrintTo(const LateCase& c, std::ostream* os) { *os << c.Name; }

class KeyDecoderLate : public ::testing::TestWithParam<LateCase> {};

TEST_P(KeyDecoderLate, KeysAsTheyWereTyped) {
  const LateCase& c = GetParam();
  KeyDecoder decoder{KeyDecoder::Config{.Utf8 = true, .EscDelay = 25}};
  // No Expire comes between the arrivals, so Feed itself has to notice from the times that a delay
  // has run out.
  for (const Arrival& a : c.Bytes) decoder.Feed(a.Bytes, a.At);
  decoder.Expire(c.TakenAt);
  std::vector<PcKey> keys;
  while (std::optional<PcKey> k = decoder.Next()) keys.push_back(*k);
  EXPECT_EQ(Show(keys), Show(c.Keys));
}

// With a delay of 25, a gap of 30 separates an Esc from what follows and a gap of 5 or 10 does
// not. In BytesArrivingTogether the last Esc of the first read therefore joins the OP of the
// second and gives F1, 59.
INSTANTIATE_TEST_SUITE_P(
    Table, KeyDecoderLate,
    ::testing::Values(
        LateCase{"EscThenALetter30msLater", {{1000, "\x1b"}, {1030, "s"}}, 1200, {C(27), C('s')}},
        LateCase{"EscThenALetter5msLaterIsAlt", {{1000, "\x1b"}, {1005, "s"}}, 1200, {X(31)}},
        LateCase{"ArrowBytes1msApart", {{1000, "\x1b"}, {1001, "["}, {1002, "A"}}, 1200, {X(72)}},
        LateCase{"EscThenBracketAAfterTheDelay", {{1000, "\x1b"}, {1030, "[A"}}, 1200, {C(27), C('['), C('A')}},
        LateCase{"EscAloneTakenLate", {{1000, "\x1b"}}, 5000, {C(27)}},
        LateCase{"BytesArrivingTogether", {{1000, "\x1b[A\x1bxab\x1b"}, {1010, "OP"}}, 1200,
                 {X(72), X(45), C('a'), C('b'), X(59)}},
        LateCase{"EscTypedAfterAKeyAndBeforeAName", {{1000, "A"}, {1010, "\x1b"}, {1040, "seq.txt\r"}}, 1100,
                 {C('A'), C(27), C('s'), C('e'), C('q'), C('.'), C('t'), C('x'), C('t'), C(13)}}),
    [](const auto& param) { return std::string(param.param.Name); });

// The queue of decoded keys holds a paste of 10,000 keys and far more, in order.
TEST(KeyDecoderQueue, HoldsALongPasteInOrder) {
  KeyDecoder decoder;
  std::string paste;
  // The letters repeat every 26 keys and 4096 is no multiple of 26, so a lost or swapped block
  // would shift the pattern and show in the comparison.
  for (std::size_t i = 0; i < KeyDecoder::QueueLimit; ++i) paste += static_cast<char>('a' + i % 26);
  std::size_t fed = 0;
  for (pc::Millis at = 0; fed < paste.size(); ++at, fed += 4096) {
    decoder.Feed(std::string_view(paste).substr(fed, 4096), at);
    // Each letter is one key, so Full must turn true with the very block that brings the total to
    // QueueLimit, and not before.
    EXPECT_EQ(decoder.Full(), fed + 4096 >= KeyDecoder::QueueLimit) << fed;
  }
  EXPECT_GE(KeyDecoder::QueueLimit, 10000u);
  EXPECT_EQ(decoder.Queued(), paste.size());
  std::string taken;
  while (std::optional<PcKey> k = decoder.Next()) taken += static_cast<char>(k->Char);
  EXPECT_EQ(taken, paste);
  EXPECT_FALSE(decoder.Full());
}

TEST(KeyDecoderDelay, EscDelayIsConfigurable) {
  KeyDecoder decoder(KeyDecoder::Config{.Utf8 = true, .EscDelay = 100});
  decoder.Feed("\x1b", 0);
  decoder.Expire(99);
  EXPECT_FALSE(decoder.HasKey());
  // One tick before the deadline the Esc is still open, so the f joins it as Alt-F, 33.
  decoder.Feed("f", 99);
  EXPECT_EQ(decoder.Next(), X(33));
}

// Whatever the bytes, every key comes out and nothing is held for ever.
TEST(KeyDecoderRobustness, ByteByByteGivesTheSameKeysAsOneRead) {
  const std::string input =
      "ab\x1b[A\xc3\xa9\x1bx\x1b[1;5D\x1bOP\x1b[[C\x7f\x1b[99~\xe2\x96\x91\x03\x1b\x1b[B";
  const std::vector<PcKey> whole = KeyDecoder::DecodeAll(input);
  KeyDecoder decoder;
  // Every byte arrives at time 0, so the delay cannot run out between them and only the splitting
  // is tested.
  for (char c : input) decoder.Feed(std::string_view(&c, 1), 0);
  decoder.Expire(1000);
  std::vector<PcKey> piecewise;
  while (std::optional<PcKey> k = decoder.Next()) piecewise.push_back(*k);
  EXPECT_EQ(Show(piecewise), Show(whole));
  // Written out as well, because the two ways of feeding could agree on the same wrong keys.
  EXPECT_EQ(Show(whole), Show({C('a'), C('b'), X(72), C(130), X(45), X(115), X(59), X(61), C(8), X(0), C(176), C(3),
                               C(27), X(80)}));
}

TEST(KeyDecoderRobustness, PendingBytesStayBounded) {
  KeyDecoder decoder;
  std::string junk;
  // 7919 is odd, so the products run through all 256 byte values before repeating: 0, 239, 222 and
  // so on.
  for (int i = 0; i < 5000; ++i) junk += static_cast<char>((i * 7919) % 256);
  decoder.Feed(junk, 0);
  decoder.Expire(1000);
  // No deadline means nothing is left waiting, so the q that follows must arrive as a plain key
  // and not as the end of some older sequence.
  EXPECT_EQ(decoder.Deadline(), std::nullopt);
  decoder.Feed("q", 2000);
  decoder.Expire(3000);
  std::optional<PcKey> last;
  while (std::optional<PcKey> k = decoder.Next()) last = k;
  EXPECT_EQ(last, C('q'));
}

}  // namespace

// Holds looks only at the keys from the given one on, and a lone Esc is a key
// only once its delay has passed; Alt-X (Esc and x at once) is no Esc.
TEST(KeyDecoder, HoldsFromAPlace) {
  KeyDecoder decoder;
  decoder.Feed("\x1b" "a", 0);   // Alt-A: Esc at once followed by a letter
  decoder.Feed("\x1b", 100);
  EXPECT_FALSE(decoder.Holds(C(27), 0)) << "the Esc may still begin a sequence";
  decoder.Expire(125);
  // The queue now has Alt-A at place 0 and Esc at place 1. Looking from 0 or 1 finds the Esc, and
  // looking takes nothing out, so the later checks see the same two keys.
  EXPECT_TRUE(decoder.Holds(C(27), 0));
  EXPECT_TRUE(decoder.Holds(C(27), 1));
  EXPECT_FALSE(decoder.Holds(C(27), 2)) << "past the last key";
  EXPECT_FALSE(decoder.Holds(X(pc::scan::AltA), 1));
  EXPECT_TRUE(decoder.Holds(X(pc::scan::AltA), 0));
}
