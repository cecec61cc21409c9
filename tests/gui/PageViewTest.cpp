/*
 * Exercises a PDF page view on screen: where pages land, how sharp they are drawn, which page is
 * current and which thread does the drawing. The usual path is a small document built in code,
 * turned into a render source and handed to a shown view; the test then waits for the view to
 * report a page drawn and compares its coordinate mapping with pixels grabbed from the viewport.
 * Drawing is asynchronous, so signal spies are attached before the source is set and pixels are
 * read only after a wait. Layout, zoom and current page are checked without waiting for drawing.
 */
#include "fixtures/FixtureBuilder.h"
#include "gui/PageRenderer.h"
#include "gui/PageView.h"
#include "pdf/RenderSource.h"
#include "support/TestPaths.h"

#include <QMutex>
#include <QMutexLocker>
#include <QScrollBar>
#include <QSignalSpy>
#include <QThread>
#include <QtTest>

#include <cmath>
#include <memory>
#include <string>

namespace {

using gui::PageView;

// Writes the document out in memory and wraps the bytes, so a later change to doc needs another
// call and another SetSource to reach a view.
std::shared_ptr<const pdf::RenderSource> SourceOf(fixtures::Document& doc) {
  return pdf::RenderSource::FromBytes(doc.WriteToString());
}

// count letter pages, each with a black square at (100, 100)-(300, 300).
fixtures::Document LetterPages(int count) {
  fixtures::Document doc;
  for (int i = 0; i < count; ++i) {
    doc.AddPage(fixtures::kLetter).Content("0 g 100 100 200 200 re f");
  }
  return doc;
}

// Looks through the whole record rather than the last entry, because pages may be reported in an
// order the test does not control. The first signal argument is taken as the page index.
bool SpyHas(const QSignalSpy& spy, int page) {
  for (const QList<QVariant>& arguments : spy) {
    if (arguments.at(0).toInt() == page) {
      return true;
    }
  }
  return false;
}

// Runs the event loop for up to 10 seconds until the page shows up in the spy. A report already
// recorded satisfies it at once, so a test that waits for the same page twice must clear the spy
// in between.
bool WaitRendered(const QSignalSpy& spy, int page) {
  return QTest::qWaitFor([&] { return SpyHas(spy, page); }, 10000);
}

// The grey level at a point; mid grey (neither paper nor ink) outside the image.
int GrayAt(const QImage& image, QPointF at) {
  // floor, not a plain cast: a cast would turn -0.5 into 0 and read a pixel inside the image,
  // while floor gives -1, which counts as outside.
  const QPoint pixel(static_cast<int>(std::floor(at.x())), static_cast<int>(std::floor(at.y())));
  // 128 fails both the "< 40" ink checks and the "> 215" paper checks, so a sample that misses the
  // image cannot pass as either.
  return image.rect().contains(pixel) ? qGray(image.pixel(pixel)) : 128;
}

// Compares per axis, so the tolerance is a square around the point, not a circle.
bool Near(QPointF a, QPointF b, double tolerance) {
  return std::abs(a.x() - b.x()) <= tolerance && std::abs(a.y() - b.y()) <= tolerance;
}

QString Describe(QPointF p) {
  return QString("(%1, %2)").arg(p.x()).arg(p.y());
}

// A view shown on screen at a fixed size.
struct ShownView {
  // The size is that of the whole widget, so the viewport may be smaller; tests read the
  // viewport's own size where it matters.
  explicit ShownView(QSize size = {700, 700}) {
    view.resize(size);
    view.show();
  }
  PageView view;
};

}  // namespace

