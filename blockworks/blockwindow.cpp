#include "blockworks/blockwindow.h"

#include <QAction>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QWheelEvent>

#include <algorithm>
#include <utility>

#include "blockworks/blockoverview.h"
#include "editor/finduses.h"
#include "editor/gridview.h"
#include "editor/regioncommands.h"
#include "rom/blocks.h"
#include "rom/entrytext.h"
#include "rom/render.h"
#include "ui/named.h"
#include "ui/screenroom.h"

namespace blockworks {

namespace {

// The area below the menu bar at 1x, status line included.
constexpr int kClientWidth = 312;
constexpr int kClientHeight = 194;
constexpr int kBlockViewSize = 48;  // at 1x: the block is its top-left 16 x 16
constexpr int kCaptionGap = 8;      // from the block view to the captions
constexpr int kNumberOffset = 80;   // from the block view to the numbers
constexpr int kSecondLine = 16;
constexpr int kOverviewPixels = rom::kBlockPixels * rom::kBlockGridColumns;  // at 1x
constexpr int kOverviewGap = 16;                                             // from the numbers to the overview
constexpr int kOverviewMargin = 8;                                           // right of and below the overview
const QString kOverviewShown = QStringLiteral("overview");

QLabel* MakeLabel(QWidget* parent, const char* name, const QString& text) {
  auto* label = ui::Named(new QLabel(text, parent), name);
  label->adjustSize();
  return label;
}

void SetNumber(QLabel* label, std::size_t number) {
  label->setText(QString::number(number));
  label->adjustSize();
}

}  // namespace

BlockWindow::BlockWindow()
    : EditorWindow(rom::BlockLayout(), QStringLiteral("Vanto Overworld Change Editor Part 2"),
                   QStringLiteral("blockworks")) {
  move(388, 107);
  createControls();
  createOverview();
  createNavigation();
  // Nothing inside takes the keyboard, so the window itself must.
  setFocusPolicy(Qt::StrongFocus);
  setFocus();
  // Undo and redo show the block they change.
  connect(&document(), &editor::TableDocument::entriesChanged, this, &BlockWindow::showChangedBlock);
  restoreView();
}

BlockWindow::~BlockWindow() = default;

void BlockWindow::createControls() {
  client_ = new QWidget;
  blockView = createGridView(rom::BlockGrid(0), client_);
  blockView->setObjectName(QStringLiteral("blockView"));
  blockView->setFocusPolicy(Qt::NoFocus);
  blockView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  blockView->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  blockView->viewport()->installEventFilter(this);
  // Replacing goes through every block; without a selection, copying,
  // cutting and filling take the block shown.
  std::vector<rom::EntryGrid> blocks;
  for (int block = 0; block < rom::kBlockCount; ++block) blocks.push_back(rom::BlockGrid(block));
  blockView->setTableWindows(std::move(blocks));
  regionCommands().setWholeViewWithoutSelection(true);
  majorCaption = MakeLabel(client_, "majorCaption", "Major Number");
  minorCaption = MakeLabel(client_, "minorCaption", "Minor Number");
  majorNumberLabel = MakeLabel(client_, "majorNumberLabel", "9");
  minorNumberLabel = MakeLabel(client_, "minorNumberLabel", "0");
  // The numbers split the block's first entry in the change table as 256
  // times the major number plus the minor number.
  const QString major = QStringLiteral(
      "Major Number: the block's first entry in the change table divided by 256 (9 to 12); "
      "the entry is 256 x Major + Minor");
  const QString minor = QStringLiteral(
      "Minor Number: what is left of the block's first entry after 256 x Major (0 to 252, in steps of 4: "
      "a block is four entries)");
  for (QLabel* label : {majorCaption, majorNumberLabel}) label->setToolTip(major);
  for (QLabel* label : {minorCaption, minorNumberLabel}) label->setToolTip(minor);
  setCentralWidget(client_);
}

void BlockWindow::createOverview() {
  overview = new BlockOverview(document(), graphics(), client_);
  overview->setObjectName(QStringLiteral("overview"));
  overview->setCleanImage(&cleanImage());
  overview->viewport()->installEventFilter(this);
  addView(overview);
  connect(overview, &BlockOverview::blockPressed, this, [this](int block) {
    if (romLoaded()) showBlock(rom::BlockStart(block));
  });
  connect(overview, &BlockOverview::hoveredEntryChanged, this, &BlockWindow::showReadout);
  connect(&findUses(), &editor::FindUses::marksChanged, overview,
          [this](const std::vector<std::size_t>& uses) { overview->setMarkedEntries(uses); });
  overviewAction = ui::Named(
      viewMenu->addAction("&Block Overview", this, [this](bool shown) { setOverviewShown(shown); }), "overviewAction");
  overviewAction->setCheckable(true);
  overviewAction->setChecked(settings().flag(kOverviewShown, true));
  overview->setVisible(overviewAction->isChecked());
}

// The keys that browse the blocks, as actions of the Edit menu.
void BlockWindow::createNavigation() {
  editMenu->addSeparator();
  const auto add = [this](const char* name, const QString& text, QList<QKeySequence> keys, auto go) {
    QAction* action = ui::Named(editMenu->addAction(text, this, go), name);
    action->setShortcuts(keys);
    addImageAction(action);
    return action;
  };
  nextBlockAction = add("nextBlockAction", QStringLiteral("&Next Block"),
                        {QKeySequence(Qt::Key_PageDown), QKeySequence(Qt::Key_Down), QKeySequence(Qt::Key_Right)},
                        [this] { stepBlocks(1); });
  previousBlockAction = add("previousBlockAction", QStringLiteral("&Previous Block"),
                            {QKeySequence(Qt::Key_PageUp), QKeySequence(Qt::Key_Up), QKeySequence(Qt::Key_Left)},
                            [this] { stepBlocks(-1); });
  firstBlockAction = add("firstBlockAction", QStringLiteral("&First Block"), {QKeySequence(Qt::Key_Home)},
                         [this] { showBlock(rom::kFirstBlockEntry); });
  lastBlockAction = add("lastBlockAction", QStringLiteral("&Last Block"), {QKeySequence(Qt::Key_End)},
                        [this] { showBlock(rom::kLastBlockStart); });
}

void BlockWindow::setOverviewShown(bool shown) {
  overviewAction->setChecked(shown);
  overview->setVisible(shown);
  settings().setFlag(kOverviewShown, shown);
  arrange();
}

// The block view at the top-left grows with the zoom; the captions and the
// numbers stand beside it (at 56 and 128 at 1x), the numbers further right
// when the desktop font makes the captions wider. The status line takes
// the bottom of the client area, below everything else.
void BlockWindow::arrange() {
  const int box = std::max(kBlockViewSize, rom::kBlockPixels * viewZoom());
  blockView->setFixedSize(box, box);
  blockView->move(0, 0);
  const int captionsLeft = box + kCaptionGap;
  majorCaption->move(captionsLeft, 0);
  minorCaption->move(captionsLeft, kSecondLine);
  const int captionsWidth = std::max(majorCaption->width(), minorCaption->width());
  const int numbersLeft = std::max(box + kNumberOffset, captionsLeft + captionsWidth + 4);
  majorNumberLabel->move(numbersLeft, 0);
  minorNumberLabel->move(numbersLeft, kSecondLine);

  // The overview beside the numbers (the widest has three digits), at the
  // block view's zoom while the screen has room for it.
  const int overviewLeft =
      numbersLeft + majorNumberLabel->fontMetrics().horizontalAdvance(QStringLiteral("888")) + kOverviewGap;
  overview->setZoom(overviewZoom(overviewLeft));
  const QSize overviewSize = overview->sizeToShow(QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX));
  overview->setFixedSize(overviewSize);
  overview->move(overviewLeft, 0);
  const bool withOverview = overview->isVisibleTo(this);

