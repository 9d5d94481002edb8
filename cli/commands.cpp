/*
 * Runs one vanto command line and turns its outcome into an exit status. RunVanto passes the words
 * to Dispatch, which answers help and version itself or finds the command in the table, has
 * ParseArguments sort the rest into operands and options, and calls the command's function. The
 * same table supplies the usage text, so a command is added in one place. The command functions
 * print results to `out`, problems and warnings to `err`, and report failures by throwing;
 * RunVanto alone turns exceptions into messages and statuses.
 */
#include "cli/commands.h"

#include <algorithm>
#include <charconv>
#include <ctime>
#include <exception>
#include <filesystem>
#include <functional>
#include <map>
#include <new>
#include <optional>

#include "cli/imagediff.h"
#include "cli/imageinfo.h"
#include "cli/pictures.h"
#include "cli/tiledexport.h"
#include "patch/crc32.h"
#include "patch/patchfile.h"
#include "rom/backups.h"
#include "rom/checksum.h"
#include "rom/imagefile.h"
#include "rom/layout.h"
#include "rom/save.h"
#include "rom/userfolders.h"
#include "rom/wording.h"
#include "ui/imageexport.h"
#include "ui/savingsettings.h"
#include "vanto/version.h"

namespace cli {

namespace {

// The usage text around the commands' list, which comes from the table.
constexpr const char* kUsageHead =
    "Usage: vanto COMMAND ARGUMENTS\n"
    "Reads and changes the overworld map and the change table of a ROM image,\n"
    "the way the two editors do.\n"
    "\n"
    "Commands:\n";
// The exit statuses promised here must stay in step with the code: 2 comes from a UsageError, 1
// from the other exceptions RunVanto catches, from Verify when it finds problems and from Checksum
// when the sums differ.
constexpr const char* kUsageTail =
    "\n"
    "Options:\n"
    "  --help      shows this text\n"
    "  --version   shows the version\n"
    "\n"
    "Files are replaced only with --overwrite, and never an input. Import and\n"
    "checksum --fix back the image up first, into $XDG_DATA_HOME/vanto/backups\n"
    "(default ~/.local/share/vanto/backups), keeping the newest 10 of each image,\n"
    "as the editors do (see man vanto to change it).\n"
    "\n"
    "Exit status: 0 done, 1 refused (nothing is written, the image is left as it\n"
    "was) or unsound (checksum: it does not match), 2 wrong usage.\n";
// Where a command's summary starts in the usage text; a longer synopsis
// stands on a line of its own.
constexpr std::size_t kSummaryColumn = 31;

bool Contains(const std::vector<std::string>& names, const std::string& name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

// The option at arguments[at] ("--name", "--name=value" or "--name value",
// which moves `at` past the value).
void TakeOption(const Command& command, const std::vector<std::string>& arguments, std::size_t& at,
                ParsedArguments& parsed) {
  // A reference into `arguments`, not into `at`, so the word stays the option itself after `at`
  // has moved on to its value.
  const std::string& word = arguments[at];
  // Single-dash words such as "-z" get here too and are refused: there are no short options after
  // a command's name.
  if (word.rfind("--", 0) != 0) throw UsageError("unknown option " + word + " for " + command.name);
  const std::size_t equals = word.find('=');
  // The name without its dashes: in "--zoom=3" the sign is at 6, so 4 characters from 2 on give
  // "zoom".
  const std::string name = word.substr(2, equals == std::string::npos ? std::string::npos : equals - 2);
  // A flag written with a value, such as "--json=1", fails this test and is then refused as
  // unknown, since flags are not among the value options.
  if (Contains(command.flagOptions, name) && equals == std::string::npos) {
    // A flag is stored with an empty value; the commands ask whether the name is present, not what
    // it holds.
    parsed.options[name] = "";
  } else if (!Contains(command.valueOptions, name)) {
    throw UsageError("unknown option " + word + " for " + command.name);
  } else if (equals != std::string::npos) {
    parsed.options[name] = word.substr(equals + 1);
  } else if (at + 1 < arguments.size()) {
    // The next word is taken as the value whatever it looks like, even with leading dashes. Moving
    // `at`, which is the caller's loop index, keeps that word from being read again as an operand.
    parsed.options[name] = arguments[++at];
  } else {
    throw UsageError(word + " needs a value");
  }
}

// Splits a command's name at its spaces: "patch create" gives "patch" and "create", a name without
// spaces gives itself. The count of words also tells ParseArguments where the operands and options
// begin.
std::vector<std::string> NameWords(const Command& command) {
  std::vector<std::string> words;
  std::string name = command.name;
  for (std::size_t space; (space = name.find(' ')) != std::string::npos; name.erase(0, space + 1)) {
    words.push_back(name.substr(0, space));
  }
  words.push_back(name);
  return words;
}

bool Names(const Command& command, const std::vector<std::string>& arguments) {
  const std::vector<std::string> name = NameWords(command);
  // The size test must come first: std::equal reads as many arguments as the name has words.
  return arguments.size() >= name.size() && std::equal(name.begin(), name.end(), arguments.begin());
}

// Sorts the words after the command's name into operands and options, which may be mixed: "render
// map IMAGE OUT.png --zoom 2" has three operands and zoom "2". Throws a UsageError for an option
// the command doesn't list or a wrong number of operands, so the command functions can index their
// operands without checking.
ParsedArguments ParseArguments(const Command& command, const std::vector<std::string>& arguments) {
  ParsedArguments parsed;
  bool optionsEnded = false;
  for (std::size_t i = NameWords(command).size(); i < arguments.size(); ++i) {
    const std::string& word = arguments[i];
    // A lone "-" and an empty word count as operands. After "--" every word does, which lets a
    // file name begin with a dash.
    if (optionsEnded || word.size() < 2 || word[0] != '-') {
      parsed.operands.push_back(word);
    } else if (word == "--") {
      optionsEnded = true;
    } else {
      // May advance `i` by one, past an option's separate value.
      TakeOption(command, arguments, i, parsed);
    }
  }
  if (parsed.operands.size() != command.operands) throw UsageError(std::string("usage: vanto ") + command.synopsis);
  return parsed;
}

ImageInfo InspectFile(const std::string& path) {
  const rom::Bytes image = rom::ReadImageFile(path);
  // The size is asked of the file system apart from the read; if that fails, the exception ends
  // the command in RunVanto like any other refusal.
  return InspectImage(image, static_cast<std::int64_t>(std::filesystem::file_size(path)));
}

// Succeeds even when the inspection found problems; Verify is the command whose exit status tells
// of them.
int Info(const ParsedArguments& parsed, std::ostream& out, std::ostream&) {
  const ImageInfo info = InspectFile(parsed.operands[0]);
  out << (parsed.options.count("json") ? InfoJson(info) : InfoText(info));
  return kExitSuccess;
}

int Verify(const ParsedArguments& parsed, std::ostream& out, std::ostream& err) {
  const std::string& path = parsed.operands[0];
  const ImageInfo info = InspectFile(path);
  // Each problem gets its own line on `err`, and `out` stays empty unless there is none, so a
  // script can go by either the status or the output.
  for (const std::string& problem : info.problems) err << "vanto: " << path << ": " << problem << "\n";
  if (!info.problems.empty()) return kExitRefused;
  out << path << ": both editors read everything\n";
  return kExitSuccess;
}

// The names are matched exactly, in lower case; anything else is wrong usage (status 2) rather
// than a refusal.
Picture PictureNamed(const std::string& name) {
  if (name == "map") return Picture::Map;
  if (name == "blocks") return Picture::Blocks;
  if (name == "sheet") return Picture::Sheet;
  throw UsageError("render takes map, blocks or sheet, not " + name);
}

int Render(const ParsedArguments& parsed, std::ostream&, std::ostream&) {
  // The picture's name and the options are checked before the image is read, so a mistyped command
  // is reported as such even if the file can't be read.
  const Picture picture = PictureNamed(parsed.operands[0]);
  const std::optional<int> palette = parsed.Number("palette", 0, 7);
  // Refused whenever the option is given, even with the sheet's default value: a map or blocks
  // picture would otherwise ignore it without a word.
  if (palette && picture != Picture::Sheet) throw UsageError("--palette is for the sheet only");
  const int zoom = parsed.Number("zoom", 1, 8).value_or(1);
  const rom::PixelCanvas canvas =
      RenderPicture(rom::ReadImageFile(parsed.operands[1]), picture, palette.value_or(kDefaultSheetPalette));
  ui::WritePng(canvas, parsed.operands[2], zoom);
  return kExitSuccess;
}

tmx::Encoding EncodingNamed(const ParsedArguments& parsed) {
  const auto found = parsed.options.find("encoding");
  // Without the option the layers are written as CSV, the same as with --encoding csv.
  if (found == parsed.options.end() || found->second == "csv") return tmx::Encoding::Csv;
  if (found->second == "base64") return tmx::Encoding::Base64;
  if (found->second == "zlib") return tmx::Encoding::Base64Zlib;
  if (found->second == "gzip") return tmx::Encoding::Base64Gzip;
  throw UsageError("--encoding takes csv, base64, zlib or gzip");
}

int Export(const ParsedArguments& parsed, std::ostream&, std::ostream&) {
  ExportToTiled(parsed.operands[0], parsed.operands[1], EncodingNamed(parsed), parsed.options.count("overwrite") > 0);
  return kExitSuccess;
}

// What vanto's saves do besides saving: back up and set the checksum as
// the user set it for the editors.
rom::SaveContext SavingContext() {
  rom::SaveContext context;
  ui::ApplySavingSettings(ui::ReadSavingSettings(), context);
  return context;
}

// Where the backup went, or why there is none: the save itself went ahead.
void ReportBackup(const rom::BackupOutcome& backup, std::ostream& out, std::ostream& err) {
  if (!backup.made.empty()) out << "the image as it was is backed up in " << backup.made << "\n";
  if (!backup.problem.empty()) err << "vanto: warning: " << backup.problem << "; saved without a backup\n";
}

int Import(const ParsedArguments& parsed, std::ostream& out, std::ostream& err) {
  const std::string& image = parsed.operands[0];
  rom::SaveContext context = SavingContext();
  // The import leaves the outcome of its backup in `context`, which is why the context is a
  // variable here and is read again below.
  const ImportResult result = ImportFromTiled(image, parsed.operands[1], context);
  // With no entry changed the backup isn't mentioned, as the image was not saved.
  if (result.changedEntries == 0) {
    out << "no entry of the " << TableName(result.table) << " changed; " << image << " is left as it was\n";
  } else {
    out << "saved the " << TableName(result.table) << " into " << image << ": " << result.changedEntries
        << " entries changed\n";
    ReportBackup(context.lastBackup, out, err);
  }
  return kExitSuccess;
}

// Reads the checksum, or with --fix sets it right through the save path.
int Checksum(const ParsedArguments& parsed, std::ostream& out, std::ostream& err) {
  const std::string& path = parsed.operands[0];
  if (parsed.options.count("fix") == 0) {
    // Read outside the try block, so a file that can't be read keeps its own message; just a
    // failure to read the checksum gets the wording below.
    const rom::Bytes image = rom::ReadImageFile(path);
    try {
      const rom::ImageChecksum checksum = rom::ReadChecksum(image);
      out << path << ": " << ChecksumText(checksum) << "\n";
      // A mismatch is not an error message but still gives status 1, the "unsound" of the usage
      // text.
      return checksum.Matches() ? kExitSuccess : kExitRefused;
    } catch (const rom::RomError& error) {
      // This call must not return: what follows the block is the path that saves.
      rom::Refusal("Cannot read the checksum of", path).RefuseBecause(error.what());
    }
  }
  rom::SaveContext context = SavingContext();
  context.fixChecksum = false;  // the fix is this save's change
  rom::ImageChecksum found;
  // The first function checks the image and notes its checksum, the second makes the change. The
  // note has to be taken there, before FixChecksum alters the bytes, because the report below
  // tells whether the image matched as it was found.
  const auto question = rom::SaveImageFile(
      path, context,
      [&](rom::ImageFileForSaving& file) -> std::optional<rom::SaveQuestion> {
        // Checked against the layouts of all the editors, not just one, since the checksum covers
        // the image as a whole. The check refuses by throwing; it returns nothing used here.
        for (const rom::ProgramLayout* layout : rom::AllLayouts()) rom::CheckSavableFile(file.Image(), *layout);
        found = rom::ReadChecksum(file.Image());
        return std::nullopt;
      },
      [](rom::Bytes& image) { return rom::FixChecksum(image); });
  // Nobody can answer a question on the command line, so one coming back from the save ends the
  // command as a refusal with the question's text.
  if (question) throw rom::RomError("Cannot save " + path + ": " + question->text);
  if (found.Matches()) {
    out << path << ": " << ChecksumText(found) << "; nothing to set, the image is left as it was\n";
    return kExitSuccess;
  }
  // The cast keeps the low 16 bits of the inverse: 0x1234 gives 0xEDCB. The message is put
  // together from the sum computed before the change, not read back from the file.
  const auto complement = static_cast<std::uint16_t>(~found.computed);
  out << path << ": set " << ChecksumText({found.computed, complement, found.computed}) << "\n";
  ReportBackup(context.lastBackup, out, err);
  return kExitSuccess;
}

// Takes milliseconds since 1970 and drops the fraction of a second: 86400000 gives "1970-01-02
// 00:00:00 UTC". The time is UTC whatever the user's time zone.
std::string TimeText(std::int64_t madeAt) {
  const std::time_t seconds = static_cast<std::time_t>(madeAt / 1000);
  std::tm fields{};
  ::gmtime_r(&seconds, &fields);
  // The text takes 23 characters and the closing null for a four-digit year.
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S UTC", &fields);
  return text;
}

int Backups(const ParsedArguments& parsed, std::ostream& out, std::ostream&) {
  const std::string& path = parsed.operands[0];
  // The backups are looked up by the resolved path, while the messages repeat the path as the user
  // typed it.
  const std::string image = rom::ResolvedImagePath(path);
  const std::string backupsFolder = rom::BackupsFolder();
  const std::string folder = rom::BackupFolderOf(backupsFolder, image);
  const std::vector<rom::Backup> backups = rom::ListBackups(backupsFolder, image);
  // Having no backups is an answer, not a failure, so the status is 0; the folder is named to show
  // where they were looked for.
  if (backups.empty()) {
    out << "no backups of " << path << " in " << folder << "\n";
    return kExitSuccess;
  }
  out << "backups of " << path << " in " << folder << ", newest first:\n";
  // Printed in the order ListBackups returns; the "newest first" above relies on it.
  for (const rom::Backup& backup : backups) {
    out << "  " << TimeText(backup.madeAt) << "  " << rom::ByteCount(backup.size) << "  " << backup.path << "\n";
  }
  return kExitSuccess;
}

int Diff(const ParsedArguments& parsed, std::ostream& out, std::ostream&) {
  const ImageDiff diff = DiffImageFiles(parsed.operands[0], parsed.operands[1]);
  const auto png = parsed.options.find("png");
  // The picture is written before the report is printed, so if it can't be written the command
  // fails without having printed a report.
  if (png != parsed.options.end()) ui::WritePng(ChangesPicture(diff), png->second);
  out << (parsed.options.count("json") ? DiffJson(diff) : DiffText(diff));
  // Status 0 whether or not the images differ, unlike the usual diff tool; scripts have to read
  // the report.
  return kExitSuccess;
}

int PatchCreate(const ParsedArguments& parsed, std::ostream& out, std::ostream&) {
  const std::string& patchPath = parsed.operands[2];
  // The ending chooses the format, so an unknown one is wrong usage and is caught before either
  // image is read.
  if (!patch::FormatOfName(patchPath)) throw UsageError("a patch's name ends in .bps or .ips, not as " + patchPath);
  const patch::MadePatch made = patch::MakePatchFile(parsed.operands[0], parsed.operands[1], patchPath,
                                                     parsed.options.count("overwrite") > 0, "vanto");
  // Both CRC32s are printed so that the user can tell which image the patch fits and what it
  // should give.
  out << "wrote " << patchPath << " (" << patch::FormatName(made.format) << ", "
      << rom::ByteCount(static_cast<std::int64_t>(made.size)) << "): it turns the image with CRC32 "
      << patch::Crc32Text(made.cleanCrc) << " into the one with CRC32 " << patch::Crc32Text(made.imageCrc) << "\n";
  return kExitSuccess;
}

int PatchApply(const ParsedArguments& parsed, std::ostream& out, std::ostream&) {
  const std::string& outPath = parsed.operands[2];
  // The patch comes first and the base second, the other way round from a copy command's habit of
  // naming the source first; swapping them would hand the image over as the patch.
  const patch::AppliedPatch applied =
      patch::ApplyPatchFile(parsed.operands[0], parsed.operands[1], outPath, parsed.options.count("overwrite") > 0);
  out << "wrote " << outPath << " (" << rom::ByteCount(static_cast<std::int64_t>(applied.size))
      << (applied.hasHeader ? ", with the base's copier header" : "") << "): the base with the "
      << patch::FormatName(applied.format) << " patch applied, CRC32 " << patch::Crc32Text(applied.resultCrc) << "\n";
  return kExitSuccess;
}

int Dispatch(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err) {
  if (arguments.empty()) throw UsageError("a command is missing");
  const std::string& first = arguments[0];
  // "--help" counts anywhere, so "import IMAGE FILE.tmx --help" shows the text and imports
  // nothing; "-h" and "--version" count just as the first word.
  if (first == "--help" || first == "-h" || Contains(arguments, "--help")) {
    out << UsageText();
    return kExitSuccess;
  }
  if (first == "--version") {
    out << "vanto " << vanto::kVersion << "\n";
    return kExitSuccess;
  }
  // The first command whose words all match wins. No name in the table begins with all the words
  // of another, so the order doesn't matter here; a plain "patch" placed before "patch create"
  // would take over both.
  for (const Command& command : Commands()) {
    if (Names(command, arguments)) return command.run(ParseArguments(command, arguments), out, err);
  }
  // Reached by "patch" alone or with an unknown second word, for which "unknown command patch"
  // would mislead.
  if (first == "patch") throw UsageError("patch takes create or apply");
  throw UsageError("unknown command " + first);
}

}  // namespace

// The table is built once, at the first call, and its order is the order of the usage text. In
// each row the number is the exact count of operands and must agree with the synopsis; then come
// the options that take a value and after them the flags. An option put in the wrong list would
// demand a value, or refuse one.
const std::vector<Command>& Commands() {
  static const std::vector<Command> commands{
      {"info",
       "info IMAGE [--json]",
       "header, size step, graphics and table pointers,\n"
       "table sizes, free space and any problem found",
       1,
       {},
       {"json"},
       Info},
      {"render",
       "render map|blocks|sheet IMAGE OUT.png [--zoom N] [--palette N]",
       "writes what the editors draw; the sheet takes\n"
       "a palette (0-7, default 7)",
       3,
       {"zoom", "palette"},
       {},
       Render},
      {"export",
       "export IMAGE FOLDER [--encoding csv|base64|zlib|gzip] [--overwrite]",
       "writes FOLDER/map.tmx and FOLDER/blocks.tmx with\n"
       "their tilesets, for Tiled; maps already there\n"
       "are replaced only with --overwrite",
       2,
       {"encoding"},
       {"overwrite"},
       Export},
      {"import", "import IMAGE FILE.tmx", "saves a map or blocks file from Tiled into IMAGE", 2, {}, {}, Import},
      {"verify", "verify IMAGE", "checks that both editors read everything", 1, {}, {}, Verify},
      {"checksum",
       "checksum IMAGE [--fix]",
       "the cartridge header's checksum and whether it\n"
       "matches; --fix sets it right",
       1,
       {},
       {"fix"},
       Checksum},
      {"backups", "backups IMAGE", "lists the backups of IMAGE, newest first", 1, {}, {}, Backups},
      {"diff",
       "diff CLEAN IMAGE [--json] [--png OUT.png]",
       "the map cells and block quadrants IMAGE changed,\n"
       "whether its graphics or palettes differ, and how\n"
       "many other bytes; --png draws IMAGE's map with\n"
       "every changed cell outlined",
       2,
       {"png"},
       {"json"},
       Diff},
      {"patch create",
       "patch create CLEAN IMAGE PATCH.bps|PATCH.ips [--overwrite]",
       "writes a patch that turns CLEAN into IMAGE, its\n"
       "format by its name; copier headers are left out",
       3,
       {},
       {"overwrite"},
       PatchCreate},
      {"patch apply",
       "patch apply PATCH BASE OUT [--overwrite]",
       "writes BASE with PATCH applied as OUT, keeping\n"
       "BASE's copier header; a BPS patch must have been\n"
       "made for BASE",
       3,
       {},
       {"overwrite"},
       PatchApply},
  };
  return commands;
}

std::string UsageText() {
  std::string text = kUsageHead;
  for (const Command& command : Commands()) {
    std::string line = std::string("  ") + command.synopsis;
    std::string summary = command.summary;
    // `end` is set in the body before the step reads it. The last line has no newline, so `end` is
    // npos there and the whole rest is erased; npos + 1 would be 0, erase nothing and loop for
    // ever. A summary must not be empty, or its synopsis would not be printed.
    for (std::size_t end; !summary.empty(); summary.erase(0, end == std::string::npos ? end : end + 1)) {
      // "  info IMAGE [--json]" is 21 wide and gets 10 spaces before its summary. At 31 or more
      // there is no room for a gap, and the subtraction below would wrap round past 31, so the
      // synopsis goes out on its own first.
      if (line.size() >= kSummaryColumn) {
        text += line + "\n";
        line.clear();
      }
      end = summary.find('\n');
      text += line + std::string(kSummaryColumn - line.size(), ' ') + summary.substr(0, end) + "\n";
      // Emptied so that the summary's further lines are indented by the full 31 spaces.
      line.clear();
    }
  }
  return text + kUsageTail;
}

// The handlers are tried in order, so the particular ones must stand before std::exception, which
// would otherwise take running out of memory too. What a command has printed before it throws
// stays printed.
int RunVanto(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err) {
  try {
    return Dispatch(arguments, out, err);
  } catch (const UsageError& error) {
    err << "vanto: " << error.what() << "\nTry 'vanto --help'.\n";
    return kExitUsage;
  } catch (const std::bad_alloc&) {
    // The command's name may be missing: the words can be empty when memory runs out.
    err << "vanto: there is not enough memory to finish the command \"" << (arguments.empty() ? "" : arguments[0])
        << "\"\n";
    return kExitRefused;
  } catch (const std::exception& error) {
    err << "vanto: " << error.what() << "\n";
    return kExitRefused;
  }
}

}  // namespace cli
