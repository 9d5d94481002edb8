// Before an image is loaded a main window says what to do, offers Load Rom
// and the recent images over its views, and nothing else acts.
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include "blockworks/blockwindow.h"
#include "editor/emptystate.h"
#include "editor/gridview.h"
#include "mapworks/mapwindow.h"
#include "picker/tilepicker.h"
#include "windowtest.h"

namespace {

// A typed fixture, so that both editors run the same tests. Its base class depends on the type,
// which is why the tests reach its members through this->.
template <typename Window>
class EmptyStateTest : public ::testing::Test {
 protected:
  QString Image(const QString& name) { return folder.Write(name, testsupport::SampleImage()); }
  windowtest::ImageFolder folder;
  testsupport::FakeDialogs dialogs;
};

using Windows = ::testing::Types<mapworks::MapWindow, blockworks::BlockWindow>;
TYPED_TEST_SUITE(EmptyStateTest, Windows);

TYPED_TEST(EmptyStateTest, CoversTheViewsUntilALoadAndOffersLoadRom) {
  TypeParam window;
  this->dialogs.InstallIn(window);
  // The name "template" is needed because the type of window is a template parameter.
  EXPECT_EQ(window.template findChild<editor::EmptyState*>(QStringLiteral("emptyState")), nullptr)
      << "made for the first frame";
  window.show();
  // The cover is made for the first frame, so it can be looked up only once the window has been
  // exposed.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  editor::EmptyState* empty = windowtest::Find<editor::EmptyState>(window, "emptyState");
  ASSERT_NE(empty, nullptr);
  EXPECT_TRUE(empty->isVisible());
  // Same place and size as the central widget, so no part of the views is left uncovered.
  EXPECT_EQ(empty->geometry(), window.centralWidget()->rect());
  EXPECT_TRUE(empty->messageLabel->text().contains("Load a ROM image"));
  EXPECT_FALSE(empty->recentLabel->isVisible()) << "no recent images yet";
  EXPECT_FALSE(windowtest::Drive(window).action("pickerAction")->isEnabled());

  // No loadChoice is set yet, which the fake dialog treats as a cancelled question. The counter
  // shows that the button did ask.
  empty->loadButton->click();
  EXPECT_EQ(this->dialogs.loadQuestions, 1);
  EXPECT_TRUE(empty->isVisible()) << "a cancelled dialog changes nothing";

  this->dialogs.loadChoice = this->Image("a.smc");
  empty->loadButton->click();
  EXPECT_TRUE(window.romLoaded());
  EXPECT_FALSE(empty->isVisible());
  EXPECT_TRUE(window.picker()->isVisible());
}

// The recent images, most recent first, each opened with one click.
TYPED_TEST(EmptyStateTest, OpensARecentImage) {
  const QString first = this->Image("first.smc");
  const QString second = this->Image("second.smc");
  {
    // This window ends with the scope, so the next one has to read the recent images from what was
    // stored.
    TypeParam earlier;
    this->dialogs.InstallIn(earlier);
    ASSERT_TRUE(earlier.loadRomFile(first));
    ASSERT_TRUE(earlier.loadRomFile(second));
  }
  TypeParam window;
  this->dialogs.InstallIn(window);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  editor::EmptyState* empty = windowtest::Find<editor::EmptyState>(window, "emptyState");
  EXPECT_TRUE(empty->recentLabel->isVisible());
  // The last image loaded comes first: second.smc, then first.smc.
  ASSERT_EQ(empty->recentButtons.size(), 2u);
  EXPECT_EQ(empty->recentButtons[0]->text(), "second.smc");
  EXPECT_EQ(empty->recentButtons[1]->text(), "first.smc");
  // Clicks the older image, so a button that opened the most recent one regardless would be
  // caught.
  empty->recentButtons[1]->click();
  EXPECT_EQ(window.imagePath(), first);
  EXPECT_FALSE(empty->isVisible());
  // A recent image opens directly, without the file dialog.
  EXPECT_EQ(this->dialogs.loadQuestions, 0);
}

}  // namespace