  const int statusHeight = statusBar()->sizeHint().height();
  int clientWidth = kClientWidth;
  int clientHeight = std::max(kClientHeight - statusHeight, box);
  if (withOverview) {
    clientWidth = std::max(clientWidth, overviewLeft + overviewSize.width() + kOverviewMargin);
    clientHeight = std::max(clientHeight, overviewSize.height() + kOverviewMargin);
  }
  client_->setFixedSize(clientWidth, clientHeight);
  setFixedSize(clientWidth, heightAboveViews() + clientHeight + statusHeight);
}

int BlockWindow::overviewZoom(int overviewLeft) const {
  const QSize room = ui::RoomOnScreen(this);
  const int roomHigh =
      room.height() - menuBar()->sizeHint().height() - statusBar()->sizeHint().height() - kOverviewMargin;
  const int roomWide = room.width() - overviewLeft - kOverviewMargin;
  return std::max(1, std::min({viewZoom(), roomHigh / kOverviewPixels, roomWide / kOverviewPixels}));
}

std::size_t BlockWindow::blockStart() const { return blockView->grid().origin; }

void BlockWindow::tableLoaded() { showBlock(rom::kFirstBlockEntry); }

void BlockWindow::applyViewZoom(int zoom, std::optional<QPoint>) {
  blockView->setZoom(zoom);
  arrange();
}

