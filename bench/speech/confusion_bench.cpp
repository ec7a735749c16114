// How often the characters of each spoken form are taken for one another in
// noise, by two model listeners (confusion/listener.h), with the trials and
// the templates they are held against heard in noise from different talkers,
// sentences and draws (confusion/trials.h), over several seeds.
//   confusion_bench [--seeds N] [--trials N] [--all-trials N]
//                                              the report (5 seeds, 100 trials a base,
//                                              40 of every typed character; 0: none)
//   confusion_bench --check                    the sanity checks alone
//   confusion_bench --try FILE [FORM]          words from FILE (the rest as FORM says
//                                              them, letters unless given) on the
//                                              development draws, against letters and clear
// Every run begins with the sanity checks and reports nothing when one fails
// (exit code 1): a form of one word said four times must be at chance; the
// noise's gain, measured from the trials' samples, must not differ between
// the characters of a form; and clear's words said here must be PLAYMODL's.
#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "confusion/listener.h"
#include "confusion/sounds.h"
#include "confusion/trials.h"
#include "speech/protocol/forms.h"
#include "speech/synth/words.h"

namespace {

using namespace confusion;

struct Options {
  int Seeds = 5;
  int Trials = 100;    // of each base, a seed and cell
  int AllTrials = 40;  // of each typed character, a seed, in the cells of them all
  bool CheckOnly = false;
  std::string Try;
  std::string TryOver = "letters";
};

constexpr std::uint64_t DevelopmentSeeds = 1000;  // the development draws' seeds start here
constexpr Setup Main{};
constexpr std::array<Setup, 2> Variations = {{{50, false, 10}, {20, true, 10}}};

// Each experiment's draws are its own.
constexpr std::uint64_t MainTag = 1, AllTypedTag = 2, ChanceTag = 99;
std::uint64_t VariationTag(std::size_t v) { return 11 + v; }

std::string Describe(const Setup& s) {
  return std::to_string(s.PadMs) + " ms pads, " + (s.Normalised ? "mean taken away" : "no normalisation");
}

std::vector<std::size_t> Bases() { return {0, 1, 2, 3}; }
std::vector<std::size_t> AllTyped() {
  std::vector<std::size_t> all(TypedCount);
  for (std::size_t i = 0; i < all.size(); ++i) all[i] = i;
  return all;
}

// ---- counting

struct Tally {
  int Errors = 0;
  int Trials = 0;
  double Percent() const { return Trials > 0 ? 100.0 * Errors / Trials : 0.0; }
};

// The trials of the said characters (places in the cell's Chars), each
// taken for the nearest of among.
Tally Count(const Cell& cell, Listener listener, const std::vector<std::size_t>& said,
            const std::vector<std::size_t>& among) {
  Tally t;
  for (const Cell::Result& r : cell.Results) {
    if (std::find(said.begin(), said.end(), r.Said) == said.end()) continue;
    ++t.Trials;
    if (TakenFor(r, listener, among) != r.Said) ++t.Errors;
  }
  return t;
}

// Pooled over the seeds' cells, with the lowest and highest seed.
struct Figure {
  Tally Pooled;
  double Low = 0, High = 0;
  std::vector<double> BySeed;
};

Figure Over(const std::vector<const Cell*>& seeds, Listener listener, const std::vector<std::size_t>& said,
            const std::vector<std::size_t>& among) {
  Figure f;
  for (const Cell* c : seeds) {
    const Tally t = Count(*c, listener, said, among);
    f.Pooled.Errors += t.Errors;
    f.Pooled.Trials += t.Trials;
    f.BySeed.push_back(t.Percent());
  }
  f.Low = *std::min_element(f.BySeed.begin(), f.BySeed.end());
  f.High = *std::max_element(f.BySeed.begin(), f.BySeed.end());
  return f;
}

std::string Shown(const Figure& f) {
  std::array<char, 64> text{};
  std::snprintf(text.data(), text.size(), "%.1f (%.1f-%.1f)", f.Pooled.Percent(), f.Low, f.High);
  return text.data();
}

// The form's error against the reference's, pooled, and the lowest and
// highest seed's ratio.
std::string Ratio(const Figure& form, const Figure& reference) {
  std::vector<double> ratios;
  for (std::size_t i = 0; i < form.BySeed.size(); ++i)
    ratios.push_back(reference.BySeed[i] > 0 ? form.BySeed[i] / reference.BySeed[i] : INFINITY);
  std::array<char, 64> text{};
  const double pooled = reference.Pooled.Errors > 0
                            ? form.Pooled.Percent() / reference.Pooled.Percent()
                            : INFINITY;
  std::snprintf(text.data(), text.size(), "%.2f (%.2f-%.2f)", pooled, *std::min_element(ratios.begin(), ratios.end()),
                *std::max_element(ratios.begin(), ratios.end()));
  return text.data();
}

// ---- the experiments

struct Experiment {
  std::vector<Cell> Cells;
  // The cells keep keeps, in the order they were added.
  std::vector<const Cell*> Find(std::function<bool(const Cell&)> keep) const {
    std::vector<const Cell*> out;
    for (const Cell& c : Cells)
      if (keep(c)) out.push_back(&c);
    return out;
  }
};

struct Grid {
  std::vector<Noise> Noises;
  std::vector<int> Levels;
  std::vector<std::size_t> Chars;
  Setup How;
  int Trials = 0;
  std::uint64_t Tag = 0;
};

void Add(Experiment& e, const std::vector<Form>& forms, const std::vector<Draws>& draws, const Grid& g) {
  for (const Form& form : forms)
    for (std::size_t s = 0; s < Speeds.size(); ++s)
      for (Noise n : g.Noises)
        for (int level : g.Levels)
          for (const Draws& d : draws)
            e.Cells.push_back(Cell{&form, s, n, level, g.Chars, g.How, &d, g.Trials, g.Tag, {}});
}

auto Where(const Form& form, std::size_t speed, Noise noise, int level, std::uint64_t tag) {
  return [&form, speed, noise, level, tag](const Cell& c) {
    return c.Of == &form && c.Speed == speed && c.Kind == noise && c.Level == level && c.Tag == tag;
  };
}

// ---- the sanity checks

// A form that says its four bases with one word, letters' A: nothing but
// the noise can tell them apart, so each listener must be at chance (three
// trials in four taken for another base).
bool AtChance(const Form& letters, const std::vector<Draws>& draws, int trials) {
  Form same{"one word", {}};
  for (std::size_t s = 0; s < Speeds.size(); ++s)
    for (std::size_t c = 0; c < BaseCount; ++c) same.Words[s][c] = letters.Words[s][0];
  const std::vector<Form> forms = {same};
  Experiment e;
  Add(e, forms, draws, {{Noise::White, Noise::Babble}, {10, 0}, Bases(), Main, trials, ChanceTag});
  Run(e.Cells);
  bool ok = true;
  std::printf("A form of one word said four times (chance: 75%% taken for another base):\n");
  for (Noise n : {Noise::White, Noise::Babble}) {
    for (int level : {10, 0}) {
      std::printf("  %s %d dB:", NoiseNames[static_cast<std::size_t>(n)], level);
      for (Listener l : Listeners) {
        Tally t;
        for (const Cell* c : e.Find([&](const Cell& c) { return c.Kind == n && c.Level == level; })) {
          const Tally one = Count(*c, l, Bases(), Bases());
          t.Errors += one.Errors;
          t.Trials += one.Trials;
        }
        // Four standard deviations of the binomial either side of chance.
        const double spread = 4 * 100 * std::sqrt(0.75 * 0.25 / t.Trials);
        const bool fine = std::abs(t.Percent() - 75.0) <= spread;
        ok = ok && fine;
        std::printf(" %s %.1f%% of %d%s", ListenerNames[static_cast<std::size_t>(l)], t.Percent(), t.Trials,
                    fine ? "" : " (NOT AT CHANCE)");
      }
      std::printf("\n");
    }
  }
  return ok;
}

// The gain of the noise in each character's sounds, measured from the
// samples, is the same for every character of a form at a speed and level.
bool LevelsAlike(const std::vector<Form>& forms, const Draws& draws, std::size_t chars) {
  bool ok = true;
  double worst = 0;
  for (const Form& form : forms) {
    for (std::size_t s = 0; s < Speeds.size(); ++s) {
      for (Noise n : {Noise::White, Noise::Babble}) {
        for (int level : Levels) {
          const Cell cell{&form, s, n, level, {}, Main, &draws, 0, MainTag, {}};
          const Samples& babble = draws.Babble[static_cast<std::size_t>(Side::Trials)];
          double low = INFINITY, high = 0;
          for (std::size_t c = 0; c < chars; ++c) {
            for (int i = 0; i < 3; ++i) {
              const double g = MeasuredGain(SoundOf(cell, Side::Trials, c, i), form.Words[s][c], n, babble,
                                            Main.PadMs, DrawOf(cell, Side::Trials, c, i));
              low = std::min(low, g);
              high = std::max(high, g);
            }
          }
          const double db = 20 * std::log10(high / low);
          worst = std::max(worst, db);
          if (db > 0.01) {
            ok = false;
            std::printf("  %s at speed %d, %s %d dB: the noise differs by %.2f dB between characters\n",
                        form.Name.c_str(), Speeds[s], NoiseNames[static_cast<std::size_t>(n)], level, db);
          }
        }
      }
    }
  }
  std::printf("The noise's gain measured in every character's trials: at most %.4f dB apart within a form%s\n", worst,
              ok ? "" : " (DIFFERS)");
  return ok;
}

// The trial forms' words are made as PLAYMODL makes its own: clear's words,
// said by this program, are PLAYMODL's, sample for sample.
bool SaidAsPlaymodlSays(const Form& clear) {
  int words = 0;
  for (std::size_t c = 0; c < TypedCount; ++c) {
    const auto text = speech::synth::FormWords(static_cast<std::uint8_t>(Typed[c]), speech::protocol::SpokenForm::Clear);
    if (!text) continue;
    ++words;
    if (SayText(std::string(*text), Speeds[0]) != clear.Words[0][c]) {
      std::printf("Clear's %c said here differs from PLAYMODL's (DIFFERS)\n", Typed[c]);
      return false;
    }
  }
  std::printf("Clear's %d words said here as PLAYMODL says them: the same samples\n", words);
  return true;
}

bool Checks(const std::vector<Form>& forms, const std::vector<Draws>& draws, int trials, std::size_t chars) {
  std::printf("\nSanity checks\n");
  const bool chance = AtChance(forms[0], draws, trials);
  const bool levels = LevelsAlike(forms, draws[0], chars);
  const bool same = SaidAsPlaymodlSays(forms[1]);
  return chance && levels && same;
}

// ---- the report

void PrintDraws(const std::vector<Draws>& draws, const Options& o) {
  std::printf("\nNoise: white, or babble of 7 talkers (espeak-ng accents and variants, %d s, each talker at the same\n"
              "loudness); the templates' talkers and sentences are never the trials'. Seeds:\n",
              BabbleSeconds);
  for (const Draws& d : draws) {
    for (Side side : {Side::Templates, Side::Trials}) {
      std::printf("  %llu %s:", static_cast<unsigned long long>(d.Seed), side == Side::Templates ? "templates" : "trials");
      for (const Talker& t : d.Talkers[static_cast<std::size_t>(side)]) std::printf(" %s", t.Voice.c_str());
      std::printf("\n");
    }
  }
  std::printf("The noise's level: the mean power of the form's four bases at the speed, less the signal-to-noise\n"
              "ratio; %d templates a character, %d trials a base a seed (%d of every character in the cells of\n"
              "them all).\n",
              Main.Templates, o.Trials, o.AllTrials);
}

void PrintLevels(const Experiment& e, const std::vector<Form>& forms) {
  std::printf("\nBases taken for another base, %% (pooled over the seeds, lowest-highest seed; %s):\n\n",
              Describe(Main).c_str());
  std::printf("| form | speed | noise | listener |");
  for (int level : Levels) std::printf(" %d dB |", level);
  std::printf("\n|---|---|---|---|");
  for (std::size_t i = 0; i < Levels.size(); ++i) std::printf("---|");
  std::printf("\n");
  for (const Form& form : forms)
    for (std::size_t s = 0; s < Speeds.size(); ++s)
      for (Noise n : {Noise::White, Noise::Babble})
        for (Listener l : Listeners) {
          std::printf("| %s | %d | %s | %s |", form.Name.c_str(), Speeds[s], NoiseNames[static_cast<std::size_t>(n)],
                      ListenerNames[static_cast<std::size_t>(l)]);
          for (int level : Levels)
            std::printf(" %s |", Shown(Over(e.Find(Where(form, s, n, level, MainTag)), l, Bases(), Bases())).c_str());
          std::printf("\n");
        }
}

// Babble at 0 dB: each form against the first (letters), in the main setup
// and its variations.
void PrintAgainstLetters(const Experiment& e, const std::vector<Form>& forms) {
  std::printf("\nBabble at 0 dB: bases taken for another base, %% (lowest-highest seed), and against %s\n"
              "(the aim: at most 0.20):\n\n",
              forms[0].Name.c_str());
  std::printf("| speed | listener | setup |");
  for (const Form& f : forms) std::printf(" %s |", f.Name.c_str());
  for (std::size_t f = 1; f < forms.size(); ++f) std::printf(" %s / %s |", forms[f].Name.c_str(), forms[0].Name.c_str());
  std::printf("\n|---|---|---|");
  for (std::size_t f = 0; f < 2 * forms.size() - 1; ++f) std::printf("---|");
  std::printf("\n");
  for (std::size_t s = 0; s < Speeds.size(); ++s) {
    for (Listener l : Listeners) {
      for (std::size_t v = 0; v <= Variations.size(); ++v) {
        const Setup& how = v == 0 ? Main : Variations[v - 1];
        const std::uint64_t tag = v == 0 ? MainTag : VariationTag(v - 1);
        std::vector<Figure> figures;
        for (const Form& f : forms) figures.push_back(Over(e.Find(Where(f, s, Noise::Babble, 0, tag)), l, Bases(), Bases()));
        std::printf("| %d | %s | %s |", Speeds[s], ListenerNames[static_cast<std::size_t>(l)], Describe(how).c_str());
        for (const Figure& f : figures) std::printf(" %s |", Shown(f).c_str());
        for (std::size_t f = 1; f < figures.size(); ++f) std::printf(" %s |", Ratio(figures[f], figures[0]).c_str());
        std::printf("\n");
      }
    }
  }
}

// Which base is taken for which, pooled over the listeners and seeds.
void PrintBaseConfusions(const Experiment& e, const std::vector<Form>& forms) {
  std::printf("\nBabble at 0 dB, %s: the bases most often taken for another base (of the base's trials):\n",
              Describe(Main).c_str());
  for (const Form& form : forms) {
    std::printf("  %s:", form.Name.c_str());
    for (std::size_t s = 0; s < Speeds.size(); ++s) {
      std::array<std::array<int, BaseCount>, BaseCount> m{};
      int each = 0;
      for (const Cell* c : e.Find(Where(form, s, Noise::Babble, 0, MainTag)))
        for (Listener l : Listeners)
          for (const Cell::Result& r : c->Results) {
            ++m[r.Said][TakenFor(r, l, Bases())];
            each += r.Said == 0 ? 1 : 0;
          }
      std::vector<std::pair<int, std::string>> worst;
      for (std::size_t a = 0; a < BaseCount; ++a)
        for (std::size_t b = 0; b < BaseCount; ++b)
          if (a != b) worst.push_back({m[a][b], std::string(1, Typed[a]) + " as " + Typed[b]});
      std::sort(worst.rbegin(), worst.rend());
      std::printf("%s speed %d", s > 0 ? ";" : "", Speeds[s]);
      for (std::size_t i = 0; i < 3; ++i) std::printf(" %s %.1f%%", worst[i].second.c_str(), 100.0 * worst[i].first / each);
    }
    std::printf("\n");
  }
}

double Ms(const Samples& s) { return 1000.0 * static_cast<double>(s.size()) / Rate; }

void PrintLengths(const std::vector<Form>& forms) {
  std::printf("\nLength of each base, ms (against its letter), and of the four together (against the letters'):\n\n");
  std::printf("| form | speed | A | C | G | T | the four |\n|---|---|---|---|---|---|---|\n");
  for (const Form& form : forms) {
    for (std::size_t s = 0; s < Speeds.size(); ++s) {
      std::printf("| %s | %d |", form.Name.c_str(), Speeds[s]);
      double sum = 0, letters = 0;
      for (std::size_t b = 0; b < BaseCount; ++b) {
        const double ms = Ms(form.Words[s][b]), letter = Ms(forms[0].Words[s][b]);
        sum += ms;
        letters += letter;
        std::printf(" %.0f (%.2f) |", ms, ms / letter);
      }
      std::printf(" %.0f (%.2f) |\n", sum, sum / letters);
    }
  }
}

// In the cells of every typed character: how often each is taken for each
// other, as the said character's share.
using Matrix = std::array<std::array<int, TypedCount>, TypedCount>;

Matrix Confusions(const std::vector<const Cell*>& cells, Listener l) {
  Matrix m{};
  for (const Cell* c : cells)
    for (const Cell::Result& r : c->Results) ++m[r.Said][TakenFor(r, l, AllTyped())];
  return m;
}

struct Pair {
  double Rate = 0;  // % of the two's trials taken for the other, heard as one of the two
  std::size_t A = 0, B = 0;
};

// Each pair heard alone: a trial of either, taken for the nearer of the two.
std::vector<Pair> Pairs(const std::vector<const Cell*>& cells, Listener l) {
  std::vector<Pair> pairs;
  for (std::size_t a = 0; a < TypedCount; ++a) {
    for (std::size_t b = a + 1; b < TypedCount; ++b) {
      int errors = 0, trials = 0;
      for (const Cell* c : cells) {
        for (const Cell::Result& r : c->Results) {
          if (r.Said != a && r.Said != b) continue;
          ++trials;
          if (TakenFor(r, l, {a, b}) != r.Said) ++errors;
        }
      }
      pairs.push_back({100.0 * errors / std::max(1, trials), a, b});
    }
  }
  std::stable_sort(pairs.begin(), pairs.end(), [](const Pair& x, const Pair& y) { return x.Rate > y.Rate; });
  return pairs;
}

std::string Rate(const Pair& p) {
  std::array<char, 32> text{};
  std::snprintf(text.data(), text.size(), "%c/%c %.1f", Typed[p.A], Typed[p.B], p.Rate);
  return text.data();
}

// Every typed character among all of them, and each pair of them heard
// alone: the worst pairs, the worst with a base in it, the clearest, and how
// many are confused more than twice as often as the clearest.
void PrintAllTyped(const Experiment& e, const std::vector<Form>& forms, int trialsEach) {
  const int perChar = trialsEach * static_cast<int>(e.Find(Where(forms[0], 0, Noise::Babble, 0, AllTypedTag)).size());
  std::printf("\nEvery typed character (%.*s) in babble at 0 dB, %d trials of each, taken for the nearest of\n"
              "them all, %% (lowest-highest seed); the most frequent confusions, of the said character's trials:\n\n",
              static_cast<int>(TypedCount), Typed.data(), perChar);
  std::printf("| form | speed | listener | bases | every character | most often |\n|---|---|---|---|---|---|\n");
  for (const Form& form : forms)
    for (std::size_t s = 0; s < Speeds.size(); ++s)
      for (Listener l : Listeners) {
        const auto cells = e.Find(Where(form, s, Noise::Babble, 0, AllTypedTag));
        const Matrix m = Confusions(cells, l);
        std::vector<std::pair<int, std::string>> worst;
        for (std::size_t a = 0; a < TypedCount; ++a)
          for (std::size_t b = 0; b < TypedCount; ++b)
            if (a != b && m[a][b] > 0) worst.push_back({m[a][b], std::string(1, Typed[a]) + " as " + Typed[b]});
        std::sort(worst.rbegin(), worst.rend());
        std::printf("| %s | %d | %s | %s | %s |", form.Name.c_str(), Speeds[s], ListenerNames[static_cast<std::size_t>(l)],
                    Shown(Over(cells, l, Bases(), AllTyped())).c_str(), Shown(Over(cells, l, AllTyped(), AllTyped())).c_str());
        for (std::size_t i = 0; i < std::min<std::size_t>(4, worst.size()); ++i)
          std::printf("%s %s %.0f%%", i > 0 ? "," : "", worst[i].second.c_str(), 100.0 * worst[i].first / perChar);
        std::printf(" |\n");
      }
  std::printf("\nEach pair heard alone (%d trials a pair), %% taken for the other of the two:\n\n", 2 * perChar);
  std::printf("| form | speed | listener | worst pairs | worst with a base | clearest | never confused | above twice the "
              "clearest |\n|---|---|---|---|---|---|---|---|\n");
  for (const Form& form : forms)
    for (std::size_t s = 0; s < Speeds.size(); ++s)
      for (Listener l : Listeners) {
        const std::vector<Pair> pairs = Pairs(e.Find(Where(form, s, Noise::Babble, 0, AllTypedTag)), l);
        const Pair& clearest = pairs.back();
        const auto withBase = std::find_if(pairs.begin(), pairs.end(), [](const Pair& p) { return p.A < BaseCount; });
        const auto never = std::count_if(pairs.begin(), pairs.end(), [](const Pair& p) { return p.Rate == 0; });
        const auto over =
            std::count_if(pairs.begin(), pairs.end(), [&](const Pair& p) { return p.Rate > 2 * clearest.Rate; });
        std::printf("| %s | %d | %s | %s, %s, %s | %s | %s | %td of %zu | %td |\n", form.Name.c_str(), Speeds[s],
                    ListenerNames[static_cast<std::size_t>(l)], Rate(pairs[0]).c_str(), Rate(pairs[1]).c_str(),
                    Rate(pairs[2]).c_str(), Rate(*withBase).c_str(), Rate(clearest).c_str(), never, pairs.size(), over);
      }
}

// Every form's confusions among every typed character, pooled over the
// speeds, the listeners and the seeds: trials of the row's character taken
// for the column's.
void PrintMatrices(const Experiment& e, const std::vector<Form>& forms) {
  for (const Form& form : forms) {
    Matrix sum{};
    for (std::size_t s = 0; s < Speeds.size(); ++s)
      for (Listener l : Listeners) {
        const Matrix m = Confusions(e.Find(Where(form, s, Noise::Babble, 0, AllTypedTag)), l);
        for (std::size_t a = 0; a < TypedCount; ++a)
          for (std::size_t b = 0; b < TypedCount; ++b) sum[a][b] += m[a][b];
      }
    int row = 0;
    for (int n : sum[0]) row += n;
    std::printf("\n%s, babble at 0 dB, every speed and both listeners: %d trials of the said character (row)\n"
                "taken for each (column):\n\n| said |",
                form.Name.c_str(), row);
    for (char c : Typed) std::printf(" %c |", c);
    std::printf("\n|");
    for (std::size_t i = 0; i <= TypedCount; ++i) std::printf("---|");
    std::printf("\n");
    for (std::size_t a = 0; a < TypedCount; ++a) {
      std::printf("| %c |", Typed[a]);
      for (std::size_t b = 0; b < TypedCount; ++b) {
        if (sum[a][b] == 0) std::printf(" |");
        else std::printf(a == b ? " **%d** |" : " %d |", sum[a][b]);
      }
      std::printf("\n");
    }
  }
}

Options Parse(int argc, char** argv) {
  Options o;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    const bool more = i + 1 < argc;
    if (a == "--seeds" && more) o.Seeds = std::max(1, std::atoi(argv[++i]));
    else if (a == "--trials" && more) o.Trials = std::max(4, std::atoi(argv[++i]));
    else if (a == "--all-trials" && more) o.AllTrials = std::max(0, std::atoi(argv[++i]));
    else if (a == "--check") o.CheckOnly = true;
    else if (a == "--try" && more) {
      o.Try = argv[++i];
      if (i + 1 < argc && argv[i + 1][0] != '-') o.TryOver = argv[++i];
    } else {
      std::fprintf(stderr, "usage: confusion_bench [--seeds N] [--trials N] [--all-trials N] | --check | --try FILE [FORM]\n");
      std::exit(2);
    }
  }
  return o;
}