// Each slot builds its own view and source, so the tests share no state and may run alone or in
// any order. A slot ending in _data supplies the rows for the slot of the same name.
class PageViewTest : public QObject {
  Q_OBJECT

private slots:
  void rendersOnTheRenderThreadNotTheGuiThread() {
    fixtures::Document doc = LetterPages(3);
    // Declared before the view: the render thread may report until the view is gone.
    QMutex mutex;
    // Appended to on the thread that emits and read on the GUI thread, so both sides hold the
    // mutex.
    QList<QThread*> threads;
    ShownView shown;
    QVERIFY(QTest::qWaitForWindowExposed(&shown.view));
    auto* renderer = shown.view.findChild<gui::PageRenderer*>();
    QVERIFY(renderer != nullptr);
    // The direct connection is what makes the test meaningful: the lambda runs on the emitting
    // thread, whereas a queued one would run on the receiver's thread and record that instead.
    connect(
        renderer, &gui::PageRenderer::rendered, renderer,
        [&](int, quint64, int, QRect, const QImage&) {
          const QMutexLocker lock(&mutex);
          threads << QThread::currentThread();
        },
        Qt::DirectConnection);

    QSignalSpy rendered(&shown.view, &PageView::pageRendered);
    shown.view.SetSource(SourceOf(doc));
    QVERIFY(WaitRendered(rendered, 0));
    // Rendering may still be going on for other pages while the list is read. Declared last, the
    // lock is released before the view is destroyed on every return path.
    const QMutexLocker lock(&mutex);
    QVERIFY(!threads.isEmpty());
    for (QThread* thread : threads) {
      QVERIFY(thread != QCoreApplication::instance()->thread());
    }
  }

  void coordinatesAgreeWithTheRendering_data() {
    QTest::addColumn<int>("rotation");
    QTest::addColumn<QRectF>("crop");  // left, bottom, width, height
    // The corner of the crop box, in PDF user space with y pointing up, that is displayed at the
    // top left. /Rotate turns clockwise, so at 90 the lower left corner arrives there: (60, 40)
    // for the cropped page, against (60, 280) unrotated.
    QTest::addColumn<QPointF>("userAtTopLeft");
    const QRectF full(0, 0, 400, 300);
    const QRectF cropped(60, 40, 320, 240);
    QTest::newRow("0") << 0 << full << QPointF(0, 300);
    QTest::newRow("90") << 90 << full << QPointF(0, 0);
    QTest::newRow("180") << 180 << full << QPointF(400, 0);
    QTest::newRow("270") << 270 << full << QPointF(400, 300);
    QTest::newRow("0 cropped") << 0 << cropped << QPointF(60, 280);
    QTest::newRow("90 cropped") << 90 << cropped << QPointF(60, 40);
    QTest::newRow("180 cropped") << 180 << cropped << QPointF(380, 40);
    QTest::newRow("270 cropped") << 270 << cropped << QPointF(380, 280);
  }

