// The words and the babble. espeak-ng carries state from one sound into the
// next, so every sound here is made in a fork that has never spoken, as
// PLAYMODL makes each in a fresh process.
#include "sounds.h"

#include <espeak-ng/espeak_ng.h>
#include <espeak-ng/speak_lib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <random>

#include "child.h"
#include "speech/synth/shaping.h"

namespace confusion {

namespace {

// For the parent process: the code run in a fork reports failure by returning false instead, and
// InFork turns that into an empty result.
[[noreturn]] void Fail(const std::string& why) {
  std::fprintf(stderr, "confusion_bench: %s\n", why.c_str());
  std::exit(1);
}

// ---- espeak-ng in a fork

std::vector<std::int16_t>* collecting = nullptr;

// espeak-ng hands over its samples here in pieces, and may call with a null pointer when it has
// none to give. Returning 0 tells it to go on.
int Collect(short* wav, int count, espeak_EVENT*) {
  if (wav != nullptr && count > 0) collecting->insert(collecting->end(), wav, wav + count);
  return 0;
}

// The voice by its name, or PLAYMODL's own (its file, as PLAYMODL loads it).
bool StartEspeak(const std::string& voice) {
  // The data path has to be set before espeak_ng_Initialize, which reads from it. Synchronous
  // output then makes the synthesis call deliver its samples to Collect before it returns, so
  // InFork can send them as soon as make is done.
  espeak_ng_InitializePath(nullptr);
  espeak_ng_ERROR_CONTEXT context = nullptr;
  espeak_ng_STATUS status = espeak_ng_Initialize(&context);
  espeak_ng_ClearErrorContext(&context);
  if (status == ENS_OK) status = espeak_ng_InitializeOutput(ENOUTPUT_MODE_SYNCHRONOUS, 0, nullptr);
  // A different rate would shift pitch and length unnoticed, since the samples travel without a
  // header.
  if (status != ENS_OK || espeak_ng_GetSampleRate() != Rate) return false;
  espeak_SetSynthCallback(Collect);
  if (!voice.empty()) return espeak_SetVoiceByName(voice.c_str()) == EE_OK;
  const char* dataPath = nullptr;
  espeak_Info(&dataPath);
  return dataPath != nullptr && espeak_ng_SetVoiceByFile((std::string(dataPath) + "/lang/gmw/en").c_str()) == ENS_OK;
}

// What the child makes, through a pipe; nothing when it could not.
template <typename Make>
std::vector<std::int16_t> InFork(Make make) {
  // The child writes raw 16-bit samples into the pipe and the parent reads them until the end of
  // the stream. Whether they count is decided afterwards by the child's exit status.
  std::array<int, 2> pipeEnds{};
  if (pipe(pipeEnds.data()) != 0) Fail("no pipe");
  const pid_t child = fork();
  if (child < 0) Fail("no fork");
  if (child == 0) {
    close(pipeEnds[0]);
    std::vector<std::int16_t> samples;
    // Set in the child's own copy of memory; in the parent the pointer stays null.
    collecting = &samples;
    if (!make()) _exit(1);
    const auto* p = reinterpret_cast<const char*>(samples.data());
    std::size_t left = samples.size() * sizeof(std::int16_t);
    while (left > 0) {
      // A pipe may take fewer bytes than offered, so p and left move on by what was really
      // written.
      const ssize_t n = write(pipeEnds[1], p, left);
      if (n <= 0) _exit(1);
      p += n;
      left -= static_cast<std::size_t>(n);
    }
    // _exit skips the exit handlers and the flushing of stdio buffers copied from the parent,
    // whose pending output would otherwise be printed twice.
    _exit(0);
  }
  // While the parent still held this end open, read would never report the end of the stream and
  // the loop below would hang.
  close(pipeEnds[1]);
  std::string bytes;
  std::array<char, 65536> buffer{};
  // All is read before waitpid: a child with more samples than the pipe holds blocks in write
  // until someone reads, and would never exit.
  for (ssize_t n; (n = read(pipeEnds[0], buffer.data(), buffer.size())) != 0;) {
    if (n > 0) bytes.append(buffer.data(), static_cast<std::size_t>(n));
    else if (errno != EINTR) break;
  }
  close(pipeEnds[0]);
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  // A child that failed or was killed may have sent part of its sound, so whatever arrived is
  // thrown away.
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return {};
  std::vector<std::int16_t> samples(bytes.size() / sizeof(std::int16_t));
  std::memcpy(samples.data(), bytes.data(), samples.size() * sizeof(std::int16_t));
  return samples;
}

Samples Floats(const std::vector<std::int16_t>& s) { return Samples(s.begin(), s.end()); }

// Scales to a mean square of 1: the samples 2 and -2 have power 4, are divided by 2 and become 1
// and -1. Pure silence is left as it is, since dividing by its power would give no number.
void Normalise(Samples& s) {
  const double power = Power(s);
  if (power > 0)
    for (float& v : s) v = static_cast<float>(v / std::sqrt(power));
}

// ---- the talkers

constexpr std::array<std::string_view, 8> Accents = {
    "en", "en-us", "en-gb-x-rp", "en-gb-scotland", "en-029", "en-us-nyc", "en-gb-x-gbclan", "en-gb-x-gbcwmd"};
// One for each of the 2 * TalkersASide talkers, so no two talkers in a draw share a variant.
constexpr std::array<std::string_view, 14> Variants = {"m1", "m2", "m3", "m4", "m5", "m6", "m7",
                                                       "m8", "f1", "f2", "f3", "f4", "f5", "Andy"};
constexpr std::size_t TalkersASide = 7;

// Everyday prose. The reported figures hear the first 28; words being
// tried, the last 14.
constexpr std::array<std::string_view, 42> Sentences = {
    "The morning train was late again, so we walked along the river and talked about the harvest.",
    "Please put the heavy boxes near the window before the rain comes in this evening.",
    "Our neighbour bought a small boat last summer and sails it every weekend when the wind is right.",
    "Nobody remembered where the old key was hidden, although everyone had seen it many times.",
    "The library opens at nine, but the reading room stays closed until the painters have finished.",
    "Bring some bread, a little cheese and the green apples from the market on your way home.",
    "My brother fixed the kitchen door himself, and now it closes without a sound.",
    "They moved the meeting to the large hall because too many people wanted to come.",
    "When the power went out, we lit candles and played cards until midnight.",
    "The children planted tomatoes in the garden and watered them every single morning.",
    "She wrote a long letter to her grandmother describing the journey across the mountains.",
    "If you turn left at the bakery, you will find the post office right behind the church.",
    "The cat slept on the warm stones all afternoon and ignored the birds in the hedge.",
    "We should paint the fence before winter, or the wood will start to rot.",
    "His new job means travelling every month, which he enjoys more than he expected.",
    "The soup needs more salt, but the bread is perfect and still warm from the oven.",
    "A strong wind blew the leaves across the playground and into the open classroom.",
    "The old clock in the hallway has not worked since the day we moved into this house.",
    "Every summer the whole family drives to the lake and stays in a cabin by the water.",
    "The museum was crowded, so we left early and had lunch in the quiet park nearby.",
    "Remember to lock the back door and switch off the lights in the workshop.",
    "Her bicycle had a flat tyre, so she borrowed mine and promised to return it tomorrow.",
    "The farmer sold his sheep at the autumn fair and bought a second-hand tractor.",
    "We waited an hour for the bus, and then two arrived together, both nearly empty.",
    "The doctor told him to rest his knee and walk a little further each day.",
    "On Sundays the baker makes a sweet loaf with raisins that sells out by ten o'clock.",
    "They painted the bedroom a pale yellow that looks lovely in the morning light.",
    "The bridge was closed for repairs, so the lorries had to go the long way round.",
    "I found an old photograph of my parents dancing at their wedding in a village hall.",
    "The river rose so quickly after the storm that the lower fields were flooded by noon.",
    "Our teacher read us a story about a fox who lived under the roots of an oak.",
    "The shop on the corner sells newspapers, sweets and batteries, but never any milk.",
    "He carried the piano up three flights of stairs with the help of four friends.",
    "The garden looks much better now that the roses are climbing over the wall.",
    "We booked a table for six, but only four of us managed to arrive on time.",
    "The radio played old songs all evening while we cleaned the windows and the floor.",
    "She keeps her umbrella by the front door, because the weather here changes so often.",
    "The football match was cancelled when the pitch turned into a field of mud.",
    "My uncle grows potatoes and onions behind his cottage at the edge of the forest.",
    "The restaurant closes early on Mondays, so we usually eat at home that evening.",
    "A small dog followed us all the way from the harbour to the top of the hill.",
    "The new road will save time, but many people worry about the noise and the traffic.",
};
// Splits Sentences by position, so adding or moving a sentence changes which set it falls in. Each
// part should hold at least one sentence for each of the 14 talkers.
constexpr std::size_t ReportedSentences = 28;

// Shuffles a copy and moves the generator on, so the order in which TalkersFor makes its calls is
// part of what a seed means. How std::shuffle uses the generator is left to the standard library,
// so another library may give another order for the same seed.
template <typename T, std::size_t N>
std::vector<T> Shuffled(const std::array<T, N>& items, std::mt19937_64& random) {
  std::vector<T> out(items.begin(), items.end());
  std::shuffle(out.begin(), out.end(), random);
  return out;
}

}  // namespace

// npos for a character that is not in Typed; check before using it as an index.
std::size_t IndexOf(char c) { return Typed.find(c); }

// Folds the keys in one after another, scrambling after each, so their order counts and nearby
// keys give unrelated seeds. Unsigned 64-bit arithmetic wraps, so the result is the same on any
// platform.
std::uint64_t Mix(std::initializer_list<std::uint64_t> keys) {
  std::uint64_t h = 0x9E3779B97F4A7C15ULL;
  for (std::uint64_t k : keys) {
    h ^= k + 0x9E3779B97F4A7C15ULL + (h << 6) + (h >> 2);
    h = (h ^ (h >> 30)) * 0xBF58476D1CE4E5B9ULL;
    h = (h ^ (h >> 27)) * 0x94D049BB133111EBULL;
    h ^= h >> 31;
  }
  return h;
}

// The mean square, not the sum, so that sounds of different lengths can be compared; 0 for an
// empty sound.
double Power(const Samples& s) {
  double sum = 0;
  for (float v : s) sum += double{v} * v;
  return s.empty() ? 0.0 : sum / static_cast<double>(s.size());
}

// Runs the real program for one character, with the form and the path of the WAV passed in its
// environment. A failed run, an unreadable file, another sample rate or an empty sound ends the
// benchmark, as a missing word would falsify the figures.
Samples PlaymodlWord(const std::string& form, int speed, char c) {
  using namespace playmodl_test;
  TempDir dir;
  const std::string wav = (dir.Path() / "word.wav").string();
  const Outcome out = RunProgram({PLAYMODL_PATH, "/V100", "/R" + std::to_string(speed), "/S", std::string(1, c)},
                                 {{"PLAYMODL_WAV", wav}, {"PLAYMODL_SAY", form}});
  const std::optional<Wav> w = ReadWav(wav);
  if (out.ExitCode != 0 || !w || w->SampleRate != Rate || w->Samples.empty())
    Fail(std::string("PLAYMODL made no sound for ") + c + " in " + form + ": " + out.Stderr);
  return Floats(w->Samples);
}

// Starts PLAYMODL once for each pair of speed and character, so a form is costly to make and worth
// keeping.
Form PlaymodlForm(const std::string& name) {
  Form form{name, {}};
  for (std::size_t s = 0; s < Speeds.size(); ++s)
    for (std::size_t c = 0; c < TypedCount; ++c) form.Words[s][c] = PlaymodlWord(name, Speeds[s], Typed[c]);
  return form;
}

// Makes a word from any text without going through PLAYMODL, but with the same voice file (the
// empty name) and PLAYMODL's own mapping of speed and trimming of silence, so that trial words
// compare with those of PlaymodlWord.
Samples SayText(const std::string& text, int speed) {
  std::vector<std::int16_t> said = InFork([&] {
    if (!StartEspeak("")) return false;
    espeak_ng_SetParameter(espeakRATE, speech::synth::EspeakRate(speed), 0);
    // The size counts the closing zero byte. espeakPHONEMES lets the text hold phoneme codes
    // between double square brackets.
    return espeak_ng_Synthesize(text.c_str(), text.size() + 1, 0, POS_CHARACTER, 0,
                                espeakCHARS_UTF8 | espeakPHONEMES, nullptr, nullptr) == ENS_OK;
  });
  const speech::synth::SampleRange range = speech::synth::AudibleRange(said, Rate);
  // Also catches a fork that failed, which shows up here as no samples.
  if (range.End <= range.Begin) Fail("espeak-ng made no sound for \"" + text + "\"");
  // Volume 100 leaves the samples as espeak-ng made them.
  return Samples(said.begin() + static_cast<std::ptrdiff_t>(range.Begin),
                 said.begin() + static_cast<std::ptrdiff_t>(range.End));
}

// Reads one character, a space and its words from each line, and replaces that character's sound
// at each speed; characters not listed keep the fallback's. The line "a ay" makes A say "ay".
// Empty lines and those starting with # are passed over.
Form TrialForm(const std::string& path, const Form& fallback) {
  std::ifstream in(path);
  if (!in) Fail("cannot read " + path);
  Form form = fallback;
  // Without a slash, find_last_of gives npos, and adding 1 wraps to 0, so the whole path becomes
  // the name.
  form.Name = path.substr(path.find_last_of('/') + 1);
  std::string given;
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#') continue;
    // The cast matters: toupper is undefined for a negative char, such as a byte of UTF-8 may be.
    const char c = static_cast<char>(std::toupper(static_cast<unsigned char>(line[0])));
    if (IndexOf(c) == std::string_view::npos || line.size() < 3 || line[1] != ' ')
      Fail(path + ": not a typed character and its words: " + line);
    if (given.find(c) != std::string::npos) Fail(path + ": " + c + " given twice");
    given += c;
    for (std::size_t s = 0; s < Speeds.size(); ++s) form.Words[s][IndexOf(c)] = SayText(line.substr(2), Speeds[s]);
  }
  return form;
}

