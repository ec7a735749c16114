// The terminal backend: ncursesw draws the 80x25 cells in one window at the
// top-left (on a terminal of 24 rows, rows 2 to 25: the first holds only
// the title bar); keys are read raw from the terminal (keyinput.*) and
// decoded by KeyDecoder; signals are answered whenever the program waits.
// What each cell is drawn as is decided in cellstyle.*, child programs run
// by process.*.
//
// Every wait (for a key, in Sleep, for a program) also watches the terminal
// and reads it as soon as it is readable, handing the bytes to the decoder
// with the time they were read: what is typed while the program is busy is
// decoded as it was typed and queues until the program asks for keys. While
// the terminal is too small to show the screen, keys are not handed out:
// they act once the screen can be seen again, except an Esc typed behind the
// notice, which leaves.
//
// Besides what ncurses sends from terminfo, the terminal gets:
//   CSI ? 1034 ; 1036 s, CSI ? 1034 l, CSI ? 1036 h   save, then Alt as an
//       Esc prefix instead of 8-bit Meta (xterm-like terminals, those with rmm)
//   CSI ? 1034 ; 1036 r                               put back on leaving
// and on a crash: rmcup, sgr0, cnorm and the line above, written raw.
#include "platform/terminal.h"

#include <curses.h>
#include <term.h>

#include <fcntl.h>
#include <langinfo.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <optional>
#include <utility>

#include "pc/cp437.h"
#include "pc/keydecoder.h"
#include "platform/cellstyle.h"
#include "platform/keyinput.h"
#include "platform/localetext.h"
#include "platform/process.h"
#include "platform/signals.h"
#include "platform/unique_fd.h"

namespace platform {

using pc::Cell;
using pc::Cells;
using pc::Millis;
using pc::PcKey;
using pc::ScreenCols;
using pc::ScreenRows;
using pc::SessionEnded;

namespace {

// The fewest rows the screen is shown on: without its first, the title bar.
constexpr int FewestRows = ScreenRows - 1;
constexpr PcKey EscKey{27, 0};

constexpr std::string_view MetaSave = "\x1b[?1034;1036s";
constexpr std::string_view MetaEscape = "\x1b[?1034l\x1b[?1036h";
constexpr std::string_view MetaRestore = "\x1b[?1034;1036r";

bool StringCap(const char* cap) {
  char* s = tigetstr(cap);
  return s != nullptr && s != reinterpret_cast<char*>(-1) && *s != '\0';
}

std::string CapOrEmpty(const char* cap) { return StringCap(cap) ? std::string(tigetstr(cap)) : std::string(); }

// Owned curses objects and streams.
struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};
struct WindowCloser {
  void operator()(WINDOW* w) const { delwin(w); }
};
struct ScreenCloser {
  void operator()(SCREEN* s) const { delscreen(s); }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;
using WindowPtr = std::unique_ptr<WINDOW, WindowCloser>;
using ScreenPtr = std::unique_ptr<SCREEN, ScreenCloser>;

// The signal handlers, given back when this goes.
struct SignalHandlers {
  bool Installed = false;
  SignalHandlers() = default;
  SignalHandlers(const SignalHandlers&) = delete;
  SignalHandlers& operator=(const SignalHandlers&) = delete;
  ~SignalHandlers() { Give(); }
  void Give() {
    if (Installed) signals::Uninstall();
    Installed = false;
  }
};

// The terminal's modes as found, put back when this goes unless they were
// put back already.
struct FoundModes {
  int Fd = -1;
  termios Saved{};
  bool Changed = false;
  FoundModes() = default;
  FoundModes(const FoundModes&) = delete;
  FoundModes& operator=(const FoundModes&) = delete;
  ~FoundModes() {
    if (Changed) tcsetattr(Fd, TCSANOW, &Saved);
  }
};

bool Alive = false;  // one backend at a time: the signal handlers are the process's

}  // namespace

// Members are released in the reverse order: the window before the screen,
// the screen before its streams, the modes put back before the terminal is
// closed.
struct TerminalBackend::Impl {
  UniqueFd Tty;
  FoundModes Found;
  SignalHandlers Handlers;
  FilePtr Out, In;  // ncurses' streams, on duplicates of Tty
  ScreenPtr Screen;
  WindowPtr Window;
  termios Raw{};
  bool Utf8 = true;
  bool SwitchesMeta = false;
  std::array<wchar_t, 256> GlyphText{};   // what each code is drawn as
  std::array<attr_t, 256> GlyphBits{};     // A_ALTCHARSET where that is a line-drawing character
  std::array<attr_t, 256> AttrBits{};      // curses attributes of each attribute byte
  std::array<short, 256> AttrPair{};       // and its colour pair
  KeyInput Keys;
  Cells Last{};
  int LastCol = 0, LastRow = 0;
  int HiddenRows = 0;        // the screen's top rows the terminal has no room for
  // While the too-small notice shows: the keys that were waiting when it
  // came up. Nothing is handed out behind it, so those after are the ones
  // typed while it showed.
  std::optional<std::size_t> NoticeFrom;
  std::vector<std::string> NoticeSpeech;  // the speech command the notice is said with, if any
  std::string NoticeToSay;                // the notice's words, up, not yet said
  bool HaveFrame = false;
  bool Invalid = false;      // something else has written on the terminal
  bool InCurses = false;     // the terminal is in the program's modes
  bool Restored = false;     // given back for good
  bool HungUp = false;       // the terminal is gone
  bool Terminating = false;

