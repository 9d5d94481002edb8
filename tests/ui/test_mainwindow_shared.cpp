// What both main windows do alike, because it is the main window they share:
// before a load nothing acts; a refused load, a cancelled dialog and a failed
// save change nothing, in the files or in the window; a save into a full
// image grows it one step and loads back as saved; a pick-up fills the
// picker and what is placed then has no priority; a later load shows the
// new image and redraws the picker once. Each test runs over both windows.
//
// A behaviour that holds for both windows goes here as a TYPED_TEST of
// MainWindowTest; what differs between the windows comes from the kinds
// below (MapWindowKind, BlockWindowKind), and a new difference is a new
// member of both. What one window alone does stays in its own file.
#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QSignalSpy>
#include <QStringList>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "blockworks/blockwindow.h"
#include "editor/gridview.h"
#include "mapworks/mapwindow.h"
#include "picker/tilepicker.h"
#include "rom/bytes.h"
#include "rom/canvas.h"
#include "rom/entrytable.h"
#include "rom/freespace.h"
#include "rom/layout.h"
#include "rom/pointerfields.h"
#include "rom/tilemaprle.h"
#include "testsupport/imagebuilder.h"
#include "testsupport/scopedlimits.h"
#include "windowtest.h"

namespace {

// What the shared tests need to know of a window besides its type: its
// title before a load, the view that shows its table, a pixel of that view
// inside a cell to edit, the tables it edits and the planes of a test image
// that hold them.
struct WindowFacts {
  const char* title;
  const char* view;
  QPoint cellToEdit;
  const rom::ProgramLayout& (*layout)();
  rom::Bytes testsupport::ImagePlan::*low;
  rom::Bytes testsupport::ImagePlan::*high;
};

template <typename W, const WindowFacts& facts>
struct WindowKind {
  using Window = W;
  static constexpr const char* kTitle = facts.title;
  static constexpr const char* kView = facts.view;
  static constexpr QPoint kCellToEdit = facts.cellToEdit;
  static const rom::ProgramLayout& Layout() { return facts.layout(); }
  static constexpr rom::Bytes testsupport::ImagePlan::*kLow = facts.low;
  static constexpr rom::Bytes testsupport::ImagePlan::*kHigh = facts.high;
};

using testsupport::ImagePlan;
// clang-format off
constexpr WindowFacts kMapWindow{"Vanto Overworld Editor", "mapView", {100, 300},
                                 &rom::MapLayout, &ImagePlan::mapLow, &ImagePlan::mapHigh};
constexpr WindowFacts kBlockWindow{"Vanto Overworld Change Editor Part 2", "blockView", {8, 0},
                                   &rom::BlockLayout, &ImagePlan::blockLow, &ImagePlan::blockHigh};
// clang-format on
using MapWindowKind = WindowKind<mapworks::MapWindow, kMapWindow>;
using BlockWindowKind = WindowKind<blockworks::BlockWindow, kBlockWindow>;

// The window's table in an image built from `plan`.
template <typename Kind>
rom::EntryTable TableIn(const testsupport::ImagePlan& plan) {
  return {plan.*Kind::kLow, plan.*Kind::kHigh};
}

template <typename Kind>
void SetEntry(testsupport::ImagePlan& plan, std::size_t position, std::uint16_t word) {
  (plan.*Kind::kLow)[position] = static_cast<std::uint8_t>(word & 0xFF);
  (plan.*Kind::kHigh)[position] = static_cast<std::uint8_t>(word >> 8);
}

// Everything of a window that a refused load or a failed save must leave
// as it was.
struct WindowState {
  rom::EntryTable table;
  std::vector<std::uint32_t> view;
  std::vector<std::uint32_t> sheet;
  QString imagePath;
  bool modified = false;
  QString title;
  QString undoText;
};

// Names the first part of the window that changed.
::testing::AssertionResult Unchanged(const WindowState& before, const WindowState& now) {
  const auto changed = [](const char* what) { return ::testing::AssertionFailure() << what << " changed"; };
  if (!(now.table == before.table)) return changed("the table");
  if (now.view != before.view) return changed("the view");
  if (now.sheet != before.sheet) return changed("the picker's sheet");
  if (now.imagePath != before.imagePath) return changed("the image saved into");
  if (now.modified != before.modified) return changed("the unsaved mark");
  if (now.title != before.title) return changed("the title");
  if (now.undoText != before.undoText) return changed("what Undo takes back");
  return ::testing::AssertionSuccess();
}

// The bytes of a file; nothing for a folder or a path that is not there.
// Of a file far larger than an image, its first megabyte and its size
// stand for it.
rom::Bytes BytesOrStandIn(const QString& path) {
  QFile file(path);
  if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly)) return {};
  if (file.size() > rom::kLargestImage) {
    const QByteArray start = file.read(1 << 20);
    const QByteArray size = QByteArray::number(file.size());
    rom::Bytes stand(start.begin(), start.end());
    stand.insert(stand.end(), size.begin(), size.end());
    return stand;
  }
  const QByteArray bytes = file.readAll();
  return rom::Bytes(bytes.begin(), bytes.end());
}

