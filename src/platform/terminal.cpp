// The terminal backend: ncursesw draws the 80x25 cells in one window at the
// top-left; keys are read raw from the terminal with poll() and decoded by
// KeyDecoder; signals are answered whenever the program waits.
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
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <climits>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <optional>
#include <utility>

#include "pc/cp437.h"
#include "pc/keydecoder.h"
#include "platform/signals.h"

extern char** environ;

namespace platform {

using pc::Cell;
using pc::Cells;
using pc::KeyDecoder;
using pc::Millis;
using pc::PcKey;
using pc::ScreenCols;
using pc::ScreenRows;
using pc::SessionEnded;

namespace {

constexpr std::string_view MetaSave = "\x1b[?1034;1036s";
constexpr std::string_view MetaEscape = "\x1b[?1034l\x1b[?1036h";
constexpr std::string_view MetaRestore = "\x1b[?1034;1036r";

// CGA colour numbers in curses' order: CGA has blue at 1 and red at 4.
constexpr std::array<short, 8> CursesColour = {COLOR_BLACK, COLOR_BLUE,    COLOR_GREEN, COLOR_CYAN,
                                               COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};

// Plain ASCII for every code, where neither the locale nor the alternate
// character set has the glyph.
constexpr std::string_view LowStandIns = " oo****.#o#mfdd*><|!PS_|^v><L-^v";
constexpr std::string_view HighStandIns =
    "CueaaaaceeeiiiAA" "EaAooouuyOUcLYPf" "aiounNao?--24!<>" "###|++++++|+++++"
    "++++-++++++++=++" "+++++++++++#####" "aBGpSsutFTOd8pen" "=+><()/~o..Vn2* ";
static_assert(LowStandIns.size() == 32 && HighStandIns.size() == 128);

char StandIn(std::uint8_t code) {
  if (code < 32) return LowStandIns[code];
  if (code == 127) return '^';
  if (code < 128) return static_cast<char>(code);
  return HighStandIns[code - 128];
}

// The line drawing, shade and symbol codes the alternate character set can show.
const cchar_t* AcsGlyph(std::uint8_t code) {
  switch (code) {
    case 179: case 186: return WACS_VLINE;
    case 196: case 205: return WACS_HLINE;
    case 218: case 201: case 213: case 214: return WACS_ULCORNER;
    case 191: case 187: case 184: case 183: return WACS_URCORNER;
    case 192: case 200: case 212: case 211: return WACS_LLCORNER;
    case 217: case 188: case 190: case 189: return WACS_LRCORNER;
    case 195: case 204: case 198: case 199: return WACS_LTEE;
    case 180: case 185: case 181: case 182: return WACS_RTEE;
    case 194: case 203: case 209: case 210: return WACS_TTEE;
    case 193: case 202: case 207: case 208: return WACS_BTEE;
    case 197: case 206: case 216: case 215: return WACS_PLUS;
    case 176: case 177: case 178: return WACS_CKBOARD;
    case 219: case 220: case 221: case 222: case 223: return WACS_BLOCK;
    case 7: case 249: case 250: case 254: return WACS_BULLET;
    case 248: return WACS_DEGREE;
    case 241: return WACS_PLMINUS;
    case 242: return WACS_GEQUAL;
    case 243: return WACS_LEQUAL;
    case 227: return WACS_PI;
    case 156: return WACS_STERLING;
    case 4: return WACS_DIAMOND;
    case 24: case 30: return WACS_UARROW;
    case 25: case 31: return WACS_DARROW;
    case 26: case 16: return WACS_RARROW;
    case 27: case 17: return WACS_LARROW;
    default: return nullptr;
  }
}

bool LocaleCanShow(char32_t cp) {
  std::array<char, MB_LEN_MAX> buffer;
  std::mbstate_t state{};
  return std::wcrtomb(buffer.data(), static_cast<wchar_t>(cp), &state) != static_cast<std::size_t>(-1);
}

Millis Now() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

Millis EscDelayFromEnvironment() {
  const char* value = std::getenv("ESCDELAY");
  if (value == nullptr || *value == '\0') return 25;
  char* end = nullptr;
  long ms = std::strtol(value, &end, 10);
  if (*end != '\0' || ms < 0 || ms > 10000) return 25;
  return ms;
}

bool StringCap(const char* cap) {
  char* s = tigetstr(cap);
  return s != nullptr && s != reinterpret_cast<char*>(-1) && *s != '\0';
}

std::string CapOrEmpty(const char* cap) { return StringCap(cap) ? std::string(tigetstr(cap)) : std::string(); }

void WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
}

// Owned file descriptors and curses objects.
struct Fd {
  int Value = -1;
  Fd() = default;
  explicit Fd(int v) : Value(v) {}
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  ~Fd() {
    if (Value >= 0) close(Value);
  }
};
struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};
struct WindowCloser {
  void operator()(WINDOW* w) const { delwin(w); }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;
using WindowPtr = std::unique_ptr<WINDOW, WindowCloser>;

bool Alive = false;  // one backend at a time: the signal handlers are the process's

enum class ColourMode { Mono, Eight, Sixteen };

}  // namespace