QString BlockWindow::placeOf(std::size_t position) const {
  return QString::fromStdString(rom::BlockQuadrantText(position));
}

QString BlockWindow::pictureName() const { return QStringLiteral("Blocks"); }

rom::PixelCanvas BlockWindow::renderPicture() const { return rom::RenderBlocks(document().table(), graphics()); }

void BlockWindow::stepBlocks(int steps) {
  const int next = std::clamp(*rom::BlockOf(blockStart()) + steps, 0, rom::kBlockCount - 1);
  showBlock(rom::BlockStart(next));
}

// The keys with Shift, Ctrl or Alt, which no shortcut takes, browse too.
void BlockWindow::keyPressEvent(QKeyEvent* event) {
  const QKeySequence bare(event->key());
  for (QAction* action : {nextBlockAction, previousBlockAction, firstBlockAction, lastBlockAction}) {
    if (action->isEnabled() && action->shortcuts().contains(bare)) {
      action->trigger();
      break;
    }
  }
  EditorWindow::keyPressEvent(event);
}

// Turning the wheel away steps back, like Page Up; Ctrl with the wheel
// zooms instead (the views handle that themselves).
bool BlockWindow::stepByWheel(QWheelEvent* event) {
  if (event->modifiers() & Qt::ControlModifier) return false;
  const int notches = wheel_.take(event->angleDelta());
  if (romLoaded() && notches != 0) stepBlocks(-notches);
  event->accept();
  return true;
}

void BlockWindow::wheelEvent(QWheelEvent* event) {
  if (!stepByWheel(event)) EditorWindow::wheelEvent(event);
}

bool BlockWindow::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Wheel && watched != this && stepByWheel(static_cast<QWheelEvent*>(event))) return true;
  return EditorWindow::eventFilter(watched, event);
}

void BlockWindow::goToEntry(std::size_t position) {
  const std::optional<int> block = rom::BlockOf(position);
  if (!block) return;
  showBlock(rom::BlockStart(*block));
  EditorWindow::goToEntry(position);
}

void BlockWindow::showBlock(std::size_t start) {
  blockView->setOrigin(start);
  overview->setCurrentBlock(*rom::BlockOf(start));
  SetNumber(majorNumberLabel, start / 256);
  SetNumber(minorNumberLabel, start % 256);
}

// Edits are made on the block shown, and a replace may reach others too;
// an undo or a redo that changes nothing in the block shown shows the
// block of its first change.
void BlockWindow::showChangedBlock(const std::vector<std::size_t>& positions) {
  const auto shown = [this](std::size_t position) { return blockView->grid().CellOf(position).has_value(); };
  if (positions.empty() || std::any_of(positions.begin(), positions.end(), shown)) return;
  const std::optional<int> block = rom::BlockOf(positions.front());
  if (block) showBlock(rom::BlockStart(*block));
}

}  // namespace blockworks
