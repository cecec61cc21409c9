// The paper size preview, judged by its pixels: where the items land, what is
// filled, outlined and shadowed, and the axes icon, on a real widget grabbed
// headless.

#include "controls/PaperSizeControl.h"

#include <QImage>
#include <QtTest>

namespace {

constexpr std::uint32_t kRed = 0x0000FF;
constexpr std::uint32_t kBlue = 0xFF0000;
constexpr std::uint32_t kGreen = 0x00FF00;
constexpr std::uint32_t kGrey = 0x7F7F7F;

QRgb Rgb(std::uint32_t windowsColour) {
  return qRgb(static_cast<int>(windowsColour & 0xFF), static_cast<int>((windowsColour >> 8) & 0xFF),
              static_cast<int>((windowsColour >> 16) & 0xFF));
}

PAPER_RECTANGLE Item(int left, int top, int right, int bottom, std::uint32_t fill, std::uint32_t border) {
  PAPER_RECTANGLE item;
  item.left = left;
  item.top = top;
  item.right = right;
  item.bottom = bottom;
  item.fillColour = fill;
  item.borderColour = border;
  return item;
}

QImage Picture(CPaperSizeControl& control) {
  return control.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

}  // namespace

class PaperSizeControlTest : public QObject {
  Q_OBJECT

private slots:
  void anItemIsScaledAndCentred() {
    CPaperSizeControl control;
    control.resize(200, 100);
    control.SetAxesIcon(false);
    control.AddItem(Item(0, 792, 612, 0, kRed, kBlue));
    const QImage picture = Picture(control);
    QVERIFY(qAbs(control.Scale() - 0.113493) < 1e-6);
    QCOMPARE(control.XOffset(), 66);
    QCOMPARE(control.YOffset(), 6);
    QCOMPARE(control.ScreenRect(control.Items()[0]), QRect(QPoint(66, 5), QPoint(134, 93)));
    const QRgb background = control.palette().color(QPalette::Button).rgb();
    // The outline on the rectangle's edges, the fill inside, nothing beyond.
    QCOMPARE(picture.pixel(66, 5), Rgb(kBlue));
    QCOMPARE(picture.pixel(134, 93), Rgb(kBlue));
    QCOMPARE(picture.pixel(100, 5), Rgb(kBlue));
    QCOMPARE(picture.pixel(100, 50), Rgb(kRed));
    QCOMPARE(picture.pixel(135, 50), background);
    QCOMPARE(picture.pixel(65, 50), background);
    QCOMPARE(picture.pixel(100, 94), background);
  }

  void anEmptyListPaintsTheBackgroundAndTheIcon() {
    CPaperSizeControl control;
    control.resize(120, 80);
    QVERIFY(control.AxesIcon());
    const QRgb background = control.palette().color(QPalette::Button).rgb();
    QImage picture = Picture(control);
    QCOMPARE(control.Scale(), 1.0);
    int marked = 0;
    for (int y = 0; y < picture.height(); ++y) {
      for (int x = 0; x < picture.width(); ++x) {
        if (picture.pixel(x, y) != background) {
          ++marked;
          // Only in the 32 x 32 corner at the bottom left.
          QVERIFY(x < 32 && y >= 80 - 32);
        }
      }
    }
    QVERIFY(marked > 20);
    control.SetAxesIcon(false);
    picture = Picture(control);
    for (int y = 0; y < picture.height(); ++y) {
      for (int x = 0; x < picture.width(); ++x) {
        QCOMPARE(picture.pixel(x, y), background);
      }
    }
  }