struct TerminalBackend::Impl {
  Fd Tty;
  FilePtr Out, In;  // ncurses' streams, on duplicates of Tty
  SCREEN* Screen = nullptr;
  WindowPtr Window;
  termios Saved{};
  termios Raw{};
  bool Utf8 = true;
  bool SwitchesMeta = false;
  ColourMode Colours = ColourMode::Mono;
  std::array<wchar_t, 256> GlyphText{};   // what each code is drawn as
  std::array<attr_t, 256> GlyphBits{};     // A_ALTCHARSET where that is a line-drawing character
  std::array<attr_t, 256> AttrBits{};      // curses attributes of each attribute byte
  std::array<short, 256> AttrPair{};       // and its colour pair
  short PairOf(int combination) const;
  KeyDecoder Decoder;
  Cells Last{};
  int LastCol = 0, LastRow = 0;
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
  void Resize();
  void Service();
  void Suspend();
  [[noreturn]] void Terminate(int sig);  // throws SessionEnded
  short Wait(int fd, Millis timeout);  // polls fd (if >= 0) and the signal pipe; fd's events
};

void TerminalBackend::Impl::Open() {
  std::setlocale(LC_CTYPE, "");
  Utf8 = std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
  Decoder = KeyDecoder(KeyDecoder::Config{.Utf8 = Utf8, .EscDelay = EscDelayFromEnvironment()});

  Tty.Value = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (Tty.Value < 0) throw TerminalError("needs a terminal to run in (cannot open /dev/tty)");
  if (tcgetattr(Tty.Value, &Saved) != 0) throw TerminalError("/dev/tty is not a terminal");

  // Check the terminal type before anything is sent to it.
  const char* term = std::getenv("TERM");
  if (term == nullptr || *term == '\0') throw TerminalError("TERM is not set; set it to the terminal's type");
  int err = 0;
  if (setupterm(term, Tty.Value, &err) != OK)
    throw TerminalError(std::string("unknown terminal type \"") + term + "\"");
  const bool addressable = StringCap("cup") && tigetflag("hc") <= 0 && tigetflag("gn") <= 0;
  del_curterm(cur_term);
  if (!addressable)
    throw TerminalError(std::string("the terminal \"") + term +
                        "\" cannot place the cursor; a full-screen terminal such as xterm is needed");

  if (!signals::Install(Tty.Value, Saved)) throw TerminalError("cannot install signal handlers");

  Out.reset(fdopen(fcntl(Tty.Value, F_DUPFD_CLOEXEC, 0), "w"));
  In.reset(fdopen(fcntl(Tty.Value, F_DUPFD_CLOEXEC, 0), "r"));
  if (!Out || !In) {
    signals::Uninstall();
    throw TerminalError("cannot open the terminal");
  }
  use_tioctl(TRUE);  // the size from the terminal itself, not from LINES and COLUMNS
  Screen = newterm(term, Out.get(), In.get());
  if (Screen == nullptr) {
    signals::Uninstall();
    throw TerminalError(std::string("cannot set up the terminal \"") + term + "\"");
  }
  set_term(Screen);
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
  tcgetattr(Tty.Value, &Raw);
  Raw.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON | IXOFF | IXANY);
  Raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  Raw.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB);
  Raw.c_cflag |= CS8;
  Raw.c_cc[VMIN] = 1;
  Raw.c_cc[VTIME] = 0;
  tcsetattr(Tty.Value, TCSANOW, &Raw);
  termios check{};
  tcgetattr(Tty.Value, &check);
  if ((check.c_lflag & (ISIG | ICANON | IEXTEN | ECHO)) != 0 || (check.c_iflag & (IXON | ICRNL)) != 0) {
    endwin();
    delscreen(Screen);
    Screen = nullptr;
    tcsetattr(Tty.Value, TCSANOW, &Saved);
    signals::Uninstall();
    throw TerminalError("cannot put the terminal in raw mode");
  }
  def_prog_mode();

  SetupColours();
  SetupGlyphs();

  // ncurses flushes after every cursor move until it has once been suspended
  // and resumed; leaving at once, before anything was drawn, makes every
  // later frame one write (or a few for a whole screen).
  endwin();
  tcsetattr(Tty.Value, TCSANOW, &Raw);
  InCurses = true;
  if (SwitchesMeta) {
    WriteAll(Tty.Value, MetaSave);
    WriteAll(Tty.Value, MetaEscape);
  }
  signals::SetCrashRestores(true);
  Resize();
}

