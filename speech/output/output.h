// The one way the speech program plays a sound: an output. Behind it the
// sound server through PulseAudio's own API (pulse.h), for the speech server
// and for speaking alone, and ALSA's default device through pcaudiolib
// (alsa.h), for speaking alone when there is no sound server. StartOutput
// and Settled below are the only places that choose between them.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>

namespace speech::output {

using Clock = std::chrono::steady_clock;

// Why a sound server that is there cannot be used, in a few words.
inline constexpr const char* NotAnswering = "the sound server does not answer";

class Output {
 public:
  enum class State { Connecting, Ready, Failed };

  virtual ~Output() = default;

  virtual State Current() const = 0;
  // False while the sound server leaves the connection or a request
  // unanswered past its limit; true again once it answers.
  virtual bool Answering() const = 0;
  // Why it failed, in a few words.
  virtual std::string Error() const = 0;
  // Readable whenever the state may have changed (-1 for an output whose
  // state changes only when it is called); Acknowledge empties it.
  virtual int WakeFd() const = 0;
  virtual void Acknowledge() const = 0;
  // Waits until the state is Ready or Failed, the server is taken as not
  // answering, or the deadline has passed.
  virtual State WaitSettled(Clock::time_point deadline) = 0;

  // The sound, playing from now on; false when it could not be handed over.
  virtual bool Play(std::span<const std::int16_t> samples) = 0;
  // How long until its last sample has been played; nothing when no one can
  // say (the connection failed, or the sound server does not answer).
  virtual std::optional<std::chrono::microseconds> UntilPlayed() = 0;
  // Once the sound has been played, or given up: what is left of it dropped.
  virtual void Rest() = 0;

  // The tone: a square wave at the frequency from now until ToneOff,
  // LongestTone at most. False when this output sounds none.
  virtual bool ToneOn(int hz) = 0;
  virtual void ToneOff() = 0;
};

enum class Use {
  Server,  // the speech server's: with a stream for the editor's tone
  Alone,   // a PLAYMODL speaking alone: one sound, then the end
};

// The sound server's output, mono 16-bit at the rate, connecting from now
// on in PulseAudio's own thread (the state changes later).
std::unique_ptr<Output> StartOutput(int sampleRate, Use use);

// For speaking alone, once the output started has settled or the deadline
// has passed: it, when it is ready; when there is no sound server, ALSA's
// default device, opened now; nothing when the sound server is there but
// does not answer (ALSA would go to it too) or no device opens, and why
// says so.
std::unique_ptr<Output> Settled(std::unique_ptr<Output> started, int sampleRate, Clock::time_point deadline,
                                std::string& why);

// How long the sound plays at that rate, to the whole millisecond below.
inline std::chrono::milliseconds LengthOf(std::span<const std::int16_t> sound, int sampleRate) {
  return std::chrono::milliseconds(static_cast<long long>(sound.size()) * 1000 / sampleRate);
}

// Plays the sound and waits until the output says its last sample has been
// played, or the sound's length and PlayMargin have passed: empty then,
// else why not.
std::string PlayToEnd(Output& output, std::span<const std::int16_t> sound, int sampleRate);

}  // namespace speech::output
