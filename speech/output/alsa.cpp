// Opening, feeding and draining the sound device, each within its limit.
#include "speech/output/alsa.h"

#include <dlfcn.h>
#include <pcaudiolib/audio.h>
#include <signal.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>

#include "speech/protocol/limits.h"

namespace speech::output {

namespace {

// ALSA prints several lines of its own when it has no device; this program's
// message says it in one. libasound comes in with pcaudiolib, so its handler
// is looked up rather than linked.
void QuietAlsa(const char*, int, const char*, int, const char*, ...) {}

void SilenceAlsaMessages() {
  using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
  using SetHandler = int (*)(Handler);
  void* symbol = dlsym(RTLD_DEFAULT, "snd_lib_error_set_handler");
  if (symbol != nullptr) reinterpret_cast<SetHandler>(symbol)(QuietAlsa);
}

std::string Describe(audio_object* object, int error) {
  const char* text = object != nullptr ? audio_object_strerror(object, error) : nullptr;
  if (text == nullptr || *text == '\0') text = error < 0 ? std::strerror(-error) : "error";
  return text;
}

// Past the limit the program ends: a signal handler can only write and exit.
void OnDeviceHangs(int) {
  constexpr char Message[] = "PLAYMODL: sound device: it does not answer\n";
  [[maybe_unused]] const ssize_t ignored = write(2, Message, sizeof(Message) - 1);
  _exit(1);
}

// From now on, for the wait to come.
void LimitWait(std::chrono::milliseconds limit) {
  signal(SIGALRM, OnDeviceHangs);
  itimerval timer{};
  timer.it_value.tv_sec = static_cast<time_t>(limit.count() / 1000);
  timer.it_value.tv_usec = static_cast<suseconds_t>(limit.count() % 1000 * 1000);
  setitimer(ITIMER_REAL, &timer, nullptr);
}

}  // namespace

DeviceFactory DefaultDeviceFactory() {
  static const auto factory = reinterpret_cast<DeviceFactory>(dlsym(RTLD_NEXT, "create_audio_device_object"));
  return factory;
}

void AlsaOutput::Destroy::operator()(audio_object* object) const { audio_object_destroy(object); }

AlsaOutput::AlsaOutput(int sampleRate) : rate_(sampleRate) {
  LimitWait(protocol::DeviceOpenLimit);
  SilenceAlsaMessages();
  const DeviceFactory create = DefaultDeviceFactory();
  if (create == nullptr) {
    error_ = "pcaudiolib is not loaded";
    return;
  }
  object_.reset(create(nullptr, "PLAYMODL", "Nucleopad speech"));
  if (!object_) {
    error_ = "neither PulseAudio nor ALSA is available";
    return;
  }
  const int error = audio_object_open(object_.get(), AUDIO_OBJECT_FORMAT_S16LE, static_cast<std::uint32_t>(rate_), 1);
  if (error != 0) {
    error_ = Describe(object_.get(), error);
    object_.reset();
    return;
  }
  open_ = true;
}

AlsaOutput::~AlsaOutput() {
  if (open_) audio_object_close(object_.get());
}

bool AlsaOutput::Play(std::span<const std::int16_t> samples) {
  if (!open_) {
    error_ = "the sound device is not open";
    return false;
  }
  LimitWait(LengthOf(samples, rate_) + protocol::PlayMargin + protocol::DeviceOpenLimit);
  int error = samples.empty() ? 0 : audio_object_write(object_.get(), samples.data(), samples.size_bytes());
  if (error == 0) error = audio_object_drain(object_.get());
  if (error != 0) error_ = Describe(object_.get(), error);
  return error == 0;
}

std::optional<std::chrono::microseconds> AlsaOutput::UntilPlayed() {
  if (!open_) return std::nullopt;
  return std::chrono::microseconds(0);
}

}  // namespace speech::output