// Where there is room, every combination has a pair of its own: going back
// to pair 0, the terminal's own colours, costs a reset and two colour changes
// each time. Without room one combination must be pair 0, and it is light
// grey on black, which assume_default_colors makes it.
short TerminalBackend::Impl::PairOf(int combination) const {
  const int combinations = Colours == ColourMode::Sixteen ? 128 : 64;
  return static_cast<short>(COLOR_PAIRS > combinations ? combination + 1 : combination ^ 7);
}

void TerminalBackend::Impl::SetupColours() {
  Colours = ColourMode::Mono;
  if (has_colors() && start_color() == OK && COLORS >= 8 && COLOR_PAIRS >= 64) {
    assume_default_colors(COLOR_WHITE, COLOR_BLACK);
    Colours = COLORS >= 16 && COLOR_PAIRS >= 128 ? ColourMode::Sixteen : ColourMode::Eight;
    const int foregrounds = Colours == ColourMode::Sixteen ? 16 : 8;
    for (int combination = 0; combination < 8 * foregrounds; ++combination) {
      const int pair = PairOf(combination);
      if (pair == 0) continue;
      const int fg = combination % foregrounds;
      const int bg = combination / foregrounds;
      init_pair(static_cast<short>(pair), static_cast<short>(CursesColour[fg & 7] + (fg & 8)), CursesColour[bg]);
    }
  }
  for (int a = 0; a < 256; ++a) {
    const int fg = a & 15, bg = (a >> 4) & 7;
    attr_t bits = (a & 0x80) ? A_BLINK : A_NORMAL;
    short pair = 0;
    switch (Colours) {
      case ColourMode::Sixteen:
        pair = PairOf(bg * 16 + fg);
        break;
      case ColourMode::Eight:
        pair = PairOf(bg * 8 + (fg & 7));
        if (fg & 8) bits |= A_BOLD;
        break;
      case ColourMode::Mono:
        // Green, cyan, brown and light grey backgrounds are the light ones.
        if (bg == 2 || bg == 3 || bg == 6 || bg == 7) bits |= A_REVERSE;
        if (fg & 8) bits |= A_BOLD;
        break;
    }
    AttrBits[static_cast<std::size_t>(a)] = bits;
    AttrPair[static_cast<std::size_t>(a)] = pair;
  }
}

