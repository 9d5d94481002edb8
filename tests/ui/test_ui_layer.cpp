// The toolkit layer: number conversion, canvases on screen, the paint box,
// icons made when first drawn, and the shared load and save glue with fake
// dialogs.
#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QImage>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QStyle>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <functional>
#include <tuple>
#include <vector>

#include "rom/bytes.h"
#include "rom/canvas.h"
#include "rom/layout.h"
#include "testsupport/fakedialogs.h"
#include "testsupport/imagebuilder.h"
#include "ui/canvasimage.h"
#include "ui/deferredicons.h"
#include "ui/lenientint.h"
#include "ui/paintbox.h"
#include "ui/romdialogs.h"
#include "ui/romfile.h"

namespace {

using testsupport::FakeDialogs;

// The table fixes the conversion's rules. Leading spaces are skipped but a tab is not, and $, x
// and 0x in either case start a hexadecimal number. A minus sign counts when the number runs to
// the end of the text: "-1" gives -1, while "-5x" and "-5 " give 5. A decimal too large for an int
// keeps the longest leading part that fits, so 2147483648 gives 214748364. Hexadecimal digits fill
// 32 bits, so $FFFFFFFF is -1, and a ninth digit is dropped.
TEST(LenientIntValue, ReadsLeadingNumberLikeTheUserExpects) {
  struct Case {
    const char* text;
    int value;
  };
  // clang-format off
  const Case cases[] = {
      {"", 0},          {"-", 0},          {"+", 0},           {"a5", 0},
      {"5", 5},         {"+5", 5},         {" 5", 5},          {"   260", 260},
      {"-1", -1},       {"5x", 5},         {"-5x", 5},         {"5 ", 5},
      {"-5 ", 5},       {"$1F", 31},       {"$1f", 31},        {"x10", 16},
      {"X10", 16},      {"0x10", 16},      {"0X10", 16},       {"-$10", -16},
      {"$", 0},         {"0x", 0},         {"$G", 0},          {"12ab", 12},
      {"$1Fg", 31},     {"0010", 10},      {"\t5", 0},         {"--5", 0},
      {"2147483647", INT_MAX},             {"-2147483648", INT_MIN},
      {"2147483648", 214748364},           {"99999999999", 999999999},
      {"$FFFFFFFF", -1},                   {"$100000000", 0x10000000},
  };
  // clang-format on
  for (const Case& c : cases) {
    EXPECT_EQ(ui::LenientIntValue(QString::fromLatin1(c.text)), c.value) << '"' << c.text << '"';
  }
}

// Gives neighbouring pixels different colours, so a copy that is shifted, cut or scaled wrongly
// shows up in the comparisons. Pixel (1, 0) is 0x0B0301, (0, 1) is 0x010507 and (1, 1) is their
// sum, 0x0C0808.
rom::PixelCanvas PatternCanvas(int width, int height) {
  rom::PixelCanvas canvas(width, height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      // The mask matters from x = 24 on, where the sum outgrows 24 bits. It keeps the top byte
      // zero, which is why the expectations below add the opaque 0xFF themselves.
      canvas.SetPixel(x, y, static_cast<std::uint32_t>((x * 0x0B0301 + y * 0x010507) & 0xFFFFFF));
    }
  }
  return canvas;
}

TEST(CanvasImage, SharesTheCanvasPixelsAndShowsLaterDrawing) {
  rom::PixelCanvas canvas = PatternCanvas(24, 17);
  const QImage image = ui::CanvasImage(canvas);
  // Equal addresses prove that nothing was copied, so the canvas has to outlive the image.
  // constBits() is needed here, because bits() may detach the image and hand out a copy's address.
  EXPECT_EQ(image.constBits(), reinterpret_cast<const uchar*>(canvas.Bits()));
  EXPECT_EQ(image.size(), QSize(24, 17));
  EXPECT_EQ(image.bytesPerLine(), 24 * 4);
  // Drawn after the image was made, in the last pixel of the last row: the loop finds it only if
  // the image still reads the canvas's memory.
  canvas.SetPixel(23, 16, 0x123456);
  for (int y = 0; y < 17; ++y) {
    for (int x = 0; x < 24; ++x) {
      ASSERT_EQ(image.pixel(x, y), 0xFF000000u | canvas.Pixel(x, y)) << x << ',' << y;
    }
  }
}