// A window of the kind with its own dialogs and scratch folder.
template <typename Kind>
class Editing {
 public:
  Editing() { dialogs.InstallIn(window); }

  editor::GridView* view() const { return windowtest::Drive(window).gridView(Kind::kView); }
  QAction* action(const char* name) const { return windowtest::Drive(window).action(name); }

  // Loads `image`, written as `name`; gives its path.
  QString Load(const rom::Bytes& image, const QString& name = QStringLiteral("game.smc")) {
    const QString path = folder.Write(name, image);
    EXPECT_TRUE(window.loadRomFile(path));
    EXPECT_TRUE(dialogs.errors.isEmpty()) << dialogs.errors.join('\n').toStdString();
    return path;
  }

  // Places tile 40 with a click on the cell to edit.
  void Edit() {
    window.picker()->selectedTile = 40;
    windowtest::Click(view(), Qt::LeftButton, Kind::kCellToEdit);
  }

  WindowState State() {
    return {window.document().table(),
            windowtest::AllPixels(view()->canvas()),
            windowtest::AllPixels(window.picker()->sheetCanvas),
            window.imagePath(),
            window.isWindowModified(),
            window.windowTitle(),
            action("undoAction")->text()};
  }

  windowtest::ImageFolder folder;
  testsupport::FakeDialogs dialogs;
  typename Kind::Window window;
};

template <typename Kind>
class MainWindowTest : public ::testing::Test, public Editing<Kind> {};

using WindowKinds = ::testing::Types<MapWindowKind, BlockWindowKind>;

class KindName {
 public:
  template <typename Kind>
  static std::string GetName(int) {
    return std::is_same_v<Kind, MapWindowKind> ? "MapWindow" : "BlockWindow";
  }
};

TYPED_TEST_SUITE(MainWindowTest, WindowKinds, KindName);

// ---- Before a load --------------------------------------------------------------

// Clicks with any button, and a cancelled open dialog, change nothing: the
// view stays black, the table empty, the picker hidden and as it was.
TYPED_TEST(MainWindowTest, NothingActsBeforeALoad) {
  EXPECT_EQ(this->window.windowTitle(), TypeParam::kTitle);
  picker::TilePicker* picker = this->window.picker();
  EXPECT_EQ(picker->selectedTile, 117);
  const std::vector<std::uint32_t> preview = windowtest::AllPixels(picker->previewCanvas);

  this->action("loadRomAction")->trigger();
  EXPECT_EQ(this->dialogs.loadQuestions, 1);
  for (const Qt::MouseButton button : {Qt::LeftButton, Qt::RightButton, Qt::MiddleButton}) {
    windowtest::Click(this->view(), button, {0, 0});
    windowtest::Click(this->view(), button, TypeParam::kCellToEdit);
  }
  EXPECT_FALSE(this->window.romLoaded());
  EXPECT_TRUE(this->dialogs.errors.isEmpty());
  EXPECT_TRUE(this->window.document().table() == rom::EntryTable(TypeParam::Layout().tables.front().entries));
  const std::vector<std::uint32_t> view = windowtest::AllPixels(this->view()->canvas());
  EXPECT_TRUE(std::all_of(view.begin(), view.end(), [](std::uint32_t pixel) { return pixel == 0; }));
  EXPECT_FALSE(picker->isVisible());
  EXPECT_EQ(picker->selectedTile, 117);
  EXPECT_FALSE(picker->flipXBox->isChecked());
  EXPECT_FALSE(picker->flipYBox->isChecked());
  EXPECT_EQ(picker->paletteEdit->text(), "7");
  EXPECT_EQ(windowtest::AllPixels(picker->previewCanvas), preview);
}

// ---- Refused loads --------------------------------------------------------------

struct RefusedImage {
  std::string what;
  QString path;
  QString message;  // a part of the one error shown
};

