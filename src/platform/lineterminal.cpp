// The terminal gets only the text written, the cells in the locale's
// encoding (never a byte of the file as it is, so no file can send the
// terminal a control) and, to mark, the terminal's own reverse-video and
// normal-attribute sequences (terminfo's rev and sgr0), or brackets where it
// has none.
#include "platform/lineterminal.h"

#include <curses.h>
#include <term.h>

#include <fcntl.h>
#include <langinfo.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <clocale>
#include <cstdlib>
#include <cstring>

#include "platform/keyinput.h"
#include "platform/localetext.h"
#include "platform/signals.h"
#include "platform/terminal.h"
#include "platform/unique_fd.h"

namespace platform {

using pc::Millis;
using pc::PcKey;

namespace {

std::string Cap(const char* name) {
  const char* s = tigetstr(name);
  return s != nullptr && s != reinterpret_cast<char*>(-1) ? std::string(s) : std::string();
}

}  // namespace

struct LineTerminal::Impl {
  UniqueFd Tty;
  termios Saved{};
  termios Raw{};
  bool Installed = false;   // the signal handlers
  bool InRaw = false;
  bool Gone = false;        // the terminal hung up
  bool Marked = false;      // what is written now is marked
  bool LineOpen = false;    // text stands after the last line end
  std::string MarkOn = "[", MarkOff = "]";
  std::array<std::string, 256> CellText;
  KeyInput Keys;

  ~Impl() {
    LeaveRaw();
    if (Installed) signals::Uninstall();
  }
  void EnterRaw() {
    tcsetattr(Tty.Get(), TCSANOW, &Raw);
    InRaw = true;
    signals::SetCrashRestores(true);
  }
  void LeaveRaw() {
    if (!InRaw) return;
    InRaw = false;
    signals::SetCrashRestores(false);
    if (!Gone) tcsetattr(Tty.Get(), TCSADRAIN, &Saved);
  }
  // Ended from outside: a terminal still there gets its marking and its line
  // ended, so that the shell's prompt starts a line of its own.
  [[noreturn]] void End(int sig, bool gone) {
    Gone = gone;
    if (!gone) {
      if (Marked) WriteAllTo(Tty.Get(), MarkOff);
      if (LineOpen) WriteAllTo(Tty.Get(), "\r\n");
    }
    LeaveRaw();
    throw pc::SessionEnded{sig, gone};
  }
  void Service();
  void Wait(int fd, Millis timeout) {
    Keys.Wait(fd, timeout);
    if (Keys.Gone()) End(SIGHUP, true);  // end of file or an error: the terminal is gone
  }
};

void LineTerminal::Impl::Service() {
  const signals::Pending p = signals::Take();
  if (p.Terminate != 0) End(p.Terminate, false);
  if (p.Suspend) {
    Keys.ReadReady();  // what was typed before the stop is ours, not the shell's
    LeaveRaw();
    signals::StopSelf();
    EnterRaw();
    signals::Take();
  } else if (p.Continue) {
    EnterRaw();  // stopped from outside: whatever was done to the terminal meanwhile, take it again
  }
}

LineTerminal::LineTerminal() : impl_(std::make_unique<Impl>()) {
  Impl& t = *impl_;
  std::setlocale(LC_CTYPE, "");
  t.CellText = CellTexts();
  t.Tty.Reset(::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC));
  if (!t.Tty.IsOpen()) throw TerminalError("needs a terminal to run in (cannot open /dev/tty)");
  if (tcgetattr(t.Tty.Get(), &t.Saved) != 0) throw TerminalError("/dev/tty is not a terminal");
  t.Keys.Open(t.Tty.Get(), std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0);
  int err = 0;
  const char* term = std::getenv("TERM");
  if (term != nullptr && *term != '\0' && setupterm(term, t.Tty.Get(), &err) == OK) {
    const std::string rev = Cap("rev"), sgr0 = Cap("sgr0");
    if (!rev.empty() && !sgr0.empty()) {
      t.MarkOn = rev;
      t.MarkOff = sgr0;
    }
    del_curterm(cur_term);
  }
  if (!signals::Install(t.Tty.Get(), t.Saved)) throw TerminalError("cannot install signal handlers");
  t.Installed = true;
  signals::SetCrashOutput(t.MarkOff == "]" ? std::string_view() : std::string_view(t.MarkOff));

  // Keys as they are typed, each Ctrl key a key; output as it is.
  t.Raw = t.Saved;
  t.Raw.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON | IXOFF);
  t.Raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  t.Raw.c_cc[VMIN] = 1;
  t.Raw.c_cc[VTIME] = 0;
  t.EnterRaw();
}

LineTerminal::~LineTerminal() = default;

void LineTerminal::Write(std::string_view text) {
  impl_->Service();
  WriteAllTo(impl_->Tty.Get(), text);
  if (!text.empty()) impl_->LineOpen = text.back() != '\n';
}

void LineTerminal::WriteCells(std::string_view cells) {
  std::string text;
  for (char c : cells) text += impl_->CellText[static_cast<unsigned char>(c)];
  Write(text);
}

void LineTerminal::Mark(bool on) {
  Write(on ? impl_->MarkOn : impl_->MarkOff);
  impl_->Marked = on;
}

pc::ProgramRun LineTerminal::RunProgram(const std::vector<std::string>& argv) {
  Impl& t = *impl_;
  return RunToEnd(
      argv, [&t] { t.Service(); }, [&t](int fd, Millis timeout) { t.Wait(fd, timeout); }, true);
}

void LineTerminal::Sleep(int ms) {
  Impl& t = *impl_;
  WaitFor(ms, [&t] { t.Service(); }, [&t](int fd, Millis timeout) { t.Wait(fd, timeout); });
}

std::optional<PcKey> LineTerminal::TakeKey() {
  Impl& t = *impl_;
  t.Service();
  t.Keys.ReadReady();
  if (t.Keys.Gone()) t.End(SIGHUP, true);
  return t.Keys.Next();
}

PcKey LineTerminal::ReadKey() {
  Impl& t = *impl_;
  for (;;) {
    t.Service();
    if (std::optional<PcKey> key = t.Keys.Next()) return *key;
    const std::optional<Millis> deadline = t.Keys.Deadline();
    t.Wait(-1, deadline ? std::max<Millis>(*deadline - Now(), 0) : -1);
  }
}

}  // namespace platform
