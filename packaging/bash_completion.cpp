// The completion script: a bash function whose word lists and case labels are written
// out from the rows, around a fixed part that finds the subcommand, play's signal word and
// the positional arguments already typed.
#include "packaging/bash_completion.h"

#include <algorithm>
#include <string_view>
#include <vector>

#include "cli/cli_options.h"
#include "encoding/call_catalogue.h"
#include "encoding/message_details.h"

namespace {

std::string Join(const std::string& list, std::string_view word) {
  return list.empty() ? std::string(word) : list + " " + std::string(word);
}

std::string Subcommands() {
  std::string names;
  for (const CliSubcommand& sub : CliSubcommands) names = Join(names, sub.Name);
  return names;
}

std::string CallNames() {
  std::string names;
  for (const CallCatalogueRow& row : CallCatalogue) names = Join(names, row.Enumerator);
  return names;
}

// The options that take a value, blank-delimited on both ends for a match by " NAME ".
std::string ValueOptions() {
  std::string names = " ";
  for (const CliOption& option : CliOptions) {
    if (option.Value != nullptr) names += std::string(option.Name) + " ";
  }
  return names;
}

// `text` as one word for bash, in single quotes.
std::string ShellQuoted(std::string_view text) {
  std::string quoted = "'";
  for (const char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

// The captions of the natures of distress. They hold blanks and commas: typed after a
// quote, a caption is offered as it is and readline closes the quote; else it is offered
// with them escaped, as one word. What is typed is matched with its quote or escapes taken
// off.
std::string NatureCompletion() {
  std::string natures;
  for (const NatureOfDistressEntry& nature : NatureOfDistress) {
    natures = Join(natures, ShellQuoted(nature.Caption));
  }
  return "local natures=(" + natures +
         ") nature typed=$cur\n"
         "      case $typed in\n"
         "        [\\\"\\']*) typed=${typed:1} ;;\n"
         "        *) typed=${typed//\\\\/} ;;\n"
         "      esac\n"
         "      for nature in \"${natures[@]}\"; do\n"
         "        [[ $nature == \"$typed\"* ]] || continue\n"
         "        [[ $cur == [\\\"\\']* ]] || printf -v nature %q \"$nature\"\n"
         "        COMPREPLY+=(\"$nature\")\n"
         "      done";
}

// Files, and - for standard input or output.
constexpr const char* FileCompletion =
    "compopt -o filenames 2>/dev/null\n"
    "      mapfile -t COMPREPLY < <(compgen -f -- \"$cur\")\n"
    "      [[ -z $cur ]] && COMPREPLY+=(-)";

// What completes the value after `option`: its words, the captions, files, or the outputs
// or inputs; "" for a value of the user's own.
std::string ValueCompletion(const CliOption& option) {
  const std::string_view value = option.Value;
  std::string body;
  const std::string_view name = option.Name;
  if (name == "--device" || name == "--input" || name == "--output") {
    const bool input = name == "--input" ||
                       (name == "--device" && (option.Commands & Bit(CliCommand::Listen)) != 0);
    const std::string kind = input ? "input" : "output";
    body =
        "mapfile -t COMPREPLY < <(compgen -W \"$(\"${COMP_WORDS[0]}\" devices 2>/dev/null |\n"
        "        while IFS=$'\\t' read -r kind name _; do\n"
        "          [[ $kind == " + kind + " ]] && printf '%s\\n' \"$name\"\n"
        "        done)\" -- \"$cur\")";
  } else if ((option.Detail & ReadsNature) != 0) {
    body = NatureCompletion();
  } else if (value == "PATH") {
    body = FileCompletion;
  } else if (value.find('|') != std::string_view::npos) {
    // The words of "a|b|c"; one in capitals ("SECONDS|off") is a value of the user's own.
    std::string words;
    for (std::size_t start = 0; start <= value.size();) {
      const std::size_t bar = std::min(value.find('|', start), value.size());
      const std::string_view word = value.substr(start, bar - start);
      start = bar + 1;
      if (word.find_first_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ") != std::string_view::npos) continue;
      if (!words.empty()) words += ' ';
      words += word;
    }
    body = "mapfile -t COMPREPLY < <(compgen -W \"" + words + "\" -- \"$cur\")";
  }
  return body;
}

// The subcommands that take `option`, as a case pattern: "render|tone|dotting|play".
std::string TakersPattern(const CliOption& option) {
  std::string pattern;
  for (const CliSubcommand& sub : CliSubcommands) {
    if ((option.Commands & Bit(sub.Command)) == 0) continue;
    if (!pattern.empty()) pattern += '|';
    pattern += sub.Name;
  }
  return pattern;
}

// The cases of the value after an option: one per option with something to offer, then
// one for all the others, which offers nothing. Where subcommands take options of one name
// with rows of their own, that case asks which subcommand it is.
std::string ValueCases() {
  std::string cases;
  std::string others;
  for (const CliOption& option : CliOptions) {
    if (option.Value == nullptr || FindOption(option.Name) != &option) continue;
    std::vector<const CliOption*> rows;
    for (const CliOption& other : CliOptions) {
      if (std::string_view(other.Name) == option.Name) rows.push_back(&other);
    }
    if (rows.size() > 1) {
      cases += "    " + std::string(option.Name) + ")\n      case $sub in\n";
      for (const CliOption* row : rows) {
        const std::string completion = ValueCompletion(*row);
        cases += "        " + TakersPattern(*row) + ")\n      " +
                 (completion.empty() ? ":" : completion) + " ;;\n";
      }
      cases += "      esac\n      return ;;\n";
      continue;
    }
    const std::string completion = ValueCompletion(option);
    if (completion.empty()) {
      if (!others.empty()) others += '|';
      others += option.Name;
    } else {
      cases += "    " + std::string(option.Name) + ")\n      " + completion + "\n      return ;;\n";
    }
  }
  if (!others.empty()) cases += "    " + others + ")\n      return ;;\n";
  return cases;
}

// The case of the options of `sub` making `signal` (nullptr: it makes none): "play:tone)"
// for a subcommand told its signal by a word, "render:*)" for the others.
std::string OptionsCase(const CliSubcommand& sub, const CliSignalInfo* signal) {
  std::string names;
  for (const CliOption& option : CliOptions) {
    if (signal != nullptr && OptionApplies(option, sub.Command, signal->Signal)) {
      names = Join(names, option.Name);
    }
  }
  std::string label = std::string(sub.Name) + ":*";
  if (signal != nullptr && ChoosesSignalByWord(sub)) {
    label = std::string(sub.Name) + ":" + (signal->PlayWord ? signal->PlayWord : "call");
  }
  return "      " + label + ") options=\"" + Join(names, "--help") + "\" ;;\n";
}

}  // namespace

std::string CliBashCompletion() {
  std::string script =
      "# bash completion for kovra-dsc-cli, made from the program's own tables when it was\n"
      "# built: subcommands, call names, each subcommand's options and their words.\n"
      "\n"
      "_kovra_dsc_cli() {\n"
      "  local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD-1]}\n"
      "  # bash splits --option=value at the '='.\n"
      "  if [[ $cur == = ]]; then\n"
      "    cur=\n"
      "  elif [[ $prev == = ]] && (( COMP_CWORD > 2 )); then\n"
      "    prev=${COMP_WORDS[COMP_CWORD-2]}\n"
      "  fi\n"
      "  COMPREPLY=()\n"
      "  if (( COMP_CWORD == 1 )); then\n"
      "    mapfile -t COMPREPLY < <(compgen -W \"" +
      Subcommands() +
      " --help --version\" -- \"$cur\")\n"
      "    return\n"
      "  fi\n"
      "  local sub=${COMP_WORDS[1]}\n"
      "  case $sub in\n"
      "    --help|-h|help)\n"
      "      (( COMP_CWORD == 2 )) && mapfile -t COMPREPLY < <(compgen -W \"" +
      Subcommands() +
      "\" -- \"$cur\")\n"
      "      return ;;\n"
      "  esac\n"
      "\n"
      "  case $prev in\n";
  script += ValueCases();
  script +=
      "  esac\n"
      "\n"
      "  # The arguments typed so far that are neither options nor their values.\n"
      "  local takes_value=\"" +
      ValueOptions() +
      "\" positional=() word i\n"
      "  for (( i = 2; i < COMP_CWORD; i++ )); do\n"
      "    word=${COMP_WORDS[i]}\n"
      "    if [[ $takes_value == *\" $word \"* ]]; then\n"
      "      [[ ${COMP_WORDS[i+1]} == = ]] && (( i++ ))\n"
      "      (( i++ ))\n"
      "    elif [[ $word != -* && $word != = ]]; then\n"
      "      positional+=(\"$word\")\n"
      "    fi\n"
      "  done\n"
      "  local signal=call\n";
  for (const CliSubcommand& sub : CliSubcommands) {
    if (!ChoosesSignalByWord(sub)) continue;
    for (const CliSignalInfo& signal : CliSignals) {
      if (signal.PlayWord == nullptr || (sub.Signals & Bit(signal.Signal)) == 0) continue;
      script += "  [[ $sub == " + std::string(sub.Name) + " && ${positional[0]} == " +
                signal.PlayWord + " ]] && signal=" + signal.PlayWord + "\n";
    }
  }
  script +=
      "\n"
      "  if [[ $cur == -* ]]; then\n"
      "    local options=\n"
      "    case $sub:$signal in\n";
  for (const CliSubcommand& sub : CliSubcommands) {
    if (sub.Signals == 0) script += OptionsCase(sub, nullptr);
    for (const CliSignalInfo& signal : CliSignals) {
      if ((sub.Signals & Bit(signal.Signal)) != 0) script += OptionsCase(sub, &signal);
    }
  }
  script +=
      "    esac\n"
      "    mapfile -t COMPREPLY < <(compgen -W \"$options\" -- \"$cur\")\n"
      "    return\n"
      "  fi\n"
      "\n"
      "  # The first positional argument: the call, for play the word of a test signal, or\n"
      "  # the file decode reads.\n"
      "  (( ${#positional[@]} == 0 )) || return\n"
      "  local calls=\"" +
      CallNames() +
      "\" words=\n"
      "  case $sub in\n";
  for (const CliSubcommand& sub : CliSubcommands) {
    std::string words;
    for (const CliSignalInfo& signal : CliSignals) {
      if ((sub.Signals & Bit(signal.Signal)) == 0) continue;
      if (signal.Signal == CliSignal::Call) {
        words = Join(words, "$calls");
      } else if (ChoosesSignalByWord(sub)) {
        words = Join(words, signal.PlayWord);
      }
    }
    if (!words.empty()) script += "    " + std::string(sub.Name) + ") words=\"" + words + "\" ;;\n";
    if ((sub.Signals & Bit(CliSignal::Recording)) != 0) {
      script +=
          "    " + std::string(sub.Name) + ")\n      " + FileCompletion + "\n      return ;;\n";
    }
  }
  script +=
      "  esac\n"
      "  mapfile -t COMPREPLY < <(compgen -W \"$words\" -- \"$cur\")\n"
      "}\n"
      "\n"
      "complete -F _kovra_dsc_cli kovra-dsc-cli\n";
  return script;
}