// Images the window must refuse: too short, each of its tables pointed
// outside the image, its last table running past the image's end, and a
// file that is not there.
template <typename Kind>
std::vector<RefusedImage> RefusedImages(const windowtest::ImageFolder& folder) {
  const rom::Bytes& good = testsupport::SampleImage();
  std::vector<RefusedImage> refused = {{"too short", folder.Write("short.smc", rom::Bytes(1000, 1)), "too short"}};
  for (const rom::TableLayout& table : Kind::Layout().tables) {
    rom::Bytes pointedOutside = good;
    pointedOutside[static_cast<std::size_t>(table.pointer.bankAt)] = 0x7F;
    refused.push_back({std::string(table.name) + " outside the image",
                       folder.Write(QString::fromLatin1(table.name) + ".smc", pointedOutside), "outside the image"});
  }
  rom::Bytes cut = good;
  cut.resize(static_cast<std::size_t>(rom::ReadPointer(cut, Kind::Layout().tables.back().pointer, "last")) + 100);
  refused.push_back({"the last table runs past the end", folder.Write("cut.smc", cut), "runs past the end"});
  const QString missing = folder.Path("missing.smc");
  refused.push_back({"no file", missing, "Cannot open " + missing + ": No such file or directory"});
  return refused;
}

// As the first load and after one (with an edit Undo can take back), a
// refused image shows one error and changes nothing in the window.
TYPED_TEST(MainWindowTest, ARefusedLoadShowsItsErrorAndChangesNothing) {
  for (const bool loadedBefore : {false, true}) {
    Editing<TypeParam> editing;
    if (loadedBefore) {
      editing.Load(testsupport::SampleImage());
      editing.Edit();
      ASSERT_EQ(editing.action("undoAction")->text(), "&Undo Place Tile 40");
    }
    const WindowState before = editing.State();
    for (const RefusedImage& image : RefusedImages<TypeParam>(editing.folder)) {
      SCOPED_TRACE(image.what + (loadedBefore ? " after a load" : " as the first load"));
      editing.dialogs.errors.clear();
      EXPECT_FALSE(editing.window.loadRomFile(image.path));
      ASSERT_EQ(editing.dialogs.errors.size(), 1);
      EXPECT_TRUE(editing.dialogs.errors[0].contains(image.message)) << editing.dialogs.errors[0].toStdString();
      EXPECT_EQ(editing.window.romLoaded(), loadedBefore);
      EXPECT_EQ(editing.action("saveRomAction")->isEnabled(), loadedBefore);
      EXPECT_EQ(editing.window.picker()->isVisible(), loadedBefore);
      EXPECT_TRUE(Unchanged(before, editing.State()));
    }
  }
}

// ---- Cancelled dialogs ----------------------------------------------------------

TYPED_TEST(MainWindowTest, CancelledDialogsDoNothing) {
  const QString path = this->Load(testsupport::SampleImage());
  const rom::Bytes before = windowtest::ReadBytes(path);
  const WindowState state = this->State();
  this->action("loadRomAction")->trigger();
  this->action("saveRomAction")->trigger();
  EXPECT_EQ(this->dialogs.loadQuestions, 1);
  EXPECT_EQ(this->dialogs.saveQuestions, 1);
  EXPECT_TRUE(this->dialogs.errors.isEmpty());
  EXPECT_EQ(windowtest::ReadBytes(path), before);
  EXPECT_TRUE(Unchanged(state, this->State()));
}

// ---- Failed saves ---------------------------------------------------------------

struct SaveFailure {
  std::string name;
  // Prepares the folder and gives the path the save dialog answers with.
  std::function<QString(const windowtest::ImageFolder& folder, const QString& image)> arrange;
  // Lives for the length of the save.
  std::function<std::shared_ptr<void>()> during;
  QString message;  // a part of the one error shown, with the chosen path in place of %1
};

std::shared_ptr<void> NoFault() { return nullptr; }

// The layout of the editor that is not `layout`'s.
const rom::ProgramLayout* OtherLayout(const rom::ProgramLayout& layout) {
  for (const rom::ProgramLayout* other : rom::AllLayouts())
    if (other != &layout) return other;
  return nullptr;
}

