// Every limit of the speech program, in one place: every wait is bounded,
// every store has a size. speech/README.md lists them in one table under
// these names.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>

namespace speech::protocol {

using std::chrono::microseconds;
using std::chrono::milliseconds;
using std::chrono::seconds;

// PLAYMODL, finding the server and asking it.
// A server reached, or started and reached, for a character: beyond it the
// character is spoken alone.
inline constexpr milliseconds ReachWithin{50};
// The same for --prepare, whose work it is to start one, on a busy machine too.
inline constexpr seconds PrepareReachWithin{2};
// How often the socket is tried again meanwhile.
inline constexpr microseconds ReachRetryEvery{200};
// Speak answered by Started, Prepare by Ready: a sound server that is itself
// just starting takes up to a second.
inline constexpr seconds StartPlaying{2};
// Beyond the sound's length, for Done.
inline constexpr seconds AnswerMargin{3};
// The server stamps its lock file every CheckEvery; one that does not greet
// and whose stamp is older than this has stopped for good and is replaced.
inline constexpr seconds StuckAfter{10};
// The lock freed by a stuck server once it has been killed.
inline constexpr milliseconds StuckGoneWithin{100};

// The editor's tone: the most it waits for the server, all told, so that the
// tick's wait of 25 ms is never stretched by more.
inline constexpr microseconds ToneWaitLimit{1500};

// The server.
// With no request and no connection for this long it ends (PLAYMODL_IDLE_SECONDS).
inline constexpr seconds DefaultIdle{600};
// The longest idle end PLAYMODL_IDLE_SECONDS may ask for: more is this.
inline constexpr seconds LongestIdle{86400};
// A connection that has not greeted by then is closed: it would hold the
// server past its idle limit.
inline constexpr seconds GreetLimit{5};
// How often it stamps its lock and checks that its socket is still its own.
inline constexpr seconds CheckEvery{1};
// How long the listener rests when there is no descriptor for a connection.
inline constexpr milliseconds AcceptPause{100};
// A sound server that has gone is looked for again this often, and given up
// for good after GiveUpAfter (the server ends).
inline constexpr milliseconds ReconnectEvery{500};
inline constexpr seconds GiveUpAfter{10};
// Ending without a sound server, it stays this long after the last use, so
// that everyone already on the way hears why.
inline constexpr milliseconds EndLinger{100};
// Sounds are made ahead only when nothing is due within this.
inline constexpr milliseconds AheadRoom{15};
// A sound this close to its end is taken as played.
inline constexpr microseconds CloseEnough{300};
// A sound not played by its length and this much more is given up (by the
// server, and by a PLAYMODL speaking alone).
inline constexpr seconds PlayMargin{1};
// The bytes of sound kept, at most (some 600 bases, or 200 positions);
// beyond it the store starts again and gives its memory back.
inline constexpr std::size_t MostSoundBytes = 16 << 20;

// espeak-ng's helper.
// Its espeak-ng started, and one sound made.
inline constexpr seconds HelperStartLimit{3};
inline constexpr seconds HelperSpeakLimit{3};
// No sound is longer than this (a minute at 48 kHz): an answer that says
// more is garbage. Nor is a message longer than MostHelperErrorBytes.
inline constexpr std::uint32_t MostSamples = 60 * 48000;
inline constexpr std::uint32_t MostHelperErrorBytes = 200;

// The sound outputs.
// A PulseAudio server that has not taken the connection, or not answered a
// request, by then is taken as not answering until it does.
inline constexpr milliseconds PulseConnectLimit{500};
inline constexpr milliseconds PulseAnswerLimit{500};
// Speaking alone: a PulseAudio server that neither answers nor refuses
// within this is taken as none.
inline constexpr seconds PulseSettleLimit{2};
// Speaking alone through ALSA: the device opened (and, beyond the sound's
// length and PlayMargin, the sound played), else the program ends.
inline constexpr seconds DeviceOpenLimit{2};
// The longest tone: a tone not stopped ends by itself.
inline constexpr milliseconds LongestTone{1000};
// Once open, and after a sound or a tone, the streams keep the short
// latency they play at for this long, for the next base typed; then they
// ask for a long one, which keeps the sound server from waking every
// millisecond for every other program's sound.
inline constexpr seconds QuickLatencyFor{3};

}  // namespace speech::protocol