  void Open();
  void SetupColours();
  void SetupGlyphs();
  void EnterModes();
  void LeaveModes();
  void Draw(bool full);
  void DrawNotice(int height, int width);
  void SayNotice();
  void Resize();
  void Service();
  void Suspend();
  [[noreturn]] void Terminate(int sig);  // throws SessionEnded
  [[noreturn]] void TerminalLost();      // the same, for a terminal that has gone
  // Keys.Wait, and a terminal found gone ends the session.
  void Wait(int fd, Millis timeout);
  bool Fits() const { return LINES >= FewestRows && COLS >= ScreenCols; }
  bool TooSmall() const { return InCurses && !HungUp && !Fits(); }
  // A key typed since the notice came up.
  bool TypedSinceNotice() const { return NoticeFrom && (Keys.Queued() > *NoticeFrom || Keys.Deadline()); }
};

void TerminalBackend::Impl::Open() {
  std::setlocale(LC_CTYPE, "");
  Utf8 = std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;

  Tty.Reset(open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC));
  if (Tty.Get() < 0) throw TerminalError("needs a terminal to run in (cannot open /dev/tty)");
  Keys.Open(Tty.Get(), Utf8);
  Found.Fd = Tty.Get();
  if (tcgetattr(Tty.Get(), &Found.Saved) != 0) throw TerminalError("/dev/tty is not a terminal");

  // Check the terminal type before anything is sent to it.
  const char* term = std::getenv("TERM");
  if (term == nullptr || *term == '\0') throw TerminalError("TERM is not set; set it to the terminal's type");
  int err = 0;
  if (setupterm(term, Tty.Get(), &err) != OK)
    throw TerminalError(std::string("unknown terminal type \"") + term + "\"");
  const bool addressable = StringCap("cup") && tigetflag("hc") <= 0 && tigetflag("gn") <= 0;
  del_curterm(cur_term);
  if (!addressable)
    throw TerminalError(std::string("the terminal \"") + term +
                        "\" cannot place the cursor; a full-screen terminal such as xterm is needed");

  if (!signals::Install(Tty.Get(), Found.Saved)) throw TerminalError("cannot install signal handlers");
  Handlers.Installed = true;

  Out.reset(fdopen(fcntl(Tty.Get(), F_DUPFD_CLOEXEC, 0), "w"));
  In.reset(fdopen(fcntl(Tty.Get(), F_DUPFD_CLOEXEC, 0), "r"));
  if (!Out || !In) throw TerminalError("cannot open the terminal");
  use_tioctl(TRUE);  // the size from the terminal itself, not from LINES and COLUMNS
  Screen.reset(newterm(term, Out.get(), In.get()));
  if (!Screen) throw TerminalError(std::string("cannot set up the terminal \"") + term + "\"");
  set_term(Screen.get());
  Found.Changed = true;
  raw();
  nonl();
  noecho();
  typeahead(-1);  // never cut a frame short because keys are waiting
  leaveok(stdscr, FALSE);
  SwitchesMeta = StringCap("rmm");

  std::string crash = CapOrEmpty("sgr0") + CapOrEmpty("cnorm") + CapOrEmpty("rmcup");
  if (SwitchesMeta) crash += MetaRestore;
  signals::SetCrashOutput(crash);

