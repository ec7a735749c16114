// Loaded into PLAYMODL by the speech benchmarks (LD_PRELOAD): notes when
// PLAYMODL starts running, when the first samples are handed to the sound
// device and when the drain returns, on the monotonic clock, in the file
// PLAYMODL_TIMING names.
#include <dlfcn.h>
#include <errno.h>

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

struct audio_object;

namespace {

void Note(const char* what) {
  const char* file = std::getenv("PLAYMODL_TIMING");
  if (file == nullptr) return;
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  if (FILE* out = std::fopen(file, "a")) {
    std::fprintf(out, "%s %lld\n", what, static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec);
    std::fclose(out);
  }
}

template <typename Function>
Function Next(const char* name) {
  return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

bool written = false;

// Loaded into the editor too, when it is preloaded there: only PLAYMODL notes its start.
__attribute__((constructor)) void NoteStart() {
  if (std::strcmp(program_invocation_short_name, "PLAYMODL") == 0) Note("start");
}

}  // namespace

extern "C" int audio_object_write(audio_object* object, const void* data, std::size_t bytes) {
  if (!written) Note("write");
  written = true;
  static const auto real = Next<int (*)(audio_object*, const void*, std::size_t)>("audio_object_write");
  return real(object, data, bytes);
}

extern "C" int audio_object_drain(audio_object* object) {
  static const auto real = Next<int (*)(audio_object*)>("audio_object_drain");
  const int result = real(object);
  Note("drained");
  return result;
}
