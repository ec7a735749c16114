// The sound server through PulseAudio's own API (PipeWire's PulseAudio server
// answers it too): one connection, a stream for speech and, for the speech
// server, one for the editor's tone, both mono 16-bit at the speech's rate,
// with a low latency, and corked when they have nothing to play.
#pragma once

#include <pulse/pulseaudio.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace playmodl {

class PulseOutput {
 public:
  enum class State { Connecting, Ready, Failed };
  using Clock = std::chrono::steady_clock;

  PulseOutput(int sampleRate, bool withTone);
  ~PulseOutput();
  PulseOutput(const PulseOutput&) = delete;
  PulseOutput& operator=(const PulseOutput&) = delete;

  // Starts connecting, in PulseAudio's own thread: the state changes later.
  // No server is started for it (no autospawn).
  void Start();
  State Current() const { return state_.load(); }
  std::string Error() const;
  // Readable whenever the state may have changed; Acknowledge empties it.
  int WakeFd() const { return wake_; }
  void Acknowledge() const;
  // Waits until the state is Ready or Failed, or the deadline has passed.
  State WaitSettled(Clock::time_point deadline);

  // Speech: the samples after what was written before, in one write, and
  // playing from now on.
  bool Play(std::span<const std::int16_t> samples);
  // From a timing report fetched now: how long until the last sample written
  // has been played. Nothing when no report comes (the connection failed).
  std::optional<std::chrono::microseconds> UntilPlayed();
  // Corks the speech stream (once its sound has been played).
  void Rest();

  // The tone: a square wave at the frequency from now until ToneOff, one
  // second at most.
  bool ToneOn(int hz);
  void ToneOff();

 private:
  struct Stream {
    pa_stream* Handle = nullptr;
    bool Corked = true;
  };
  static void OnContext(pa_context* context, void* self);
  static void OnStream(pa_stream* stream, void* self);
  static void OnDone(pa_stream* stream, int success, void* self);
  void Settle();  // with the lock: works out the state from the context's and the streams'
  void Fail(const std::string& why);
  bool OpenStream(Stream& stream, const char* name);
  bool Write(Stream& stream, std::span<const std::int16_t> samples);
  void Wake() const;

  int rate_;
  bool withTone_;
  pa_sample_spec spec_{};
  pa_threaded_mainloop* loop_ = nullptr;
  pa_context* context_ = nullptr;
  Stream speech_;
  Stream tone_;
  std::atomic<State> state_{State::Connecting};
  mutable std::mutex errorMutex_;
  std::string error_;
  int wake_ = -1;
  std::vector<std::int16_t> toneSamples_;
  int toneHz_ = 0;
};

}  // namespace playmodl
