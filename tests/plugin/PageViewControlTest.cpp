// The page preview judged by its pixels on a real widget grabbed headless:
// where the page lands for each rotation, what the crop box hides, the clamped
// index, and the text shown without a document.

#include "controls/PageViewControl.h"
#include "fixtures/FixtureBuilder.h"
#include "support/PluginSession.h"
#include "support/TestPaths.h"

#include <QImage>
#include <QtTest>

#include <filesystem>
#include <memory>
#include <string>

namespace {

namespace fs = std::filesystem;

constexpr QRgb kWhite = 0xFFFFFFFF;
constexpr QRgb kBlack = 0xFF000000;

QImage Picture(CPageViewControl& control) {
  return control.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

}  // namespace

class PageViewControlTest : public QObject {
  Q_OBJECT

  pdf::HeadlessView& View() { return session_->host.View(); }

  // Opens a one-page letter document in a window: a black square of 100 points
  // in the lower-left corner of user space, the crop box and rotation given.
  void OpenLetter(int rotation, fixtures::Rect crop = {0, 0, 612, 792}, int pages = 1) {
    fixtures::Document document;
    for (int i = 0; i < pages; ++i) {
      document.AddPage({0, 0, 612, 792}).CropBox(crop).Rotate(rotation).Content("0 0 100 100 re f");
    }
    const fs::path file = dir_ / ("letter-" + std::to_string(++files_) + ".pdf");
    document.Write(file);
    View().OpenWindow(session_->host.PDModel().OpenDoc(file.string(), std::nullopt));
  }

private slots:
  void init() {
    session_ = std::make_unique<testing_support::PluginSession>();
    QVERIFY2(session_->plugin != nullptr, session_->whyNot.c_str());
    dir_ = testing_support::TestOutputDir(std::string("page-view-") + QTest::currentTestFunction());
  }
  void cleanup() { session_.reset(); }

  void aPortraitPageFillsTheWidthFromTheTop() {
    OpenLetter(0);
    CPageViewControl control;
    control.resize(200, 300);
    const QImage picture = Picture(control);
    const QRgb background = control.palette().color(QPalette::Button).rgb();
    // s = 200 / 612: the page ends at y = 258.8, its square at the lower left.
    QCOMPARE(picture.pixel(150, 5), kWhite);
    QCOMPARE(picture.pixel(150, 257), kWhite);
    QCOMPARE(picture.pixel(150, 261), background);
    QCOMPARE(picture.pixel(10, 250), kBlack);
    QCOMPARE(picture.pixel(10, 10), kWhite);
  }

  void aTurnedPageShowsItsLowerLeftCornerAtTheTopLeft() {
    OpenLetter(90);
    CPageViewControl control;
    control.resize(200, 300);
    const QImage picture = Picture(control);
    const QRgb background = control.palette().color(QPalette::Button).rgb();
    // Displayed 792 x 612 at s = 200 / 792: 154.5 pixels high.
    QCOMPARE(picture.pixel(10, 10), kBlack);
    QCOMPARE(picture.pixel(190, 10), kWhite);
    QCOMPARE(picture.pixel(100, 153), kWhite);
    QCOMPARE(picture.pixel(100, 157), background);
  }

  void onlyTheCropBoxShowsThePage() {
    OpenLetter(0, {100, 100, 512, 692});
    CPageViewControl control;
    control.resize(200, 300);
    const QImage picture = Picture(control);
    const QRgb background = control.palette().color(QPalette::Button).rgb();
    // The media box sets the scale; the crop box runs from 32.7 to 167.3 across
    // and from 32.7 to 226.1 down.
    QCOMPARE(picture.pixel(10, 10), background);
    QCOMPARE(picture.pixel(30, 100), background);
    QCOMPARE(picture.pixel(36, 100), kWhite);
    QCOMPARE(picture.pixel(100, 224), kWhite);
    QCOMPARE(picture.pixel(100, 229), background);
  }

  void anIndexBeyondTheLastPageIsClampedAndKept() {
    OpenLetter(0, {0, 0, 612, 792}, 10);
    CPageViewControl control;
    control.resize(100, 150);
    control.SetPageIndex(12);
    Picture(control);
    QCOMPARE(control.PageIndex(), 9);
  }

  void withoutADocumentItSaysSo() {
    CPageViewControl control;
    control.resize(240, 120);
    const QImage picture = Picture(control);
    const QRgb background = control.palette().color(QPalette::Button).rgb();
    int marked = 0;
    for (int y = 0; y < picture.height(); ++y) {
      for (int x = 0; x < picture.width(); ++x) {
        if (picture.pixel(x, y) != background) {
          ++marked;
          // The text hangs from just above the middle, centred across.
          QVERIFY(y >= 120 / 2 - 4 && y < 120 / 2 + 20);
          QVERIFY(x > 20 && x < 220);
        }
      }
    }
    QVERIFY(marked > 50);
    OpenLetter(0);
    control.SetPageIndex(-1);
    QCOMPARE(Picture(control), picture);
  }

private:
  std::unique_ptr<testing_support::PluginSession> session_;
  fs::path dir_;
  int files_ = 0;
};

QTEST_MAIN(PageViewControlTest)
#include "PageViewControlTest.moc"