template <typename Kind>
std::vector<SaveFailure> SaveFailures() {
  const auto same = [](const windowtest::ImageFolder&, const QString& image) { return image; };
  const auto spoiled = [](const char* name, std::function<void(rom::Bytes&)> spoil) {
    return [name, spoil](const windowtest::ImageFolder& folder, const QString& image) {
      rom::Bytes bytes = windowtest::ReadBytes(image);
      spoil(bytes);
      return folder.Write(QString::fromLatin1(name), bytes);
    };
  };
  return {
      {"AFolderWhereTheImageWas",
       [](const windowtest::ImageFolder& folder, const QString&) {
         QDir().mkdir(folder.Path("folder.smc"));
         return folder.Path("folder.smc");
       },
       NoFault, "Cannot save %1: is a folder"},
      {"APathThroughARegularFile",
       [](const windowtest::ImageFolder&, const QString& image) { return image + "/game.smc"; }, NoFault,
       "Cannot save %1: Not a directory"},
      {"AFileThatIsNotThere",
       [](const windowtest::ImageFolder& folder, const QString&) { return folder.Path("missing.smc"); }, NoFault,
       "Cannot save %1: No such file or directory"},
      {"AReadOnlyFile",
       [](const windowtest::ImageFolder&, const QString& image) {
         QFile::setPermissions(QFileInfo(image).absolutePath(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                                    QFileDevice::ExeOwner | QFileDevice::ReadOther |
                                                                    QFileDevice::ExeOther);
         QFile::setPermissions(image, QFileDevice::ReadOwner | QFileDevice::ReadOther);
         return image;
       },
       [] { return std::make_shared<testsupport::WithoutRootsRights>(); }, "Cannot save %1: Permission denied"},
      {"WritesStopPartWay", same, [] { return std::make_shared<testsupport::FileSizeLimit>(4096); },
       "Cannot save %1: File too large"},
      {"AFileFarLargerThanAnImage",
       [](const windowtest::ImageFolder& folder, const QString&) {
         const QString path = folder.Path("big.smc");
         QFile big(path);
         big.open(QIODevice::WriteOnly);
         big.resize(qint64{64} << 30);  // sparse
         return path;
       },
       NoFault,
       "Cannot save %1: the file is 68,719,476,736 bytes, larger than the largest image the game can address "
       "(8,389,120 bytes)"},
      {"AFileThatIsNoImage",
       [](const windowtest::ImageFolder& folder, const QString&) {
         rom::Bytes noise(1u << 20);
         std::mt19937 random(11);
         for (std::uint8_t& b : noise) b = static_cast<std::uint8_t>(random());
         return folder.Write("noise.bin", noise);
       },
       NoFault, "Cannot save %1: nothing was written, because it does not look like an image of the game"},
      {"AnotherEditorsTableCoversItsPointerFields",
       spoiled("damaged.smc",
               [](rom::Bytes& image) {
                 const rom::ProgramLayout* other = OtherLayout(Kind::Layout());
                 rom::WritePointer(image, other->tables.front().pointer,
                                   Kind::Layout().tables.front().pointer.bankAt - 4);
               }),
       NoFault, QStringLiteral("The pointers to %1 lie inside another table").arg(Kind::Layout().name)},
      {"ItsOldTablePastTheEnd",
       spoiled("old.smc",
               [](rom::Bytes& image) {
                 image[static_cast<std::size_t>(Kind::Layout().tables.front().pointer.bankAt)] = 0x7F;
               }),
       NoFault, "outside the image"},
      {"NoRoomAndNoFurtherGrowth",
       [](const windowtest::ImageFolder& folder, const QString&) {
         rom::Bytes full = testsupport::BuildImage(testsupport::SamplePlan(rom::kSize3M));
         std::fill(full.begin() + rom::kFreeSpaceStart, full.end(), std::uint8_t{0x11});
         return folder.Write("full.smc", full);
       },
       NoFault, "No free space"},
  };
}

// The save shows its error once and leaves the loaded image, the file
// chosen and the window (its table, view, path and unsaved mark, edits
// included) as they were; it never creates a file.
TYPED_TEST(MainWindowTest, AFailedSaveShowsItsErrorAndLeavesFilesAndWindowAsTheyWere) {
  for (const SaveFailure& failure : SaveFailures<TypeParam>()) {
    SCOPED_TRACE(failure.name);
    Editing<TypeParam> editing;
    const QString image = editing.Load(testsupport::SampleImage());
    const WindowState loaded = editing.State();
    editing.Edit();
    ASSERT_FALSE(Unchanged(loaded, editing.State())) << "the window should hold an edit the file does not";

    const QString choice = failure.arrange(editing.folder, image);
    editing.dialogs.saveChoice = choice;
    const rom::Bytes imageBefore = BytesOrStandIn(image);
    const rom::Bytes choiceBefore = BytesOrStandIn(choice);
    const bool choiceExisted = QFileInfo::exists(choice);
    const WindowState before = editing.State();
    {
      const std::shared_ptr<void> fault = failure.during();
      editing.action("saveRomAction")->trigger();
    }
    ASSERT_EQ(editing.dialogs.errors.size(), 1);
    EXPECT_TRUE(editing.dialogs.errors[0].contains(QString(failure.message).arg(choice)))
        << editing.dialogs.errors[0].toStdString();
    EXPECT_TRUE(BytesOrStandIn(image) == imageBefore) << "the loaded image changed";
    EXPECT_TRUE(BytesOrStandIn(choice) == choiceBefore) << "the chosen file changed";
    EXPECT_EQ(QFileInfo::exists(choice), choiceExisted);
    EXPECT_TRUE(Unchanged(before, editing.State()));
  }
}

// ---- A save that grows the image ------------------------------------------------

// How many bytes a table's first plane takes in the image.
std::size_t StoredSize(const rom::TableLayout& table, const rom::Bytes& plane) {
  return table.storage == rom::Storage::Raw ? plane.size() : rom::EncodeRleStream(plane).size();
}

// A 512 KiB image has no free space: the save grows it one step and puts the
// tables back to back at the start of the new space. A second save
// measures the tables now in the image and reuses their space.
TYPED_TEST(MainWindowTest, ASaveIntoAFullImageGrowsItOneStepAndLoadsBackAsSaved) {
  const QString path = this->Load(testsupport::BuildImage(testsupport::SamplePlan(rom::kSize512K)));
  this->window.picker()->paint2x2Box->setChecked(true);
  this->Edit();
  const rom::EntryTable edited = this->window.document().table();
  const std::vector<rom::TableLayout>& tables = TypeParam::Layout().tables;

  this->dialogs.saveChoice = path;
  this->action("saveRomAction")->trigger();
  ASSERT_TRUE(this->dialogs.errors.isEmpty()) << this->dialogs.errors.join('\n').toStdString();
  const rom::Bytes saved = windowtest::ReadBytes(path);
  EXPECT_EQ(saved.size(), std::size_t{rom::kSize1M});
  const std::int64_t first = rom::ReadPointer(saved, tables[0].pointer, "first");
  EXPECT_EQ(first, rom::kFreeSpaceStart);
  EXPECT_EQ(rom::ReadPointer(saved, tables[1].pointer, "second") - first,
            static_cast<std::int64_t>(StoredSize(tables[0], edited.Low())));
  EXPECT_TRUE(this->window.document().table() == edited) << "saving leaves the table as it was";
  EXPECT_FALSE(this->window.isWindowModified());

  const auto loadsBackAsEdited = [&] {
    typename TypeParam::Window reloaded;
    EXPECT_TRUE(reloaded.loadRomFile(path));
    return reloaded.document().table() == edited;
  };
  EXPECT_TRUE(loadsBackAsEdited());

  this->action("saveAction")->trigger();
  const rom::Bytes again = windowtest::ReadBytes(path);
  EXPECT_EQ(again.size(), saved.size());
  EXPECT_EQ(rom::ReadPointer(again, tables[0].pointer, "first"), rom::kFreeSpaceStart);
  EXPECT_TRUE(loadsBackAsEdited());
}

// ---- Picking up ------------------------------------------------------------------

// Any button but the left picks the entry under the pointer up into the
// picker (its tile, mirrors and palette; the preview shows it without its
// priority) and changes no entry; the left button then places it without
// the priority, replacing both bytes of the cell.
TYPED_TEST(MainWindowTest, APickUpFillsThePickerAndPlacingStoresItWithoutPriority) {
  constexpr QPoint kPicked{12, 12};
  constexpr QPoint kTarget{0, 8};
  const auto positionAt = [this](QPoint pixel) {
    return this->view()->grid().PositionOf({pixel.x() / 8, pixel.y() / 8});
  };
  struct Case {
    const char* what;
    std::uint16_t entry;
    bool flipX;
    bool flipY;
    const char* palette;
    int tile;
  };
  const Case cases[] = {{"priority, X mirror, palette 5, tile 300", 0x7500 | 0x2C, true, false, "5", 300},
                        {"priority, both mirrors, palette 6, tile 600", 0xE000 | 6 << 10 | 600, true, true, "6", 600}};
  for (const Qt::MouseButton button : {Qt::RightButton, Qt::MiddleButton}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(::testing::Message() << c.what << ", button " << button);
      testsupport::ImagePlan plan = testsupport::SamplePlan();
      SetEntry<TypeParam>(plan, positionAt(kPicked), c.entry);
      SetEntry<TypeParam>(plan, positionAt(kTarget), 0xFFFF);
      Editing<TypeParam> editing;
      editing.Load(testsupport::BuildImage(plan));
      const rom::EntryTable loaded = editing.window.document().table();
      picker::TilePicker* picker = editing.window.picker();

      windowtest::Click(editing.view(), button, kPicked);
      EXPECT_TRUE(editing.window.document().table() == loaded) << "a pick-up changes no entry";
      EXPECT_EQ(picker->selectedTile, c.tile);
      EXPECT_EQ(picker->flipXBox->isChecked(), c.flipX);
      EXPECT_EQ(picker->flipYBox->isChecked(), c.flipY);
      EXPECT_EQ(picker->paletteEdit->text(), c.palette);
      const auto unprioritised = static_cast<std::uint16_t>(c.entry & ~0x2000);
      EXPECT_EQ(windowtest::CellPixels(picker->previewCanvas, {0, 0}),
                windowtest::DrawnEntry(unprioritised, editing.window.graphics()));

      windowtest::Click(editing.view(), Qt::LeftButton, kTarget);
      EXPECT_EQ(editing.window.document().table().At(positionAt(kTarget)), unprioritised);
    }
  }
}

