// decode's input resampler alone, at each input rate decode is timed at: the best of five
// runs over a minute of noise (one second of it, over and over, so that the input comes
// from the cache as decode's freshly read blocks do), fed in decode's blocks, in times
// real time on one core (of processor time, so that a busy machine's other work does not
// count).
// usage: resampler_bench [RATE...]
#include <algorithm>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "cli/input_resampler.h"

int main(int argc, char** argv) {
  std::vector<int> rates = {8000, 11025, 12000, 16000, 22050, 24000,
                            44100, 96000, 192000, 288000, 384000};
  if (argc > 1) rates.assign(argc - 1, 0);
  for (int i = 1; i < argc; ++i) rates[static_cast<std::size_t>(i - 1)] = std::atoi(argv[i]);
  constexpr double Seconds = 60.0;
  constexpr std::size_t Block = 16384;  // decode's block of input samples
  std::printf("| input rate | resampler alone, one core | delay |\n|---|---|---|\n");
  for (const int rate : rates) {
    std::vector<float> x(static_cast<std::size_t>(rate));
    std::mt19937 gen(1);
    std::normal_distribution<float> noise(0.0f, 0.1f);
    for (float& v : x) v = noise(gen);
    double best = 1e9, delay = 0.0;
    std::size_t out = 0;
    for (int run = 0; run < 5; ++run) {
      InputResampler r{};
      std::string problem;
      if (!InitInputResampler(r, rate, problem)) {
        std::fprintf(stderr, "%d: %s\n", rate, problem.c_str());
        return 1;
      }
      out = 0;
      const std::clock_t start = std::clock();
      for (int second = 0; second < Seconds; ++second) {
        for (std::size_t i = 0; i < x.size(); i += Block) {
          const auto n = static_cast<std::int32_t>(std::min(Block, x.size() - i));
          out += ResampleInput(r, x.data() + i, n).size();
        }
      }
      const double took = static_cast<double>(std::clock() - start) / CLOCKS_PER_SEC;
      best = std::min(best, took);
      delay = r.DelayS;
      FreeInputResampler(r);
    }
    std::printf("| %d Hz | %.0f x (%.3f ms per second, %zu samples out) | %.3f ms |\n", rate,
                Seconds / best, best / Seconds * 1e3, out, delay * 1e3);
  }
  return 0;
}