// Copies exactly the area, opaque, even onto a surface that keeps alpha.
TEST(PaintCanvas, CopiesJustTheAreaOneToOne) {
  rom::PixelCanvas canvas = PatternCanvas(16, 12);
  // The last area reaches past the 16 x 12 canvas, so just its part inside, 6 x 4 pixels at (10,
  // 8), may be copied.
  const QRect areas[] = {QRect(0, 0, 16, 12), QRect(3, 2, 5, 4), QRect(10, 8, 20, 20)};
  for (const QImage::Format format :
       {QImage::Format_RGB32, QImage::Format_ARGB32_Premultiplied, QImage::Format_ARGB32}) {
    for (const QRect& area : areas) {
      // Larger than the canvas on both axes, so a write beyond the canvas's edge lands on a pixel
      // that is checked instead of being clipped away.
      QImage target(20, 16, format);
      const QRgb untouched = qRgb(1, 2, 3);
      target.fill(untouched);
      {
        // The inner block ends the painter before the pixels are read.
        QPainter painter(&target);
        ui::PaintCanvas(painter, canvas, area);
      }
      const QRect copied = area.intersected(QRect(0, 0, 16, 12));
      for (int y = 0; y < target.height(); ++y) {
        for (int x = 0; x < target.width(); ++x) {
          // An area keeps its own coordinates on the target: canvas pixel (3, 2) lands on (3, 2),
          // not on (0, 0).
          const QRgb expected = copied.contains(x, y) ? 0xFF000000u | canvas.Pixel(x, y) : untouched;
          ASSERT_EQ(target.pixel(x, y), expected) << format << " at " << x << ',' << y;
        }
      }
    }
  }
}

// Each source pixel becomes a square of exactly its colour at the target;
// nothing else of the target is touched, and sources reaching beyond the
// canvas are cut to it.
struct ZoomedPaint {
  // In canvas pixels, and allowed to reach outside the canvas.
  QRect source;
  int zoom;
  // Where the source's top-left corner belongs, even if that corner is cut off. Source (-2, 0, 4,
  // 1) at 4x and target (0, 0) loses two columns, so writing starts at x = 2 * 4 = 8 and covers 8
  // x 4 pixels.
  QPoint target;
  QRect written;  // in the target
};

// Paints onto a surface that keeps alpha, which shows a missing opaque
// byte, and checks every pixel of it.
void ExpectPaintedAsSquares(const rom::PixelCanvas& canvas, const ZoomedPaint& c, QSize surface) {
  SCOPED_TRACE(testing::Message() << c.zoom << "x at " << c.target.x() << "," << c.target.y());
  QImage target(surface, QImage::Format_ARGB32_Premultiplied);
  const QRgb untouched = qRgb(1, 2, 3);
  target.fill(untouched);
  {
    QPainter painter(&target);
    ui::PaintCanvasZoomed(painter, canvas, c.source, c.zoom, c.target);
  }
  for (int y = 0; y < target.height(); ++y) {
    for (int x = 0; x < target.width(); ++x) {
      QRgb expected = untouched;
      // Maps a target pixel back to its source pixel. With source (1, 1), zoom 8 and target (5,
      // 5), x = 13 gives (13 - 5) / 8 + 1 = 2. The division truncates towards zero, which is
      // harmless because inside `written` the differences are not negative.
      if (c.written.contains(x, y))
        expected = 0xFF000000u |
                   canvas.Pixel((x - c.target.x()) / c.zoom + c.source.x(), (y - c.target.y()) / c.zoom + c.source.y());
      // The first wrong pixel ends this helper but not the caller's loop, so one bad case gives
      // one message and the remaining cases still run.
      ASSERT_EQ(target.pixel(x, y), expected) << x << ',' << y;
    }
  }
}