  // Every Ctrl letter must come through as its code: no signals, no flow
  // control, no CR translation, no literal-next.
  tcgetattr(Tty.Get(), &Raw);
  Raw.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON | IXOFF | IXANY);
  Raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  Raw.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB);
  Raw.c_cflag |= CS8;
  Raw.c_cc[VMIN] = 1;
  Raw.c_cc[VTIME] = 0;
  tcsetattr(Tty.Get(), TCSANOW, &Raw);
  termios check{};
  tcgetattr(Tty.Get(), &check);
  if ((check.c_lflag & (ISIG | ICANON | IEXTEN | ECHO)) != 0 || (check.c_iflag & (IXON | ICRNL)) != 0) {
    endwin();
    throw TerminalError("cannot put the terminal in raw mode");
  }
  def_prog_mode();

  SetupColours();
  SetupGlyphs();

  // ncurses flushes after every cursor move until it has once been suspended
  // and resumed; leaving at once, before anything was drawn, makes every
  // later frame one write (or a few for a whole screen).
  endwin();
  tcsetattr(Tty.Get(), TCSANOW, &Raw);
  InCurses = true;
  if (SwitchesMeta) {
    WriteAllTo(Tty.Get(), MetaSave);
    WriteAllTo(Tty.Get(), MetaEscape);
  }
  signals::SetCrashRestores(true);
  Resize();
}

void TerminalBackend::Impl::SetupColours() {
  // COLORS and COLOR_PAIRS are known once colour has been started.
  const bool started = has_colors() && start_color() == OK;
  const cellstyle::Colours colours = cellstyle::ChooseColours(started, COLORS, COLOR_PAIRS);
  if (colours != cellstyle::Colours::None) {
    assume_default_colors(COLOR_WHITE, COLOR_BLACK);
    for (const cellstyle::Pair& pair : cellstyle::PairTable(colours, COLOR_PAIRS))
      init_pair(pair.Number, pair.Foreground, pair.Background);
  }
  const std::array<cellstyle::Style, 256> styles = cellstyle::StyleTable(colours, COLOR_PAIRS);
  for (std::size_t a = 0; a < styles.size(); ++a) {
    const cellstyle::Style& style = styles[a];
    AttrBits[a] = (style.Blink ? A_BLINK : A_NORMAL) | (style.Bold ? A_BOLD : A_NORMAL) |
                  (style.Reverse ? A_REVERSE : A_NORMAL);
    AttrPair[a] = style.Pair;
  }
}

void TerminalBackend::Impl::SetupGlyphs() {
  const std::array<cellstyle::Glyph, 256> glyphs = cellstyle::GlyphTable(Utf8, LocaleCanShow);
  for (std::size_t code = 0; code < glyphs.size(); ++code) {
    std::array<wchar_t, 2> text{static_cast<wchar_t>(glyphs[code].Text), L'\0'};
    attr_t bits = A_NORMAL;
    if (glyphs[code].AcsLetter != 0) {
      short pair = 0;
      getcchar(NCURSES_WACS(static_cast<unsigned char>(glyphs[code].AcsLetter)), text.data(), &bits, &pair, nullptr);
    }
    GlyphText[code] = text[0];
    GlyphBits[code] = bits & A_ATTRIBUTES;
  }
}

void TerminalBackend::Impl::EnterModes() {
  tcsetattr(Tty.Get(), TCSANOW, &Raw);
  if (SwitchesMeta) {
    WriteAllTo(Tty.Get(), MetaSave);
    WriteAllTo(Tty.Get(), MetaEscape);
  }
  InCurses = true;
  signals::SetCrashRestores(true);
}

void TerminalBackend::Impl::LeaveModes() {
  if (!InCurses) return;
  InCurses = false;
  signals::SetCrashRestores(false);
  if (HungUp) return;
  endwin();
  if (SwitchesMeta) WriteAllTo(Tty.Get(), MetaRestore);
  tcsetattr(Tty.Get(), TCSADRAIN, &Found.Saved);
}