// Deals out two sides of seven talkers that share no accent, variant or sentence, so that a match
// between sides can't come from the same voice or text. The same seed and flag give the same
// talkers.
std::array<std::vector<Talker>, 2> TalkersFor(std::uint64_t seed, bool development) {
  std::mt19937_64 random(Mix({seed, development ? 2U : 1U}));
  const std::vector<std::string_view> accents = Shuffled(Accents, random);
  const std::vector<std::string_view> variants = Shuffled(Variants, random);
  std::vector<std::string_view> sentences = Shuffled(Sentences, random);
  // Keeps the sentences from ReportedSentences on for development and those before it otherwise.
  // The list is already shuffled, so each one is looked up in Sentences for its original place.
  std::erase_if(sentences, [&](std::string_view s) {
    const auto at = static_cast<std::size_t>(std::find(Sentences.begin(), Sentences.end(), s) - Sentences.begin());
    return (at < ReportedSentences) == development;
  });
  std::array<std::vector<Talker>, 2> sides;
  // 28 reported sentences over 14 talkers make two each; the 14 for development make one each.
  const std::size_t perTalker = sentences.size() / (2 * TalkersASide);
  for (std::size_t side = 0; side < 2; ++side) {
    for (std::size_t t = 0; t < TalkersASide; ++t) {
      const std::size_t n = side * TalkersASide + t;
      // Side 0 draws on shuffled accents 0 to 3 and side 1 on 4 to 7. Seven talkers go round them
      // as 0, 1, 2, 3, 0, 1, 2, so accents repeat within a side, each time with another variant.
      Talker talker{std::string(accents[side * 4 + t % 4]) + "+" + std::string(variants[n]), {}};
      for (std::size_t i = 0; i < perTalker; ++i) talker.Sentences.push_back(sentences[n * perTalker + i]);
      sides[side].push_back(talker);
    }
  }
  return sides;
}

