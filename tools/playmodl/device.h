// The default sound device, through pcaudiolib: PulseAudio if a server
// answers, else ALSA's default device.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>

struct audio_object;

namespace playmodl {

class SoundDevice {
 public:
  SoundDevice() = default;
  ~SoundDevice();
  SoundDevice(const SoundDevice&) = delete;
  SoundDevice& operator=(const SoundDevice&) = delete;

  // Mono 16-bit samples at the rate. Empty when open, else why there is no
  // device, in a few words.
  std::string Open(int sampleRate);
  void Close();

  // Hands the samples to the device and waits until they have been played.
  // Empty on success, else what went wrong.
  std::string Play(std::span<const std::int16_t> samples);

 private:
  struct Destroy {
    void operator()(audio_object* object) const;
  };
  std::unique_ptr<audio_object, Destroy> object_;
  bool open_ = false;
};

}  // namespace playmodl