void TerminalBackend::Impl::DrawNotice(int height, int width) {
  Window.reset();
  werase(stdscr);
  if (!NoticeFrom) {
    NoticeFrom = Keys.Queued();
    NoticeToSay = "terminal too small: needs " + std::to_string(ScreenCols) + " by " + std::to_string(FewestRows) +
                  ", is " + std::to_string(width) + " by " + std::to_string(height) + "; keys wait, escape leaves";
  }
  const std::array<std::string, 5> notice = {
      "The terminal is too small:",
      "Nucleopad needs " + std::to_string(ScreenCols) + "x" + std::to_string(FewestRows) + ",",
      "this one is " + std::to_string(width) + "x" + std::to_string(height) + ".",
      "Keys typed wait until it is large enough.",
      "Esc leaves; unsaved bases are kept.",
  };
  // Each line cut into pieces as wide as the terminal, if it is narrower still.
  int row = 0;
  for (const std::string& line : notice) {
    for (std::size_t at = 0; at < line.size() && row < height && width > 0; at += static_cast<std::size_t>(width))
      mvwaddnstr(stdscr, row++, 0, line.c_str() + at, width);
  }
  curs_set(0);
  wnoutrefresh(stdscr);
  doupdate();
}

void TerminalBackend::Impl::Draw(bool full) {
  if (!InCurses || HungUp) return;
  if (!Fits()) {
    DrawNotice(LINES, COLS);
    return;
  }
  NoticeFrom.reset();
  NoticeToSay.clear();
  if (!Window) {
    HiddenRows = LINES < ScreenRows ? ScreenRows - LINES : 0;
    Window.reset(newwin(ScreenRows - HiddenRows, ScreenCols, 0, 0));
    if (!Window) return;
    werase(stdscr);
    wnoutrefresh(stdscr);
    full = true;
  }
  WINDOW* w = Window.get();
  std::array<cchar_t, ScreenCols> row{};
  for (int r = HiddenRows; r < ScreenRows; ++r) {
    for (int c = 0; c < ScreenCols; ++c) {
      const Cell& cell = Last[static_cast<std::size_t>(r * ScreenCols + c)];
      const std::array<wchar_t, 2> text{GlyphText[cell.Char], L'\0'};
      setcchar(&row[static_cast<std::size_t>(c)], text.data(), GlyphBits[cell.Char] | AttrBits[cell.Attr],
               AttrPair[cell.Attr], nullptr);
    }
    mvwadd_wchnstr(w, r - HiddenRows, 0, row.data(), ScreenCols);
  }
  wmove(w, std::clamp(LastRow - HiddenRows, 0, ScreenRows - HiddenRows - 1),
        std::clamp(LastCol, 0, ScreenCols - 1));
  curs_set(1);
  if (full) {
    clearok(curscr, TRUE);
    touchwin(w);
  }
  wnoutrefresh(w);
  doupdate();
}

// Once, as the notice comes up: a key typed then ends it, to act (an Esc)
// or to wait, and so does the notice going.
void TerminalBackend::Impl::SayNotice() {
  std::string words = std::exchange(NoticeToSay, {});
  if (NoticeSpeech.empty() || words.empty()) return;
  std::vector<std::string> argv = NoticeSpeech;
  argv.push_back(std::move(words));
  RunToEnd(
      argv, [this] { Service(); }, [this](int fd, Millis timeout) { Wait(fd, timeout); }, false,
      [this] { return TypedSinceNotice() || !TooSmall(); });
}