// Tile 600 in palette 0 picked up while the picker already reads "0"
// unmirrored: no control changes and nothing is redrawn, yet the preview
// shows the picked entry and the left button places it.
TYPED_TEST(MainWindowTest, APickUpThatChangesNoControlStillShowsThePickedEntry) {
  constexpr QPoint kPicked{8, 0};
  const std::size_t picked = this->view()->grid().PositionOf({1, 0});
  testsupport::ImagePlan plan = testsupport::SamplePlan();
  SetEntry<TypeParam>(plan, picked, 0x0258);
  this->Load(testsupport::BuildImage(plan));
  picker::TilePicker* picker = this->window.picker();
  picker->flipXBox->setChecked(false);
  picker->flipYBox->setChecked(false);
  picker->paletteEdit->setText("0");

  QSignalSpy redraws(picker, &picker::TilePicker::redrawn);
  windowtest::Click(this->view(), Qt::MiddleButton, kPicked);
  EXPECT_EQ(redraws.count(), 0);
  EXPECT_EQ(picker->selectedTile, 600);
  EXPECT_EQ(picker->previewCanvas.Pixel(2, 0), rom::kMissingTileInk);
  windowtest::Click(this->view(), Qt::LeftButton, {0, 0});
  EXPECT_EQ(this->window.document().table().At(this->view()->grid().PositionOf({0, 0})), 0x0258);
}

