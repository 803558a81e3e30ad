// What one invocation of kovra-dsc-cli asks for, read from its arguments. Details are set
// as text exactly as an operator types them into the dialog, with the dialog's limits.
#pragma once

#include <string>

#include "encoding/call_catalogue.h"
#include "encoding/message_details.h"

enum class CliCommand { Symbols, Sequence, Bits, Render, Tone, Dotting, Play };
enum class CliSignal { Call, Tone, Dotting };  // what play or a render sends
enum class SampleFormat { FromPath, Wav, Raw };

struct CliRequest {
  CliCommand Command = CliCommand::Symbols;
  CliSignal Signal = CliSignal::Call;
  CallType Call = CallType::None;
  MessageDetails Details{};  // the built-in defaults, then the options
  bool HasUtc = false;
  int UtcHour = 0;
  int UtcMinute = 0;
  double Amplitude = 0.7;
  double ToneHz = 0.0;
  double Seconds = 4.0;
  int Level = -1;  // -1: leave the output level alone
  std::string OutputPath;
  bool HasOutput = false;
  SampleFormat Format = SampleFormat::FromPath;
  bool Help = false;
};

// Reads the arguments after the program name. Gives true and fills `request`, or false
// with a one-line `error` naming the option or field and what is wrong (exit status 2).
// A "--help" anywhere sets Help and stops reading.
bool ParseCliRequest(int argc, const char* const* argv, CliRequest& request, std::string& error);

// The help text of a subcommand, or of the program for an empty name.
const char* CliHelpText(const std::string& subcommand);
