/*
 * Sorts the command line into a normal run, a request for help or the version, or a usage error,
 * and turns the last three into printed text and an exit status. Both public functions go through
 * Parse and then Answer. AnswerWithoutWindow works on the raw arguments and holds usage errors
 * back; ReadEditorArguments works on a given list and reports them. No exit status means that the
 * program should go on and start.
 */
#include "ui/commandline.h"

#include <cstdio>

#include "vanto/version.h"

namespace ui {

namespace {

enum class Request { Run, Help, Version, Misuse };

struct Parsed {
  Request request = Request::Run;
  QString imagePath;
  QString problem;
};

Parsed Parse(const QStringList& arguments) {
  Parsed parsed;
  bool optionsEnded = false;
  for (qsizetype i = 1; i < arguments.size(); ++i) {
    const QString& word = arguments.at(i);
    if (!optionsEnded && word == QLatin1String("--")) {
      optionsEnded = true;
    } else if (!optionsEnded && (word == QLatin1String("--help") || word == QLatin1String("-h"))) {
      return {Request::Help, {}, {}};
    } else if (!optionsEnded && (word == QLatin1String("--version") || word == QLatin1String("-v"))) {
      return {Request::Version, {}, {}};
    } else if (!optionsEnded && word.startsWith(QLatin1Char('-')) && word.size() > 1) {
      // The loop goes on after a usage error, so a later --help still wins, and a later unknown
      // option replaces this message. A lone "-" does not come here; it counts as an image name.
      parsed = {Request::Misuse, {}, QStringLiteral("unknown option %1").arg(word)};
    } else if (parsed.request == Request::Run && parsed.imagePath.isEmpty()) {
      parsed.imagePath = word;
    } else if (parsed.request == Request::Run) {
      parsed = {Request::Misuse, {}, QStringLiteral("one image at most")};
    }
  }
  return parsed;
}

void PrintHelp(const EditorProgram& program) {
  std::printf(
      "Usage: %s [IMAGE]\n"
      "%s: %s.\n"
      "Opens IMAGE (a ROM image, .smc) at start when one is given.\n"
      "\n"
      "Options:\n"
      "  -h, --help     shows this text\n"
      "  -v, --version  shows the version\n"
      "  --             ends the options (for an image whose name starts with -)\n"
      "Qt's own options, such as -platform or -style, are taken too.\n",
      program.command, program.title, program.purpose);
}

// What needs no window: help, the version, or a usage error.
std::optional<int> Answer(const Parsed& parsed, const EditorProgram& program) {
  switch (parsed.request) {
    case Request::Help: PrintHelp(program); return 0;
    case Request::Version: std::printf("%s %s\n", program.command, vanto::kVersion); return 0;
    case Request::Misuse:
      std::fprintf(stderr, "%s: %s\nTry '%s --help'.\n", program.command, parsed.problem.toLocal8Bit().constData(),
                   program.command);
      return 2;
    case Request::Run: break;
  }
  return std::nullopt;
}

}  // namespace

std::optional<int> AnswerWithoutWindow(int argc, char** argv, const EditorProgram& program) {
  QStringList arguments;
  for (int i = 0; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
  const Parsed parsed = Parse(arguments);
  // Reporting the error here would reject options that the application object has yet to take out;
  // ReadEditorArguments parses what is left.
  if (parsed.request == Request::Misuse) return std::nullopt;  // may be an option of Qt's
  return Answer(parsed, program);
}

EditorStart ReadEditorArguments(const QStringList& arguments, const EditorProgram& program) {
  const Parsed parsed = Parse(arguments);
  // Parse keeps a path only for a normal run, so it is empty whenever an exit status is set.
  return {Answer(parsed, program), parsed.imagePath};
}

}  // namespace ui
