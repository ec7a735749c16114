// The default sound device, through pcaudiolib: PulseAudio if a server
// answers, else ALSA's default device.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>

struct audio_object;

namespace speech::output {

// pcaudiolib's create_audio_device_object, which this program also defines
// for espeak-ng's sake (see speech/synth/espeak.cpp): the next definition after the
// program's own.
using DeviceFactory = audio_object* (*)(const char* device, const char* application, const char* description);
DeviceFactory DefaultDeviceFactory();

class AlsaOutput {
 public:
  AlsaOutput() = default;
  ~AlsaOutput();
  AlsaOutput(const AlsaOutput&) = delete;
  AlsaOutput& operator=(const AlsaOutput&) = delete;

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

}  // namespace speech::output