// Adds the talkers up into BabbleSeconds of sound with a mean square of 1, so that one gain means
// the same level for any babble.
Samples Babble(const std::vector<Talker>& talkers) {
  const std::size_t length = static_cast<std::size_t>(BabbleSeconds) * Rate;
  Samples sum(length, 0.0F);
  for (std::size_t t = 0; t < talkers.size(); ++t) {
    std::string text;
    for (std::string_view s : talkers[t].Sentences) text += std::string(s) + " ";
    Samples voice = Floats(InFork([&] {
      if (!StartEspeak(talkers[t].Voice)) return false;
      return espeak_Synth(text.c_str(), text.size() + 1, 0, POS_CHARACTER, 0, espeakCHARS_UTF8 | espeakENDPAUSE,
                          nullptr, nullptr) == EE_OK;
    }));
    // An empty voice would also make the remainder below a division by zero.
    if (voice.empty()) Fail("espeak-ng could not speak as " + talkers[t].Voice);
    // Brings each talker to the same power before the sum, or the loudest voice would dominate the
    // babble.
    Normalise(voice);
    const std::size_t offset = length * t / talkers.size();  // each starts elsewhere in its text
    // A voice shorter than the babble starts again from its beginning: with 100 samples and an
    // offset of 30, i = 70 takes sample 0.
    for (std::size_t i = 0; i < length; ++i) sum[i] += voice[(i + offset) % voice.size()];
  }
  Normalise(sum);
  return sum;
}

}  // namespace confusion
