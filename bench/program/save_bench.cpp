// Save time for a full sequence (all 10,000 cells typed, EndPos 10001), in
// each form and at widths 1, 4 and 60: the bytes made, and the time to make
// them, to make them as the save does (read back before they are written),
// and to write the file (through the temporary file, flushed and renamed).
//   build/bench/program/save_bench [runs]
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "commands/files/formats.h"
#include "commands/files/forms.h"
#include "editor/editor.h"
#include "platform/atomicfile.h"

int main(int argc, char** argv) {
  using Clock = std::chrono::steady_clock;
  const int runs = argc > 1 ? std::atoi(argv[1]) : 20;
  auto dir = std::filesystem::temp_directory_path() / ("nucleopad-save-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  core::InitEditor();
  for (std::size_t i = 0; i < core::SeqBuffer.size(); ++i) core::SeqBuffer[i] = static_cast<std::uint8_t>("ACGT"[i % 4]);
  core::EndPos = core::SeqCapacity + 1;
  const std::string name = (dir / "full.seq").string();
  std::printf("form      width  bytes   make (ms)  read back (ms)  make and write (ms), medians of %d\n", runs);
  for (const char* form : {"SelfForm", "PureForm"})
    for (int w : {1, 4, 60}) {
      const auto width = static_cast<std::int16_t>(w);
      std::vector<double> make, checked, total;
      files::ReadForm kind;
      kind.Kind = std::string(form) == "SelfForm" ? files::Form::SelfForm : files::Form::PureForm;
      std::size_t size = 0;
      for (int r = 0; r < runs; ++r) {
        auto t0 = Clock::now();
        std::string bytes = std::string(form) == "SelfForm"
                                ? files::SelfForm(core::SeqBuffer, core::EndPos, width, name)
                                : files::PureForm(core::SeqBuffer, core::EndPos, width);
        auto t1 = Clock::now();
        if (files::WriteInForm(kind, core::SeqBuffer, core::EndPos, width, name).Bytes != bytes) return 1;
        auto t2 = Clock::now();
        if (!platform::WriteWholeFile(name, bytes, platform::WriteMode::Replace).Ok()) return 1;
        auto t3 = Clock::now();
        size = bytes.size();
        make.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
        checked.push_back(std::chrono::duration<double, std::milli>(t2 - t1).count());
        total.push_back(std::chrono::duration<double, std::milli>(t3 - t2 + t1 - t0).count());
      }
      for (auto* times : {&make, &checked, &total}) std::sort(times->begin(), times->end());
      std::printf("%-9s %5d  %6zu  %9.3f  %14.3f  %19.3f\n", form, width, size, make[make.size() / 2],
                  checked[checked.size() / 2], total[total.size() / 2]);
    }
  std::filesystem::remove_all(dir);
}