  void coordinatesAgreeWithTheRendering() {
    QFETCH(int, rotation);
    QFETCH(QRectF, crop);
    QFETCH(QPointF, userAtTopLeft);
    // An off-centre black rectangle, so that a wrong turn or mirror shows.
    const QRectF black(120, 100, 80, 40);
    fixtures::Document doc;
    // The QRectF holds PDF coordinates, so its top() is the lower edge and its bottom() the upper
    // one. For the cropped rows this gives the box 60, 40, 380, 280.
    doc.AddPage({0, 0, 400, 300})
        .CropBox({crop.left(), crop.top(), crop.right(), crop.bottom()})
        .Rotate(rotation)
        .Content("0 g 120 100 80 40 re f");
    ShownView shown;
    PageView& view = shown.view;
    view.SetZoom(PageView::ZoomMode::kPercent, 150);
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QSignalSpy rendered(&view, &PageView::pageRendered);
    view.SetSource(SourceOf(doc));
    QVERIFY(WaitRendered(rendered, 0));

    const QRect page = view.PageRect(0);
    // A quarter turn swaps the displayed sides. At 96 dpi, 150 percent is 1.5 * 96 / 72 = 2 pixels
    // per point, so the 320 by 240 crop shows as 640 by 480 unturned and 480 by 640 at 90 or 270.
    const bool turned = rotation % 180 != 0;
    QCOMPARE(page.width(), static_cast<int>(std::lround((turned ? crop.height() : crop.width()) * view.Scale())));
    QCOMPARE(page.height(), static_cast<int>(std::lround((turned ? crop.width() : crop.height()) * view.Scale())));
    QVERIFY2(Near(view.UserToDevice(0, userAtTopLeft), page.topLeft(), 1e-9),
             qPrintable(Describe(view.UserToDevice(0, userAtTopLeft))));
    const QRectF user = view.DeviceRectToUser(0, page);
    // One device pixel in user units. The page rectangle is rounded to whole pixels, so mapping it
    // back can miss the crop box by a fraction of a pixel.
    const double pixel = 1 / view.Scale();
    QVERIFY2(Near(user.topLeft(), crop.topLeft(), pixel) && Near(user.bottomRight(), crop.bottomRight(), pixel),
             qPrintable(Describe(user.topLeft()) + " " + Describe(user.bottomRight())));

    // The round trip must hold in both orders and off the page too: (-40, 512) lies outside it as
    // a user point.
    for (const QPointF p : {QPointF(0, 0), QPointF(123.25, 77.5), QPointF(-40, 512)}) {
      QVERIFY(Near(view.DeviceToUser(0, view.UserToDevice(0, p)), p, 1e-9));
      QVERIFY(Near(view.UserToDevice(0, view.DeviceToUser(0, p)), p, 1e-9));
    }

    // Where the mapping puts the rectangle is where the renderer drew it.
    const QImage shot = view.viewport()->grab().toImage();
    QRectF device = QRectF(view.UserToDevice(0, black.topLeft()), view.UserToDevice(0, black.bottomRight()));
    // User y points up and device y down, so the mapped corners can come out swapped. Unrotated at
    // 2 pixels per point, y 100 and 140 map to 400 and 320 below the page top, a height of -80;
    // the insets below need top() to be the upper edge.
    device = device.normalized();
    QVERIFY(device.width() > 20 && device.height() > 20);
    // Samples sit 2 pixels inside the corners, clear of any antialiased edge, and catch a shift or
    // a wrong size that the centre alone would miss.
    for (const QPointF inside : {device.center(), device.topLeft() + QPointF(2, 2), device.topRight() + QPointF(-2, 2),
                                 device.bottomLeft() + QPointF(2, -2), device.bottomRight() + QPointF(-2, -2)}) {
      QVERIFY2(GrayAt(shot, inside) < 40, qPrintable("not black at " + Describe(inside)));
    }
    // The same distance outside the corners must be paper. The rectangle is at least 60 points
    // from every side of the crop box, so these points are still on the page.
    for (const QPointF outside :
         {device.topLeft() + QPointF(-2, -2), device.topRight() + QPointF(2, -2), device.bottomLeft() + QPointF(-2, 2),
          device.bottomRight() + QPointF(2, 2), QPointF(device.center().x(), device.top() - 3)}) {
      QVERIFY2(GrayAt(shot, outside) > 215, qPrintable("not white at " + Describe(outside)));
    }
    // Page 0 is a valid hit, so the optional is tested for holding a value before its number is
    // compared.
    const std::optional<int> hit = view.PageAt(device.center().toPoint());
    QVERIFY(hit && *hit == 0);
    QVERIFY(!view.PageAt(page.topLeft() - QPoint(3, 3)));
  }

  // Beyond the size a whole page may be rendered at, what is on screen still
  // comes at full sharpness, in the right place, also after scrolling on.
  void farZoomedInTheVisiblePartIsSharpAndInPlace() {
    fixtures::Document doc = LetterPages(1);
    ShownView shown({500, 400});
    PageView& view = shown.view;
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    view.SetSource(SourceOf(doc));
    view.SetZoom(PageView::ZoomMode::kPercent, PageView::kMaxPercent);
    const pdf::PageGeometry& page = view.Source()->Geometry(0);
    // Precondition of the test: the whole page at this zoom, in physical pixels, exceeds the limit
    // for one image. Otherwise an ordinary whole-page rendering would be sharp enough to pass.
    QVERIFY(page.DisplayWidth() * page.DisplayHeight() * std::pow(view.Scale() * view.devicePixelRatioF(), 2) >
            pdf::RenderSource::kMaxPixels);

    // The square's left edge (paper to its left) and right edge (paper to its right).
    for (const auto& [edge, inkOnTheLeft] : {std::pair{QPointF(100, 200), false}, std::pair{QPointF(300, 150), true}}) {
      const QPointF before = view.UserToDevice(0, edge);
      // Device coordinates are relative to the viewport, so adding the edge's offset from the
      // centre scrolls it there. With a 500 pixel viewport and the edge at 900, the value grows by
      // 650 and the edge lands at 250.
      view.horizontalScrollBar()->setValue(view.horizontalScrollBar()->value() + static_cast<int>(before.x()) -
                                           view.viewport()->width() / 2);
      view.verticalScrollBar()->setValue(view.verticalScrollBar()->value() + static_cast<int>(before.y()) -
                                         view.viewport()->height() / 2);
      // Mapped again because scrolling has moved the page under the viewport.
      const QPointF at = view.UserToDevice(0, edge);
      // Stays -1 if the two sides never showed ink and paper, which tells a missing or misplaced
      // edge from a blurred one in the failure message.
      int blurred = -1;
      const bool sharp = QTest::qWaitFor(
          [&] {
            const QImage shot = view.viewport()->grab().toImage();
            const int left = GrayAt(shot, at - QPointF(4, 0));
            const int right = GrayAt(shot, at + QPointF(4, 0));
            if ((inkOnTheLeft ? left : right) > 40 || (inkOnTheLeft ? right : left) < 215) {
              return false;  // not rendered yet
            }
            // Counts the pixels across the edge that are neither nearly black nor nearly white.
            // One is allowed, since the edge may fall inside a pixel.
            blurred = 0;
            for (int dx = -20; dx <= 20; ++dx) {
              const int gray = GrayAt(shot, at + QPointF(dx, 0));
              blurred += gray > 10 && gray < 245 ? 1 : 0;
            }
            // Stretched from the coarser whole-page image, the edge is a ramp
            // three pixels or more wide.
            return blurred <= 1;
          },
          10000);
      QVERIFY2(sharp, qPrintable(QString("%1 grey pixels across the edge at x = %2").arg(blurred).arg(edge.x())));
    }
  }