TEST(PaintCanvasZoomed, WritesWholeSquaresOfTheSourceOnly) {
  const rom::PixelCanvas canvas = PatternCanvas(16, 12);
  const ZoomedPaint cases[] = {
      {{0, 0, 16, 12}, 1, {2, 3}, {2, 3, 16, 12}},   {{3, 2, 5, 4}, 3, {0, 0}, {0, 0, 15, 12}},
      {{14, 10, 4, 4}, 2, {10, 20}, {10, 20, 4, 4}}, {{-2, 0, 4, 1}, 4, {0, 0}, {8, 0, 8, 4}},
      {{1, 1, 2, 2}, 8, {5, 5}, {5, 5, 16, 16}},
  };
  for (const ZoomedPaint& c : cases) ExpectPaintedAsSquares(canvas, c, {48, 48});
}

// A source taller than the copy's working band (a map window's worth at 1x,
// a wide one at 8x) arrives whole, each band below the one before, also
// when the source starts above the canvas.
TEST(PaintCanvasZoomed, PaintsALargeSourceWholeBandAfterBand) {
  const rom::PixelCanvas canvas = PatternCanvas(256, 700);
  // The second case starts three rows above the canvas: 3 * 8 = 24 target rows stay untouched, and
  // the 57 rows left fill 57 * 8 = 456. At 256 * 8 = 2048 pixels it also sets the width of the
  // surface.
  const ZoomedPaint cases[] = {
      {{0, 0, 256, 700}, 1, {0, 0}, {0, 0, 256, 700}},
      {{0, -3, 256, 60}, 8, {0, 0}, {0, 24, 2048, 456}},
      {{37, 101, 90, 151}, 3, {2, 1}, {2, 1, 270, 453}},
  };
  for (const ZoomedPaint& c : cases) ExpectPaintedAsSquares(canvas, c, {2048, 700});
}

// The icon is made at its first use, once for the icon and its copies, and
// from then on answers as the icon made.
TEST(DeferredIcon, IsMadeAtItsFirstUseOnceAndIsThatIcon) {
  QPixmap art(16, 16);
  art.fill(Qt::darkCyan);
  const QIcon made(art);
  int makings = 0;
  // The callback refers to locals, so `makings` and `made` are declared before the icon and
  // outlive it.
  const QIcon deferred = ui::DeferredIcon([&] {
    ++makings;
    return made;
  });
  // Copies of a QIcon share one engine. The first use goes through the copy below, and the
  // original must then find the icon already made.
  const QIcon copy = deferred;
  EXPECT_FALSE(copy.isNull());
  EXPECT_EQ(makings, 0) << "being built, copied or asked whether it is null makes nothing";

  EXPECT_EQ(copy.pixmap(16).toImage(), made.pixmap(16).toImage());
  EXPECT_EQ(makings, 1);
  // A size above the 16 pixel art and one below it, since an icon made from a pixmap does not
  // answer with a size larger than its art.
  EXPECT_EQ(deferred.actualSize(QSize(32, 32)), made.actualSize(QSize(32, 32)));
  EXPECT_EQ(deferred.actualSize(QSize(8, 8)), made.actualSize(QSize(8, 8)));
  EXPECT_EQ(deferred.availableSizes(), made.availableSizes());
  EXPECT_EQ(deferred.pixmap(QSize(8, 8), QIcon::Disabled).toImage(),
            made.pixmap(QSize(8, 8), QIcon::Disabled).toImage());
  QImage drawn(20, 20, QImage::Format_ARGB32_Premultiplied);
  QImage expected = drawn;
  // A new QImage has undefined contents, so both are filled before the icon is drawn over them.
  drawn.fill(Qt::white);
  expected.fill(Qt::white);
  {
    QPainter painter(&drawn);
    deferred.paint(&painter, QRect(2, 2, 16, 16));
  }
  {
    QPainter painter(&expected);
    made.paint(&painter, QRect(2, 2, 16, 16));
  }
  EXPECT_EQ(drawn, expected);
  EXPECT_EQ(makings, 1);
}

