// ALSA's default device, through pcaudiolib (the library espeak-ng plays
// with itself), for a PLAYMODL speaking alone when there is no sound server.
// pcaudiolib's calls wait as long as the device makes them, so each is
// bounded by a timer: past DeviceOpenLimit for opening, or the sound's
// length, PlayMargin and DeviceOpenLimit for playing, the program ends with
// one line and exit code 1. The timer's signal is this process's own, so
// there is one AlsaOutput at a time, in a process that speaks alone.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "speech/output/output.h"

struct audio_object;

namespace speech::output {

// pcaudiolib's create_audio_device_object, which this program also defines
// for espeak-ng's sake (see speech/synth/espeak.cpp): the next definition
// after the program's own.
using DeviceFactory = audio_object* (*)(const char* device, const char* application, const char* description);
DeviceFactory DefaultDeviceFactory();

class AlsaOutput : public Output {
 public:
  // Opens the device, mono 16-bit at the rate: Ready, or Failed and why.
  explicit AlsaOutput(int sampleRate);
  ~AlsaOutput() override;
  AlsaOutput(const AlsaOutput&) = delete;
  AlsaOutput& operator=(const AlsaOutput&) = delete;

  State Current() const override { return open_ ? State::Ready : State::Failed; }
  bool Answering() const override { return true; }
  std::string Error() const override { return error_; }
  int WakeFd() const override { return -1; }
  void Acknowledge() const override {}
  State WaitSettled(Clock::time_point) override { return Current(); }

  // Hands the samples to the device and waits until they have been played.
  bool Play(std::span<const std::int16_t> samples) override;
  // Nothing left to play once Play has returned.
  std::optional<std::chrono::microseconds> UntilPlayed() override;
  void Rest() override {}

  bool ToneOn(int) override { return false; }
  void ToneOff() override {}

 private:
  struct Destroy {
    void operator()(audio_object* object) const;
  };
  int rate_;
  std::unique_ptr<audio_object, Destroy> object_;
  bool open_ = false;
  std::string error_;
};

}  // namespace speech::output
