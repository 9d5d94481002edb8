// Repainting the map view at each zoom against the least a repaint of the
// same area needs: a widget whose paint is one plain QPainter::drawImage
// of an image that size, repainted the same way.
//   vanto_view_bench [--rounds=N] [--smoke] [--benchmark_...]
// Runs on Qt's offscreen platform unless QT_QPA_PLATFORM says otherwise.
#include <QApplication>
#include <QImage>
#include <QPaintEvent>
#include <QPainter>
#include <QRegion>
#include <QScrollBar>
#include <QWidget>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "bench/fixtures.h"
#include "bench/pairs.h"
#include "editor/gridview.h"
#include "editor/tabledocument.h"
#include "rom/render.h"

namespace {

// The part of the screen a large map window shows.
constexpr QSize kShown(800, 600);

// The map view over the demo map at `zoom`, scrolled to the map's middle,
// and the part of its viewport the map covers.
struct ZoomedMap {
  explicit ZoomedMap(int zoom) {
    const bench::DemoMap& demo = bench::LoadedDemoMap();
    graphics = demo.graphics;
    document.replaceTable(demo.map);
    view.resize(kShown);
    view.setZoom(zoom);
    view.verticalScrollBar()->setValue(view.verticalScrollBar()->maximum() / 2);
    exposed = view.viewport()->rect().intersected(view.viewportRectOf({0, 0, 256, 2048}));
  }
  rom::TilesAndPalettes graphics;
  editor::TableDocument document{rom::kMapEntries};
  editor::GridView view{document, graphics, rom::kMapGrid};
  QRect exposed;
};

// Paints a ready image 1:1 wherever it is exposed.
class PlainImageWidget : public QWidget {
 public:
  explicit PlainImageWidget(QImage image) : image_(std::move(image)) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    resize(kShown);
  }

 protected:
  void paintEvent(QPaintEvent* event) override {
    QPainter painter(this);
    painter.drawImage(event->rect().topLeft(), image_, QRect(QPoint(0, 0), event->rect().size()));
  }

 private:
  QImage image_;
};

// Renders the exposed area of `widget` into the same target each time.
void Repaint(benchmark::State& state, QWidget& widget, const QRect& exposed, QImage& target) {
  const QRegion area(exposed);
  for (auto _ : state) {
    widget.render(&target, exposed.topLeft(), area, {});
    benchmark::ClobberMemory();
  }
}

bench::Pair RepaintPair(int zoom) {
  auto map = std::make_shared<ZoomedMap>(zoom);
  QImage picture(map->exposed.size(), QImage::Format_RGB32);
  picture.fill(Qt::darkGreen);
  auto plain = std::make_shared<PlainImageWidget>(picture);
  auto target = std::make_shared<QImage>(kShown, QImage::Format_RGB32);
  return bench::Pair{
      "repaint_zoom" + std::to_string(zoom),
      [map, target](benchmark::State& state) { Repaint(state, *map->view.viewport(), map->exposed, *target); },
      [map, plain, target](benchmark::State& state) { Repaint(state, *plain, map->exposed, *target); }};
}

}  // namespace

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication app(argc, argv);
  std::vector<char*> arguments;
  const bench::RoundSettings rounds = bench::TakeRoundFlags(argc, argv, arguments);
  benchmark::Initialize(&argc, arguments.data());
  if (benchmark::ReportUnrecognizedArguments(argc, arguments.data())) return 2;
  bench::RegisterPairs({RepaintPair(1), RepaintPair(3), RepaintPair(8)}, rounds);
  bench::PairReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return reporter.PrintSummary() ? 0 : 1;
}