void TerminalBackend::Impl::SetupGlyphs() {
  for (int code = 0; code < 256; ++code) {
    const auto c = static_cast<std::uint8_t>(code);
    const char32_t glyph = pc::Cp437ToUnicode(c);
    std::array<wchar_t, 2> text{static_cast<wchar_t>(glyph), L'\0'};
    attr_t bits = A_NORMAL;
    if (!Utf8 && glyph >= 0x80) {
      const cchar_t* acs = AcsGlyph(c);
      if (acs != nullptr) {
        short pair = 0;
        getcchar(acs, text.data(), &bits, &pair, nullptr);
      } else if (!LocaleCanShow(glyph)) {
        text[0] = static_cast<wchar_t>(StandIn(c));
      }
    }
    GlyphText[static_cast<std::size_t>(code)] = text[0];
    GlyphBits[static_cast<std::size_t>(code)] = bits & A_ATTRIBUTES;
  }
}

void TerminalBackend::Impl::EnterModes() {
  tcsetattr(Tty.Value, TCSANOW, &Raw);
  if (SwitchesMeta) {
    WriteAll(Tty.Value, MetaSave);
    WriteAll(Tty.Value, MetaEscape);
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
  if (SwitchesMeta) WriteAll(Tty.Value, MetaRestore);
  tcsetattr(Tty.Value, TCSADRAIN, &Saved);
}

void TerminalBackend::Impl::DrawNotice(int height, int width) {
  Window.reset();
  werase(stdscr);
  const std::array<std::string, 3> notice = {
      "The terminal is too small:",
      "Nucleopad needs 80x25,",
      "this one is " + std::to_string(width) + "x" + std::to_string(height) + ".",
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
  if (LINES < ScreenRows || COLS < ScreenCols) {
    DrawNotice(LINES, COLS);
    return;
  }
  if (!Window) {
    Window.reset(newwin(ScreenRows, ScreenCols, 0, 0));
    if (!Window) return;
    werase(stdscr);
    wnoutrefresh(stdscr);
    full = true;
  }
  WINDOW* w = Window.get();
  std::array<cchar_t, ScreenCols> row{};
  for (int r = 0; r < ScreenRows; ++r) {
    for (int c = 0; c < ScreenCols; ++c) {
      const Cell& cell = Last[static_cast<std::size_t>(r * ScreenCols + c)];
      const std::array<wchar_t, 2> text{GlyphText[cell.Char], L'\0'};
      setcchar(&row[static_cast<std::size_t>(c)], text.data(), GlyphBits[cell.Char] | AttrBits[cell.Attr],
               AttrPair[cell.Attr], nullptr);
    }
    mvwadd_wchnstr(w, r, 0, row.data(), ScreenCols);
  }
  wmove(w, std::clamp(LastRow, 0, ScreenRows - 1), std::clamp(LastCol, 0, ScreenCols - 1));
  curs_set(1);
  if (full) {
    clearok(curscr, TRUE);
    touchwin(w);
  }
  wnoutrefresh(w);
  doupdate();
}

void TerminalBackend::Impl::Resize() {
  if (HungUp) return;
  winsize size{};
  if (ioctl(Tty.Value, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0) {
    Window.reset();  // made again at the new size's top-left, whole
    resizeterm(size.ws_row, size.ws_col);
  }
  if (HaveFrame || LINES < ScreenRows || COLS < ScreenCols) Draw(true);
}

void TerminalBackend::Impl::Suspend() {
  LeaveModes();
  signals::StopSelf();
  EnterModes();
  signals::Take();  // the SIGCONT that woke us is answered here
  Resize();
}

void TerminalBackend::Impl::Terminate(int sig) {
  if (sig == SIGHUP) {
    HungUp = true;
    signals::SetCrashRestores(false);
  }
  Terminating = true;
  throw SessionEnded{sig, sig == SIGHUP};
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

short TerminalBackend::Impl::Wait(int fd, Millis timeout) {
  std::array<pollfd, 2> fds{};
  fds[0] = {signals::WakeFd(), POLLIN, 0};
  fds[1] = {fd, POLLIN, 0};
  const nfds_t count = fd >= 0 ? 2 : 1;
  const int ms = timeout < 0 ? -1 : static_cast<int>(std::min<Millis>(timeout, INT_MAX));
  if (poll(fds.data(), count, ms) <= 0) return 0;  // EINTR: the signal pipe has the news
  return fd >= 0 ? fds[1].revents : 0;
}

TerminalBackend::TerminalBackend() : impl_(std::make_unique<Impl>()) {
  if (Alive) throw TerminalError("the terminal is already in use");
  impl_->Open();
  Alive = true;
}

TerminalBackend::~TerminalBackend() {
  Restore();
  impl_->Window.reset();
  if (impl_->Screen != nullptr && !impl_->HungUp) delscreen(impl_->Screen);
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
  std::array<std::uint8_t, 256> buffer;
  for (;;) {
    if (std::optional<PcKey> key = t.Decoder.Next()) return *key;
    t.Service();
    std::optional<Millis> deadline = t.Decoder.Deadline();
    const Millis now = Now();
    if (deadline && *deadline <= now) {
      t.Decoder.Expire(now);
      continue;
    }
    const short events = t.Wait(t.Tty.Value, deadline ? *deadline - now : -1);
    if (events == 0) continue;
    if (events & POLLIN) {
      ssize_t n = read(t.Tty.Value, buffer.data(), buffer.size());
      if (n > 0) {
        t.Decoder.Feed(std::span<const std::uint8_t>(buffer.data(), static_cast<std::size_t>(n)), Now());
        continue;
      }
      if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    }
    t.Terminate(SIGHUP);  // end of file, an error or a hangup: the terminal is gone
  }
}

void TerminalBackend::Invalidate() { impl_->Invalid = true; }

void TerminalBackend::Bell() {
  if (impl_->InCurses) beep();
}

void TerminalBackend::Sleep(int ms) {
  Impl& t = *impl_;
  const Millis end = Now() + std::max(ms, 0);
  for (;;) {
    t.Service();
    const Millis left = end - Now();
    if (left <= 0) return;
    t.Wait(-1, left);
  }
}

void TerminalBackend::RunProgram(const std::vector<std::string>& argv) {
  Impl& t = *impl_;
  if (argv.empty()) return;
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);

  // The child gets nothing of ours: not the terminal (a session of its own
  // and /dev/null for its standard streams), not our signal handling.
  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attr;
  if (posix_spawn_file_actions_init(&actions) != 0) return;
  if (posix_spawnattr_init(&attr) != 0) {
    posix_spawn_file_actions_destroy(&actions);
    return;
  }
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  sigset_t all, none;
  sigfillset(&all);
  sigemptyset(&none);
  posix_spawnattr_setsigdefault(&attr, &all);
  posix_spawnattr_setsigmask(&attr, &none);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSID);
  pid_t pid = -1;
  const int spawned = posix_spawnp(&pid, args[0], &actions, &attr, args.data(), environ);
  posix_spawnattr_destroy(&attr);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return;

  // Reaps the child even if a wait is left by an exception.
  struct Child {
    pid_t Pid;
    bool Reaped = false;
    ~Child() {
      if (Reaped) return;
      kill(Pid, SIGKILL);
      while (waitpid(Pid, nullptr, 0) < 0 && errno == EINTR) {
      }
    }
  } child{pid};
  for (;;) {
    int status = 0;
    const pid_t r = waitpid(pid, &status, WNOHANG);
    if (r == pid || (r < 0 && errno != EINTR)) {
      child.Reaped = true;
      return;
    }
    t.Service();
    if (r == 0) t.Wait(-1, 1000);  // SIGCHLD wakes it; the timeout is only a safety net
  }
}

void TerminalBackend::Restore() {
  Impl& t = *impl_;
  if (t.Restored) return;
  t.Restored = true;
  t.LeaveModes();
  signals::Uninstall();
}

}  // namespace platform