// ---- A later load ---------------------------------------------------------------

// The second image's table in the view, and the picker drawn once from its
// graphics, as a window that loaded only it draws them.
TYPED_TEST(MainWindowTest, ALaterLoadShowsTheNewImageAndRedrawsThePickerOnce) {
  this->Load(testsupport::SampleImage());
  testsupport::ImagePlan other = testsupport::SamplePlan();
  for (std::uint16_t& word : other.paletteWords) word = static_cast<std::uint16_t>(~word & 0x7FFF);
  std::rotate(other.mapLow.begin(), other.mapLow.begin() + 5, other.mapLow.end());
  std::rotate(other.blockLow.begin(), other.blockLow.begin() + 5, other.blockLow.end());
  const rom::Bytes otherImage = testsupport::BuildImage(other);
  const std::vector<std::uint32_t> firstSheet = windowtest::AllPixels(this->window.picker()->sheetCanvas);

  QSignalSpy redrawn(this->window.picker(), &picker::TilePicker::redrawn);
  this->Load(otherImage, "other.smc");
  EXPECT_EQ(redrawn.count(), 1);
  EXPECT_TRUE(this->window.document().table() == TableIn<TypeParam>(other));
  EXPECT_TRUE(windowtest::ShowsTable(*this->view(), this->window.document().table(), this->window.graphics()));

  Editing<TypeParam> alone;
  alone.Load(otherImage);
  const std::vector<std::uint32_t> sheet = windowtest::AllPixels(this->window.picker()->sheetCanvas);
  EXPECT_EQ(sheet, windowtest::AllPixels(alone.window.picker()->sheetCanvas));
  EXPECT_NE(sheet, firstSheet);
}

}  // namespace
