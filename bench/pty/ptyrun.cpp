// Runs a program on an 80x25 pseudo-terminal and plays a small script at it,
// reporting times, bytes the program wrote to the terminal, and its memory.
//
//   ptyrun STEP... -- PROGRAM [ARG...]
//
// Steps, in order:
//   settle            wait until the program has written something and then
//                     been quiet for 150 ms; prints the time of its last byte
//                     since the start, the bytes written since the last mark
//                     and the time of the last byte since the last send
//   send:TEXT         write TEXT to the terminal (\r, \e, \xHH escapes)
//   each:N:TEXT       send each character of TEXT N times round, settling after each
//   mark              restart the byte count
//   rss               print the program's resident memory (VmRSS, KiB)
//   wait              wait for the program to end; prints its exit status
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "ptyprogram.h"

namespace {

std::string Unescape(const std::string& s) {
  std::string out;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] != '\\' || i + 1 == s.size()) {
      out += s[i];
      continue;
    }
    char c = s[++i];
    if (c == 'r') out += '\r';
    else if (c == 'n') out += '\n';
    else if (c == 'e') out += '\x1b';
    else if (c == 'x' && i + 2 < s.size()) {
      out += static_cast<char>(std::stoi(s.substr(i + 1, 2), nullptr, 16));
      i += 2;
    } else out += c;
  }
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  int sep = 1;
  while (sep < argc && std::strcmp(argv[sep], "--") != 0) ++sep;
  if (sep + 1 >= argc) {
    std::fprintf(stderr, "usage: ptyrun STEP... -- PROGRAM [ARG...]\n");
    return 2;
  }
  bench::PtyProgram program(std::vector<std::string>(argv + sep + 1, argv + argc));
  for (int i = 1; i < sep; ++i) {
    std::string step = argv[i];
    if (step == "settle") {
      program.Settle();
      std::printf("settled at %.1f ms, %zu bytes, %.1f ms after the last send\n",
                  bench::Millis(program.LastByte() - program.Started()), program.Bytes(),
                  bench::Millis(program.LastByte() - program.LastSend()));
    } else if (step.rfind("send:", 0) == 0) {
      program.Send(Unescape(step.substr(5)));
    } else if (step.rfind("each:", 0) == 0) {
      std::size_t colon = step.find(':', 5);
      int rounds = std::atoi(step.substr(5, colon - 5).c_str());
      std::string text = Unescape(step.substr(colon + 1));
      std::size_t before = program.Bytes();
      int sent = 0;
      for (int r = 0; r < rounds; ++r)
        for (char c : text) {
          program.Send(std::string(1, c));
          program.Settle();
          ++sent;
        }
      std::printf("%d keys: %zu bytes, %.1f bytes per key\n", sent, program.Bytes() - before,
                  static_cast<double>(program.Bytes() - before) / sent);
    } else if (step == "mark") {
      program.ResetBytes();
    } else if (step == "rss") {
      std::printf("resident memory: %ld KiB\n", program.Rss());
    } else if (step == "wait") {
      std::printf("exit status %d\n", program.Wait());
      return 0;
    }
  }
  return 0;
}
