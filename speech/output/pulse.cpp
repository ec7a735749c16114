// PulseAudio with a threaded main loop: its callbacks run in its own thread
// with the loop's lock held; every call from outside takes the lock.
#include "speech/output/pulse.h"

#include <poll.h>
#include <pulse/rtclock.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>

#include "speech/protocol/limits.h"

namespace speech::output {

namespace {

// What the sound server is asked for while a stream plays, and for
// QuickLatencyFor once it is open and after it has played (the next base
// typed comes as quickly): about this much between a sample written and the
// sample heard.
constexpr pa_usec_t Latency = 4000;
// And then, while it rests corked: as much as any sink keeps. PulseAudio
// holds a sink to the shortest latency any of its streams asks for, corked
// or not, and a sink held to a millisecond wakes that often for every other
// program's sound.
constexpr pa_usec_t RestingLatency = 4000000;
// The tone's amplitude: well below full scale, the speaker was never loud.
constexpr std::int16_t ToneLevel = 6000;

class Locked {
 public:
  explicit Locked(pa_threaded_mainloop* loop) : loop_(loop) { pa_threaded_mainloop_lock(loop_); }
  ~Locked() { pa_threaded_mainloop_unlock(loop_); }
  Locked(const Locked&) = delete;
  Locked& operator=(const Locked&) = delete;

