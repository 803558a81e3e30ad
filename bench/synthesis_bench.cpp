// How close the signal generation comes to its floor: bit-exact samples need one
// double-precision sine per sample, so every figure is given as a ratio to a bare loop of
// as many sine calls, of the platform's std::sin and of the program's own Sine, which the
// samples take. Goal: ModulateFsk within 1.3 times that loop.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "encoding/bit_stream.h"
#include "encoding/prepared_call.h"
#include "synthesis/fsk_modulator.h"
#include "synthesis/sine.h"
#include "synthesis/test_signals.h"

namespace {

// The buffer every benchmark renders into, as the session's is: static, never on the stack.
SampleBuffer samples{};

// The distress alert from the defaults: 540 bits.
BitStream CallBits() {
  MessageDetails d{};
  ResetMessageDetails(d);
  return PrepareCall(CallType::AlertDistressRt, d, UtcTime{12, 34, 0}).Bits;
}

BitStream DotBits() {
  BitStream stream{};
  for (int j = 0; j < DottingBits; ++j) stream.Bits[j] = static_cast<std::uint8_t>(j % 2);
  stream.Count = DottingBits;
  return stream;
}

void Render(benchmark::State& state, const BitStream& stream) {
  for (auto _ : state) {
    benchmark::DoNotOptimize(RenderBitStream(stream, DefaultAmplitude, samples));
    benchmark::ClobberMemory();
  }
}

void BM_ModulateFsk_Call540(benchmark::State& state) { Render(state, CallBits()); }
void BM_ModulateFsk_Dotting1024(benchmark::State& state) { Render(state, DotBits()); }

void BM_GenerateTone_4s(benchmark::State& state) {
  for (auto _ : state) {
    benchmark::DoNotOptimize(GenerateTone(VhfModem.OneToneHz(), ToneDurationS, SampleRateHz,
                                          FullScale * DefaultAmplitude, samples.Samples,
                                          SampleBufferCapacity));
    benchmark::ClobberMemory();
  }
}

// The floor: n sines of a phase that advances and wraps like the modulator's.
void BM_BareSin(benchmark::State& state) {
  const auto n = static_cast<int>(state.range(0));
  for (auto _ : state) {
    double phase = 0.0, sum = 0.0;
    for (int i = 0; i < n; ++i) {
      phase += 0.17;
      if (phase > TwoPi) phase -= TwoPi;
      sum += std::sin(phase);
    }
    benchmark::DoNotOptimize(sum);
  }
}

// The same loop on the program's own sine (synthesis/sine.h), which every sample now takes.
void BM_BareSine(benchmark::State& state) {
  const auto n = static_cast<int>(state.range(0));
  for (auto _ : state) {
    double phase = 0.0, sum = 0.0;
    for (int i = 0; i < n; ++i) {
      phase += 0.17;
      if (phase > TwoPi) phase -= TwoPi;
      sum += Sine(phase);
    }
    benchmark::DoNotOptimize(sum);
  }
}

BENCHMARK(BM_ModulateFsk_Call540);
BENCHMARK(BM_ModulateFsk_Dotting1024);
BENCHMARK(BM_GenerateTone_4s);
BENCHMARK(BM_BareSin)->Arg(21600)->Arg(40960)->Arg(192000);
BENCHMARK(BM_BareSine)->Arg(21600)->Arg(40960)->Arg(192000);

// Collects the times so that the ratios can be printed after the usual table.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) times_[run.benchmark_name()] = run.GetAdjustedRealTime();
    ConsoleReporter::ReportRuns(runs);
  }
  void PrintRatios() const {
    const struct {
      const char* name;
      const char* libmFloor;  // as many of the platform's std::sin
      const char* sineFloor;  // as many of the program's Sine
    } rows[] = {{"BM_ModulateFsk_Call540", "BM_BareSin/21600", "BM_BareSine/21600"},
                {"BM_ModulateFsk_Dotting1024", "BM_BareSin/40960", "BM_BareSine/40960"},
                {"BM_GenerateTone_4s", "BM_BareSin/192000", "BM_BareSine/192000"}};
    const auto time = [&](const char* name) {
      const auto found = times_.find(name);
      return found == times_.end() ? 0.0 : found->second;
    };
    std::printf("\nratio to a bare loop of as many sine calls (goal for ModulateFsk: <= 1.3)\n");
    std::printf("  %-28s %10s %10s\n", "", "std::sin", "Sine");
    for (const auto& r : rows) {
      const double a = time(r.name), libm = time(r.libmFloor), own = time(r.sineFloor);
      if (a == 0.0 || libm == 0.0 || own == 0.0) continue;
      std::printf("  %-28s %10.3f %10.3f\n", r.name, a / libm, a / own);
    }
    const double libm = time("BM_BareSin/192000"), own = time("BM_BareSine/192000");
    if (libm != 0.0 && own != 0.0) std::printf("  Sine against std::sin       %10.3f\n", own / libm);
  }
 private:
  std::map<std::string, double> times_;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.PrintRatios();
  benchmark::Shutdown();
  return 0;
}
