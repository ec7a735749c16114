// Opening, feeding and draining the sound device.
#include "speech/output/alsa.h"

#include <dlfcn.h>
#include <pcaudiolib/audio.h>

#include <cerrno>
#include <cstring>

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

}  // namespace

DeviceFactory DefaultDeviceFactory() {
  static const auto factory = reinterpret_cast<DeviceFactory>(dlsym(RTLD_NEXT, "create_audio_device_object"));
  return factory;
}

void AlsaOutput::Destroy::operator()(audio_object* object) const { audio_object_destroy(object); }

AlsaOutput::~AlsaOutput() { Close(); }

std::string AlsaOutput::Open(int sampleRate) {
  Close();
  object_.reset();
  SilenceAlsaMessages();
  const DeviceFactory create = DefaultDeviceFactory();
  if (create == nullptr) return "pcaudiolib is not loaded";
  object_.reset(create(nullptr, "PLAYMODL", "Nucleopad speech"));
  if (!object_) return "neither PulseAudio nor ALSA is available";
  const int error =
      audio_object_open(object_.get(), AUDIO_OBJECT_FORMAT_S16LE, static_cast<std::uint32_t>(sampleRate), 1);
  if (error != 0) {
    std::string why = Describe(object_.get(), error);
    object_.reset();
    return why;
  }
  open_ = true;
  return {};
}

void AlsaOutput::Close() {
  if (open_) audio_object_close(object_.get());
  open_ = false;
}

std::string AlsaOutput::Play(std::span<const std::int16_t> samples) {
  if (!open_) return "the sound device is not open";
  if (!samples.empty()) {
    const int error = audio_object_write(object_.get(), samples.data(), samples.size_bytes());
    if (error != 0) return Describe(object_.get(), error);
  }
  const int error = audio_object_drain(object_.get());
  if (error != 0) return Describe(object_.get(), error);
  return {};
}

}  // namespace speech::output
