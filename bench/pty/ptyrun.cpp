// Runs a program on an 80x25 pseudo-terminal and plays a small script at it,
// reporting times, bytes the program wrote to the terminal, and its memory.
//
//   ptyrun STEP... -- PROGRAM [ARG...]
//
// Steps, in order:
//   settle            wait until the program has written something and then
//                     been quiet for 150 ms; prints the time of its last byte
//                     since the start and the bytes written since the last mark
//   send:TEXT         write TEXT to the terminal (\r, \e, \xHH escapes)
//   each:N:TEXT       send each character of TEXT N times round, settling after each
//   mark              restart the byte count
//   rss               print the program's resident memory (VmRSS, KiB)
//   wait              wait for the program to end; prints its exit status
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

int Master = -1;
pid_t Child = -1;
Clock::time_point Start;
Clock::time_point LastByte;
std::size_t Bytes = 0;
bool Ended = false;

double Ms(Clock::time_point t) { return std::chrono::duration<double, std::milli>(t - Start).count(); }

// Reads what the program writes for up to the given time; false once it has closed the terminal.
bool Drain(int timeoutMs) {
  pollfd p{Master, POLLIN, 0};
  if (::poll(&p, 1, timeoutMs) <= 0) return true;
  char buf[65536];
  ssize_t n = ::read(Master, buf, sizeof buf);
  if (n <= 0) {
    Ended = true;
    return false;
  }
  Bytes += static_cast<std::size_t>(n);
  LastByte = Clock::now();
  return true;
}

void Settle() {
  std::size_t before = Bytes;
  while (Bytes == before && !Ended) Drain(1000);
  for (;;) {
    auto quietSince = LastByte;
    Drain(150);
    if (Ended || (LastByte == quietSince && Clock::now() - LastByte >= std::chrono::milliseconds(150))) break;
  }
}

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
    else if (c == 'x' && i + 2 < s.size() + 1) {
      out += static_cast<char>(std::stoi(s.substr(i + 1, 2), nullptr, 16));
      i += 2;
    } else out += c;
  }
  return out;
}

void Send(const std::string& text) {
  if (::write(Master, text.data(), text.size()) < 0) std::perror("write");
}

long Rss() {
  std::ifstream status("/proc/" + std::to_string(Child) + "/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.c_str() + 6);
  return -1;
}

}  // namespace

int main(int argc, char** argv) {
  int sep = 1;
  while (sep < argc && std::strcmp(argv[sep], "--") != 0) ++sep;
  if (sep + 1 >= argc) {
    std::fprintf(stderr, "usage: ptyrun STEP... -- PROGRAM [ARG...]\n");
    return 2;
  }
  winsize size{25, 80, 0, 0};
  Start = Clock::now();
  Child = ::forkpty(&Master, nullptr, nullptr, &size);
  if (Child < 0) {
    std::perror("forkpty");
    return 1;
  }
  if (Child == 0) {
    ::setenv("TERM", "xterm-256color", 1);
    ::execvp(argv[sep + 1], argv + sep + 1);
    std::perror("exec");
    ::_exit(127);
  }
  for (int i = 1; i < sep; ++i) {
    std::string step = argv[i];
    if (step == "settle") {
      Settle();
      std::printf("settled at %.1f ms, %zu bytes\n", Ms(LastByte), Bytes);
    } else if (step.rfind("send:", 0) == 0) {
      Send(Unescape(step.substr(5)));
    } else if (step.rfind("each:", 0) == 0) {
      std::size_t colon = step.find(':', 5);
      int rounds = std::atoi(step.substr(5, colon - 5).c_str());
      std::string text = Unescape(step.substr(colon + 1));
      std::size_t before = Bytes;
      int sent = 0;
      for (int r = 0; r < rounds; ++r)
        for (char c : text) {
          Send(std::string(1, c));
          Settle();
          ++sent;
        }
      std::printf("%d keys: %zu bytes, %.1f bytes per key\n", sent, Bytes - before,
                  static_cast<double>(Bytes - before) / sent);
    } else if (step == "mark") {
      Bytes = 0;
    } else if (step == "rss") {
      std::printf("resident memory: %ld KiB\n", Rss());
    } else if (step == "wait") {
      while (!Ended) Drain(1000);
      int status = 0;
      ::waitpid(Child, &status, 0);
      std::printf("exit status %d\n", WIFEXITED(status) ? WEXITSTATUS(status) : -1);
      return 0;
    }
  }
  ::kill(Child, SIGTERM);
  ::waitpid(Child, nullptr, 0);
  return 0;
}