// Letters, clear and nato as PLAYMODL says them; for --check their bases
// alone (and clear's words at speed 25), for --try the words tried in
// nato's place.
std::vector<Form> FormsFor(const Options& o) {
  std::vector<Form> forms;
  if (o.CheckOnly) {
    // The bases alone, to be quick.
    for (const char* name : {"letters", "clear", "nato"}) {
      Form f{name, {}};
      for (std::size_t s = 0; s < Speeds.size(); ++s)
        for (std::size_t c = 0; c < TypedCount; ++c)
          f.Words[s][c] = c < BaseCount || (std::string(name) == "clear" && s == 0)
                              ? PlaymodlWord(name, Speeds[s], Typed[c])
                              : Samples(1, 0.0F);
      forms.push_back(std::move(f));
    }
  } else {
    for (const char* name : {"letters", "clear", "nato"}) forms.push_back(PlaymodlForm(name));
    if (!o.Try.empty()) {
      const auto over = std::find_if(forms.begin(), forms.end(), [&](const Form& f) { return f.Name == o.TryOver; });
      if (over == forms.end()) {
        std::fprintf(stderr, "confusion_bench: no form %s\n", o.TryOver.c_str());
        std::exit(2);
      }
      Form tried = TrialForm(o.Try, *over);
      forms.pop_back();  // nato: only letters and clear to compare with
      forms.push_back(std::move(tried));
    }
  }
  return forms;
}

}  // namespace

