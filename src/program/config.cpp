// Reading the configuration file, line by line as its pieces come.
#include "program/config.h"

#include <cerrno>
#include <cstdlib>

#include "platform/fileio.h"
#include "program/cmdline.h"

namespace core {

namespace {

// Longer than any line a person writes; a file of no lines at all (a
// device, say) is refused at this length rather than read on.
constexpr std::size_t MostLineBytes = 4096;

std::string_view Trimmed(std::string_view text) {
  const std::size_t begin = text.find_first_not_of(" \t\r");
  if (begin == std::string_view::npos) return {};
  return text.substr(begin, text.find_last_not_of(" \t\r") - begin + 1);
}

class Reader {
 public:
  explicit Reader(const std::string& path) : path_(path) {}

  // False once the file has proved wrong.
  bool Take(std::string_view piece) {
    for (char c : piece) {
      if (c != '\n') {
        if (line_.size() == MostLineBytes) return Fail("the line is too long");
        line_ += c;
        continue;
      }
      if (!Line()) return false;
    }
    return true;
  }

  ConfigRead Finish() {
    if (result_.Error.empty() && !line_.empty()) Line();
    return result_;
  }

  void FailToRead(int error) {
    result_.Read = {};
    result_.Error = Shown(path_) + ": " + platform::ReadFailure(error);
  }

 private:
  bool Line() {
    const std::string_view line = Trimmed(line_);
    if (!line.empty() && line.front() != '#' && !Setting(line)) return false;
    line_.clear();
    ++number_;
    return true;
  }

  bool Setting(std::string_view line) {
    const std::size_t equals = line.find('=');
    if (equals == std::string_view::npos) return Fail("not key = value: \"" + Shown(line) + "\"");
    const std::string_view key = Trimmed(line.substr(0, equals));
    const std::string_view value = Trimmed(line.substr(equals + 1));
    if (key == "keys") {
      result_.Read.Keys = KeySetNamed(value);
      if (!result_.Read.Keys) return Fail("keys must be " + std::string(KeySetNames) + ", not \"" + Shown(value) + "\"");
      return true;
    }
    if (key != "say") return Fail("unknown key \"" + Shown(key) + "\"");
    result_.Read.Say = speech::protocol::FormNamed(value);
    if (!result_.Read.Say)
      return Fail("say must be " + std::string(speech::protocol::FormNames) + ", not \"" + Shown(value) + "\"");
    return true;
  }

  bool Fail(const std::string& why) {
    result_.Read = {};
    result_.Error = Shown(path_) + ":" + std::to_string(number_) + ": " + why;
    return false;
  }

  const std::string& path_;
  std::string line_;
  int number_ = 1;  // the line being read
  ConfigRead result_;
};

}  // namespace

std::string ConfigPath() {
  const char* config = std::getenv("XDG_CONFIG_HOME");
  if (config != nullptr && config[0] == '/') return std::string(config) + "/nucleopad/nucleopad.conf";
  const char* home = std::getenv("HOME");
  if (home != nullptr && home[0] != '\0') return std::string(home) + "/.config/nucleopad/nucleopad.conf";
  return {};
}

ConfigRead ReadConfig(const std::string& path) {
  Reader reader(path);
  const int error = platform::ReadFileInPieces(path, [&reader](std::string_view piece) { return reader.Take(piece); });
  if (error == ENOENT) return {};
  if (error != 0) reader.FailToRead(error);
  return reader.Finish();
}

ConfigRead ParseConfig(std::string_view text, const std::string& path) {
  Reader reader(path);
  reader.Take(text);
  return reader.Finish();
}

}  // namespace core