// The extension buttons' icons are the wrapped style's; every other icon
// comes from it as asked.
TEST(DeferredIconsStyle, GivesTheWrappedStylesIcons) {
  const QString name = QApplication::style()->name();
  ui::DeferredIconsStyle style(name);
  QStyle* const wrapped = style.baseStyle();
  // The comparisons below mean something only if the proxy wraps the style that was named.
  ASSERT_EQ(wrapped->name(), name);
  for (const QStyle::StandardPixmap icon :
       {QStyle::SP_ToolBarHorizontalExtensionButton, QStyle::SP_ToolBarVerticalExtensionButton,
        QStyle::SP_TitleBarCloseButton, QStyle::SP_ArrowDown}) {
    for (const int extent : {8, 16, 32}) {
      SCOPED_TRACE(testing::Message() << "icon " << icon << " at " << extent);
      const QIcon given = style.standardIcon(icon);
      // Two null icons would give equal, empty images, so the comparison below needs this check
      // first. Pictures are compared because QIcon has no equality operator.
      ASSERT_FALSE(given.isNull());
      EXPECT_EQ(given.pixmap(extent).toImage(), wrapped->standardIcon(icon).pixmap(extent).toImage());
    }
  }
}

// Sub-pixel positions (high-density screens, tablets) belong to the pixel
// they fall in; rounding would report a pixel past the box's edge.
TEST(PaintBox, ReportsEveryButtonsPressInItsOwnPixels) {
  ui::PaintBox box;
  box.setFixedSize(128, 256);
  struct Press {
    Qt::MouseButton button;
    QPointF at;
    int x;
    int y;
  };
  // Each coordinate is cut down to its whole pixel: 255.5 reports 255, the last row of the 256
  // pixel high box, and 7.99 reports 7.
  const Press presses[] = {{Qt::LeftButton, {0, 0}, 0, 0},
                           {Qt::RightButton, {127.75, 255.5}, 127, 255},
                           {Qt::MiddleButton, {8.5, 7.99}, 8, 7}};
  for (const Press& press : presses) {
    std::vector<std::tuple<Qt::MouseButton, int, int>> reported;
    // The handler refers to this round's `reported`, so it is replaced each round, and both events
    // are sent while that list is alive.
    box.OnMouseDown = [&](Qt::MouseButton button, int x, int y) { reported.emplace_back(button, x, y); };
    QMouseEvent event(QEvent::MouseButtonPress, press.at, box.mapToGlobal(press.at), press.button, press.button,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(&box, &event);
    QMouseEvent release(QEvent::MouseButtonRelease, press.at, box.mapToGlobal(press.at), press.button, Qt::NoButton,
                        Qt::NoModifier);
    QCoreApplication::sendEvent(&box, &release);
    // Exactly one report for the two events: the release must not count as a second press.
    ASSERT_EQ(reported.size(), 1u);
    EXPECT_EQ(reported[0], std::make_tuple(press.button, press.x, press.y));
  }
  // Tells Qt that the box paints all of its pixels itself, so no background is drawn before each
  // paint.
  EXPECT_TRUE(box.testAttribute(Qt::WA_OpaquePaintEvent));
}

// Answers the next modal window from inside its own event loop, so the
// real dialogs can be looked at without anyone clicking.
template <typename Window>
void AnswerNextModal(std::function<void(Window&)> answer) {
  // The timer fires only once an event loop runs, which is the one the dialog starts. Call this
  // just before the blocking call: that call keeps alive whatever `answer` refers to until the
  // dialog is answered.
  QTimer::singleShot(0, [answer] {
    auto* window = qobject_cast<Window*>(QApplication::activeModalWidget());
    if (window == nullptr) {
      ADD_FAILURE() << "no modal window of the expected kind";
      // A modal window of another kind is closed, otherwise its event loop would keep the test
      // waiting for ever.
      if (QWidget* other = QApplication::activeModalWidget()) other->close();
      return;
    }
    answer(*window);
  });
}

TEST(DefaultRomDialogs, AskForAnExistingRomAndGiveItsPathOrNothing) {
  QTemporaryDir folder;
  const QString existing = folder.filePath(QStringLiteral("image.smc"));
  testsupport::WriteFile(QFile::encodeName(existing).toStdString(), rom::Bytes(16, 0));
  const ui::RomDialogs dialogs = ui::DefaultRomDialogs();
  struct Case {
    const char* what;
    std::function<QString(QWidget*)> choose;
    QFileDialog::AcceptMode mode;
    bool accept;
  };
  const Case cases[] = {
      {"load, cancelled", dialogs.ChooseLoad, QFileDialog::AcceptOpen, false},
      {"load, chosen", dialogs.ChooseLoad, QFileDialog::AcceptOpen, true},
      {"save, cancelled", dialogs.ChooseSave, QFileDialog::AcceptSave, false},
      {"save, chosen", dialogs.ChooseSave, QFileDialog::AcceptSave, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    AnswerNextModal<QFileDialog>([&](QFileDialog& dialog) {
      EXPECT_EQ(dialog.windowTitle(), "Select Rom");
      EXPECT_EQ(dialog.acceptMode(), c.mode);
      // Saving also asks for an existing file, as SaveRomFile refuses a path where there is none.
      EXPECT_EQ(dialog.fileMode(), QFileDialog::ExistingFile);
      EXPECT_TRUE(dialog.testOption(QFileDialog::DontConfirmOverwrite));
      EXPECT_EQ(dialog.nameFilters(), (QStringList{"SNES Roms (*.smc *.sfc)", "All Files (*)"}));
      EXPECT_EQ(dialog.defaultSuffix(), "smc");
      if (!c.accept) return dialog.reject();
      dialog.selectFile(existing);
      // accept() is protected in QFileDialog but public in QDialog. The call is virtual, so the
      // file dialog's own version still runs.
      static_cast<QDialog&>(dialog).accept();  // runs the dialog's own checks
    });
    const QString chosen = c.choose(nullptr);
    // Canonical paths make the comparison independent of symbolic links in the temporary folder's
    // path. An empty path stays empty, which covers the cancelled cases.
    const QString expected = c.accept ? QFileInfo(existing).canonicalFilePath() : QString();
    EXPECT_EQ(QFileInfo(chosen).canonicalFilePath().toStdString(), expected.toStdString());
  }
}

TEST(DefaultRomDialogs, StartAtTheImageLastLoadedOrSaved) {
  QTemporaryDir folder;
  const QString image = folder.filePath(QStringLiteral("loaded.smc"));
  testsupport::WriteFile(QFile::encodeName(image).toStdString(), rom::Bytes(16, 0));
  const ui::RomDialogs dialogs = ui::DefaultRomDialogs();
  dialogs.RememberImage(image);
  // The list holds copies of the two hooks, so the remembered image must be reachable from copies
  // as well, and by loading and saving alike.
  for (const auto& choose : {dialogs.ChooseLoad, dialogs.ChooseSave}) {
    QString shown;
    AnswerNextModal<QFileDialog>([&](QFileDialog& dialog) {
      shown = dialog.selectedFiles().value(0);
      dialog.reject();
    });
    choose(nullptr);
    EXPECT_EQ(QFileInfo(shown).canonicalFilePath(), QFileInfo(image).canonicalFilePath());
  }
}

TEST(DefaultRomDialogs, ShowErrorsInACriticalMessageBox) {
  AnswerNextModal<QMessageBox>([](QMessageBox& box) {
    EXPECT_EQ(box.text(), "Cannot open file /nowhere/image.smc");
    EXPECT_EQ(box.icon(), QMessageBox::Critical);
    box.accept();
  });
  ui::DefaultRomDialogs().ShowError(nullptr, QStringLiteral("Cannot open file /nowhere/image.smc"));
}

// The question before unsaved edits are lost names the image and gives
// each of its three answers.
TEST(DefaultRomDialogs, AskSaveDiscardOrCancelAboutTheImage) {
  const ui::RomDialogs dialogs = ui::DefaultRomDialogs();
  struct Case {
    QMessageBox::StandardButton button;
    ui::UnsavedChoice choice;
  };
  const Case cases[] = {{QMessageBox::Save, ui::UnsavedChoice::Save},
                        {QMessageBox::Discard, ui::UnsavedChoice::Discard},
                        {QMessageBox::Cancel, ui::UnsavedChoice::Cancel}};
  for (const Case& c : cases) {
    AnswerNextModal<QMessageBox>([&](QMessageBox& box) {
      EXPECT_EQ(box.text(), "Save the changes to world.smc?");
      EXPECT_EQ(box.standardButtons(), QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel);
      EXPECT_EQ(box.defaultButton(), box.button(QMessageBox::Save));
      // Clicking the real button tests the way from the button to the returned choice as well.
      box.button(c.button)->click();
    });
    EXPECT_EQ(dialogs.AskToSave(nullptr, QStringLiteral("world.smc")), c.choice);
  }
  AnswerNextModal<QMessageBox>([](QMessageBox& box) { box.reject(); });
  EXPECT_EQ(dialogs.AskToSave(nullptr, QStringLiteral("world.smc")), ui::UnsavedChoice::Cancel)
      << "closing the question cancels";
}

// Gives each test a temporary folder, deleted with the fixture, and fake dialogs that count
// questions and collect errors.
class RomFileGlue : public ::testing::Test {
 protected:
  QString PathOf(const QString& name) const { return folder_.filePath(name); }

  // A synthetic image with a recognisable map, under `name`.
  QString WriteImage(const QString& name) {
    testsupport::ImagePlan plan;
    for (std::size_t n = 0; n < plan.mapLow.size(); ++n) {
      // The low bytes step by 7 and wrap at 256, so n = 37 gives 259 - 256 = 3. The high bytes
      // follow a rhythm of three, so bytes that are moved or swapped between the tables are
      // noticed.
      plan.mapLow[n] = static_cast<std::uint8_t>(n * 7);
      plan.mapHigh[n] = static_cast<std::uint8_t>(n % 3 == 0 ? 0x44 : 0x08);
    }
    // Low bytes first, then high bytes: the order in which the tables are saved and loaded below.
    // The member is empty until WriteImage has run.
    map_ = {plan.mapLow, plan.mapHigh};
    const QString path = PathOf(name);
    testsupport::WriteFile(QFile::encodeName(path).toStdString(), testsupport::BuildImage(plan));
    return path;
  }

  QTemporaryDir folder_;
  std::vector<rom::Bytes> map_;
  FakeDialogs fake_;
};

TEST_F(RomFileGlue, LoadAsksOnlyWithoutPathAndReportsRefusals) {
  const QString missing = PathOf(QStringLiteral("missing.smc"));
  struct Case {
    QString path;
    QString answer;
    int questions;
    bool reportsMissing;
  };
  const Case cases[] = {
      {QString(), QString(), 1, false},  // cancelled: nothing happens
      {QString(), missing, 1, true},
      {missing, QString(), 0, true},
  };
  // A new fake for each case, so the counts and errors start from nothing.
  for (const Case& c : cases) {
    FakeDialogs fake;
    fake.loadChoice = c.answer;
    const auto loaded = ui::LoadRomFile(nullptr, fake.Hooks(), rom::MapLayout(), c.path);
    EXPECT_FALSE(loaded.has_value());
    EXPECT_EQ(fake.loadQuestions, c.questions);
    EXPECT_EQ(fake.saveQuestions, 0);
    // A cancelled question is no error and stays silent. A path that cannot be opened is reported
    // with the system's reason, whether it was given or chosen.
    const QStringList expected =
        c.reportsMissing ? QStringList{"Cannot open " + missing + ": No such file or directory"} : QStringList{};
    EXPECT_EQ(fake.errors, expected);
  }
}

TEST_F(RomFileGlue, SaveAsksOnlyWithoutPathAndRefusesCancelAndMissingFiles) {
  const QString missing = PathOf(QStringLiteral("missing.smc"));
  struct Case {
    QString path;
    QString answer;
    int questions;
  };
  const Case cases[] = {{QString(), QString(), 1}, {QString(), missing, 1}, {missing, QString(), 0}};
  for (const Case& c : cases) {
    FakeDialogs fake;
    fake.saveChoice = c.answer;
    EXPECT_FALSE(ui::SaveRomFile(nullptr, fake.Hooks(), rom::MapLayout(), {rom::Bytes(8192), rom::Bytes(8192)}, c.path)
                     .has_value());
    EXPECT_EQ(fake.saveQuestions, c.questions);
    EXPECT_EQ(fake.loadQuestions, 0);
    // False only for the first case, where no path was given and the question was cancelled. The
    // other two reach the file and must report why it failed.
    const bool tried = !c.path.isEmpty() || !c.answer.isEmpty();
    EXPECT_EQ(fake.errors,
              tried ? QStringList{"Cannot save " + missing + ": No such file or directory"} : QStringList{});
    // A refused save leaves no trace: the path is not remembered and no file is created.
    EXPECT_TRUE(fake.remembered.isEmpty());
    EXPECT_FALSE(QFile::exists(missing));
  }
}

// A name outside ASCII must reach the file system as the user chose it.
TEST_F(RomFileGlue, SavesAndLoadsBackUnderAnyFileName) {
  // Saving writes into an existing image, so one is created first, and its path becomes the answer
  // to the save question.
  fake_.saveChoice = WriteImage(QStringLiteral("Überwelt ä.smc"));
  std::vector<rom::Bytes> edited = map_;
  // The first byte of the first table and the last byte of the second. They held 0x00 and 0x08, so
  // the load below sees these values only if the save wrote both ends.
  edited[0][0] = 0x5A;
  edited[1][8191] = 0x9C;
  const auto saved = ui::SaveRomFile(nullptr, fake_.Hooks(), rom::MapLayout(), edited, QString());
  ASSERT_TRUE(saved.has_value());
  EXPECT_EQ(saved->path, fake_.saveChoice);

  // Loaded by its path, without a question; both files are remembered.
  const auto loaded = ui::LoadRomFile(nullptr, fake_.Hooks(), rom::MapLayout(), fake_.saveChoice);
  ASSERT_TRUE(loaded.has_value());
  EXPECT_TRUE(fake_.errors.isEmpty()) << fake_.errors.join('\n').toStdString();
  EXPECT_EQ(loaded->path, fake_.saveChoice);
  // Has to stop the test on a wrong count, because the next lines index both tables.
  ASSERT_EQ(loaded->rom.tables.size(), 2u);
  EXPECT_EQ(loaded->rom.tables[0].entries, edited[0]);
  EXPECT_EQ(loaded->rom.tables[1].entries, edited[1]);
  EXPECT_EQ(fake_.saveQuestions, 1);
  EXPECT_EQ(fake_.loadQuestions, 0) << "loaded by its path";
  EXPECT_EQ(fake_.remembered, (QStringList{fake_.saveChoice, fake_.saveChoice}));
}

}  // namespace