  // A sheet with a shadow, an unfilled frame over it, and a cut line without width.
  void shadowsOutlinesAndLines() {
    CPaperSizeControl control;
    control.resize(300, 300);
    control.SetAxesIcon(false);
    PAPER_RECTANGLE sheet = Item(0, 1000, 1000, 0, kRed, 0);
    sheet.shadow = true;
    sheet.shadowColour = kGrey;
    control.AddItem(sheet);
    PAPER_RECTANGLE frame = Item(200, 800, 800, 200, kGreen, kBlue);
    frame.filled = false;
    control.AddItem(frame);
    control.AddItem(Item(500, 1000, 500, 0, kGreen, kGreen));
    const QImage picture = Picture(control);
    QVERIFY(std::isfinite(control.Scale()));
    const QRect s = control.ScreenRect(control.Items()[0]);
    const QRect f = control.ScreenRect(control.Items()[1]);
    const QRect line = control.ScreenRect(control.Items()[2]);
    QCOMPARE(line.width(), 0);
    // The shadow shows two pixels right of and below the sheet.
    QCOMPARE(picture.pixel(s.right() + 2, s.center().y()), Rgb(kGrey));
    QCOMPARE(picture.pixel(s.center().x() - 50, s.bottom() + 2), Rgb(kGrey));
    // The frame is an outline: the sheet stays visible inside it.
    QCOMPARE(picture.pixel(f.left(), f.center().y()), Rgb(kBlue));
    QCOMPARE(picture.pixel(f.left() + 5, f.top() + 5), Rgb(kRed));
    // The line without width is drawn.
    QCOMPARE(picture.pixel(line.left(), s.top() + 10), Rgb(kGreen));
  }

  // Only proportions count: the same items in a unit 65536 times finer give the
  // same picture within a pixel, and the space between apart items is scaled too.
  void theUnitDoesNotMatter() {
    CPaperSizeControl points;
    CPaperSizeControl fine;
    for (CPaperSizeControl* control : {&points, &fine}) {
      control->resize(240, 160);
      control->SetAxesIcon(false);
    }
    const int k = 65536;
    points.AddItem(Item(0, 300, 200, 0, kRed, kBlue));
    points.AddItem(Item(400, 300, 600, 0, kRed, kBlue));
    fine.AddItem(Item(0, 300 * k, 200 * k, 0, kRed, kBlue));
    fine.AddItem(Item(400 * k, 300 * k, 600 * k, 0, kRed, kBlue));
    points.LayOut();
    fine.LayOut();
    for (std::size_t i = 0; i < 2; ++i) {
      const QRect a = points.ScreenRect(points.Items()[i]);
      const QRect b = fine.ScreenRect(fine.Items()[i]);
      QVERIFY2(qAbs(a.left() - b.left()) <= 1 && qAbs(a.right() - b.right()) <= 1 && qAbs(a.top() - b.top()) <= 1 &&
                   qAbs(a.bottom() - b.bottom()) <= 1,
               qPrintable(QString("%1 item").arg(i)));
    }
    // The gap between the two items keeps its share of the width.
    const QRect left = points.ScreenRect(points.Items()[0]);
    const QRect right = points.ScreenRect(points.Items()[1]);
    QVERIFY(qAbs((right.left() - left.right()) - left.width()) <= 2);
  }

  void aLabelIsCentredEvenWhenItOverflows() {
    CPaperSizeControl control;
    control.resize(200, 200);
    control.SetAxesIcon(false);
    PAPER_RECTANGLE tiny = Item(49, 51, 51, 49, kRed, kBlue);
    tiny.label = "Letter";
    PAPER_RECTANGLE sheet = Item(0, 100, 100, 0, kRed, kGrey);
    sheet.filled = false;
    control.AddItem(sheet);
    control.AddItem(tiny);
    const QImage picture = Picture(control);
    const QRect r = control.ScreenRect(control.Items()[1]);
    const QRgb background = control.palette().color(QPalette::Button).rgb();
    // Ink: whatever is neither the background nor an item's own colour.
    const auto ink = [&](QRgb pixel) {
      return pixel != background && pixel != Rgb(kRed) && pixel != Rgb(kBlue) && pixel != Rgb(kGrey);
    };
    int left = picture.width();
    int right = -1;
    for (int y = 0; y < picture.height(); ++y) {
      for (int x = 0; x < picture.width(); ++x) {
        if (ink(picture.pixel(x, y))) {
          left = std::min(left, x);
          right = std::max(right, x);
        }
      }
    }
    QVERIFY(right > left);
    // Wider than its rectangle and centred on it within a few pixels.
    QVERIFY(right - left > r.width());
    QVERIFY(qAbs((left + right) / 2 - (r.left() + r.left() + r.width()) / 2) <= 3);
  }
};

QTEST_MAIN(PaperSizeControlTest)
#include "PaperSizeControlTest.moc"
