// The sound server through PulseAudio's own API (PipeWire's PulseAudio server
// answers it too): one connection, a stream for speech and, for the speech
// server, one for the editor's tone, both mono 16-bit at the speech's rate,
// with a low latency while they play and for a while after; corked when
// they have nothing to play, and then asking for a long latency. Every wait
// on the sound server is bounded: one that leaves a request unanswered past
// its limit is taken as not answering until it answers again.
#pragma once

#include <pulse/pulseaudio.h>

#include <atomic>
#include <cstdint>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "speech/output/output.h"

namespace speech::output {

class PulseOutput : public Output {
 public:
  PulseOutput(int sampleRate, bool withTone);
  ~PulseOutput() override;
  PulseOutput(const PulseOutput&) = delete;
  PulseOutput& operator=(const PulseOutput&) = delete;

  // Starts connecting, in PulseAudio's own thread: the state changes later.
  // No server is started for it (no autospawn).
  void Start();
  State Current() const override { return state_.load(); }
  // Past PulseConnectLimit for the connection, PulseAnswerLimit for a request.
  bool Answering() const override { return answering_.load(); }
  std::string Error() const override;
  int WakeFd() const override { return wake_; }
  void Acknowledge() const override;
  State WaitSettled(Clock::time_point deadline) override;

  // Speech: the samples in one write. Silence follows them, so that a
  // server that reads only whole pieces of the stream (as PipeWire's does)
  // reads the last samples too. Nothing is written unless the server has
  // answered the stream's start: one that hangs must not play the sound
  // late, when it goes on.
  bool Play(std::span<const std::int16_t> samples) override;
  // From a timing report fetched now.
  std::optional<std::chrono::microseconds> UntilPlayed() override;
  // Corks the speech stream and drops the silence after the sound.
  void Rest() override;

  // Only with the tone's stream.
  bool ToneOn(int hz) override;
  void ToneOff() override;

 private:
  struct Stream {
    pa_stream* Handle = nullptr;
    bool Corked = true;
    bool Quick = false;  // the short latency asked for
  };
  static void OnContext(pa_context* context, void* self);
  static void OnStream(pa_stream* stream, void* self);
  static void OnDone(pa_stream* stream, int success, void* self);
  static void OnConnectLimit(pa_mainloop_api* api, pa_time_event* event, const struct timeval* when, void* self);
  static void OnResting(pa_mainloop_api* api, pa_time_event* event, const struct timeval* when, void* self);
  bool Await(pa_operation* operation);  // with the lock
  void Settle();  // with the lock: works out the state from the context's and the streams'
  void Fail(const std::string& why);
  pa_buffer_attr Buffer(pa_usec_t latency) const;
  bool OpenStream(Stream& stream, const char* name);
  void AskLatency(Stream& stream, bool quick);  // with the lock
  void Cork(Stream& stream);  // with the lock
  void RestLater();  // with the lock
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
  std::atomic<bool> answering_{true};
  pa_time_event* connectLimit_ = nullptr;
  pa_time_event* resting_ = nullptr;  // the streams' long latency asked for then
  std::vector<std::int16_t> silence_;  // written after each sound
  mutable std::mutex errorMutex_;
  std::string error_;
  int wake_ = -1;
  std::vector<std::int16_t> toneSamples_;
  int toneHz_ = 0;
};

}  // namespace speech::output