  void fitModesFollowResize() {
    fixtures::Document doc = LetterPages(3);
    ShownView shown({500, 400});
    PageView& view = shown.view;
    view.SetSource(SourceOf(doc));
    QVERIFY(QTest::qWaitForWindowExposed(&view));

    // Fit width: the same small margin on both sides at any width.
    view.SetZoom(PageView::ZoomMode::kFitWidth);
    const auto fitsWidth = [&view] {
      const QRect page = view.PageRect(0);
      const int left = page.left();
      // QRect::right() is the last column inside, hence the extra 1: a page at left 10 and 480
      // wide has right() 489, leaving 500 - 1 - 489 = 10 on the right.
      const int right = view.viewport()->width() - 1 - page.right();
      return left > 0 && left < 30 && std::abs(left - right) <= 1 &&
             std::abs(view.Scale() - page.width() / 612.0) < 0.01;
    };
    QVERIFY(fitsWidth());
    const double narrow = view.Scale();
    view.resize(800, 400);
    // The width grows from 500 to 800, a factor of 1.6, so 1.5 leaves room for the fixed margins
    // and still proves that the scale followed.
    QTRY_VERIFY(view.Scale() > narrow * 1.5);
    QVERIFY(fitsWidth());
    QCOMPARE(view.Mode(), PageView::ZoomMode::kFitWidth);

    // Fit page: the whole current page inside the viewport, tight on the
    // side that limits it.
    view.SetZoom(PageView::ZoomMode::kFitPage);
    // byHeight names the side that limits the page: height in the 800 by 400 window, width in the
    // 400 by 800 one, as a letter page is 612 by 792 points. The slack is both margins together.
    const auto fitsPage = [&view](bool byHeight) {
      const QRect page = view.PageRect(view.CurrentPage());
      const QRect port = view.viewport()->rect();
      const int slack = byHeight ? port.height() - page.height() : port.width() - page.width();
      return port.contains(page) && slack > 0 && slack < 60;
    };
    QVERIFY(fitsPage(true));
    view.resize(400, 800);
    QTRY_VERIFY(fitsPage(false));
    QCOMPARE(view.Mode(), PageView::ZoomMode::kFitPage);

    // A percentage stays put whatever the size.
    view.SetZoom(PageView::ZoomMode::kPercent, 200);
    QCOMPARE(view.Scale(), 2 * view.logicalDpiY() / 72.0);
    QCOMPARE(view.Percent(), 200.0);
    view.resize(600, 600);
    // Waits for the new size to take effect, so that the scale is compared after the resize and
    // not before it.
    QTRY_COMPARE(view.width(), 600);
    QCOMPARE(view.Scale(), 2 * view.logicalDpiY() / 72.0);
    // The zoom steps are not one fixed factor: 200 goes up to 300, then down through 200 to 150.
    view.ZoomIn();
    QCOMPARE(view.Percent(), 300.0);
    view.ZoomOut();
    view.ZoomOut();
    QCOMPARE(view.Percent(), 150.0);
  }