 private:
  pa_threaded_mainloop* loop_;
};

void Forget(pa_operation* operation) {
  if (operation != nullptr) pa_operation_unref(operation);
}

pa_usec_t Usec(std::chrono::milliseconds ms) { return static_cast<pa_usec_t>(ms.count()) * 1000; }

// A limit on one wait, run out in the loop's thread.
struct Limit {
  pa_threaded_mainloop* Loop = nullptr;
  bool Passed = false;
};

void OnLimit(pa_mainloop_api*, pa_time_event*, const struct timeval*, void* limit) {
  auto* l = static_cast<Limit*>(limit);
  l->Passed = true;
  pa_threaded_mainloop_signal(l->Loop, 0);
}

}  // namespace

PulseOutput::PulseOutput(int sampleRate, bool withTone) : rate_(sampleRate), withTone_(withTone) {
  spec_.format = PA_SAMPLE_S16LE;
  spec_.rate = static_cast<std::uint32_t>(sampleRate);
  spec_.channels = 1;
  wake_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  loop_ = pa_threaded_mainloop_new();
  if (loop_ != nullptr) {
    context_ = pa_context_new(pa_threaded_mainloop_get_api(loop_), "PLAYMODL");
  }
}

PulseOutput::~PulseOutput() {
  if (loop_ != nullptr) {
    pa_threaded_mainloop_stop(loop_);
    if (connectLimit_ != nullptr) pa_threaded_mainloop_get_api(loop_)->time_free(connectLimit_);
    if (resting_ != nullptr) pa_threaded_mainloop_get_api(loop_)->time_free(resting_);
    for (Stream* s : {&speech_, &tone_}) {
      if (s->Handle != nullptr) {
        pa_stream_set_state_callback(s->Handle, nullptr, nullptr);
        pa_stream_disconnect(s->Handle);
        pa_stream_unref(s->Handle);
      }
    }
    if (context_ != nullptr) {
      pa_context_set_state_callback(context_, nullptr, nullptr);
      pa_context_disconnect(context_);
      pa_context_unref(context_);
    }
    pa_threaded_mainloop_free(loop_);
  }
  if (wake_ >= 0) close(wake_);
}

void PulseOutput::Start() {
  if (context_ == nullptr || wake_ < 0) {
    Fail("PulseAudio's client library could not start");
    return;
  }
  Locked lock(loop_);
  pa_context_set_state_callback(context_, OnContext, this);
  if (pa_context_connect(context_, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) {
    Fail(pa_strerror(pa_context_errno(context_)));
    return;
  }
  connectLimit_ =
      pa_context_rttime_new(context_, pa_rtclock_now() + Usec(protocol::PulseConnectLimit), OnConnectLimit, this);
  if (pa_threaded_mainloop_start(loop_) < 0) Fail("PulseAudio's main loop could not start");
}

std::string PulseOutput::Error() const {
  std::lock_guard guard(errorMutex_);
  return error_;
}

void PulseOutput::Wake() const {
  const std::uint64_t one = 1;
  [[maybe_unused]] const ssize_t ignored = write(wake_, &one, sizeof(one));
}

void PulseOutput::Acknowledge() const {
  std::uint64_t count = 0;
  [[maybe_unused]] const ssize_t ignored = read(wake_, &count, sizeof(count));
}

void PulseOutput::Fail(const std::string& why) {
  {
    std::lock_guard guard(errorMutex_);
    if (error_.empty()) error_ = why;
  }
  state_ = State::Failed;
  Wake();
  if (loop_ != nullptr) pa_threaded_mainloop_signal(loop_, 0);
}

PulseOutput::State PulseOutput::WaitSettled(Clock::time_point deadline) {
  for (;;) {
    const State now = Current();
    if (now != State::Connecting || !Answering()) return now;
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) return now;
    pollfd p{wake_, POLLIN, 0};
    poll(&p, 1, static_cast<int>(left));
    Acknowledge();
  }
}

void PulseOutput::OnContext(pa_context* context, void* self) {
  auto* out = static_cast<PulseOutput*>(self);
  switch (pa_context_get_state(context)) {
    case PA_CONTEXT_READY:
      if (!out->OpenStream(out->speech_, "speech") || (out->withTone_ && !out->OpenStream(out->tone_, "tone"))) {
        out->Fail(pa_strerror(pa_context_errno(context)));
      }
      break;
    case PA_CONTEXT_FAILED:
    case PA_CONTEXT_TERMINATED:
      out->Fail(pa_strerror(pa_context_errno(context)));
      break;
    default:
      break;
  }
}

void PulseOutput::OnStream(pa_stream*, void* self) { static_cast<PulseOutput*>(self)->Settle(); }

// An answer, however late: the sound server answers again.
void PulseOutput::OnDone(pa_stream*, int, void* self) {
  auto* out = static_cast<PulseOutput*>(self);
  pa_threaded_mainloop_signal(out->loop_, 0);
  if (!out->answering_.exchange(true)) out->Wake();
}

// A connection still not made: the server is there (it would have refused
// it else) but does not answer. It is taken as answering once it is made.
void PulseOutput::OnConnectLimit(pa_mainloop_api* api, pa_time_event* event, const struct timeval*, void* self) {
  auto* out = static_cast<PulseOutput*>(self);
  api->time_free(event);
  out->connectLimit_ = nullptr;
  if (out->state_ == State::Connecting) {
    out->answering_ = false;
    out->Wake();
  }
}

// Waits, the lock held, until the operation is done or PulseAnswerLimit has
// passed; it stays pending then, and its answer, should it come, says the
// server answers again (OnDone).
bool PulseOutput::Await(pa_operation* operation) {
  Limit limit{loop_};
  pa_time_event* timer =
      pa_context_rttime_new(context_, pa_rtclock_now() + Usec(protocol::PulseAnswerLimit), OnLimit, &limit);
  while (timer != nullptr && pa_operation_get_state(operation) == PA_OPERATION_RUNNING && state_ == State::Ready &&
         !limit.Passed) {
    pa_threaded_mainloop_wait(loop_);
  }
  if (timer != nullptr) pa_threaded_mainloop_get_api(loop_)->time_free(timer);
  const pa_operation_state_t now = pa_operation_get_state(operation);
  pa_operation_unref(operation);
  if (now == PA_OPERATION_RUNNING && state_ == State::Ready) {
    answering_ = false;
    Wake();
  }
  return now == PA_OPERATION_DONE;
}

void PulseOutput::Settle() {
  bool ready = true;
  for (Stream* s : {&speech_, &tone_}) {
    if (s == &tone_ && !withTone_) continue;
    const pa_stream_state_t st = s->Handle != nullptr ? pa_stream_get_state(s->Handle) : PA_STREAM_UNCONNECTED;
    if (st == PA_STREAM_FAILED || st == PA_STREAM_TERMINATED) {
      Fail(pa_strerror(pa_context_errno(context_)));
      return;
    }
    ready = ready && st == PA_STREAM_READY;
  }
  if (ready && state_ == State::Connecting) {
    if (connectLimit_ != nullptr) pa_threaded_mainloop_get_api(loop_)->time_free(connectLimit_);
    connectLimit_ = nullptr;
    answering_ = true;
    state_ = State::Ready;
    RestLater();
    Wake();
  }
}

pa_buffer_attr PulseOutput::Buffer(pa_usec_t latency) const {
  pa_buffer_attr attr{};
  attr.maxlength = static_cast<std::uint32_t>(-1);
  attr.tlength = static_cast<std::uint32_t>(pa_usec_to_bytes(latency, &spec_));
  attr.prebuf = static_cast<std::uint32_t>(-1);
  attr.minreq = static_cast<std::uint32_t>(-1);
  attr.fragsize = static_cast<std::uint32_t>(-1);
  return attr;
}

bool PulseOutput::OpenStream(Stream& stream, const char* name) {
  stream.Handle = pa_stream_new(context_, name, &spec_, nullptr);
  if (stream.Handle == nullptr) return false;
  pa_stream_set_state_callback(stream.Handle, OnStream, this);
  stream.Quick = true;  // a sound comes soon: the server was started for one
  const pa_buffer_attr attr = Buffer(Latency);
  const auto flags = static_cast<pa_stream_flags_t>(PA_STREAM_ADJUST_LATENCY | PA_STREAM_START_CORKED);
  stream.Corked = true;
  return pa_stream_connect_playback(stream.Handle, nullptr, &attr, flags, nullptr, nullptr) >= 0;
}

// The short latency asked for before the stream plays, the long one once it
// rests. The sound server takes requests in order: a sound written after
// the change plays at the short latency, unanswered.
void PulseOutput::AskLatency(Stream& stream, bool quick) {
  if (stream.Quick == quick) return;
  const pa_buffer_attr attr = Buffer(quick ? Latency : RestingLatency);
  Forget(pa_stream_set_buffer_attr(stream.Handle, &attr, nullptr, nullptr));
  stream.Quick = quick;
}

// Stopped, what it holds dropped, and resting later.
void PulseOutput::Cork(Stream& stream) {
  Forget(pa_stream_cork(stream.Handle, 1, nullptr, nullptr));
  Forget(pa_stream_flush(stream.Handle, nullptr, nullptr));
  stream.Corked = true;
  RestLater();
}

// The streams still corked once QuickLatencyFor has passed rest.
void PulseOutput::RestLater() {
  const pa_usec_t at = pa_rtclock_now() + Usec(protocol::QuickLatencyFor);
  if (resting_ != nullptr) {
    pa_context_rttime_restart(context_, resting_, at);
  } else {
    resting_ = pa_context_rttime_new(context_, at, OnResting, this);
  }
}

// In the loop's thread: the streams still corked rest. The event stays, off
// until a stream is corked again.
void PulseOutput::OnResting(pa_mainloop_api*, pa_time_event*, const struct timeval*, void* self) {
  auto* out = static_cast<PulseOutput*>(self);
  if (out->state_ != State::Ready) return;
  for (Stream* s : {&out->speech_, &out->tone_}) {
    if (s->Handle != nullptr && s->Corked) out->AskLatency(*s, false);
  }
}

// Written whole, then started at once whatever the buffer's start level.
bool PulseOutput::Write(Stream& stream, std::span<const std::int16_t> samples) {
  if (state_ != State::Ready || !answering_ || stream.Handle == nullptr) return false;
  AskLatency(stream, true);
  if (pa_stream_write(stream.Handle, samples.data(), samples.size_bytes(), nullptr, 0, PA_SEEK_RELATIVE) < 0) {
    return false;
  }
  if (stream.Corked) Forget(pa_stream_cork(stream.Handle, 0, nullptr, nullptr));
  stream.Corked = false;
  Forget(pa_stream_trigger(stream.Handle, nullptr, nullptr));
  return true;
}

bool PulseOutput::Play(std::span<const std::int16_t> samples) {
  if (loop_ == nullptr) return false;
  Locked lock(loop_);
  if (state_ != State::Ready || !answering_) return false;
  if (speech_.Corked) {
    AskLatency(speech_, true);
    pa_operation* op = pa_stream_cork(speech_.Handle, 0, OnDone, this);
    if (op == nullptr || !Await(op)) return false;
    speech_.Corked = false;
  }
  // PipeWire's server leaves less than a piece of minreq bytes unread for
  // good; a whole target length of silence after the sound covers it. The
  // lengths are those of the short latency now: the answer to its request
  // came before the cork's.
  const pa_buffer_attr* attr = pa_stream_get_buffer_attr(speech_.Handle);
  const std::size_t pad = attr != nullptr ? std::max(attr->tlength, attr->minreq) / sizeof(std::int16_t) : 0;
  silence_.assign(std::max<std::size_t>(pad, static_cast<std::size_t>(rate_) / 100), 0);
  if (pa_stream_write(speech_.Handle, samples.data(), samples.size_bytes(), nullptr, 0, PA_SEEK_RELATIVE) < 0) {
    return false;
  }
  return Write(speech_, silence_);
}

std::optional<std::chrono::microseconds> PulseOutput::UntilPlayed() {
  if (loop_ == nullptr || state_ != State::Ready) return std::nullopt;
  Locked lock(loop_);
  if (!answering_) return std::nullopt;
  pa_operation* op = pa_stream_update_timing_info(speech_.Handle, OnDone, this);
  if (op == nullptr || !Await(op)) return std::nullopt;
  const pa_timing_info* t = pa_stream_get_timing_info(speech_.Handle);
  if (t == nullptr) return std::nullopt;
  // The sample at the read index goes to the sink now, and the sink holds
  // sink_usec of sound before it; the sound ends where its silence starts,
  // which may have been read already.
  const std::int64_t end = t->write_index - static_cast<std::int64_t>(silence_.size() * sizeof(std::int16_t));
  const std::int64_t unread = end - t->read_index;
  const auto unreadUsec = static_cast<std::int64_t>(pa_bytes_to_usec(static_cast<std::uint64_t>(std::abs(unread)), &spec_));
  const std::int64_t ahead = (unread < 0 ? -unreadUsec : unreadUsec) + static_cast<std::int64_t>(t->sink_usec) +
                             static_cast<std::int64_t>(t->transport_usec) -
                             static_cast<std::int64_t>(pa_timeval_age(&t->timestamp));
  return std::chrono::microseconds(std::max<std::int64_t>(0, ahead));
}

void PulseOutput::Rest() {
  if (loop_ == nullptr || state_ != State::Ready || speech_.Corked) return;
  Locked lock(loop_);
  Cork(speech_);
}

bool PulseOutput::ToneOn(int hz) {
  if (loop_ == nullptr || !withTone_ || !answering_ || hz <= 0 || hz >= rate_ / 2) return false;
  if (hz != toneHz_) {
    // A square wave, as the speaker made: high for the first half of each period.
    toneSamples_.resize(static_cast<std::size_t>(rate_) * protocol::LongestTone.count() / 1000);
    for (std::size_t i = 0; i < toneSamples_.size(); ++i) {
      const std::uint64_t phase = (i * static_cast<std::uint64_t>(hz) * 2) / static_cast<std::uint64_t>(rate_);
      toneSamples_[i] = (phase % 2 == 0) ? ToneLevel : static_cast<std::int16_t>(-ToneLevel);
    }
    toneHz_ = hz;
  }
  Locked lock(loop_);
  if (!tone_.Corked) Cork(tone_);
  return Write(tone_, toneSamples_);
}

void PulseOutput::ToneOff() {
  if (loop_ == nullptr || !withTone_ || state_ != State::Ready) return;
  Locked lock(loop_);
  if (tone_.Corked) return;
  Cork(tone_);
}

}  // namespace speech::output