int main(int argc, char** argv) {
  const Options o = Parse(argc, argv);
  const auto start = std::chrono::steady_clock::now();
  const bool development = !o.Try.empty();
  const std::vector<Form> forms = FormsFor(o);
  std::vector<Draws> draws;
  const int seeds = o.CheckOnly ? 1 : o.Seeds;
  for (int s = 1; s <= seeds; ++s) draws.push_back(MakeDraws((development ? DevelopmentSeeds : 0) + s, development));

  if (!Checks(forms, draws, o.CheckOnly ? 100 : 200, o.CheckOnly ? BaseCount : TypedCount)) {
    std::printf("A sanity check failed: no figures.\n");
    return 1;
  }
  if (o.CheckOnly) return 0;

  Experiment e;
  const std::vector<Noise> both = {Noise::White, Noise::Babble};
  const std::vector<int> levels(Levels.begin(), Levels.end());
  if (development) {
    Add(e, forms, draws, {{Noise::Babble}, {0}, Bases(), Main, o.Trials, MainTag});
  } else {
    Add(e, forms, draws, {both, levels, Bases(), Main, o.Trials, MainTag});
  }
  for (std::size_t v = 0; v < Variations.size(); ++v)
    Add(e, forms, draws, {{Noise::Babble}, {0}, Bases(), Variations[v], o.Trials, VariationTag(v)});
  if (o.AllTrials > 0) Add(e, forms, draws, {{Noise::Babble}, {0}, AllTyped(), Main, o.AllTrials, AllTypedTag});
  Run(e.Cells);

  std::printf("\n%s draws, %zu seeds.\n", development ? "Development" : "Reported", draws.size());
  PrintDraws(draws, o);
  if (!development) PrintLevels(e, forms);
  PrintAgainstLetters(e, forms);
  PrintBaseConfusions(e, forms);
  PrintLengths(forms);
  if (o.AllTrials > 0) {
    PrintAllTyped(e, forms, o.AllTrials);
    if (!development) PrintMatrices(e, forms);
  }
  std::printf("\n%.0f s\n", std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  return 0;
}