  void goToPageAndKeysSetTheCurrentPage() {
    fixtures::Document doc = LetterPages(30);
    ShownView shown({600, 500});
    PageView& view = shown.view;
    view.SetZoom(PageView::ZoomMode::kPercent, 50);
    QSignalSpy changed(&view, &PageView::currentPageChanged);
    view.SetSource(SourceOf(doc));
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QCOMPARE(view.CurrentPage(), 0);
    // takeLast also removes the entry, so a later check cannot read the same signal again.
    QCOMPARE(changed.takeLast().at(0).toInt(), 0);
    QVERIFY(view.PageRect(0).top() >= 0);

    view.GoToPage(7);
    QCOMPARE(view.CurrentPage(), 7);
    QCOMPARE(view.PageRect(7).top(), 0);
    QCOMPARE(changed.takeLast().at(0).toInt(), 7);

    struct Key {
      Qt::Key key;
      int page;
    };
    // The rows depend on their order, each key starting where the previous one ended: 7 to 8, back
    // to 7, then to the last of 30 pages, index 29, and to the first.
    for (const Key& k :
         {Key{Qt::Key_PageDown, 8}, Key{Qt::Key_PageUp, 7}, Key{Qt::Key_End, 29}, Key{Qt::Key_Home, 0}}) {
      QTest::keyClick(&view, k.key);
      QCOMPARE(view.CurrentPage(), k.page);
      QCOMPARE(changed.takeLast().at(0).toInt(), k.page);
    }
    QCOMPARE(view.PageRect(0).top(), 0);

    // Scrolling by hand: the page under the centre line becomes current.
    const int centre = view.viewport()->height() / 2;
    const QRect twelve = view.PageRect(12);
    // Moves page 12's middle onto the viewport's centre line, by the distance between the two.
    view.verticalScrollBar()->setValue(view.verticalScrollBar()->value() + twelve.center().y() - centre);
    QCOMPARE(view.CurrentPage(), 12);
    QCOMPARE(changed.takeLast().at(0).toInt(), 12);
    QCOMPARE(view.PageAt(QPoint(view.viewport()->width() / 2, centre)), std::optional<int>(12));

    // Zooming and resizing keep the current page where it was.
    view.GoToPage(7);
    view.SetZoom(PageView::ZoomMode::kPercent, 200);
    QCOMPARE(view.CurrentPage(), 7);
    QCOMPARE(view.PageRect(7).top(), 0);
    view.SetZoom(PageView::ZoomMode::kFitWidth);
    view.resize(900, 500);
    QTRY_COMPARE(view.width(), 900);
    QCOMPARE(view.CurrentPage(), 7);
    QCOMPARE(view.PageRect(7).top(), 0);
  }

  void goToPageBringsANarrowPageBesideTheViewportIntoView() {
    fixtures::Document doc;
    doc.AddPage({0, 0, 2000, 500});
    doc.AddPage(fixtures::kLetter);
    ShownView shown({600, 500});
    PageView& view = shown.view;
    view.SetZoom(PageView::ZoomMode::kPercent, 400);
    view.SetSource(SourceOf(doc));
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    // Shows that the narrower second page starts out of sight to the right, beside the much wider
    // first one. Without this, the left() check after GoToPage could pass with no horizontal
    // scrolling.
    QVERIFY(view.PageRect(1).left() > view.viewport()->width());
    view.GoToPage(1);
    QCOMPARE(view.PageRect(1).left(), 0);
    QCOMPARE(view.PageRect(1).top(), 0);
  }