void TerminalBackend::Impl::Resize() {
  if (HungUp) return;
  winsize size{};
  if (ioctl(Tty.Get(), TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0) {
    Window.reset();  // made again at the new size's top-left, whole
    resizeterm(size.ws_row, size.ws_col);
  }
  if (HaveFrame || !Fits()) Draw(true);
}

void TerminalBackend::Impl::Suspend() {
  // What was typed before the stop is the program's: read it now, before the
  // terminal goes back to line mode and hands it to the shell.
  if (!HungUp) Keys.ReadReady();
  LeaveModes();
  signals::StopSelf();
  EnterModes();
  signals::Take();  // the SIGCONT that woke us is answered here
  Resize();
}

void TerminalBackend::Impl::Terminate(int sig) {
  // A hangup from the kernel comes after the terminal has been cut off,
  // when it no longer answers; a SIGHUP sent while it still answers leaves
  // it to be given back like any other signal.
  termios probe{};
  if (sig == SIGHUP && tcgetattr(Tty.Get(), &probe) != 0) TerminalLost();
  Terminating = true;
  throw SessionEnded{sig, false};
}

void TerminalBackend::Impl::TerminalLost() {
  HungUp = true;
  signals::SetCrashRestores(false);
  Terminating = true;
  throw SessionEnded{SIGHUP, true};
}

void TerminalBackend::Impl::Service() {
  if (Terminating) return;
  signals::Pending p = signals::Take();
  if (p.Terminate != 0) Terminate(p.Terminate);
  if (p.Suspend) {
    Suspend();
    return;
  }
  if (p.Continue) {
    // Stopped from outside (SIGSTOP): whatever was done to the terminal meanwhile, take it again.
    LeaveModes();
    EnterModes();
    Resize();
    return;
  }
  if (p.Resize) Resize();
}

void TerminalBackend::Impl::Wait(int fd, Millis timeout) {
  Keys.Wait(fd, timeout);
  if (Keys.Gone()) TerminalLost();  // end of file, an error or a hangup
}

TerminalBackend::TerminalBackend() : impl_(std::make_unique<Impl>()) {
  if (Alive) throw TerminalError("the terminal is already in use");
  impl_->Open();
  Alive = true;
}

TerminalBackend::~TerminalBackend() {
  Restore();
  impl_->Window.reset();
  // After a hangup nothing more goes near the terminal, not even curses' farewell.
  if (impl_->HungUp) static_cast<void>(impl_->Screen.release());
  Alive = false;
}

void TerminalBackend::Present(const Cells& cells, int col, int row) {
  Impl& t = *impl_;
  t.Last = cells;
  t.LastCol = col;
  t.LastRow = row;
  t.HaveFrame = true;
  t.Service();
  t.Draw(std::exchange(t.Invalid, false));
}

PcKey TerminalBackend::ReadKey() {
  Impl& t = *impl_;
  tone_.Tidy();
  for (;;) {
    t.Service();
    // Behind the too-small notice keys wait, to act where they can be seen;
    // an Esc typed while it shows leaves (a lone Esc is one once its delay
    // has passed).
    if (t.TooSmall()) {
      if (t.NoticeFrom && t.Keys.Holds(EscKey, *t.NoticeFrom)) throw pc::LeaveAsked{};
      if (!t.NoticeToSay.empty() && !t.TypedSinceNotice()) {
        t.SayNotice();
        continue;
      }
      const std::optional<Millis> deadline = t.Keys.Deadline();
      t.Wait(-1, deadline ? std::max<Millis>(*deadline - Now(), 0) : -1);
      continue;
    }
    if (std::optional<PcKey> key = t.Keys.Next()) return *key;
    const std::optional<Millis> deadline = t.Keys.Deadline();
    t.Wait(-1, deadline ? std::max<Millis>(*deadline - Now(), 0) : -1);
  }
}

void TerminalBackend::Invalidate() { impl_->Invalid = true; }

void TerminalBackend::Bell() {
  if (impl_->InCurses) beep();
}

void TerminalBackend::StartTone(int hz) {
  if (!tone_.Start(hz)) Bell();
}

void TerminalBackend::StopTone() { tone_.Stop(); }

void TerminalBackend::Sleep(int ms) {
  Impl& t = *impl_;
  WaitFor(ms, [&t] { t.Service(); }, [&t](int fd, Millis timeout) { t.Wait(fd, timeout); });
}

void TerminalBackend::RunProgram(const std::vector<std::string>& argv) {
  Impl& t = *impl_;
  tone_.Tidy();
  RunToEnd(argv, [&t] { t.Service(); }, [&t](int fd, Millis timeout) { t.Wait(fd, timeout); });
}

void TerminalBackend::RunProgramUntilKey(const std::vector<std::string>& argv) {
  Impl& t = *impl_;
  tone_.Tidy();
  RunToEnd(
      argv, [&t] { t.Service(); }, [&t](int fd, Millis timeout) { t.Wait(fd, timeout); }, false,
      [&t] { return t.Keys.Typed(); });
}

void TerminalBackend::SayNoticesWith(std::vector<std::string> command) { impl_->NoticeSpeech = std::move(command); }

bool TerminalBackend::KeyWaiting() {
  Impl& t = *impl_;
  if (!t.HungUp) t.Keys.ReadReady();
  return t.Keys.Typed();
}

void TerminalBackend::Restore() {
  Impl& t = *impl_;
  if (t.Restored) return;
  t.Restored = true;
  t.Keys.Close();
  t.LeaveModes();
  t.Found.Changed = false;
  // The signal handlers stay until the backend goes: a signal while the
  // program is ending (saving) is noted, not deadly.
}

}  // namespace platform