  void newSnapshotKeepsPageAndZoomAndShowsTheNewContent() {
    fixtures::Document before = LetterPages(20);
    // The same document after an edit moved page 12's square.
    fixtures::Document after;
    for (int i = 0; i < 20; ++i) {
      after.AddPage(fixtures::kLetter).Content(i == 12 ? "0 g 300 500 200 200 re f" : "0 g 100 100 200 200 re f");
    }

    ShownView shown({600, 600});
    PageView& view = shown.view;
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QSignalSpy rendered(&view, &PageView::pageRendered);
    view.SetSource(SourceOf(before));
    view.SetZoom(PageView::ZoomMode::kPercent, 50);
    view.GoToPage(12);
    QVERIFY(WaitRendered(rendered, 12));
    // The centres of the old and the new square on page 12. Both points are computed once and
    // reused after the swap, so they also catch a view that moved.
    const QPointF oldSquare = view.UserToDevice(12, {200, 200});
    const QPointF newSquare = view.UserToDevice(12, {400, 600});
    QImage shot = view.viewport()->grab().toImage();
    QVERIFY(GrayAt(shot, oldSquare) < 40);
    QVERIFY(GrayAt(shot, newSquare) > 215);

    // Attached after GoToPage, so that it records only what replacing the source causes, which
    // must be nothing.
    QSignalSpy changed(&view, &PageView::currentPageChanged);
    // The earlier report for page 12 would otherwise end the next wait before the new content is
    // drawn.
    rendered.clear();
    view.SetSource(SourceOf(after));
    QCOMPARE(view.CurrentPage(), 12);
    QCOMPARE(view.PageRect(12).top(), 0);
    QCOMPARE(view.Mode(), PageView::ZoomMode::kPercent);
    QCOMPARE(view.Percent(), 50.0);
    QVERIFY(changed.isEmpty());
    QVERIFY(WaitRendered(rendered, 12));
    shot = view.viewport()->grab().toImage();
    QVERIFY(GrayAt(shot, oldSquare) > 215);
    QVERIFY(GrayAt(shot, newSquare) < 40);
  }

  void pagesScrolledPastAreNotRendered() {
    fixtures::Document doc = LetterPages(300);
    // Atomic because the direct connection increments it on the emitting thread while the test
    // reads it. Declared before the view, it outlives the drawing.
    QAtomicInt renders = 0;
    ShownView shown({400, 300});
    PageView& view = shown.view;
    view.SetZoom(PageView::ZoomMode::kPercent, 100);
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    auto* renderer = view.findChild<gui::PageRenderer*>();
    QVERIFY(renderer != nullptr);
    connect(
        renderer, &gui::PageRenderer::rendered, renderer,
        [&renders](int, quint64, int, QRect, const QImage&) { ++renders; }, Qt::DirectConnection);

    QSignalSpy rendered(&view, &PageView::pageRendered);
    view.SetSource(SourceOf(doc));
    // Jumps through all 300 pages without waiting for any, so requests for pages already left
    // behind must be dropped for the count to stay low.
    for (int page = 0; page < view.PageCount(); ++page) {
      view.GoToPage(page);
    }
    QVERIFY(WaitRendered(rendered, 299));
    // Leaves time for surplus renderings to finish and be counted; checking straight after page
    // 299 could miss them.
    QTest::qWait(200);
    // What is on screen at the end and a few pages the thread had started.
    QVERIFY2(renders.loadRelaxed() < 30, qPrintable(QString::number(renders.loadRelaxed()) + " pages rendered"));
  }

  void corpusDocumentLooksRight() {
    const auto file = testing_support::CorpusDir() / "govdocs1-392154.pdf";
    // The corpus is optional, so its absence skips the test and does not fail it.
    if (!std::filesystem::exists(file)) {
      QSKIP("corpus file not found");
    }
    ShownView shown({900, 1000});
    PageView& view = shown.view;
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QSignalSpy rendered(&view, &PageView::pageRendered);
    view.SetSource(pdf::RenderSource::FromFile(file.string(), std::nullopt));
    QVERIFY(WaitRendered(rendered, 0));
    const auto dir = testing_support::TestOutputDir("PageView.corpusDocumentLooksRight");
    QVERIFY(view.grab().save(QString::fromStdString((dir / "page-view.png").string())));
    const QImage shot = view.viewport()->grab().toImage();
    // Text on the page: some pixels of the first page are dark.
    const QRect page = view.PageRect(0);
    int dark = 0;
    // Samples every second pixel both ways, a quarter of the area. bottom() and right() are still
    // inside the page, hence <=, and the image height ends the loop when the page runs on below
    // the viewport.
    for (int y = page.top(); y <= page.bottom() && y < shot.height(); y += 2) {
      for (int x = page.left(); x <= page.right(); x += 2) {
        dark += qGray(shot.pixel(x, y)) < 100 ? 1 : 0;
      }
    }
    QVERIFY(dark > 100);
  }
};

// Supplies main() with an application object. The moc output is included below because a Q_OBJECT
// class defined in a .cpp file needs its generated code in the same translation unit.
QTEST_MAIN(PageViewTest)
#include "PageViewTest.moc"
